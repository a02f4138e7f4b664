#pragma once
// The component library as the host tests load it: its entry points by
// name, and its own configuration through its test hook.
#include "checkout/Configuracao.h"

#include <QLibrary>
#include <QString>

template <typename Funcao>
Funcao Entrada(const char* nome)
{
    QLibrary biblioteca(QStringLiteral(VENDALO_BIBLIOTECA));
    return reinterpret_cast<Funcao>(biblioteca.resolve(nome));
}

// The loaded library's configuration, so that its hosts point at the local
// servers.
inline vendalo::ConfiguracaoCheckout& ConfigBiblioteca()
{
    using Funcao = vendalo::ConfiguracaoCheckout* (*)();
    static const auto funcao = Entrada<Funcao>("VendaloConfiguracaoTeste");
    return *funcao();
}
