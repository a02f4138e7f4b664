/*
 * Writes one transaction's export into an ini file as a single AlterarINI edit. The edit first
 * reads which token the file's payment sections belong to. It then writes the "Checkout" id and
 * token when the export has an id. Finally it either rewrites the four data sections from verified
 * data, or drops them when they belong to another token or to no token. GravarDados clears the
 * sections first, writes each value on one line, and keeps writing after a failed key, so its
 * result is true only when every write succeeded.
 */
#include "checkout/ExportacaoTransacao.h"

#include "suite/ArquivoINI.h"

#include <QRegularExpression>

namespace vendalo {
namespace {

const QString kCheckout = QStringLiteral("Checkout");
const QString kPagamento = QStringLiteral("Pagamento");
const QString kToken = QStringLiteral("Token");

// The service's texts may hold line breaks, which no ini value can: they
// are kept as blanks, as the file always had them, rather than losing the
// whole export.
QString EmUmaLinha(QString valor)
{
    // The regex is built once. "\r\n" is tried first so a CRLF pair becomes one blank: "a\r\nb"
    // gives "a b", while "a\n\rb" matches twice and gives "a  b".
    static const QRegularExpression quebra(QStringLiteral("\\r\\n|[\\r\\n]"));
    return valor.replace(quebra, QStringLiteral(" "));
}

// kPagamento is also where the data's "Token" lives, so removing the data removes the token they
// were verified for.
void RemoverDados(orvessa::ConteudoINI& ini)
{
    for (const QString& secao : {QStringLiteral("Pagador"), QStringLiteral("Endereço de cobranca"),
                                 QStringLiteral("Recebedor"), kPagamento})
        ini.RemoverSecao(secao);
}

bool GravarDados(orvessa::ConteudoINI& ini, const QString& token, const ConsultaLida& d)
{
    // Clearing first means an earlier export with three payments leaves no "TotalPago3" beside a
    // new one with two.
    RemoverDados(ini);
    bool gravou = true;
    auto gravar = [&](const QString& secao, const QString& chave, const QString& valor) {
        // The write comes before "&& gravou", so a failure on one key never short-circuits the
        // writes that follow.
        gravou = ini.Gravar(secao, chave, EmUmaLinha(valor)) && gravou;
    };

    const QString pagador = QStringLiteral("Pagador");
    gravar(pagador, QStringLiteral("Nome"), d.Pagador_Nome);
    gravar(pagador, QStringLiteral("Email"), d.Pagador_Email);

    const QString endereco = QStringLiteral("Endereço de cobranca");
    gravar(endereco, QStringLiteral("Logradouro"), d.EnderecoCobranca_Logradouro);
    gravar(endereco, QStringLiteral("Numero"), d.EnderecoCobranca_Numero);
    gravar(endereco, QStringLiteral("Complemento"), d.EnderecoCobranca_Complemento);
    gravar(endereco, QStringLiteral("Bairro"), d.EnderecoCobranca_Bairro);
    gravar(endereco, QStringLiteral("CEP"), d.EnderecoCobranca_CEP);
    gravar(endereco, QStringLiteral("Cidade"), d.EnderecoCobranca_Cidade);
    gravar(endereco, QStringLiteral("Estado"), d.EnderecoCobranca_Estado);
    gravar(endereco, QStringLiteral("Pais"), d.EnderecoCobranca_Pais);
    gravar(endereco, QStringLiteral("TelefoneFixo"), d.EnderecoCobranca_TelefoneFixo);

    const QString recebedor = QStringLiteral("Recebedor");
    gravar(recebedor, QStringLiteral("Nome"), d.Recebedor_Nome);
    gravar(recebedor, QStringLiteral("Email"), d.Recebedor_Email);

    // The token goes in as it is, without EmUmaLinha, unlike every other value.
    gravou = ini.Gravar(kPagamento, kToken, token) && gravou;
    // With no payments only "TotalItens=0" is written; otherwise keys run from 1 to TotalItens,
    // item i taken from index i - 1.
    gravar(kPagamento, QStringLiteral("TotalItens"), QString::number(d.Pagamentos.size()));
    for (int i = 1; i <= d.Pagamentos.size(); ++i) {
        const PagamentoLido& p = d.Pagamentos[i - 1];
        const QString n = QString::number(i);
        gravar(kPagamento, QStringLiteral("Data") + n, p.Data);
        gravar(kPagamento, QStringLiteral("TotalPago") + n, p.TotalPago);
        gravar(kPagamento, QStringLiteral("TaxaParaPagador") + n, p.TaxaParaPagador);
        gravar(kPagamento, QStringLiteral("TaxaMoIP") + n, p.TaxaMoIP);
        gravar(kPagamento, QStringLiteral("ValorLiquido") + n, p.ValorLiquido);
        gravar(kPagamento, QStringLiteral("FormaPagamento") + n, p.FormaPagamento);
        gravar(kPagamento, QStringLiteral("InstituicaoPagamento") + n, p.InstituicaoPagamento);
        gravar(kPagamento, QStringLiteral("StatusID") + n, QString::number(p.StatusID));
        gravar(kPagamento, QStringLiteral("Status") + n, p.Status);
        gravar(kPagamento, QStringLiteral("TotalParcelas") + n, p.TotalParcelas);
        gravar(kPagamento, QStringLiteral("Cartao") + n, p.Cartao);
        gravar(kPagamento, QStringLiteral("Bandeira") + n, p.Bandeira);
        gravar(kPagamento, QStringLiteral("CodigoMoIP") + n, p.CodigoMoIP);
    }
    return gravou;
}

}  // namespace

bool ExportarTransacao(const QString& arquivo, const Exportacao& e)
{
    return orvessa::AlterarINI(arquivo, [&](orvessa::ConteudoINI& ini) {
        // The transaction the file's data belong to, read before "Checkout"
        // changes: a file written before the data carried their token has
        // only the one of "Checkout".
        QString dono = ini.Ler(kPagamento, kToken);
        if (dono.isEmpty())
            dono = ini.Ler(kCheckout, kToken);
        // "ID" is written before "Token", and a failed "ID" skips the token write because of the
        // &&. Either failure ends the export with false, before any data is touched.
        if (e.idCheckout
            && !(ini.Gravar(kCheckout, QStringLiteral("ID"), *e.idCheckout) && ini.Gravar(kCheckout, kToken, e.token)))
            return false;
        // Verified data replace the sections whatever token they held before.
        if (e.dados)
            return GravarDados(ini, e.token, *e.dados);
        // An empty token never keeps the data, even against an empty owner. For example, data
        // owned by "A" stay for an export of "A" and are removed for an export of "B".
        if (e.token.isEmpty() || dono != e.token)
            RemoverDados(ini);
        return true;
    });
}

}  // namespace vendalo
