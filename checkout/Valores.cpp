#include "checkout/Valores.h"

#include <QLocale>

#include <cmath>

namespace vendalo {
namespace {

const QLocale& Brasil()
{
    static const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    return brasil;
}

}  // namespace

QString FormatarValor(double valor)
{
    return Brasil().toString(valor, 'f', 2);
}

std::optional<double> LerValor(const QString& texto)
{
    bool ok = false;
    const double v = Brasil().toDouble(texto.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QString ValorParaServico(double valor)
{
    // 'g' writes 100000 as "1e+05", which a service reading digits takes
    // for 1.
    return QLocale::c().toString(valor, 'f', QLocale::FloatingPointShortest);
}

double ArredondarCentavos(double valor)
{
    if (!std::isfinite(valor))
        return valor;
    // Through the same two-decimal text the screens show.
    return QLocale::c().toString(valor, 'f', 2).toDouble();
}

bool ValorValido(double valor)
{
    return std::isfinite(valor) && valor > 0;
}

}  // namespace vendalo
