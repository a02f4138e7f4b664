#pragma once
// The two services the checkout's core takes from the suite: the ini engine
// (the export) and the cipher of the stored card fields. The core reaches
// them only through here, so that one file says where they come from.
#include "checkout/Exporta.h"

#include <QString>
#include <functional>

namespace vendalo {

// A file's content during one locked edit.
class EdicaoIni {
public:
    virtual ~EdicaoIni() = default;
    virtual QString Ler(const QString& secao, const QString& chave) const = 0;
    // False when the value cannot go into the file.
    virtual bool Gravar(const QString& secao, const QString& chave, const QString& valor) = 0;
    virtual void RemoverSecao(const QString& secao) = 0;
};

// Reads the file, lets `alteracao` change it and replaces it whole when it
// answers true and changed something; other writers wait meanwhile. True
// when the file holds the change.
VENDALO_EXPORT bool AlterarIni(const QString& arquivo, const std::function<bool(EdicaoIni&)>& alteracao);

// The suite's cipher: upper-case hexadecimal out; Decifrar of anything else
// gives "".
VENDALO_EXPORT QString CifrarCampo(const QString& texto, const QString& chave);
VENDALO_EXPORT QString DecifrarCampo(const QString& hex, const QString& chave);

}  // namespace vendalo
