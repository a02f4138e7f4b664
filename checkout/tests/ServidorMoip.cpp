/*
 * Stands in for the payment service in tests: a default handler on the local HTTP test server
 * routes each request by path. The instruction and query endpoints, with or without the /sandbox
 * prefix, are logged and checked against a Basic authorization header. The query endpoint returns
 * a settable XML body, and the instruction endpoint returns success with the configured token.
 * /sandbox.asp serves a page whose script writes the JSON outcome chosen by pagina_, or sends the
 * browser elsewhere by a 302 or by script. Boleto paths get a plain page and every other path gets
 * 404. Tests read the log by path prefix, or read every raw request from the underlying server.
 */
#include "ServidorMoip.h"

#include "ServidorHttpTeste.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace apoio {

namespace {

// 200 OK unless told otherwise, with a Content-Type header as the response's only header.
RespostaHttpTeste Resposta(const QByteArray& tipo, const QByteArray& corpo, int status = 200,
                           const QByteArray& razao = "OK")
{
    RespostaHttpTeste r;
    r.status = status;
    r.razao = razao;
    r.cabecalhos.append({QByteArrayLiteral("Content-Type"), tipo});
    r.corpo = corpo;
    return r;
}

}  // namespace

// The query reply starts as the default XML. The handler captures this, and the server it is
// installed on is owned by this object.
ServidorMoip::ServidorMoip() : servidor_(std::make_unique<ServidorHttpTeste>())
{
    respostaConsulta_ = RespostaConsultaPadrao();
    servidor_->DefinirPadrao([this](const PedidoHttp& pedido) { return Responder(pedido); });
}

ServidorMoip::~ServidorMoip() = default;

RespostaHttpTeste ServidorMoip::Responder(const PedidoHttp& pedido)
{
    // Compiled once; "[^/]+" allows exactly one path segment after ConsultarInstrucao.
    static const QRegularExpression instrucao(QStringLiteral("^(/sandbox)?/ws/alpha/EnviarInstrucao/Unica$"));
    static const QRegularExpression consulta(QStringLiteral("^(/sandbox)?/ws/alpha/ConsultarInstrucao/[^/]+$"));
    static const QRegularExpression boleto(QStringLiteral("^/boleto/[^/]+$"));
    const QString caminho = pedido.Caminho();
    // Logs the path, query, authorization header and body; only API and sandbox-page requests are
    // logged, not boleto pages or 404s.
    auto registrar = [&] {
        pedidos_.append({caminho, pedido.Consulta(), pedido.cabecalhos.value("authorization"), pedido.corpo});
    };
    const bool paraApi = instrucao.match(caminho).hasMatch() || consulta.match(caminho).hasMatch();
    if (paraApi) {
        // Logged before the credential check, so tests also see refused requests.
        registrar();
        if (!Autorizado(pedido.cabecalhos.value("authorization")))
            return Resposta("text/plain", "unauthorized", 401, "Unauthorized");
        if (consulta.match(caminho).hasMatch())
            return Resposta("application/xml", respostaConsulta_);
        // The instruction's reply carries tokenInstrucao_, which the client then uses for the
        // payment page.
        return Resposta("application/xml", "<EnviarInstrucaoUnicaResponse><Resposta><ID>201</ID>"
                                           "<Status>Sucesso</Status><Token>"
                                               + tokenInstrucao_.toUtf8()
                                               + "</Token></Resposta></EnviarInstrucaoUnicaResponse>");
    }
    if (caminho == QLatin1String("/sandbox.asp")) {
        registrar();
        // A 302 is sent only when the redirect is not meant to come from the script; otherwise the
        // page itself navigates away.
        if (!desvio_.isEmpty() && !desvioPorScript_)
            return RespostaHttpTeste::Redirecionar(desvio_.toUtf8(), 302);
        return Resposta("text/html; charset=utf-8", PaginaHtml());
    }
    if (boleto.match(caminho).hasMatch())
        return Resposta("text/html; charset=utf-8", "<html><body>Boleto</body></html>");
    return Resposta("text/plain", "nada aqui", 404, "Not Found");
}

// Built from the underlying server's log, so unlogged requests appear too: the target on one line,
// then one "name: value" line per header.
QList<QByteArray> ServidorMoip::PedidosBrutos() const
{
    QList<QByteArray> brutos;
    for (const PedidoHttp& pedido : servidor_->Pedidos()) {
        QByteArray texto = pedido.alvo + '\n';
        for (auto it = pedido.cabecalhos.cbegin(); it != pedido.cabecalhos.cend(); ++it)
            texto += it.key() + ": " + it.value() + '\n';
        brutos.append(texto);
    }
    return brutos;
}

QString ServidorMoip::Endereco() const
{
    return servidor_->Endereco();
}

QString ServidorMoip::UrlBoleto() const
{
    return Endereco() + QStringLiteral("/boleto/") + tokenInstrucao_;
}

void ServidorMoip::DefinirCredenciais(const QString& token, const QString& chave)
{
    // The token and key joined by ":" and Base64-encoded; token "t" and key "k" give "Basic dDpr".
    autorizacao_ = "Basic " + (token + u':' + chave).toLatin1().toBase64();
}

bool ServidorMoip::Autorizado(const QByteArray& cabecalho) const
{
    // With no credentials set, every API request is refused.
    return !autorizacao_.isEmpty() && cabecalho == autorizacao_;
}

// A prefix match on the logged path, so "/sandbox" selects the page request and the sandbox API
// calls alike.
QList<ServidorMoip::Pedido> ServidorMoip::PedidosEm(const QString& inicioCaminho) const
{
    QList<Pedido> lista;
    for (const Pedido& p : pedidos_)
        if (p.caminho.startsWith(inicioCaminho))
            lista.append(p);
    return lista;
}

QByteArray ServidorMoip::PaginaHtml() const
{
    QJsonObject resposta;
    // Each case fixes the status, code, message, service code and URL the page reports; only the
    // boleto case carries a URL.
    switch (pagina_) {
    case Pagina::Autorizar:
        resposta = {{"Status", "Autorizado"}, {"Codigo", 0}, {"Mensagem", "Pagamento autorizado."},
                    {"CodigoMoIP", "84785"}, {"Url", ""}};
        break;
    case Pagina::Recusar:
        resposta = {{"Status", "Cancelado"}, {"Codigo", 914},
                    {"Mensagem", "Pagamento não autorizado pela operadora do cartão."}, {"CodigoMoIP", "84786"},
                    {"Url", ""}};
        break;
    case Pagina::Boleto:
        resposta = {{"Status", "Iniciado"}, {"Codigo", 0}, {"Mensagem", "Boleto gerado."},
                    {"CodigoMoIP", "84787"}, {"Url", UrlBoleto()}};
        break;
    case Pagina::Processando:
        resposta = {{"Status", "Processando"}, {"Codigo", 0}, {"Mensagem", "Aguardando a operadora."},
                    {"CodigoMoIP", "84788"}, {"Url", ""}};
        break;
    // Silencio leaves the object empty; the page gets null and its script writes nothing, like a
    // payment with no answer.
    case Pagina::Silencio:
        break;
    }
    const QByteArray json = pagina_ == Pagina::Silencio ? QByteArray("null")
                                                        : QJsonDocument(resposta).toJson(QJsonDocument::Compact);
    // The destination as a JavaScript string: the JSON array's one element.
    const QByteArray sair = desvioPorScript_ && !desvio_.isEmpty()
                                ? "  location.href = "
                                      + QJsonDocument(QJsonArray{desvio_}).toJson(QJsonDocument::Compact).mid(1).chopped(1)
                                      + ";\n  return;\n"
                                : QByteArray();
    // Whichever of the three payment functions is called runs responder. It may leave the page;
    // otherwise, after atrasoPagina_ milliseconds, it writes the JSON as the body's text.
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Pagamento</title><script>\n"
           "var resposta = " + json + ";\n"
           "function responder() {\n"
           + sair
           + "  if (resposta === null) return;\n"
           "  setTimeout(function () { document.body.textContent = JSON.stringify(resposta); }, "
           + QByteArray::number(atrasoPagina_) + ");\n"
           "}\n"
           "function processaPagtoCredito() { responder(); }\n"
           "function processaPagtoDebito() { responder(); }\n"
           "function processaPagtoBoleto() { responder(); }\n"
           "</script></head><body><p>Processando o pagamento...</p></body></html>";
}

// Two payments, a concluded credit-card one and an initiated boleto, plus an escaped ampersand and
// a non-ASCII city for the XML reader.
QByteArray ServidorMoip::RespostaConsultaPadrao()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<ConsultarInstrucaoResposta><Resposta><ID>201</ID><Status>Sucesso</Status><Autorizacao>"
        "<Pagador><Nome>Teste da Silva</Nome><Email>teste@comprador.example</Email></Pagador>"
        "<EnderecoCobranca><Logradouro>Rua das Flores &amp; Cia</Logradouro><Numero>100</Numero>"
        "<Complemento>Sala 2</Complemento><Bairro>Centro</Bairro><CEP>01001-000</CEP>"
        "<Cidade>São Paulo</Cidade><Estado>SP</Estado><Pais>BRA</Pais>"
        "<TelefoneFixo>(11)3333-4444</TelefoneFixo></EnderecoCobranca>"
        "<Recebedor><Nome>Loja Exemplo</Nome><Email>vendas@loja.example</Email></Recebedor>"
        "<Pagamento><Data>2026-12-10T10:15:00.000-02:00</Data><TotalPago>25.00</TotalPago>"
        "<TaxaParaPagador>0.00</TaxaParaPagador><TaxaMoIP>1.54</TaxaMoIP><ValorLiquido>23.46</ValorLiquido>"
        "<FormaPagamento>CartaoDeCredito</FormaPagamento><InstituicaoPagamento>Visa</InstituicaoPagamento>"
        "<StatusID>4</StatusID><Status>Concluido</Status><TotalParcelas>2</TotalParcelas>"
        "<Cartao>411111******1111</Cartao><Bandeira>Visa</Bandeira><CodigoMoIP>84785</CodigoMoIP></Pagamento>"
        "<Pagamento><Data>2026-12-09T08:00:00.000-02:00</Data><TotalPago>25.00</TotalPago>"
        "<TaxaParaPagador>0.00</TaxaParaPagador><TaxaMoIP>2.00</TaxaMoIP><ValorLiquido>23.00</ValorLiquido>"
        "<FormaPagamento>BoletoBancario</FormaPagamento><InstituicaoPagamento>Bradesco</InstituicaoPagamento>"
        "<StatusID>1</StatusID><Status>Iniciado</Status><TotalParcelas>1</TotalParcelas>"
        "<Cartao></Cartao><Bandeira></Bandeira><CodigoMoIP>84701</CodigoMoIP></Pagamento>"
        "</Autorizacao></Resposta></ConsultarInstrucaoResposta>");
}

}  // namespace apoio
