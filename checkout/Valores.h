#pragma once
// Amounts as the checkout shows and sends them, whatever the process locale.
// An amount is shown and sent from one value in whole cents, so the screen
// and the instruction can never tell two different totals.
#include "checkout/Exporta.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace vendalo {

// The amount in whole cents, rounded as the screens have always shown it
// (the two-decimal text of the exact value); nullopt for an amount with no
// cents a double can hold exactly: not finite, or 2^46 reais and beyond.
VENDALO_EXPORT std::optional<qint64> Centavos(double valor);
// The cents as a Double ("12345" -> 123.45).
VENDALO_EXPORT double ValorDeCentavos(qint64 centavos);
// "1.234,50": Brazilian thousands and decimal separators, two decimals.
VENDALO_EXPORT QString FormatarCentavos(qint64 centavos);
// The shortest plain decimal form with "." ("1234.5", "19.9", "100000"),
// never an exponent, as the payment service reads amounts.
VENDALO_EXPORT QString CentavosParaServico(qint64 centavos);
// A whole count in plain digits for the service (instalments).
VENDALO_EXPORT QString NumeroParaServico(double valor);
// The amount rounded to cents exactly as the screens show it; NaN when it
// has no cents (see Centavos), so that it is refused as NaN is.
VENDALO_EXPORT double ArredondarCentavos(double valor);
// FormatarCentavos, or "inválido" for an amount with no cents.
VENDALO_EXPORT QString TextoValor(const std::optional<qint64>& centavos);

}  // namespace vendalo
