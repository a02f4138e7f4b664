/*
 * Routes every message box and text window through one process-wide state: each request is logged
 * first, then handed to an installed answerer if there is one, and otherwise shown as a real Qt
 * dialog. Style flags are decoded into buttons, an icon and a default button, and the clicked
 * button is mapped back to a numeric answer. Without a QApplication nothing is shown: the text
 * goes to stderr. File dialogs use only the logging and answerer half here.
 */
#include "suite/Dialogos.h"

#include "suite/Controles.h"
#include "suite/TextoMarcado.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

namespace orvessa {

namespace {

// Held once for the whole process; the recorded lists grow with every call until LimparRegistro
// empties them.
struct Estado {
    Dialogos::ResponderCaixa responderCaixa;
    Dialogos::ResponderArquivo responderArquivo;
    QList<CaixaExibida> caixas;
    QList<DialogoArquivoExibido> dialogos;
};

// A function-local static, so the state is built on first use by whichever caller comes first.
Estado& Seam()
{
    static Estado estado;
    return estado;
}

// Message-box flags: the low four bits choose the buttons, 16/32/48/64 the
// icon, 256/512 the default button.
struct Botao {
    QMessageBox::StandardButton padrao;
    int resposta;
};

// Only the low nibble counts; unknown values such as 0 or 6 fall back to a lone OK. The list order
// is the button order, and the default-button bits index into it.
QList<Botao> BotoesDoEstilo(int estilo)
{
    switch (estilo & 0xF) {
    case 1: return {{QMessageBox::Ok, 1}, {QMessageBox::Cancel, 2}};
    case 2: return {{QMessageBox::Abort, 3}, {QMessageBox::Retry, 4}, {QMessageBox::Ignore, 5}};
    case 3: return {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}, {QMessageBox::Cancel, 2}};
    case 4: return {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}};
    case 5: return {{QMessageBox::Retry, 4}, {QMessageBox::Cancel, 2}};
    default: return {{QMessageBox::Ok, 1}};
    }
}

// Masks bits 16 to 64; e.g. 84 (64+16+4) leaves 80, a Warning icon, while its Yes/No buttons come
// from the low nibble.
QMessageBox::Icon IconeDoEstilo(int estilo)
{
    switch (estilo & 0x70) {
    case 16: return QMessageBox::Critical;
    case 32: return QMessageBox::Question;
    case 48: return QMessageBox::Warning;
    case 64: return QMessageBox::Information;
    // 64 + 16: the windows pass it for yes/no warnings; shown as the exclamation.
    case 80: return QMessageBox::Warning;
    default: return QMessageBox::NoIcon;
    }
}

// The suite's marked-up Yes/No box may be closed without choosing (Esc or
// the window's close button): it then answers 2, neither Yes nor No, so a
// caller that only stops on No goes on and one that needs Yes does nothing.
constexpr int kFechadaSemBotao = 2;

// With fecharSemBotao set, Esc and the window's close button end the dialog through done(0) with
// no button clicked, and fechada tells MostrarCaixa to answer kFechadaSemBotao.
class CaixaSuite : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    bool fecharSemBotao = false;
    bool fechada = false;

protected:
    void keyPressEvent(QKeyEvent* evento) override
    {
        if (fecharSemBotao && evento->key() == Qt::Key_Escape) {
            fechada = true;
            done(0);
            return;
        }
        QMessageBox::keyPressEvent(evento);
    }
    void closeEvent(QCloseEvent* evento) override
    {
        if (fecharSemBotao) {
            fechada = true;
            evento->accept();
            done(0);
            return;
        }
        QMessageBox::closeEvent(evento);
    }
};

// The answer a box gives when it is closed without a button: Cancel where
// there is one, otherwise No, otherwise the single button.
int RespostaAoFechar(const QList<Botao>& botoes)
{
    for (const Botao& b : botoes)
        if (b.resposta == 2)
            return 2;
    for (const Botao& b : botoes)
        if (b.resposta == 7)
            return 7;
    // Every style's list is non-empty, so first() always has an element; e.g. Abort/Retry/Ignore
    // has neither Cancel nor No and answers 3.
    return botoes.first().resposta;
}

int RespostaPadrao(int estilo)
{
    const QList<Botao> botoes = BotoesDoEstilo(estilo);
    // Bits 256/512 give a zero-based index, and an index past the list picks the first button: 292
    // gives 1, No (7), while 768 on a Yes/No box gives 3 and falls back to Yes.
    const int indice = (estilo & 0x300) >> 8;
    return botoes.at(indice < botoes.size() ? indice : 0).resposta;
}

int MostrarCaixa(const QString& texto, Qt::TextFormat formato, int estilo, const QString& titulo, QWidget* pai,
                 bool suite)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // No desktop to show it on: the text still reaches the user.
        std::fprintf(stderr, "%s: %s\n", qPrintable(titulo), qPrintable(texto));
        return RespostaPadrao(estilo);
    }
    if (!pai)
        pai = QApplication::activeWindow();

    const QList<Botao> botoes = BotoesDoEstilo(estilo);
    // A QPointer, because the box can be destroyed while exec runs (its parent closing, say); it
    // then reads null and the close answer stands.
    QPointer<CaixaSuite> caixa = new CaixaSuite(pai);
    // Only the suite's marked-up Yes/No boxes (low nibble 4) close without a button; a plain
    // system box keeps Qt's escape handling.
    caixa->fecharSemBotao = suite && (estilo & 0xF) == 4;
    caixa->setObjectName(QStringLiteral("CaixaMensagem"));
    caixa->setWindowTitle(titulo);
    caixa->setIcon(IconeDoEstilo(estilo));
    caixa->setTextFormat(formato);
    caixa->setText(texto);
    caixa->setWindowModality(Qt::ApplicationModal);

    QList<QAbstractButton*> criados;
    for (const Botao& b : botoes)
        criados << caixa->addButton(b.padrao);
    const int indicePadrao = (estilo & 0x300) >> 8;
    if (auto* padrao = qobject_cast<QPushButton*>(criados.value(indicePadrao < criados.size() ? indicePadrao : 0)))
        caixa->setDefaultButton(padrao);
    // Esc on an ordinary box clicks this button, so a Yes/No box closed that way answers No (7)
    // and an OK/Cancel box answers Cancel (2).
    const int aoFechar = RespostaAoFechar(botoes);
    for (int i = 0; i < botoes.size(); ++i)
        if (botoes.at(i).resposta == aoFechar)
            caixa->setEscapeButton(criados.at(i));

    caixa->exec();
    // Starts at the close answer so that a box left without a recognised button still returns it.
    int resposta = aoFechar;
    if (caixa && caixa->fechada) {
        resposta = kFechadaSemBotao;
        delete caixa;
    } else if (caixa) {
        const int indice = criados.indexOf(caixa->clickedButton());
        if (indice >= 0)
            resposta = botoes.at(indice).resposta;
        delete caixa;
    }
    return resposta;
}

// Always answers Ok; without a QApplication the title and text are written to stderr instead.
int MostrarTexto(const QString& texto, const QString& titulo, QWidget* pai)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s:\n%s\n", qPrintable(titulo), qPrintable(texto));
        return Resposta::Ok;
    }
    if (!pai)
        pai = QApplication::activeWindow();
    QDialog janela(pai);
    janela.setObjectName(QStringLiteral("CaixaTexto"));
    janela.setWindowTitle(titulo);
    janela.setWindowModality(Qt::ApplicationModal);
    auto* conteudo = new QPlainTextEdit(&janela);
    conteudo->setObjectName(QStringLiteral("txtConteudo"));
    conteudo->setReadOnly(true);
    // A long line is folded, not left past the window's edge.
    conteudo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    conteudo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    conteudo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    conteudo->setPlainText(texto);
    auto* fechar = new USButton(QStringLiteral("&Fechar"), &janela);
    fechar->setMinimumWidth(96);
    QObject::connect(fechar, &QAbstractButton::clicked, &janela, &QDialog::accept);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch(1);
    rodape->addWidget(fechar);
    auto* raiz = new QVBoxLayout(&janela);
    raiz->addWidget(conteudo, 1);
    raiz->addLayout(rodape);
    janela.resize(680, 420);
    fechar->setFocus();
    janela.exec();
    return Resposta::Ok;
}

}  // namespace

void Dialogos::DefinirRespostaCaixas(ResponderCaixa responder)
{
    Seam().responderCaixa = std::move(responder);
}

void Dialogos::DefinirRespostaArquivos(ResponderArquivo responder)
{
    Seam().responderArquivo = std::move(responder);
}

const QList<CaixaExibida>& Dialogos::CaixasExibidas()
{
    return Seam().caixas;
}

const QList<DialogoArquivoExibido>& Dialogos::DialogosExibidos()
{
    return Seam().dialogos;
}

void Dialogos::LimparRegistro()
{
    // Clears both logs but leaves any installed answerers in place.
    Seam().caixas.clear();
    Seam().dialogos.clear();
}

// Each call is recorded first, so tests see the box even when an answerer replies; Sistema text is
// shown plain, while Mensagem and Aviso are converted from markup to HTML.
int Dialogos::ExibirCaixa(TipoCaixa tipo, const QString& texto, int estilo, const QString& titulo, QWidget* pai)
{
    const CaixaExibida caixa{tipo, texto, estilo, titulo};
    Seam().caixas.append(caixa);
    if (Seam().responderCaixa) {
        // A copy: the answerer may install another one while it runs.
        const ResponderCaixa responder = Seam().responderCaixa;
        return responder(caixa);
    }
    if (tipo == TipoCaixa::Texto)
        return MostrarTexto(texto, titulo, pai);
    if (tipo == TipoCaixa::Sistema)
        return MostrarCaixa(texto, Qt::PlainText, estilo, titulo, pai, false);
    return MostrarCaixa(TextoMarcadoParaHtml(texto), Qt::RichText, estilo, titulo, pai, true);
}

int Dialogos::ExibirCaixaSistema(const QString& texto, int estilo, const QString& titulo)
{
    return ExibirCaixa(TipoCaixa::Sistema, texto, estilo, titulo, nullptr);
}

int Dialogos::ExibirTexto(const QString& texto, const QString& titulo, QWidget* pai)
{
    // The 0 style is what the log and any answerer see for a text window.
    return ExibirCaixa(TipoCaixa::Texto, texto, 0, titulo, pai);
}

bool Dialogos::RespostaArquivoInstalada()
{
    return static_cast<bool>(Seam().responderArquivo);
}

RespostaDialogoArquivo Dialogos::ResponderDialogoArquivo(const DialogoArquivoExibido& exibido)
{
    // With no answerer the default answer is returned: cancelled, with an empty path.
    if (!Seam().responderArquivo)
        return {};
    const ResponderArquivo responder = Seam().responderArquivo;
    return responder(exibido);
}

void Dialogos::RegistrarDialogoArquivo(const DialogoArquivoExibido& exibido)
{
    Seam().dialogos.append(exibido);
}

}  // namespace orvessa
