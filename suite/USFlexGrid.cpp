/*
 * A flat table of strings for the suite's windows, on Qt's model/view. ModeloGrade stores each row
 * as a list of cells plus a mark, with column titles and alignment codes. USFlexGrid is a
 * QTableView that owns that model, forwards its calls to it, and shows each row's mark as a check
 * box in its vertical header (CabecalhoMarcas). Redrawing can be switched off for a batch: the
 * model then hides row changes from the view behind a frozen row count and sends one reset when it
 * is switched back on. The view keeps the current row through inserts, removals and resets,
 * announcing it only when it changes, and refits columns marked to fit their content once per
 * event-loop turn, or after a batch ends.
 */
#include "suite/USFlexGrid.h"

#include "suite/Tema.h"

#include <QColor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTimer>
#include <QToolTip>

#include <array>

namespace orvessa {

namespace {

// The suite's alignment numbers: 4/5/6 centre, left and right on the middle
// line (5 is what the windows pass); 1-3 the same on the top line, 7-9 on the
// bottom line; anything else left on the middle line.
Qt::Alignment Alinhamento(int codigo)
{
    switch (codigo) {
    case 1: return Qt::AlignLeft | Qt::AlignTop;
    case 2: return Qt::AlignHCenter | Qt::AlignTop;
    case 3: return Qt::AlignRight | Qt::AlignTop;
    case 4: return Qt::AlignHCenter | Qt::AlignVCenter;
    case 6: return Qt::AlignRight | Qt::AlignVCenter;
    case 7: return Qt::AlignLeft | Qt::AlignBottom;
    case 8: return Qt::AlignHCenter | Qt::AlignBottom;
    case 9: return Qt::AlignRight | Qt::AlignBottom;
    // Code 5, as well as 0, negative or any unlisted code, lands here.
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// One colour built on first call and shared by every marked row's background.
const QColor& TomMarcada()
{
    static const QColor tom(0xDC, 0xEA, 0xFA);  // the accent blue, much lighter
    return tom;
}

// DefinirCelula never pads a row to this many cells, and AdicionarColuna stops adding columns
// here.
constexpr int kMaxColunas = 1024;

}  // namespace

// ---------------------------------------------------------------- ModeloGrade

ModeloGrade::ModeloGrade(QObject* pai) : QAbstractTableModel(pai) {}

// While redrawing is off the view keeps getting the count frozen when it was switched off. With 50
// rows and 200 added in a batch, it still sees 50 until the reset.
int ModeloGrade::rowCount(const QModelIndex& pai) const
{
    // A flat table: no index has children.
    if (pai.isValid())
        return 0;
    return redesenhar_ ? static_cast<int>(linhas_.size()) : linhasAnunciadas_;
}

int ModeloGrade::columnCount(const QModelIndex& pai) const
{
    return pai.isValid() ? 0 : static_cast<int>(titulos_.size());
}

QVariant ModeloGrade::data(const QModelIndex& indice, int papel) const
{
    // After a batch removal the view may still ask for rows past the stored ones; they read as
    // empty until the reset.
    if (!indice.isValid() || indice.row() >= TotalLinhas())
        return QVariant();
    const Linha& linha = linhas_[static_cast<size_t>(indice.row())];
    switch (papel) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // A row may hold fewer cells than there are columns (a short tab line); missing cells read
        // as empty.
        return indice.column() < linha.celulas.size() ? linha.celulas.at(indice.column()) : QString();
    case Qt::TextAlignmentRole:
        return static_cast<int>(Alinhamento(
            indice.column() < static_cast<int>(alinhamentos_.size()) ? alinhamentos_[indice.column()] : 5));
    case Qt::BackgroundRole:
        // Marked rows are tinted; the others keep the view's own colours, alternating ones
        // included.
        return linha.marcada ? QVariant(TomMarcada()) : QVariant();
    default:
        return QVariant();
    }
}

bool ModeloGrade::setData(const QModelIndex& indice, const QVariant& valor, int papel)
{
    // Only the view's editor writes here; DefinirCelula does the storing, padding and signalling.
    if (!indice.isValid() || papel != Qt::EditRole || indice.row() >= TotalLinhas())
        return false;
    DefinirCelula(indice.row(), indice.column(), valor.toString());
    return true;
}

QVariant ModeloGrade::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    if (orientacao == Qt::Horizontal) {
        if (papel == Qt::DisplayRole && secao >= 0 && secao < titulos_.size())
            return titulos_.at(secao);
        // Titles are always left on the middle line, whatever the column's cell alignment.
        if (papel == Qt::TextAlignmentRole)
            return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant();
    }
    // The vertical header gets each row's mark as a check state; CabecalhoMarcas paints from
    // Marcada directly.
    if (papel == Qt::CheckStateRole && secao >= 0 && secao < TotalLinhas())
        return Marcada(secao) ? Qt::Checked : Qt::Unchecked;
    return QVariant();
}

Qt::ItemFlags ModeloGrade::flags(const QModelIndex& indice) const
{
    if (!indice.isValid())
        return Qt::NoItemFlags;
    // Every cell is editable; when editing starts depends on the triggers the view sets.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void ModeloGrade::DefinirRedesenhar(bool ligado)
{
    // A second call with the same value does nothing, so a repeated off cannot overwrite the
    // frozen count.
    if (ligado == redesenhar_)
        return;
    if (!ligado) {
        // The count the view was last told, returned by rowCount for the whole batch.
        linhasAnunciadas_ = TotalLinhas();
        pendente_ = false;
        redesenhar_ = false;
        return;
    }
    // Nothing changed during the batch, so the view's picture still holds and no reset is sent.
    if (!pendente_) {
        redesenhar_ = true;
        return;
    }
    // One reset for the whole batch instead of a signal per row.
    beginResetModel();
    redesenhar_ = true;
    pendente_ = false;
    endResetModel();
}

void ModeloGrade::AdicionarColuna(const QString& titulo, int alinhamento)
{
    if (titulos_.size() >= kMaxColunas)
        return;
    const int coluna = static_cast<int>(titulos_.size());
    // Column changes are announced in either redraw state.
    beginInsertColumns(QModelIndex(), coluna, coluna);
    titulos_ << titulo;
    alinhamentos_.push_back(alinhamento);
    endInsertColumns();
}

void ModeloGrade::LimparColunas()
{
    if (titulos_.isEmpty())
        return;
    // Rows keep their cells, so columns added later show the old text again.
    beginRemoveColumns(QModelIndex(), 0, static_cast<int>(titulos_.size()) - 1);
    titulos_.clear();
    alinhamentos_.clear();
    endRemoveColumns();
}

int ModeloGrade::AdicionarLinha(const QString& celulasTab, int posicao)
{
    // Cells separated by tabs, empty ones kept: "a\tb\t" gives three cells, the last empty.
    return AdicionarLinha(celulasTab.split(QLatin1Char('\t')), posicao);
}

int ModeloGrade::AdicionarLinha(QStringList celulas, int posicao)
{
    const int total = TotalLinhas();
    // Out-of-range positions append. With 5 rows, -1 or 9 both insert at 5 and return 5.
    const int linha = (posicao < 0 || posicao > total) ? total : posicao;
    Linha nova;
    nova.celulas = std::move(celulas);
    // While redrawing is off the view hears nothing; the reset that ends the batch covers every
    // change.
    if (redesenhar_)
        beginInsertRows(QModelIndex(), linha, linha);
    linhas_.insert(linhas_.begin() + linha, std::move(nova));
    if (redesenhar_)
        endInsertRows();
    else
        pendente_ = true;
    return linha;
}

void ModeloGrade::RemoverLinha(int linha)
{
    if (linha < 0 || linha >= TotalLinhas())
        return;
    if (redesenhar_)
        beginRemoveRows(QModelIndex(), linha, linha);
    // Keeps totalMarcadas_ in step with the marks, so counting them needs no scan.
    if (linhas_[static_cast<size_t>(linha)].marcada)
        --totalMarcadas_;
    linhas_.erase(linhas_.begin() + linha);
    if (redesenhar_)
        endRemoveRows();
    else
        pendente_ = true;
}

void ModeloGrade::Limpar()
{
    // Already empty: no reset is sent, so the current row is left alone.
    if (linhas_.empty())
        return;
    // In a batch the rows go at once; the view, still at its frozen count, learns of it at the
    // reset.
    if (!redesenhar_) {
        linhas_.clear();
        totalMarcadas_ = 0;
        pendente_ = true;
        return;
    }
    beginResetModel();
    linhas_.clear();
    // Also frees the vector's storage, which clear alone keeps.
    linhas_.shrink_to_fit();
    totalMarcadas_ = 0;
    endResetModel();
}

QString ModeloGrade::Celula(int linha, int coluna) const
{
    // Any out-of-range row or column reads as an empty string.
    if (linha < 0 || linha >= TotalLinhas() || coluna < 0)
        return QString();
    const QStringList& celulas = linhas_[static_cast<size_t>(linha)].celulas;
    return coluna < celulas.size() ? celulas.at(coluna) : QString();
}

void ModeloGrade::DefinirCelula(int linha, int coluna, const QString& texto)
{
    if (linha < 0 || linha >= TotalLinhas() || coluna < 0 || coluna >= kMaxColunas)
        return;
    QStringList& celulas = linhas_[static_cast<size_t>(linha)].celulas;
    // The same text again is dropped: no padding, no dataChanged, no CelulaAlterada, and so no
    // column refit.
    if (coluna < celulas.size() && celulas.at(coluna) == texto)
        return;
    // Pads a short row with empty cells; a 2-cell row written at column 4 gets empty cells 2 and
    // 3.
    while (celulas.size() <= coluna)
        celulas << QString();
    celulas[coluna] = texto;
    if (redesenhar_) {
        const QModelIndex i = index(linha, coluna);
        // A column past those defined has no valid index: the text is stored, but the view gets no
        // signal.
        if (i.isValid())
            emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
    } else {
        pendente_ = true;
    }
    // Sent in both redraw states, and also for columns the view does not show.
    emit CelulaAlterada(linha, coluna);
}

bool ModeloGrade::Marcada(int linha) const
{
    return linha >= 0 && linha < TotalLinhas() && linhas_[static_cast<size_t>(linha)].marcada;
}

void ModeloGrade::DefinirMarcada(int linha, bool marcada)
{
    if (linha < 0 || linha >= TotalLinhas())
        return;
    Linha& l = linhas_[static_cast<size_t>(linha)];
    // An unchanged mark sends nothing and leaves the count alone.
    if (l.marcada == marcada)
        return;
    l.marcada = marcada;
    totalMarcadas_ += marcada ? 1 : -1;
    if (redesenhar_) {
        // Repaints the row's check box in the header and, for the tint, every cell of the row.
        emit headerDataChanged(Qt::Vertical, linha, linha);
        if (!titulos_.isEmpty())
            emit dataChanged(index(linha, 0), index(linha, static_cast<int>(titulos_.size()) - 1),
                             {Qt::BackgroundRole});
    } else {
        pendente_ = true;
    }
    emit MarcacaoAlterada(linha);
}

// ---------------------------------------------------------------- row header

// The vertical header: one check box per row, the row's mark.
class CabecalhoMarcas : public QHeaderView {
public:
    explicit CabecalhoMarcas(USFlexGrid* grade) : QHeaderView(Qt::Vertical, grade), grade_(grade)
    {
        setObjectName(QStringLiteral("CabecalhoMarcas"));
        setSectionsClickable(true);
        setHighlightSections(false);
    }

protected:
    // Just wide enough for the style's check-box indicator plus 12 pixels of margin.
    QSize sizeHint() const override
    {
        const int lado = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
        return QSize(lado + 12, QHeaderView::sizeHint().height());
    }

    void paintSection(QPainter* p, const QRect& r, int secao) const override
    {
        p->save();
        // The section's normal background and frame, with the painter restored before the check
        // box is drawn on top.
        QHeaderView::paintSection(p, r, secao);
        p->restore();
        QStyleOptionButton opcao;
        opcao.initFrom(this);
        const int lado = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
        opcao.rect = QRect(0, 0, lado, lado);
        opcao.rect.moveCenter(r.center());
        // The state comes from the grid itself, not from headerData.
        opcao.state = QStyle::State_Enabled | (grade_->Marcada(secao) ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opcao, p, this);
    }

    // Toggles first, then lets the header do its own press handling.
    void mousePressEvent(QMouseEvent* e) override
    {
        Alternar(e);
        QHeaderView::mousePressEvent(e);
    }

    // The second click of a quick pair toggles again, as on any check box.
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        Alternar(e);
        QHeaderView::mouseDoubleClickEvent(e);
    }

private:
    void Alternar(QMouseEvent* e)
    {
        if (e->button() != Qt::LeftButton)
            return;
        // logicalIndexAt gives -1 below the last section; after a batch removal the header may
        // also show rows past the stored ones, hence both checks.
        const int linha = logicalIndexAt(e->position().toPoint());
        if (linha >= 0 && linha < grade_->TotalLinhas())
            grade_->DefinirMarcada(linha, !grade_->Marcada(linha));
    }

    USFlexGrid* grade_;
};

// ---------------------------------------------------------------- USFlexGrid

USFlexGrid::USFlexGrid(QWidget* pai) : QTableView(pai), modelo_(new ModeloGrade(this))
{
    // The custom header is installed first; setModel then hands the model to it.
    setVerticalHeader(new CabecalhoMarcas(this));
    setModel(modelo_);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts on a double-click or the platform's edit key, not on typing.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setAlternatingRowColors(true);
    setCornerButtonEnabled(false);
    // Tab moves focus out of the grid instead of between cells.
    setTabKeyNavigation(false);

    // Every row the same height: the view never measures 100,000 rows.
    QHeaderView* linhas = verticalHeader();
    linhas->setSectionResizeMode(QHeaderView::Fixed);
    linhas->setDefaultSectionSize(fontMetrics().height() + 8);
    linhas->setMinimumSectionSize(fontMetrics().height() + 2);
    QHeaderView* colunas = horizontalHeader();
    colunas->setSectionResizeMode(QHeaderView::Interactive);
    colunas->setHighlightSections(false);
    // The last column fills the width; AdicionarColuna and AjustarColunas leave its width alone.
    colunas->setStretchLastSection(true);
    colunas->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    connect(modelo_, &ModeloGrade::MarcacaoAlterada, this, &USFlexGrid::MarcacaoAlterada);
    // Columns that fit their content follow what the rows hold.
    auto todas = [this] { AgendarAjuste(0, modelo_->columnCount() - 1); };
    connect(modelo_, &QAbstractItemModel::modelReset, this, todas);
    connect(modelo_, &QAbstractItemModel::rowsInserted, this, todas);
    connect(modelo_, &QAbstractItemModel::rowsRemoved, this, todas);
    connect(modelo_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& de, const QModelIndex& ate, const QList<int>& papeis) {
                // Only text changes can change a width, so a mark's BackgroundRole change triggers
                // no refit; an empty role list stands for any role.
                if (papeis.isEmpty() || papeis.contains(Qt::DisplayRole))
                    AgendarAjuste(de.column(), ate.column());
            });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        // During an insert, removal or reset the view moves the current index itself; that is
        // settled once, when the change ends.
        if (emEstrutura_)
            return;
        // -2 means no pending row (-1 already means no current row); a real current index now
        // exists, so the pending one is dropped.
        linhaPendente_ = -2;
        VerificarLinhaAtual();
    });
    auto inicio = [this] { emEstrutura_ = true; };
    auto fim = [this] {
        emEstrutura_ = false;
        VerificarLinhaAtual();
    };
    connect(modelo_, &QAbstractItemModel::rowsAboutToBeInserted, this, inicio);
    connect(modelo_, &QAbstractItemModel::rowsAboutToBeRemoved, this, inicio);
    connect(modelo_, &QAbstractItemModel::rowsInserted, this, fim);
    connect(modelo_, &QAbstractItemModel::rowsRemoved, this, fim);
    connect(modelo_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // Taken before the view clears the current index during the reset.
        linhaAntesReset_ = LinhaAtual();
        emEstrutura_ = true;
    });
    // Connected after the view's own reset handling, which clears the
    // current index; the row is put back where it can be.
    connect(modelo_, &QAbstractItemModel::modelReset, this, [this] {
        emEstrutura_ = false;
        linhaPendente_ = -2;
        const int total = TotalLinhas();
        // Clamped to the new row count: row 40 before a reset that leaves 30 rows comes back as
        // row 29, and an empty grid leaves -1.
        const int linha = qMin(linhaAntesReset_, total - 1);
        if (linha >= 0 && modelo_->columnCount() > 0)
            selectionModel()->setCurrentIndex(modelo_->index(linha, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else if (linha >= 0)
            linhaPendente_ = linha;
        VerificarLinhaAtual();
    });
}

// Emits only on change, so the several checks around one insert or reset give at most one signal.
void USFlexGrid::VerificarLinhaAtual()
{
    const int linha = LinhaAtual();
    if (linha != linhaAtualAnunciada_) {
        linhaAtualAnunciada_ = linha;
        emit LinhaAtualAlterada(linha);
    }
}

int USFlexGrid::TotalLinhas() const
{
    return modelo_->TotalLinhas();
}

QString USFlexGrid::Celula(int linha, int coluna) const
{
    return modelo_->Celula(linha, coluna);
}

void USFlexGrid::DefinirCelula(int linha, int coluna, const QString& texto)
{
    modelo_->DefinirCelula(linha, coluna, texto);
}

int USFlexGrid::LinhaAtual() const
{
    const int total = TotalLinhas();
    // A pending row wins over the view's index; both are clamped, since rows may have gone since
    // they were set.
    if (linhaPendente_ != -2)
        return qMin(linhaPendente_, total - 1);
    const QModelIndex atual = currentIndex();
    if (!atual.isValid())
        return -1;
    return qMin(atual.row(), total - 1);
}

void USFlexGrid::DefinirLinhaAtual(int linha)
{
    // Rows past the stored count are ignored and the current row stays as it was.
    if (linha >= TotalLinhas())
        return;
    // Any negative row clears the current row and the selection.
    if (linha < 0) {
        linhaPendente_ = -2;
        selectionModel()->clear();
        VerificarLinhaAtual();
        return;
    }
    // Keeps the current column; with none (-1) it uses column 0.
    const int coluna = qMax(currentIndex().column(), 0);
    const QModelIndex alvo = modelo_->index(linha, coluna);
    if (!alvo.isValid()) {
        // Beyond what the view was told while redrawing is off: applied at
        // the reset that ends the batch.
        linhaPendente_ = linha;
        VerificarLinhaAtual();
        return;
    }
    linhaPendente_ = -2;
    selectionModel()->setCurrentIndex(alvo, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // No scrolling while redrawing is off.
    if (modelo_->Redesenhar())
        scrollTo(alvo);
    VerificarLinhaAtual();
}

bool USFlexGrid::Marcada(int linha) const
{
    return modelo_->Marcada(linha);
}

void USFlexGrid::DefinirMarcada(int linha, bool marcada)
{
    modelo_->DefinirMarcada(linha, marcada);
}

int USFlexGrid::TotalMarcadas() const
{
    return modelo_->TotalMarcadas();
}

void USFlexGrid::AdicionarColuna(const QString& titulo, double larguraTwips, int alinhamento)
{
    modelo_->AdicionarColuna(titulo, alinhamento);
    const int coluna = modelo_->columnCount() - 1;
    if (coluna < 0)
        return;
    larguras_.resize(coluna + 1, 0);
    // Converted with TwipsParaPixelsX; any positive width gives at least 1 pixel, and 0 or less
    // stores 0, leaving the header's default.
    larguras_[coluna] = larguraTwips > 0 ? qMax(1, qRound(TwipsParaPixelsX(larguraTwips))) : 0;
    // The last column fills the grid's width; the others keep their own.
    QHeaderView* cabecalho = horizontalHeader();
    // The column that was last until now has stopped stretching, so every stored width is applied
    // again to give it back its own.
    for (int c = 0; c <= coluna; ++c) {
        if (larguras_[c] > 0 && (c < coluna || !cabecalho->stretchLastSection()))
            cabecalho->resizeSection(c, larguras_[c]);
    }
}

void USFlexGrid::AjustarAoConteudo(int coluna)
{
    if (coluna < 0 || coluna >= modelo_->columnCount())
        return;
    // New entries start false; the column is fitted now and refitted as its text changes.
    ajustadas_.resize(size_t(modelo_->columnCount()), false);
    ajustadas_[size_t(coluna)] = true;
    AjustarColunas();
}

// Once per turn of the event loop, however many cells changed.
void USFlexGrid::AgendarAjuste(int primeira, int ultima)
{
    // One timer at a time: a change while it waits is covered, since AjustarColunas refits every
    // marked column.
    if (ajustePendente_)
        return;
    bool afetada = false;
    // Only columns marked by AjustarAoConteudo count; indices past ajustadas_ are skipped.
    for (int c = qMax(primeira, 0); c <= ultima && c < int(ajustadas_.size()); ++c)
        afetada = afetada || ajustadas_[size_t(c)];
    if (!afetada)
        return;
    ajustePendente_ = true;
    QTimer::singleShot(0, this, [this] {
        ajustePendente_ = false;
        // A batch (an import, a removal) measures once, when it ends.
        if (!modelo_->Redesenhar()) {
            // Measured instead by DefinirRedesenhar when redrawing is switched back on.
            ajusteAoReligar_ = true;
            return;
        }
        AjustarColunas();
    });
}

// The widest text of the column, of the rows shown and of up to a thousand
// others spread over the grid, sized as its cell paints it.
int USFlexGrid::LarguraConteudo(int coluna) const
{
    const int total = TotalLinhas();
    if (total <= 0)
        return 0;
    std::vector<int> linhas;
    // rowAt gives -1 where there is no row; the top then falls back to row 0.
    const int primeiraVisivel = qMax(rowAt(0), 0);
    // When the viewport's bottom is past the last row, up to 100 rows after the first shown are
    // taken.
    const int ultimaVisivel = rowAt(viewport()->height()) < 0 ? qMin(total - 1, primeiraVisivel + 100)
                                                               : rowAt(viewport()->height());
    for (int l = primeiraVisivel; l <= ultimaVisivel && l < total; ++l)
        linhas.push_back(l);
    // About a thousand evenly spread rows: with 250,000 rows the step is 250 (rows 0, 250,
    // 500...); below 2,000 rows every row is taken.
    const int passo = qMax(1, total / 1000);
    for (int l = 0; l < total; l += passo)
        linhas.push_back(l);
    // The candidates are compared by their characters' advances (cached for
    // ASCII, as times and numbers are), a fraction of a shaped measure's
    // cost; the widest is then measured as its cell paints it.
    const QFontMetrics medidas(font());
    std::array<int, 128> avancos;
    avancos.fill(-1);
    auto largura = [&](const QString& texto) {
        int total = 0;
        for (const QChar c : texto) {
            const char16_t u = c.unicode();
            // Characters outside ASCII are measured each time, uncached.
            if (u >= avancos.size()) {
                total += medidas.horizontalAdvance(c);
                continue;
            }
            if (avancos[u] < 0)
                avancos[u] = medidas.horizontalAdvance(c);
            total += avancos[u];
        }
        return total;
    };
    int maisLarga = -1, maior = -1;
    for (int l : linhas) {
        const int w = largura(modelo_->Celula(l, coluna));
        // The strict comparison keeps the first of equally wide rows.
        if (w > maior) {
            maior = w;
            maisLarga = l;
        }
    }
    // Clamped to the rows the view was told of, so during a batch the row still has an index; with
    // no columns or no announced rows the width is 0.
    const QModelIndex indice = modelo_->index(qMin(maisLarga, modelo_->rowCount() - 1), coluna);
    if (!indice.isValid())
        return 0;
    QStyleOptionViewItem opcao;
    initViewItemOption(&opcao);
    // The delegate's hint counts padding as well as text; one pixel more for the grid line.
    return itemDelegateForIndex(indice)->sizeHint(opcao, indice).width() + (showGrid() ? 1 : 0);
}

void USFlexGrid::AjustarColunas()
{
    QHeaderView* cabecalho = horizontalHeader();
    const int ultima = modelo_->columnCount() - 1;
    for (int c = 0; c <= ultima && c < int(ajustadas_.size()); ++c) {
        if (!ajustadas_[size_t(c)] || (c == ultima && cabecalho->stretchLastSection()))
            continue;
        // Never narrower than the header's own hint for the column.
        const int largura = qMax(cabecalho->sectionSizeHint(c), LarguraConteudo(c));
        // Resizes only on a real difference, avoiding a needless relayout.
        if (largura > 0 && largura != cabecalho->sectionSize(c))
            cabecalho->resizeSection(c, largura);
    }
}

void USFlexGrid::LimparColunas()
{
    modelo_->LimparColunas();
    // Widths and fit marks go with the columns, so new columns start without them.
    larguras_.clear();
    ajustadas_.clear();
}

int USFlexGrid::AdicionarLinha(const QString& celulasTab, int posicao)
{
    return modelo_->AdicionarLinha(celulasTab, posicao);
}

int USFlexGrid::AdicionarLinha(QStringList celulas, int posicao)
{
    return modelo_->AdicionarLinha(std::move(celulas), posicao);
}

void USFlexGrid::RemoverLinha(int linha)
{
    modelo_->RemoverLinha(linha);
}

void USFlexGrid::LimparGrade(bool fimPreenchimento)
{
    // True keeps the rows and only returns the view to the top, as after a fill; false removes
    // every row.
    if (fimPreenchimento) {
        scrollToTop();
        return;
    }
    modelo_->Limpar();
}

void USFlexGrid::DefinirRedesenhar(bool ligado)
{
    if (ligado == modelo_->Redesenhar())
        return;
    // Painting stops before the batch and resumes only after the model's reset, so no half-applied
    // state is ever painted.
    if (!ligado)
        setUpdatesEnabled(false);
    modelo_->DefinirRedesenhar(ligado);
    if (ligado)
        setUpdatesEnabled(true);
    // Refits deferred during the batch run once, after the reset has shown the rows.
    if (ligado && ajusteAoReligar_) {
        ajusteAoReligar_ = false;
        AjustarColunas();
    }
}

bool USFlexGrid::Redesenhar() const
{
    return modelo_->Redesenhar();
}

void USFlexGrid::Atualizar()
{
    // Asks for a repaint of the cells and both headers; the model is not touched.
    viewport()->update();
    verticalHeader()->viewport()->update();
    horizontalHeader()->viewport()->update();
}

bool USFlexGrid::viewportEvent(QEvent* evento)
{
    // Only tooltips are handled here; every other event goes to the table view.
    if (evento->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(evento);
    auto* ajuda = static_cast<QHelpEvent*>(evento);
    // Off the cells indexAt gives an invalid index; the text is then empty and any tip is hidden.
    const QModelIndex indice = indexAt(ajuda->pos());
    const QRect celula = visualRect(indice);
    QStyleOptionViewItem opcao;
    initViewItemOption(&opcao);
    opcao.rect = celula;
    const QString texto = indice.isValid() ? modelo_->Celula(indice.row(), indice.column()) : QString();
    // A tip shows only when the text is cut off, that is, when the delegate wants more width than
    // the cell has.
    if (!texto.isEmpty() && itemDelegateForIndex(indice)->sizeHint(opcao, indice).width() > celula.width()) {
        // As plain text (a subtitle's tags are shown, not applied), one
        // subtitle line to a line, never wrapped: the tip's label would
        // otherwise break a line where it likes, a tag included.
        const QString linhas = texto.toHtmlEscaped().replace(QLatin1Char('|'), QLatin1String("<br>"));
        // Passing the cell's rectangle hides the tip once the mouse leaves that cell.
        QToolTip::showText(ajuda->globalPos(), QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(linhas),
                           viewport(), celula);
    } else {
        QToolTip::hideText();
    }
    // Consumed either way, so the default tip handling never runs.
    return true;
}

void USFlexGrid::keyPressEvent(QKeyEvent* evento)
{
    // Space marks or unmarks the current row.
    if (evento->key() == Qt::Key_Space && (evento->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        state() != QAbstractItemView::EditingState) {
        const int linha = LinhaAtual();
        // With no current row, Space goes on to the view's own handling.
        if (linha >= 0) {
            DefinirMarcada(linha, !Marcada(linha));
            evento->accept();
            return;
        }
    }
    QTableView::keyPressEvent(evento);
}

}  // namespace orvessa
