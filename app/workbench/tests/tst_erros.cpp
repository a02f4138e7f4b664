// The central error handler: which boxes each error shows, the report, the
// guard against a second error, the end of the process, and the
// application object that hands escaped exceptions to the handler.
#include "Apoio.h"
#include "Respostas.h"
#include "Versao.h"
#include "app/Aplicacao.h"
#include "app/Configuracao.h"
#include "app/workbench/modComum.h"
#include "app/workbench/nucleo/CacheTraducao.h"
#include "app/workbench/modErros.h"
#include "platform/ErroExecucao.h"
#include "suite/Formulario.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <new>
#include <stdexcept>

using namespace qeltrano;

namespace {

// Text that TextoRelatorioErros holds after the handler finishes an error without making a report.
// The classification and event tests compare against it, while a run with no error at all leaves
// the report text empty, as eventoSemExcecao shows.
const QString kMarcador =
    QStringLiteral("Esta variável tem que conter dados para que o sistema finalize sem perguntar");

// Which of the handler's boxes a text is.
QString Letra(const QString& texto)
{
    // Boxes A, C, D and F are recognised by their opening words. B1 and B2 share their opening
    // sentence and differ only in a later phrase, so they are matched with contains. A text
    // matching none becomes "?", which makes the list comparison fail with the unknown box visible
    // in the output.
    if (texto.startsWith(QStringLiteral("Atenção: O aplicativo retornou um erro de ActiveX")))
        return QStringLiteral("A");
    if (texto.contains(QStringLiteral("não foram registrados corretamente. Efetuamos a correção automática.")))
        return QStringLiteral("B1");
    if (texto.contains(QStringLiteral("não foram registrados corretamente. Para resolver este problema")))
        return QStringLiteral("B2");
    if (texto.startsWith(QStringLiteral("Atenção: Memória insuficiente")))
        return QStringLiteral("C");
    if (texto.startsWith(QStringLiteral("Atenção: A base de dados está desatualizada")))
        return QStringLiteral("D");
    if (texto.startsWith(QStringLiteral("Atenção: O aplicativo retornou um erro de automação")))
        return QStringLiteral("F");
    return QStringLiteral("?");
}

// A control whose event handler throws what the test asks for.
class Lancador : public QWidget {
public:
    using QWidget::QWidget;
    // Run only for QEvent::User. When it is empty the control behaves as a plain QWidget, which
    // eventoSemExcecao relies on.
    std::function<void()> lancar;

protected:
    // When lancar throws, the base call is skipped and the exception leaves event() for the
    // application object created in main. The tests expect sendEvent to return false in that case.
    bool event(QEvent* evento) override
    {
        if (evento->type() == QEvent::User && lancar)
            lancar();
        return QWidget::event(evento);
    }
};

// Same hook as Lancador, on a bare QObject with no window around it. It lacks Q_OBJECT, so its
// meta-object reports the class name QObject, which is what excecaoForaDeJanela finds in the
// report's form line.
class Objeto : public QObject {
public:
    std::function<void()> lancar;
    bool event(QEvent* evento) override
    {
        if (evento->type() == QEvent::User && lancar)
            lancar();
        return QObject::event(evento);
    }
};

}  // namespace

// Each test triggers the handler, either through TratarErro or by making an event throw. It then
// inspects the boxes recorded by respostas_, the two counters fed by the hooks from initTestCase,
// and the globals TextoRelatorioErros and ArquivoCapturaTela.
class TstErros : public QObject {
    Q_OBJECT

private:
    // Rebuilt in init for every test. Its "temp" folder is where the handler's screenshot goes and
    // what ArquivosTemporarios lists.
    std::unique_ptr<apoio::AmbienteTeste> ambiente_;
    std::unique_ptr<apoio::Respostas> respostas_;
    // The ending hook increments this instead of stopping the process, so the handler returns to
    // the test. A handled error is expected to raise it exactly once, and an ignored one not at
    // all.
    int encerramentos_ = 0;
    int relatoriosExibidos_ = 0;
    // Optional probe run inside the report hook after the counter is raised. It lets a test
    // observe state at the moment the report window would appear, or make that step throw.
    std::function<void()> aoExibirRelatorio_;
    // Folder of the COMP_REGISTRO_RAPIDO file, handed to the handler in init. Per the
    // classification rows, a registration error whose quoted bare file name exists there shows B1,
    // and a missing one shows B2.
    QString pastaComponentes_;

    // Keeps display order, so a test checks both which boxes appeared and their sequence.
    QStringList Letras() const
    {
        QStringList letras;
        for (const auto& caixa : respostas_->Caixas())
            letras << Letra(caixa.texto);
        return letras;
    }

    // Sorted by name so two snapshots of an unchanged folder compare equal.
    QStringList ArquivosTemporarios() const
    {
        return QDir(ambiente_->Caminho(QStringLiteral("temp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot,
                                                                          QDir::Name);
    }

private slots:
    // Both hooks are installed once for the whole run and never removed. Every test, including the
    // ones that only send events, therefore reaches them instead of the real ending and report
    // window.
    void initTestCase()
    {
        DefinirEncerramento([this] { ++encerramentos_; });
        DefinirExibicaoRelatorio([this] {
            ++relatoriosExibidos_;
            if (aoExibirRelatorio_)
                aoExibirRelatorio_();
        });
        pastaComponentes_ = QFileInfo(QStringLiteral(COMP_REGISTRO_RAPIDO)).absolutePath();
    }

    // Each test starts with a fresh folder, a fresh box recorder and zeroed counters. The handler
    // reset matters most: after a handled error the guard stays set, because the fake ending does
    // not stop the process. Without the reset the next test's error would be ignored, as in
    // guarda.
    void init()
    {
        ambiente_ = std::make_unique<apoio::AmbienteTeste>();
        respostas_ = std::make_unique<apoio::Respostas>();
        respostas_->DefinirPadrao(1);
        ReiniciarTratamentoErros();
        VersaoADODB.clear();
        DefinirPastaComponentes(pastaComponentes_);
        encerramentos_ = 0;
        relatoriosExibidos_ = 0;
        aoExibirRelatorio_ = nullptr;
    }

    // Handler state is reset after the test too, so a test that failed midway leaves no error
    // under way for the next one.
    void cleanup()
    {
        respostas_.reset();
        ambiente_.reset();
        DefinirPastaComponentes(QString());
        ReiniciarTratamentoErros();
    }

    // Each row gives the error number and description, the labels of the expected boxes in display
    // order, and whether the report window must appear.
    void classificacao_data()
    {
        QTest::addColumn<long>("numero");
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QStringList>("caixas");
        QTest::addColumn<bool>("relatorio");

        const QString registrado = QFileInfo(QStringLiteral(COMP_REGISTRO_RAPIDO)).fileName();
        // Starts with the apostrophe that closes the quoted file name, so the rows below build
        // "Component '<name>' or one of its ..." by concatenation.
        const QString naoRegistrado =
            QStringLiteral("' or one of its dependencies not correctly registered: a file is missing or invalid");

        // A component found in the folder from init gives box A for number 339, then B1, and no
        // report.
        QTest::newRow("339 re-registered") << 339L << QStringLiteral("Component '") + registrado + naoRegistrado
                                           << QStringList{"A", "B1"} << false;
        QTest::newRow("339 file missing") << 339L << QStringLiteral("Component 'ausente.ocx") + naoRegistrado
                                          << QStringList{"A", "B2"} << false;
        // Without quotes there is no file name to look up, so this can only be B2. The phrase is
        // matched whatever its case, and number 5 adds no A.
        QTest::newRow("not registered, no apostrophes")
            << 5L << QStringLiteral("Component or one of its dependencies NOT CORRECTLY REGISTERED")
            << QStringList{"B2"} << false;
        // A name carrying a folder gives B2, although it ends in the registered file's name.
        QTest::newRow("file name with a folder")
            << 339L << QStringLiteral("Component '../testes/") + registrado + naoRegistrado
            << QStringList{"A", "B2"} << false;
        // Numbers 429 and 372 show A, and with nothing else matched the report follows.
        QTest::newRow("429 unmatched") << 429L << QStringLiteral("ActiveX component can't create object")
                                       << QStringList{"A"} << true;
        QTest::newRow("372 unmatched") << 372L << QStringLiteral("Failed to load control 'X' from x.ocx")
                                       << QStringList{"A"} << true;
        // The automation phrase is matched in any case. Without a following blank, as the next row
        // shows, it gives no box at all and only the report.
        QTest::newRow("automation error, other case")
            << 440L << QStringLiteral("aUtOmAtIoN eRrOr The object invoked has disconnected") << QStringList{"F"}
            << true;
        QTest::newRow("automation error without the blank")
            << 440L << QStringLiteral("Automation error") << QStringList{} << true;
        // The literal "~" placeholders give A. A real method and object name, two rows below,
        // gives nothing but the report.
        QTest::newRow("method and object literal")
            << 440L << QStringLiteral("Method '~' of object '~' failed") << QStringList{"A"} << true;
        QTest::newRow("method and object named")
            << 440L << QStringLiteral("Method 'Open' of object 'Connection' failed") << QStringList{} << true;
        // Both phrases in one text give both boxes, A before F, and the report still follows.
        QTest::newRow("method then automation")
            << 440L << QStringLiteral("method '~' of object '~' failed: automation error Unspecified")
            << QStringList{"A", "F"} << true;
        // Number 7 gives C whatever the text, and C ends the run without a report.
        QTest::newRow("out of memory, any text") << 7L << QStringLiteral("Falha qualquer") << QStringList{"C"}
                                                 << false;
        // The registration phrase takes precedence over number 7: this gives B2 alone, not C.
        QTest::newRow("registration wins over error 7") << 7L << QStringLiteral("x") + naoRegistrado
                                                        << QStringList{"B2"} << false;
        // An unknown column or a missing table gives D, matched in any case and whatever the
        // number. D suppresses the report even after an A, as the last row shows.
        QTest::newRow("unknown column") << 3265L << QStringLiteral("[SQLite] unknown COLUMN 'c_x' in field list")
                                        << QStringList{"D"} << false;
        QTest::newRow("table doesn't exist") << -2147217865L
                                             << QStringLiteral("Table 'tbl_traducao' doesn't exist")
                                             << QStringList{"D"} << false;
        QTest::newRow("429 with unknown column") << 429L << QStringLiteral("Unknown column")
                                                 << QStringList{"A", "D"} << false;
    }

    // Each row must show its boxes as system boxes of style 16 titled with the product name. It
    // must make the report only when the row says so, and end the process exactly once.
    void classificacao()
    {
        QFETCH(long, numero);
        QFETCH(QString, descricao);
        QFETCH(QStringList, caixas);
        QFETCH(bool, relatorio);

        // The arguments are module, function, error number, description and line.
        TratarErro(QStringLiteral("fPrincipal"), QStringLiteral("btnAcao_Click(2)"), numero, descricao, 3);

        QCOMPARE(Letras(), caixas);
        for (const auto& caixa : respostas_->Caixas()) {
            QCOMPARE(caixa.tipo, orvessa::TipoCaixa::Sistema);
            QCOMPARE(caixa.estilo, 16);
            QCOMPARE(caixa.titulo, QString::fromUtf8(versao::NomeProduto));
        }
        QCOMPARE(relatoriosExibidos_, relatorio ? 1 : 0);
        // Without a report the text must be exactly the marker, which shows that no report text
        // was written.
        if (relatorio)
            QVERIFY(TextoRelatorioErros.startsWith(QStringLiteral("RELATÓRIO DE ERROS - ")));
        else
            QCOMPARE(TextoRelatorioErros, kMarcador);
        QCOMPARE(encerramentos_, 1);
    }

    // The expected texts are assembled from parts. d1 and d2 are the detail blocks and differ only
    // in the label, "Descrição:" versus "Descrição do erro:". s1 and s2 are the closing advice,
    // and s2 lacks the reinstall suggestion. Box A uses d1, B2 and D use d2, C has no details, and
    // F has neither details nor the longer advice.
    void textosDasCaixas_data()
    {
        QTest::addColumn<long>("numero");
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("esperado");

        const QString s1 = QStringLiteral("\r\n\r\nSe o problema presistir reinstale o aplicativo ou entre em "
                                          "contato com o suporte técnico através do e-mail: suporte@teste.example.");
        const QString s2 = QStringLiteral("\r\n\r\nSe o problema presistir entre em contato com o suporte técnico "
                                          "através do e-mail: suporte@teste.example.");
        // The module, function and line here must match the TratarErro call in textosDasCaixas:
        // fPrincipal, USBtn_Click(1) and 40.
        const auto d1 = [](const QString& descricao) {
            return QStringLiteral("\r\n\r\nDescrição: ") + descricao +
                   QStringLiteral("\r\nMódulo: fPrincipal\r\nFunção: USBtn_Click(1)\r\nLinha: 40");
        };
        const auto d2 = [](const QString& descricao) {
            return QStringLiteral("\r\n\r\nDescrição do erro: ") + descricao +
                   QStringLiteral("\r\nMódulo: fPrincipal\r\nFunção: USBtn_Click(1)\r\nLinha: 40");
        };
        const QString falta = QStringLiteral("Component or one of its dependencies not correctly registered");

        QTest::newRow("A") << 429L << QStringLiteral("Can't create")
                           << QStringLiteral("Atenção: O aplicativo retornou um erro de ActiveX e para resolver este "
                                             "problema recomendamos que você reinicie o seu computador.") +
                                  d1(QStringLiteral("Can't create")) + s1;
        QTest::newRow("B2") << 1L << falta
                            << QStringLiteral("Atenção: Alguns arquivos necessários para que este software funcione "
                                              "corretamente estão corrompidos, ausentes ou não foram registrados "
                                              "corretamente. Para resolver este problema recomendamos que você "
                                              "reinicie o seu computador.") +
                                   d2(falta) + s1;
        QTest::newRow("C") << 7L << QStringLiteral("Out of memory")
                           << QStringLiteral("Atenção: Memória insuficiente para executar este aplicativo. Para "
                                             "resolver este problema, reinicie o seu computador.") +
                                  s1;
        QTest::newRow("D") << 3L << QStringLiteral("Unknown column 'x'")
                           << QStringLiteral("Atenção: A base de dados está desatualizada e para resolver este "
                                             "problema recomendamos que você atualize o software.") +
                                  d2(QStringLiteral("Unknown column 'x'")) + s1;
        // This row uses number 3, which has no box of its own, so the automation phrase alone
        // picks F.
        QTest::newRow("F") << 3L << QStringLiteral("Automation error x")
                           << QStringLiteral("Atenção: O aplicativo retornou um erro de automação e para resolver "
                                             "este problema recomendamos que você reinicie o seu computador.") +
                                  s2;
    }

    // The support contact is replaced for the call and restored right after it, before any check,
    // so a failing comparison cannot leave the configuration changed for later tests.
    void textosDasCaixas()
    {
        QFETCH(long, numero);
        QFETCH(QString, descricao);
        QFETCH(QString, esperado);
        const QString caixaAnterior = Config().CaixaSuporte;
        Config().CaixaSuporte = QStringLiteral("suporte@teste.example");

        TratarErro(QStringLiteral("fPrincipal"), QStringLiteral("USBtn_Click(1)"), numero, descricao, 40);
        Config().CaixaSuporte = caixaAnterior;

        // Number 429 also produces the report, but every row must show exactly one box.
        QCOMPARE(respostas_->Caixas().size(), 1);
        QCOMPARE(respostas_->Caixas().first().texto, esperado);
    }

    // The component named by COMP_REGISTRO_FALHA, quoted in a registration error with number 5,
    // yields the B1 text with the given module, function and line. The closing advice ends with
    // whatever CaixaSuporte currently holds.
    void caixaB1()
    {
        const QString arquivo = QFileInfo(QStringLiteral(COMP_REGISTRO_FALHA)).fileName();
        const QString descricao = QStringLiteral("Component '") + arquivo +
                                  QStringLiteral("' or one of its dependencies not correctly registered");
        TratarErro(QStringLiteral("m"), QStringLiteral("p"), 5, descricao, 0);
        QCOMPARE(respostas_->Caixas().size(), 1);
        QCOMPARE(respostas_->Caixas().first().texto,
                 QStringLiteral("Atenção: Alguns arquivos necessários para que este software funcione corretamente "
                                "estão corrompidos, ausentes ou não foram registrados corretamente. Efetuamos a "
                                "correção automática.\r\n\r\nDescrição do erro: ") +
                     descricao + QStringLiteral("\r\nMódulo: m\r\nFunção: p\r\nLinha: 0\r\n\r\nSe o problema "
                                                "presistir reinstale o aplicativo ou entre em contato com o suporte "
                                                "técnico através do e-mail: ") +
                     Config().CaixaSuporte + QStringLiteral("."));
    }

    void textoDoRelatorio()
    {
        // The handler asks the open cache for its version.
        CacheTraducao::DefinirCaminho(ambiente_->Caminho(QStringLiteral("db.sqlite")));
        // The connection must open for VersaoEmUso to return a version. An empty version would
        // make the comparison below prove nothing.
        QVERIFY(CacheTraducao::Conexao());
        const QString versaoBanco = CacheTraducao::VersaoEmUso();
        QVERIFY(!versaoBanco.isEmpty());
        TratarErro(QStringLiteral("FContato"), QStringLiteral("EnviarEmail"), 91,
                   QStringLiteral("Object variable or With block variable not set"), 0);

        const QString titulo = TituloRelatorioErros(QString::fromUtf8(versao::NomeProduto), versao::Major,
                                                    versao::Minor, versao::Revision);
        // The layout is the title and a blank line, then one CRLF-terminated line each for form,
        // function, line, number, description and ADODB version.
        QCOMPARE(TextoRelatorioErros, titulo + QStringLiteral("\r\n"
                                                              "\r\n"
                                                              "Formulário: FContato\r\n"
                                                              "Função: EnviarEmail\r\n"
                                                              "Linha: 0\r\n"
                                                              "Número do erro: 91\r\n"
                                                              "Descrição do erro: Object variable or With block "
                                                              "variable not set\r\n"
                                                              "Versão do ADODB: ") + versaoBanco + QStringLiteral("\r\n"));
        // Clears the cache path so later tests do not open this test's database.
        CacheTraducao::DefinirCaminho(QString());
        QVERIFY(titulo.startsWith(QStringLiteral("RELATÓRIO DE ERROS - ")));
        // The product name is upper-cased in the title, so no lowercase letter may remain.
        QVERIFY(!titulo.contains(QRegularExpression(QStringLiteral("[a-z]"))));
    }

    // Worked values: "Qeltrano" becomes "QELTRANO". The revision is padded to two digits, so 5
    // gives "05", while 123 stays as it is; major and minor are not padded.
    void tituloDoRelatorio()
    {
        QCOMPARE(TituloRelatorioErros(QStringLiteral("Qeltrano"), 1, 2, 5),
                 QStringLiteral("RELATÓRIO DE ERROS - QELTRANO 1.2.05"));
        QCOMPARE(TituloRelatorioErros(QStringLiteral("Qeltrano"), 2, 0, 123),
                 QStringLiteral("RELATÓRIO DE ERROS - QELTRANO 2.0.123"));
    }

    // The report is written and every window unloaded before the report
    // window is shown.
    void ordemDoRelatorio()
    {
        orvessa::Formulario janela(QStringLiteral("fPrincipal"));
        janela.Carregar();
        QVERIFY(janela.Carregado());
        bool janelaCarregada = true;
        QString textoNaExibicao;
        QStringList caixasNaExibicao;
        // Runs inside the report hook and records, at that moment, whether the window is still
        // loaded, the report text and the boxes shown so far.
        aoExibirRelatorio_ = [&] {
            janelaCarregada = janela.Carregado();
            textoNaExibicao = TextoRelatorioErros;
            caixasNaExibicao = Letras();
        };

        TratarErro(QStringLiteral("fPrincipal"), QStringLiteral("Form_Load"), 429, QStringLiteral("x"), 0);

        QCOMPARE(relatoriosExibidos_, 1);
        // The window was unloaded before the report window appeared, the report text was already
        // written, and box A had been shown first.
        QVERIFY(!janelaCarregada);
        QVERIFY(textoNaExibicao.contains(QStringLiteral("Número do erro: 429\r\n")));
        QCOMPARE(caixasNaExibicao, QStringList{"A"});
        QCOMPARE(encerramentos_, 1);
    }

    // Advice boxes end the program without closing the windows: there is no
    // report to make room for.
    void caixaFinalSemDescarregar()
    {
        orvessa::Formulario janela(QStringLiteral("fPrincipal"));
        janela.Carregar();
        TratarErro(QStringLiteral("fPrincipal"), QStringLiteral("x"), 7, QStringLiteral("x"), 0);
        // Box C ends the run with the window still loaded, so the test unloads it itself.
        QVERIFY(janela.Carregado());
        QCOMPARE(encerramentos_, 1);
        janela.Descarregar(true);
    }

    // Four states in which a new error must be ignored: an error already under way (number 7), a
    // report already written (number 91), or the report window or the update assistant window
    // loaded.
    void guarda_data()
    {
        QTest::addColumn<QString>("situacao");
        QTest::newRow("error pending") << QStringLiteral("pendente");
        QTest::newRow("report being written") << QStringLiteral("relatorio");
        QTest::newRow("report window loaded") << QStringLiteral("FRelatorioErros");
        QTest::newRow("update assistant loaded") << QStringLiteral("XTelaAssistenteAtualizacoes");
    }

    void guarda()
    {
        QFETCH(QString, situacao);
        std::unique_ptr<orvessa::Formulario> janela;
        if (situacao == QLatin1String("pendente")) {
            // The fake ending returns, so the handler stays in the state of an error already under
            // way.
            TratarErro(QStringLiteral("a"), QStringLiteral("b"), 7, QStringLiteral("x"), 0);
        } else if (situacao == QLatin1String("relatorio")) {
            TratarErro(QStringLiteral("a"), QStringLiteral("b"), 91, QStringLiteral("x"), 0);
        } else {
            janela = std::make_unique<orvessa::Formulario>(situacao);
            janela->Carregar();
        }
        // Recorders and counters are cleared, and the globals and temp files snapshotted, after
        // the first step, so only the second error's effects are measured.
        respostas_->Limpar();
        respostas_->DefinirPadrao(1);
        encerramentos_ = 0;
        relatoriosExibidos_ = 0;
        const QString texto = TextoRelatorioErros;
        const QString captura = ArquivoCapturaTela;
        const QStringList arquivos = ArquivosTemporarios();
        // Two cursors are stacked so the check below proves the handler empties the whole override
        // stack, not just its top entry, even when it ignores the error.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);

        // Left alone, this error would show A and D and take a screenshot. Here nothing of that
        // may happen.
        TratarErro(QStringLiteral("c"), QStringLiteral("d"), 429, QStringLiteral("Unknown column"), 1);

        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(respostas_->Caixas().isEmpty());
        QCOMPARE(TextoRelatorioErros, texto);
        QCOMPARE(ArquivoCapturaTela, captura);
        QCOMPARE(ArquivosTemporarios(), arquivos);
        QCOMPARE(relatoriosExibidos_, 0);
        QCOMPARE(encerramentos_, 0);
    }

    // The handler resets the pointer even when it goes on to handle the error.
    void ponteiroRestaurado()
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        TratarErro(QStringLiteral("a"), QStringLiteral("b"), 7, QStringLiteral("x"), 0);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // The desktop is taken before any box covers it, kept for the user
    // alone, and gone when the handler ends the program.
    void capturaAntesDasCaixas()
    {
        // A frameless window covering the primary screen, so something is shown to grab before any
        // box appears.
        QWidget desktop(nullptr, Qt::FramelessWindowHint);
        desktop.setGeometry(QGuiApplication::primaryScreen()->geometry());
        desktop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&desktop));
        QString capturaNaCaixa;
        bool existiaNaCaixa = false;
        // The callback runs when a box whose text contains "Atenção" is shown, and answers it with
        // 1. It records the screenshot path and whether the file exists at that moment.
        respostas_->AoExibir(QStringLiteral("Atenção"), [&] {
            capturaNaCaixa = ArquivoCapturaTela;
            existiaNaCaixa = QFileInfo::exists(ArquivoCapturaTela);
            return 1;
        });

        TratarErro(QStringLiteral("a"), QStringLiteral("b"), 7, QStringLiteral("x"), 0);

        QVERIFY(ArquivoCapturaTela.endsWith(QStringLiteral(".jpg")));
        QCOMPARE(capturaNaCaixa, ArquivoCapturaTela);
        QVERIFY(existiaNaCaixa);
        QCOMPARE(encerramentos_, 1);
        // After the ending hook, the screenshot is removed and the temp folder is left empty.
        QVERIFY(!QFileInfo::exists(ArquivoCapturaTela));
        QVERIFY(ArquivosTemporarios().isEmpty());
    }

    // A step that throws does not stop the ones after it.
    void falhasNoTratamento()
    {
        // Box A throws when shown, and the report hook throws after counting. The handler must
        // still show F, write the report and end.
        respostas_->AoExibir(QStringLiteral("ActiveX"), []() -> int { throw std::runtime_error("box failed"); });
        aoExibirRelatorio_ = [] { throw std::runtime_error("report window failed"); };

        TratarErro(QStringLiteral("a"), QStringLiteral("b"), 429, QStringLiteral("Automation error x"), 0);

        // A stays in the record although its display threw, and F follows it.
        QCOMPARE(Letras(), (QStringList{"A", "F"}));
        QVERIFY(TextoRelatorioErros.contains(QStringLiteral("Número do erro: 429")));
        QCOMPARE(relatoriosExibidos_, 1);
        QCOMPARE(encerramentos_, 1);
    }

    // Only this process ends: another copy of the program keeps running.
    void encerraSoEsteProcesso()
    {
        // Both copies carry the program's own image name, as two running
        // windows of the program would.
        QTemporaryDir pasta;
        // Both copies are launched from the same temporary folder under the name
        // ObterNomeExecutavel returns.
        const QString programa = pasta.filePath(ObterNomeExecutavel());
        QVERIFY(QFile::copy(QStringLiteral(FILHO_TRATAR_ERRO), programa));
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child copies run without a display.
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        QProcess outraCopia;
        outraCopia.setProcessEnvironment(ambiente);
        // The first copy gets "esperar" and its own folder a. The loop collects output until
        // "pronto" appears, waiting up to 20 seconds per read, since the text may arrive in
        // several pieces.
        outraCopia.start(programa, {QStringLiteral("esperar"), pasta.filePath("a")});
        QVERIFY(outraCopia.waitForStarted());
        QByteArray pronto;
        while (!pronto.contains("pronto") && outraCopia.waitForReadyRead(20000))
            pronto += outraCopia.readAllStandardOutput();
        QVERIFY(pronto.contains("pronto"));

        QProcess comErro;
        comErro.setProcessEnvironment(ambiente);
        // The second copy gets "erro" and folder b. If it has not finished within 30 seconds it is
        // killed, so it is not left running, and the check then fails.
        comErro.start(programa, {QStringLiteral("erro"), pasta.filePath("b")});
        QVERIFY(comErro.waitForStarted());
        const bool terminou = comErro.waitForFinished(30000);
        if (!terminou)
            comErro.kill();
        QVERIFY2(terminou, "the handler did not end the process");

        const QByteArray saida = comErro.readAllStandardOutput();
        // A normal exit with a non-zero code means the process ended itself rather than crashing.
        QCOMPARE(comErro.exitStatus(), QProcess::NormalExit);
        QVERIFY(comErro.exitCode() != 0);
        QVERIFY2(saida.contains("Atenção: Memória insuficiente para executar este aplicativo."), saida.constData());
        QVERIFY2(!saida.contains("continuou") && !saida.contains("evento") && !saida.contains("fim"),
                 saida.constData());
        // The screenshot existed while the box showed and went with the process.
        const int inicio = saida.indexOf("captura ");
        QVERIFY2(inicio >= 0, saida.constData());
        // "captura " is 8 characters, so the path starts at inicio + 8 and runs to the end of that
        // line. For example, "captura /x/b/temp/a.jpg\n" gives "/x/b/temp/a.jpg".
        const QString captura = QString::fromUtf8(saida.mid(inicio + 8).split('\n').first());
        // The screenshot lived in b's temp folder, and neither it nor anything else is left there.
        QVERIFY(captura.startsWith(pasta.filePath("b/temp/")));
        QVERIFY(!QFileInfo::exists(captura));
        QVERIFY(QDir(pasta.filePath("b/temp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

        // Time for an ending, had it been sent, to be seen.
        QVERIFY2(!outraCopia.waitForFinished(1500), "the other copy of the program was ended too");
        // The other copy must still be running. It is killed here so the temporary folder can be
        // removed.
        QCOMPARE(outraCopia.state(), QProcess::Running);
        outraCopia.kill();
        outraCopia.waitForFinished(10000);
    }

    // The columns are which exception the control throws, the box labels joined by '|', and the
    // report lines joined by '|'. An empty line list means no report.
    void excecoesDeEventos_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("caixas");
        QTest::addColumn<QString>("linhas");

        // A runtime error keeps its own number, description and line (12) and shows A.
        QTest::newRow("runtime error") << 0 << QStringLiteral("A")
                                       << QStringLiteral("Linha: 12|Número do erro: 429|"
                                                         "Descrição do erro: ActiveX component can't create object");
        // bad_alloc is handled as out of memory: box C and no report.
        QTest::newRow("out of memory") << 1 << QStringLiteral("C") << QString();
        QTest::newRow("std::exception") << 2 << QString()
                                        << QStringLiteral("Linha: 0|Número do erro: 51|"
                                                          "Descrição do erro: Internal error: falhou");
        QTest::newRow("anything else") << 3 << QString()
                                       << QStringLiteral("Número do erro: 51|Descrição do erro: Internal error");
    }

    void excecoesDeEventos()
    {
        QFETCH(int, tipo);
        QFETCH(QString, caixas);
        QFETCH(QString, linhas);

        // The window gives the report's form name. The control's object name, plus "_User" from
        // the event type, gives the function line.
        orvessa::Formulario janela(QStringLiteral("FTeste"));
        auto* controle = new Lancador(&janela);
        controle->setObjectName(QStringLiteral("lblAviso"));
        controle->lancar = [tipo] {
            switch (tipo) {
            case 0: throw plataforma::ErroExecucao(429, QStringLiteral("ActiveX component can't create object"), 12);
            case 1: throw std::bad_alloc();
            case 2: throw std::runtime_error("falhou");
            default: throw 42;
            }
        };
        QEvent evento(QEvent::User);
        QCOMPARE(QCoreApplication::sendEvent(controle, &evento), false);

        // An empty column means no box. QString().split would yield one empty string, hence the
        // explicit empty list.
        QCOMPARE(Letras(), caixas.isEmpty() ? QStringList() : caixas.split(QLatin1Char('|')));
        QCOMPARE(encerramentos_, 1);
        if (linhas.isEmpty()) {
            QCOMPARE(TextoRelatorioErros, kMarcador);
            return;
        }
        QVERIFY(TextoRelatorioErros.contains(QStringLiteral("\r\nFormulário: FTeste\r\n")));
        QVERIFY(TextoRelatorioErros.contains(QStringLiteral("\r\nFunção: lblAviso_User\r\n")));
        // Each line is checked with CRLF on both sides, so "Linha: 12" cannot match inside a
        // longer line such as "Linha: 120".
        for (const QString& linha : linhas.split(QLatin1Char('|')))
            QVERIFY2(TextoRelatorioErros.contains(QStringLiteral("\r\n") + linha + QStringLiteral("\r\n")),
                     qPrintable(linha));
    }

    // Outside any window the receiver's class names the module.
    void excecaoForaDeJanela()
    {
        Objeto objeto;
        objeto.lancar = [] { throw plataforma::ErroExecucao(5, QStringLiteral("Invalid procedure call"), 0); };
        QEvent evento(QEvent::User);
        QCoreApplication::sendEvent(&objeto, &evento);
        // With no object name set, the function line is the event type alone, "User".
        QVERIFY(TextoRelatorioErros.contains(QStringLiteral("\r\nFormulário: QObject\r\n")));
        QVERIFY(TextoRelatorioErros.contains(QStringLiteral("\r\nFunção: User\r\n")));
    }

    // Events that throw nothing are delivered as before.
    void eventoSemExcecao()
    {
        // With no lancar set, the event reaches QWidget untouched: nothing ends and no report text
        // appears.
        Lancador controle;
        QEvent evento(QEvent::User);
        QCoreApplication::sendEvent(&controle, &evento);
        QCOMPARE(encerramentos_, 0);
        QVERIFY(TextoRelatorioErros.isEmpty());
    }
};

int main(int argc, char* argv[])
{
    // The program's own application object, so escaped exceptions reach the
    // handler as they would in the program.
    qeltrano::Aplicacao aplicacao(argc, argv);
    // Created after the application object, so the test can use Qt and its exceptions reach that
    // object's handling.
    TstErros teste;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_erros.moc"
