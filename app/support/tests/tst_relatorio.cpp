// The error-report window: the address check, the operating-system block,
// the two buttons against a real SMTP server, the update check on closing,
// and the whole path from an unclassified error to the end of the process.
#include "Apoio.h"
#include "Respostas.h"
#include "RelaySmtp.h"

#include "app/Configuracao.h"
#include "app/support/FRelatorioErros.h"
#include "app/workbench/XScreen.h"
#include "app/workbench/modComum.h"
#include "app/workbench/modErros.h"
#include "platform/Configuracoes.h"
#include "suite/BalaoAviso.h"
#include "suite/Controles.h"
#include "suite/Utilitarios.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QProcess>
#include <QtTest>
#include <memory>

using apoio::ServidorSmtp;
using qeltrano::Config;
using qeltrano::FRelatorioErros;

// Test class for the error-report window. QtTest runs the slots in the order they are declared.
// enviar, fechadaSemEnviar, sair and caminhoCompleto all share the relay, the update site and the
// saved settings, so each test records mail and request counts before acting and compares the
// difference afterwards.
class TstRelatorio : public QObject {
    Q_OBJECT

    std::unique_ptr<apoio::AmbienteTeste> ambiente_;
    // Relay that receives the window's mail. Each test reads Mensagens() before and after a click
    // and checks how many messages were added.
    std::unique_ptr<ServidorSmtp> smtp_;
    // Local HTTP server that answers the update check. It lives as long as the test object, which
    // keeps the route's lambda, capturing this, valid.
    QHttpServer site_;
    // Body served by /checkversion.asp. caminhoCompleto swaps it for another answer and then sets
    // it back.
    QString resposta_ = QStringLiteral("0|");
    // Counts requests to the update route. A rise after an action shows that the update check ran.
    int consultas_ = 0;
    // Base URL of the local site. It is also passed on the command line to the child process in
    // caminhoCompleto.
    QString enderecoSite_;

private slots:
    void initTestCase()
    {
        ambiente_ = std::make_unique<apoio::AmbienteTeste>();
        QString erro;
        // On failure the pointer stays null and erro holds the reason, which QVERIFY2 prints.
        smtp_ = apoio::IniciarRelaySmtp(ambiente_->Caminho(QStringLiteral("smtp")), &erro);
        QVERIFY2(smtp_, qPrintable(erro));
        // The update check asks this site, never the maker's.
        site_.route(QStringLiteral("/checkversion.asp"), [this](const QHttpServerRequest&) {
            ++consultas_;
            return resposta_;
        });
        // No port is given, so the system picks a free one. A result of 0 means listening failed,
        // and the next line rejects it.
        const quint16 porta = site_.listen(QHostAddress::LocalHost);
        QVERIFY(porta > 0);
        enderecoSite_ = QStringLiteral("http://127.0.0.1:%1").arg(porta);
        // Pointing the maker's site at this server makes the update checks in enviar and
        // caminhoCompleto land in consultas_.
        Config().SiteFabricante = enderecoSite_;
        Config().PastaPrograma = ambiente_->Pasta();
    }

    // Stops the relay when the test run ends, not later when the test object is destroyed.
    void cleanupTestCase() { smtp_.reset(); }

    void validarEmail_data()
    {
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<bool>("valido");
        QTest::newRow("com") << QStringLiteral("maria@cliente.com") << true;
        QTest::newRow("br") << QStringLiteral("maria.silva@cliente.com.br") << true;
        // Leading and trailing blanks and upper case are accepted, so the check must trim the text
        // and ignore case.
        QTest::newRow("caixa alta e brancos") << QStringLiteral("  MARIA_1-X@CLIENTE.ORG ") << true;
        // Relies on YU staying in the domain list; listaDominios asserts this.
        QTest::newRow("código antigo") << QStringLiteral("a@b.yu") << true;
        QTest::newRow("vazio") << QStringLiteral("   ") << false;
        QTest::newRow("duas arrobas") << QStringLiteral("a@b@c.com") << false;
        QTest::newRow("sem ponto") << QStringLiteral("maria@cliente") << false;
        QTest::newRow("começa com arroba") << QStringLiteral("@cliente.com") << false;
        QTest::newRow("termina com arroba") << QStringLiteral("maria.com@") << false;
        QTest::newRow("arroba ponto") << QStringLiteral("maria@.cliente.com") << false;
        QTest::newRow("ponto arroba") << QStringLiteral("maria.@cliente.com") << false;
        QTest::newRow("começa com ponto") << QStringLiteral(".maria@cliente.com") << false;
        QTest::newRow("termina com ponto") << QStringLiteral("maria@cliente.com.") << false;
        QTest::newRow("dois pontos") << QStringLiteral("maria@cliente..com") << false;
        QTest::newRow("acento") << QStringLiteral("joão@cliente.com") << false;
        QTest::newRow("branco no meio") << QStringLiteral("maria silva@cliente.com") << false;
        QTest::newRow("domínio fora da lista") << QStringLiteral("maria@cliente.xyz") << false;
        QTest::newRow("uma letra só") << QStringLiteral("maria@cliente.c") << false;
        QTest::newRow("pedaço de palavra") << QStringLiteral("maria@cliente.om") << true;
        // Together with the "uma letra só" row: USEUM is part of MUSEUM and C is part of COM, yet
        // both are refused. A fragment of a listed word is therefore not enough to pass.
        QTest::newRow("pedaço sem palavra") << QStringLiteral("maria@cliente.useum") << false;
    }
    void validarEmail()
    {
        QFETCH(QString, endereco);
        QFETCH(bool, valido);
        QCOMPARE(FRelatorioErros::ValidarEmail(endereco), valido);
    }

    void listaDominios()
    {
        // The list is one space-separated string, split here into words.
        const QStringList palavras = FRelatorioErros::ListaDominios().split(QLatin1Char(' '));
        // The test expects 257 words: 14 generic names first, then 243 codes that the next lines
        // check for sorted order and their first and last entries.
        QCOMPARE(palavras.size(), 257);
        QCOMPARE(palavras.mid(0, 14).join(u' '),
                 QStringLiteral("AERO BIZ COM COOP EDU GOV INFO INT MIL MUSEUM NAME NET ORG PRO"));
        const QStringList paises = palavras.mid(14);
        QStringList ordenados = paises;
        ordenados.sort();
        QCOMPARE(paises, ordenados);
        QCOMPARE(paises.first(), QStringLiteral("AC"));
        QCOMPARE(paises.last(), QStringLiteral("ZW"));
        // These codes must remain in the list even though they are absent from the generic block.
        for (const char* codigo : {"UK", "TP", "YU", "AN"})
            QVERIFY(paises.contains(QString::fromLatin1(codigo)));
    }

    void blocoSistemaOperacional_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<QString>("versao");
        QTest::addColumn<QString>("revisao");
        // The expected version is the first two dot-separated fields of the kernel string and the
        // revision is the leading number of the third. For example, "6.1.0-18-amd64" gives version
        // "6.1" and revision "0".
        QTest::newRow("debian") << QStringLiteral("6.1.0-18-amd64") << QStringLiteral("6.1") << QStringLiteral("0");
        QTest::newRow("dois dígitos") << QStringLiteral("6.10.3") << QStringLiteral("6.10") << QStringLiteral("3");
        // When there is no third field, the revision falls back to "0".
        QTest::newRow("sem revisão") << QStringLiteral("5.1") << QStringLiteral("5.1") << QStringLiteral("0");
        // An unreadable kernel string gives an empty version, but the revision is still "0".
        QTest::newRow("ilegível") << QStringLiteral("desconhecida") << QString() << QStringLiteral("0");
    }
    void blocoSistemaOperacional()
    {
        QFETCH(QString, kernel);
        QFETCH(QString, versao);
        QFETCH(QString, revisao);
        // A decimal comma never reaches the version.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // The block begins with CRLF and uses CRLF between its lines, so it can be appended
        // directly to the report text.
        QCOMPARE(FRelatorioErros::BlocoSistemaOperacional(QStringLiteral("Debian GNU/Linux 12 (bookworm)"), kernel),
                 QStringLiteral("\r\nInformações do Sistema Operacional:\r\nPlataforma: Debian GNU/Linux 12 "
                                "(bookworm)\r\nVersão: ") +
                     versao + QStringLiteral("\r\nRevisão: ") + revisao);
        // Restores the C locale for later tests. If the QCOMPARE above fails, it returns early and
        // this line is skipped.
        QLocale::setDefault(QLocale::c());
    }

    // "Enviar" refuses a bad address and keeps the window; a good one is
    // saved and mailed; the window's closing asks the update site.
    void enviar()
    {
        // Records every message box raised while it lives; they are read back through Caixas().
        apoio::Respostas respostas;
        respostas.DefinirPadrao(1);
        qeltrano::ReiniciarTratamentoErros();
        qeltrano::TextoRelatorioErros = QStringLiteral("RELATÓRIO DE TESTE\r\n");
        // The saved address is what Carregar is expected to place in txtEmail.
        plataforma::SaveSetting(qeltrano::NomeProduto(), QStringLiteral("Principal"), QStringLiteral("E-mail"),
                                QStringLiteral("antigo@cliente.com"));
        // The capture is taken before the window opens. A successful send must delete both the
        // file and its folder.
        qeltrano::ArquivoCapturaTela = qeltrano::PrintScreenEx();
        const QString captura = qeltrano::ArquivoCapturaTela;
        QVERIFY(QFileInfo::exists(captura));
        FRelatorioErros* janela = qeltrano::FormRelatorioErros();
        // Carregar fills the address field and also appends the operating-system block to
        // TextoRelatorioErros, as the next two checks show.
        janela->Carregar();
        QCOMPARE(janela->txtEmail()->Texto(), QStringLiteral("antigo@cliente.com"));
        QVERIFY(qeltrano::TextoRelatorioErros.contains(QStringLiteral("\r\nInformações do Sistema Operacional:\r\nPlataforma: ")));

        janela->txtEmail()->DefinirTexto(QStringLiteral("a@b@c.com"));
        const int antes = smtp_->Mensagens().size();
        janela->USBtn(0)->click();
        // A refusal must raise exactly one system box with this text, style and title. The window
        // must stay loaded and no mail may be sent.
        QCOMPARE(respostas.Caixas().size(), 1);
        QCOMPARE(respostas.Caixas()[0].tipo, orvessa::TipoCaixa::Sistema);
        QCOMPARE(respostas.Caixas()[0].texto, QStringLiteral("Por favor informe o e-mail para contato."));
        QCOMPARE(respostas.Caixas()[0].estilo, 48);
        QCOMPARE(respostas.Caixas()[0].titulo, QStringLiteral("Atenção!"));
        QVERIFY(janela->Carregado());
        QCOMPARE(smtp_->Mensagens().size(), antes);

        // The blanks around the address are expected to be trimmed before it is saved.
        janela->txtEmail()->DefinirTexto(QStringLiteral(" novo@cliente.com.br "));
        // Snapshot of the request count. Closing the window after a send must query the update
        // site.
        const int consultas = consultas_;
        janela->USBtn(0)->click();
        QVERIFY(!janela->Carregado());
        QCOMPARE(plataforma::GetSetting(qeltrano::NomeProduto(), QStringLiteral("Principal"), QStringLiteral("E-mail")),
                 QStringLiteral("novo@cliente.com.br"));
        QCOMPARE(smtp_->Mensagens().size(), antes + 1);
        const QJsonObject m = smtp_->Mensagens().last();
        QCOMPARE(ServidorSmtp::Cabecalho(m, QStringLiteral("Reply-To")), QStringLiteral("novo@cliente.com.br"));
        // The body starts with the report text, which now includes the operating-system block.
        QVERIFY(m.value(QStringLiteral("texto")).toString().startsWith(qeltrano::TextoRelatorioErros));
        // The single attachment is the screenshot.
        QCOMPARE(m.value(QStringLiteral("anexos")).toArray().size(), 1);
        QVERIFY(consultas_ > consultas);
        // Sent, the picture has served: gone with its folder.
        QVERIFY(!QFileInfo::exists(captura));
        QVERIFY(!QFileInfo::exists(QFileInfo(captura).absolutePath()));
        QVERIFY(qeltrano::ArquivoCapturaTela.isEmpty());
        // Runs pending deleteLater calls so the closed window is destroyed before the next test
        // asks FormRelatorioErros for a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Closed without a send, the window takes the picture away all the same.
    void fechadaSemEnviar()
    {
        apoio::Respostas respostas;
        qeltrano::ArquivoCapturaTela = qeltrano::PrintScreenEx();
        const QString captura = qeltrano::ArquivoCapturaTela;
        QVERIFY(QFileInfo::exists(captura));
        const int antes = smtp_->Mensagens().size();
        FRelatorioErros* janela = qeltrano::FormRelatorioErros();
        janela->Exibir();
        // A true result means the close was accepted.
        QVERIFY(janela->close());
        QVERIFY(!janela->Carregado());
        QCOMPARE(smtp_->Mensagens().size(), antes);
        // The whole capture folder must be gone, not just the file inside it.
        QVERIFY(!QFileInfo::exists(QFileInfo(captura).absolutePath()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // "Sair" mails even a malformed address, silently, and saves nothing.
    void sair()
    {
        apoio::Respostas respostas;
        qeltrano::TextoRelatorioErros = QStringLiteral("RELATÓRIO\r\n");
        // With no saved address the field opens empty, and that is what brings up the help
        // balloon.
        plataforma::DeleteSetting(qeltrano::NomeProduto(), QStringLiteral("Principal"), QStringLiteral("E-mail"));
        FRelatorioErros* janela = qeltrano::FormRelatorioErros();
        janela->Exibir();
        // The empty field's help balloon, gone once the user types.
        QApplication::setActiveWindow(janela);
        janela->txtEmail()->setFocus();
        auto& balao = orvessa::BalaoAviso::Instancia();
        QTRY_COMPARE(balao.ControleBalao(), static_cast<QWidget*>(janela->txtEmail()));
        // A single keystroke must be enough to hide the balloon.
        QTest::keyClick(janela->txtEmail(), Qt::Key_N);
        QVERIFY(!balao.Visivel());
        janela->txtEmail()->DefinirTexto(QStringLiteral("nao é endereço"));
        // The capture is taken after the window is already shown. Sair must still remove it.
        qeltrano::ArquivoCapturaTela = qeltrano::PrintScreenEx();
        const QString captura = qeltrano::ArquivoCapturaTela;
        const int antes = smtp_->Mensagens().size();
        janela->USBtn(1)->click();
        QVERIFY(!janela->Carregado());
        QCOMPARE(smtp_->Mensagens().size(), antes + 1);
        // The isEmpty check stops this test from passing by accident if PrintScreenEx returned no
        // file.
        QVERIFY(!captura.isEmpty() && !QFileInfo::exists(QFileInfo(captura).absolutePath()));
        QVERIFY(smtp_->Mensagens().last().value(QStringLiteral("texto")).toString().endsWith(
            QStringLiteral("E-mail do usuário: nao é endereço")));
        QVERIFY(plataforma::GetSetting(qeltrano::NomeProduto(), QStringLiteral("Principal"), QStringLiteral("E-mail"))
                    .isEmpty());
        // No message box at all: Sair works silently, even with an invalid address.
        QVERIFY(respostas.Caixas().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // From an error no class fits to the end of the process: the report
    // window answered, the mail with the screenshot received, the update
    // check asked, the assistant opened for a newer version, the end.
    void caminhoCompleto()
    {
        // Answer served to the child's update check during this test only. It is set back to the
        // default a few lines below.
        resposta_ = QStringLiteral("9999|10/12/2026|https://127.0.0.1:9/instalador.exe");
        const int antes = smtp_->Mensagens().size();
        const int consultas = consultas_;
        QProcess filho;
        // The child's stderr is passed through to the test's output. Its stdout is kept so the
        // test can read the marker lines.
        filho.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Arguments: the child's data folder, the relay port, the relay's CA file and the local
        // site URL.
        filho.start(QStringLiteral(FILHO_RELATORIO),
                    {ambiente_->Caminho(QStringLiteral("filho")), QString::number(smtp_->Porta()), smtp_->ArquivoCA(),
                     enderecoSite_});
        QVERIFY(filho.waitForStarted(30000));
        // The site answers from this process's event loop.
        QDeadlineTimer prazo(90000);
        // Using waitForFinished would block the event loop that serves the site, and the child's
        // update check would stall. qWait keeps the loop running, polling every 50 ms for up to 90
        // s.
        while (filho.state() != QProcess::NotRunning && !prazo.hasExpired())
            QTest::qWait(50);
        // Set back before any check below can fail, so no later request receives the update
        // answer.
        resposta_ = QStringLiteral("0|");
        const QStringList linhas =
            QString::fromUtf8(filho.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // If the child is still running, the deadline has passed. It is killed, and its output,
        // joined with |, goes into the failure message.
        if (filho.state() != QProcess::NotRunning) {
            filho.kill();
            filho.waitForFinished(10000);
            QFAIL(qPrintable(QStringLiteral("o processo não terminou: ") + linhas.join(u'|')));
        }
        QVERIFY2(linhas.contains(QStringLiteral("relatorio")), qPrintable(linhas.join(u'|')));
        QVERIFY2(linhas.contains(QStringLiteral("assistente")), qPrintable(linhas.join(u'|')));
        // These markers must be missing: the process has to end inside the error path and never
        // reach the code after it.
        QVERIFY2(!linhas.contains(QStringLiteral("continuou")) && !linhas.contains(QStringLiteral("fim")),
                 qPrintable(linhas.join(u'|')));
        QVERIFY(consultas_ > consultas);

        QCOMPARE(smtp_->Mensagens().size(), antes + 1);
        const QJsonObject m = smtp_->Mensagens().last();
        const QString texto = m.value(QStringLiteral("texto")).toString();
        QVERIFY2(texto.contains(QStringLiteral("Descrição do erro: Invalid procedure call or argument\r\n")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("Informações do Sistema Operacional:\r\nPlataforma: ")));
        QVERIFY(texto.endsWith(QStringLiteral("\r\n\r\nE-mail do usuário: usuario@cliente.com.br")));
        const QJsonArray anexos = m.value(QStringLiteral("anexos")).toArray();
        QCOMPARE(anexos.size(), 1);
        // The attachment must be a non-empty JPEG, which means the captured bitmap was converted.
        QCOMPARE(anexos[0].toObject().value(QStringLiteral("tipo")).toString(), QStringLiteral("image/jpeg"));
        QVERIFY(anexos[0].toObject().value(QStringLiteral("tamanho")).toInt() > 0);
        // The desktop picture mailed is on the disk no more.
        QDirIterator restos(ambiente_->Caminho(QStringLiteral("filho/temp")), QDir::AllEntries | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
        while (restos.hasNext()) {
            const QString resto = restos.next();
            QVERIFY2(!resto.endsWith(QStringLiteral(".jpg")) && !resto.endsWith(QStringLiteral(".bmp")) &&
                         !resto.contains(QStringLiteral("-captura-")),
                     qPrintable(resto));
        }
    }
};

QTEST_MAIN(TstRelatorio)
#include "tst_relatorio.moc"
