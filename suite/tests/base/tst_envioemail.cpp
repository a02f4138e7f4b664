// Mail over SMTP without widgets, against a real SMTP server on 127.0.0.1
// (STARTTLS and AUTH required): what arrives, what fails and how,
// cancelling and time-outs.
#include "Capacidades.h"
#include "ServidorSmtp.h"

#include "suite/EnvioEmail.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <linux/capability.h>
#include <sys/stat.h>

#include <memory>

using apoio::ServidorSmtp;
using orvessa::FimEnvioEmail;
using orvessa::MensagemEmail;
using orvessa::ResultadoEnvioEmail;

Q_DECLARE_METATYPE(orvessa::FimEnvioEmail)

namespace {

const QString kUsuario = QStringLiteral("TLMR7Q2K9SUPORTE4X8Z");
const QString kSenha = QStringLiteral("senha-do-relay-de-teste");

QByteArray Sha256(const QByteArray& dados)
{
    return QCryptographicHash::hash(dados, QCryptographicHash::Sha256).toHex();
}

QByteArray LerArquivo(const QString& caminho)
{
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

}  // namespace

class TstEnvioEmail : public QObject {
    Q_OBJECT

    QTemporaryDir pasta_;
    std::unique_ptr<ServidorSmtp> servidor_;

    QString Caminho(const QString& nome) const { return pasta_.filePath(nome); }
    QString EscreverArquivo(const QString& nome, const QByteArray& conteudo) const
    {
        QFile arquivo(Caminho(nome));
        if (arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            arquivo.write(conteudo);
        return arquivo.fileName();
    }

    // A message to the test server, with usable defaults.
    MensagemEmail Mensagem() const
    {
        MensagemEmail m;
        m.host = QStringLiteral("127.0.0.1");
        m.porta = servidor_->Porta();
        m.usuario = kUsuario;
        m.senha = kSenha;
        m.certificados = servidor_->ArquivoCA();
        m.remetenteNome = QStringLiteral("Maria Ação");
        m.remetenteEmail = QStringLiteral("maria@cliente.example");
        m.destinatarioNome = QStringLiteral("Suporte");
        m.destinatarioEmail = QStringLiteral("suporte@tellumar.example");
        m.assunto = QStringLiteral("Dúvida sobre a tradução");
        m.corpo = QStringLiteral("Olá,\r\nlinha dois.\nlinha três.");
        m.mailer = QStringLiteral("Programa (https://www.exemplo.example)");
        return m;
    }

    ResultadoEnvioEmail Enviar(const MensagemEmail& m, std::function<void(long)> progresso = {})
    {
        orvessa::CancelamentoEmail cancelamento;
        return orvessa::EnviarEmailSmtp(m, cancelamento, std::move(progresso));
    }

    QJsonObject Ultima() const
    {
        const auto mensagens = servidor_->Mensagens();
        return mensagens.isEmpty() ? QJsonObject() : mensagens.last();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(pasta_.isValid());
        servidor_ = std::make_unique<ServidorSmtp>(Caminho(QStringLiteral("smtp")), kUsuario, kSenha);
        QString erro;
        QVERIFY2(servidor_->Iniciar(&erro), qPrintable(erro));
    }

    void cleanupTestCase() { servidor_.reset(); }

    // Every header the message is built with, non-ASCII names and subject
    // included; Bcc only in the envelope; the attachment byte for byte.
    void cabecalhosCorpoEAnexo()
    {
        QByteArray binario(300000, '\0');
        for (int i = 0; i < binario.size(); ++i)
            binario[i] = char((i * 131 + 7) & 0xFF);
        MensagemEmail p = Mensagem();
        p.copia = QStringLiteral("copia@cliente.example");
        p.copiaOculta = QStringLiteral("oculta@cliente.example");
        p.confirmacao = true;
        p.prioridade = true;
        p.responderPara = QStringLiteral("resposta@cliente.example");
        p.anexo = EscreverArquivo(QStringLiteral("relatório.zip"), binario);

        QList<long> progresso;
        const int antes = servidor_->Mensagens().size();
        const ResultadoEnvioEmail r = Enviar(p, [&](long v) { progresso.append(v); });
        QVERIFY2(r.Enviado(), qPrintable(r.erro));
        QVERIFY(r.erro.isEmpty());
        QCOMPARE(servidor_->Mensagens().size(), antes + 1);
        QVERIFY(!progresso.isEmpty());
        QCOMPARE(progresso.last(), 100L);

        const QJsonObject m = Ultima();
        QCOMPARE(ServidorSmtp::Cabecalho(m, QStringLiteral("From")), QStringLiteral("Maria Ação <maria@cliente.example>"));
        QCOMPARE(ServidorSmtp::Cabecalho(m, QStringLiteral("To")), QStringLiteral("Suporte <suporte@tellumar.example>"));
        QCOMPARE(ServidorSmtp::Cabecalho(m, QStringLiteral("Cc")), QStringLiteral("\"copia@cliente.example\" <copia@cliente.example>"));
        QCOMPARE(ServidorSmtp::ContarCabecalho(m, QStringLiteral("Bcc")), 0);
        QCOMPARE(ServidorSmtp::Cabecalho(m, QStringLiteral("Subject")), p.assunto);
        QCOMPARE(ServidorSmtp::Cabecalho(m, QStringLiteral("Reply-To")), p.responderPara);
        QCOMPARE(ServidorSmtp::Cabecalho(m, QStringLiteral("X-Rcpt-To")), p.responderPara);
        QCOMPARE(ServidorSmtp::ContarCabecalho(m, QStringLiteral("X-Mailer")), 1);
        QCOMPARE(ServidorSmtp::Cabecalho(m, QStringLiteral("X-Mailer")), p.mailer);
        QCOMPARE(ServidorSmtp::Cabecalho(m, QStringLiteral("Disposition-Notification-To")), p.remetenteEmail);
        QCOMPARE(ServidorSmtp::Cabecalho(m, QStringLiteral("X-Priority")), QStringLiteral("1"));
        QVERIFY(!ServidorSmtp::Cabecalho(m, QStringLiteral("Date")).isEmpty());
        QCOMPARE(m.value(QStringLiteral("mail_from")).toString(), p.remetenteEmail);
        const QJsonArray rcpt = m.value(QStringLiteral("rcpt_tos")).toArray();
        QCOMPARE(rcpt.size(), 3);
        QVERIFY(rcpt.contains(QStringLiteral("oculta@cliente.example")));
        QCOMPARE(m.value(QStringLiteral("texto")).toString(), QStringLiteral("Olá,\r\nlinha dois.\r\nlinha três."));
        QVERIFY(!servidor_->Bruta(servidor_->Mensagens().size() - 1).contains("=0A"));

        const QJsonArray anexos = m.value(QStringLiteral("anexos")).toArray();
        QCOMPARE(anexos.size(), 1);
        QCOMPARE(anexos[0].toObject().value(QStringLiteral("nome")).toString(), QStringLiteral("relatório.zip"));
        QCOMPARE(anexos[0].toObject().value(QStringLiteral("sha256")).toString().toLatin1(), Sha256(binario));
        // The name that is not plain ASCII travels as an RFC 2231 parameter,
        // never as an encoded word inside a quoted string.
        const QByteArray bruta = servidor_->Bruta(servidor_->Mensagens().size() - 1);
        const qsizetype disposicao = bruta.indexOf("Content-Disposition: attachment");
        QVERIFY(disposicao > 0);
        const QByteArray linha = bruta.mid(disposicao, bruta.indexOf("\r\n", disposicao) - disposicao);
        QVERIFY2(linha.contains("; filename*=UTF-8''relat%C3%B3rio.zip"), linha.constData());
        QVERIFY2(!linha.contains("=?"), linha.constData());
    }

    // Blank copies add nothing; the switches left off add nothing.
    void semCopiasNemOpcoes()
    {
        MensagemEmail p = Mensagem();
        p.copiaOculta = QStringLiteral("  ");
        QVERIFY(Enviar(p).Enviado());
        const QJsonObject m = Ultima();
        for (const char* nome : {"Cc", "Bcc", "X-Priority", "Disposition-Notification-To", "Reply-To", "X-Rcpt-To"})
            QVERIFY2(ServidorSmtp::ContarCabecalho(m, QString::fromLatin1(nome)) == 0, nome);
        QCOMPARE(m.value(QStringLiteral("rcpt_tos")).toArray(), QJsonArray{p.destinatarioEmail});
        QCOMPARE(m.value(QStringLiteral("anexos")).toArray().size(), 0);
    }

    // A page as the message: its local picture goes along as a related part
    // that the page points at; a remote picture is left alone.
    void corpoHtmlComImagem()
    {
        // A PNG of one pixel.
        QDir(pasta_.path()).mkpath(QStringLiteral("pagina/img"));
        const QString png = EscreverArquivo(
            QStringLiteral("pagina/img/logo.png"),
            QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=="));
        const QString pagina = EscreverArquivo(
            QStringLiteral("pagina/mensagem.html"),
            "<html><body><p>Ol\xc3\xa1</p><img src=\"img/logo.png\"><img src='http://remoto.example/x.png'>"
            "<img SRC=\"img/logo.png\"></body></html>");
        MensagemEmail p = Mensagem();
        p.corpo.clear();
        p.arquivoHtml = pagina;
        QVERIFY(Enviar(p).Enviado());
        const QJsonObject m = Ultima();
        QVERIFY(m.value(QStringLiteral("texto")).isNull());
        QVERIFY2(m.value(QStringLiteral("html_tipo")).toString().contains(QStringLiteral("utf-8"), Qt::CaseInsensitive),
                 qPrintable(m.value(QStringLiteral("html_tipo")).toString()));
        const QString html = m.value(QStringLiteral("html")).toString();
        const QJsonArray partes = m.value(QStringLiteral("relacionadas")).toArray();
        QCOMPARE(partes.size(), 1);
        const QJsonObject parte = partes[0].toObject();
        QCOMPARE(parte.value(QStringLiteral("tipo")).toString(), QStringLiteral("image/png"));
        QCOMPARE(parte.value(QStringLiteral("sha256")).toString().toLatin1(), Sha256(LerArquivo(png)));
        QCOMPARE(html.count(QStringLiteral("\"cid:") + parte.value(QStringLiteral("cid")).toString() + u'"'), 2);
        QVERIFY(html.contains(QStringLiteral("'http://remoto.example/x.png'")));
        QVERIFY(!html.contains(QStringLiteral("img/logo.png")));
    }

    // The server's refusals: a failure whose reason holds the server's
    // answer, never the password.
    void recusasDoServidor_data()
    {
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("destinatario");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("senha errada") << QStringLiteral("errada") << QStringLiteral("suporte@tellumar.example")
                                      << QStringLiteral("535 5.7.8 Credenciais recusadas");
        QTest::newRow("destinatário recusado") << kSenha << QStringLiteral("recusado@tellumar.example")
                                               << QStringLiteral("550 5.1.1 Destinatario recusado");
    }
    void recusasDoServidor()
    {
        QFETCH(QString, senha);
        QFETCH(QString, destinatario);
        QFETCH(QString, motivo);
        MensagemEmail p = Mensagem();
        p.senha = senha;
        p.destinatarioEmail = destinatario;
        const int antes = servidor_->Mensagens().size();
        const ResultadoEnvioEmail r = Enviar(p);
        QCOMPARE(r.fim, FimEnvioEmail::Falhou);
        QCOMPARE(servidor_->Mensagens().size(), antes);
        QVERIFY2(r.erro.contains(motivo), qPrintable(r.erro));
        QVERIFY(!r.erro.contains(kSenha));
    }

    // A line break in any value that ends in a header is refused before
    // anything is sent, so no field can add a header of its own.
    void quebraDeLinhaRecusada_data()
    {
        QTest::addColumn<int>("campo");
        QTest::newRow("assunto") << 0;
        QTest::newRow("nome do remetente") << 1;
        QTest::newRow("responder para") << 2;
    }
    void quebraDeLinhaRecusada()
    {
        QFETCH(int, campo);
        const QString intruso = QStringLiteral("x\r\nBcc: intruso@fora.example");
        MensagemEmail p = Mensagem();
        (campo == 0 ? p.assunto : campo == 1 ? p.remetenteNome : p.responderPara) += intruso;
        const int antes = servidor_->Mensagens().size();
        const ResultadoEnvioEmail r = Enviar(p);
        QCOMPARE(r.fim, FimEnvioEmail::Falhou);
        QCOMPARE(servidor_->Mensagens().size(), antes);
        QVERIFY2(r.erro.contains(QStringLiteral("quebra de linha")), qPrintable(r.erro));
    }

    // Cancelled while the message is still going: the send stops at once,
    // long before the server would answer, and nothing arrives.
    void cancelarDuranteAMensagem()
    {
        MensagemEmail p = Mensagem();
        p.destinatarioEmail = QStringLiteral("lento@tellumar.example");
        p.anexo = EscreverArquivo(QStringLiteral("grande.bin"), QByteArray(8 * 1024 * 1024, 'x'));
        orvessa::CancelamentoEmail cancelamento;
        QElapsedTimer relogio;
        const int antes = servidor_->Mensagens().size();
        const ResultadoEnvioEmail r = orvessa::EnviarEmailSmtp(p, cancelamento, [&](long v) {
            if (v > 0 && !relogio.isValid()) {
                relogio.start();
                QTimer::singleShot(0, [&] { cancelamento.Cancelar(); });
            }
        });
        QVERIFY(relogio.isValid());
        // The server would hold the answer 30 s: the cancel ended the wait.
        QVERIFY2(relogio.elapsed() < 15000, qPrintable(QString::number(relogio.elapsed())));
        QCOMPARE(r.fim, FimEnvioEmail::Cancelado);
        QCOMPARE(servidor_->Mensagens().size(), antes);
    }

    // A cancel that lands once the last byte of the message is written but
    // before libcurl sends the final dot still stops the send: no dot goes,
    // the server takes nothing and the outcome is the cancel.
    void cancelarAntesDoPontoFinal()
    {
        MensagemEmail p = Mensagem();
        orvessa::CancelamentoEmail cancelamento;
        bool cancelou = false;
        orvessa::email::DefinirObservadorProgresso([&](long long enviado, long long total) {
            if (!cancelou && total > 0 && enviado >= total) {
                cancelou = true;
                cancelamento.Cancelar();
            }
        });
        const int antes = servidor_->Mensagens().size();
        const ResultadoEnvioEmail r = orvessa::EnviarEmailSmtp(p, cancelamento);
        orvessa::email::DefinirObservadorProgresso({});
        QVERIFY(cancelou);
        QCOMPARE(r.fim, FimEnvioEmail::Cancelado);
        QTest::qWait(500);
        QCOMPARE(servidor_->Mensagens().size(), antes);
    }

    // A cancel that lands while the server holds its answer to the final
    // dot stops nothing: the message is out and may be taken, so the
    // server's answer is the outcome (taken: sent; refused: a failure with
    // its reason). Cancelar returns at once and the event loop keeps
    // turning while the answer is awaited.
    void cancelarDepoisDoPontoFinal_data()
    {
        QTest::addColumn<QString>("destinatario");
        QTest::addColumn<bool>("aceita");
        QTest::newRow("o servidor aceita") << QStringLiteral("demora@tellumar.example") << true;
        QTest::newRow("o servidor recusa") << QStringLiteral("demorarecusa@tellumar.example") << false;
    }
    void cancelarDepoisDoPontoFinal()
    {
        QFETCH(QString, destinatario);
        QFETCH(bool, aceita);
        MensagemEmail p = Mensagem();
        p.destinatarioEmail = destinatario;
        orvessa::CancelamentoEmail cancelamento;
        QElapsedTimer desdeCancelamento;
        qint64 duracaoCancelar = -1;
        QElapsedTimer pulso;
        qint64 maiorIntervalo = 0;
        QTimer batida;
        connect(&batida, &QTimer::timeout, this, [&] {
            if (pulso.isValid())
                maiorIntervalo = qMax(maiorIntervalo, pulso.restart());
            else
                pulso.start();
        });
        batida.start(20);
        const int antes = servidor_->Mensagens().size();
        const ResultadoEnvioEmail r = orvessa::EnviarEmailSmtp(p, cancelamento, [&](long v) {
            // The whole message is out; the server holds its answer 2 s.
            if (v == 100 && !desdeCancelamento.isValid()) {
                desdeCancelamento.start();
                QTimer::singleShot(300, [&] {
                    QElapsedTimer relogio;
                    relogio.start();
                    cancelamento.Cancelar();
                    duracaoCancelar = relogio.elapsed();
                });
            }
        });
        batida.stop();
        QVERIFY(desdeCancelamento.isValid());
        QVERIFY2(duracaoCancelar >= 0 && duracaoCancelar < 50, qPrintable(QString::number(duracaoCancelar)));
        // The answer came after the cancel: it was waited for.
        QVERIFY2(desdeCancelamento.elapsed() >= 1000, qPrintable(QString::number(desdeCancelamento.elapsed())));
        QVERIFY2(maiorIntervalo < 500, qPrintable(QString::number(maiorIntervalo)));
        QCOMPARE(r.fim, aceita ? FimEnvioEmail::Enviado : FimEnvioEmail::Falhou);
        QCOMPARE(servidor_->Mensagens().size(), antes + (aceita ? 1 : 0));
        if (!aceita)
            QVERIFY2(r.erro.contains(QStringLiteral("554 5.6.0 Mensagem recusada")), qPrintable(r.erro));
    }

    // Mail to this machine never goes through a proxy named in the
    // environment, as requests don't: the proxy hears nothing.
    void loopbackSemProxy()
    {
        QTcpServer proxy;
        QVERIFY(proxy.listen(QHostAddress::LocalHost));
        int conexoes = 0;
        connect(&proxy, &QTcpServer::newConnection, this, [&] {
            ++conexoes;
            delete proxy.nextPendingConnection();
        });
        qputenv("all_proxy", "http://127.0.0.1:" + QByteArray::number(proxy.serverPort()));
        qunsetenv("no_proxy");
        qunsetenv("NO_PROXY");
        const int antes = servidor_->Mensagens().size();
        const ResultadoEnvioEmail r = Enviar(Mensagem());
        qunsetenv("all_proxy");
        QVERIFY2(r.Enviado(), qPrintable(r.erro));
        QCOMPARE(servidor_->Mensagens().size(), antes + 1);
        QCOMPARE(conexoes, 0);
    }

    // A server that stops answering ends the send by the time-out, counted
    // from the last byte that moved: one that never greets, and one that
    // takes the whole message and never answers the final ".".
    void servidorMudo_data()
    {
        QTest::addColumn<bool>("aposDados");
        QTest::newRow("sem saudação") << false;
        QTest::newRow("calado após o ponto final") << true;
    }
    void servidorMudo()
    {
        QFETCH(bool, aposDados);
        QTcpServer mudo;
        QVERIFY(mudo.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> conexoes;
        connect(&mudo, &QTcpServer::newConnection, this, [&] { conexoes.append(mudo.nextPendingConnection()); });
        const int limite = 2;
        MensagemEmail p = Mensagem();
        p.tempoLimite = limite;
        if (aposDados)
            p.destinatarioEmail = QStringLiteral("lento@tellumar.example");
        else
            p.porta = mudo.serverPort();
        const int antes = servidor_->Mensagens().size();
        QElapsedTimer relogio;
        relogio.start();
        const ResultadoEnvioEmail r = Enviar(p);
        const qint64 decorrido = relogio.elapsed();
        QCOMPARE(r.fim, FimEnvioEmail::Falhou);
        // The clock also holds the connection, TLS and the message before
        // the silence, which a loaded machine stretches: the upper bound
        // only tells this time-out from the 20 s default.
        QVERIFY2(decorrido >= limite * 1000 - 100 && decorrido < limite * 1000 + 8000,
                 qPrintable(QString::number(decorrido)));
        QCOMPARE(conexoes.size(), aposDados ? 0 : 1);
        QCOMPARE(servidor_->Mensagens().size(), antes);
        const QString erro = r.erro.toLower();
        QVERIFY2(erro.contains(QStringLiteral("timeout")) || erro.contains(QStringLiteral("timed out")), qPrintable(erro));
    }

    // An attachment that cannot be read is left out: the mail goes without
    // it and the warning names the file.
    void anexoIlegivel_data()
    {
        QTest::addColumn<bool>("pasta");
        QTest::newRow("sem permissão de leitura") << false;
        QTest::newRow("uma pasta") << true;
    }
    void anexoIlegivel()
    {
        QFETCH(bool, pasta);
        QString caminho;
        if (pasta) {
            caminho = Caminho(QStringLiteral("anexos"));
            QVERIFY(QDir().mkpath(caminho));
        } else {
            caminho = EscreverArquivo(QStringLiteral("fechado.pdf"), QByteArray("conteúdo"));
            QVERIFY(QFile::setPermissions(caminho, QFileDevice::Permissions()));
        }
        apoio::SemCapacidades semPrivilegio({CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH});
        QFile teste(caminho);
        QVERIFY2(!teste.open(QIODevice::ReadOnly), "o anexo do teste pode ser lido");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(caminho)));
        MensagemEmail p = Mensagem();
        p.anexo = caminho;
        const int antes = servidor_->Mensagens().size();
        QVERIFY(Enviar(p).Enviado());
        QCOMPARE(servidor_->Mensagens().size(), antes + 1);
        QCOMPARE(Ultima().value(QStringLiteral("anexos")).toArray().size(), 0);
    }

    // An attachment that shrinks while it is sent fails the send: a part
    // cut short must not reach the server as if whole. The file is cut as
    // soon as the first bytes went; far more is still to be read then than
    // the connection can hold.
    void anexoEncolhido()
    {
        const QString caminho = Caminho(QStringLiteral("encolhe.bin"));
        QFile arquivo(caminho);
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        QVERIFY(arquivo.resize(64LL * 1024 * 1024));
        arquivo.close();
        MensagemEmail p = Mensagem();
        p.anexo = caminho;
        bool cortado = false;
        const int antes = servidor_->Mensagens().size();
        const ResultadoEnvioEmail r = Enviar(p, [&](long v) {
            if (v > 0 && !cortado)
                cortado = QFile::resize(caminho, 1000);
        });
        QCOMPARE(r.fim, FimEnvioEmail::Falhou);
        QVERIFY(cortado);
        QCOMPARE(servidor_->Mensagens().size(), antes);
        QVERIFY2(r.erro.contains(caminho), qPrintable(r.erro));
    }

    // A picture of the page that is no regular file (a pipe nobody writes,
    // an endless device) is left out with a warning naming it; the mail goes
    // at once with the rest of the page.
    void imagemQueNaoEArquivo_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("fifo") << true;
        QTest::newRow("/dev/zero") << false;
    }
    void imagemQueNaoEArquivo()
    {
        QFETCH(bool, fifo);
        QDir(pasta_.path()).mkpath(QStringLiteral("especial"));
        QString imagem = QStringLiteral("/dev/zero");
        if (fifo) {
            imagem = Caminho(QStringLiteral("especial/tubo.png"));
            if (!QFileInfo::exists(imagem))
                QVERIFY(::mkfifo(QFile::encodeName(imagem).constData(), 0600) == 0);
        }
        const QString pagina = EscreverArquivo(
            QStringLiteral("especial/mensagem.html"),
            ("<html><body><p>texto</p><img src=\"" + QUrl::fromLocalFile(imagem).toEncoded() + "\"></body></html>"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(imagem)));
        MensagemEmail p = Mensagem();
        p.corpo.clear();
        p.arquivoHtml = pagina;
        QElapsedTimer relogio;
        relogio.start();
        QVERIFY(Enviar(p).Enviado());
        QVERIFY2(relogio.elapsed() < 10000, qPrintable(QString::number(relogio.elapsed())));
        const QJsonObject m = Ultima();
        QVERIFY(m.value(QStringLiteral("html")).toString().contains(QStringLiteral("<p>texto</p>")));
        QCOMPARE(m.value(QStringLiteral("relacionadas")).toArray().size(), 0);
    }

    // The message's size goes with MAIL FROM, so a server that announces a
    // limit refuses an oversized mail before it travels.
    void tamanhoDeclarado()
    {
        MensagemEmail p = Mensagem();
        p.anexo = EscreverArquivo(QStringLiteral("medio.bin"), QByteArray(200000, 'y'));
        QVERIFY(Enviar(p).Enviado());
        const QByteArray bruta = servidor_->Bruta(servidor_->Mensagens().size() - 1);
        QCOMPARE(Ultima().value(QStringLiteral("mail_options")).toArray(),
                 QJsonArray{QStringLiteral("SIZE=%1").arg(bruta.size())});

        ServidorSmtp pequeno(Caminho(QStringLiteral("smtp-pequeno")), kUsuario, kSenha);
        pequeno.DefinirLimite(100000);
        QString erro;
        QVERIFY2(pequeno.Iniciar(&erro), qPrintable(erro));
        p.porta = pequeno.Porta();
        p.certificados = pequeno.ArquivoCA();
        const ResultadoEnvioEmail r = Enviar(p);
        QCOMPARE(r.fim, FimEnvioEmail::Falhou);
        QVERIFY(pequeno.Mensagens().isEmpty());
        // Refused at MAIL FROM, not after the data.
        QVERIFY2(r.erro.contains(QStringLiteral("552 Error: message size exceeds fixed maximum")), qPrintable(r.erro));
    }

    // The program quitting while the server holds the send: the transfer
    // stops instead of keeping the program alive, and says why.
    // Last: once the program quits, no event loop of this runner turns again.
    void programaEncerradoDuranteEnvio()
    {
        MensagemEmail p = Mensagem();
        p.destinatarioEmail = QStringLiteral("lento@tellumar.example");
        QTimer::singleShot(500, [] { QCoreApplication::exit(0); });
        QElapsedTimer relogio;
        relogio.start();
        const ResultadoEnvioEmail r = Enviar(p);
        QVERIFY2(relogio.elapsed() < 15000, qPrintable(QString::number(relogio.elapsed())));
        QCOMPARE(r.fim, FimEnvioEmail::Interrompido);
        QVERIFY2(r.erro.contains(QStringLiteral("encerrado")), qPrintable(r.erro));
    }
};

QTEST_GUILESS_MAIN(TstEnvioEmail)
#include "tst_envioemail.moc"
