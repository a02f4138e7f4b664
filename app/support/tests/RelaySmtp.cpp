/*
 * Starts the tests' SMTP server with the configured relay login and the deciphered relay password,
 * then points the program's relay host, port and certificate file at that server.
 */
#include "RelaySmtp.h"

#include "app/Configuracao.h"
#include "suite/Utilitarios.h"

namespace apoio {

std::unique_ptr<ServidorSmtp> IniciarRelaySmtp(const QString& pasta, QString* erro)
{
    auto& config = qeltrano::Config();
    const QString senha = orvessa::Utilitarios::Instancia().Decifrar(config.SenhaRelaySmtpCifrada, QString());
    auto servidor = std::make_unique<ServidorSmtp>(pasta, config.LoginRelaySmtp, senha);
    // An empty password returns null without calling Iniciar, leaving erro untouched and the
    // configuration unchanged.
    if (senha.isEmpty() || !servidor->Iniciar(erro))
        return nullptr;
    config.HostRelaySmtp = QStringLiteral("127.0.0.1");
    config.PortaRelaySmtp = servidor->Porta();
    config.CertificadosSmtp = servidor->ArquivoCA();
    return servidor;
}

}  // namespace apoio
