/*
 * Implements the suite's skinned widgets as thin Qt subclasses that adapt Qt's behaviour to the
 * members windows call. Captions mirror into the window title, and Enter presses a focused button.
 * Check boxes signal clicks only from the user, and combo items carry keys and colours. Text boxes
 * read numbers, e-mail addresses and dates leniently. Progress is clamped, and marked-up labels
 * size themselves. Alpha images save as JPEG, and a timer drives a busy ring. The classes don't
 * call one another; USForm hands theming to AplicarTema, and USLabel renders through
 * TextoMarcadoParaHtml.
 */
#include "suite/Controles.h"

#include "suite/EnderecoEmail.h"
#include "suite/Tema.h"
#include "suite/TextoMarcado.h"

#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLayout>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTimerEvent>
#include <cmath>

namespace orvessa {

// ---------------------------------------------------------------- USForm

USForm::USForm(QWidget* pai) : QFrame(pai), titulo_(new QLabel(this))
{
    titulo_->setObjectName(QStringLiteral("USFormTitulo"));
    // Plain text, so a caption with < or & shows literally and is not read as HTML.
    titulo_->setTextFormat(Qt::PlainText);
    titulo_->setTextInteractionFlags(Qt::NoTextInteraction);
    auto* faixa = new QHBoxLayout(this);
    faixa->setContentsMargins(0, 0, 0, 0);
    faixa->addWidget(titulo_, 1);
    // The band keeps its hint height while the window grows.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Lets a style sheet paint this subclass's background and border.
    setAttribute(Qt::WA_StyledBackground);
}

QString USForm::Caption() const
{
    return titulo_->text();
}

void USForm::DefinirCaption(const QString& texto)
{
    titulo_->setText(texto);
    // An embedded form also sets its window's title; a form that is its own window shows the
    // caption only in its band.
    if (window() != this)
        window()->setWindowTitle(texto);
}

void USForm::AplicarTema()
{
    // An empty caption leaves the window's current title as it is.
    if (window() != this && !Caption().isEmpty())
        window()->setWindowTitle(Caption());
    orvessa::AplicarTema(window());
}

// ---------------------------------------------------------------- USButton

USButton::USButton(QWidget* pai) : QPushButton(pai)
{
    // Not auto-default: focusing it does not make it the dialog's default, and keyPressEvent
    // handles Enter itself.
    setAutoDefault(false);
}

USButton::USButton(const QString& caption, QWidget* pai) : QPushButton(caption, pai)
{
    setAutoDefault(false);
}

void USButton::keyPressEvent(QKeyEvent* evento)
{
    const int tecla = evento->key();
    // The keypad flag is masked out so keypad Enter counts; any other modifier, Ctrl+Enter for
    // one, falls through to Qt.
    if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) &&
        (evento->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // A held key presses once.
        if (!evento->isAutoRepeat() && isEnabled())
            click();
        // Accepted even when disabled or repeating, so this Enter never reaches the parent dialog.
        evento->accept();
        return;
    }
    QPushButton::keyPressEvent(evento);
}

void USButton::DefinirToolTipTitle(const QString& t)
{
    tituloDica_ = t;
    AtualizarDica();
}

void USButton::DefinirToolTipDescription(const QString& t)
{
    descricaoDica_ = t;
    AtualizarDica();
}

void USButton::AtualizarDica()
{
    QString dica;
    if (!tituloDica_.isEmpty())
        dica = QStringLiteral("<b>%1</b>").arg(tituloDica_.toHtmlEscaped());
    if (!descricaoDica_.isEmpty()) {
        if (!dica.isEmpty())
            dica += QStringLiteral("<br>");
        dica += descricaoDica_.toHtmlEscaped();
    }
    // white-space:pre keeps lines unwrapped and spaces intact. With both parts empty, the tooltip
    // is cleared.
    setToolTip(dica.isEmpty() ? QString() : QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(dica));
}

// ---------------------------------------------------------------- USCheckBox

USCheckBox::USCheckBox(QWidget* pai) : QCheckBox(pai)
{
    // clicked() comes from the user (mouse or Space), never from setChecked.
    connect(this, &QAbstractButton::clicked, this, &USCheckBox::Click);
}

void USCheckBox::DefinirValue(int v)
{
    // Any nonzero value checks the box: 2 and -1 both read back as Value 1. setChecked emits no
    // clicked(), so Click stays silent.
    setChecked(v != 0);
}

// ---------------------------------------------------------------- USComboBox

USComboBox::USComboBox(QWidget* pai) : QComboBox(pai)
{
    // The list paints its items as items of a view, so the skin's item
    // colours and an item's own text colour both apply (the default popup
    // draws them as menu entries and loses both under a style sheet).
    setItemDelegate(new QStyledItemDelegate(this));
}

void USComboBox::AdicionarItem(const QString& texto, const QString& chave, const QColor& cor)
{
    // The key goes into Qt::UserRole, where ChaveItem reads it.
    addItem(texto, chave);
    if (cor.isValid())
        setItemData(count() - 1, cor, Qt::ForegroundRole);
}

QString USComboBox::ChaveItem(int indice) const
{
    // An out-of-range index, including -1 for no selection, gives an empty string.
    if (indice < 0 || indice >= count())
        return QString();
    return itemData(indice, Qt::UserRole).toString();
}

int USComboBox::LocalizarItem(const QString& texto) const
{
    // Whole text, case-sensitive; gives the first match, or -1 when none.
    return findText(texto, Qt::MatchFixedString | Qt::MatchCaseSensitive);
}

// ---------------------------------------------------------------- USTextBox

USTextBox::USTextBox(QWidget* pai) : QLineEdit(pai) {}

double USTextBox::Valor() const
{
    const QString t = text().trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    // Tries the user's locale, then the C locale, then the leading number. For example, "12,5 kg"
    // fails both parses and reads as 12.5 below; "abc" gives 0.
    double v = QLocale().toDouble(t, &ok);
    if (ok)
        return v;
    v = QLocale::c().toDouble(t, &ok);
    if (ok)
        return v;
    // Like a numeric read of a typed text: the leading number, 0 when none.
    static const QRegularExpression inicio(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)"));
    const QRegularExpressionMatch m = inicio.match(t);
    if (!m.hasMatch())
        return 0.0;
    QString numero = m.captured(0);
    // The C locale reads only a dot as the decimal separator.
    numero.replace(QLatin1Char(','), QLatin1Char('.'));
    return QLocale::c().toDouble(numero);
}

bool USTextBox::EmailValido() const
{
    return EnderecoEmailValido(text());
}

bool USTextBox::DataValida() const
{
    static const QRegularExpression forma(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    const QString t = text().trimmed();
    // The shape test rejects forms like "1/2/2024"; QDate then rejects impossible days, so
    // "31/02/2024" gives false.
    if (!forma.match(t).hasMatch())
        return false;
    return QDate::fromString(t, QStringLiteral("dd/MM/yyyy")).isValid();
}

// ---------------------------------------------------------------- USTextBoxEx

USTextBoxEx::USTextBoxEx(QWidget* pai) : QPlainTextEdit(pai)
{
    // Tab moves focus instead of typing a tab character.
    setTabChangesFocus(true);
}

// ---------------------------------------------------------------- USOptionButton

USOptionButton::USOptionButton(QWidget* pai) : QRadioButton(pai) {}

// ---------------------------------------------------------------- USProgressBar

USProgressBar::USProgressBar(QWidget* pai) : QProgressBar(pai)
{
    setRange(0, 100);
    // Value starts at 0 in a 0..100 range, with no percentage text.
    setValue(0);
    setTextVisible(false);
}

void USProgressBar::DefinirValue(int v)
{
    // Clamped into the range: 150 sets 100, and -5 sets 0 for the default range.
    setValue(qBound(minimum(), v, maximum()));
}

void USProgressBar::DefinirMaximo(int m)
{
    // Qt resets a value that falls out of the new range; keep it at the end
    // instead. A maximum below the minimum would move the minimum.
    const int anterior = value();
    setMaximum(qMax(minimum(), m));
    // For example, value 80 with a new maximum of 50 becomes 50; a maximum of -10 with minimum 0
    // sets the maximum to 0.
    setValue(qBound(minimum(), anterior, maximum()));
}

// ---------------------------------------------------------------- USLabel

USLabel::USLabel(QWidget* pai) : QLabel(pai)
{
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

void USLabel::DefinirCaption(const QString& marcado)
{
    caption_ = marcado;
    // With either switch off, the caption is only stored.
    if (autoRedesenhar_ && autoAjustar_)
        Renderizar();
}

void USLabel::DefinirAutoRedesenhar(bool v)
{
    const bool antes = autoRedesenhar_ && autoAjustar_;
    autoRedesenhar_ = v;
    // Renders only when the combined state turns on. Re-enabling one switch while the other is off
    // does nothing; re-enabling the second renders once.
    if (!antes && autoRedesenhar_ && autoAjustar_)
        Renderizar();
}

void USLabel::DefinirAutoAjustar(bool v)
{
    const bool antes = autoRedesenhar_ && autoAjustar_;
    autoAjustar_ = v;
    if (!antes && autoRedesenhar_ && autoAjustar_)
        Renderizar();
}

void USLabel::Renderizar()
{
    const QString html = TextoMarcadoParaHtml(caption_);
    // An unchanged caption triggers no relayout or repaint.
    if (html != text())
        setText(html);
    // A free-standing label grows or shrinks to its wrapped text; inside a
    // layout the layout asks heightForWidth itself.
    QWidget* pai = parentWidget();
    // Free-standing means the parent's layout does not manage the label; a zero width gives no
    // wrap to measure.
    if (pai && !(pai->layout() && pai->layout()->indexOf(this) >= 0) && width() > 0) {
        const int altura = heightForWidth(width());
        if (altura > 0 && altura != height())
            resize(width(), altura);
    }
}

// ---------------------------------------------------------------- USAlphaImage

USAlphaImage::USAlphaImage(QWidget* pai) : QLabel(pai)
{
    setAlignment(Qt::AlignCenter);
}

bool USAlphaImage::CarregarImagem(const QString& caminho)
{
    if (caminho.isEmpty())
        return false;
    QImageReader leitor(caminho);
    // Applies the file's orientation metadata, so photos show upright.
    leitor.setAutoTransform(true);
    QImage lida = leitor.read();
    // An unreadable file or unknown format returns false and keeps the current image.
    if (lida.isNull())
        return false;
    DefinirImagem(lida);
    return true;
}

void USAlphaImage::DefinirImagem(const QImage& imagem)
{
    imagem_ = imagem;
    // A null image clears the pixmap.
    setPixmap(imagem.isNull() ? QPixmap() : QPixmap::fromImage(imagem));
}

bool USAlphaImage::SalvarJPG(const QString& caminho) const
{
    if (imagem_.isNull() || caminho.isEmpty())
        return false;
    // JPEG has no alpha: lay the image on white first.
    QImage opaca(imagem_.size(), QImage::Format_RGB32);
    // Painting composites over the white: a half-transparent black pixel becomes mid grey.
    opaca.fill(Qt::white);
    {
        QPainter p(&opaca);
        p.drawImage(0, 0, imagem_);
    }
    QImageWriter escritor(caminho, "jpg");
    escritor.setQuality(90);
    // False when the writer fails, for example on an unwritable path.
    return escritor.write(opaca);
}

// ------------------------------------------------------------ USAnimatedImage

USAnimatedImage::USAnimatedImage(QWidget* pai) : QWidget(pai)
{
    // Stays at its 32×32 hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

namespace {
constexpr int kPontosAnimacao = 12;
constexpr int kQuadroMs = 80;
}  // namespace

// Runs only while visible, so a hidden animation costs nothing.
void USAnimatedImage::showEvent(QShowEvent* evento)
{
    QWidget::showEvent(evento);
    // relogio_ is 0 when no timer runs; the check stops a repeated show from starting a second
    // one.
    if (!relogio_)
        relogio_ = startTimer(kQuadroMs);
}

void USAnimatedImage::hideEvent(QHideEvent* evento)
{
    if (relogio_)
        killTimer(relogio_);
    // Reset to 0 so the next show starts a timer again.
    relogio_ = 0;
    QWidget::hideEvent(evento);
}

void USAnimatedImage::timerEvent(QTimerEvent* evento)
{
    if (evento->timerId() != relogio_)
        return QWidget::timerEvent(evento);
    // Steps 0..11 every 80 ms, a full turn every 960 ms.
    quadro_ = (quadro_ + 1) % kPontosAnimacao;
    update();
}

void USAnimatedImage::paintEvent(QPaintEvent*)
{
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    const double lado = qMin(width(), height());
    const double raioPonto = lado / 10.0;
    // At 32×32: dot radius 3.2 and ring radius 16 - 3.2 - 1 = 11.8, so each dot stays 1 px inside
    // the widget.
    const double raio = lado / 2.0 - raioPonto - 1;
    pintor.translate(width() / 2.0, height() / 2.0);
    QColor cor = palette().color(QPalette::Highlight);
    for (int i = 0; i < kPontosAnimacao; ++i) {
        // The dot of the current frame is solid; the ones behind it fade.
        const int atras = (quadro_ - i + kPontosAnimacao) % kPontosAnimacao;
        // Alpha falls from 1.0 for the current dot to 0.2 for the dot 11 steps behind. With
        // quadro_ 3, dot 2 gets about 0.93 and dot 4 gets 0.2.
        cor.setAlphaF(1.0 - 0.8 * atras / double(kPontosAnimacao - 1));
        pintor.setPen(Qt::NoPen);
        pintor.setBrush(cor);
        // The -π/2 puts dot 0 at the top; since y grows downward, increasing i runs clockwise.
        const double angulo = 2 * M_PI * i / kPontosAnimacao - M_PI / 2;
        pintor.drawEllipse(QPointF(raio * std::cos(angulo), raio * std::sin(angulo)), raioPonto, raioPonto);
    }
}

// ---------------------------------------------------------------- USStatusBar

USStatusBar::USStatusBar(QWidget* pai) : QFrame(pai)
{
    setAttribute(Qt::WA_StyledBackground);
    // Fixed at 20 px tall whatever its contents.
    setFixedHeight(20);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

}  // namespace orvessa
