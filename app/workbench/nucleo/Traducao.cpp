#include "app/workbench/nucleo/Traducao.h"

#include "app/Configuracao.h"
#include "app/workbench/nucleo/CacheTraducao.h"
#include "app/workbench/nucleo/Aleatorio.h"
#include "platform/Arredondamento.h"
#include "platform/Texto.h"
#include "suite/RequisicaoHTTP.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cctype>

namespace qeltrano {

namespace {

// A fresh nonce in 0..99999, rounded half to even as the runtime's CLng does.
QString NovoNonce()
{
    return QString::number(static_cast<long>(plataforma::ArredondarPar(Rnd() * 99999.0)));
}

// JavaScript's "\xHH" written as JSON's "\u00HH"; every other escape is
// left to the JSON reader, an escaped backslash included.
QString EscapesJson(const QString& resposta)
{
    if (!resposta.contains(QLatin1String("\\x")))
        return resposta;
    const auto hexadecimal = [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); };
    QString saida;
    saida.reserve(resposta.size() + 16);
    const qsizetype total = resposta.size();
    for (qsizetype i = 0; i < total; ++i) {
        const QChar c = resposta.at(i);
        if (c != u'\\' || i + 1 == total) {
            saida += c;
        } else if (resposta.at(i + 1) == u'x' && i + 3 < total && hexadecimal(resposta.at(i + 2)) &&
                   hexadecimal(resposta.at(i + 3))) {
            saida += QLatin1String("\\u00");
            saida += resposta.mid(i + 2, 2);
            i += 3;
        } else {
            saida += c;
            saida += resposta.at(++i);
        }
    }
    return saida;
}

// The translation in the endpoint's answer. The answer is a JavaScript
// array whose first item holds one segment per sentence, each segment
// [translation, source, ...]: the translations of all segments, joined in
// order, with every escape decoded. An answer of another shape is cut
// between the first "[[[\"" and the next "\",\"", and only the escapes
// of quotes and angle brackets are undone.
QString LerResposta(const QString& resposta)
{
    QJsonParseError erro{};
    const QJsonDocument documento = QJsonDocument::fromJson(EscapesJson(resposta).toUtf8(), &erro);
    if (erro.error == QJsonParseError::NoError && documento.isArray() && !documento.array().isEmpty() &&
        documento.array().at(0).isArray()) {
        const QJsonArray segmentos = documento.array().at(0).toArray();
        if (std::all_of(segmentos.begin(), segmentos.end(), [](const QJsonValue& s) { return s.isArray(); })) {
            QString traducao;
            // A segment whose first item is not a text (null, as in a
            // closing transliteration) adds nothing.
            for (const QJsonValue& segmento : segmentos) {
                if (const QJsonArray partes = segmento.toArray(); !partes.isEmpty())
                    traducao += partes.at(0).toString();
            }
            return traducao;
        }
    }

    QString r = ExtrairEntre(resposta, QStringLiteral("[[[\""), QStringLiteral("\",\""));
    r.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    r.replace(QStringLiteral("\\x3c"), QStringLiteral("<"));
    r.replace(QStringLiteral("\\u003c"), QStringLiteral("<"));
    r.replace(QStringLiteral("\\x3e"), QStringLiteral(">"));
    r.replace(QStringLiteral("\\u003e"), QStringLiteral(">"));
    r.replace(QStringLiteral("\\u003"), QStringLiteral(">"));
    return r;
}

QString TraduzirOnline(const QString& texto, const QString& idiomaOrigem, const QString& idiomaDestino,
                       bool* traduzido)
{
    const QString aparado = plataforma::Trim(texto);
    // The same fields, in this order, in the address and in the form; the
    // language codes go as they are, the text already encoded.
    const QList<QPair<QString, QString>> campos{
        {QStringLiteral("client"), QStringLiteral("t")},
        {QStringLiteral("text"), CodificarTextoTraducao(aparado)},
        {QStringLiteral("sl"), idiomaOrigem},
        {QStringLiteral("tl"), idiomaDestino},
        {QStringLiteral("pc"), QStringLiteral("0")},
        {QStringLiteral("oc"), QStringLiteral("2")},
    };
    QString consulta;
    for (const auto& [nome, valor] : campos)
        consulta += (consulta.isEmpty() ? QString() : QStringLiteral("&")) + nome + u'=' + valor;
    const QString base = Config().EnderecoBaseTraducao();

    orvessa::RequisicaoHTTP requisicao;
    // A silent endpoint must not hold the run: each attempt ends by itself.
    requisicao.TempoLimite = Config().TempoLimiteTraducao;

    if (!requisicao.ObterURL(base + consulta + QStringLiteral("&rnd=") + NovoNonce(), QString())) {
        for (const auto& [nome, valor] : campos)
            requisicao.AdicionarParametro(nome, valor);
        requisicao.AdicionarParametro(QStringLiteral("rnd"), NovoNonce());
        if (!requisicao.EnviarFormulario(base, QString(), 0))
            return aparado;
    }

    QString r = LerResposta(requisicao.TextoResposta());
    requisicao.LimparRequisicao();
    // An answer without a translation (an empty body, a block page) is a
    // failed request: the row keeps its text and the cache learns nothing.
    if (plataforma::Trim(r).isEmpty())
        return aparado;

    if (CacheTraducao* cache = CacheTraducao::Conexao())
        cache->Gravar(texto, r, idiomaOrigem, idiomaDestino);
    if (traduzido)
        *traduzido = true;
    return r;
}

}  // namespace

QString CodificarTextoTraducao(const QString& texto)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString codificado;
    codificado.reserve(texto.size() * 3);
    for (const QChar c : texto) {
        const char16_t codigo = c.unicode();
        if (codigo == u' ') {
            codificado += QLatin1Char('+');
        } else if (codigo < u'0') {
            codificado += QLatin1Char('%');
            codificado += QLatin1Char(kHex[codigo >> 4]);
            codificado += QLatin1Char(kHex[codigo & 0xF]);
        } else {
            codificado += c;
        }
    }
    return codificado;
}

QString ExtrairEntre(const QString& texto, const QString& inicio, const QString& fim)
{
    return plataforma::TextoEntre(texto, inicio, fim);
}

QString TraduzirTexto(const QString& texto, const QString& idiomaOrigem, const QString& idiomaDestino,
                      bool usarOffline, bool* traduzido)
{
    if (traduzido)
        *traduzido = false;
    if (usarOffline) {
        if (CacheTraducao* cache = CacheTraducao::Conexao()) {
            if (std::optional<QString> guardada = cache->Buscar(plataforma::Trim(texto), idiomaOrigem, idiomaDestino)) {
                if (traduzido)
                    *traduzido = true;
                return *guardada;
            }
        }
    }
    return TraduzirOnline(texto, idiomaOrigem, idiomaDestino, traduzido);
}

}  // namespace qeltrano
