/*
 * Maps errno values to user-facing text, giving ENOSPC and EDQUOT one Portuguese full-disk
 * message.
 */
#include "platform/ErroSistema.h"

#include <cerrno>

namespace plataforma {

QString TextoErroSistema(int erro)
{
    switch (erro) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("o disco está cheio (não há espaço livre para gravar)");
    default:
        return qt_error_string(erro);
    }
}

}  // namespace plataforma
