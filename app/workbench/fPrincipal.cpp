/*
 * Builds and drives the main window of a subtitle translator: two grids side by side, the original
 * rows in grid 0 and their translation in grid 1, with language pickers, two options, ten buttons
 * and a footer. Every button goes through btnAcao_Click, which checks the EmProcessamento and
 * EmTraducao flags and whether a subtitle is loaded before it dispatches. Import decodes the file
 * once, picks the MicroDVD or SubRip reader and fills both grids with the same rows, taking cached
 * translations when the off-line option is on. Export writes the translation grid and only then
 * stores original and translated text pairs in the cache. A translation run walks the rows and
 * yields to events after each one, so the stop button and edits still work; ConcluirTraducao then
 * reports how it ended.
 */
#include "app/workbench/fPrincipal.h"

#include "Versao.h"
#include "app/support/FContato.h"
#include "app/support/fSobre.h"
#include "app/workbench/nucleo/CacheTraducao.h"
#include "app/workbench/nucleo/Codificacao.h"
#include "app/workbench/nucleo/EscritaLegenda.h"
#include "app/workbench/nucleo/Formatos.h"
#include "app/workbench/Idiomas.h"
#include "app/workbench/nucleo/Traducao.h"
#include "app/workbench/modComum.h"
#include "app/workbench/modErros.h"
#include "app/workbench/nucleo/modMDVD.h"
#include "platform/Configuracoes.h"
#include "platform/ErroExecucao.h"
#include "platform/Texto.h"
#include "suite/Controles.h"
#include "suite/DialogoArquivo.h"
#include "suite/Dialogos.h"
#include "suite/USFlexGrid.h"
#include "suite/Utilitarios.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <exception>
#include <optional>
#include <vector>

namespace qeltrano {

namespace {

namespace Estilo = orvessa::EstiloMensagem;

// Section names for the settings store; the option values are kept under each checkbox's caption
// as the key, so changing a caption's text loses the value saved under the old one.
const QString kSecaoOpcoes = QStringLiteral("Opcões");
const QString kSecaoPrincipal = QStringLiteral("Principal");
const QString kUltimoAberto = QStringLiteral("Último arquivo aberto");
const QString kUltimoSalvo = QStringLiteral("Último arquivo salvo");

// Messages are HTML fragments shown in the product's message boxes or on the description line.
const QString kOcupado = QStringLiteral("<b>Atenção</b>: O aplicativo está ocupado. Por favor aguarde!");
const QString kAntesDeSalvar = QStringLiteral("<b>Atenção</b>: Antes de salvar, você deve abrir uma legenda.");
const QString kNenhumaLegenda = QStringLiteral(
    "<b>Atenção</b>: Nenhuma legenda selecionada. Clique no botão <b>Abrir</b> e selecione uma legenda.");
const QString kAguarde =
    QStringLiteral("<b>Atenção</b>: Aguarde o termino do processo antes de finalizar o aplicativo.");
const QString kErroImportar = QStringLiteral(
    "<b>Atenção</b>: Erro ao importar o arquivo. É possível que o arquivo de destino esteja sendo usado por outro "
    "processo.");
const QString kErroExportar = QStringLiteral(
    "<b>Atenção</b>: Erro ao exportar o arquivo. É possível que o arquivo de destino esteja sendo usado por outro "
    "processo.");
const QString kErroVerificar = QStringLiteral(
    "<b>Atenção</b>: Erro ao verificar o tipo de arquivo. É possível que o arquivo de destino esteja sendo usado por "
    "outro processo.");
const QString kDescricaoInicial = QStringLiteral(
    "Clique no botão <b>Iniciar Tradução</b> para iniciar o processo de tradução. Quando a tradução for finalizada, "
    "clique no botão <b>Salvar</b> para salvar a legenda traduzida.");
const QString kDescricaoImportada = QStringLiteral(
    "Clique no botão <b>Iniciar Tradução</b> para iniciar o processo de tradução. Você pode editar a legenda "
    "original clicando duas vezes nos campos <b>Início</b>, <b>Final</b> e <b>Texto Original</b>. Quando a "
    "tradução for finalizada, clique no botão <b>Salvar</b> para salvar a legenda traduzida.");
const QString kCancelada = QStringLiteral(
    "<b>Atenção</b>: Você optou por cancelar o processo de tradução. Para reiniciar, clique no botão <b>Iniciar "
    "Tradução</b>.");
const QString kConcluida = QStringLiteral(
    "<b>Parabéns</b>, a tradução foi concluída. Você pode efetuar ajustes clicando duas vezes no campo <b>Texto "
    "Traduzido</b>. Quando estiver tudo pronto, clique no botão <b>Salvar</b> para salvar a legenda traduzida.");
// How many of the rows asked for got no translation, and how to ask for
// them again; after a stop, that run asks for the rows not reached too.
QString TextoSemTraducao(int semTraducao, int pedidas, bool restamLinhas)
{
    // Worked example: 1 of 3 rows left untranslated with no rows remaining gives "1 de 3 linhas
    // ficou sem tradução e mantém o texto original ... Para traduzir somente essa linha". With 2
    // of 3 it gives "linhas ficaram", "mantêm" and "essas linhas".
    const QString quais = semTraducao == 1 ? QStringLiteral("essa linha") : QStringLiteral("essas linhas");
    // The third argument depends first on the number asked for: one row asked gives the singular
    // "linha ficou" whatever the count of failures.
    return QStringLiteral("%1 de %2 %3 sem tradução e %4 o texto original: o serviço de tradução não respondeu "
                          "ou não devolveu uma tradução. Para traduzir %5, marque a opção <b>Traduzir "
                          "apenas quando o texto original e o texto traduzido forem iguais</b> e clique "
                          "novamente no botão <b>Iniciar Tradução</b>.")
        .arg(semTraducao)
        .arg(pedidas)
        .arg(pedidas == 1 ? QStringLiteral("linha ficou")
                          : semTraducao == 1 ? QStringLiteral("linhas ficou") : QStringLiteral("linhas ficaram"))
        .arg(semTraducao == 1 ? QStringLiteral("mantém") : QStringLiteral("mantêm"))
        .arg(restamLinhas ? quais + QStringLiteral(" e as que a tradução não alcançou")
                          : QStringLiteral("somente ") + quais);
}
const QString kSemConexao = QStringLiteral(
    "<b>Atenção</b>: Não foi possível identificar uma conexão ativa com à Internet. Utilizamos um mecanismo de "
    "tradução on-line, portanto a legenda não deverá ser traduzida.<br><br>Deseja continuar?");
const QString kIniciar = QStringLiteral("&Iniciar Tradução");
const QString kInterromper = QStringLiteral("&Interromper Tradução");
const QString kDicaIniciar = QStringLiteral("Iniciar a tradução automática");
const QString kDicaInterromper = QStringLiteral("Interromper a tradução automática");

// Caption, tooltip title and tooltip description of one button. The position of each entry in
// kBotoes is the index btnAcao_Click switches on: 0 open, 1 save, 2–4 formatting, 5–6 rows, 7
// start or stop, 8 about, 9 contact. The busy and subtitle guards and the fonts set in CriarBotoes
// rely on that order.
struct Botao {
    const char* caption;
    const char* titulo;
    const char* descricao;
};

// Captions of the formatting and row buttons are short marks; the tooltips
// carry their meaning.
const Botao kBotoes[10] = {
    {"&Abrir", "Abrir", "Abrir uma legenda"},
    {"&Salvar", "Salvar", "Salvar a legenda atual"},
    {"N", "Formatação", "Formatar para negrito"},
    {"I", "Formatação", "Formatar para itálico"},
    {"S", "Formatação", "Formatar para sublinhado"},
    {"+ Li&nha", "Linhas", "Incluir uma linha em branco após a linha selecionada"},
    {"− Lin&has", "Linhas", "Excluir todas as linhas selecionadas"},
    {"&Iniciar Tradução", "Tradução", "Iniciar a tradução automática"},
    {"S&obre", "Sobre", "Informações gerais do aplicativo"},
    {"Fale &conosco", "Suporte", "Enviar uma mensagem para o suporte técnico"},
};

// Product name used as the settings root and as the title of every message box.
QString Produto()
{
    return NomeProduto();
}

orvessa::Utilitarios& Util()
{
    return orvessa::Utilitarios::Instancia();
}

// Runs pending events, so clicks and edits can be handled in the middle of an import or a run.
// Handlers may therefore re-enter this window, which is why the busy flags exist.
void DoEvents()
{
    QCoreApplication::processEvents();
}

// The run yields once per row so a click can stop it, but painting the
// window after every row costs more than translating the row. While it runs
// the window is painted about ten times a second (shaping the grids' text
// was a third of a run's time at 25): a timer turns painting on, the next
// yield paints, and the yield after that turns it off again. A slow request
// still lets the timer paint while it waits.
class PinturaEspacada {
public:
    // The window is held through a QPointer so the class does nothing once the window is gone.
    explicit PinturaEspacada(QWidget* janela) : janela_(janela)
    {
        // 100 ms between paints gives the ten frames a second named above.
        relogio_.setInterval(100);
        // The window is the connection's context, so the timer stops reaching the lambda if the
        // window is destroyed first.
        QObject::connect(&relogio_, &QTimer::timeout, janela, [this] {
            pendente_ = true;
            janela_->setUpdatesEnabled(true);
        });
        relogio_.start();
    }
    ~PinturaEspacada() { Concluir(); }

    // Call just before each yield. When painting is off, the timer has not fired since the last
    // paint, so nothing changes. When the timer has just fired, this yield is let through to paint
    // and the flag is cleared. On the following yield painting is switched off again.
    void AntesDeCeder()
    {
        if (!janela_ || !janela_->updatesEnabled())
            return;
        if (pendente_)
            pendente_ = false;
        else
            janela_->setUpdatesEnabled(false);
    }
    // Stops the timer and leaves painting on. The destructor calls it, so the window is never left
    // frozen.
    void Concluir()
    {
        relogio_.stop();
        if (janela_)
            janela_->setUpdatesEnabled(true);
    }

private:
    QPointer<QWidget> janela_;
    QTimer relogio_;
    // Starts true so the first yield of a run still paints.
    bool pendente_ = true;
};

// Set for as long as the object lives, whichever way the scope is left.
class Ocupado {
public:
    // The flag is a reference and must outlive the guard. Nesting two guards on one flag would
    // lower it when the inner one ends.
    explicit Ocupado(bool& sinal) : sinal_(sinal) { sinal_ = true; }
    ~Ocupado() { sinal_ = false; }
    Ocupado(const Ocupado&) = delete;
    Ocupado& operator=(const Ocupado&) = delete;

private:
    bool& sinal_;
};

// A grid never stays with its redrawing off, whatever ends the fill.
class RedesenharDesligado {
public:
    // The destructor turns redrawing back on even when the fill throws, because the grid was
    // turned off in the constructor.
    explicit RedesenharDesligado(orvessa::USFlexGrid* grade) : grade_(grade) { grade_->DefinirRedesenhar(false); }
    ~RedesenharDesligado() { grade_->DefinirRedesenhar(true); }
    RedesenharDesligado(const RedesenharDesligado&) = delete;
    RedesenharDesligado& operator=(const RedesenharDesligado&) = delete;

private:
    orvessa::USFlexGrid* grade_;
};

}  // namespace

// Also the key under which this option's value is saved and read.
QString fPrincipal::TextoOpcaoApenasIguais()
{
    return QStringLiteral("Traduzir apenas quando o texto original e o texto traduzido forem iguais");
}

QString fPrincipal::TextoOpcaoOffline()
{
    return QStringLiteral("Usar tradução off-line quando disponível");
}

// The window's name is passed to the base form; all controls exist once the constructor returns,
// before Form_Load runs.
fPrincipal::fPrincipal() : orvessa::Formulario(QStringLiteral("fPrincipal"))
{
    CriarControles();
}

void fPrincipal::CriarControles()
{
    // The title bar, the body and the status bar are stacked with no margin; only the body gets
    // padding and the stretch.
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    USForm1 = new orvessa::USForm(this);
    USForm1->setObjectName(QStringLiteral("USForm1"));
    raiz->addWidget(USForm1);

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(12, 10, 12, 8);
    corpo->setSpacing(8);
    raiz->addLayout(corpo, 1);
    corpo->addLayout(CriarIdiomasEOpcoes());
    corpo->addWidget(CriarGrades(), 1);
    corpo->addLayout(CriarBotoes());
    CriarRodape(corpo);

    USStatusBar1 = new orvessa::USStatusBar(this);
    raiz->addWidget(USStatusBar1);

    resize(1000, 680);
}

// Row i pairs the language picker i with option i: row 0 holds the source language and the "only
// when equal" option, row 1 the target language and the off-line option. chkOpcao(0) and
// chkOpcao(1) elsewhere depend on this order.
QLayout* fPrincipal::CriarIdiomasEOpcoes()
{
    auto* topo = new QGridLayout;
    topo->setHorizontalSpacing(10);
    topo->setVerticalSpacing(4);
    const char* rotulos[2] = {"Idioma de origem:", "Idioma de destino:"};
    for (int i = 0; i < 2; ++i) {
        auto* rotulo = new orvessa::USLabel(this);
        rotulo->DefinirCaption(QString::fromUtf8(rotulos[i]));
        idiomas_[i] = new orvessa::USComboBox(this);
        idiomas_[i]->setObjectName(QStringLiteral("USComboBoxX_%1").arg(i));
        idiomas_[i]->setMinimumWidth(200);
        topo->addWidget(rotulo, i, 0);
        topo->addWidget(idiomas_[i], i, 1);
        opcoes_[i] = new orvessa::USCheckBox(this);
        opcoes_[i]->setObjectName(QStringLiteral("chkOpcao_%1").arg(i));
        opcoes_[i]->DefinirLegenda(i == 0 ? TextoOpcaoApenasIguais() : TextoOpcaoOffline());
        topo->addWidget(opcoes_[i], i, 3);
        // The index is captured by value so one handler serves both checkboxes.
        connect(opcoes_[i], &orvessa::USCheckBox::Click, this, [this, i] { chkOpcao_Click(i); });
    }
    // Column 2 is an empty gap between the pickers and the options; column 4 takes the spare width
    // and keeps everything to the left.
    topo->setColumnMinimumWidth(2, 24);
    topo->setColumnStretch(4, 1);
    return topo;
}

// The two grids side by side.
QWidget* fPrincipal::CriarGrades()
{
    // The grids cannot be collapsed to nothing, so both stay visible and in step.
    auto* divisor = new QSplitter(Qt::Horizontal, this);
    divisor->setChildrenCollapsible(false);
    for (int i = 0; i < 2; ++i) {
        grades_[i] = new orvessa::USFlexGrid(divisor);
        grades_[i]->setObjectName(QStringLiteral("FlexGrid_%1").arg(i));
        divisor->addWidget(grades_[i]);
        // Marks and the current row are mirrored from whichever grid changed to the other one.
        connect(grades_[i], &orvessa::USFlexGrid::MarcacaoAlterada, this,
                [this, i](int linha) { SincronizarMarcacao(i, linha); });
        connect(grades_[i], &orvessa::USFlexGrid::LinhaAtualAlterada, this, [this, i](int) { SincronizarRolagem(i); });
    }
    // Equal proportions; the splitter scales them to the real width.
    divisor->setSizes({1, 1});
    return divisor;
}

QLayout* fPrincipal::CriarBotoes()
{
    auto* linhaBotoes = new QHBoxLayout;
    linhaBotoes->setSpacing(6);
    // Each button carries its index into btnAcao_Click.
    for (int i = 0; i < 10; ++i) {
        botoes_[i] = new orvessa::USButton(this);
        botoes_[i]->setObjectName(QStringLiteral("btnAcao_%1").arg(i));
        botoes_[i]->DefinirCaption(QString::fromUtf8(kBotoes[i].caption));
        botoes_[i]->DefinirToolTipTitle(QString::fromUtf8(kBotoes[i].titulo));
        botoes_[i]->DefinirToolTipDescription(QString::fromUtf8(kBotoes[i].descricao));
        connect(botoes_[i], &QPushButton::clicked, this, [this, i] { btnAcao_Click(i); });
    }
    // The formatting buttons show what they do.
    const std::array<void (QFont::*)(bool), 3> estilos{&QFont::setBold, &QFont::setItalic, &QFont::setUnderline};
    for (int i = 0; i < 3; ++i) {
        // Buttons 2, 3 and 4 are drawn in bold, italic and underline by calling the matching QFont
        // setter through the member pointer.
        QFont fonte = botoes_[2 + i]->font();
        (fonte.*estilos[i])(true);
        botoes_[2 + i]->setFont(fonte);
        botoes_[2 + i]->setFixedWidth(36);
    }
    // Buttons are placed in groups: file, formatting, rows, then a stretch before the translation,
    // about and contact buttons.
    for (int i : {0, 1})
        linhaBotoes->addWidget(botoes_[i]);
    linhaBotoes->addSpacing(12);
    for (int i : {2, 3, 4})
        linhaBotoes->addWidget(botoes_[i]);
    linhaBotoes->addSpacing(12);
    for (int i : {5, 6})
        linhaBotoes->addWidget(botoes_[i]);
    linhaBotoes->addStretch(1);
    linhaBotoes->addWidget(botoes_[7]);
    // Wide enough for both the start and the stop caption, so the row does not shift when the
    // caption swaps.
    botoes_[7]->setMinimumWidth(170);
    linhaBotoes->addWidget(botoes_[8]);
    linhaBotoes->addWidget(botoes_[9]);
    return linhaBotoes;
}

// The description line, the progress bar and the version line.
void fPrincipal::CriarRodape(QVBoxLayout* corpo)
{
    // Receives each stage's instructions and the run's final message; ConcluirTraducao reads its
    // caption back for the message box.
    lblDescription = new orvessa::USLabel(this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    lblDescription->setMinimumHeight(36);
    corpo->addWidget(lblDescription);

    USProgressBar1 = new orvessa::USProgressBar(this);
    USProgressBar1->setObjectName(QStringLiteral("USProgressBar1"));
    corpo->addWidget(USProgressBar1);

    lblST = new orvessa::USLabel(this);
    lblST->setObjectName(QStringLiteral("lblST"));
    corpo->addWidget(lblST, 0, Qt::AlignHCenter);
}

// Rebuilds grid indice's three columns. Only the text column's title differs between the two
// grids.
void fPrincipal::PrepararColunas(int indice)
{
    orvessa::USFlexGrid* grade = FlexGrid(indice);
    // Columns are cleared first so a second call does not add another three.
    grade->LimparColunas();
    grade->AdicionarColuna(QStringLiteral("Início"), 2000, 5);
    grade->AdicionarColuna(QStringLiteral("Final"), 2000, 5);
    grade->AdicionarColuna(indice == 0 ? QStringLiteral("Texto Original") : QStringLiteral("Texto Traduzido"), 9600,
                           5);
    // The times take what they need; the text keeps the rest of the width.
    grade->AjustarAoConteudo(0);
    grade->AjustarAoConteudo(1);
}

// Any exception while loading goes to TratarExcecao and the window still opens with what was set
// up before it.
void fPrincipal::Form_Load()
{
    try {
        DefinirIcone(this, QStringLiteral("EXEICON"), true);
        USForm1->DefinirCaption(ObterTituloVersao());
        for (int i = 0; i < 2; ++i) {
            // A missing setting comes back as an empty string.
            const QString valor = plataforma::GetSetting(Produto(), kSecaoOpcoes, chkOpcao(i)->Legenda(), QString());
            // Any non-zero integer counts as checked: "2" becomes 1, while "" and "abc" become 0.
            chkOpcao(i)->DefinirValue(valor.trimmed().toInt() != 0 ? 1 : 0);
        }
        // Fills both pickers; IdiomaOrigem and IdiomaDestino later read the key of the selected
        // item.
        CarregarIdiomas(USComboBoxX(0), USComboBoxX(1));
        // Empty grids show their columns from the start.
        PrepararColunas(0);
        PrepararColunas(1);
        lblDescription->DefinirCaption(kDescricaoInicial);
        ExibirVersao();
        USForm1->AplicarTema();
    } catch (...) {
        TratarExcecao(Name(), QStringLiteral("Form_Load"));
    }
}

// Writes the new Value under the option's caption, for Form_Load to read back. A failure is logged
// and ignored.
void fPrincipal::chkOpcao_Click(int Index)
{
    try {
        plataforma::SaveSetting(Produto(), kSecaoOpcoes, chkOpcao(Index)->Legenda(),
                                QString::number(chkOpcao(Index)->Value()));
    } catch (...) {
        RegistrarErroIgnorado(QStringLiteral("fPrincipal.chkOpcao_Click"));
    }
}

// Shows the full version on the footer line; a failure leaves the line empty and is only logged.
void fPrincipal::ExibirVersao()
{
    try {
        lblST->DefinirCaption(QStringLiteral("<b>Versão:</b> ") + VersaoCompleta());
    } catch (...) {
        RegistrarErroIgnorado(QStringLiteral("fPrincipal.ExibirVersao"));
    }
}

// Copies the mark of row linha from grid Index to the other grid.
void fPrincipal::SincronizarMarcacao(int Index, int linha)
{
    // While rows are being filled, exported or removed the grids change together and need no
    // mirroring.
    if (EmProcessamento)
        return;
    orvessa::USFlexGrid* outra = FlexGrid(1 - Index);
    // The range check covers grids of different lengths. The inequality test means that if setting
    // the mark raises the other grid's signal, the echo finds both marks equal and stops.
    if (linha >= 0 && linha < outra->TotalLinhas() && outra->Marcada(linha) != FlexGrid(Index)->Marcada(linha))
        outra->DefinirMarcada(linha, FlexGrid(Index)->Marcada(linha));
}

// Keeps both grids on the same row when the user moves in either one.
void fPrincipal::SincronizarRolagem(int Index)
{
    if (EmProcessamento)
        return;
    orvessa::USFlexGrid* outra = FlexGrid(1 - Index);
    const int linha = FlexGrid(Index)->LinhaAtual();
    // A row past the end of the other grid is not copied.
    if (outra->LinhaAtual() != linha && linha < outra->TotalLinhas())
        outra->DefinirLinhaAtual(linha);
}

// Refuses to close while a file is read or written or a run is active; setting cancelar keeps the
// window open.
void fPrincipal::Form_QueryUnload(bool& cancelar, int modo)
{
    Q_UNUSED(modo);
    try {
        if (EmProcessamento || EmTraducao) {
            Aviso(kAguarde, Estilo::Exclamacao);
            cancelar = true;
            return;
        }
        // Otherwise the other windows are unloaded before this one goes.
        DescarregarFormularios(false);
    } catch (...) {
        RegistrarErroIgnorado(QStringLiteral("fPrincipal.Form_QueryUnload"));
    }
}

// Releases the translation cache on every unload.
void fPrincipal::Form_Unload()
{
    // Cached pairs written by earlier saves were already stored by ExportarLegenda; nothing is
    // written here.
    CacheTraducao::Liberar();
    // The process ends when no window is left.
    if (EmExecucao()) {
        // Deferred by one event-loop turn so this window has left the loaded list before the list
        // is checked.
        QTimer::singleShot(0, qApp, [] {
            if (orvessa::Formulario::FormulariosCarregados().isEmpty())
                QCoreApplication::quit();
        });
    }
}

// Returns the key of the selected language, read fresh on each call.
QString fPrincipal::IdiomaOrigem() const
{
    return USComboBoxX(0)->ChaveItem(USComboBoxX(0)->IndiceSelecionado());
}

QString fPrincipal::IdiomaDestino() const
{
    return USComboBoxX(1)->ChaveItem(USComboBoxX(1)->IndiceSelecionado());
}

// The runtime's test: the bitwise And of the two row counts, so two grids of
// 1 and 2 rows count as no subtitle, as they always have.
bool fPrincipal::TemLegenda() const
{
    return (FlexGrid(0)->TotalLinhas() & FlexGrid(1)->TotalLinhas()) != 0;
}

// Both message helpers return the button the user chose, compared against orvessa::Resposta.
int fPrincipal::Aviso(const QString& texto, int estilo)
{
    return Util().CaixaMensagemAviso(texto, estilo, Produto());
}

int fPrincipal::Mensagem(const QString& texto, int estilo)
{
    return Util().CaixaMensagem(texto, estilo, Produto());
}

// ---- The dispatcher --------------------------------------------------------

void fPrincipal::btnAcao_Click(int Index)
{
    // Exceptions from any action end up in TratarExcecao, so one failed action does not take the
    // window down.
    try {
        // Button 7 passes the busy check so a running translation can always be stopped.
        if ((EmProcessamento || EmTraducao) && Index != 7) {
            Aviso(kOcupado, Estilo::Exclamacao);
            return;
        }
        // Save, formatting, row edits and translation need a loaded subtitle; open, about and
        // contact do not.
        if (Index >= 1 && Index <= 7 && !TemLegenda()) {
            Aviso(Index == 1 ? kAntesDeSalvar : kNenhumaLegenda, Estilo::Exclamacao);
            return;
        }
        switch (Index) {
        case 0: Abrir(); break;
        case 1: Salvar(); break;
        case 2: Formatar(QStringLiteral("<b>"), QStringLiteral("</b>")); break;
        case 3: Formatar(QStringLiteral("<i>"), QStringLiteral("</i>")); break;
        case 4: Formatar(QStringLiteral("<u>"), QStringLiteral("</u>")); break;
        case 5: IncluirLinha(); break;
        case 6: ExcluirLinhasMarcadas(); break;
        case 7: IniciarOuInterromperTraducao(); break;
        case 8: ExibirSobre(this); break;
        case 9: ExibirContato(this); break;
        default: break;
        }
    } catch (...) {
        TratarExcecao(Name(), QStringLiteral("btnAcao_Click(%1)").arg(Index));
    }
}

// The folder of the last opened file is offered first.
void fPrincipal::Abrir()
{
    orvessa::DialogoArquivo dialogo;
    // The last folder is read from the settings, empty the first time.
    dialogo.DiretorioInicial = plataforma::GetSetting(Produto(), kSecaoPrincipal, kUltimoAberto, QString());
    dialogo.OpcoesDialogo = orvessa::DialogoArquivo::OpcoesPadrao;
    dialogo.FiltroArquivos = QStringLiteral("Arquivos suportados (*.sub;*.srt)|*.sub;*.srt");
    dialogo.ExibirDialogo(orvessa::DialogoArquivo::Abrir, QStringLiteral("::. Abrir arquivo de legenda"), this);
    const QString escolhido = plataforma::Trim(dialogo.NomeArquivoEscolhido());
    if (!dialogo.DialogoCancelado() && !escolhido.isEmpty()) {
        // Only a real choice updates the saved folder, taken from what the dialog holds in
        // DiretorioInicial once it closes.
        plataforma::SaveSetting(Produto(), kSecaoPrincipal, kUltimoAberto, dialogo.DiretorioInicial);
        ImportarLegenda(escolhido);
    }
    // Lets the window repaint after the dialog before returning to the dispatcher.
    DoEvents();
}

// Saves the translation grid in the format the file was imported in.
void fPrincipal::Salvar()
{
    orvessa::DialogoArquivo dialogo;
    dialogo.DiretorioInicial = plataforma::GetSetting(Produto(), kSecaoPrincipal, kUltimoSalvo, QString());
    dialogo.OpcoesDialogo = orvessa::DialogoArquivo::OpcoesPadrao;
    // With no recognised format no filter is set and the dialog keeps its default.
    if (FormatoArquivo == QLatin1String(FormatoMDVD))
        dialogo.FiltroArquivos = QStringLiteral("MicroDVD Subtitles (*.sub)|*.sub");
    else if (FormatoArquivo == QLatin1String(FormatoSRT))
        dialogo.FiltroArquivos = QStringLiteral("SubRip Subtitles (*.srt)|*.srt");
    dialogo.ExibirDialogo(orvessa::DialogoArquivo::Salvar, QStringLiteral("::. Salvar arquivo de legenda"), this);
    const QString nome = plataforma::Trim(dialogo.NomeArquivoEscolhido());
    if (dialogo.DialogoCancelado() || nome.isEmpty())
        return;

    // The extension rule comes first, so the overwrite question is asked for
    // the file that will really be written.
    QString caminho = nome;
    // Case is ignored: "filme.SRT" is kept as it is, "filme" becomes "filme.srt", and "filme.txt"
    // becomes "filme.txt.srt".
    const QString extensao = nome.right(4).toLower();
    if (FormatoArquivo == QLatin1String(FormatoMDVD) && extensao != QLatin1String(".sub"))
        caminho = nome + QStringLiteral(".sub");
    else if (FormatoArquivo == QLatin1String(FormatoSRT) && extensao != QLatin1String(".srt"))
        caminho = nome + QStringLiteral(".srt");

    // Only an explicit Sim overwrites; the default answer is Não.
    if (Util().ArquivoExiste(caminho, 0) &&
        Aviso(QStringLiteral("<b>Atenção</b>: O arquivo de destino já existe, deseja substitui-lo?"), Estilo::PerguntaSimNaoPadraoNao) != orvessa::Resposta::Sim)
        return;
    if (!ExportarLegenda(caminho))
        return;
    // The folder and the success box come only after the file and the cache step both succeeded.
    plataforma::SaveSetting(Produto(), kSecaoPrincipal, kUltimoSalvo, dialogo.DiretorioInicial);
    Util().RegistrarPastaArquivo(QFileInfo(caminho).absolutePath());
    Mensagem(QStringLiteral("Arquivo salvo com sucesso."), Estilo::Informacao);
}

// Wraps the text cell of the current row in both grids with the given tags.
void fPrincipal::Formatar(const QString& abertura, const QString& fechamento)
{
    // Both grids need a current row, since both are changed.
    if (FlexGrid(0)->LinhaAtual() < 0 || FlexGrid(1)->LinhaAtual() < 0)
        return;
    for (int g = 0; g < 2; ++g) {
        orvessa::USFlexGrid* grade = FlexGrid(g);
        const int linha = grade->LinhaAtual();
        const QString texto = grade->Celula(linha, 2);
        // The text is wrapped only when it neither starts with the opening tag nor ends with the
        // closing one: "<b>oi" and "oi</b>" are both left alone, "oi" becomes "<b>oi</b>".
        if (texto.left(3) != abertura && texto.right(4) != fechamento)
            grade->DefinirCelula(linha, 2, abertura + texto + fechamento);
    }
}

// Adds an empty row after the current one in both grids, so their rows stay paired.
void fPrincipal::IncluirLinha()
{
    if (Mensagem(QStringLiteral("Deseja incluir uma linha em branco após a linha selecionada?"), Estilo::PerguntaSimNao) != orvessa::Resposta::Sim)
        return;
    for (int g = 0; g < 2; ++g)
        FlexGrid(g)->DefinirRedesenhar(false);
    // With no current row (-1) the empty row goes in at position 0.
    for (int g = 0; g < 2; ++g)
        FlexGrid(g)->AdicionarLinha(LinhaLegenda{}.Celulas(), FlexGrid(g)->LinhaAtual() + 1);
    for (int g = 0; g < 2; ++g)
        FlexGrid(g)->DefinirRedesenhar(true);
}

// Marks are read from grid 0 only; the same indexes are removed from grid 1, which keeps the two
// grids aligned.
void fPrincipal::ExcluirLinhasMarcadas()
{
    orvessa::USFlexGrid* original = FlexGrid(0);
    // At least one row must remain.
    if (original->TotalMarcadas() == original->TotalLinhas()) {
        Aviso(QStringLiteral("<b>Atenção</b>: Você não pode excluir todas as linhas da legenda."), Estilo::Exclamacao);
        return;
    }
    if (original->TotalMarcadas() == 0) {
        Aviso(QStringLiteral("<b>Atenção</b>: Nenhuma linha marcada para exclusão."), Estilo::Exclamacao);
        return;
    }
    if (Mensagem(QStringLiteral("Deseja remover as linhas selecionadas?"), Estilo::PerguntaSimNao) != orvessa::Resposta::Sim)
        return;
    for (int g = 0; g < 2; ++g)
        FlexGrid(g)->DefinirRedesenhar(false);
    // The count is re-read on each pass because rows shrink as they go.
    for (int i = 0; i < original->TotalLinhas(); ++i) {
        if (original->Marcada(i)) {
            FlexGrid(0)->RemoverLinha(i);
            FlexGrid(1)->RemoverLinha(i);
            // Stepping back rechecks the row that slid into this index. With 5 rows and rows 1 and
            // 2 marked, row 1 is removed and i drops to 0; i then becomes 1 and holds the old row
            // 2, which is removed in turn; the old row 3 is next.
            --i;
            const int atual = std::max(i, 0);
            FlexGrid(0)->DefinirLinhaAtual(atual);
            FlexGrid(1)->DefinirLinhaAtual(atual);
        }
    }
    for (int g = 0; g < 2; ++g)
        FlexGrid(g)->DefinirRedesenhar(true);
}

// ---- Import and grid fill --------------------------------------------------

void fPrincipal::ImportarLegenda(const QString& caminho)
{
    // Busy for the whole import, so buttons and grid syncing wait until the grids are full.
    Ocupado ocupado(EmProcessamento);
    // Lets the window paint before the file is read.
    DoEvents();
    try {
        if (!Util().ArquivoExiste(caminho, 0))
            return;
        // One read and one decode: detection and reader see the same lines.
        // The decoded file is gone before the grids fill.
        QString formato;
        Leitura leitura;
        {
            const TextoArquivo texto = LerLinhasArquivo(caminho);
            // A read failure is reported, and its format then counts as unrecognised, so the
            // format message follows.
            if (!texto.ok) {
                qWarning("ImportarLegenda: %s", qPrintable(texto.erro));
                Aviso(kErroVerificar, Estilo::Critico);
            }
            // The format must be MicroDVD or SubRip or the import ends with the detected name
            // shown.
            formato = texto.ok ? VerificarFormatoLinhas(texto.linhas) : FormatoNaoReconhecido();
            if (formato != QLatin1String(FormatoMDVD) && formato != QLatin1String(FormatoSRT)) {
                Aviso(QStringLiteral("<b>Atenção</b>: O arquivo está corrompido ou possui formato não suportado por "
                                     "esta versão do aplicativo.\r\n-\r\nFormato do arquivo: %1\r\nFormato "
                                     "suportado: mDVD (MicroDVD Subtitles)")
                          .arg(formato),
                      Estilo::Critico);
                return;
            }
            const auto respirar = [] { DoEvents(); };
            // The readers yield while they parse so the window stays responsive.
            leitura = formato == QLatin1String(FormatoMDVD) ? LerLinhasMDVD(texto.linhas, respirar)
                                                            : LerLinhasSRT(texto.linhas, respirar);
        }
        // A read that yields no subtitle is a failed import, not an empty one;
        // the grids keep what they held.
        if (!leitura.ok || leitura.linhas.isEmpty()) {
            QString mensagem = kErroImportar;
            // A known bad line is shown by number; otherwise an empty result says no subtitle was
            // found; any other reader error is only logged.
            if (leitura.linhaFalha > 0)
                mensagem += QStringLiteral("<br><br>Linha inválida: %1").arg(leitura.linhaFalha);
            else if (leitura.linhas.isEmpty())
                mensagem += QStringLiteral("<br><br>Nenhuma legenda encontrada no arquivo.");
            else if (!leitura.erro.isEmpty())
                qWarning("ImportarLegenda: %s", qPrintable(leitura.erro));
            Aviso(mensagem, Estilo::Critico);
            return;
        }
        // Only a complete fill changes the format the save writes and the caption.
        if (!PreencherGrade(std::move(leitura.linhas)))
            return;
        // Format and header are kept for Salvar and ExportarLegenda, which write them back.
        FormatoArquivo = formato;
        CabecalhoArquivo = std::move(leitura.cabecalho);
        USForm1->DefinirCaption(ObterTituloVersao() + QStringLiteral(" -> ") + caminho);
    } catch (const std::exception& e) {
        qWarning("ImportarLegenda: %s", e.what());
        Aviso(kErroImportar, Estilo::Critico);
    }
}

// Fills both grids from linhas and returns true only when both are complete. On failure both grids
// are empty and the error has already been shown.
bool fPrincipal::PreencherGrade(QList<LinhaLegenda> linhas)
{
    try {
        USProgressBar1->DefinirMaximo(100);
        const qsizetype total = linhas.size();
        // The cached translations are looked up before either grid changes:
        // a cache that fails leaves both grids as they were.
        std::vector<std::optional<QString>> guardadas;
        // Cached translations are used only when the off-line option is checked and a cache
        // connection exists.
        if (chkOpcao(1)->Value() > 0) {
            if (CacheTraducao* cache = CacheTraducao::Conexao()) {
                QStringList textos;
                textos.reserve(total);
                for (const LinhaLegenda& linha : linhas)
                    textos.append(linha.texto);
                guardadas = cache->BuscarTodos(textos, IdiomaOrigem(), IdiomaDestino());
            }
        }
        // Both grids hold the same cells: one list per row, shared by the two
        // until a cell of one is changed.
        std::vector<QStringList> celulas;
        celulas.reserve(size_t(total));
        // The texts move into the cells: nothing is copied or counted twice.
        for (LinhaLegenda& linha : linhas)
            celulas.push_back(QStringList{std::move(linha.inicio), std::move(linha.fim), std::move(linha.texto)});
        try {
            for (int g = 0; g < 2; ++g) {
                DoEvents();
                orvessa::USFlexGrid* grade = FlexGrid(g);
                grade->LimparGrade(false);
                PrepararColunas(g);
                grade->ReservarLinhas(int(total));
                RedesenharDesligado semRedesenhar(grade);
                int ultimo = -1;
                for (qsizetype r = 0; r < total; ++r) {
                    // Each grid takes a copy of the shared row, so grid 1 can change its text
                    // without touching grid 0.
                    QStringList linha = celulas[size_t(r)];
                    // Only a cached translation replaces the copy of the original.
                    if (g == 1 && !guardadas.empty()) {
                        const std::optional<QString>& guardada = guardadas[size_t(r)];
                        // guardadas holds one entry per row, in the order of linhas. An entry
                        // equal to the original changes nothing.
                        if (guardada && *guardada != linha.at(2))
                            linha[2] = *guardada;
                    }
                    grade->AdicionarLinha(std::move(linha));
                    // Percent done, rounded: with 3 rows the bar reads 33, 67 and then 100. It is
                    // set only when the value changes, so large files do not redraw it on every
                    // row.
                    const int valor = static_cast<int>(std::lround(double(r + 1) / double(total) * 100.0));
                    if (valor != ultimo) {
                        USProgressBar1->DefinirValue(valor);
                        ultimo = valor;
                    }
                }
                // Redrawing is turned on again before the grid refreshes, while the guard still
                // exists.
                grade->DefinirRedesenhar(true);
                grade->Atualizar();
                grade->LimparGrade(true);
            }
        } catch (...) {
            // Half a fill would leave grids of different lengths to save.
            for (int g = 0; g < 2; ++g)
                FlexGrid(g)->LimparGrade(false);
            // After clearing, the error goes on to the outer handlers below.
            throw;
        }
        lblDescription->DefinirCaption(kDescricaoImportada);
        USProgressBar1->DefinirValue(0);
        return true;
    } catch (const plataforma::ErroExecucao& e) {
        USProgressBar1->DefinirValue(0);
        TratarErro(Name(), QStringLiteral("PreencherGrade"), e.Numero(), e.Descricao(), e.Linha());
    } catch (const std::exception& e) {
        qWarning("PreencherGrade: %s", e.what());
        USProgressBar1->DefinirValue(0);
        Aviso(kErroImportar, Estilo::Critico);
    }
    return false;
}

// ---- Export ----------------------------------------------------------------

bool fPrincipal::ExportarLegenda(const QString& caminho)
{
    // Only the translation grid is written; the original grid is read only for the cache pairs.
    orvessa::USFlexGrid* original = FlexGrid(0);
    orvessa::USFlexGrid* traducao = FlexGrid(1);
    // The row count is taken once, before the write starts.
    const int total = traducao->TotalLinhas();
    QString erro;
    bool ok = false;
    {
        Ocupado ocupado(EmProcessamento);
        // A maximum of at least 1 keeps the bar valid for an empty grid.
        USProgressBar1->DefinirMaximo(std::max(total, 1));
        try {
            ok = EscreverLegenda(
                caminho, FormatoArquivo, total,
                [&](int r) {
                    // Each row is built on demand from the three cells of the translation grid.
                    return LinhaLegenda{traducao->Celula(r, 0), traducao->Celula(r, 1), traducao->Celula(r, 2)};
                },
                [&](int r) { USProgressBar1->DefinirValue(r + 1); }, &erro, CabecalhoArquivo);
        } catch (const std::exception& e) {
            // An exception from the writer is turned into the same error path as a false result.
            erro = QString::fromLocal8Bit(e.what());
        }
    }
    if (!ok) {
        qWarning("ExportarLegenda: %s", qPrintable(erro));
        Aviso(kErroExportar, Estilo::Critico);
        return false;
    }
    // The file is whole on disk before the cache is touched: a cache that
    // fails afterwards costs no edit. The store yields to no event, so the
    // busy flag may already be down; the handler then closes the window.
    try {
        if (CacheTraducao* cache = CacheTraducao::Conexao()) {
            // Each pair maps an original text to its translated text for the current language
            // pair.
            QList<QPair<QString, QString>> pares;
            pares.reserve(total);
            for (int r = 0; r < total; ++r)
                pares.append({original->Celula(r, 2), traducao->Celula(r, 2)});
            cache->GravarTodos(pares, IdiomaOrigem(), IdiomaDestino());
        }
    } catch (...) {
        TratarExcecao(Name(), QStringLiteral("ExportarLegenda"));
        return false;
    }
    return true;
}

// ---- Cache and translation -------------------------------------------------

QString fPrincipal::TraduzirTexto(const QString& texto, const QString& origem, const QString& destino,
                                  bool* traduzido)
{
    // The off-line flag is option 1; traduzido reports whether a translation came back.
    try {
        return qeltrano::TraduzirTexto(texto, origem, destino, chkOpcao(1)->Value() == 1, traduzido);
    } catch (...) {
        // On failure the row keeps the trimmed original and counts as untranslated.
        if (traduzido)
            *traduzido = false;
        TratarExcecao(Name(), QStringLiteral("TraduzirTexto"));
    }
    return plataforma::Trim(texto);
}

// ---- The translation run ---------------------------------------------------

void fPrincipal::IniciarOuInterromperTraducao()
{
    if (EmTraducao) {
        InterromperTraducao();
        return;
    }
    // The stop command passes the busy guard; a start while a file is read
    // or written would translate rows that are still being filled.
    if (EmProcessamento) {
        Aviso(kOcupado, Estilo::Exclamacao);
        return;
    }
    IniciarTraducao();
}

// Runs the translation over every row, filling grid 1 from grid 0's text.
void fPrincipal::IniciarTraducao()
{
    if (!TemLegenda()) {
        Aviso(kNenhumaLegenda, Estilo::Exclamacao);
        return;
    }
    // Without a connection the user is asked; only an explicit Não stops.
    if (!Util().ConexaoInternetAtiva() && Aviso(kSemConexao, Estilo::PerguntaSimNaoPadraoNao) == orvessa::Resposta::Nao)
        return;
    if (Mensagem(QStringLiteral("Deseja iniciar a tradução?"), Estilo::PerguntaSimNao) != orvessa::Resposta::Sim)
        return;

    lblDescription->DefinirCaption(
        QStringLiteral("O %1 está efetuando a tradução do arquivo selecionado. Clique no botão <b>Interromper "
                       "Tradução</b> para interromper o processo de tradução a qualquer momento.")
            .arg(Produto()));
    btnAcao(7)->DefinirCaption(kInterromper);
    btnAcao(7)->DefinirToolTipDescription(kDicaInterromper);
    // Returns before this point leave the flags and the button as they were.
    DefinirPonteiroTela(Ponteiro::SetaEAmpulheta);
    // However the run ends, the flags and the button come back; an error
    // then travels on to the dispatcher's trap.
    struct FimDaExecucao {
        fPrincipal* janela;
        // Runs on every exit of IniciarTraducao, after ConcluirTraducao, which still sees
        // TraducaoCancelada before it is cleared here.
        ~FimDaExecucao()
        {
            DefinirPonteiroTela(Ponteiro::Padrao);
            janela->EmTraducao = false;
            janela->TraducaoCancelada = false;
            janela->RestaurarBotaoTraducao();
        }
    } fim{this};
    // Set only after the guard exists, so the flag cannot stay up if anything below throws.
    EmTraducao = true;

    orvessa::USFlexGrid* original = FlexGrid(0);
    orvessa::USFlexGrid* traducao = FlexGrid(1);
    const int total = original->TotalLinhas();
    USProgressBar1->DefinirValue(0);
    // The bar runs from 0 to total - 1 and is set to the row index, so the last row fills it.
    USProgressBar1->DefinirMaximo(total - 1);

    // Rows with a text to translate that were asked for, and those of them
    // that got no translation.
    int pedidas = 0;
    int semTraducao = 0;
    int ultima = -1;
    {
        PinturaEspacada pintura(this);
        // The painting throttle lives only for the loop; its destructor turns painting back on
        // before the final message.
        for (int i = 0; i < total; ++i) {
            // Rows may have been removed by an edit while the loop yielded.
            if (i >= original->TotalLinhas())
                break;
            ultima = i;
            USProgressBar1->DefinirValue(i);
            original->DefinirLinhaAtual(i);
            traducao->DefinirLinhaAtual(i);
            const QString texto = original->Celula(i, 2);
            // A row a failed request left with its trimmed text counts as
            // untranslated, so a run with this option asks for it again.
            const bool pular = chkOpcao(0)->Value() == 1 && plataforma::Trim(QStringView(traducao->Celula(i, 2))) !=
                                                                plataforma::Trim(QStringView(texto));
            // The languages are read for each row: a change during the run
            // applies from the next row on.
            if (!pular) {
                // With option 0 checked, only rows whose trimmed translation still equals the
                // trimmed original are requested.
                bool traduzido = false;
                traducao->DefinirCelula(i, 2, TraduzirTexto(texto, IdiomaOrigem(), IdiomaDestino(), &traduzido));
                // Rows with blank text are still sent but are not counted as asked or
                // untranslated.
                if (!plataforma::Trim(QStringView(texto)).isEmpty()) {
                    ++pedidas;
                    semTraducao += traduzido ? 0 : 1;
                }
            }
            // Must come right before the yield so the throttle decides whether this yield paints.
            pintura.AntesDeCeder();
            DoEvents();
            // A stop is seen only after the current row's request has returned.
            if (TraducaoCancelada)
                break;
        }
    }
    // Rows remain when the loop stopped before the last row: stopped at row 4 of 10 gives 5 < 10,
    // so rows remain.
    ConcluirTraducao(semTraducao, pedidas, ultima + 1 < original->TotalLinhas());
}

// The run's last words. The window shows how the run ended (pointer,
// button, description line, progress bar, translated rows) before the box
// takes the user's eye: painting was spaced during the run and is let go
// and done here.
void fPrincipal::ConcluirTraducao(int semTraducao, int pedidas, bool restamLinhas)
{
    // Pointer and button are reset here as well as in FimDaExecucao, so the window looks finished
    // before the box opens.
    DefinirPonteiroTela(Ponteiro::Padrao);
    RestaurarBotaoTraducao();
    QString texto;
    int estilo = Estilo::Exclamacao;
    // A stop takes precedence; its message adds the untranslated count, including the rows the run
    // never reached.
    if (TraducaoCancelada) {
        texto = kCancelada;
        if (semTraducao > 0)
            texto += QStringLiteral("<br><br>") + TextoSemTraducao(semTraducao, pedidas, restamLinhas);
    } else if (semTraducao > 0) {
        texto = QStringLiteral("<b>Atenção</b>: A tradução terminou, mas ") +
                TextoSemTraducao(semTraducao, pedidas, false);
    } else {
        texto = kConcluida;
        estilo = Estilo::Informacao;
    }
    lblDescription->DefinirCaption(texto);
    // Paints now, since a modal box would otherwise cover a window that had not painted yet.
    repaint();
    // The box repeats the description line's own text.
    Aviso(lblDescription->Caption(), estilo);
}

void fPrincipal::RestaurarBotaoTraducao()
{
    btnAcao(7)->DefinirCaption(kIniciar);
    btnAcao(7)->DefinirToolTipDescription(kDicaIniciar);
}

// Asking first; the default answer keeps the run going.
void fPrincipal::InterromperTraducao()
{
    if (Mensagem(QStringLiteral("Deseja realmente interromper a tradução?"), Estilo::PerguntaSimNaoPadraoNao) != orvessa::Resposta::Sim)
        return;
    lblDescription->DefinirCaption(kDescricaoInicial);
    RestaurarBotaoTraducao();
    // Only raises the flag; the loop ends at its next check, and ConcluirTraducao then replaces
    // the description set here.
    TraducaoCancelada = true;
}

// ---- The single instance ---------------------------------------------------

namespace {
// Holds the single main window; the QPointer becomes null if the window is deleted, so
// FormPrincipal builds a new one.
QPointer<fPrincipal>& Instancia()
{
    static QPointer<fPrincipal> instancia;
    return instancia;
}
}  // namespace

// Creates the window on first use and returns the same one after that.
fPrincipal* FormPrincipal()
{
    if (!Instancia())
        Instancia() = new fPrincipal;
    return Instancia();
}

// Unloads and deletes the window if it exists; the pointer is null afterwards either way.
void LiberarFormPrincipal()
{
    if (Instancia()) {
        // Unload runs before delete so Form_QueryUnload and Form_Unload still see a whole window.
        Instancia()->Descarregar(true);
        delete Instancia().data();
    }
    Instancia() = nullptr;
}

}  // namespace qeltrano
