/*
 * Turns the text the payment page writes into its body into a RespostaPagina, then into a
 * ResultadoPagina for the chosen option. LerRespostaPagina returns nullopt until the text is a
 * JSON object with a non-empty Status. AvaliarResposta then tests refusal first, then approval,
 * and for statuses that need a payment address it also checks that address with EnderecoPermitido.
 * MesmaOrigem, FuncaoDaOpcao and EnderecoPagina are used by the browser driver to load and check
 * the page.
 */
#include "checkout/RespostaPagina.h"

#include "checkout/Instrucao.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vendalo {

namespace {

// A missing key or a value that is neither string nor number gives an empty string.
QString Texto(const QJsonObject& objeto, const char* chave)
{
    // The page may write a code as a number.
    const QJsonValue valor = objeto.value(QLatin1String(chave));
    // With 15 significant digits a whole number prints without a fraction: 8123 becomes "8123",
    // not "8123.0".
    if (valor.isDouble())
        return QString::number(valor.toDouble(), 'g', 15);
    return valor.toString().trimmed();
}

bool Um(const QString& status, std::initializer_list<const char*> nomes)
{
    for (const char* nome : nomes)
        if (status.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

std::optional<RespostaPagina> LerRespostaPagina(const QString& textoCorpo)
{
    const QString texto = textoCorpo.trimmed();
    // Cheap rejection while the body still holds the page's ordinary text, so that text is not
    // parsed on every probe.
    if (!texto.startsWith(u'{'))
        return std::nullopt;
    QJsonParseError erro{};
    const QJsonDocument documento = QJsonDocument::fromJson(texto.toUtf8(), &erro);
    if (erro.error != QJsonParseError::NoError || !documento.isObject())
        return std::nullopt;
    const QJsonObject objeto = documento.object();
    RespostaPagina r;
    r.Status = Texto(objeto, "Status");
    // An object without a usable Status is not an answer yet, so the driver keeps probing.
    if (r.Status.isEmpty())
        return std::nullopt;
    r.Codigo = Texto(objeto, "Codigo");
    r.Mensagem = Texto(objeto, "Mensagem");
    r.CodigoMoIP = Texto(objeto, "CodigoMoIP");
    r.Url = Texto(objeto, "Url");
    return r;
}

bool StatusPedeEndereco(const QString& status)
{
    return Um(status, {"Iniciado", "BoletoImpresso"});
}

bool StatusRecusado(const QString& status)
{
    return Um(status, {"Cancelado", "Estornado", "Reembolsado"});
}

bool DesfechoIndeterminado(DesfechoPagina desfecho)
{
    switch (desfecho) {
    case DesfechoPagina::SemResposta:
    case DesfechoPagina::Interrompido:
    case DesfechoPagina::Indeterminado:
    case DesfechoPagina::ForaDaPagina:
        return true;
    case DesfechoPagina::Aprovado:
    case DesfechoPagina::Recusado:
    case DesfechoPagina::FalhaPagina:
        return false;
    }
    // Reached only for a value outside the enumerators, which is treated as indeterminate.
    return true;
}

namespace {

int PortaEfetiva(const QUrl& endereco)
{
    const QString esquema = endereco.scheme();
    return endereco.port(esquema == QLatin1String("https") ? 443 : esquema == QLatin1String("http") ? 80 : -1);
}

}  // namespace

bool MesmaOrigem(const QUrl& a, const QUrl& b)
{
    // A URL without a host, such as the engine's empty first document, matches nothing, not even
    // itself.
    return a.isValid() && b.isValid() && !a.host().isEmpty() && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && PortaEfetiva(a) == PortaEfetiva(b);
}

bool StatusAprovado(const QString& status, int opcaoPagamento)
{
    // Options outside 0-2 are never approved: "Autorizado" with option 5 gives false.
    if (Um(status, {"Autorizado", "Concluido", "EmAnalise"}))
        return opcaoPagamento >= 0 && opcaoPagamento <= 2;
    // "Iniciado" with option 0 (card) is false here and so becomes Indeterminado in
    // AvaliarResposta.
    return (opcaoPagamento == 1 || opcaoPagamento == 2) && StatusPedeEndereco(status);
}

QString FuncaoDaOpcao(int opcaoPagamento)
{
    switch (opcaoPagamento) {
    case 0: return QStringLiteral("processaPagtoCredito");
    case 1: return QStringLiteral("processaPagtoDebito");
    case 2: return QStringLiteral("processaPagtoBoleto");
    default: return QString();
    }
}

QUrl EnderecoPagina(const QString& base, const QString& parametros)
{
    QString endereco = base;
    while (endereco.endsWith(u'/'))
        endereco.chop(1);
    return QUrl(endereco + QLatin1String("/sandbox.asp?") + parametros, QUrl::StrictMode);
}

ResultadoPagina AvaliarResposta(const RespostaPagina& resposta, int opcaoPagamento)
{
    ResultadoPagina r;
    r.resposta = resposta;
    if (StatusRecusado(resposta.Status)) {
        r.desfecho = DesfechoPagina::Recusado;
        // The page's own message is preferred; without one the status itself names the reason.
        r.motivo = resposta.Mensagem.isEmpty() ? QStringLiteral("Pagamento não aprovado (%1).").arg(resposta.Status)
                                               : resposta.Mensagem;
        return r;
    }
    // Neither a success nor a refusal ("Processando", or "Iniciado" on a
    // card): the payment may still go through.
    if (!StatusAprovado(resposta.Status, opcaoPagamento)) {
        r.desfecho = DesfechoPagina::Indeterminado;
        r.motivo = QStringLiteral("A página de pagamento informou a situação \"%1\", que não diz se o pagamento foi "
                                  "concluído.")
                       .arg(resposta.Status);
        if (!resposta.Mensagem.isEmpty())
            r.motivo += QLatin1Char(' ') + resposta.Mensagem;
        return r;
    }
    // A slip or a debit that still has to be paid is only good with an
    // address the buyer can safely open.
    if (StatusPedeEndereco(resposta.Status) && !EnderecoPermitido(resposta.Url)) {
        // The slip or debit is approved by status, but with no https address (or http to loopback)
        // the buyer has nowhere to pay.
        r.desfecho = DesfechoPagina::Recusado;
        r.motivo = QStringLiteral("A página de pagamento não informou um endereço seguro para o pagamento.");
        return r;
    }
    r.desfecho = DesfechoPagina::Aprovado;
    return r;
}
}  // namespace vendalo
