#pragma once
// Mail over SMTP without widgets: one message built as MIME (every header
// value checked and encoded, a page with its local pictures, one
// attachment) and sent through a relay with STARTTLS and AUTH, with
// progress and a cancel; the outcome says how the send ended and why.
#include "suite/Exporta.h"

#include <QString>

#include <functional>
#include <memory>

namespace orvessa {

struct MensagemEmail {
    QString host;
    long porta = 587;
    QString usuario;  // no AUTH when empty
    QString senha;
    // TLS required; it always is for a host off this machine, so that
    // credentials never cross the network in the clear.
    bool seguro = true;
    QString remetenteNome, remetenteEmail;
    QString destinatarioNome, destinatarioEmail;
    QString copia, copiaOculta;  // one address each; blanks name none
    QString responderPara;       // Reply-To and X-Rcpt-To; none when blank
    QString assunto;
    QString mailer;            // X-Mailer
    bool confirmacao = false;  // Disposition-Notification-To: the sender
    bool prioridade = false;   // X-Priority: 1
    QString corpo;             // the plain body, unless `arquivoHtml` is set
    QString arquivoHtml;       // a page that becomes the body, its local pictures along
    QString anexo;             // one file; one that cannot be read is left out
    // Seconds without a byte moving that end the send.
    int tempoLimite = 20;
    // A PEM file of authorities trusted in place of the system's; "" for the system's.
    QString certificados;
};

enum class FimEnvioEmail {
    Enviado,       // the server took the message
    Cancelado,     // the cancel stopped it before the whole message was out
    Interrompido,  // the program quit during the send
    Falhou,        // refused, timed out, cut or never begun: `erro` says why
};

struct ResultadoEnvioEmail {
    FimEnvioEmail fim = FimEnvioEmail::Falhou;
    QString erro;  // "" when sent
    bool Enviado() const { return fim == FimEnvioEmail::Enviado; }
};

class CancelamentoEmail;

namespace email {
// For tests: called on the transfer thread each time libcurl looks in on
// the send (bytes of the message sent, its size), before the look decides
// anything, so a test can cancel at a moment of its choosing.
ORVESSA_EXPORT void DefinirObservadorProgresso(std::function<void(long long enviado, long long total)> observador);
}

// Sends and waits, while the calling thread's event loop keeps turning
// (windows repaint, their events arrive, a handler may cancel). `progresso`
// hears the percentage sent on the calling thread. Nothing raises out.
ORVESSA_EXPORT ResultadoEnvioEmail EnviarEmailSmtp(MensagemEmail mensagem, CancelamentoEmail& cancelamento,
                                                   std::function<void(long)> progresso = {});

// The cancel condition of a send.
class ORVESSA_EXPORT CancelamentoEmail {
public:
    CancelamentoEmail();
    ~CancelamentoEmail();
    CancelamentoEmail(const CancelamentoEmail&) = delete;
    CancelamentoEmail& operator=(const CancelamentoEmail&) = delete;

    // Safe from any thread or handler; returns at once. It stops a send
    // only until the whole message is out: after the final dot the server
    // may already have taken it, so its answer decides the outcome.
    void Cancelar();
    // Forgets a cancel asked before, for the next send.
    void Limpar();

    struct Estado;

private:
    std::unique_ptr<Estado> estado_;
    friend ResultadoEnvioEmail EnviarEmailSmtp(MensagemEmail, CancelamentoEmail&, std::function<void(long)>);
};

}  // namespace orvessa
