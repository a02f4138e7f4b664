// The mail class against a real SMTP server on 127.0.0.1 (STARTTLS and AUTH
// required): what it adds to the suite's send (suite/tests/base): the
// program's relay and settings, progress events, the cancelled flag, the
// error log and the error report.
#include "Apoio.h"
#include "Respostas.h"
#include "CapturadorUrls.h"
#include "RelaySmtp.h"

#include "app/Configuracao.h"
#include "app/support/clsSendMail.h"
#include "app/workbench/modErros.h"
#include "suite/Utilitarios.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <memory>

#include <linux/capability.h>
#include <sys/stat.h>
#include <unistd.h>

using apoio::ServidorSmtp;
using qeltrano::Config;

namespace {

const QString kLogin = QStringLiteral("TLMR7Q2K9SUPORTE4X8Z");

// The arguments of one EnviarEmail, with usable defaults.
struct Pedido {
    QString remetenteNome = QStringLiteral("Maria Ação");
    QString remetenteEmail = QStringLiteral("maria@cliente.example");
    QString destinatarioNome = QStringLiteral("Suporte");
    QString destinatarioEmail = QStringLiteral("suporte@tellumar.example");
    QString assunto = QStringLiteral("Dúvida sobre a tradução");
    QString mensagem = QStringLiteral("Olá,\r\nlinha dois.\nlinha três.");
    QString usuario = qeltrano::Config().LoginRelaySmtp;
    QString senha;
    QString copia, copiaOculta;
    bool confirmacao = false;
    bool prioridade = false;
    QString responderPara;
    QString anexo;
    int porta = 0;
};

QByteArray Sha256(const QByteArray& dados)
{
    return QCryptographicHash::hash(dados, QCryptographicHash::Sha256).toHex();
}

QByteArray LerArquivo(const QString& caminho)
{
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

QStringList Logs()
{
    return QDir(orvessa::Utilitarios::Instancia().DiretorioTemporario())
        .entryList({QStringLiteral("*.LOG")}, QDir::Files);
}

}  // namespace

class TstEmail : public QObject {
    Q_OBJECT

    std::unique_ptr<apoio::AmbienteTeste> ambiente_;
    std::unique_ptr<ServidorSmtp> servidor_;
    QString senha_;

    bool Enviar(qeltrano::clsSendMail& mail, const Pedido& p)
    {
        return mail.EnviarEmail(p.remetenteNome, p.remetenteEmail, p.destinatarioNome, p.destinatarioEmail,
                                p.assunto, p.mensagem, QStringLiteral("127.0.0.1"),
                                p.porta ? p.porta : servidor_->Porta(), p.usuario,
                                p.senha.isNull() ? senha_ : p.senha, p.copia, p.copiaOculta, true, false,
                                p.confirmacao, p.prioridade, p.responderPara, p.anexo, true);
    }

    QJsonObject Ultima() const
    {
        const auto mensagens = servidor_->Mensagens();
        return mensagens.isEmpty() ? QJsonObject() : mensagens.last();
    }

private slots:
    void initTestCase()
    {
        ambiente_ = std::make_unique<apoio::AmbienteTeste>();
        senha_ = orvessa::Utilitarios::Instancia().Decifrar(Config().SenhaRelaySmtpCifrada, QString());
        QString erro;
        servidor_ = apoio::IniciarRelaySmtp(ambiente_->Caminho(QStringLiteral("smtp")), &erro);
        QVERIFY2(servidor_, qPrintable(erro));
    }

    void cleanupTestCase()
    {
        servidor_.reset();
        ambiente_.reset();
    }

    void init() { QDir(orvessa::Utilitarios::Instancia().DiretorioTemporario()).removeRecursively(); QDir().mkpath(orvessa::Utilitarios::Instancia().DiretorioTemporario()); }

    // What the class adds to the suite's send: blanks as the reply address
    // fall back to the sender, the mailer names the program and its maker's
    // site, progress runs from 0 to 100 and back to 0, no log.
    void respostaEmBrancoSemCopias()
    {
        Pedido p;
        p.responderPara = QStringLiteral("   ");
        p.copiaOculta = QStringLiteral("  ");
        qeltrano::clsSendMail mail;
        QList<long> progresso;
        connect(&mail, &qeltrano::clsSendMail::Progresso, this, [&](long v) { progresso.append(v); });
        QVERIFY(Enviar(mail, p));
        QVERIFY(mail.ArquivoLogErro().isEmpty());
        QVERIFY(!mail.EnvioCancelado());
        QVERIFY(progresso.size() >= 3);
        QCOMPARE(progresso.first(), 0L);
        QCOMPARE(progresso.last(), 0L);
        QVERIFY(progresso.contains(100L));
        const QJsonObject m = Ultima();
        QCOMPARE(ServidorSmtp::Cabecalho(m, QStringLiteral("X-Mailer")),
                 QStringLiteral("Qeltrano (https://www.tellumar.example)"));
        QCOMPARE(ServidorSmtp::Cabecalho(m, QStringLiteral("Reply-To")), p.remetenteEmail);
        QCOMPARE(ServidorSmtp::Cabecalho(m, QStringLiteral("X-Rcpt-To")), p.remetenteEmail);
        QCOMPARE(m.value(QStringLiteral("rcpt_tos")).toArray(), QJsonArray{p.destinatarioEmail});
    }

    // `Mensagem` naming an existing file sends that page; otherwise it is
    // the plain body.
    void mensagemQueNomeiaUmArquivo()
    {
        Pedido p;
        p.mensagem = ambiente_->EscreverArquivo(QStringLiteral("mensagem.html"), "<html><body><p>p\xc3\xa1gina</p></body></html>");
        qeltrano::clsSendMail mail;
        QVERIFY(Enviar(mail, p));
        QVERIFY(Ultima().value(QStringLiteral("texto")).isNull());
        QVERIFY(Ultima().value(QStringLiteral("html")).toString().contains(QStringLiteral("<p>p")));
    }

    // A refusal: False and a log holding the server's reason, never the
    // password.
    void recusaDoServidor()
    {
        const QString motivo = QStringLiteral("550 5.1.1 Destinatario recusado");
        Pedido p;
        p.destinatarioEmail = QStringLiteral("recusado@tellumar.example");
        qeltrano::clsSendMail mail;
        const int antes = servidor_->Mensagens().size();
        QVERIFY(!Enviar(mail, p));
        QCOMPARE(servidor_->Mensagens().size(), antes);
        QVERIFY(!mail.EnvioCancelado());
        QVERIFY(!mail.ArquivoLogErro().isEmpty());
        QVERIFY(mail.ArquivoLogErro().endsWith(QStringLiteral(".LOG")));
        const QString log = QString::fromUtf8(LerArquivo(mail.ArquivoLogErro()));
        QVERIFY2(log.contains(motivo), qPrintable(log));
        QVERIFY(log.endsWith(QStringLiteral("\r\n")));
        QVERIFY(!log.contains(senha_));
    }

    // Cancelled while the server holds the send: False, no log, the flag
    // stays set, and the last progress is 0.
    void cancelamento()
    {
        Pedido p;
        p.destinatarioEmail = QStringLiteral("lento@tellumar.example");
        p.anexo = ambiente_->EscreverArquivo(QStringLiteral("grande.bin"), QByteArray(8 * 1024 * 1024, 'x'));
        qeltrano::clsSendMail mail;
        QList<long> progresso;
        QElapsedTimer relogio;
        connect(&mail, &qeltrano::clsSendMail::Progresso, this, [&](long v) {
            progresso.append(v);
            if (v > 0 && !relogio.isValid()) {
                relogio.start();
                QTimer::singleShot(0, &mail, [&mail] { mail.Cancelar(); });
            }
        });
        const int antes = servidor_->Mensagens().size();
        QVERIFY(!Enviar(mail, p));
        QVERIFY(relogio.isValid());
        // The server would hold the answer 30 s: the cancel ended the wait.
        QVERIFY2(relogio.elapsed() < 15000, qPrintable(QString::number(relogio.elapsed())));
        QVERIFY(mail.EnvioCancelado());
        QVERIFY(mail.ArquivoLogErro().isEmpty());
        QVERIFY(Logs().isEmpty());
        QCOMPARE(progresso.last(), 0L);
        QCOMPARE(servidor_->Mensagens().size(), antes);
    }

    // A cancel that lands while the server holds its answer to the final
    // dot stops nothing: the window is told the server's answer, here a
    // refusal with its log, never "cancelled".
    void cancelarDepoisDoPontoFinal()
    {
        Pedido p;
        p.destinatarioEmail = QStringLiteral("demorarecusa@tellumar.example");
        qeltrano::clsSendMail mail;
        bool cancelado = false;
        connect(&mail, &qeltrano::clsSendMail::Progresso, this, [&](long v) {
            // The whole message is out; the server holds its answer 2 s.
            if (v == 100 && !cancelado) {
                cancelado = true;
                QTimer::singleShot(300, &mail, [&] { mail.Cancelar(); });
            }
        });
        QVERIFY(!Enviar(mail, p));
        QVERIFY(cancelado);
        QVERIFY(!mail.EnvioCancelado());
        const QString log = QString::fromUtf8(LerArquivo(mail.ArquivoLogErro()));
        QVERIFY2(log.contains(QStringLiteral("554 5.6.0 Mensagem recusada")), qPrintable(log));
    }

    // The program's time-out (TempoLimiteSmtp) ends a send to a server that
    // never greets, and the log says so.
    void servidorMudo()
    {
        QCOMPARE(qeltrano::Configuracao().TempoLimiteSmtp, 20);
        QTcpServer mudo;
        QVERIFY(mudo.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> conexoes;
        connect(&mudo, &QTcpServer::newConnection, this, [&] { conexoes.append(mudo.nextPendingConnection()); });
        const int limiteAnterior = Config().TempoLimiteSmtp;
        const int limite = 2;
        Config().TempoLimiteSmtp = limite;
        Pedido p;
        p.porta = mudo.serverPort();
        const int antes = servidor_->Mensagens().size();
        qeltrano::clsSendMail mail;
        QElapsedTimer relogio;
        relogio.start();
        const bool enviado = Enviar(mail, p);
        const qint64 decorrido = relogio.elapsed();
        Config().TempoLimiteSmtp = limiteAnterior;
        QVERIFY(!enviado);
        // The clock also holds the connection, TLS and the message before
        // the silence, which a loaded machine stretches: the upper bound
        // only tells this time-out from the 20 s one.
        QVERIFY2(decorrido >= limite * 1000 - 100 && decorrido < limite * 1000 + 8000,
                 qPrintable(QString::number(decorrido)));
        QCOMPARE(conexoes.size(), 1);
        QCOMPARE(servidor_->Mensagens().size(), antes);
        QVERIFY(!mail.EnvioCancelado());
        const QString log = QString::fromUtf8(LerArquivo(mail.ArquivoLogErro())).toLower();
        QVERIFY2(log.contains(QStringLiteral("timeout")) || log.contains(QStringLiteral("timed out")), qPrintable(log));
    }

    // The error report through the maker's relay: fixed sender, upper-case
    // subject, the report and the user's address in the body, the picture.
    void relatorioDeErros()
    {
        Config().PortaRelaySmtp = servidor_->Porta();
        qeltrano::TextoRelatorioErros = QStringLiteral("RELATÓRIO\r\nLinha: 0\r\n");
        QImage imagem(16, 16, QImage::Format_RGB32);
        imagem.fill(Qt::blue);
        const QString jpg = ambiente_->Caminho(QStringLiteral("tela.jpg"));
        QVERIFY(imagem.save(jpg, "JPG"));
        qeltrano::clsSendMail mail;
        int eventos = 0;
        connect(&mail, &qeltrano::clsSendMail::Progresso, this, [&](long) { ++eventos; });
        QVERIFY(mail.EnviarRelatorioErros(QStringLiteral("  usuario@cliente.example "), jpg, false));
        QCOMPARE(eventos, 0);
        const QJsonObject m = Ultima();
        QCOMPARE(ServidorSmtp::Cabecalho(m, QStringLiteral("Subject")),
                 QStringLiteral("RELATÓRIO DE ERROS - QELTRANO %1.%2.%3")
                     .arg(1).arg(0).arg(QStringLiteral("05")));
        QCOMPARE(ServidorSmtp::Cabecalho(m, QStringLiteral("From")),
                 QStringLiteral("Suporte Tellumar <suporte@tellumar.example>"));
        QCOMPARE(ServidorSmtp::Cabecalho(m, QStringLiteral("To")),
                 QStringLiteral("Suporte Tellumar <suporte@tellumar.example>"));
        QCOMPARE(ServidorSmtp::Cabecalho(m, QStringLiteral("Reply-To")), QStringLiteral("usuario@cliente.example"));
        QCOMPARE(ServidorSmtp::Cabecalho(m, QStringLiteral("X-Rcpt-To")), QStringLiteral("usuario@cliente.example"));
        QCOMPARE(ServidorSmtp::Cabecalho(m, QStringLiteral("X-Mailer")),
                 QStringLiteral("Tellumar Sistemas Ltda. (https://www.tellumar.example)"));
        QCOMPARE(m.value(QStringLiteral("texto")).toString(),
                 qeltrano::TextoRelatorioErros + QStringLiteral("\r\n\r\nE-mail do usuário: usuario@cliente.example"));
        const QJsonArray anexos = m.value(QStringLiteral("anexos")).toArray();
        QCOMPARE(anexos.size(), 1);
        QCOMPARE(anexos[0].toObject().value(QStringLiteral("tipo")).toString(), QStringLiteral("image/jpeg"));
        QCOMPARE(anexos[0].toObject().value(QStringLiteral("sha256")).toString().toLatin1(), Sha256(LerArquivo(jpg)));

        // A malformed address (the window's "Sair" checks nothing) still
        // reaches support in the body, not in a header.
        QVERIFY(mail.EnviarRelatorioErros(QStringLiteral("sem arroba"), QString(), true));
        const QJsonObject m2 = Ultima();
        QCOMPARE(ServidorSmtp::ContarCabecalho(m2, QStringLiteral("Reply-To")), 0);
        QVERIFY(m2.value(QStringLiteral("texto")).toString().endsWith(QStringLiteral("E-mail do usuário: sem arroba")));
    }

    // A failing relay: silent gives False and nothing else; otherwise the
    // box offers the log, which Yes writes and opens.
    void relatorioComFalha()
    {
        QTcpServer fechado;
        QVERIFY(fechado.listen(QHostAddress::LocalHost));
        const int porta = fechado.serverPort();
        fechado.close();
        Config().HostRelaySmtp = QStringLiteral("127.0.0.1");
        Config().PortaRelaySmtp = porta;
        apoio::Respostas respostas;
        apoio::CapturadorUrls captura({QStringLiteral("file")});

        qeltrano::clsSendMail silencioso;
        QVERIFY(!silencioso.EnviarRelatorioErros(QStringLiteral("a@b.example"), QString(), true));
        QVERIFY(respostas.Caixas().isEmpty());
        QVERIFY(Logs().isEmpty());

        respostas.Responder(QStringLiteral("Falha ao enviar o relatório"), 6);
        qeltrano::clsSendMail mail;
        QVERIFY(!mail.EnviarRelatorioErros(QStringLiteral("a@b.example"), QString(), false));
        const auto caixas = respostas.Caixas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas[0].tipo, orvessa::TipoCaixa::Aviso);
        QCOMPARE(caixas[0].estilo, 84);
        QCOMPARE(caixas[0].texto,
                 QStringLiteral("<b>Atenção</b>: Falha ao enviar o relatório para o suporte técnico. Tente novamente "
                                "ou envie a sua mensagem para <u>atendimento@tellumar.example</u>.<br><br>Você "
                                "gostaria de visualizar o log de erro?"));
        QCOMPARE(Logs().size(), 1);
        QCOMPARE(captura.urls.size(), 1);
        QCOMPARE(captura.urls[0].toLocalFile(), mail.ArquivoLogErro());
    }

    // The same Yes with no program of the desktop to open the log (none
    // here): the program shows it itself, read-only, as written.
    void relatorioComFalhaSemProgramaParaOLog()
    {
        QTcpServer fechado;
        QVERIFY(fechado.listen(QHostAddress::LocalHost));
        Config().HostRelaySmtp = QStringLiteral("127.0.0.1");
        Config().PortaRelaySmtp = fechado.serverPort();
        fechado.close();
        apoio::Respostas respostas;
        respostas.Responder(QStringLiteral("Falha ao enviar o relatório"), 6);
        qeltrano::clsSendMail mail;
        QVERIFY(!mail.EnviarRelatorioErros(QStringLiteral("a@b.example"), QString(), false));
        const auto caixas = respostas.Caixas();
        QCOMPARE(caixas.size(), 2);
        QCOMPARE(caixas[1].tipo, orvessa::TipoCaixa::Texto);
        QFile log(mail.ArquivoLogErro());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(caixas[1].texto, QString::fromUtf8(log.readAll()));
        QVERIFY(!caixas[1].texto.isEmpty());
    }

};

QTEST_MAIN(TstEmail)
#include "tst_email.moc"
