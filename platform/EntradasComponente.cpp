/*
 * Shared body of DllCriarObjeto: rejects a null id, normalises the class id, and turns any
 * exception from the creator into a logged null.
 */
#include "platform/EntradasComponente.h"

#include "platform/ErroExecucao.h"

#include <QByteArray>

namespace plataforma {

void* CriarComponente(const char* clsid, void* pai, CriadorComponente criar, const char* biblioteca)
{
    if (!clsid)
        return nullptr;
    try {
        return criar(Componentes::NormalizarClsid(QString::fromLatin1(clsid)), pai);
    } catch (...) {
        RegistrarErroIgnorado(QByteArray(biblioteca).append(": DllCriarObjeto").constData());
        return nullptr;
    }
}

}  // namespace plataforma
