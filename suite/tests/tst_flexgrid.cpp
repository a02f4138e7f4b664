// The grid: rows, marks, current row, editing and batched filling.
#include "suite/Tema.h"
#include "suite/USFlexGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolTip>

using namespace orvessa;

namespace {

// Builds one tab-separated row of three cells from i. For i = 3 it gives "30", "35" and "Texto 3",
// so column 0 holds i*10, column 1 holds i*10+5, and column 2 holds the text the tests look rows
// up by.
QString Linha(int i)
{
    return QStringLiteral("%1\t%2\tTexto %3").arg(i * 10).arg(i * 10 + 5).arg(i);
}

// Adds the three columns every test uses. The second argument is a width in twips (2000 for the
// first two, 9600 for the text), which colunasComLarguraEmTwips compares with the pixel width from
// TwipsParaPixelsX.
void Colunas(USFlexGrid& grade)
{
    grade.AdicionarColuna(QStringLiteral("Início"), 2000, 5);
    grade.AdicionarColuna(QStringLiteral("Final"), 2000, 5);
    grade.AdicionarColuna(QStringLiteral("Texto Original"), 9600, 5);
}

// Fills the grid inside a redraw-off batch. The views then get one model reset when redrawing is
// turned back on, instead of one rowsInserted per row, and cemMilLinhas counts exactly that.
void Preencher(USFlexGrid& grade, int total)
{
    grade.DefinirRedesenhar(false);
    for (int i = 0; i < total; ++i)
        grade.AdicionarLinha(Linha(i));
    grade.DefinirRedesenhar(true);
}

// Returns the viewport point at the middle of a row's vertical header section, halfway across the
// header's width. A click there toggles that row's mark.
QPoint PontoDaMarca(USFlexGrid& grade, int linha)
{
    QHeaderView* cabecalho = grade.verticalHeader();
    return QPoint(cabecalho->width() / 2,
                  cabecalho->sectionViewportPosition(linha) + cabecalho->sectionSize(linha) / 2);
}

}  // namespace

class TesteFlexGrid : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Test mode sends QStandardPaths to test locations, so the run does not touch the user's
        // real settings or data.
        QStandardPaths::setTestModeEnabled(true);
        // Loads translations onto the running application. The cast relies on the instance being a
        // QApplication, not a plain QCoreApplication.
        CarregarTraducoes(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    }

    // A hundred thousand rows must load as one batch and stay usable: cell reads, scrolling to the
    // last row and marking.
    void cemMilLinhas()
    {
        USFlexGrid grade;
        Colunas(grade);
        grade.resize(800, 500);
        grade.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grade));
        // The spies are attached after the window is shown, so only the fill and the calls after
        // it are counted.
        QSignalSpy inseridas(grade.Modelo(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reinicios(grade.Modelo(), &QAbstractItemModel::modelReset);

        Preencher(grade, 100000);
        // The counts below still show 100000 rows and a single reset after Atualizar and
        // LimparGrade(true). So with true, LimparGrade leaves the rows in place, while
        // LimparGrade(false) in inserirERemoverNaPosicao empties the grid.
        grade.Atualizar();
        grade.LimparGrade(true);
        QCOMPARE(inseridas.count(), 0);
        QCOMPARE(reinicios.count(), 1);
        QCOMPARE(grade.TotalLinhas(), 100000);
        QCOMPARE(grade.Modelo()->rowCount(), 100000);
        QCOMPARE(grade.verticalHeader()->count(), 100000);
        // A fixed resize mode on the rows gives the header no per-row size to compute across
        // 100000 sections.
        QCOMPARE(grade.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(grade.Celula(99999, 2), QStringLiteral("Texto 99999"));
        QCOMPARE(grade.Celula(99999, 0), QStringLiteral("999990"));
        // Out-of-range reads return an empty QString: row 100000 is one past the last row, and
        // column 7 is past the three columns.
        QCOMPARE(grade.Celula(100000, 0), QString());
        QCOMPARE(grade.Celula(0, 7), QString());

        grade.DefinirLinhaAtual(99999);
        QCOMPARE(grade.LinhaAtual(), 99999);
        QCoreApplication::processEvents();
        // After an event pass, the row under the middle of the viewport must be above 99000.
        // Setting the current row therefore also scrolls it into view.
        QVERIFY(grade.rowAt(grade.viewport()->height() / 2) > 99000);
        grade.DefinirMarcada(99998, true);
        QCOMPARE(grade.TotalMarcadas(), 1);
        QCoreApplication::processEvents();
    }

    void colunasComLarguraEmTwips()
    {
        USFlexGrid grade;
        Colunas(grade);
        QCOMPARE(grade.Modelo()->columnCount(), 3);
        QCOMPARE(grade.Modelo()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Texto Original"));
        // The section width is the twips width converted by TwipsParaPixelsX and rounded to whole
        // pixels.
        QCOMPARE(grade.horizontalHeader()->sectionSize(0), qRound(TwipsParaPixelsX(2000)));
        grade.AdicionarLinha(Linha(1));
        // Cells are expected to report left and vertically centred alignment through
        // TextAlignmentRole.
        QCOMPARE(Qt::Alignment(grade.Modelo()->data(grade.Modelo()->index(0, 0), Qt::TextAlignmentRole).toInt()),
                 Qt::AlignLeft | Qt::AlignVCenter);
        // LimparColunas removes only the columns. The rows and their cell texts remain, so Celula
        // still reads column 2 afterwards.
        grade.LimparColunas();
        QCOMPARE(grade.Modelo()->columnCount(), 0);
        QCOMPARE(grade.Celula(0, 2), QStringLiteral("Texto 1"));  // cells stay with their row
    }

    // A column that fits its content follows it: a longer time edited in
    // widens it, the caption is its least width, a batch is measured once
    // redrawing is on again.
    void colunaAjustadaSegueOConteudo()
    {
        USFlexGrid grade;
        Colunas(grade);
        // Column 0 is asked to fit its content before any row exists. Its width then comes from
        // the caption alone: at least the caption's advance, and below the 2000 twips it was
        // declared with.
        grade.AjustarAoConteudo(0);
        grade.resize(600, 300);
        grade.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grade));
        QHeaderView* cabecalho = grade.horizontalHeader();
        const int soTitulo = cabecalho->sectionSize(0);
        QVERIFY(soTitulo < qRound(TwipsParaPixelsX(2000)));
        QVERIFY(soTitulo >= cabecalho->fontMetrics().horizontalAdvance(QStringLiteral("Início")));

        Preencher(grade, 3);
        // QTRY_ is used because the refit can land only after queued events have been processed.
        QTRY_COMPARE(cabecalho->sectionSize(0), soTitulo);  // "0", "10", "20" are narrower than the caption
        grade.DefinirCelula(1, 0, QStringLiteral("00:00:01,000 00:00:01,000"));
        const int texto = grade.fontMetrics().horizontalAdvance(QStringLiteral("00:00:01,000 00:00:01,000"));
        // The edited text is measured with the grid's own font, and the section must grow past
        // that advance.
        QTRY_VERIFY(cabecalho->sectionSize(0) > texto);
        QVERIFY(cabecalho->sectionSize(1) == qRound(TwipsParaPixelsX(2000)));  // not asked to fit

        // While redrawing is off, the edit is not measured. Once redrawing is on again, the column
        // shrinks back to the caption width, so fitting narrows as well as widens.
        grade.DefinirRedesenhar(false);
        grade.DefinirCelula(1, 0, QStringLiteral("1"));
        grade.DefinirRedesenhar(true);
        QTRY_COMPARE(cabecalho->sectionSize(0), soTitulo);
    }

    // The tooltip over a cut text shows each subtitle line on a line of its
    // own, whole: the tip is as wide as the longer line and two lines high
    // (a label left to wrap broke "</i>" in two over three or four lines).
    void dicaMostraCadaLinhaInteira()
    {
        const QString primeira = QStringLiteral("- And so she be could are make.");
        const QString segunda = QStringLiteral("<i>- May when with did not will will...</i>");
        USFlexGrid grade;
        Colunas(grade);
        // The '|' inside the text cell separates the two subtitle lines that the tip must show one
        // per line.
        grade.AdicionarLinha(QStringLiteral("1\t2\t") + primeira + u'|' + segunda);
        grade.resize(420, 200);
        // Narrowing column 2 to 120 px cuts the text, so the view has a reason to offer a tip.
        grade.horizontalHeader()->resizeSection(2, 120);
        grade.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grade));
        const QRect celula = grade.visualRect(grade.model()->index(0, 2));
        // A ToolTip help event sent to the viewport at the cell's centre, with that point also
        // mapped to global coordinates, asks the view for the cell's tip without moving the mouse.
        QHelpEvent dica(QEvent::ToolTip, celula.center(), grade.viewport()->mapToGlobal(celula.center()));
        QApplication::sendEvent(grade.viewport(), &dica);
        QTRY_VERIFY(QToolTip::isVisible());
        QLabel* rotulo = nullptr;
        // Qt shows tooltips in a top-level QLabel with the object name "qtooltip_label". The
        // visible one is the tip just requested.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible())
                rotulo = qobject_cast<QLabel*>(w);
        QVERIFY(rotulo);
        const QFontMetrics medidas(rotulo->font());
        QVERIFY2(rotulo->contentsRect().width() >= medidas.horizontalAdvance(segunda),
                 qPrintable(QString::number(rotulo->contentsRect().width())));
        // Less than three line spacings means the two lines were laid out without wrapping.
        QVERIFY2(rotulo->contentsRect().height() < 3 * medidas.lineSpacing(),
                 qPrintable(QString::number(rotulo->contentsRect().height())));
        QVERIFY(!rotulo->text().contains(QLatin1String("<i>")));  // shown as text, not applied
        QToolTip::hideText();
    }

    void marcaPeloCabecalhoEPeloEspaco()
    {
        USFlexGrid grade;
        Colunas(grade);
        Preencher(grade, 20);
        grade.resize(700, 400);
        grade.show();
        grade.activateWindow();
        // The window must be active, not just exposed, because the keyboard part needs focus.
        QVERIFY(QTest::qWaitForWindowActive(&grade));
        QSignalSpy marcas(&grade, &USFlexGrid::MarcacaoAlterada);

        QWidget* cabecalho = grade.verticalHeader()->viewport();
        // One click on the header marks row 3. It emits MarcacaoAlterada with the row as its first
        // argument, sets the header's CheckStateRole, and gives that row's cells a BackgroundRole.
        // Unmarked row 4 has no background.
        QTest::mouseClick(cabecalho, Qt::LeftButton, {}, PontoDaMarca(grade, 3));
        QVERIFY(grade.Marcada(3));
        QCOMPARE(grade.TotalMarcadas(), 1);
        QCOMPARE(marcas.count(), 1);
        QCOMPARE(marcas.last().at(0).toInt(), 3);
        QCOMPARE(grade.Modelo()->headerData(3, Qt::Vertical, Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(grade.Modelo()->data(grade.Modelo()->index(3, 1), Qt::BackgroundRole).isValid());
        QVERIFY(!grade.Modelo()->data(grade.Modelo()->index(4, 1), Qt::BackgroundRole).isValid());
        // The click also makes it the current row.
        QCOMPARE(grade.LinhaAtual(), 3);

        QTest::mouseClick(cabecalho, Qt::LeftButton, {}, PontoDaMarca(grade, 3));
        QVERIFY(!grade.Marcada(3));
        QCOMPARE(marcas.count(), 2);
        // A quick pair of clicks is two clicks.
        QTest::mouseClick(cabecalho, Qt::LeftButton, {}, PontoDaMarca(grade, 8));
        // The single click and the double click together toggle the mark twice: row 8 ends
        // unmarked and the signal count rises from 2 to 4.
        QTest::mouseDClick(cabecalho, Qt::LeftButton, {}, PontoDaMarca(grade, 8));
        QVERIFY(!grade.Marcada(8));
        QCOMPARE(marcas.count(), 4);

        // Space toggles the mark of the current row, and it only reaches the grid if the grid has
        // keyboard focus.
        grade.setFocus();
        grade.DefinirLinhaAtual(5);
        QTest::keyClick(&grade, Qt::Key_Space);
        QVERIFY(grade.Marcada(5));
        QCOMPARE(marcas.last().at(0).toInt(), 5);
        QTest::keyClick(&grade, Qt::Key_Space);
        QVERIFY(!grade.Marcada(5));
        QCOMPARE(grade.TotalMarcadas(), 0);

        // Setting the value a row already has is no change.
        const int antes = marcas.count();
        grade.DefinirMarcada(7, false);
        QCOMPARE(marcas.count(), antes);
        grade.DefinirMarcada(7, true);
        QCOMPARE(marcas.count(), antes + 1);
        // Row 50 does not exist among the 20 rows, so the call is ignored without a signal, and
        // only row 7 stays marked.
        grade.DefinirMarcada(50, true);  // no such row
        QCOMPARE(marcas.count(), antes + 1);
        QCOMPARE(grade.TotalMarcadas(), 1);
    }

    void linhaAtualAvisaSoQuandoMuda()
    {
        USFlexGrid grade;
        Colunas(grade);
        Preencher(grade, 10);
        // Rows exist, but no row is current until one is set.
        QCOMPARE(grade.LinhaAtual(), -1);
        grade.resize(700, 400);
        grade.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grade));
        QSignalSpy linhas(&grade, &USFlexGrid::LinhaAtualAlterada);

        grade.DefinirLinhaAtual(7);
        QCOMPARE(grade.LinhaAtual(), 7);
        QCOMPARE(linhas.count(), 1);
        QCOMPARE(linhas.last().at(0).toInt(), 7);
        grade.DefinirLinhaAtual(7);
        // Setting the row that is already current emits nothing.
        QCOMPARE(linhas.count(), 1);
        grade.DefinirLinhaAtual(10);  // beyond the last row: ignored
        QCOMPARE(grade.LinhaAtual(), 7);
        QCOMPARE(linhas.count(), 1);

        // By the user.
        const QRect celula = grade.visualRect(grade.Modelo()->index(2, 2));
        // A click on a cell makes its row current and selects the whole row.
        QTest::mouseClick(grade.viewport(), Qt::LeftButton, {}, celula.center());
        QCOMPARE(grade.LinhaAtual(), 2);
        QCOMPARE(linhas.count(), 2);
        QCOMPARE(linhas.last().at(0).toInt(), 2);
        QVERIFY(grade.selectionModel()->isRowSelected(2, QModelIndex()));

        // -1 clears the current row, and the change is signalled with -1.
        grade.DefinirLinhaAtual(-1);
        QCOMPARE(grade.LinhaAtual(), -1);
        QCOMPARE(linhas.last().at(0).toInt(), -1);
    }

    void inserirERemoverNaPosicao()
    {
        USFlexGrid grade;
        Colunas(grade);
        Preencher(grade, 5);
        grade.DefinirMarcada(3, true);
        grade.DefinirLinhaAtual(3);
        QSignalSpy linhas(&grade, &USFlexGrid::LinhaAtualAlterada);

        // AdicionarLinha returns the index the row took. Inserting at 2 pushes the old rows 2 to 4
        // down by one, so old row 3 becomes row 4 and carries its mark and its current status with
        // it.
        QCOMPARE(grade.AdicionarLinha(QStringLiteral("\t\t"), 2), 2);
        QCOMPARE(grade.TotalLinhas(), 6);
        QCOMPARE(grade.Celula(2, 2), QString());
        QCOMPARE(grade.Celula(3, 2), QStringLiteral("Texto 2"));
        QVERIFY(grade.Marcada(4));  // the mark moved with its row
        QVERIFY(!grade.Marcada(3));
        QCOMPARE(grade.LinhaAtual(), 4);  // so did the current row
        QCOMPARE(linhas.last().at(0).toInt(), 4);

        // An index past the end (99 with 6 rows) appends and returns 6. With no index the row also
        // appends, returning 7.
        QCOMPARE(grade.AdicionarLinha(QStringLiteral("a\tb\tfim"), 99), 6);
        QCOMPARE(grade.AdicionarLinha(QStringLiteral("x\ty\tfim2")), 7);
        QCOMPARE(grade.Celula(7, 2), QStringLiteral("fim2"));

        // Row 4 is the marked row (old row 3, "Texto 3"). Removing it drops the only mark, and the
        // row that held "Texto 4" moves up into index 4.
        grade.RemoverLinha(4);
        QCOMPARE(grade.TotalLinhas(), 7);
        QCOMPARE(grade.TotalMarcadas(), 0);
        QCOMPARE(grade.Celula(4, 2), QStringLiteral("Texto 4"));
        QVERIFY(grade.LinhaAtual() >= 0 && grade.LinhaAtual() < grade.TotalLinhas());
        // -1 and 7, which equals the count after the removal, are both out of range and change
        // nothing.
        grade.RemoverLinha(-1);
        grade.RemoverLinha(7);
        QCOMPARE(grade.TotalLinhas(), 7);

        // Clearing without keeping rows empties them, signals the current row as -1, and leaves
        // the three columns.
        grade.LimparGrade(false);
        QCOMPARE(grade.TotalLinhas(), 0);
        QCOMPARE(grade.LinhaAtual(), -1);
        QCOMPARE(linhas.last().at(0).toInt(), -1);
        QCOMPARE(grade.Modelo()->columnCount(), 3);
    }

    void edicaoComDuploClique()
    {
        USFlexGrid grade;
        Colunas(grade);
        Preencher(grade, 4);
        grade.resize(700, 400);
        grade.show();
        grade.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&grade));
        // CelulaAlterada carries the row and then the column of an edited cell.
        QSignalSpy celulas(grade.Modelo(), &ModeloGrade::CelulaAlterada);

        // A double click: the first click's press and release, then the
        // second press that the system reports as a double click.
        const QRect alvo = grade.visualRect(grade.Modelo()->index(1, 2));
        QTest::mouseClick(grade.viewport(), Qt::LeftButton, {}, alvo.center());
        QTest::mouseDClick(grade.viewport(), Qt::LeftButton, {}, alvo.center());
        QLineEdit* editor = nullptr;
        QTRY_VERIFY((editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())) != nullptr);
        QCOMPARE(editor->text(), QStringLiteral("Texto 1"));
        // Ctrl+A selects the editor's existing text, so the typed text replaces it rather than
        // being appended.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        // Markup typed into the editor is stored as literal text.
        QTest::keyClicks(editor, QStringLiteral("Ola, <i>mundo</i>"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor hands its text over once the key is processed.
        QTRY_COMPARE(grade.Celula(1, 2), QStringLiteral("Ola, <i>mundo</i>"));
        // The editor's commit produces exactly one change, for row 1 and column 2, and row 0 is
        // untouched.
        QCOMPARE(celulas.count(), 1);
        QCOMPARE(celulas.first().at(0).toInt(), 1);
        QCOMPARE(celulas.first().at(1).toInt(), 2);
        QCOMPARE(grade.Celula(0, 2), QStringLiteral("Texto 0"));
    }

    void redesenharDesligadoAgrupaAsMudancas()
    {
        USFlexGrid grade;
        Colunas(grade);
        Preencher(grade, 10);
        grade.DefinirLinhaAtual(6);
        QSignalSpy inseridas(grade.Modelo(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removidas(grade.Modelo(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy dados(grade.Modelo(), &QAbstractItemModel::dataChanged);
        QSignalSpy reinicios(grade.Modelo(), &QAbstractItemModel::modelReset);

        // Nothing to show: no reset.
        grade.DefinirRedesenhar(false);
        // Turning redrawing off and on with nothing changed in between emits no reset.
        grade.DefinirRedesenhar(true);
        QCOMPARE(reinicios.count(), 0);

        grade.DefinirRedesenhar(false);
        QVERIFY(!grade.Redesenhar());
        // Starting from 10 rows, one insert, one edit and one removal happen while redrawing is
        // off.
        grade.AdicionarLinha(QStringLiteral("\t\tnova"), 0);
        grade.DefinirCelula(1, 2, QStringLiteral("editada"));
        grade.RemoverLinha(9);
        // The counts are already right while the views wait.
        QCOMPARE(grade.TotalLinhas(), 10);
        QCOMPARE(grade.Celula(0, 2), QStringLiteral("nova"));
        // The model's rowCount already reads 10 (10 + 1 - 1) before the views are told anything.
        QCOMPARE(grade.Modelo()->rowCount(), 10);
        grade.DefinirRedesenhar(true);
        // None of the per-change signals are emitted; the whole batch reaches the views as one
        // modelReset.
        QCOMPARE(inseridas.count(), 0);
        QCOMPARE(removidas.count(), 0);
        QCOMPARE(dados.count(), 0);
        QCOMPARE(reinicios.count(), 1);
        QCOMPARE(grade.Celula(1, 2), QStringLiteral("editada"));
        // The current row stays at index 6 as a number. The insertion at row 0 while off did not
        // move it to 7, as an insertion with redrawing on does in inserirERemoverNaPosicao.
        QCOMPARE(grade.LinhaAtual(), 6);  // the current row survives the reset

        // A current row set while off is applied at the end; one beyond the
        // remaining rows falls back to the last.
        grade.DefinirRedesenhar(false);
        for (int i = 0; i < 5; ++i)
            grade.AdicionarLinha(Linha(100 + i));
        grade.DefinirLinhaAtual(13);
        QCOMPARE(grade.LinhaAtual(), 13);
        grade.DefinirRedesenhar(true);
        QCOMPARE(grade.LinhaAtual(), 13);
        QCOMPARE(grade.Celula(13, 2), QStringLiteral("Texto 103"));

        grade.DefinirRedesenhar(false);
        // Rows are removed from the top until 4 remain. The pending current row 13 is then past
        // the end and falls back to the last index, 3.
        while (grade.TotalLinhas() > 4)
            grade.RemoverLinha(0);
        grade.DefinirRedesenhar(true);
        QCOMPARE(grade.LinhaAtual(), 3);
        QCOMPARE(grade.Modelo()->rowCount(), 4);
    }
};

// QTEST_MAIN builds the application object and runs each private slot in declaration order.
QTEST_MAIN(TesteFlexGrid)
#include "tst_flexgrid.moc"
