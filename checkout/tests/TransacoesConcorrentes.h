#pragma once
// Two transactions that two host processes export into one file at once:
// "A" paid (two payments), "B" cancelled (one). Every key of the file tells
// which one it came from.
#include "checkout/ConsultaPagamento.h"

#include <QString>

namespace apoio {

struct TransacaoConcorrente {
    QString id;
    QString token;
    vendalo::ConsultaLida dados;
};

inline TransacaoConcorrente Transacao(bool a)
{
    const QString letra = a ? QStringLiteral("A") : QStringLiteral("B");
    TransacaoConcorrente t;
    t.id = QStringLiteral("20261212.101500.7.PEDIDO-") + letra;
    t.token = QStringLiteral("TOKEN-") + letra;
    vendalo::ConsultaLida& d = t.dados;
    d.Pagador_Nome = QStringLiteral("Pagador ") + letra;
    d.Pagador_Email = letra.toLower() + QStringLiteral("@comprador.example");
    d.EnderecoCobranca_Cidade = a ? QStringLiteral("São Paulo") : QStringLiteral("Recife");
    d.Recebedor_Nome = QStringLiteral("Loja Exemplo");
    vendalo::PagamentoLido p;
    p.StatusID = a ? 4 : 5;
    p.Status = a ? QStringLiteral("Concluido") : QStringLiteral("Cancelado");
    p.CodigoMoIP = a ? QStringLiteral("84785") : QStringLiteral("84786");
    p.TotalPago = a ? QStringLiteral("25.00") : QStringLiteral("19.90");
    d.Pagamentos.append(p);
    if (a) {
        p.StatusID = 1;
        p.Status = QStringLiteral("Iniciado");
        p.CodigoMoIP = QStringLiteral("84701");
        d.Pagamentos.append(p);
    }
    return t;
}

}  // namespace apoio
