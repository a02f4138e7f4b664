#include "suite/Composicao.h"

#include <QByteArray>
#include <QGuiApplication>

// Xlib last: its macros (None, Bool, Status...) clash with Qt's names.
#include <X11/Xlib.h>

namespace orvessa {

bool ComposicaoAtiva()
{
    if (!qGuiApp)
        return false;
    const QString plataforma = QGuiApplication::platformName();
    // Off-screen windows are images nothing blends onto a desktop.
    if (plataforma == QLatin1String("offscreen") || plataforma == QLatin1String("minimal"))
        return false;
    if (plataforma != QLatin1String("xcb"))
        return true;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* tela = x11 ? x11->display() : nullptr;
    if (!tela)
        return false;
    // A compositing manager owns the selection _NET_WM_CM_S<screen>.
    const QByteArray nome = "_NET_WM_CM_S" + QByteArray::number(XDefaultScreen(tela));
    const Atom selecao = XInternAtom(tela, nome.constData(), False);
    return selecao != 0 && XGetSelectionOwner(tela, selecao) != 0;
}

}  // namespace orvessa
