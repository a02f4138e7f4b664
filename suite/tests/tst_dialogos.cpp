// Message boxes and file dialogs: the real Qt dialogs and the answerer seam.
#include "suite/DialogoArquivo.h"
#include "suite/Dialogos.h"
#include "suite/Tema.h"
#include "suite/TextoMarcado.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <functional>
#include <memory>

using namespace orvessa;

namespace {

// Runs `acao` on the first modal window that opens; gives up (closing
// nothing) after a few seconds so a missing dialog fails instead of hanging.
void AoAbrirModal(std::function<void(QWidget*)> acao)
{
    // The timer has no parent, so it outlives this function, and it removes itself with
    // deleteLater once it has acted or given up.
    auto* relogio = new QTimer;
    // The start time sits in a shared_ptr so the lambda's copy of it stays valid after this
    // function returns.
    auto inicio = std::make_shared<QElapsedTimer>();
    inicio->start();
    // The dialog's exec() blocks the test, so this timer polls every 10 ms from inside the
    // dialog's own event loop.
    relogio->setInterval(10);
    QObject::connect(relogio, &QTimer::timeout, [relogio, acao, inicio] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            // The timer stops before acao runs, because acao may process events, for example while
            // waiting, and a timeout firing then would run it a second time.
            relogio->stop();
            relogio->deleteLater();
            acao(modal);
        } else if (inicio->elapsed() > 10000) {
            relogio->stop();
            relogio->deleteLater();
        }
    });
    relogio->start();
}

QString SemAtalho(QString texto)
{
    // Every '&' is removed, since Qt uses it to mark the mnemonic letter: "&Sim" compares as
    // "Sim".
    return texto.remove(QLatin1Char('&'));
}

// A copy of a message box's state, filled in inside the modal callback, since the box is gone once
// the call that showed it returns.
struct Observado {
    QMessageBox::Icon icone = QMessageBox::NoIcon;
    QStringList botoes;
    QString padrao;
    QString texto;
    Qt::TextFormat formato = Qt::AutoText;
    QString titulo;
};

Observado Observar(QMessageBox* caixa)
{
    Observado o;
    o.icone = caixa->icon();
    for (QAbstractButton* b : caixa->buttons())
        o.botoes << SemAtalho(b->text());
    // The button texts are sorted so the check does not depend on layout order; the expected lists
    // are alphabetical, "Não" before "Sim".
    o.botoes.sort();
    // A box without a default button leaves padrao empty.
    if (caixa->defaultButton())
        o.padrao = SemAtalho(caixa->defaultButton()->text());
    o.texto = caixa->text();
    o.formato = caixa->textFormat();
    o.titulo = caixa->windowTitle();
    return o;
}

}  // namespace

// Fixture for the message boxes, the text window and the file dialogs, run either through
// installed answerers or through the real Qt dialogs.
class TesteDialogos : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        CarregarTraducoes(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    }

    void init()
    {
        // Both answerers are reset before every test so the real dialogs show unless a test
        // installs its own, and the log is cleared so counts start from zero.
        Dialogos::DefinirRespostaCaixas(nullptr);
        Dialogos::DefinirRespostaArquivos(nullptr);
        Dialogos::LimparRegistro();
    }

    void respondedorRecebeACaixaERegistra()
    {
        QList<CaixaExibida> vistas;
        // With an answerer installed the box is handed to it instead of being shown, and its
        // return value becomes the answer: 6 for style 36, 7 otherwise.
        Dialogos::DefinirRespostaCaixas([&](const CaixaExibida& c) {
            vistas << c;
            return c.estilo == 36 ? 6 : 7;
        });
        QCOMPARE(Dialogos::ExibirCaixa(TipoCaixa::Mensagem, QStringLiteral("Deseja <b>continuar</b>?"), 36,
                                       QStringLiteral("Qeltrano")),
                 6);
        QCOMPARE(Dialogos::ExibirCaixa(TipoCaixa::Aviso, QStringLiteral("<b>Atenção</b>: x"), 292,
                                       QStringLiteral("Qeltrano")),
                 7);
        // The system box goes through the same answerer and gets 7, since its style is 16.
        QCOMPARE(Dialogos::ExibirCaixaSistema(QStringLiteral("Erro <b>literal</b>"), 16, QStringLiteral("T")), 7);

        // The answerer saw all three boxes, and the log keeps them in order with type, raw text
        // with its markup unconverted, style and title.
        QCOMPARE(vistas.size(), 3);
        const QList<CaixaExibida>& registro = Dialogos::CaixasExibidas();
        QCOMPARE(registro.size(), 3);
        QCOMPARE(registro.at(0).tipo, TipoCaixa::Mensagem);
        QCOMPARE(registro.at(0).texto, QStringLiteral("Deseja <b>continuar</b>?"));
        QCOMPARE(registro.at(0).estilo, 36);
        QCOMPARE(registro.at(0).titulo, QStringLiteral("Qeltrano"));
        QCOMPARE(registro.at(1).tipo, TipoCaixa::Aviso);
        QCOMPARE(registro.at(2).tipo, TipoCaixa::Sistema);
        QCOMPARE(registro.at(2).texto, QStringLiteral("Erro <b>literal</b>"));
        // No real dialog opened during these calls.
        QVERIFY(!QApplication::activeModalWidget());

        Dialogos::LimparRegistro();
        QVERIFY(Dialogos::CaixasExibidas().isEmpty());
    }

    // Each style the program passes: icon, buttons, default button, and the
    // answer Enter (the default) and Esc give. A Yes/No box closed with Esc
    // answers neither Yes nor No.
    void estilosDaCaixaReal_data()
    {
        QTest::addColumn<int>("estilo");
        QTest::addColumn<int>("icone");
        QTest::addColumn<QStringList>("botoes");
        QTest::addColumn<QString>("padrao");
        QTest::addColumn<int>("respostaEnter");
        QTest::addColumn<int>("respostaEsc");

        const QStringList ok{QStringLiteral("OK")};
        const QStringList simNao{QStringLiteral("Não"), QStringLiteral("Sim")};
        QTest::newRow("16 crítico") << 16 << int(QMessageBox::Critical) << ok << "OK" << 1 << 1;
        QTest::newRow("48 exclamação") << 48 << int(QMessageBox::Warning) << ok << "OK" << 1 << 1;
        QTest::newRow("64 informação") << 64 << int(QMessageBox::Information) << ok << "OK" << 1 << 1;
        QTest::newRow("36 pergunta") << 36 << int(QMessageBox::Question) << simNao << "Sim" << 6 << 2;
        // Per these rows, 292 differs from 36 only in the default button, so Enter gives 7 instead
        // of 6.
        QTest::newRow("292 não por padrão") << 292 << int(QMessageBox::Question) << simNao << "Não" << 7 << 2;
        QTest::newRow("84 sim/não com exclamação") << 84 << int(QMessageBox::Warning) << simNao << "Sim" << 6 << 2;
    }

    void estilosDaCaixaReal()
    {
        QFETCH(int, estilo);
        QFETCH(int, icone);
        QFETCH(QStringList, botoes);
        QFETCH(QString, padrao);
        QFETCH(int, respostaEnter);
        QFETCH(int, respostaEsc);

        // Each row runs twice, once closing the box with Return and once with Escape, and the box
        // is shown again each time.
        for (const int tecla : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
            Observado visto;
            // The callback is set up before ExibirCaixa because that call blocks until the box
            // closes.
            AoAbrirModal([&](QWidget* janela) {
                if (auto* caixa = qobject_cast<QMessageBox*>(janela)) {
                    visto = Observar(caixa);
                    QTest::keyClick(caixa, Qt::Key(tecla));
                } else {
                    // Any other modal window is closed, so the test fails on its checks instead of
                    // hanging.
                    janela->close();
                }
            });
            const int resposta = Dialogos::ExibirCaixa(TipoCaixa::Aviso, QStringLiteral("Texto"), estilo,
                                                       QStringLiteral("Qeltrano"));
            // visto is filled only if the callback saw a message box; otherwise its defaults, no
            // icon and no buttons, fail these comparisons.
            QCOMPARE(int(visto.icone), icone);
            QCOMPARE(visto.botoes, botoes);
            QCOMPARE(visto.padrao, padrao);
            QCOMPARE(visto.titulo, QStringLiteral("Qeltrano"));
            QCOMPARE(resposta, tecla == Qt::Key_Return ? respostaEnter : respostaEsc);
        }
    }

    void caixaRealEmPortuguesComTextoMarcado()
    {
        // Marked text with an ampersand, to check both the markup conversion and the escaping of
        // "&".
        const QString marcado = QStringLiteral("<b>Atenção</b>: o arquivo <u>x & y</u> já existe.<br>Substituir?");
        Observado visto;
        QStringList textosBotoes;
        AoAbrirModal([&](QWidget* janela) {
            auto* caixa = qobject_cast<QMessageBox*>(janela);
            if (!caixa) {
                janela->close();
                return;
            }
            visto = Observar(caixa);
            QAbstractButton* nao = nullptr;
            for (QAbstractButton* b : caixa->buttons()) {
                textosBotoes << b->text();
                // Button texts are compared without '&', since a translated text may carry a
                // mnemonic marker.
                if (SemAtalho(b->text()) == QStringLiteral("Não"))
                    nao = b;
            }
            // The "Não" button is clicked with the mouse; closing the box instead gives a
            // different answer, which the next comparison catches.
            if (nao)
                QTest::mouseClick(nao, Qt::LeftButton);
            else
                caixa->close();
        });
        const int resposta = Dialogos::ExibirCaixa(TipoCaixa::Aviso, marcado, 36, QStringLiteral("Qeltrano"));
        // 7 is the answer for "Não", the same value the 292 row gets from Enter.
        QCOMPARE(resposta, 7);
        QCOMPARE(visto.botoes, (QStringList{QStringLiteral("Não"), QStringLiteral("Sim")}));
        QCOMPARE(visto.formato, Qt::RichText);
        // The box shows the converted HTML, with "&" escaped, while the log keeps the marked text
        // as passed in.
        QCOMPARE(visto.texto, TextoMarcadoParaHtml(marcado));
        QVERIFY(visto.texto.contains(QStringLiteral("<b>")));
        QVERIFY(visto.texto.contains(QStringLiteral("&amp;")));
        QCOMPARE(Dialogos::CaixasExibidas().size(), 1);
        QCOMPARE(Dialogos::CaixasExibidas().first().texto, marcado);
    }

    void caixaDoSistemaMostraOTextoComoE()
    {
        // The system box shows its text as plain text, so the tags stay visible as written.
        const QString texto = QStringLiteral("Erro 91 em <b>Form_Load</b>");
        Observado visto;
        AoAbrirModal([&](QWidget* janela) {
            if (auto* caixa = qobject_cast<QMessageBox*>(janela))
                visto = Observar(caixa);
            // Return is pressed even when the window is not a message box, so whatever opened
            // still closes.
            QTest::keyClick(janela, Qt::Key_Return);
        });
        // Closing the OK box with Return gives 1.
        QCOMPARE(Dialogos::ExibirCaixaSistema(texto, 16, QStringLiteral("Qeltrano")), 1);
        QCOMPARE(visto.formato, Qt::PlainText);
        QCOMPARE(visto.texto, texto);
        QCOMPARE(int(visto.icone), int(QMessageBox::Critical));
        QCOMPARE(Dialogos::CaixasExibidas().first().tipo, TipoCaixa::Sistema);
    }

    // The text window: the text as it is, read-only, a long line folded
    // into the window's width instead of running past its edge; Enter on
    // its focused button closes it.
    void textoSomenteLeitura()
    {
        // A long line with no break of its own, to check that the window folds it.
        const QString longa = QStringLiteral("Couldn't connect to server: Failed to connect to 127.0.0.1 port 18930 "
                                             "after 0 ms: Couldn't connect to server (conexão recusada pelo relay)");
        // The input uses "\r\n"; the check below expects the shown text to hold "\n" only.
        const QString texto = QStringLiteral("Falha: <b>550</b> recusado\r\n") + longa;
        QString visto, titulo;
        bool somenteLeitura = false;
        int rolagemHorizontal = -1;
        AoAbrirModal([&](QWidget* janela) {
            titulo = janela->windowTitle();
            if (auto* conteudo = janela->findChild<QPlainTextEdit*>()) {
                // Processing events lets the layout run first, so the scroll bar's range reflects
                // the folded text.
                QApplication::processEvents();
                visto = conteudo->toPlainText();
                somenteLeitura = conteudo->isReadOnly();
                // A horizontal scroll range of 0 means no line runs past the window's width.
                rolagemHorizontal = conteudo->horizontalScrollBar()->maximum();
            }
            if (QWidget* foco = janela->focusWidget())
                QTest::keyClick(foco, Qt::Key_Return);
        });
        // The text window answers 1 once it is closed.
        QCOMPARE(Dialogos::ExibirTexto(texto, QStringLiteral("Qeltrano - Arquivo de log")), 1);
        QVERIFY(!QApplication::activeModalWidget());
        // The tags stay literal, since the window shows the text as plain text.
        QCOMPARE(visto, QStringLiteral("Falha: <b>550</b> recusado\n") + longa);
        QVERIFY(somenteLeitura);
        QCOMPARE(rolagemHorizontal, 0);
        QCOMPARE(titulo, QStringLiteral("Qeltrano - Arquivo de log"));
        QCOMPARE(Dialogos::CaixasExibidas().first().tipo, TipoCaixa::Texto);
    }

    void filtrosNoFormatoDoQt_data()
    {
        QTest::addColumn<QString>("filtro");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("descrição já com a lista") << "Arquivos suportados (*.sub;*.srt)|*.sub;*.srt"
                                                  << QStringList{QStringLiteral("Arquivos suportados (*.sub *.srt)")};
        QTest::newRow("dois pares") << "MicroDVD Subtitles (*.sub)|*.sub|SubRip Subtitles|*.srt"
                                    << QStringList{QStringLiteral("MicroDVD Subtitles (*.sub)"),
                                                   QStringLiteral("SubRip Subtitles (*.srt)")};
        // Commas inside a description do not split it; only '|' separates descriptions from
        // patterns.
        QTest::newRow("vírgula na descrição")
            << "Arquivos Word, Excel, PDF, ZIP e imagem|*.doc;*.docx;*.pdf"
            << QStringList{QStringLiteral("Arquivos Word, Excel, PDF, ZIP e imagem (*.doc *.docx *.pdf)")};
        // A description with no patterns gets "(*)", and an empty filter gives no entries at all.
        QTest::newRow("descrição sem padrões") << "Todos" << QStringList{QStringLiteral("Todos (*)")};
        QTest::newRow("vazio") << "" << QStringList{};
    }

    void filtrosNoFormatoDoQt()
    {
        QFETCH(QString, filtro);
        QFETCH(QStringList, esperado);
        QCOMPARE(DialogoArquivo::FiltrosQt(filtro), esperado);
    }

    void dialogoComRespondedor()
    {
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("legenda.srt"));
        QList<DialogoArquivoExibido> vistos;
        // The answer given here leads to a chosen file, while the default-constructed answer set
        // later leads to a cancel.
        RespostaDialogoArquivo proxima{false, arquivo};
        Dialogos::DefinirRespostaArquivos([&](const DialogoArquivoExibido& d) {
            vistos << d;
            return proxima;
        });

        DialogoArquivo dialogo;
        // The start path names a folder that does not exist; the answerer receives it unchanged,
        // as checked further down.
        dialogo.DiretorioInicial = QStringLiteral("/nao/existe/ultimo.srt");
        dialogo.OpcoesDialogo = 0x281000;
        dialogo.FiltroArquivos = QStringLiteral("SubRip Subtitles (*.srt)|*.srt");
        dialogo.ExibirDialogo(2, QStringLiteral("::. Salvar arquivo de legenda"));
        QVERIFY(!dialogo.DialogoCancelado());
        QCOMPARE(dialogo.NomeArquivoEscolhido(), arquivo);
        // After a choice the start folder becomes the chosen file's folder, in native separators,
        // hence fromNativeSeparators before comparing.
        QCOMPARE(QDir::fromNativeSeparators(dialogo.DiretorioInicial), QDir(pasta.path()).absolutePath());
        QCOMPARE(vistos.size(), 1);
        QCOMPARE(vistos.first().tipo, 2);
        QCOMPARE(vistos.first().titulo, QStringLiteral("::. Salvar arquivo de legenda"));
        QCOMPARE(vistos.first().diretorioInicial, QStringLiteral("/nao/existe/ultimo.srt"));
        // The options travel as a long, so the expected literal carries the L suffix.
        QCOMPARE(vistos.first().opcoes, 0x281000L);
        // The file-dialog log counts answered dialogs as well as shown ones.
        QCOMPARE(Dialogos::DialogosExibidos().size(), 1);

        // A cancelled dialog leaves the start folder and chooses nothing.
        proxima = RespostaDialogoArquivo{};
        // A cancelled dialog must leave the start folder as it was.
        const QString antes = dialogo.DiretorioInicial;
        dialogo.ExibirDialogo(1, QStringLiteral("::. Abrir"));
        QVERIFY(dialogo.DialogoCancelado());
        QVERIFY(dialogo.NomeArquivoEscolhido().isEmpty());
        QCOMPARE(dialogo.DiretorioInicial, antes);
        QCOMPARE(Dialogos::DialogosExibidos().size(), 2);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void dialogoRealDeAbrir()
    {
        QTemporaryDir pasta;
        // The folder holds "sub", with the target file inside it, and "anterior.srt", so the top
        // folder lists two entries.
        QDir(pasta.path()).mkdir(QStringLiteral("sub"));
        const QString destino = pasta.filePath(QStringLiteral("sub/filme.srt"));
        {
            QFile f(destino);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("1\n");
        }
        // An empty file whose only role is to be the second entry of the top folder.
        QFile(pasta.filePath(QStringLiteral("anterior.srt"))).open(QIODevice::WriteOnly);

        QString pastaInicial, titulo, tipoPasta;
        QStringList filtros;
        // The initial values differ from the expected ones, so a callback that never ran fails the
        // checks.
        QFileDialog::FileMode modo = QFileDialog::AnyFile;
        bool naoNativo = false;
        AoAbrirModal([&](QWidget* janela) {
            auto* dialogo = qobject_cast<QFileDialog*>(janela);
            if (!dialogo) {
                janela->close();
                return;
            }
            pastaInicial = dialogo->directory().absolutePath();
            titulo = dialogo->windowTitle();
            filtros = dialogo->nameFilters();
            modo = dialogo->fileMode();
            // The dialog must use Qt's own widgets rather than the platform's, which is what lets
            // its name field be found by object name.
            naoNativo = dialogo->testOption(QFileDialog::DontUseNativeDialog);
            auto* nome = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!nome) {
                dialogo->reject();
                return;
            }
            // The name box's list of suggestions fills in as the folder loads
            // and would race the typed keys; without it the keys reach the box.
            nome->setCompleter(nullptr);
            // The folder is read in the background; a user types once it shows.
            auto* modelo = dialogo->findChild<QFileSystemModel*>();
            // Waits up to 5 seconds for the model to list at least that many entries of the folder
            // the dialog is in.
            auto pastaLida = [&](int entradas) {
                return QTest::qWaitFor(
                    [&] {
                        return modelo && modelo->rowCount(modelo->index(dialogo->directory().absolutePath())) >= entradas;
                    },
                    5000);
            };
            // As a user does it: into the folder "sub", then the file.
            if (!pastaLida(2) || !QTest::qWaitFor([&] { return dialogo->isActiveWindow() && nome->hasFocus(); }, 5000)) {
                dialogo->reject();
                return;
            }
            // Column 2 of QFileSystemModel holds the entry's type, read here for the "sub" folder.
            tipoPasta = modelo->index(pasta.filePath(QStringLiteral("sub"))).siblingAtColumn(2).data().toString();
            nome->clear();
            QTest::keyClicks(nome, QStringLiteral("sub"));
            // Typing a folder's name and pressing Return enters that folder instead of accepting
            // it.
            QTest::keyClick(nome, Qt::Key_Return);
            // The test waits until the dialog is inside "sub" and its single file is listed before
            // typing the file name.
            if (!QTest::qWaitFor([&] { return dialogo->directory().dirName() == QStringLiteral("sub"); }, 5000) ||
                !pastaLida(1)) {
                dialogo->reject();
                return;
            }
            nome->clear();
            QTest::keyClicks(nome, QStringLiteral("filme.srt"));
            QTest::keyClick(nome, Qt::Key_Return);
            // If Return did not accept the file, the dialog is rejected so the call returns and
            // the checks fail.
            if (dialogo->isVisible())
                dialogo->reject();
        });

        DialogoArquivo dialogo;
        dialogo.DiretorioInicial = pasta.path();
        dialogo.OpcoesDialogo = 0x281000;
        dialogo.FiltroArquivos = QStringLiteral("Arquivos suportados (*.sub;*.srt)|*.sub;*.srt");
        dialogo.ExibirDialogo(1, QStringLiteral("::. Abrir arquivo de legenda"));

        QCOMPARE(pastaInicial, QDir(pasta.path()).absolutePath());
        QCOMPARE(titulo, QStringLiteral("::. Abrir arquivo de legenda"));
        QCOMPARE(filtros, QStringList{QStringLiteral("Arquivos suportados (*.sub *.srt)")});
        // Opening with type 1 puts the dialog in ExistingFile mode, which allows only a file that
        // exists.
        QCOMPARE(modo, QFileDialog::ExistingFile);
        QVERIFY(naoNativo);
        QCOMPARE(tipoPasta, QStringLiteral("Pasta"));  // in Portuguese, like the rest of the dialog
        QVERIFY(!dialogo.DialogoCancelado());
        // Canonical paths let the two files compare equal even if the paths differ in symlinks or
        // separators.
        QCOMPARE(QFileInfo(dialogo.NomeArquivoEscolhido()).canonicalFilePath(), QFileInfo(destino).canonicalFilePath());
        // After the choice the start folder follows into "sub".
        QCOMPARE(QFileInfo(dialogo.DiretorioInicial).canonicalFilePath(),
                 QFileInfo(pasta.filePath(QStringLiteral("sub"))).canonicalFilePath());
    }

    void dialogoRealDeSalvar_data()
    {
        QTest::addColumn<long>("opcoes");
        QTest::addColumn<bool>("pergunta");
        // The two option values differ only in the 0x2 bit, which the row names label.
        QTest::newRow("sem OFN_OVERWRITEPROMPT") << 0x281000L << false;
        QTest::newRow("com OFN_OVERWRITEPROMPT") << 0x281002L << true;
    }

    void dialogoRealDeSalvar()
    {
        QFETCH(long, opcoes);
        QFETCH(bool, pergunta);
        QTemporaryDir pasta;
        const QString ultimo = pasta.filePath(QStringLiteral("ultimo.srt"));
        QFile(ultimo).open(QIODevice::WriteOnly);
        // confirma starts opposite to the expected value, so the check fails if the callback never
        // ran.
        bool confirma = !pergunta;
        QFileDialog::AcceptMode modo = QFileDialog::AcceptOpen;
        QString pastaInicial;
        QStringList escolhidos;
        AoAbrirModal([&](QWidget* janela) {
            if (auto* dialogo = qobject_cast<QFileDialog*>(janela)) {
                // The dialog asks before overwriting unless DontConfirmOverwrite is set.
                confirma = !dialogo->testOption(QFileDialog::DontConfirmOverwrite);
                modo = dialogo->acceptMode();
                pastaInicial = dialogo->directory().absolutePath();
                escolhidos = dialogo->selectedFiles();
            }
            // Escape cancels the dialog, so nothing is chosen.
            QTest::keyClick(janela, Qt::Key_Escape);
        });
        // Started from the last file: in its folder, with its name filled in.
        DialogoArquivo dialogo;
        // The start path is a file: the dialog opens in that file's folder with its name already
        // selected, as the last check shows.
        dialogo.DiretorioInicial = ultimo;
        dialogo.OpcoesDialogo = opcoes;
        dialogo.FiltroArquivos = QStringLiteral("SubRip Subtitles (*.srt)|*.srt");
        dialogo.ExibirDialogo(2, QStringLiteral("::. Salvar arquivo de legenda"));
        QVERIFY(dialogo.DialogoCancelado());
        QVERIFY(dialogo.NomeArquivoEscolhido().isEmpty());
        // Type 2 opens the dialog in save mode.
        QCOMPARE(modo, QFileDialog::AcceptSave);
        QCOMPARE(confirma, pergunta);
        QCOMPARE(pastaInicial, QDir(pasta.path()).absolutePath());
        QCOMPARE(escolhidos, QStringList{QDir(pasta.path()).absoluteFilePath(QStringLiteral("ultimo.srt"))});
    }
};

QTEST_MAIN(TesteDialogos)
#include "tst_dialogos.moc"
