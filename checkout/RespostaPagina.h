#pragma once
// The payment page's answer and what it means for the payment, without the
// browser that reads it.
#include "checkout/Exporta.h"

#include <QMetaType>
#include <QString>
#include <QUrl>

#include <optional>

namespace vendalo {

// The page's answer: a JSON object in the body, e.g.
//   {"Status":"Autorizado","Codigo":"0","Mensagem":"...","CodigoMoIP":"8123","Url":""}
struct RespostaPagina {
    QString Status;
    QString Codigo;
    QString Mensagem;
    QString CodigoMoIP;
    QString Url;  // where to pay a bank slip or a debit
};

enum class DesfechoPagina {
    Aprovado,       // a status that counts as success (StatusAprovado)
    Recusado,       // an explicit refusal (StatusRecusado)
    SemResposta,    // the page never wrote an answer in time
    FalhaPagina,    // the page could not be loaded or lacks the function
    Interrompido,   // Interromper() before an answer came
    Indeterminado,  // a status that is neither: unknown or still in progress
    ForaDaPagina,   // the page tried to leave its origin
};

// The outcomes after which the payment may or may not have gone through.
VENDALO_EXPORT bool DesfechoIndeterminado(DesfechoPagina desfecho);

struct ResultadoPagina {
    DesfechoPagina desfecho = DesfechoPagina::SemResposta;
    RespostaPagina resposta;
    QString motivo;  // for the screen and the log when not Aprovado
};

// The body's text as JSON; nullopt while it is not (yet) an answer object
// with a Status.
VENDALO_EXPORT std::optional<RespostaPagina> LerRespostaPagina(const QString& textoCorpo);

// Card payments succeed when "Autorizado", "Concluido" or "EmAnalise"; a
// debit or a slip also when "Iniciado" or "BoletoImpresso", which need the
// address to pay at. Letter case does not matter.
VENDALO_EXPORT bool StatusAprovado(const QString& status, int opcaoPagamento);
VENDALO_EXPORT bool StatusPedeEndereco(const QString& status);
// The service's statuses that say the payment was not made or was undone:
// "Cancelado", "Estornado", "Reembolsado". Any status neither approved nor
// refused leaves the outcome unknown.
VENDALO_EXPORT bool StatusRecusado(const QString& status);

// The longest address the browser engine loads (Chromium's limit on a URL,
// 2 MiB); a longer one is never loaded nor refused, only waited for.
constexpr qsizetype kMaximoEnderecoPagina = 2 * 1024 * 1024;

// Same scheme, host and port.
VENDALO_EXPORT bool MesmaOrigem(const QUrl& a, const QUrl& b);

// "processaPagtoCredito", "processaPagtoDebito", "processaPagtoBoleto";
// "" for an unknown option.
VENDALO_EXPORT QString FuncaoDaOpcao(int opcaoPagamento);

// base (scheme and host) + "/sandbox.asp?" + the parameters as built.
VENDALO_EXPORT QUrl EnderecoPagina(const QString& base, const QString& parametros);

// Decides the outcome of an answer for the option.
VENDALO_EXPORT ResultadoPagina AvaliarResposta(const RespostaPagina& resposta, int opcaoPagamento);

}  // namespace vendalo

Q_DECLARE_METATYPE(vendalo::ResultadoPagina)
