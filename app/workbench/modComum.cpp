/*
 * Shared helpers for every window: product name and version strings built from the Versao
 * constants, a process-wide running flag, the screen's override cursor, unloading all loaded
 * windows, showing a log file, Enter/Esc handling, cascaded centring and window icons. Several
 * helpers catch every exception and log it through RegistrarErroIgnorado rather than pass it on,
 * while CarregarPosicao hands only ErroExecucao to TratarErro and lets others through.
 * CarregarPosicao also resets the pointer through DefinirPonteiroTela, and DescarregarFormularios
 * can show the splash window once the other windows have unloaded.
 */
#include "app/workbench/modComum.h"

#include "Versao.h"
#include "app/workbench/FSplash.h"
#include "app/workbench/modErros.h"
#include "platform/ErroExecucao.h"
#include "platform/Processos.h"
#include "suite/Dialogos.h"
#include "suite/Controles.h"
#include "suite/Formulario.h"
#include "suite/Tema.h"
#include "suite/TextoMarcado.h"
#include "suite/Utilitarios.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>

namespace qeltrano {

QString NomeProduto()
{
    return QString::fromUtf8(versao::NomeProduto);
}

QString VersaoCompleta()
{
    // The revision is not padded here: 1, 0, 5 gives "1.0.5"; MontarTituloVersao pads it.
    return QStringLiteral("%1.%2.%3").arg(versao::Major).arg(versao::Minor).arg(versao::Revision);
}

QString MontarTituloVersao(const QString& produto, int major, int minor, int revision)
{
    // Field width 2, right-aligned and filled with '0': revision 5 becomes "05", while 12 and 123
    // stay as they are because the width is only a minimum.
    return QStringLiteral("%1 %2.%3.%4").arg(produto).arg(major).arg(minor).arg(revision, 2, 10, QLatin1Char('0'));
}

QString ObterTituloVersao()
{
    return MontarTituloVersao(NomeProduto(), versao::Major, versao::Minor, versao::Revision);
}

QString ObterNomeExecutavel()
{
    // Blanks are removed after normalising, so a two-word name yields one word with no separator.
    QString nome = orvessa::Utilitarios::Instancia().NormalizarTexto(NomeProduto());
    nome.remove(QLatin1Char(' '));
    return nome;
}

QString ObterImagemExecutavel()
{
#ifdef Q_OS_WIN
    return ObterNomeExecutavel() + QStringLiteral(".exe");
#else
    return ObterNomeExecutavel();
#endif
}

namespace {
// Starts false, so code that never calls DefinirEmExecucao sees the application as not running.
bool emExecucao = false;
}  // namespace

void DefinirEmExecucao(bool executando)
{
    emExecucao = executando;
}

bool EmExecucao()
{
    return emExecucao;
}

void DefinirPonteiroTela(int ponteiro)
{
    // Override cursors stack, so popping them all first makes one call replace the pointer
    // outright; Padrao, or any value other than the two named below, leaves the system cursor with
    // nothing pushed.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    if (ponteiro == Ponteiro::Ampulheta)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else if (ponteiro == Ponteiro::SetaEAmpulheta)
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

void DescarregarFormularios(bool exibirSplash)
{
    try {
        // A copy: unloading changes the collection.
        const QList<orvessa::Formulario*> carregados = orvessa::Formulario::FormulariosCarregados();
        // A QPointer turns null when an earlier window's unload destroyed this one, so the loop
        // skips it instead of calling into a deleted object.
        for (const QPointer<orvessa::Formulario> janela : carregados) {
            if (janela)
                janela->Descarregar();
        }
        // Checked after the loop, so the splash appears only once the others are gone, and it is
        // not shown again when already loaded.
        if (exibirSplash && !FormSplash()->Carregado())
            FormSplash()->show();
    } catch (...) {
        RegistrarErroIgnorado(QStringLiteral("DescarregarFormularios"));
    }
}

namespace {

bool EhCaixaTexto(QWidget* controle)
{
    return qobject_cast<QLineEdit*>(controle) || qobject_cast<QPlainTextEdit*>(controle) ||
           qobject_cast<QTextEdit*>(controle);
}

bool EhControleEntrada(QWidget* controle)
{
    return EhCaixaTexto(controle) || qobject_cast<QCheckBox*>(controle) || qobject_cast<QComboBox*>(controle) ||
           qobject_cast<QRadioButton*>(controle) || qobject_cast<QAbstractSpinBox*>(controle);
}

bool EhMultiLinha(QWidget* controle)
{
    // A MultiLine property set on the control overrides the class test, so a QLineEdit can count
    // as multi-line or a QTextEdit as not.
    const QVariant multi = controle->property("MultiLine");
    if (multi.isValid())
        return multi.toBool();
    return qobject_cast<QPlainTextEdit*>(controle) || qobject_cast<QTextEdit*>(controle);
}

}  // namespace

void VisualizarArquivoLog(const QString& caminho)
{
    // A blank path does nothing at all, and a file the desktop opened needs no fallback window.
    if (caminho.trimmed().isEmpty() || plataforma::AbrirComProgramaPadrao(caminho))
        return;
    // A log is a few lines; a runaway one is shown in part.
    constexpr qint64 kLimite = 4 * 1024 * 1024;
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        qWarning("VisualizarArquivoLog: %s: %s", qPrintable(caminho), qPrintable(arquivo.errorString()));
        orvessa::Utilitarios::Instancia().CaixaMensagemAviso(
            QStringLiteral("<b>Atenção</b>: Não foi possível abrir o arquivo de log ") +
                orvessa::EscaparTextoMarcado(caminho) + QStringLiteral("."),
            orvessa::EstiloMensagem::Exclamacao, NomeProduto());
        return;
    }
    // At most kLimite bytes are read, so a larger file shows only its start; the bytes are decoded
    // as UTF-8.
    orvessa::Dialogos::ExibirTexto(QString::fromUtf8(arquivo.read(kLimite)),
                                   NomeProduto() + QStringLiteral(" - Arquivo de log - ") +
                                       QFileInfo(caminho).fileName());
}

void TratarTecla(orvessa::Formulario* janela, int& codigo)
{
    try {
        // 13 is Enter and 27 is Esc; any other code is left as it is for the caller.
        if (!janela || (codigo != 13 && codigo != 27))
            return;
        QWidget* ativo = janela->focusWidget();
        if (!ativo)
            ativo = QApplication::focusWidget();
        if (!ativo || ativo->window() != janela->window())
            return;
        // An editable combo box hands focus to its line edit; judge the combo.
        if (auto* combo = qobject_cast<QComboBox*>(ativo->parentWidget()); combo && qobject_cast<QLineEdit*>(ativo))
            ativo = combo;
        // Text boxes tagged "Keep" and multi-line editors keep Enter and Esc for themselves, so
        // codigo stays unchanged.
        if (EhCaixaTexto(ativo) &&
            (ativo->property("Tag").toString() == QLatin1String("Keep") || EhMultiLinha(ativo)))
            return;
        if (!EhControleEntrada(ativo))
            return;
        if (codigo == 13) {
            // Enter becomes a posted Tab, moving focus to the next control when the event loop
            // delivers it; zeroing codigo keeps the caller from acting on the Enter too.
            QCoreApplication::postEvent(ativo, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
            codigo = 0;
            return;
        }
        // Esc moves back one control only when the control has a tab index above 0; at index 0 the
        // key is still swallowed.
        if (orvessa::Formulario::TabIndex(ativo) > 0)
            QCoreApplication::postEvent(ativo, new QKeyEvent(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier));
        codigo = 0;
    } catch (...) {
        RegistrarErroIgnorado(QStringLiteral("TratarTecla"));
    }
}

void CarregarPosicao(orvessa::Formulario* janela)
{
    try {
        if (!janela)
            return;
        QScreen* tela = janela->screen() ? janela->screen() : QGuiApplication::primaryScreen();
        if (!tela)
            return;
        const QRect area = tela->availableGeometry();
        const QRect geometriaTela = tela->geometry();

        // The window itself counts once, which the start value cancels.
        double x = -100, y = -100;
        bool contada = false;
        // Each loaded window of the same Name adds 100. Alone, the window ends at 0; with two
        // same-named windows loaded besides it, -100 + 300 = 200.
        for (orvessa::Formulario* outra : orvessa::Formulario::FormulariosCarregados()) {
            if (outra->Name() == janela->Name()) {
                x += 100;
                y += 100;
                contada = contada || outra == janela;
            }
        }
        // A window not yet in the loaded list still gets its own step, so its offset matches the
        // one it would have once loaded.
        if (!contada) {
            x += 100;
            y += 100;
        }

        // A minimised or maximised window keeps its place, but the pointer is
        // reset all the same.
        if (janela->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) {
            DefinirPonteiroTela(Ponteiro::Padrao);
            return;
        }
        // The frame size includes title bar and borders; before the window is shown it may be
        // invalid, so the client size is used.
        const QSize tamanho = janela->frameGeometry().size().isValid() ? janela->frameGeometry().size() : janela->size();
        const double larguraTela = orvessa::PixelsParaTwipsX(geometriaTela.width());
        const double larguraJanela = orvessa::PixelsParaTwipsX(tamanho.width());
        const double alturaJanela = orvessa::PixelsParaTwipsY(tamanho.height());
        // Distance from the screen's top to the bottom of the work area: vertically the window
        // centres above a bottom taskbar, while horizontally it centres on the full screen width.
        const double fundoArea = orvessa::PixelsParaTwipsY(area.bottom() + 1 - geometriaTela.top());
        // Centring and cascade are computed in twips, so the 100 step is in twips; the result is
        // converted back to pixels and offset from the screen's top-left corner.
        const double esquerda = (larguraTela - larguraJanela) / 2 + x;
        const double topo = (fundoArea - alturaJanela) / 2 + y;
        janela->move(geometriaTela.left() + qRound(orvessa::TwipsParaPixelsX(esquerda)),
                     geometriaTela.top() + qRound(orvessa::TwipsParaPixelsY(topo)));
        DefinirPonteiroTela(Ponteiro::Padrao);
    } catch (const plataforma::ErroExecucao& e) {
        TratarErro(QStringLiteral("modComum"), QStringLiteral("CarregarPosicao"), e.Numero(), e.Descricao(), e.Linha());
    }
}

void DefinirIcone(QWidget* janela, const QString& nome, bool tambemDono)
{
    try {
        if (!janela)
            return;
        QIcon icone;
        // Each size that has a resource is added and missing sizes are skipped, so a partial set
        // still makes an icon.
        for (const int lado : {16, 24, 32, 48, 64, 128, 256}) {
            const QString recurso = QStringLiteral(":/icones/%1-%2.png").arg(nome).arg(lado);
            if (QFile::exists(recurso))
                icone.addFile(recurso, QSize(lado, lado));
        }
        if (icone.isNull())
            return;  // a missing resource leaves the icon as it was
        if (tambemDono) {
            QWidget* dono = janela->window();
            // Climbs through parent windows until one has no parent: that top owner gets the icon.
            while (dono->parentWidget())
                dono = dono->parentWidget()->window();
            dono->setWindowIcon(icone);
        }
        janela->window()->setWindowIcon(icone);
    } catch (...) {
        RegistrarErroIgnorado(QStringLiteral("DefinirIcone"));
    }
}

}  // namespace qeltrano
