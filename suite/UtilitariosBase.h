#pragma once
// The utility object's services that need no widgets: file test, scratch
// folder, random text, date forms and the cipher. orvessa::Utilitarios
// forwards to them.
#include "suite/Exporta.h"

#include <QDate>
#include <QString>

namespace orvessa {

ORVESSA_EXPORT bool ArquivoExiste(const QString& caminho);

// The scratch folder, without a trailing separator. Tests may redirect it.
ORVESSA_EXPORT QString DiretorioTemporario();
ORVESSA_EXPORT void DefinirDiretorioTemporario(const QString& pasta);

// A short random text, different on every call, valid in a file name.
ORVESSA_EXPORT QString GerarAleatorio(const QString& separador, int quantidade, int maximo);

ORVESSA_EXPORT bool ValidarData(const QString& texto, int codigo);  // 25 YYYY-MM-DD, 60 MM/YYYY
ORVESSA_EXPORT QString FormatarData(const QDate& data, const QString& formato);

// AES-256-GCM, key derived from the key text (empty: built-in default),
// output in upper-case hexadecimal. Decifrar of anything else gives "".
ORVESSA_EXPORT QString Cifrar(const QString& texto, const QString& chave);
ORVESSA_EXPORT QString Decifrar(const QString& hex, const QString& chave);

}  // namespace orvessa
