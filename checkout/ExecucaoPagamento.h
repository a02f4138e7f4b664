#pragma once
// The rules of one payment run, without its screens: the gates a click
// passes (one click, one instruction; nothing more once the payment went
// through or its outcome is not known), the attempt's id and token, the
// instruction's request and the meaning of the payment page's outcome. The
// screens ask and show; the run decides and says so by its signals.
#include "checkout/Exporta.h"
#include "checkout/Instrucao.h"
#include "checkout/RespostaPagina.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace vendalo {

class VENDALO_EXPORT ExecucaoPagamento : public QObject {
    Q_OBJECT
public:
    // This thread's run, shared as the thread's module state is.
    static ExecucaoPagamento& DaThread();

    // A run's start: false while a payment of the process has an outcome
    // nobody knows yet; otherwise the outcome flags and the stop are
    // cleared.
    bool Iniciar();
    // A payment whose outcome is not known holds every further payment of
    // the process (any object, any thread) until the host has dealt with
    // that attempt: exported it or had an answer verifying its token. One
    // attempt at a time can be pending, as none starts meanwhile.
    static bool Suspensa();
    // Releases the hold when `token` is the pending attempt's.
    static void Resolver(const QString& token);

    // The host's stop, or the payer screen closed during the request: the
    // instruction's wait and the payment page's end at once.
    void Finalizar();

    enum class Bloqueio { Nenhum, EmCurso, Processado, Indeterminado, ValorInvalido };
    // Why a click may send nothing, before its fields are checked.
    Bloqueio Bloqueado() const;
    // The total as shown and sent, in cents; none when it has none.
    std::optional<qint64> Total() const;
    bool AguardandoResposta() const { return aguardando_; }

    // From the click to the outcome screen's close, a click queued
    // meanwhile (a double-click) finds the attempt in course.
    void ComecarTentativa() { emCurso_ = true; }
    void EncerrarTentativa() { emCurso_ = false; aguardando_ = false; }

    enum class FimInstrucao {
        Aceita,       // the token is kept and the page's parameters built
        Parada,       // Finalizar ended the wait; the next click sends again
        SemResposta,  // no answer, an empty one or no XML
        Recusada,     // the service's error, in `erro`
        Encerrada,    // the run was settled or the screen went meanwhile
    };
    struct ResultadoInstrucao {
        FimInstrucao fim = FimInstrucao::SemResposta;
        QString erro;
    };
    // The attempt's new id (with `aleatorio` as its random part), the
    // instruction with the run's total, reason and ids, the window's events
    // served once, then the request. `seguir` is asked after each yield: a
    // screen that went ends the attempt. On acceptance the token is kept and
    // the page's parameters built from `pagina` (token and nonce added here).
    ResultadoInstrucao EnviarInstrucao(DadosInstrucao pagador, DadosPagina pagina, const QString& aleatorio,
                                       const std::function<bool()>& seguir);

    // The payment page starts: only a stop asked for from now on counts.
    void IniciarPagina();
    // What the page's outcome means: a success closes the run's screens and
    // makes the run's result True; an outcome that is not known holds every
    // further payment of the process until the host has exported or
    // verified this attempt.
    void Concluir(const ResultadoPagina& resultado);

signals:
    void FinalizacaoPedida();
    void Concluida(vendalo::DesfechoPagina desfecho);

private:
    bool emCurso_ = false;
    bool aguardando_ = false;
};

}  // namespace vendalo
