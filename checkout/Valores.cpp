#include "checkout/Valores.h"

#include <QLocale>
#include <QtNumeric>

#include <cmath>
#include <cstdlib>

namespace vendalo {
namespace {

const QLocale& Brasil()
{
    static const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    return brasil;
}

// Below 2^46 a double's spacing is at most 2^-7, so every cent amount is
// held within 2^-8 of its value and reads back as the same cents; beyond,
// 1e15 + 0.125 showed ",13" and went out as ".1".
constexpr double LimiteReais = 70368744177664.0;  // 2^46

}  // namespace

std::optional<qint64> Centavos(double valor)
{
    if (!std::isfinite(valor) || std::fabs(valor) >= LimiteReais)
        return std::nullopt;
    // The rounding the screens have always shown: the exact value's
    // two-decimal text.
    QString texto = QLocale::c().toString(valor, 'f', 2);
    texto.remove(QLatin1Char('.'));
    bool ok = false;
    const qint64 centavos = texto.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return centavos;
}

double ValorDeCentavos(qint64 centavos)
{
    return double(centavos) / 100.0;
}

QString FormatarCentavos(qint64 centavos)
{
    const qint64 absoluto = std::llabs(centavos);
    QString texto = Brasil().toString(absoluto / 100) + QLatin1Char(',')
                    + QStringLiteral("%1").arg(absoluto % 100, 2, 10, QLatin1Char('0'));
    return centavos < 0 ? QLatin1Char('-') + texto : texto;
}

QString CentavosParaServico(qint64 centavos)
{
    const qint64 absoluto = std::llabs(centavos);
    QString texto = QString::number(absoluto / 100);
    const qint64 fracao = absoluto % 100;
    if (fracao != 0) {
        texto += QLatin1Char('.') + QStringLiteral("%1").arg(fracao, 2, 10, QLatin1Char('0'));
        if (texto.endsWith(QLatin1Char('0')))
            texto.chop(1);
    }
    return centavos < 0 ? QLatin1Char('-') + texto : texto;
}

QString NumeroParaServico(double valor)
{
    // 'g' writes 100000 as "1e+05", which a service reading digits takes
    // for 1.
    return QLocale::c().toString(valor, 'f', QLocale::FloatingPointShortest);
}

double ArredondarCentavos(double valor)
{
    const std::optional<qint64> centavos = Centavos(valor);
    return centavos ? ValorDeCentavos(*centavos) : qQNaN();
}

QString TextoValor(const std::optional<qint64>& centavos)
{
    return centavos ? FormatarCentavos(*centavos) : QStringLiteral("inválido");
}

}  // namespace vendalo
