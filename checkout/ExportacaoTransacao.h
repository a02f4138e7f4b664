#pragma once
// The transaction file a host keeps: the section "Checkout" (the id and the
// instruction's token) and the verified payment data, one key per getter, in
// the sections "Pagador", "Endereço de cobranca", "Recebedor" and
// "Pagamento" (payments numbered from 1: "TotalPago1", "TotalPago2"...;
// "Pagamento" also carries the "Token" the data were verified for).
#include "checkout/ConsultaPagamento.h"
#include "checkout/Exporta.h"

#include <QString>

#include <optional>

namespace vendalo {

// What one export puts into the file.
struct Exportacao {
    std::optional<QString> idCheckout;    // with it, "Checkout" gets "ID" and "Token" first
    QString token;                        // the transaction's instruction token
    const ConsultaLida* dados = nullptr;  // its verified data; none when the query failed
};

// One replace of the file under its lock, so exports of other threads and
// processes never interleave. Verified data replace the four sections
// whole: nothing of an earlier transaction (a "Data2" of a query with two
// payments) stays beside them. Without verified data the four sections stay
// only when they belong to this very token (by their "Token", or in a file
// written before that key, by the "Checkout" token the file held), so a
// failed query never erases the data of its own transaction and a file
// reused never mixes two. False, with the reason in the log, when the file
// could not be written.
VENDALO_EXPORT bool ExportarTransacao(const QString& arquivo, const Exportacao& exportacao);

}  // namespace vendalo
