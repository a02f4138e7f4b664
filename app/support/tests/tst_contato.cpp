// The contact form: the order of its checks, the confirmation, what the mail
// carries, the three outcomes, the attachment buttons and a close request
// while the send runs; and the computer information it reports.
#include "Apoio.h"
#include "Respostas.h"
#include "CapturadorUrls.h"
#include "RelaySmtp.h"

#include "app/Configuracao.h"
#include "app/support/FContato.h"
#include "app/support/nucleo/InformacoesComputador.h"
#include "app/workbench/nucleo/CacheTraducao.h"
#include "app/workbench/fPrincipal.h"
#include "app/workbench/modComum.h"
#include "platform/Componentes.h"
#include "platform/Configuracoes.h"
#include "suite/BalaoAviso.h"
#include "suite/Controles.h"
#include "suite/Utilitarios.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>
#include <memory>

using apoio::ServidorSmtp;
using qeltrano::Config;
using qeltrano::FContato;

namespace {

// Fills only the four fields the send button checks, in the order the checks run; telephone, type
// and attachment stay as they were, so tests that need them set them separately.
void Preencher(FContato* f, const QString& nome, const QString& email, const QString& assunto,
               const QString& mensagem)
{
    f->txtNome()->DefinirTexto(nome);
    f->txtEmail()->DefinirTexto(email);
    f->txtAssunto()->DefinirTexto(assunto);
    f->txtMensagem()->DefinirTexto(mensagem);
}

}  // namespace

// Each test opens the one contact form through Abrir. cleanup unloads that form and flushes
// deferred deletes, so the next test starts with a fresh one. The SMTP relay lives for the whole
// run, and the scripted box answers are rebuilt before every test.
class TstContato : public QObject {
    Q_OBJECT

    std::unique_ptr<apoio::AmbienteTeste> ambiente_;
    // Shared by every test, so its message list keeps growing: tests compare the count before and
    // after a click rather than an absolute number.
    std::unique_ptr<ServidorSmtp> smtp_;
    // Records each box and file dialog shown and supplies the scripted answers; recreated in init
    // so answers never carry over between tests.
    std::unique_ptr<apoio::Respostas> respostas_;
    // The configured support mailbox, read once; init restores it because some tests point
    // CaixaSuporte at mailboxes that make the relay stall.
    QString caixaSuporte_;

    // FormContato is the same accessor cleanup and abertoPelaJanelaPrincipal use, so the form
    // shown here is the one they later inspect or unload.
    FContato* Abrir()
    {
        FContato* f = qeltrano::FormContato();
        f->Exibir();
        return f;
    }

private slots:
    void initTestCase()
    {
        ambiente_ = std::make_unique<apoio::AmbienteTeste>();
        // An empty component folder comes first; the library registration below then has to
        // succeed, or the whole run stops at the QVERIFY.
        qeltrano::DefinirPastaComponentes(QString());
        QVERIFY(qeltrano::RegistrarComponente(QStringLiteral("libkestrane.so")));
        QString erro;
        // Starts the relay under the environment's "smtp" path; on failure it returns null and
        // fills erro, which QVERIFY2 prints.
        smtp_ = apoio::IniciarRelaySmtp(ambiente_->Caminho(QStringLiteral("smtp")), &erro);
        QVERIFY2(smtp_, qPrintable(erro));
        caixaSuporte_ = Config().CaixaSuporte;
    }

    void cleanupTestCase() { smtp_.reset(); }

    // Runs before each test: the port is reset because envioComFalha and logSemProgramaParaAbrir
    // redirect it to a closed port.
    void init()
    {
        respostas_ = std::make_unique<apoio::Respostas>();
        Config().CaixaSuporte = caixaSuporte_;
        Config().PortaRelaySmtp = smtp_->Porta();
    }

    void cleanup()
    {
        // Unloads only a form that is still loaded; tests where the form closed itself leave
        // nothing to do.
        if (FContato* f = qeltrano::FormContato(); f->Carregado())
            f->Descarregar(true);
        // Actually deletes the objects queued with deleteLater, so a closed form is gone before
        // the next test opens one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        respostas_.reset();
    }

    // Checks the freshly shown form: caption, tip text, the four-item type list with RECLAMAÇÃO at
    // index 2 and index 0 selected, progress bar hidden, and an attachment field that only the
    // buttons can change.
    void carga()
    {
        FContato* f = Abrir();
        QCOMPARE(f->Moldura()->Caption(), QStringLiteral("Fale conosco - Enviar e-mail para o suporte técnico"));
        QCOMPARE(plataforma::Componentes::ObterPropriedade(f->PanelX1(), QStringLiteral("Texto")).toString(),
                 QStringLiteral("<b>Dica</b>: Se preferir, você pode enviar um e-mail para <c=&H000040C0&>"
                                "atendimento@tellumar.example</c>. O nosso suporte funciona de segunda à sexta das "
                                "8h30 às 17h30."));
        QCOMPARE(f->txtTipo()->count(), 4);
        QCOMPARE(f->txtTipo()->itemText(2), QStringLiteral("RECLAMAÇÃO"));
        QCOMPARE(f->txtTipo()->IndiceSelecionado(), 0);
        QVERIFY(!f->pgbTotal()->isVisible());
        QVERIFY(f->txtAnexo()->isReadOnly());
    }

    // Enter on a focused button presses it: "Enviar" checks the fields,
    // "Sair" closes; in a field it still moves on to the next one.
    void enterNosBotoes()
    {
        FContato* f = Abrir();
        // Focus and key clicks reach the form only once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(f));
        f->txtNome()->setFocus();
        QTest::keyClick(f->txtNome(), Qt::Key_Return);
        // QTRY because the focus move may not be finished when keyClick returns.
        QTRY_VERIFY(f->txtEmail()->hasFocus());

        // With every field empty, Enter on USBtn(0) stops at the first check (the name) and the
        // form stays loaded.
        f->USBtn(0)->setFocus();
        QTest::keyClick(f->USBtn(0), Qt::Key_Return);
        QCOMPARE(orvessa::BalaoAviso::Instancia().TextoExibido(), QStringLiteral("Informe o seu nome."));
        QVERIFY(f->Carregado());

        f->USBtn(1)->setFocus();
        QTest::keyClick(f->USBtn(1), Qt::Key_Return);
        // USBtn(1) unloads the form without showing any box.
        QVERIFY(!f->Carregado());
        QVERIFY(respostas_->Caixas().isEmpty());
    }

    // The first failed check shows its balloon; nothing is asked or sent.
    void validacao_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("assunto");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("controle");
        QTest::addColumn<QString>("texto");
        // The rows follow the check order. The invalid e-mail row still has an empty subject, yet
        // the e-mail balloon wins; the no-subject row has a message, "x", so only the subject
        // fails. Spaces, CR, LF and tab alone count as an empty message.
        QTest::newRow("tudo vazio") << "" << "" << "" << "" << "txtNome" << "Informe o seu nome.";
        QTest::newRow("sem e-mail") << "Maria" << "" << "" << "" << "txtEmail" << "Informe o seu e-mail.";
        QTest::newRow("e-mail inválido antes do assunto")
            << "Maria" << "maria@" << "" << "" << "txtEmail" << "E-mail inválido.";
        QTest::newRow("sem assunto") << "Maria" << "maria@cliente.com.br" << "" << "x" << "txtAssunto"
                                     << "Informe o assunto da mensagem.";
        QTest::newRow("mensagem de brancos") << "Maria" << "maria@cliente.com.br" << "Oi" << "  \r\n\t "
                                             << "txtMensagem" << "Descreva a mensagem.";
    }
    void validacao()
    {
        QFETCH(QString, nome);
        QFETCH(QString, email);
        QFETCH(QString, assunto);
        QFETCH(QString, mensagem);
        QFETCH(QString, controle);
        QFETCH(QString, texto);
        FContato* f = Abrir();
        Preencher(f, nome, email, assunto, mensagem);
        // Taken before the click, because the relay's list already holds earlier tests' mail.
        const int antes = smtp_->Mensagens().size();
        f->USBtn(0)->click();
        auto& balao = orvessa::BalaoAviso::Instancia();
        QCOMPARE(balao.TextoExibido(), texto);
        QVERIFY(balao.ControleBalao());
        // The balloon must be anchored on the failing control, named by its objectName, not just
        // show the right text.
        QCOMPARE(balao.ControleBalao()->objectName(), controle);
        QVERIFY(respostas_->Caixas().isEmpty());
        QVERIFY(f->Carregado());
        QCOMPARE(smtp_->Mensagens().size(), antes);
        // Hides the balloon so the next data row starts without one.
        balao.OcultarBalao();
    }

    // Confirmed: the mail reaches support with the subject, the reply
    // address and the body with the computer block; thanks; the form closes.
    // Any address the form accepts can be sent, an apostrophe included.
    void envio_data()
    {
        QTest::addColumn<QString>("email");
        QTest::newRow("comum") << QStringLiteral("maria@cliente.com.br");
        // The apostrophe row shows that such an address passes both the check and the send, and
        // comes back unchanged in Reply-To and the body.
        QTest::newRow("com apóstrofo") << QStringLiteral("o'neil@cliente.com.br");
    }
    void envio()
    {
        QFETCH(QString, email);
        FContato* f = Abrir();
        Preencher(f, QStringLiteral("Maria"), email, QStringLiteral("Legendas"), QStringLiteral("  Como salvo?\r\n  "));
        f->txtTelefone()->DefinirTexto(QStringLiteral("11 5555-0000"));
        // Type index 1 is the one whose text, SUGESTÃO, ends up in the subject below.
        f->txtTipo()->DefinirIndiceSelecionado(1);
        const QString anexo = ambiente_->EscreverArquivo(QStringLiteral("foto.png"), QByteArray("PNG-bytes"));
        f->txtAnexo()->DefinirTexto(anexo);
        // This answer to the confirmation box lets the send go ahead; the click then returns only
        // after the send ends, so the count is checked right after.
        respostas_->Responder(QStringLiteral("Confirma o envio"), 6);
        const int antes = smtp_->Mensagens().size();
        // QPointer because the form may be deleted once it closes after the thanks.
        QPointer<FContato> forma(f);
        f->USBtn(0)->click();
        QCOMPARE(smtp_->Mensagens().size(), antes + 1);
        const auto caixas = respostas_->Caixas();
        // Exactly two boxes: the confirmation, then the thanks; their styles are compared as raw
        // values.
        QCOMPARE(caixas.size(), 2);
        QCOMPARE(caixas[0].estilo, 84);
        QCOMPARE(caixas[1].estilo, 64);
        QVERIFY(caixas[1].texto.startsWith(QStringLiteral("Agradecemos pelo envio da sua mensagem.")));
        QVERIFY(!forma || !forma->Carregado());

        const QJsonObject m = smtp_->Mensagens().last();
        // Subject is built as program title and version, then the type text, then the subject
        // field, joined by " - ".
        QCOMPARE(ServidorSmtp::Cabecalho(m, QStringLiteral("Subject")),
                 qeltrano::ObterTituloVersao() + QStringLiteral(" - SUGESTÃO - Legendas"));
        QCOMPARE(ServidorSmtp::Cabecalho(m, QStringLiteral("Reply-To")), email);
        // The sender is fixed; the user's address appears only in Reply-To and in the body.
        QCOMPARE(ServidorSmtp::Cabecalho(m, QStringLiteral("From")), QStringLiteral("\"suporte@tellumar.example\" <suporte@tellumar.example>"));
        const QStringList linhas = m.value(QStringLiteral("texto")).toString().split(QStringLiteral("\r\n"));
        // 18 lines: 8 fixed ones (name, e-mail, phone, blank, trimmed message, blank, heading,
        // blank), then 10 computer lines at indexes 8 to 17.
        QCOMPARE(linhas.size(), 18);
        QCOMPARE(linhas.mid(0, 8), (QStringList{QStringLiteral("Nome: Maria"), QStringLiteral("E-mail: ") + email,
                                                QStringLiteral("Telefone: 11 5555-0000"), QString(),
                                                QStringLiteral("Como salvo?"), QString(),
                                                QStringLiteral("INFORMAÇÕES DO COMPUTADOR"), QString()}));
        QVERIFY(linhas[8].startsWith(QStringLiteral("Nome da placa mãe: ")));
        QVERIFY(linhas[17].startsWith(QStringLiteral("Total de memória física: ")));
        // The one attachment chosen above travels with the mail.
        QCOMPARE(m.value(QStringLiteral("anexos")).toArray().size(), 1);
    }

    // Not confirmed: nothing is sent and the form stays as it was.
    void envioNaoConfirmado()
    {
        FContato* f = Abrir();
        Preencher(f, QStringLiteral("Maria"), QStringLiteral("maria@cliente.com.br"), QStringLiteral("Oi"),
                  QStringLiteral("Texto"));
        // The other answer to the confirmation: no mail, and the button and progress bar stay as
        // before the click.
        respostas_->Responder(QStringLiteral("Confirma o envio"), 7);
        const int antes = smtp_->Mensagens().size();
        f->USBtn(0)->click();
        QCOMPARE(smtp_->Mensagens().size(), antes);
        QVERIFY(f->Carregado());
        QVERIFY(f->USBtn(0)->isEnabled());
        QVERIFY(!f->pgbTotal()->isVisible());
    }

    // A close request while the send runs: No keeps the form and the send;
    // Yes cancels it, and the form closes after telling the outcome: the
    // cancel while the message is still going, or the server's answer once
    // the whole message is out (it may take it, and here it does).
    void fecharDuranteEnvio_data()
    {
        QTest::addColumn<QString>("caixa");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<int>("recebidas");
        // "travado" makes the relay stall before the message ends, so the cancel wins and nothing
        // arrives. "demora" receives the whole message and accepts it after a delay, so the thanks
        // box shows and one mail arrives.
        QTest::newRow("antes do fim da mensagem") << QStringLiteral("travado@tellumar.example")
                                                  << QStringLiteral("O envio da mensagem foi cancelado pelo usuário.") << 0;
        QTest::newRow("depois do ponto final") << QStringLiteral("demora@tellumar.example")
                                               << QStringLiteral("Agradecemos pelo envio da sua mensagem.") << 1;
    }
    void fecharDuranteEnvio()
    {
        QFETCH(QString, caixa);
        QFETCH(QString, mensagem);
        QFETCH(int, recebidas);
        // The mailbox chosen by the row selects how the relay behaves.
        Config().CaixaSuporte = caixa;
        FContato* f = Abrir();
        Preencher(f, QStringLiteral("Maria"), QStringLiteral("maria@cliente.com.br"), QStringLiteral("Oi"),
                  QStringLiteral("Texto"));
        respostas_->Responder(QStringLiteral("Confirma o envio"), 6);
        int perguntas = 0;
        bool carregadoAposNao = false;
        bool enviandoAposNao = false;
        // Answers the close question twice: the first call returns 7, which keeps the form; the
        // second returns 6, which cancels. perguntas must end at 2.
        respostas_->AoExibir(QStringLiteral("Para sair, você precisa cancelar"), [&] { return ++perguntas == 1 ? 7 : 6; });
        QPointer<FContato> forma(f);
        // The click blocks while the send runs, so this timer fires inside it. After the first
        // close, the state is recorded and a second close is queued 200 ms later.
        QTimer::singleShot(300, f, [&] {
            f->close();
            carregadoAposNao = forma && forma->Carregado() && forma->isVisible();
            // A live mail object, a disabled send button and a visible progress bar mean the send
            // survived the first answer.
            enviandoAposNao = forma && forma->MailObj() && !forma->USBtn(0)->isEnabled() && forma->pgbTotal()->isVisible();
            QTimer::singleShot(200, f, [&] { f->close(); });
        });
        const int antes = smtp_->Mensagens().size();
        f->USBtn(0)->click();
        QCOMPARE(perguntas, 2);
        QVERIFY(carregadoAposNao);
        QVERIFY(enviandoAposNao);
        QVERIFY(!respostas_->CaixasCom(mensagem).isEmpty());
        QVERIFY(!forma || !forma->Carregado());
        // recebidas comes from the row: 0 when cancelled mid-message, 1 when the server took it.
        QCOMPARE(smtp_->Mensagens().size(), antes + recebidas);
    }

    // Every window closing by force while a send runs (the error handler's
    // way): the send is cancelled and the form goes without harm.
    void descarregadoDuranteEnvio()
    {
        // The stalling mailbox keeps the send open long enough for the forced unload to land
        // during it.
        Config().CaixaSuporte = QStringLiteral("travado@tellumar.example");
        FContato* f = Abrir();
        Preencher(f, QStringLiteral("Maria"), QStringLiteral("maria@cliente.com.br"), QStringLiteral("Oi"),
                  QStringLiteral("Texto"));
        respostas_->Responder(QStringLiteral("Confirma o envio"), 6);
        QPointer<FContato> forma(f);
        // Closes every form by force while the click is still inside its send.
        QTimer::singleShot(300, f, [] { qeltrano::DescarregarFormularios(false); });
        QElapsedTimer relogio;
        relogio.start();
        f->USBtn(0)->click();
        // Under 15 s shows the unload ended the stalled wait rather than leaving it to time out.
        QVERIFY2(relogio.elapsed() < 15000, qPrintable(QString::number(relogio.elapsed())));
        QVERIFY(!forma || !forma->Carregado());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Only after deferred deletes are flushed is the form really deleted, which the null
        // QPointer proves.
        QVERIFY(!forma);
    }

    // A failed send offers the log; Yes opens it.
    void envioComFalha()
    {
        QTcpServer fechado;
        // Listening and then closing gives a local port with nothing behind it, so the connection
        // fails at once.
        QVERIFY(fechado.listen(QHostAddress::LocalHost));
        Config().PortaRelaySmtp = fechado.serverPort();
        fechado.close();
        // Catches file URLs instead of opening them, so the test can see that the log was offered
        // and opened.
        apoio::CapturadorUrls captura({QStringLiteral("file")});
        FContato* f = Abrir();
        Preencher(f, QStringLiteral("Maria"), QStringLiteral("maria@cliente.com.br"), QStringLiteral("Oi"),
                  QStringLiteral("Texto"));
        // Every box gets this answer, including the offer to see the log.
        respostas_->DefinirPadrao(6);
        f->USBtn(0)->click();
        QVERIFY(!respostas_->CaixasCom(QStringLiteral("Ocorreu um erro ao enviar o email.")).isEmpty());
        QCOMPARE(captura.urls.size(), 1);
        QVERIFY(captura.urls[0].toLocalFile().endsWith(QStringLiteral(".LOG")));
    }

    // Yes to the log with no program of the desktop to open it (none here):
    // the program shows the log itself, read-only, text as written.
    void logSemProgramaParaAbrir()
    {
        QTcpServer fechado;
        QVERIFY(fechado.listen(QHostAddress::LocalHost));
        Config().PortaRelaySmtp = fechado.serverPort();
        fechado.close();
        FContato* f = Abrir();
        Preencher(f, QStringLiteral("Maria"), QStringLiteral("maria@cliente.com.br"), QStringLiteral("Oi"),
                  QStringLiteral("Texto"));
        respostas_->DefinirPadrao(6);
        // Logs already in temp are listed first so only the one written by this send is compared.
        const QDir temp(ambiente_->Caminho(QStringLiteral("temp")));
        const QStringList antes = temp.entryList({QStringLiteral("*.LOG")});
        f->USBtn(0)->click();
        QVERIFY(!f->Carregado());
        QList<orvessa::CaixaExibida> textos;
        // Keeps only text boxes: the program's own read-only view of the log must appear exactly
        // once.
        for (const orvessa::CaixaExibida& caixa : respostas_->Caixas())
            if (caixa.tipo == orvessa::TipoCaixa::Texto)
                textos << caixa;
        QCOMPARE(textos.size(), 1);
        QStringList logs = temp.entryList({QStringLiteral("*.LOG")});
        for (const QString& velho : antes)
            logs.removeAll(velho);
        QCOMPARE(logs.size(), 1);
        QFile log(temp.filePath(logs.first()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The box shows the log exactly as written, read back as UTF-8.
        QCOMPARE(textos[0].texto, QString::fromUtf8(log.readAll()));
        QVERIFY(!textos[0].texto.isEmpty());
        QVERIFY(textos[0].titulo.contains(logs.first()));
    }

    // Removing asks only when there is an attachment; a cancelled or empty
    // choice changes neither the field nor the saved folder.
    void anexo()
    {
        FContato* f = Abrir();
        // USBtn(3) with no attachment removes nothing and asks nothing.
        f->USBtn(3)->click();
        QVERIFY(respostas_->Caixas().isEmpty());

        const QString arquivo = ambiente_->EscreverArquivo(QStringLiteral("planilha.xlsx"), QByteArray("x"));
        // An empty path stands for a cancelled dialog: neither the field nor the "Último arquivo
        // anexo" setting is written.
        respostas_->ResponderArquivo(QString());
        f->USBtn(2)->click();
        QVERIFY(f->txtAnexo()->Texto().isEmpty());
        QVERIFY(plataforma::GetSetting(qeltrano::NomeProduto(), QStringLiteral("Principal"),
                                       QStringLiteral("Último arquivo anexo")).isEmpty());
        QCOMPARE(respostas_->Dialogos().size(), 1);
        QCOMPARE(respostas_->Dialogos()[0].titulo, QStringLiteral("::. Abrir arquivo"));
        // Title and dialog options are compared as given.
        QCOMPARE(respostas_->Dialogos()[0].opcoes, 0x281002L);

        // A real choice fills the field and saves the setting.
        respostas_->ResponderArquivo(arquivo);
        f->USBtn(2)->click();
        QCOMPARE(f->txtAnexo()->Texto(), arquivo);
        QVERIFY(!plataforma::GetSetting(qeltrano::NomeProduto(), QStringLiteral("Principal"),
                                        QStringLiteral("Último arquivo anexo")).isEmpty());

        // Answering 7 to the removal question keeps the attachment; Limpar is called before
        // scripting the other answer to the same question.
        respostas_->Responder(QStringLiteral("Confirma a exclusão do arquivo anexo?"), 7);
        f->USBtn(3)->click();
        QCOMPARE(f->txtAnexo()->Texto(), arquivo);
        respostas_->Limpar();
        respostas_->Responder(QStringLiteral("Confirma a exclusão do arquivo anexo?"), 6);
        f->USBtn(3)->click();
        QVERIFY(f->txtAnexo()->Texto().isEmpty());
    }

    // The main window's tenth button opens the form modally, not while the
    // window is busy.
    void abertoPelaJanelaPrincipal()
    {
        // The main window needs its translation cache path before Carregar.
        qeltrano::CacheTraducao::DefinirCaminho(ambiente_->Caminho(QStringLiteral("db.sqlite")));
        qeltrano::fPrincipal* principal = qeltrano::FormPrincipal();
        principal->Carregar();
        principal->show();
        orvessa::USButton* botao = principal->btnAcao(9);
        QCOMPARE(botao->Caption(), QStringLiteral("Fale &conosco"));
        QCOMPARE(botao->ToolTipTitle(), QStringLiteral("Suporte"));
        QCOMPARE(botao->ToolTipDescription(), QStringLiteral("Enviar uma mensagem para o suporte técnico"));
        QVERIFY(botao->isVisible());

        // While the main window is busy, the button shows one "ocupado" box and leaves the form
        // unloaded.
        principal->EmProcessamento = true;
        botao->click();
        QCOMPARE(respostas_->CaixasCom(QStringLiteral("O aplicativo está ocupado")).size(), 1);
        QVERIFY(!qeltrano::FormContato()->Carregado());
        principal->EmProcessamento = false;

        bool modal = false;
        // The form opens modally, so the click blocks. This timer inspects the form from inside
        // that modal loop and then presses Sair to end it.
        QTimer::singleShot(100, this, [&] {
            FContato* f = qeltrano::FormContato();
            modal = f->Carregado() && f->isVisible() && f->isModal() && f->parentWidget() == principal;
            f->USBtn(1)->click();
        });
        botao->click();
        QVERIFY(modal);
        QVERIFY(!qeltrano::FormContato()->Carregado());
        // Releases the main window so no other test sees it.
        qeltrano::LiberarFormPrincipal();
    }

    // The mail's computer block: unknown memory stays blank rather than
    // reading "0 bytes"; known memory is shown as a size.
    void blocoDoComputador()
    {
        // Pointed at an empty folder, the memory value is unknown, and the body ends with the
        // label followed by nothing.
        qeltrano::InformacoesComputador nada(ambiente_->Caminho(QStringLiteral("vazia")));
        QVERIFY(FContato::MensagemContato(QString(), QString(), QString(), QStringLiteral("x"), nada)
                    .endsWith(QStringLiteral("\r\nTotal de memória física: ")));

        qeltrano::InformacoesComputador info;
        // The real machine's memory must be positive; the last body line must be that value passed
        // through FormatarTamanho.
        const double memoria = info.Sistema_TotalMemoriaFisica().toDouble();
        QVERIFY(memoria > 0);
        const QStringList linhas =
            FContato::MensagemContato(QString(), QString(), QString(), QStringLiteral("x"), info).split(QStringLiteral("\r\n"));
        QCOMPARE(linhas.last(), QStringLiteral("Total de memória física: ") +
                                    orvessa::Utilitarios::Instancia().FormatarTamanho(memoria));
    }
};

// Builds the application object and runs every private slot as a test, including each data row.
QTEST_MAIN(TstContato)
#include "tst_contato.moc"
