/*
 * Turns any exception thrown while `notify` delivers an event into a call to the program's error
 * handler. The call is tagged with the form that owns the receiver and with the event's name. The
 * constructor registers the report window as that handler's display, and the destructor removes
 * any screen capture taken for a report.
 */
#include "app/Aplicacao.h"

#include "app/support/FRelatorioErros.h"
#include "app/workbench/XScreen.h"
#include "app/workbench/modErros.h"
#include "suite/Formulario.h"

#include <QEvent>
#include <QMetaEnum>
#include <QWidget>

namespace qeltrano {

Aplicacao::Aplicacao(int& argc, char** argv) : QApplication(argc, argv)
{
    // An error of no known class ends in the report window.
    InstalarRelatorioErros();
}

Aplicacao::~Aplicacao()
{
    // A desktop picture taken for a report never outlives the program.
    RemoverCapturasTela();
}

// Goes from the receiver's top-level window up the parent chain to the first `Formulario` and
// returns that form's `Name`. If the form has no name, or no form is found, the window's class
// name is used instead. With no receiver the result is `Aplicacao`.
QString Aplicacao::NomeModulo(const QObject* receptor)
{
    if (!receptor)
        return QStringLiteral("Aplicacao");
    const QObject* alvo = receptor;
    if (const auto* widget = qobject_cast<const QWidget*>(receptor))
        alvo = widget->window();
    // A control's window is the form that traps for it.
    for (const QObject* o = alvo; o; o = o->parent()) {
        if (const auto* janela = qobject_cast<const orvessa::Formulario*>(o)) {
            if (!janela->Name().isEmpty())
                return janela->Name();
            break;
        }
    }
    return QString::fromLatin1(alvo->metaObject()->className());
}

QString Aplicacao::NomeProcedimento(const QObject* receptor, const QEvent* evento)
{
    QString nome;
    if (evento) {
        // Event types the Qt enum does not name, such as user-defined types, have no key and are
        // written as their number.
        const char* chave = QMetaEnum::fromType<QEvent::Type>().valueToKey(evento->type());
        nome = chave ? QString::fromLatin1(chave) : QString::number(int(evento->type()));
    }
    if (nome.isEmpty())
        return QStringLiteral("notify");
    if (receptor && !receptor->objectName().isEmpty())
        return receptor->objectName() + QLatin1Char('_') + nome;
    return nome;
}

bool Aplicacao::notify(QObject* receptor, QEvent* evento)
{
    try {
        return QApplication::notify(receptor, evento);
    } catch (...) {
        TratarExcecao(NomeModulo(receptor), NomeProcedimento(receptor, evento));
    }
    // Reached only after a caught exception: the event counts as not handled.
    return false;
}

}  // namespace qeltrano
