/*
 * Shows one warning balloon at a time beside a control and hides it when the user moves on.
 * BalaoAviso is a process-wide singleton. ExibirBalao replaces any balloon with a new JanelaBalao
 * parented to the anchor's window, and places it under the anchor or above it. OcultarBalao hides
 * the balloon and schedules its deletion. The window follows moves, resizes and hiding of its
 * anchor and that window through event filters, and it paints and masks itself from one path.
 * AplicarConvencao attaches a ConvencaoBalao to a text box once; typing, clicking, leaving the box
 * or focusing another box then hides the balloon.
 */
#include "suite/BalaoAviso.h"

#include "suite/Composicao.h"
#include "suite/TextoMarcado.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBitmap>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

namespace orvessa {

namespace {

// Also half the pointer's base: the triangle spans pontaX_ ± kPonta.
constexpr int kPonta = 10;   // height of the pointer
// Corner radius; the pointer's centre stays at least kRaio + kPonta = 16 px from either side, so
// its base never reaches a rounded corner.
constexpr int kRaio = 6;
// Padding inside the body on every side; the pointer's band adds kPonta to the top or the bottom.
constexpr int kMargem = 10;

// The popup itself: a rounded body with a pointer toward the anchor. It
// follows the anchor's window and goes away with the anchor. The window
// takes the balloon's outline as its shape, so nothing around the balloon
// shows whether or not the desktop blends translucent windows; where it
// does, the edges are also smoothed.
class JanelaBalao : public QWidget {
public:
    // Whether compositing is active is fixed here, choosing translucency and antialiasing for the
    // balloon's whole life.
    JanelaBalao(const QString& titulo, const QString& texto, QWidget* ancora, int icone, const QColor& fundo)
        : QWidget(ancora->window(), Qt::ToolTip | Qt::FramelessWindowHint), ancora_(ancora), fundo_(fundo),
          translucido_(ComposicaoAtiva())
    {
        setObjectName(QStringLiteral("BalaoAviso"));
        // Showing the balloon never takes activation from the control being edited.
        setAttribute(Qt::WA_ShowWithoutActivating);
        // Translucent only with compositing; otherwise the mask from Recortar alone trims the
        // window.
        setAttribute(Qt::WA_TranslucentBackground, translucido_);
        // A close() from eventFilter or from the anchor's destruction therefore deletes the
        // window.
        setAttribute(Qt::WA_DeleteOnClose);
        setFocusPolicy(Qt::NoFocus);

        auto* corpo = new QHBoxLayout;
        corpo->setSpacing(8);
        // icone 0 shows no icon, 1 information, 3 critical; any other value (2, say) shows the
        // warning icon.
        const QStyle::StandardPixmap padrao = icone == 1   ? QStyle::SP_MessageBoxInformation
                                              : icone == 3 ? QStyle::SP_MessageBoxCritical
                                                           : QStyle::SP_MessageBoxWarning;
        if (icone != 0) {
            auto* imagem = new QLabel(this);
            imagem->setObjectName(QStringLiteral("BalaoIcone"));
            imagem->setPixmap(style()->standardIcon(padrao).pixmap(24, 24));
            imagem->setAlignment(Qt::AlignTop);
            corpo->addWidget(imagem, 0, Qt::AlignTop);
        }
        auto* textos = new QVBoxLayout;
        textos->setSpacing(3);
        auto* rotuloTitulo = new QLabel(this);
        rotuloTitulo->setObjectName(QStringLiteral("BalaoTitulo"));
        rotuloTitulo->setTextFormat(Qt::PlainText);
        rotuloTitulo->setText(titulo);
        QFont negrito = rotuloTitulo->font();
        negrito.setBold(true);
        rotuloTitulo->setFont(negrito);
        auto* rotuloTexto = new QLabel(this);
        rotuloTexto->setObjectName(QStringLiteral("BalaoTexto"));
        rotuloTexto->setTextFormat(Qt::RichText);
        rotuloTexto->setText(TextoMarcadoParaHtml(texto));
        rotuloTexto->setWordWrap(true);
        // Caps the width so long text wraps instead of widening the balloon.
        rotuloTexto->setMaximumWidth(320);
        for (QLabel* r : {rotuloTitulo, rotuloTexto})
            r->setStyleSheet(QStringLiteral("color: #1E1E1E; background: transparent;"));
        textos->addWidget(rotuloTitulo);
        textos->addWidget(rotuloTexto);
        corpo->addLayout(textos, 1);

        auto* raiz = new QVBoxLayout(this);
        // Assumes the balloon opens below, with the pointer's band on top; Posicionar swaps the
        // band when it opens above.
        raiz->setContentsMargins(kMargem, kMargem + kPonta, kMargem, kMargem);
        raiz->addLayout(corpo);

        ancora->installEventFilter(this);
        // The window is watched too, so moving it repositions the balloon and hiding it closes the
        // balloon.
        ancora->window()->installEventFilter(this);
        connect(ancora, &QObject::destroyed, this, &QWidget::close);
    }

    QWidget* Ancora() const { return ancora_; }

    void Posicionar()
    {
        if (!ancora_)
            return;
        // Lays out first so width() and height() below are the final size.
        adjustSize();
        const QRect alvo(ancora_->mapToGlobal(QPoint(0, 0)), ancora_->size());
        // The tip points at the lower edge of the control, a little in from
        // its left; above it when there is no room below.
        pontaX_ = qMin(24, qMax(kRaio + kPonta, alvo.width() / 2));
        // The tip aims min(width/2, 24) px in from the anchor's left. A 100-px anchor gives
        // pontaX_ 24 and an origin at its left edge. A 20-px anchor gives pontaX_ 16 and an origin
        // 6 px left of it, with the tip over its centre.
        QPoint origem(alvo.left() + qMin(alvo.width() / 2, 24) - pontaX_, alvo.bottom() + 1);
        acima_ = false;
        if (QScreen* tela = ancora_->screen()) {
            const QRect area = tela->availableGeometry();
            // The height does not depend on the side, since either layout reserves kPonta once;
            // the height measured before the margins switch stays valid.
            if (origem.y() + height() > area.bottom() && alvo.top() - height() >= area.top()) {
                acima_ = true;
                origem.setY(alvo.top() - height());
            }
            // Keeps the balloon on screen horizontally; the qMax keeps the bounds ordered when the
            // balloon is wider than the area.
            origem.setX(qBound(area.left(), origem.x(), qMax(area.left(), area.right() - width())));
        }
        auto* raiz = static_cast<QVBoxLayout*>(layout());
        raiz->setContentsMargins(kMargem, kMargem + (acima_ ? 0 : kPonta), kMargem, kMargem + (acima_ ? kPonta : 0));
        move(origem);
        // Keep the tip over the anchor even when the popup was pushed aside.
        pontaX_ = qBound(kRaio + kPonta, alvo.left() + qMin(alvo.width() / 2, 24) - origem.x(), width() - kRaio - kPonta);
        // The mask is redone because the pointer may move while the size stays the same, and then
        // no resize event fires.
        Recortar();
        update();
    }

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        switch (evento->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            // A hidden balloon is not repositioned.
            if (isVisible())
                Posicionar();
            break;
        case QEvent::Hide:
            if (alvo == ancora_ || (ancora_ && alvo == ancora_->window()))
                close();
            break;
        default:
            break;
        }
        // Events are never consumed, so the anchor and its window still get them.
        return QWidget::eventFilter(alvo, evento);
    }

    void resizeEvent(QResizeEvent* evento) override
    {
        QWidget::resizeEvent(evento);
        Recortar();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Unblended edge pixels would show half-dark against the shape.
        p.setRenderHint(QPainter::Antialiasing, translucido_);
        Desenhar(p, QPen(QColor(0x76, 0x76, 0x76), 1), fundo_);
    }

private:
    // The body and its pointer, drawn with `contorno` and filled with `preenchimento`.
    void Desenhar(QPainter& p, const QPen& contorno, const QBrush& preenchimento) const
    {
        // The half-pixel inset centres the 1-px pen on pixel rows; the kPonta band on the
        // pointer's side is left for the triangle.
        const QRectF r = QRectF(rect()).adjusted(0.5, acima_ ? 0.5 : kPonta + 0.5, -0.5, acima_ ? -kPonta - 0.5 : -0.5);
        QPainterPath corpo;
        corpo.addRoundedRect(r, kRaio, kRaio);
        QPainterPath ponta;
        if (acima_) {
            // The base sits 1 px inside the body, so the union overlaps and no border line crosses
            // the pointer's base.
            ponta.moveTo(pontaX_ - kPonta, r.bottom() - 1);
            ponta.lineTo(pontaX_, rect().bottom() - 0.5);
            ponta.lineTo(pontaX_ + kPonta, r.bottom() - 1);
        } else {
            ponta.moveTo(pontaX_ - kPonta, r.top() + 1);
            ponta.lineTo(pontaX_, 0.5);
            ponta.lineTo(pontaX_ + kPonta, r.top() + 1);
        }
        ponta.closeSubpath();
        p.setPen(contorno);
        p.setBrush(preenchimento);
        // The union yields one outline for body and pointer.
        p.drawPath(corpo.united(ponta));
    }

    // The window's shape: exactly the pixels the balloon paints.
    void Recortar()
    {
        if (size().isEmpty())
            return;
        QBitmap forma(size());
        // Pixels left color0 fall outside the window; those drawn color1 with the same pen and
        // geometry make the mask match the painted balloon, border included.
        forma.fill(Qt::color0);
        {
            // The scope ends the painter before setMask reads the bitmap.
            QPainter p(&forma);
            Desenhar(p, QPen(Qt::color1, 1), Qt::color1);
        }
        setMask(forma);
    }

    QPointer<QWidget> ancora_;
    QColor fundo_;
    int pontaX_ = 20;
    bool acima_ = false;
    const bool translucido_;
};

// Follows the convention for one text box.
class ConvencaoBalao : public QObject {
public:
    // As a child of the box it is deleted with the box, and AplicarConvencao finds it by name.
    explicit ConvencaoBalao(QWidget* caixa) : QObject(caixa), caixa_(caixa)
    {
        setObjectName(QStringLiteral("ConvencaoBalao"));
        caixa->installEventFilter(this);
        // In scroll-area boxes, mouse presses arrive at the viewport, not at the box.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(caixa))
            area->viewport()->installEventFilter(this);
        auto ocultar = [] { BalaoAviso::Instancia().OcultarBalao(); };
        if (auto* linha = qobject_cast<QLineEdit*>(caixa))
            connect(linha, &QLineEdit::textChanged, this, ocultar);
        else if (auto* texto = qobject_cast<QPlainTextEdit*>(caixa))
            connect(texto, &QPlainTextEdit::textChanged, this, ocultar);
        else if (auto* rico = qobject_cast<QTextEdit*>(caixa))
            connect(rico, &QTextEdit::textChanged, this, ocultar);
        else if (auto* lista = qobject_cast<QComboBox*>(caixa))
            connect(lista, &QComboBox::currentTextChanged, this, ocultar);
    }

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        Q_UNUSED(alvo);
        BalaoAviso& balao = BalaoAviso::Instancia();
        switch (evento->type()) {
        case QEvent::FocusOut:
        case QEvent::MouseButtonPress:
            // Hides whatever balloon is shown, not only one anchored to this box.
            balao.OcultarBalao();
            break;
        case QEvent::FocusIn:
            // Focus coming into the box keeps only a balloon that points at this same box.
            if (balao.ControleBalao() != caixa_)
                balao.OcultarBalao();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget* caixa_;
};

}  // namespace

BalaoAviso& BalaoAviso::Instancia()
{
    // Created on the first call.
    static BalaoAviso instancia;
    return instancia;
}

void BalaoAviso::ExibirBalao(const QString& titulo, const QString& texto, QWidget* ancora, int icone,
                             int reservado, long corFundo, int reservado2)
{
    Q_UNUSED(reservado);
    Q_UNUSED(reservado2);
    // Any previous balloon is hidden first, even when this call then returns without showing one.
    OcultarBalao();
    // Requires a widget application; under a plain QCoreApplication nothing is shown.
    if (!ancora || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    auto* janela = new JanelaBalao(titulo, texto, ancora, icone, CorOle(corFundo));
    balao_ = janela;
    ancora_ = ancora;
    texto_ = texto;
    // Placed and masked before show, so the balloon first appears in place.
    janela->Posicionar();
    janela->show();
    janela->raise();
}

void BalaoAviso::OcultarBalao()
{
    if (balao_) {
        QWidget* janela = balao_;
        // Cleared before hiding, so a call reached while hiding finds nothing left to hide or
        // delete.
        balao_ = nullptr;
        janela->hide();
        // Deletion waits for the event loop, so a call from inside an event handler does not
        // destroy an object still on the call stack.
        janela->deleteLater();
    }
    ancora_ = nullptr;
    texto_.clear();
}

QWidget* BalaoAviso::ControleBalao() const
{
    // Returns the anchor only while a balloon is visible; TextoExibido follows the same rule.
    return Visivel() ? ancora_.data() : nullptr;
}

bool BalaoAviso::Visivel() const
{
    return balao_ && ancora_ && balao_->isVisible();
}

QString BalaoAviso::TextoExibido() const
{
    return Visivel() ? texto_ : QString();
}

void BalaoAviso::AplicarConvencao(QWidget* caixaTexto)
{
    // A direct child with that name means the box is already handled, so repeated calls attach
    // nothing more.
    if (!caixaTexto || caixaTexto->findChild<QObject*>(QStringLiteral("ConvencaoBalao"), Qt::FindDirectChildrenOnly))
        return;
    new ConvencaoBalao(caixaTexto);
}

}  // namespace orvessa
