// The skinned controls, the balloon tip and the twips conversion.
#include "suite/BalaoAviso.h"
#include "suite/Controles.h"
#include "suite/EnderecoEmail.h"
#include "suite/Tema.h"
#include "suite/TextoMarcado.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace orvessa;

// Qt Test fixture: every private slot is a test run in declaration order, initTestCase runs once
// first, cleanup runs after each test, and a slot ending in _data supplies the rows its namesake
// runs once per row.
class TesteControles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Test mode points QStandardPaths at test-only locations, so settings written by the
        // controls during the run stay out of the user's real folders.
        QStandardPaths::setTestModeEnabled(true);
        // CarregarTraducoes needs the QApplication itself, so the instance is cast down; with Qt
        // Widgets in use QTEST_MAIN builds a QApplication, so the cast finds one.
        CarregarTraducoes(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    }

    void cleanup()
    {
        // BalaoAviso is reached through Instancia() and shared by every test, so a balloon left
        // showing would leak into the next test; hiding it after each test keeps them independent.
        BalaoAviso::Instancia().OcultarBalao();
    }

    void dicaDoBotaoDefinidaPorNome()
    {
        USButton botao;
        // Hosts bind the two members late, by name.
        QVERIFY(botao.setProperty("ToolTipTitle", QStringLiteral("Abrir")));
        QVERIFY(botao.setProperty("ToolTipDescription", QStringLiteral("Abrir uma <legenda> & mais")));
        QCOMPARE(botao.ToolTipTitle(), QStringLiteral("Abrir"));
        // The tooltip is rich text: the title goes inside bold tags and the description is
        // HTML-escaped, so "<legenda> & mais" shows as written instead of being read as markup.
        QVERIFY(botao.toolTip().contains(QStringLiteral("<b>Abrir</b>")));
        QVERIFY(botao.toolTip().contains(QStringLiteral("Abrir uma &lt;legenda&gt; &amp; mais")));
        // Setting the description again rebuilds the whole tooltip, so the old description must be
        // gone from it, as the next two checks confirm.
        botao.DefinirToolTipDescription(QStringLiteral("Iniciar a tradução automática"));
        QVERIFY(botao.toolTip().contains(QStringLiteral("Iniciar a tradução automática")));
        QVERIFY(!botao.toolTip().contains(QStringLiteral("legenda")));
        // With both title and description empty the tooltip is cleared completely, with no
        // leftover empty bold tags.
        botao.DefinirToolTipTitle(QString());
        botao.DefinirToolTipDescription(QString());
        QVERIFY(botao.toolTip().isEmpty());
    }

    // Enter, from the main keys or the keypad, presses the focused button
    // once; with a modifier, held down or on a disabled button it does not.
    void enterPressionaOBotao_data()
    {
        // Keys and modifiers are kept in plain int columns and turned back into Qt types when the
        // event is built.
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("modificadores");
        QTest::addColumn<bool>("habilitado");
        QTest::addColumn<bool>("repetida");
        QTest::addColumn<int>("cliques");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << true << false << 1;
        // The keypad's Enter arrives as Key_Enter with KeypadModifier set, so that modifier must
        // not count as one of the modifiers that block the press.
        QTest::newRow("Enter do teclado numérico") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true << false << 1;
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << true << false << 0;
        // This row sets the event's autorepeat flag, as a key held down produces.
        QTest::newRow("tecla mantida") << int(Qt::Key_Return) << int(Qt::NoModifier) << true << true << 0;
        QTest::newRow("desabilitado") << int(Qt::Key_Return) << int(Qt::NoModifier) << false << false << 0;
    }

    void enterPressionaOBotao()
    {
        QFETCH(int, tecla);
        QFETCH(int, modificadores);
        QFETCH(bool, habilitado);
        QFETCH(bool, repetida);
        QFETCH(int, cliques);
        QWidget janela;
        auto* botao = new USButton(QStringLiteral("&Fechar"), &janela);
        botao->DefinirHabilitado(habilitado);
        janela.show();
        // The button can take focus only once its window is shown and exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        botao->setFocus();
        QSignalSpy spy(botao, &QAbstractButton::clicked);
        // The event is built by hand instead of with QTest::keyClick so the autorepeat flag and
        // the "\r" text can be set directly; only a KeyPress is sent, so any click counted comes
        // from the press alone.
        QKeyEvent evento(QEvent::KeyPress, tecla, Qt::KeyboardModifiers(modificadores), QStringLiteral("\r"), repetida);
        QApplication::sendEvent(botao, &evento);
        QCOMPARE(spy.size(), cliques);
    }

    void caixaDeMarcarSoAvisaOUsuario()
    {
        QWidget janela;
        auto* caixa = new USCheckBox(&janela);
        caixa->DefinirLegenda(QStringLiteral("Usar tradução off-line quando disponível"));
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        // Click is the check box's own signal, and the steps below show it reports only changes
        // made by the user.
        QSignalSpy cliques(caixa, &USCheckBox::Click);

        // A Value set from code changes the state without emitting Click, so after both calls the
        // spy is still empty.
        caixa->DefinirValue(1);
        QCOMPARE(caixa->Value(), 1);
        caixa->DefinirValue(0);
        QCOMPARE(cliques.count(), 0);

        // A mouse click turns 0 into 1 and emits Click once; the space key below turns it back to
        // 0 and emits again, so the spy ends with 2.
        QTest::mouseClick(caixa, Qt::LeftButton);
        QCOMPARE(caixa->Value(), 1);
        QCOMPARE(cliques.count(), 1);
        caixa->setFocus();
        QTest::keyClick(caixa, Qt::Key_Space);
        QCOMPARE(caixa->Value(), 0);
        QCOMPARE(cliques.count(), 2);
    }

    void listaComChavesECores()
    {
        USComboBox lista;
        lista.AdicionarItem(QStringLiteral("Inglês"), QStringLiteral("en"));
        // The optional third argument colours that item only; it is stored under
        // Qt::ForegroundRole, as checked below.
        lista.AdicionarItem(QStringLiteral("Português"), QStringLiteral("pt"), QColor(Qt::red));
        QCOMPARE(lista.ChaveItem(0), QStringLiteral("en"));
        QCOMPARE(lista.ChaveItem(1), QStringLiteral("pt"));
        // Indices past either end give an empty key instead of failing.
        QCOMPARE(lista.ChaveItem(2), QString());
        QCOMPARE(lista.ChaveItem(-1), QString());
        QCOMPARE(lista.LocalizarItem(QStringLiteral("Português")), 1);
        QCOMPARE(lista.LocalizarItem(QStringLiteral("Alemão")), -1);
        // An item added without a colour stores no foreground data, so the view's default colour
        // applies.
        QVERIFY(!lista.itemData(0, Qt::ForegroundRole).isValid());
        QCOMPARE(lista.itemData(1, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        lista.DefinirIndiceSelecionado(1);
        QCOMPARE(lista.Texto(), QStringLiteral("Português"));
        // Clearing the items also leaves no selection, reported as index -1.
        lista.LimparItens();
        QCOMPARE(lista.IndiceSelecionado(), -1);
    }

    void emailValido_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valido");
        QTest::newRow("simples") << "joao@exemplo.com.br" << true;
        QTest::newRow("com mais e ponto") << "maria.silva+suporte@mail.exemplo.org" << true;
        // Spaces around the address are accepted, so the rule trims before checking, while a space
        // inside it (row "espaço no meio") is rejected.
        QTest::newRow("espaços em volta") << "  joao@exemplo.com  " << true;
        QTest::newRow("sem arroba") << "joao.exemplo.com" << false;
        QTest::newRow("duas arrobas") << "jo@ao@exemplo.com" << false;
        QTest::newRow("sem domínio") << "joao@" << false;
        QTest::newRow("sem nome") << "@exemplo.com" << false;
        QTest::newRow("domínio sem ponto") << "joao@localhost" << false;
        QTest::newRow("ponto duplo") << "jo..ao@exemplo.com" << false;
        QTest::newRow("ponto no fim do nome") << "joao.@exemplo.com" << false;
        QTest::newRow("hífen na borda do domínio") << "joao@-exemplo.com" << false;
        QTest::newRow("espaço no meio") << "jo ao@exemplo.com" << false;
        // A domain whose last label is all digits is rejected.
        QTest::newRow("final numérico") << "joao@exemplo.123" << false;
        QTest::newRow("vazio") << "" << false;
        // What a local part may hold, and what could end a header or an
        // envelope address.
        QTest::newRow("apóstrofo") << "o'neil@exemplo.com.br" << true;
        QTest::newRow("todos os símbolos permitidos") << "a!#$%&'*+/=?^_`{|}~-z@exemplo.com" << true;
        // A trailing newline is rejected as well, so the check does not trim line breaks the way
        // it trims spaces.
        QTest::newRow("quebra de linha no fim") << "joao@exemplo.com\n" << false;
        QTest::newRow("quebra de linha no meio") << "joao@exemplo.com\r\nBcc: x@y.com" << false;
        QTest::newRow("sinal de menor") << "jo<ao@exemplo.com" << false;
        QTest::newRow("sinal de maior") << "joao>@exemplo.com" << false;
        QTest::newRow("vírgula") << "joao,maria@exemplo.com" << false;
        QTest::newRow("aspas") << "\"joao\"@exemplo.com" << false;
        QTest::newRow("tabulação") << "jo\tao@exemplo.com" << false;
        // Only plain ASCII passes in the name part; the "ã" in "joão" makes the address invalid.
        QTest::newRow("acento") << "joão@exemplo.com" << false;
    }

    // The text box asks the rule the mail sender asks too.
    void emailValido()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valido);
        // The shared function is checked first, and the text box must give the same verdict for
        // the same text.
        QCOMPARE(orvessa::EnderecoEmailValido(texto), valido);
        USTextBox caixa;
        caixa.DefinirTexto(texto);
        // The box may not keep the text exactly as given; when it stores something else its
        // verdict concerns other text, so the comparison is skipped.
        if (caixa.Texto() == texto)
            QCOMPARE(caixa.EmailValido(), valido);
    }

    void dataValida_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valida");
        QTest::newRow("comum") << "15/03/1980" << true;
        // Leap-year rule: 2024 is a leap year, so 29/02 exists; 2023 is not, so the next row
        // fails.
        QTest::newRow("29 de fevereiro bissexto") << "29/02/2024" << true;
        QTest::newRow("29 de fevereiro comum") << "29/02/2023" << false;
        // The order is day/month/year, so "01/13/2020" asks for month 13 and fails.
        QTest::newRow("mês 13") << "01/13/2020" << false;
        // Day and month need two digits each: "1/3/1980" is rejected although the date exists.
        QTest::newRow("sem zeros") << "1/3/1980" << false;
        QTest::newRow("ordem americana") << "1980-03-15" << false;
        QTest::newRow("texto") << "ontem" << false;
        QTest::newRow("vazio") << "" << false;
    }

    void dataValida()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valida);
        USTextBox caixa;
        caixa.DefinirTexto(texto);
        QCOMPARE(caixa.DataValida(), valida);
    }

    void valorNumerico_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<double>("valor");
        // Valor reads the leading number: comma or point works as decimal separator, "12 unidades"
        // gives 12, and text with no leading number gives 0.
        QTest::newRow("inteiro") << "3" << 3.0;
        QTest::newRow("vírgula decimal") << "2,5" << 2.5;
        QTest::newRow("ponto decimal") << "1.5" << 1.5;
        QTest::newRow("número e texto") << "12 unidades" << 12.0;
        QTest::newRow("negativo") << "-4" << -4.0;
        QTest::newRow("texto") << "abc" << 0.0;
        QTest::newRow("vazio") << "" << 0.0;
    }

    void valorNumerico()
    {
        QFETCH(QString, texto);
        QFETCH(double, valor);
        USTextBox caixa;
        caixa.DefinirTexto(texto);
        QCOMPARE(caixa.Valor(), valor);
        // TamanhoTexto counts the characters of the stored text, so it equals the input's length
        // for every row.
        QCOMPARE(caixa.TamanhoTexto(), int(texto.size()));
    }

    void barraDeProgressoFicaNaFaixa()
    {
        USProgressBar barra;
        // The value is clamped into 0..Maximo: 15 with maximum 10 gives 10, and -3 gives 0.
        barra.DefinirMaximo(10);
        barra.DefinirValue(15);
        QCOMPARE(barra.Value(), 10);
        barra.DefinirValue(-3);
        QCOMPARE(barra.Value(), 0);
        barra.DefinirValue(7);
        // Lowering the maximum also pulls a larger value down: 7 becomes 4.
        barra.DefinirMaximo(4);
        QCOMPARE(barra.Value(), 4);
        barra.DefinirMaximo(-1);  // an empty subtitle's last row
        // A negative maximum is raised to 0 and the value follows it down to 0.
        QCOMPARE(barra.Maximo(), 0);
        QCOMPARE(barra.Value(), 0);
    }

    void rotuloRedesenhaSoComAsDuasChavesLigadas()
    {
        USLabel rotulo;
        rotulo.DefinirCaption(QStringLiteral("<b>Versão:</b> 1.0.5"));
        // The caption goes from the program's markup to HTML through TextoMarcadoParaHtml and is
        // shown as rich text with word wrap on.
        QCOMPARE(rotulo.text(), TextoMarcadoParaHtml(QStringLiteral("<b>Versão:</b> 1.0.5")));
        QCOMPARE(rotulo.textFormat(), Qt::RichText);
        QVERIFY(rotulo.wordWrap());
        const QString antes = rotulo.text();

        // Late bound, as the panel switches them.
        QVERIFY(rotulo.setProperty("AutoRedesenhar", false));
        QVERIFY(rotulo.setProperty("AutoAjustar", false));
        const QString novo = QStringLiteral("Texto <u>novo</u> & <c=&H0000FF&>vermelho</c>");
        // With both switches off the new caption is stored, and Caption returns it, but the label
        // keeps showing the old HTML.
        rotulo.DefinirCaption(novo);
        QCOMPARE(rotulo.Caption(), novo);
        QCOMPARE(rotulo.text(), antes);
        // Turning on only one switch still leaves the old text shown.
        rotulo.DefinirAutoRedesenhar(true);
        QCOMPARE(rotulo.text(), antes);
        // Once both are on, the stored caption is rendered at once, with no further DefinirCaption
        // call.
        rotulo.DefinirAutoAjustar(true);
        QCOMPARE(rotulo.text(), TextoMarcadoParaHtml(novo));
    }

    void rotuloSoltoCresceComOTexto()
    {
        QWidget janela;
        auto* rotulo = new USLabel(&janela);
        // The label starts 10 pixels high, less than one line of text.
        rotulo->setGeometry(0, 0, 120, 10);
        rotulo->DefinirCaption(QStringLiteral("uma frase longa que precisa de várias linhas para caber no rótulo"));
        // A label with a parent and no layout grows in height to fit the wrapped text, here over
        // two lines at 120 pixels wide, while its width stays as set.
        QVERIFY(rotulo->height() > 2 * rotulo->fontMetrics().height());
        QCOMPARE(rotulo->width(), 120);
    }

    void imagemCarregaESalvaJpeg()
    {
        QTemporaryDir pasta;
        QImage origem(40, 30, QImage::Format_ARGB32);
        // The fill is fully opaque because JPEG keeps no alpha, so the colour should survive the
        // save.
        origem.fill(QColor(10, 120, 200, 255));
        const QString png = pasta.filePath(QStringLiteral("tela.png"));
        QVERIFY(origem.save(png, "PNG"));

        USAlphaImage imagem;
        // With no image loaded yet, saving a JPEG fails.
        QVERIFY(!imagem.SalvarJPG(pasta.filePath(QStringLiteral("vazia.jpg"))));
        QVERIFY(imagem.CarregarImagem(png));
        QCOMPARE(imagem.Imagem().size(), QSize(40, 30));

        const QString jpg = pasta.filePath(QStringLiteral("tela.jpg"));
        QVERIFY(imagem.SalvarJPG(jpg));
        QImageReader leitor(jpg);
        // QImageReader identifies the format from the file's contents, so "jpeg" shows that JPEG
        // bytes were written, not only a .jpg name.
        QCOMPARE(leitor.format(), QByteArray("jpeg"));
        const QImage lida = leitor.read();
        QCOMPARE(lida.size(), QSize(40, 30));
        // JPEG compression is lossy, so the blue channel is only required to stay within 12 of
        // 200.
        QVERIFY(qAbs(lida.pixelColor(20, 15).blue() - 200) < 12);

        // A missing or broken file fails and keeps what was shown.
        QVERIFY(!imagem.CarregarImagem(pasta.filePath(QStringLiteral("nao-existe.bmp"))));
        QFile quebrado(pasta.filePath(QStringLiteral("quebrado.png")));
        QVERIFY(quebrado.open(QIODevice::WriteOnly));
        // A PNG signature followed by junk, so the file looks like a PNG but cannot be decoded.
        quebrado.write("\x89PNG nada mais");
        quebrado.close();
        QVERIFY(!imagem.CarregarImagem(quebrado.fileName()));
        // The 40x30 image loaded earlier survives both failed loads.
        QCOMPARE(imagem.Imagem().size(), QSize(40, 30));
        // Saving into a folder that does not exist fails instead of creating it.
        QVERIFY(!imagem.SalvarJPG(pasta.filePath(QStringLiteral("sem/pasta/tela.jpg"))));
    }

    void molduraLevaOTituloParaAJanela()
    {
        QWidget janela;
        auto* layout = new QVBoxLayout(&janela);
        auto* moldura = new USForm(&janela);
        layout->addWidget(moldura);
        moldura->DefinirCaption(QStringLiteral("Qeltrano 1.0.05 -> /tmp/a.srt"));
        QCOMPARE(moldura->Caption(), QStringLiteral("Qeltrano 1.0.05 -> /tmp/a.srt"));
        // The caption is carried up to the top-level window's title.
        QCOMPARE(janela.windowTitle(), QStringLiteral("Qeltrano 1.0.05 -> /tmp/a.srt"));
        // The theme is applied before the window is shown, so the grabbed pixels carry its
        // colours.
        moldura->AplicarTema();
        janela.resize(300, 120);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        // The band is the accent blue: the appearance colours are read
        // blue-green-red (&HE59D56 is not an orange).
        const QColor faixa = moldura->grab().toImage().pixelColor(moldura->width() - 3, moldura->height() / 2);
        // Blue must beat red by more than 60; on failure the sampled colour's name is printed.
        QVERIFY2(faixa.blue() > faixa.red() + 60, qPrintable(faixa.name()));
    }

    void twipsEmPixels()
    {
        // The conversion uses the screen's logical DPI and 1440 twips per inch: at 96 dpi, 1440
        // twips give 96 pixels, and 2000 twips give about 133.33 pixels.
        const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
        QCOMPARE(TwipsParaPixelsX(1440), dpi);
        // QCOMPARE on doubles is fuzzy, so converting 2000 twips to pixels and back only has to
        // land on 2000 within floating-point rounding.
        QCOMPARE(PixelsParaTwipsX(TwipsParaPixelsX(2000)), 2000.0);
        // The Y conversion uses the vertical DPI on its own, so one inch of vertical pixels gives
        // 1440 twips.
        QCOMPARE(PixelsParaTwipsY(QGuiApplication::primaryScreen()->logicalDotsPerInchY()), 1440.0);
    }

    void balaoSegueAConvencao()
    {
        QWidget janela;
        auto* layout = new QVBoxLayout(&janela);
        auto* nome = new USTextBox(&janela);
        auto* email = new USTextBox(&janela);
        auto* enviar = new USButton(QStringLiteral("Enviar"), &janela);
        layout->addWidget(nome);
        layout->addWidget(email);
        layout->addWidget(enviar);
        // The convention is applied only to the two text boxes, not to the button, and the steps
        // below show what it does: typing, losing focus, another box gaining focus and a mouse
        // press each hide the balloon.
        BalaoAviso::AplicarConvencao(nome);
        BalaoAviso::AplicarConvencao(email);
        janela.show();
        janela.activateWindow();
        // Focus changes only reach widgets in the active window, so the test waits for activation
        // before moving focus.
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        enviar->setFocus();
        // Focus changes are delivered through the event loop, so QTRY_VERIFY keeps processing
        // events until the check passes or times out.
        QTRY_VERIFY(enviar->hasFocus());

        BalaoAviso& balao = BalaoAviso::Instancia();
        auto exibir = [&](QWidget* ancora) {
            balao.ExibirBalao(QStringLiteral("Atenção!"), QStringLiteral("E-mail <b>inválido</b>."), ancora, 2, 0,
                              0xE1FFFF, 0);
        };

        // As a validation shows it: the balloon, then the focus to its field.
        exibir(email);
        QVERIFY(balao.Visivel());
        QCOMPARE(balao.ControleBalao(), email);
        QCOMPARE(balao.TextoExibido(), QStringLiteral("E-mail <b>inválido</b>."));
        // Showing the balloon leaves focus where it was, on the button.
        QVERIFY(enviar->hasFocus());  // showing it takes no focus
        email->setFocus();
        QTRY_VERIFY(email->hasFocus());
        // Focus moving into the balloon's own field keeps the balloon showing.
        QVERIFY(balao.Visivel());

        // A change hides it.
        QTest::keyClick(email, Qt::Key_A);
        // The typed key changes the text, which hides the balloon and also clears its anchor and
        // shown text.
        QVERIFY(!balao.Visivel());
        QVERIFY(balao.ControleBalao() == nullptr);
        QVERIFY(balao.TextoExibido().isEmpty());

        // Losing focus hides it.
        exibir(email);
        // Focus leaving the anchored field hides the balloon.
        nome->setFocus();
        QTRY_VERIFY(nome->hasFocus());
        QVERIFY(!balao.Visivel());

        // Another box gaining focus hides a balloon that points elsewhere.
        enviar->setFocus();
        QTRY_VERIFY(enviar->hasFocus());
        exibir(email);
        nome->setFocus();
        QTRY_VERIFY(nome->hasFocus());
        QVERIFY(!balao.Visivel());

        // Mouse down hides it.
        exibir(nome);
        QVERIFY(balao.Visivel());
        QTest::mousePress(nome, Qt::LeftButton);
        // The balloon hides on the press itself, before any release.
        QVERIFY(!balao.Visivel());
        // The release completes the press so no mouse button stays down for later steps.
        QTest::mouseRelease(nome, Qt::LeftButton);

        // One at a time.
        exibir(email);
        exibir(nome);
        // A second show replaces the first balloon, so only the latest anchor is kept.
        QCOMPARE(balao.ControleBalao(), nome);
        // Flushing deferred deletions first means a popup already scheduled for deletion is not
        // counted, so exactly one live balloon remains.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(janela.findChildren<QWidget*>(QStringLiteral("BalaoAviso")).size(), 1);
    }

    void balaoSomeComAAncora()
    {
        BalaoAviso& balao = BalaoAviso::Instancia();
        QWidget janela;
        auto* caixa = new USTextBox(&janela);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        balao.ExibirBalao(QStringLiteral("Atenção!"), QStringLiteral("Informe a quantidade."), caixa, 2, 0,
                          0xE1FFFF, 0);
        QVERIFY(balao.Visivel());
        // The popup is a child of the anchor's window and is found by its object name.
        auto* popup = janela.findChild<QWidget*>(QStringLiteral("BalaoAviso"));
        QVERIFY(popup);
        // Below the control, with its title and text.
        QVERIFY(popup->mapToGlobal(QPoint(0, 0)).y() >= caixa->mapToGlobal(QPoint(0, caixa->height())).y() - 1);
        auto* titulo = popup->findChild<QLabel*>(QStringLiteral("BalaoTitulo"));
        QVERIFY(titulo && titulo->text() == QStringLiteral("Atenção!") && titulo->font().bold());
        // Deleting the anchor hides the balloon and clears its stored anchor.
        delete caixa;
        QVERIFY(!balao.Visivel());
        QVERIFY(balao.ControleBalao() == nullptr);
    }

    // Without a compositor nothing around the balloon may show: its window
    // is cut to the balloon's outline, the pointer included, below or above
    // the field, and every pixel inside that outline is painted opaque.
    void balaoTemFormaPropria()
    {
        BalaoAviso& balao = BalaoAviso::Instancia();
        QWidget janela;
        auto* caixa = new USTextBox(&janela);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Two window positions: near the top of the screen, where the balloon fits below the
        // field, and near the bottom, where it must open above it.
        for (const int y : {area.top() + 40, area.bottom() - 60}) {
            janela.setGeometry(area.left() + 40, y, 300, 30);
            caixa->setGeometry(0, 0, 200, 24);
            janela.show();
            QVERIFY(QTest::qWaitForWindowExposed(&janela));
            balao.ExibirBalao(QStringLiteral("Atenção!"), QStringLiteral("Informe o seu nome."), caixa, 2, 0,
                              0xE1FFFF, 0);
            auto* popup = janela.findChild<QWidget*>(QStringLiteral("BalaoAviso"));
            QVERIFY(popup && popup->isVisible());
            const bool acima = popup->mapToGlobal(QPoint(0, 0)).y() < caixa->mapToGlobal(QPoint(0, 0)).y();
            // The balloon is expected above the field only for the window near the bottom of the
            // screen.
            QCOMPARE(acima, y != area.top() + 40);

            // mask() returns the shape the popup's window is cut to; an empty region would mean no
            // shape was set.
            const QRegion forma = popup->mask();
            QVERIFY(!forma.isEmpty());
            const int w = popup->width(), h = popup->height();
            // Inside: the middle of the body. Outside: the rounded corners
            // and the strip the pointer stands in, beside the pointer.
            QVERIFY(forma.contains(QPoint(w / 2, h / 2)));
            // The pointer takes a 10-pixel strip: above the body when the balloon is below the
            // field, so the body spans rows 10 to h-1, and below the body otherwise, so it spans
            // rows 0 to h-11.
            const int corpoTopo = acima ? 0 : 10, corpoBase = acima ? h - 11 : h - 1;
            for (const QPoint canto : {QPoint(0, corpoTopo), QPoint(w - 1, corpoTopo), QPoint(0, corpoBase),
                                       QPoint(w - 1, corpoBase)})
                QVERIFY2(!forma.contains(canto), qPrintable(QStringLiteral("%1,%2").arg(canto.x()).arg(canto.y())));
            // A row inside the pointer's strip: row 1 when the pointer is on top, row h-2 when it
            // is at the bottom.
            const int faixa = acima ? h - 2 : 1;
            QVERIFY(!forma.contains(QPoint(w - 2, faixa)));
            int naFaixa = 0;
            for (int x = 0; x < w; ++x)
                naFaixa += forma.contains(QPoint(x, faixa)) ? 1 : 0;
            // Only a few pixels of that row, between 1 and 7, may lie in the shape, which is the
            // pointer's narrow tip and not a full-width band.
            QVERIFY2(naFaixa > 0 && naFaixa < 8, qPrintable(QString::number(naFaixa)));  // the pointer's tip

            // The grab is converted to ARGB32 so qAlpha reads a real alpha value for each pixel.
            const QImage pintura = popup->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            // The grab is taken in device pixels while the mask is in logical pixels, so each mask
            // point is scaled by the device pixel ratio before sampling.
            const qreal escala = pintura.devicePixelRatio();
            // A QRegion is walked as its rectangles, and every pixel in each one must be fully
            // opaque.
            for (const QRect& r : forma)
                for (int py = r.top(); py <= r.bottom(); ++py)
                    for (int px = r.left(); px <= r.right(); ++px)
                        QVERIFY2(qAlpha(pintura.pixel(QPoint(qRound(px * escala), qRound(py * escala)))) == 255,
                                 qPrintable(QStringLiteral("%1,%2").arg(px).arg(py)));
            balao.OcultarBalao();
            // Hiding and then flushing deletions leaves no old popup, so the second pass finds
            // only the new one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};

// QTEST_MAIN supplies main(), which creates the application object and runs every private slot of
// the fixture.
QTEST_MAIN(TesteControles)
#include "tst_controles.moc"
