#pragma once
// The entry points a host's loader looks up by name in a component library
// (DllRegisterServer, DllUnregisterServer, DllCriarObjeto,
// DllTipoBiblioteca), written once for every component library.
#include "platform/Componentes.h"
#include "platform/Exporta.h"
#include "platform/TipoBiblioteca.h"

#include <QObject>
#include <QString>

namespace plataforma {

// Makes the object of class `clsid` (normalised) with `pai`; null for a
// class the library does not have.
using CriadorComponente = QObject* (*)(const QString& clsid, void* pai);

// What DllCriarObjeto answers: the object `criar` makes, null for an unknown
// class or a null id; an error on the way is ignored and logged as
// "<biblioteca>: DllCriarObjeto", never thrown to the loader.
PLATAFORMA_EXPORT void* CriarComponente(const char* clsid, void* pai, CriadorComponente criar, const char* biblioteca);

}  // namespace plataforma

// In one source file of the library: its type library (a function giving
// the BibliotecaTipo), an object of the library (its file is what gets
// registered), the creator and the library's name for the log.
#define PLATAFORMA_ENTRADAS_COMPONENTE(tipos, marcador, criar, biblioteca)                                   \
    extern "C" {                                                                                             \
    Q_DECL_EXPORT long DllRegisterServer()                                                                   \
    {                                                                                                        \
        return plataforma::Componentes::RegistrarEstaBiblioteca(tipos(), &(marcador));                      \
    }                                                                                                        \
    Q_DECL_EXPORT long DllUnregisterServer() { return plataforma::Componentes::DesregistrarEstaBiblioteca(tipos()); } \
    Q_DECL_EXPORT void* DllCriarObjeto(const char* clsid, void* pai)                                         \
    {                                                                                                        \
        return plataforma::CriarComponente(clsid, pai, criar, biblioteca);                                   \
    }                                                                                                        \
    Q_DECL_EXPORT const plataforma::BibliotecaTipo* DllTipoBiblioteca() { return &tipos(); }                 \
    }
