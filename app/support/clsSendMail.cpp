/*
 * Sends e-mail through Transmitir, which puts the program's SMTP time-out and trusted certificates
 * on every message before handing it to orvessa::EnviarEmailSmtp. EnviarEmail builds the message
 * from the caller's fields and passes progress on as Progresso signals. EnviarRelatorioErros
 * builds one from Config addressed to the support mailbox. Both share the busy flag enviando_,
 * held by an EnvioEmCurso guard, so a second call on the same object while one runs returns false.
 * controle_ is the cancellation object handed to each send and is cleared before it; GravarLogErro
 * records failures in the scratch folder and remembers the path in log_.
 */
#include "app/support/clsSendMail.h"

#include "Versao.h"
#include "app/Configuracao.h"
#include "app/workbench/modComum.h"
#include "app/workbench/modErros.h"
#include "suite/Dialogos.h"
#include "suite/EnderecoEmail.h"
#include "suite/EnvioEmail.h"
#include "suite/Utilitarios.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QtDebug>

#include <optional>
#include <utility>

namespace qeltrano {

namespace {

const QString kSuporteNome = QStringLiteral("Suporte Tellumar");

orvessa::Utilitarios& Util()
{
    return orvessa::Utilitarios::Instancia();
}

// Whatever ends a send, exception included, the object takes sends again
// and the screen's pointer comes back.
class EnvioEmCurso {
public:
    // Holds a reference to the owner's flag, not a copy, so the destructor frees the very object
    // that was marked busy; the pointer is restored only when this guard changed it.
    EnvioEmCurso(bool& ocupado, bool alterarPonteiro) : ocupado_(ocupado), alterarPonteiro_(alterarPonteiro)
    {
        ocupado_ = true;
        if (alterarPonteiro_)
            DefinirPonteiroTela(Ponteiro::SetaEAmpulheta);
    }
    ~EnvioEmCurso()
    {
        ocupado_ = false;
        if (alterarPonteiro_)
            DefinirPonteiroTela(Ponteiro::Padrao);
    }
    // A copy would clear the flag when it was destroyed, freeing the object while the send still
    // ran.
    EnvioEmCurso(const EnvioEmCurso&) = delete;
    EnvioEmCurso& operator=(const EnvioEmCurso&) = delete;

private:
    bool& ocupado_;
    bool alterarPonteiro_;
};

// The program's relay settings that every send takes: its time-out and the
// authorities it trusts.
orvessa::ResultadoEnvioEmail Transmitir(orvessa::MensagemEmail envio, orvessa::CancelamentoEmail& cancelamento,
                                        std::function<void(long)> progresso)
{
    // Overwrites whatever the message carried, so both kinds of send use the same limits.
    envio.tempoLimite = Config().TempoLimiteSmtp;
    envio.certificados = Config().CertificadosSmtp;
    return orvessa::EnviarEmailSmtp(std::move(envio), cancelamento, std::move(progresso));
}

}  // namespace

// controle_ is always created here, so Cancelar and both sends use it without a null check.
clsSendMail::clsSendMail(QObject* pai) : QObject(pai), controle_(std::make_unique<orvessa::CancelamentoEmail>()) {}

clsSendMail::~clsSendMail() = default;

void clsSendMail::Cancelar()
{
    // The flag is what EnvioCancelado reads; controle_ is the object the running transmission was
    // given.
    cancelar_.store(1);
    controle_->Cancelar();
}

QString clsSendMail::GravarLogErro(const QString& mensagem)
{
    // The scratch folder, a name from GerarAleatorio and the ".LOG" extension.
    const QString caminho =
        Util().DiretorioTemporario() + QLatin1Char('/') + Util().GerarAleatorio(QStringLiteral("."), 4, 99) +
        QStringLiteral(".LOG");
    // Set before the write, so ArquivoLogErro names the path even when the file could not be
    // written.
    log_ = caminho;
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qWarning("clsSendMail: não foi possível gravar o log %s: %s", qPrintable(caminho),
                 qPrintable(arquivo.errorString()));
    else
        arquivo.write(mensagem.toUtf8() + "\r\n");
    return caminho;
}

bool clsSendMail::EnviarEmail(const QString& RemetenteNome, const QString& RemetenteEmail,
                              const QString& DestinatarioNome, const QString& DestinatarioEmail,
                              const QString& Assunto, const QString& Mensagem, const QString& SMTP, long Porta,
                              const QString& Usuario, const QString& Senha, const QString& CopiaPara,
                              const QString& CopiaOcultaPara, bool ConexaoSegura, bool UsarCertificado,
                              bool SolicitarConfirmacaoRecebimento, bool EnviarMensagemAltaPrioridade,
                              const QString& ResponderPara, const QString& ArquivoAnexo, bool AlterarPonteiroMouse)
{
    // Signing with a certificate has no counterpart here; the switch is kept
    // in the signature only.
    Q_UNUSED(UsarCertificado);
    // An event handler run during the send (processEvents, Progresso) could call this again on the
    // same object; that call is refused.
    if (enviando_) {
        qWarning("clsSendMail: um envio já está em andamento neste objeto");
        return false;
    }
    // Taken before processEvents, so anything those events start already finds the object busy.
    const EnvioEmCurso emCurso(enviando_, AlterarPonteiroMouse);
    QCoreApplication::processEvents();
    // Per-send reset: the log path, the cancel flag and controle_ start clean, so EnvioCancelado
    // and ArquivoLogErro speak of this send only.
    log_.clear();
    cancelar_.store(0);
    controle_->Limpar();
    emit Progresso(0);

    orvessa::MensagemEmail envio;
    envio.host = SMTP;
    envio.porta = Porta;
    envio.usuario = Usuario;
    envio.senha = Senha;
    envio.seguro = ConexaoSegura;
    envio.remetenteNome = RemetenteNome;
    envio.remetenteEmail = RemetenteEmail;
    envio.destinatarioNome = DestinatarioNome;
    envio.destinatarioEmail = DestinatarioEmail;
    envio.copia = CopiaPara;
    envio.copiaOculta = CopiaOcultaPara;
    // A blank or whitespace-only reply address falls back to the sender: "  " becomes
    // RemetenteEmail.
    envio.responderPara = ResponderPara.trimmed().isEmpty() ? RemetenteEmail : ResponderPara;
    envio.assunto = Assunto;
    envio.mailer = NomeProduto() + QStringLiteral(" (") + Config().SiteFabricante + QLatin1Char(')');
    envio.confirmacao = SolicitarConfirmacaoRecebimento;
    envio.prioridade = EnviarMensagemAltaPrioridade;
    // A path to an existing file goes as HTML, anything else as the plain body text.
    if (Util().ArquivoExiste(Mensagem, 0))
        envio.arquivoHtml = Mensagem;
    else
        envio.corpo = Mensagem;
    envio.anexo = ArquivoAnexo;

    // The object may be destroyed while the event loop runs during the send; the QPointer then
    // goes null and the emit is skipped.
    QPointer<clsSendMail> eu(this);
    const auto progresso = [eu](long p) {
        if (eu)
            emit eu->Progresso(p);
    };
    const orvessa::ResultadoEnvioEmail r = Transmitir(std::move(envio), *controle_, progresso);
    // A cancel that came once the message was out stopped nothing: the
    // server's answer is the outcome.
    if (r.fim != orvessa::FimEnvioEmail::Cancelado)
        cancelar_.store(0);
    // Only real failures write a log: a time-out or a refused login does, a cancel or an accepted
    // message does not.
    if (r.fim != orvessa::FimEnvioEmail::Enviado && r.fim != orvessa::FimEnvioEmail::Cancelado)
        GravarLogErro(r.erro);
    const bool enviado = r.Enviado();

    // Progress back to 0 for whatever shows it, whatever the outcome.
    emit Progresso(0);
    return enviado;
}

bool clsSendMail::EnviarRelatorioErros(const QString& ResponderPara, const QString& ArquivoAnexo,
                                       bool ModoSilencioso)
{
    if (enviando_)
        return false;
    // Held in an optional so it can be released before the message box; false leaves the pointer
    // alone.
    std::optional<EnvioEmCurso> emCurso(std::in_place, enviando_, false);
    const Configuracao& config = Config();
    orvessa::MensagemEmail envio;
    envio.host = config.HostRelaySmtp;
    envio.porta = config.PortaRelaySmtp;
    envio.usuario = config.LoginRelaySmtp;
    envio.senha = Util().Decifrar(config.SenhaRelaySmtpCifrada, QString());
    // The relay is always reached over a secure connection.
    envio.seguro = true;
    // Support is both sender and recipient.
    envio.remetenteNome = kSuporteNome;
    envio.remetenteEmail = config.CaixaSuporte;
    envio.destinatarioNome = kSuporteNome;
    envio.destinatarioEmail = config.CaixaSuporte;
    // The address comes from a form that may not have checked it (the
    // window's "Sair"): when it cannot stand in a header it still reaches
    // support in the body.
    const QString resposta = ResponderPara.trimmed();
    if (orvessa::EnderecoEmailValido(resposta))
        envio.responderPara = resposta;
    envio.mailer = config.NomeFabricante + QStringLiteral(" (") + config.SiteFabricante + QLatin1Char(')');
    envio.assunto = TituloRelatorioErros(NomeProduto(), versao::Major, versao::Minor, versao::Revision);
    // The trimmed address always ends the body, even when it was left out of the header or is
    // empty.
    envio.corpo = TextoRelatorioErros + QStringLiteral("\r\n\r\nE-mail do usuário: ") + resposta;
    envio.anexo = ArquivoAnexo;

    controle_->Limpar();
    // No progress callback: this send emits no Progresso.
    const orvessa::ResultadoEnvioEmail r = Transmitir(std::move(envio), *controle_, nullptr);
    const bool enviado = r.Enviado();
    // The failure box below may be answered at leisure: the object is free
    // again by then.
    emCurso.reset();
    if (enviado)
        return true;
    // Silent mode only warns; no log file is written.
    if (ModoSilencioso) {
        qWarning("clsSendMail: relatório de erros não enviado: %s", qPrintable(r.erro));
        return false;
    }
    const int resposta6 = Util().CaixaMensagemAviso(
        QStringLiteral("<b>Atenção</b>: Falha ao enviar o relatório para o suporte técnico. Tente novamente ou "
                       "envie a sua mensagem para <u>") +
            config.EnderecoSuportePublico + QStringLiteral("</u>.<br><br>Você gostaria de visualizar o log de erro?"),
        orvessa::EstiloMensagem::PerguntaSimNaoExclamacao, NomeProduto());
    // Only when the user answers Yes is the log written, and it is then shown.
    if (resposta6 == orvessa::Resposta::Sim)
        VisualizarArquivoLog(GravarLogErro(r.erro));
    return false;
}

}  // namespace qeltrano
