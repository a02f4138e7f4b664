#pragma once
// Amounts as the checkout shows and sends them, whatever the process locale.
#include "checkout/Exporta.h"

#include <QString>
#include <optional>

namespace vendalo {

// "1.234,50": Brazilian thousands and decimal separators, two decimals.
VENDALO_EXPORT QString FormatarValor(double valor);
// The amount a text shown by FormatarValor (or typed the Brazilian way)
// stands for; nullopt when it is not a number.
VENDALO_EXPORT std::optional<double> LerValor(const QString& texto);
// The shortest plain decimal form with "." ("1234.5", "19.9", "100000"),
// never an exponent, as the payment service reads amounts.
VENDALO_EXPORT QString ValorParaServico(double valor);
// The amount rounded to cents exactly as FormatarValor shows it, so that the
// total sent is the total shown. Not finite stays as it is.
VENDALO_EXPORT double ArredondarCentavos(double valor);
// A total that can be charged: a finite amount above zero.
VENDALO_EXPORT bool ValorValido(double valor);

}  // namespace vendalo
