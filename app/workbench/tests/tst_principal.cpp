// The main window: load, options, language lists, grid sync, close, the
// dispatcher and its editing commands, open and save.
#include "Apoio.h"
#include "Respostas.h"
#include "ServidorTraducao.h"

#include "app/Configuracao.h"
#include "app/workbench/nucleo/CacheTraducao.h"
#include "app/workbench/nucleo/modMDVD.h"
#include "app/workbench/fPrincipal.h"
#include "app/workbench/modComum.h"
#include "app/workbench/modErros.h"
#include "platform/Configuracoes.h"
#include "suite/Controles.h"
#include "suite/Tema.h"
#include "suite/USFlexGrid.h"
#include "suite/Utilitarios.h"

#include <QAbstractItemView>
#include <QHash>
#include <QHeaderView>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>
#include <cmath>

using namespace qeltrano;

namespace {

// Message texts that tests look up among the recorded boxes with CaixasCom: the refusal while busy
// and the warning when no subtitle is open. If the window's wording changes, these must change
// with it.
const QString kOcupado = QStringLiteral("O aplicativo está ocupado");
const QString kNenhuma = QStringLiteral("Nenhuma legenda selecionada");

// Turns text into one byte per character. Code points below 256 keep their value and anything
// above becomes '?'. So "Olá" gives three bytes, and its accented letter is a single byte that a
// UTF-8 reader would reject.
QByteArray Windows1252(const QString& texto)
{
    QByteArray bytes;
    for (QChar c : texto)
        bytes.append(c.unicode() < 256 ? char(c.unicode()) : '?');
    return bytes;
}

// Reads a file the window saved, expecting UTF-16 with the little-endian byte order mark. A file
// that cannot be opened gives an empty string and a file without the mark gives "<sem BOM>", so
// either case fails the compare with a visible value. Eight bytes, the mark included, decode to
// three code units; an odd last byte is dropped by the division.
QString LerUtf16(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = arquivo.readAll();
    if (!bytes.startsWith("\xFF\xFE"))
        return QStringLiteral("<sem BOM>");
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

// Runs one statement on the cache file through a connection of its own, as
// another program would.
bool ExecutarNoCache(const QString& sql)
{
    const QString nome = QStringLiteral("outro_programa");
    bool ok = false;
    {
        // The database handle and the query live in an inner scope, so both are gone before
        // removeDatabase runs; Qt warns and keeps a connection that is still in use. A connection
        // name of its own leaves the program's connection to the same file untouched.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(CacheTraducao::CaminhoEmUso());
        QSqlQuery q(db);
        // If open fails, the && stops there, the statement never runs and the function returns
        // false.
        ok = db.open() && q.exec(sql);
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    return ok;
}

// Relative luminance and contrast ratio as accessibility guidelines count them.
double Luminancia(const QColor& cor)
{
    // Linearises one channel given from 0 to 1: values at or below 0.03928 are divided by 12.92,
    // larger ones go through the power curve, so 0.5 gives about 0.214.
    auto canal = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * canal(cor.redF()) + 0.7152 * canal(cor.greenF()) + 0.0722 * canal(cor.blueF());
}

double Contraste(const QColor& a, const QColor& b)
{
    const double la = Luminancia(a), lb = Luminancia(b);
    // Lighter luminance plus 0.05 over darker plus 0.05. Black on white gives 1.05 / 0.05 = 21,
    // and two equal colours give 1; the tests below require at least 4.5.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// An item as painted: its background is the commonest colour of its
// rectangle, its text the colour that stands out most from it.
struct CoresItem {
    QColor fundo, texto;
};

CoresItem CoresPintadas(const QImage& imagem, const QRect& area)
{
    // Counts every pixel of the rectangle, edges included. ORing in 0xFF000000 forces alpha to
    // opaque, so one colour seen with different alpha values is counted as one key.
    QHash<QRgb, int> contagem;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++contagem[imagem.pixel(x, y) | 0xFF000000u];
    QRgb fundo = 0;
    int maior = -1;
    // Only a strictly larger count replaces the current winner, so on a tie the colour the hash
    // yields first stays. An empty rectangle leaves fundo at 0.
    for (auto it = contagem.cbegin(); it != contagem.cend(); ++it)
        if (it.value() > maior) {
            maior = it.value();
            fundo = it.key();
        }
    // Starts from the background itself, contrast 1, and takes any colour that stands out more. A
    // rectangle of one colour therefore reports text equal to background, which fails any 4.5
    // check.
    QColor texto(fundo);
    for (auto it = contagem.cbegin(); it != contagem.cend(); ++it)
        if (Contraste(QColor(it.key()), QColor(fundo)) > Contraste(texto, QColor(fundo)))
            texto = QColor(it.key());
    return {QColor(fundo), texto};
}

// Three SubRip blocks, each with CRLF endings and a blank line after it; the third text is
// non-ASCII in the source's encoding. Several cache tests open this file, and later checks decode
// it with fromUtf8 to build the expected saved text.
const QByteArray kTresBlocos("1\r\n00:00:01,000 --> 00:00:02,000\r\nUm\r\n\r\n"
                             "2\r\n00:00:03,000 --> 00:00:04,000\r\nDois\r\n\r\n"
                             "3\r\n00:00:05,000 --> 00:00:06,000\r\nTrês\r\n\r\n");

}  // namespace

// Each private slot is one case. init releases and reloads the main window before every slot, and
// cleanup releases it after, so no slot sees another's rows, flags or open forms. Settings and the
// cache file stay in the shared test environment across slots, so slots that change them set them
// back.
class TestePrincipal : public QObject {
    Q_OBJECT

    std::unique_ptr<apoio::AmbienteTeste> ambiente_;
    // Recreated in init for every slot. Tests read the message boxes and file dialogs the window
    // raised from it, and queue the answers those boxes and dialogs get through it.
    std::unique_ptr<apoio::Respostas> respostas_;
    // Gets one entry each time the shutdown callback set in initTestCase runs, holding the error
    // report text at that moment. Slots that expect an error check for exactly one entry; the
    // others check that the list is empty.
    QStringList encerramentos_;

    fPrincipal* Janela() { return FormPrincipal(); }

    // Row i runs from i*10 to i*10+5 with text "Texto i", so total 3 gives "Texto 0" to "Texto 2".
    // Other slots' assertions show both grids receive the rows, and total 0 leaves both empty.
    void PreencherLinhas(int total)
    {
        QList<LinhaLegenda> linhas;
        for (int i = 0; i < total; ++i)
            linhas.append({QString::number(i * 10), QString::number(i * 10 + 5), QStringLiteral("Texto %1").arg(i)});
        Janela()->PreencherGrade(linhas);
    }

private slots:
    void initTestCase()
    {
        // Created once, so every slot writes its files in the same place for the whole run.
        ambiente_ = std::make_unique<apoio::AmbienteTeste>();
        DefinirEncerramento([this] { encerramentos_ << TextoRelatorioErros; });
        // Puts the cache in a file inside the test environment, so slots can drop its table,
        // delete the file and reopen it without touching any other cache.
        CacheTraducao::DefinirCaminho(ambiente_->Caminho(QStringLiteral("db.sqlite")));
    }

    void init()
    {
        // A fresh answerer before the window loads: any box Carregar raises is recorded for this
        // slot, and answers queued by an earlier slot are gone.
        respostas_ = std::make_unique<apoio::Respostas>();
        // Error handling and the shutdown list start clean, so each slot's count of handler runs
        // starts at zero; a window left over is released before the new one loads.
        ReiniciarTratamentoErros();
        encerramentos_.clear();
        LiberarFormPrincipal();
        Janela()->Carregar();
    }

    void cleanup()
    {
        // The window is released first, while respostas_ still exists to take anything it shows as
        // it closes.
        LiberarFormPrincipal();
        respostas_.reset();
    }

    void primeiraExecucaoSemConfiguracoes()
    {
        // With no saved settings, both options start off, the caption is the bare version title,
        // the first grid is empty and the start button and delete tooltip carry their initial
        // texts.
        QCOMPARE(Janela()->chkOpcao(0)->Value(), 0);
        QCOMPARE(Janela()->chkOpcao(1)->Value(), 0);
        QCOMPARE(Janela()->USForm1->Caption(), ObterTituloVersao());
        QVERIFY(Janela()->lblST->Caption().startsWith(QStringLiteral("<b>Versão:</b> ")));
        QCOMPARE(Janela()->FlexGrid(0)->TotalLinhas(), 0);
        QCOMPARE(Janela()->btnAcao(7)->Caption(), QStringLiteral("&Iniciar Tradução"));
        QCOMPARE(Janela()->btnAcao(6)->ToolTipDescription(),
                 QStringLiteral("Excluir todas as linhas selecionadas"));
    }

    void listasDeIdiomas()
    {
        orvessa::USComboBox* origem = Janela()->USComboBoxX(0);
        orvessa::USComboBox* destino = Janela()->USComboBoxX(1);
        // The origin list has one item more than the destination list and defaults to key "auto",
        // while the destination defaults to "pt". Keys are found by display name, and a key can
        // differ from the name's usual code, as "iw" does.
        QCOMPARE(origem->count(), 52);
        QCOMPARE(destino->count(), 51);
        QCOMPARE(Janela()->IdiomaOrigem(), QStringLiteral("auto"));
        QCOMPARE(Janela()->IdiomaDestino(), QStringLiteral("pt"));
        QCOMPARE(origem->ChaveItem(origem->LocalizarItem(QStringLiteral("Hebraico"))), QStringLiteral("iw"));
        QCOMPARE(destino->ChaveItem(destino->LocalizarItem(QStringLiteral("Chinês"))), QStringLiteral("zh-CN"));
        QCOMPARE(destino->ChaveItem(destino->count() - 1), QStringLiteral("yi"));
        // Item 1 carries the dark blue foreground of the head items; listaAbertaComoVista checks
        // that the same colour actually reaches the screen.
        QCOMPARE(origem->itemData(1, Qt::ForegroundRole).value<QColor>(), QColor(0x1F, 0x32, 0x9C));
    }

    // The open list as the user sees it, with the program's skin: the head
    // items in their dark blue, the item under the pointer readable.
    void listaAbertaComoVista()
    {
        // The skin is applied before the window shows, so the popup is painted with the program's
        // palette rather than the platform default.
        orvessa::AplicarTemaAplicacao(*qApp);
        Janela()->show();
        QVERIFY(QTest::qWaitForWindowExposed(Janela()));
        orvessa::USComboBox* destino = Janela()->USComboBoxX(1);
        destino->showPopup();
        QAbstractItemView* vista = destino->view();
        QVERIFY(QTest::qWaitForWindowExposed(vista->window()));
        const int sob = destino->LocalizarItem(QStringLiteral("Alemão"));
        // Moving the pointer over the item makes the view's current row follow it. QTRY waits for
        // that before the grab, so the highlight is in the picture.
        QTest::mouseMove(vista->viewport(), vista->visualRect(vista->model()->index(sob, 0)).center());
        QTRY_COMPARE(vista->currentIndex().row(), sob);
        const QImage imagem = vista->viewport()->grab().toImage();
        destino->hidePopup();
        const qreal escala = imagem.devicePixelRatio();
        // visualRect is in logical pixels, while the grab is in device pixels. With ratio 2, a row
        // at (0,20) of 100x18 becomes (0,40) of 200x36. One pixel is trimmed from each side to
        // keep borders out of the count, and the result is clipped to the image.
        auto area = [&](int linha) {
            const QRect r = vista->visualRect(vista->model()->index(linha, 0));
            return QRectF(QPointF(r.topLeft()) * escala, QSizeF(r.size()) * escala).toRect().adjusted(1, 1, -1, -1).intersected(imagem.rect());
        };

        const CoresItem realce = CoresPintadas(imagem, area(sob));
        // The item under the pointer must reach 4.5:1 between its text and its highlight; a
        // failure prints both colours.
        QVERIFY2(Contraste(realce.texto, realce.fundo) >= 4.5,
                 qPrintable(realce.texto.name() + QStringLiteral(" sobre ") + realce.fundo.name()));
        for (const QString& nome : {QStringLiteral("Português"), QStringLiteral("Inglês")}) {
            const CoresItem cabeca = CoresPintadas(imagem, area(destino->LocalizarItem(nome)));
            const QColor esperado(0x1F, 0x32, 0x9C);
            // Each channel may stray up to 24 from the expected blue, which leaves room for
            // antialiasing in the colour picked as the text.
            QVERIFY2(qAbs(cabeca.texto.red() - esperado.red()) <= 24 && qAbs(cabeca.texto.green() - esperado.green()) <= 24 &&
                         qAbs(cabeca.texto.blue() - esperado.blue()) <= 24,
                     qPrintable(nome + QStringLiteral(": ") + cabeca.texto.name()));
        }
        // An ordinary item, neither a head item nor under the pointer, must also reach 4.5:1.
        const CoresItem comum = CoresPintadas(imagem, area(destino->LocalizarItem(QStringLiteral("Francês"))));
        QVERIFY2(Contraste(comum.texto, comum.fundo) >= 4.5, qPrintable(comum.texto.name()));
    }

    // At the window's default size the times show whole in columns no wider
    // than they need, the text column takes the rest, and a text still cut
    // short shows whole in a tooltip over its cell.
    void colunasNoTamanhoPadrao()
    {
        // The "|" in the long text is the grids' line separator; the tooltip below must show it as
        // a line break.
        const QString longo = QStringLiteral("Eu não sei o que você quer dizer com isso, mas vou descobrir antes do "
                                             "amanhecer.|E ninguém vai me impedir.");
        const QString comum = QStringLiteral("Onde você esteve a noite toda?");
        Janela()->PreencherGrade({{QStringLiteral("01:02:03,456"), QStringLiteral("01:02:05,789"), comum},
                                  {QStringLiteral("01:02:06,000"), QStringLiteral("01:02:09,100"), longo}});
        Janela()->show();
        QVERIFY(QTest::qWaitForWindowExposed(Janela()));
        // The width checks below hold only at the default size of 1000x680.
        QCOMPARE(Janela()->size(), QSize(1000, 680));
        // Runs pending layout and resize events, so the section sizes are final before they are
        // read.
        QApplication::processEvents();
        for (int g = 0; g < 2; ++g) {
            orvessa::USFlexGrid* grade = Janela()->FlexGrid(g);
            QHeaderView* cabecalho = grade->horizontalHeader();
            // Returns the width the cell's delegate asks for, using an option built the way the
            // view builds one: the viewport's palette and state, the grid's font and the cell's
            // rectangle.
            auto necessaria = [&](int linha, int coluna) {
                const QModelIndex i = grade->model()->index(linha, coluna);
                QStyleOptionViewItem opcao;
                opcao.initFrom(grade->viewport());
                opcao.font = grade->font();
                opcao.rect = grade->visualRect(i);
                return grade->itemDelegateForIndex(i)->sizeHint(opcao, i).width();
            };
            // Each time column must fit the text of both rows, and be at most 4 pixels wider than
            // row 0 needs. Both rows' times have the same length.
            for (int c = 0; c < 2; ++c) {
                const int largura = cabecalho->sectionSize(c);
                for (int linha = 0; linha < 2; ++linha)
                    QVERIFY2(necessaria(linha, c) <= largura, qPrintable(QString::number(largura)));
                QVERIFY2(largura <= necessaria(0, c) + 4, qPrintable(QString::number(largura)));
            }
            // The three sections add up to exactly the viewport width, so the text column takes
            // everything the time columns leave.
            QCOMPARE(cabecalho->sectionSize(0) + cabecalho->sectionSize(1) + cabecalho->sectionSize(2),
                     grade->viewport()->width());
            QVERIFY2(necessaria(0, 2) <= cabecalho->sectionSize(2), qPrintable(QString::number(cabecalho->sectionSize(2))));

            // The cut text in a tooltip; none over a text shown whole.
            const QModelIndex cortado = grade->model()->index(1, 2);
            // A precondition: if the long text ever fit its column, the tooltip check below would
            // test nothing.
            QVERIFY(necessaria(1, 2) > cabecalho->sectionSize(2));
            // A tooltip help event at the cell's centre, with local and global positions, as the
            // viewport would receive it from the system.
            QHelpEvent dica(QEvent::ToolTip, grade->visualRect(cortado).center(),
                            grade->viewport()->mapToGlobal(grade->visualRect(cortado).center()));
            QApplication::sendEvent(grade->viewport(), &dica);
            QTRY_VERIFY(QToolTip::isVisible());
            QTextDocument mostrado;
            // The tooltip text is HTML; reading it as plain text shows the "|" turned into a
            // newline.
            mostrado.setHtml(QToolTip::text());
            QCOMPARE(mostrado.toPlainText(), QStringLiteral("Eu não sei o que você quer dizer com isso, mas vou "
                                                            "descobrir antes do amanhecer.\nE ninguém vai me impedir."));
            const QModelIndex inteiro = grade->model()->index(0, 2);
            // The same event over row 0, whose text is shown whole, must hide the tooltip left by
            // the previous event.
            QHelpEvent semDica(QEvent::ToolTip, grade->visualRect(inteiro).center(),
                               grade->viewport()->mapToGlobal(grade->visualRect(inteiro).center()));
            QApplication::sendEvent(grade->viewport(), &semDica);
            QTRY_VERIFY(!QToolTip::isVisible());
        }
    }

    void opcaoSobreviveAoReinicio()
    {
        // One click stores "1" under section "Opcões" right away. After the window is released and
        // reloaded, the value is read back and the other option stays 0.
        Janela()->chkOpcao(1)->click();
        QCOMPARE(plataforma::GetSetting(NomeProduto(), QStringLiteral("Opcões"), fPrincipal::TextoOpcaoOffline()),
                 QStringLiteral("1"));
        LiberarFormPrincipal();
        Janela()->Carregar();
        QCOMPARE(Janela()->chkOpcao(1)->Value(), 1);
        QCOMPARE(Janela()->chkOpcao(0)->Value(), 0);
        // The second click turns the option off again, because the setting outlives the window and
        // would change later slots' starting state.
        Janela()->chkOpcao(1)->click();
    }

    void tituloDaVersao_data()
    {
        QTest::addColumn<int>("revisao");
        QTest::addColumn<QString>("titulo");
        // The revision is padded to at least two digits: 5 becomes "05", while 123 stays "123".
        QTest::newRow("um digito") << 5 << "Editor 2.1.05";
        QTest::newRow("tres digitos") << 123 << "Editor 2.1.123";
    }
    void tituloDaVersao()
    {
        QFETCH(int, revisao);
        QFETCH(QString, titulo);
        QCOMPARE(MontarTituloVersao(QStringLiteral("Editor"), 2, 1, revisao), titulo);
    }

    void gradesAcompanhamUmaAOutra()
    {
        // The current row and the marks mirror in both directions between the two grids.
        PreencherLinhas(10);
        Janela()->FlexGrid(1)->DefinirLinhaAtual(7);
        QCOMPARE(Janela()->FlexGrid(0)->LinhaAtual(), 7);
        Janela()->FlexGrid(0)->DefinirLinhaAtual(3);
        QCOMPARE(Janela()->FlexGrid(1)->LinhaAtual(), 3);
        Janela()->FlexGrid(1)->DefinirMarcada(4, true);
        QVERIFY(Janela()->FlexGrid(0)->Marcada(4));
        Janela()->FlexGrid(0)->DefinirMarcada(4, false);
        QVERIFY(!Janela()->FlexGrid(1)->Marcada(4));
        // While a file is read or written the grids do not follow each other.
        Janela()->EmProcessamento = true;
        // With EmProcessamento set, moving grid 1 to row 9 leaves grid 0 at 3. The flag is cleared
        // again before the slot ends.
        Janela()->FlexGrid(1)->DefinirLinhaAtual(9);
        QCOMPARE(Janela()->FlexGrid(0)->LinhaAtual(), 3);
        Janela()->EmProcessamento = false;
    }

    void fecharOcupadoMantemAJanela_data()
    {
        QTest::addColumn<bool>("processando");
        QTest::newRow("importando") << true;
        QTest::newRow("traduzindo") << false;
    }
    void fecharOcupadoMantemAJanela()
    {
        QFETCH(bool, processando);
        Janela()->show();
        (processando ? Janela()->EmProcessamento : Janela()->EmTraducao) = true;
        // Either busy flag alone makes close return false and keeps the window loaded. One data
        // row sets EmProcessamento and the other EmTraducao.
        QVERIFY(!Janela()->close());
        QVERIFY(Janela()->Carregado());
        // Exactly one box asking to wait, shown with style 48.
        QCOMPARE(respostas_->CaixasCom(QStringLiteral("Aguarde o termino do processo")).size(), 1);
        QCOMPARE(respostas_->Caixas().constLast().estilo, 48);
        Janela()->EmProcessamento = Janela()->EmTraducao = false;
        // Once both flags are false, the same close succeeds and the window is no longer loaded.
        QVERIFY(Janela()->close());
        QVERIFY(!Janela()->Carregado());
    }

    void comandosRecusadosEnquantoOcupado()
    {
        PreencherLinhas(3);
        Janela()->EmProcessamento = true;
        // While a file is processed, open, save, bold, insert, delete and about each give one busy
        // box.
        for (int i : {0, 1, 2, 5, 6, 8}) {
            respostas_->Limpar();
            Janela()->btnAcao(i)->click();
            QCOMPARE(respostas_->CaixasCom(kOcupado).size(), 1);
        }
        // The start passes the guard as the stop command, and is refused.
        respostas_->Limpar();
        Janela()->btnAcao(7)->click();
        QCOMPARE(respostas_->CaixasCom(kOcupado).size(), 1);
        QVERIFY(!Janela()->EmTraducao);
        Janela()->EmProcessamento = false;
        // The refused commands left the first row's text as it was filled.
        QCOMPARE(Janela()->FlexGrid(0)->Celula(0, 2), QStringLiteral("Texto 0"));
    }

    void semLegendaOsComandosAvisam()
    {
        // Save with nothing open has a message of its own. Buttons 2 to 7 each give the
        // no-subtitle message, six in all.
        Janela()->btnAcao(1)->click();
        QCOMPARE(respostas_->CaixasCom(QStringLiteral("Antes de salvar, você deve abrir uma legenda.")).size(), 1);
        for (int i = 2; i <= 7; ++i)
            Janela()->btnAcao(i)->click();
        QCOMPARE(respostas_->CaixasCom(kNenhuma).size(), 6);
    }

    void formatacao_data()
    {
        QTest::addColumn<int>("botao");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        // A tag is added unless the text already starts with that tag's opening or ends with its
        // closing. Text already wrapped in a different tag is wrapped again, with the new tag
        // outermost.
        QTest::newRow("negrito") << 2 << "Olá" << "<b>Olá</b>";
        QTest::newRow("italico") << 3 << "Olá" << "<i>Olá</i>";
        QTest::newRow("sublinhado") << 4 << "Olá" << "<u>Olá</u>";
        QTest::newRow("ja abre") << 2 << "<b>Olá" << "<b>Olá";
        QTest::newRow("ja fecha") << 2 << "Olá</b>" << "Olá</b>";
        QTest::newRow("outra marca") << 2 << "<i>Olá</i>" << "<b><i>Olá</i></b>";
    }
    void formatacao()
    {
        QFETCH(int, botao);
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        // Row 1 is current and holds the same text in both grids; the command must change that row
        // in both and leave row 0 alone.
        PreencherLinhas(3);
        Janela()->FlexGrid(0)->DefinirLinhaAtual(1);
        for (int g = 0; g < 2; ++g)
            Janela()->FlexGrid(g)->DefinirCelula(1, 2, texto);
        Janela()->btnAcao(botao)->click();
        QCOMPARE(Janela()->FlexGrid(0)->Celula(1, 2), esperado);
        QCOMPARE(Janela()->FlexGrid(1)->Celula(1, 2), esperado);
        QCOMPARE(Janela()->FlexGrid(0)->Celula(0, 2), QStringLiteral("Texto 0"));
    }

    void incluirLinhaAposAAtual()
    {
        PreencherLinhas(3);
        Janela()->FlexGrid(0)->DefinirLinhaAtual(1);
        // Answering 7 to the question leaves three rows. Answering 6 inserts an empty row after
        // current row 1, so it lands at index 2 and "Texto 2" moves to index 3, in both grids.
        respostas_->Responder(QStringLiteral("Deseja incluir"), 7);
        Janela()->btnAcao(5)->click();
        QCOMPARE(Janela()->FlexGrid(0)->TotalLinhas(), 3);
        respostas_->Responder(QStringLiteral("Deseja incluir"), 6);
        Janela()->btnAcao(5)->click();
        for (int g = 0; g < 2; ++g) {
            QCOMPARE(Janela()->FlexGrid(g)->TotalLinhas(), 4);
            QCOMPARE(Janela()->FlexGrid(g)->Celula(2, 2), QString());
            QCOMPARE(Janela()->FlexGrid(g)->Celula(3, 2), QStringLiteral("Texto 2"));
        }
    }

    void excluirLinhasMarcadas()
    {
        // Five rows, "Texto 0" to "Texto 4", none marked.
        PreencherLinhas(5);
        // Nothing marked, then every row marked: both refused.
        Janela()->btnAcao(6)->click();
        QCOMPARE(respostas_->CaixasCom(QStringLiteral("Nenhuma linha marcada para exclusão.")).size(), 1);
        for (int i = 0; i < 5; ++i)
            Janela()->FlexGrid(0)->DefinirMarcada(i, true);
        Janela()->btnAcao(6)->click();
        QCOMPARE(respostas_->CaixasCom(QStringLiteral("Você não pode excluir todas as linhas")).size(), 1);
        QCOMPARE(Janela()->FlexGrid(0)->TotalLinhas(), 5);
        // Marks only rows 1 and 2. Deleting them leaves "Texto 0", "Texto 3" and "Texto 4" in both
        // grids, with no mark left behind.
        for (int i = 0; i < 5; ++i)
            Janela()->FlexGrid(0)->DefinirMarcada(i, i == 1 || i == 2);
        Janela()->btnAcao(6)->click();
        for (int g = 0; g < 2; ++g) {
            QCOMPARE(Janela()->FlexGrid(g)->TotalLinhas(), 3);
            QCOMPARE(Janela()->FlexGrid(g)->Celula(0, 2), QStringLiteral("Texto 0"));
            QCOMPARE(Janela()->FlexGrid(g)->Celula(1, 2), QStringLiteral("Texto 3"));
        }
        QCOMPARE(Janela()->FlexGrid(0)->TotalMarcadas(), 0);
    }

    void abrirESalvarSubRip()
    {
        // Written one byte per character, with a counter of 7 on the second block and no blank
        // line after it.
        const QString origem = ambiente_->EscreverArquivo(
            QStringLiteral("filme.srt"),
            Windows1252(QStringLiteral("1\r\n00:00:01,000 --> 00:00:03,500\r\nOlá, João!\r\nTudo bem?\r\n\r\n"
                                       "7\r\n00:00:04,000 --> 00:00:05,000\r\nAté já\r\n")));
        respostas_->ResponderArquivo(origem);
        Janela()->btnAcao(0)->click();
        // Opening sets format "SRT" and joins a subtitle's two lines into one cell with "|". The
        // caption gets " -> " and the path, and the dialog recorded is of type 1 with the filter
        // shown.
        QCOMPARE(Janela()->FormatoArquivo, QStringLiteral("SRT"));
        QCOMPARE(Janela()->FlexGrid(0)->TotalLinhas(), 2);
        QCOMPARE(Janela()->FlexGrid(1)->Celula(0, 2), QStringLiteral("Olá, João!|Tudo bem?"));
        QCOMPARE(Janela()->FlexGrid(0)->Celula(1, 0), QStringLiteral("00:00:04,000"));
        QCOMPARE(Janela()->USForm1->Caption(), ObterTituloVersao() + QStringLiteral(" -> ") + origem);
        QCOMPARE(respostas_->Dialogos().constLast().tipo, 1);
        QCOMPARE(respostas_->Dialogos().constLast().filtro,
                 QStringLiteral("Arquivos suportados (*.sub;*.srt)|*.sub;*.srt"));

        // Only the translated grid's second row changes. The saved file shows that save writes the
        // translated grid and stores the original and translation pair in the cache.
        Janela()->FlexGrid(1)->DefinirCelula(1, 2, QStringLiteral("See you"));
        // A name without extension gets ".srt"; the question is asked for
        // the file really written.
        const QString destino = ambiente_->Caminho(QStringLiteral("traducao"));
        // A file named "traducao.srt" already exists, so the overwrite question must come up for
        // the name with ".srt" added, not for the bare name.
        ambiente_->EscreverArquivo(QStringLiteral("traducao.srt"), "antigo");
        respostas_->ResponderArquivo(destino);
        respostas_->Responder(QStringLiteral("já existe"), 6);
        Janela()->btnAcao(1)->click();
        QCOMPARE(respostas_->CaixasCom(QStringLiteral("já existe")).size(), 1);
        QCOMPARE(respostas_->Caixas().constLast().texto, QStringLiteral("Arquivo salvo com sucesso."));
        // The file is UTF-16 with the mark and CRLF endings. Counters are renumbered from 1, so 7
        // became 2; "|" is split back into lines and every block ends with a blank line. The bare
        // name was never created.
        QCOMPARE(LerUtf16(destino + QStringLiteral(".srt")),
                 QStringLiteral("1\r\n00:00:01,000 --> 00:00:03,500\r\nOlá, João!\r\nTudo bem?\r\n\r\n"
                                "2\r\n00:00:04,000 --> 00:00:05,000\r\nSee you\r\n\r\n"));
        QVERIFY(!QFile::exists(destino));
        // The cache now maps "Até já" from "auto" to "pt" to "See you".
        CacheTraducao* cache = CacheTraducao::Conexao();
        QVERIFY(cache);
        QCOMPARE(cache->Consultar(QStringLiteral("Até já"), QStringLiteral("auto"), QStringLiteral("pt")),
                 QStringLiteral("See you"));

        // With the off-line option on, opening again takes the cached row.
        Janela()->chkOpcao(1)->DefinirValue(1);
        // With the off-line option on, opening again fills the translated grid from the cache: row
        // 1 gets "See you" and row 0 keeps its original text. The option is turned off at the end.
        respostas_->ResponderArquivo(origem);
        Janela()->btnAcao(0)->click();
        QCOMPARE(Janela()->FlexGrid(1)->Celula(1, 2), QStringLiteral("See you"));
        QCOMPARE(Janela()->FlexGrid(1)->Celula(0, 2), QStringLiteral("Olá, João!|Tudo bem?"));
        Janela()->chkOpcao(1)->DefinirValue(0);
    }

    void salvarNaoSubstituiSemConfirmacao()
    {
        // Braces make the file MicroDVD ("mDVD"); the empty line at the end does not become a row.
        const QString origem = ambiente_->EscreverArquivo(QStringLiteral("a.sub"), "{1}{2}Um\n{3}{4}Dois|linhas\n\n");
        respostas_->ResponderArquivo(origem);
        Janela()->btnAcao(0)->click();
        QCOMPARE(Janela()->FormatoArquivo, QStringLiteral("mDVD"));
        QCOMPARE(Janela()->FlexGrid(0)->TotalLinhas(), 2);
        // The upper-case ".SUB" counts as an extension, so none is added and the question concerns
        // this same file.
        const QString destino = ambiente_->EscreverArquivo(QStringLiteral("b.SUB"), "antigo");
        respostas_->ResponderArquivo(destino);
        // Answering 7 leaves the file holding "antigo" and shows no success box. The second save
        // answers 6 and writes UTF-16 with CRLF endings and no blank line between rows.
        respostas_->Responder(QStringLiteral("já existe"), 7);
        Janela()->btnAcao(1)->click();
        QFile arquivo(destino);
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        QCOMPARE(arquivo.readAll(), QByteArray("antigo"));
        QVERIFY(respostas_->CaixasCom(QStringLiteral("Arquivo salvo")).isEmpty());
        respostas_->Responder(QStringLiteral("já existe"), 6);
        respostas_->ResponderArquivo(destino);
        Janela()->btnAcao(1)->click();
        QCOMPARE(LerUtf16(destino), QStringLiteral("{1}{2}Um\r\n{3}{4}Dois|linhas\r\n"));
    }

    // Files as users have them, through the whole road: open, a run against
    // an endpoint of our own that marks what it translated, save. Every
    // subtitle goes out whole and comes back translated with its times as
    // they were; a MicroDVD file's frame rate and default style are never
    // sent and stay where they stood.
    void arquivosReaisTraduzidosInteiros_data()
    {
        // Columns: file name, raw bytes, the texts the server must receive in order, and the exact
        // text that must be saved.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QByteArray>("arquivo");
        QTest::addColumn<QStringList>("enviados");
        QTest::addColumn<QString>("salvo");

        // This SubRip has a whitespace-only separator, a counter written twice, an arrow without
        // spaces, a blank line inside a subtitle, short times and trailing coordinates. The save
        // keeps the times as written, puts spaces around the arrow, drops the coordinates and the
        // repeated counter, and sends the text around the inner blank line as one subtitle.
        QTest::newRow("subrip")
            << "real.srt"
            << QByteArray("1\r\n00:00:01,000 --> 00:00:02,000\r\nWe need to leave.\r\n   \r\n"
                          "2\r\n2\r\n00:00:03,000-->00:00:04,000\r\nO ano era\r\n\r\n1984\r\n\r\n"
                          "3\r\n0:00:05,5 -->  0:00:06,25 X1:10 X2:20\r\nFim\r\n")
            << QStringList{"We need to leave.", "O ano era|1984", "Fim"}
            << QStringLiteral("1\r\n00:00:01,000 --> 00:00:02,000\r\n[pt] WE NEED TO LEAVE.\r\n\r\n"
                              "2\r\n00:00:03,000 --> 00:00:04,000\r\n[pt] O ANO ERA\r\n1984\r\n\r\n"
                              "3\r\n0:00:05,5 --> 0:00:06,25\r\n[pt] FIM\r\n\r\n");
        // This MicroDVD has a frame-rate line and a default-style line ahead of the subtitles,
        // style codes inside the text and a UTF-8 "é". Only the two subtitles are sent, codes
        // included, so the server's upper-casing changes the codes too. The two head lines are
        // saved unchanged.
        QTest::newRow("microdvd")
            << "real.sub"
            << QByteArray("{1}{1}23.976\r\n{DEFAULT}{}{c:$FFFFFF}\r\n{24}{84}{y:i}Primeira linha|{y:b}Segunda linha\r\n"
                          "{96}{144}Isto \xC3\xA9 {y:i}importante{y:i} mesmo\r\n")
            << QStringList{"{y:i}Primeira linha|{y:b}Segunda linha", "Isto é {y:i}importante{y:i} mesmo"}
            << QStringLiteral("{1}{1}23.976\r\n{DEFAULT}{}{c:$FFFFFF}\r\n"
                              "{24}{84}[pt] {Y:I}PRIMEIRA LINHA|{Y:B}SEGUNDA LINHA\r\n"
                              "{96}{144}[pt] ISTO É {Y:I}IMPORTANTE{Y:I} MESMO\r\n");
    }

    void arquivosReaisTraduzidosInteiros()
    {
        QFETCH(QString, nome);
        QFETCH(QByteArray, arquivo);
        QFETCH(QStringList, enviados);
        QFETCH(QString, salvo);
        // A local server whose translation is "[destination] " plus the text upper-cased, so the
        // saved text shows what was sent and for which language.
        apoio::ServidorTraducao servidor;
        QVERIFY(servidor.Ouvindo());
        servidor.DefinirTradutor([](const QString& texto, const QString&, const QString& destino) {
            return QStringLiteral("[%1] ").arg(destino) + texto.toUpper();
        });
        // The host and the connection check are changed for this slot only; the scope guard
        // restores them even when a QCOMPARE returns early.
        const QString hostAntes = Config().HostTraducao;
        Config().HostTraducao = servidor.Endereco();
        // The connection check always reports a connection, so translation goes to the local
        // server without needing a network.
        orvessa::Utilitarios::Instancia().DefinirVerificadorConexao([] { return true; });
        const auto restaurar = qScopeGuard([&hostAntes] {
            Config().HostTraducao = hostAntes;
            orvessa::Utilitarios::Instancia().DefinirVerificadorConexao({});
        });

        const QString origem = ambiente_->EscreverArquivo(nome, arquivo);
        const bool srt = nome.endsWith(QLatin1String(".srt"));
        // The program's own parser for the format, applied below to both the source and the saved
        // file.
        const auto ler = [srt](const QString& caminho) { return srt ? LerArquivoSRT(caminho) : LerArquivoMDVD(caminho); };
        respostas_->ResponderArquivo(origem);
        Janela()->btnAcao(0)->click();
        QCOMPARE(Janela()->FlexGrid(0)->TotalLinhas(), enviados.size());
        // The requests are read right after the click, so they must all have been made by the time
        // it returns.
        Janela()->btnAcao(7)->click();
        QStringList textos;
        // One request per subtitle, in row order, each carrying its whole text in the "text"
        // field.
        for (const auto& r : servidor.Requisicoes())
            textos << r.Valor(QStringLiteral("text"));
        QCOMPARE(textos, enviados);

        // The name keeps the source's extension, so nothing is appended and there is no existing
        // file to ask about.
        const QString destino = ambiente_->Caminho(QStringLiteral("traduzido-") + nome);
        respostas_->ResponderArquivo(destino);
        Janela()->btnAcao(1)->click();
        QCOMPARE(respostas_->Caixas().constLast().texto, QStringLiteral("Arquivo salvo com sucesso."));
        QCOMPARE(LerUtf16(destino), salvo);

        // Read back: the same times, the same lines kept apart, each text
        // the marked translation of the whole original.
        const Leitura antes = ler(origem);
        // The header must match, which for MicroDVD holds the frame rate and default style. Every
        // row keeps its start and end, and each text is the marked, upper-cased original.
        const Leitura depois = ler(destino);
        QVERIFY(depois.ok);
        QCOMPARE(depois.cabecalho, antes.cabecalho);
        QCOMPARE(depois.linhas.size(), antes.linhas.size());
        for (qsizetype r = 0; r < antes.linhas.size(); ++r) {
            QCOMPARE(depois.linhas[r].inicio, antes.linhas[r].inicio);
            QCOMPARE(depois.linhas[r].fim, antes.linhas[r].fim);
            QCOMPARE(depois.linhas[r].texto, QStringLiteral("[pt] ") + antes.linhas[r].texto.toUpper());
        }
    }

    void importacaoRecusadaNaoMudaNada()
    {
        // Two rows and format "SRT": the state a refused import must keep.
        PreencherLinhas(2);
        Janela()->FormatoArquivo = QStringLiteral("SRT");
        // Square brackets make the file MPL2. It is refused with style 16; the box names the
        // format and lists the supported one after a CRLF.
        const QString mpl2 = ambiente_->EscreverArquivo(QStringLiteral("x.sub"), "[1][2][3]Texto\n");
        Janela()->ImportarLegenda(mpl2);
        QCOMPARE(Janela()->FormatoArquivo, QStringLiteral("SRT"));
        QCOMPARE(Janela()->FlexGrid(0)->TotalLinhas(), 2);
        const auto caixas = respostas_->CaixasCom(QStringLiteral("Formato do arquivo: MPL2"));
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().estilo, 16);
        QVERIFY(caixas.first().texto.endsWith(QStringLiteral("\r\nFormato suportado: mDVD (MicroDVD Subtitles)")));

        // A MicroDVD line without its braces: the message names the line.
        const QString ruim = ambiente_->EscreverArquivo(QStringLiteral("y.sub"), "{1}{2}Um\n\nsem chaves\n");
        Janela()->ImportarLegenda(ruim);
        QCOMPARE(respostas_->CaixasCom(QStringLiteral("Erro ao importar o arquivo")).size(), 1);
        QVERIFY(respostas_->Caixas().constLast().texto.endsWith(QStringLiteral("<br><br>Linha inválida: 3")));
        QCOMPARE(Janela()->FlexGrid(0)->TotalLinhas(), 2);
        QVERIFY(!Janela()->EmProcessamento);

        // A path that does not exist: nothing changes, nothing is shown.
        respostas_->Limpar();
        // A path that does not exist is ignored, with no box and no change to the grids.
        Janela()->ImportarLegenda(ambiente_->Caminho(QStringLiteral("nao-existe.srt")));
        QVERIFY(respostas_->Caixas().isEmpty());
        QCOMPARE(Janela()->FlexGrid(0)->TotalLinhas(), 2);
    }

    // The cache's table is gone while a file opens with the off-line option
    // on: the handler hears of it, and the grids, the format and the caption
    // stay as they were, so a later save cannot write a cut-down file.
    void cacheComFalhaAoAbrirNaoDesalinhaAsGrades()
    {
        PreencherLinhas(2);
        Janela()->FormatoArquivo = QStringLiteral("mDVD");
        const QString caption = Janela()->USForm1->Caption();
        QVERIFY(CacheTraducao::Conexao());
        // Drops the table from another connection, so the program's open cache connection finds it
        // gone on its next statement.
        QVERIFY(ExecutarNoCache(QStringLiteral("DROP TABLE tbl_traducao")));
        Janela()->chkOpcao(1)->DefinirValue(1);
        // Importing with the off-line option on makes filling the grids consult the cache, which
        // now fails.
        Janela()->ImportarLegenda(ambiente_->EscreverArquivo(QStringLiteral("tres.srt"), kTresBlocos));
        Janela()->chkOpcao(1)->DefinirValue(0);
        // The shutdown callback runs once and one box names PreencherGrade, but no import error
        // box appears: the failure goes to the error handler, not to the import message.
        QCOMPARE(encerramentos_.size(), 1);
        QCOMPARE(respostas_->CaixasCom(QStringLiteral("Função: PreencherGrade\r\n")).size(), 1);
        QVERIFY(respostas_->CaixasCom(QStringLiteral("Erro ao importar")).isEmpty());
        for (int g = 0; g < 2; ++g) {
            // Both grids still hold the same two earlier rows and can redraw, so a later save
            // cannot pair rows of different lengths.
            QCOMPARE(Janela()->FlexGrid(g)->TotalLinhas(), 2);
            QVERIFY(Janela()->FlexGrid(g)->Redesenhar());
        }
        QCOMPARE(Janela()->FormatoArquivo, QStringLiteral("mDVD"));
        QCOMPARE(Janela()->USForm1->Caption(), caption);
        QVERIFY(!Janela()->EmProcessamento);
        // Releasing the cache and deleting its file lets the next slot start from a new cache.
        CacheTraducao::Liberar();
        QFile::remove(CacheTraducao::CaminhoEmUso());
    }

    // A cache that cannot store costs no edit: the file is complete on disk
    // before the cache is asked, and the handler hears of the failure.
    void cacheComFalhaAoSalvarDeixaOArquivoInteiro()
    {
        // Three rows are loaded; row 2 of the translated grid is then edited, so the save has a
        // pair to store.
        Janela()->ImportarLegenda(ambiente_->EscreverArquivo(QStringLiteral("tres.srt"), kTresBlocos));
        QCOMPARE(Janela()->FlexGrid(1)->TotalLinhas(), 3);
        // A translated row, so the save has a pair to store.
        Janela()->FlexGrid(1)->DefinirCelula(2, 2, QStringLiteral("Three"));
        QVERIFY(CacheTraducao::Conexao());
        // The table is dropped after the import, so only the save meets the missing table.
        QVERIFY(ExecutarNoCache(QStringLiteral("DROP TABLE tbl_traducao")));
        const QString destino = ambiente_->Caminho(QStringLiteral("salva.srt"));
        respostas_->ResponderArquivo(destino);
        Janela()->btnAcao(1)->click();
        QCOMPARE(encerramentos_.size(), 1);
        QCOMPARE(respostas_->CaixasCom(QStringLiteral("Função: ExportarLegenda\r\n")).size(), 1);
        // Every block is on disk with the edit in place even though storing in the cache failed.
        // The handler ran once, under ExportarLegenda.
        QCOMPARE(LerUtf16(destino),
                 QString::fromUtf8(kTresBlocos).replace(QStringLiteral("Três"), QStringLiteral("Three")));
        QVERIFY(!Janela()->EmProcessamento);
        CacheTraducao::Liberar();
        QFile::remove(CacheTraducao::CaminhoEmUso());
    }

    // A cache statement that fails while a row is translated reaches the
    // handler under the procedure's name; the row still gets its trimmed text.
    void erroDoCacheAoTraduzirVaiAoTratador()
    {
        QVERIFY(CacheTraducao::Conexao());
        QVERIFY(ExecutarNoCache(QStringLiteral("DROP TABLE tbl_traducao")));
        Janela()->chkOpcao(1)->DefinirValue(1);
        // With the table gone and the off-line option on, the text still comes back trimmed of its
        // spaces. The single box names both the module and the procedure.
        QCOMPARE(Janela()->TraduzirTexto(QStringLiteral("  Olá  "), QStringLiteral("pt"), QStringLiteral("en")),
                 QStringLiteral("Olá"));
        Janela()->chkOpcao(1)->DefinirValue(0);
        QCOMPARE(encerramentos_.size(), 1);
        const auto caixas = respostas_->CaixasCom(QStringLiteral("Table 'tbl_traducao' doesn't exist"));
        QCOMPARE(caixas.size(), 1);
        QVERIFY(caixas.first().texto.contains(QStringLiteral("Módulo: fPrincipal")));
        QVERIFY(caixas.first().texto.contains(QStringLiteral("Função: TraduzirTexto")));
        CacheTraducao::Liberar();
        QFile::remove(CacheTraducao::CaminhoEmUso());
    }

    // Another program stored one key twice: saving still works and stores.
    void cacheComChavesRepetidasSalva()
    {
        // Starts with no cache file. The table is then created from outside without any unique
        // key, so the same key can be inserted twice.
        CacheTraducao::Liberar();
        QFile::remove(CacheTraducao::CaminhoEmUso());
        QVERIFY(ExecutarNoCache(QStringLiteral(
            "CREATE TABLE tbl_traducao (c_texto_original TEXT NOT NULL, c_idioma_origem TEXT NOT NULL, "
            "c_idioma_destino TEXT NOT NULL, c_texto_traduzido TEXT)")));
        for (int i = 0; i < 2; ++i)
            QVERIFY(ExecutarNoCache(QStringLiteral("INSERT INTO tbl_traducao VALUES ('Um', 'auto', 'pt', 'x')")));
        // Row 0's original "Um" gets translation "One". Saving must still succeed and store it:
        // the lookup returns "One" despite the two old rows, and the handler never runs.
        Janela()->ImportarLegenda(ambiente_->EscreverArquivo(QStringLiteral("tres.srt"), kTresBlocos));
        Janela()->FlexGrid(1)->DefinirCelula(0, 2, QStringLiteral("One"));
        const QString destino = ambiente_->Caminho(QStringLiteral("repetidas.srt"));
        respostas_->ResponderArquivo(destino);
        Janela()->btnAcao(1)->click();
        QVERIFY(encerramentos_.isEmpty());
        QCOMPARE(respostas_->Caixas().constLast().texto, QStringLiteral("Arquivo salvo com sucesso."));
        QCOMPARE(CacheTraducao::Conexao()->Consultar(QStringLiteral("Um"), QStringLiteral("auto"), QStringLiteral("pt")),
                 QStringLiteral("One"));
        CacheTraducao::Liberar();
        QFile::remove(CacheTraducao::CaminhoEmUso());
    }

    // Whatever a line holds survives open and save: a TAB, in both formats.
    void tabulacaoNoTextoSobreviveAbrirESalvar_data()
    {
        // Each text is written to disk as UTF-8 and the saved file is read back as UTF-16; the two
        // must be equal text.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("conteudo");
        QTest::newRow("SubRip") << "tab.srt"
                                << "1\r\n00:00:01,000 --> 00:00:02,000\r\nantes\tdepois\r\nfim\tda\tlinha\r\n\r\n";
        QTest::newRow("MicroDVD") << "tab.sub" << "{1}{2}antes\tdepois|fim\r\n";
    }

    void tabulacaoNoTextoSobreviveAbrirESalvar()
    {
        QFETCH(QString, nome);
        QFETCH(QString, conteudo);
        Janela()->ImportarLegenda(ambiente_->EscreverArquivo(nome, conteudo.toUtf8()));
        QCOMPARE(Janela()->FlexGrid(1)->TotalLinhas(), 1);
        // The tab reaches the grid as it was.
        QVERIFY(Janela()->FlexGrid(0)->Celula(0, 2).startsWith(QStringLiteral("antes\tdepois")));
        const QString destino = ambiente_->Caminho(QStringLiteral("copia-") + nome);
        respostas_->ResponderArquivo(destino);
        Janela()->btnAcao(1)->click();
        // Both formats come back exactly as written, including SubRip's second line of text and
        // MicroDVD's "|", as well as the blank line after the SubRip block.
        QCOMPARE(LerUtf16(destino), conteudo);
    }

    // Many tools write SubRip without counters; UTF-32 files carry a mark.
    void subRipSemContadoresEUtf32()
    {
        // LF endings and no counter lines; the blocks are still told apart by their time lines and
        // blank lines.
        const QByteArray semContadores("00:00:01,000 --> 00:00:02,000\nUm\n\n00:00:03,000 --> 00:00:04,000\n"
                                       "Dois\nlinhas\n\n00:00:05,000 --> 00:00:06,000\nTrês\n");
        const QString caminho = ambiente_->EscreverArquivo(QStringLiteral("sem.srt"), semContadores);
        Janela()->ImportarLegenda(caminho);
        QCOMPARE(Janela()->FormatoArquivo, QStringLiteral("SRT"));
        QCOMPARE(Janela()->FlexGrid(0)->TotalLinhas(), 3);
        // Two text lines are joined with "|", and the last end time is read even though no blank
        // line follows that block.
        QCOMPARE(Janela()->FlexGrid(1)->Celula(1, 2), QStringLiteral("Dois|linhas"));
        QCOMPARE(Janela()->FlexGrid(1)->Celula(2, 1), QStringLiteral("00:00:06,000"));

        // The encoder is built with default flags, so it writes no mark; the four-byte mark is
        // prepended by hand. The file must open without any box and with the non-ASCII text
        // intact.
        QStringEncoder utf32(QStringConverter::Utf32LE);
        const QString texto = QString::fromUtf8(kTresBlocos);
        Janela()->ImportarLegenda(ambiente_->EscreverArquivo(QStringLiteral("utf32.srt"),
                                                             QByteArray("\xFF\xFE\0\0", 4) + QByteArray(utf32.encode(texto))));
        QVERIFY(respostas_->Caixas().isEmpty());
        QCOMPARE(Janela()->FlexGrid(0)->TotalLinhas(), 3);
        QCOMPARE(Janela()->FlexGrid(0)->Celula(2, 2), QStringLiteral("Três"));
    }

    // A file whose every block fails is refused with the import message and
    // its reason; the grids and the format stay.
    void arquivoSemBlocoValidoEhRecusado()
    {
        // Two rows and format "SRT": the state the refusal must keep.
        PreencherLinhas(2);
        Janela()->FormatoArquivo = QStringLiteral("SRT");
        Janela()->ImportarLegenda(ambiente_->EscreverArquivo(QStringLiteral("ruim.sub"), "{{{{\n{}}}\n"));
        QCOMPARE(respostas_->Caixas().size(), 1);
        QCOMPARE(respostas_->Caixas().constLast().texto,
                 QStringLiteral("<b>Atenção</b>: Erro ao importar o arquivo. É possível que o arquivo de destino esteja "
                                "sendo usado por outro processo.<br><br>Linha inválida: 1"));
        QCOMPARE(Janela()->FlexGrid(0)->TotalLinhas(), 2);
        QCOMPARE(Janela()->FormatoArquivo, QStringLiteral("SRT"));
    }

    void arquivoVazioDaGradesVazias()
    {
        // Zero rows still leave three columns with their titles, the description label and the
        // progress bar at 0.
        PreencherLinhas(0);
        QCOMPARE(Janela()->FlexGrid(0)->TotalLinhas(), 0);
        QCOMPARE(Janela()->FlexGrid(1)->Modelo()->columnCount(), 3);
        QCOMPARE(Janela()->FlexGrid(1)->Modelo()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Texto Traduzido"));
        QVERIFY(Janela()->lblDescription->Caption().contains(QStringLiteral("<b>Texto Original</b>")));
        QCOMPARE(Janela()->USProgressBar1->Value(), 0);
    }

    // Kestrane is not registered in the test's registry yet: the about box
    // cannot build its status bar, and the error handler takes over.
    void sobreSemBibliotecaDeControlesVaiAoTratador()
    {
        // The about command cannot build its form. The handler runs once, its report names the
        // command with its index and error number 429, and the main window ends up unloaded.
        Janela()->btnAcao(8)->click();
        QCOMPARE(encerramentos_.size(), 1);
        QCOMPARE(respostas_->CaixasCom(QStringLiteral("erro de ActiveX")).size(), 1);
        QVERIFY(TextoRelatorioErros.contains(QStringLiteral("Função: btnAcao_Click(8)\r\n")));
        QVERIFY(TextoRelatorioErros.contains(QStringLiteral("Número do erro: 429\r\n")));
        QVERIFY(!Janela()->Carregado());
    }

    void sobreAbreUmaSoVez()
    {
        // With the component registered, two clicks leave exactly one form named "fSobre" among
        // the loaded forms, and no error.
        QVERIFY(RegistrarComponente(QStringLiteral("libkestrane.so")));
        Janela()->btnAcao(8)->click();
        Janela()->btnAcao(8)->click();
        int abertas = 0;
        for (auto* janela : orvessa::Formulario::FormulariosCarregados())
            abertas += janela->Name() == QLatin1String("fSobre");
        QCOMPARE(abertas, 1);
        QVERIFY(encerramentos_.isEmpty());
        // Unloads the open forms, so the about box does not carry over into later slots.
        DescarregarFormularios(false);
    }

    void abrirPeloDialogoReal()
    {
        // No answerer: the real file dialog is shown and driven here.
        orvessa::Dialogos::DefinirRespostaArquivos(nullptr);
        // The answerer was removed just above, so btnAcao(0) shows the real dialog and blocks in
        // its modal loop until the dialog closes.
        const QString origem = ambiente_->EscreverArquivo(QStringLiteral("real.srt"),
                                                          "1\n00:00:01,000 --> 00:00:02,000\nReal\n");
        // As a user would: once the dialog shows, pick the file and accept;
        // the folder loads in the background, so try again until it closes.
        // After 10 s give up and cancel, so the test fails instead of hanging.
        bool encontrado = false;
        // Ticks every 50 ms once started. Because the click blocks inside the dialog's modal loop,
        // these ticks are what drive the dialog.
        QTimer relogio;
        QElapsedTimer espera;
        espera.start();
        connect(&relogio, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* dialogo = qobject_cast<QFileDialog*>(modal);
            // After 10 s, any modal widget is closed, so the click returns and the QVERIFY below
            // fails instead of the run hanging.
            if (espera.elapsed() > 10000) {
                if (modal)
                    modal->close();
                return;
            }
            // Until the dialog is visible and its name field exists, a tick does nothing and the
            // next tick tries again.
            if (!dialogo || !dialogo->isVisible())
                return;
            auto* nome = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!nome)
                return;
            encontrado = true;
            // Typed as a full path, the name does not depend on the folder
            // the dialog is still reading.
            nome->setCompleter(nullptr);
            // With the completer removed, no suggestion popup is left over the dialog when accept
            // runs.
            nome->setText(origem);
            static_cast<QDialog*>(dialogo)->accept();
        });
        relogio.start(50);
        // Returns only once the dialog has closed, either accepted by the timer or shut at the
        // time limit.
        Janela()->btnAcao(0)->click();
        relogio.stop();
        QVERIFY(encontrado);
        QCOMPARE(Janela()->FlexGrid(0)->Celula(0, 2), QStringLiteral("Real"));
        // After opening, the folder of the chosen file is stored under section "Principal".
        QCOMPARE(plataforma::GetSetting(NomeProduto(), QStringLiteral("Principal"),
                                        QStringLiteral("Último arquivo aberto")),
                 ambiente_->Pasta());
    }
};

// Builds the application object and runs the private slots in declaration order, calling init
// before each slot and cleanup after it.
QTEST_MAIN(TestePrincipal)
#include "tst_principal.moc"
