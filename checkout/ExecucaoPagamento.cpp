#include "checkout/ExecucaoPagamento.h"

#include "checkout/Configuracao.h"
#include "checkout/Valores.h"
#include "checkout/modGlobal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>

namespace vendalo {
namespace {

struct Suspensao {
    QMutex mutex;
    std::optional<QString> token;  // the attempt whose outcome is not known
};

Suspensao& SuspensaoDoProcesso()
{
    static Suspensao suspensao;
    return suspensao;
}

void Suspender(const QString& token)
{
    Suspensao& s = SuspensaoDoProcesso();
    QMutexLocker trava(&s.mutex);
    s.token = token;
}

}  // namespace

bool ExecucaoPagamento::Suspensa()
{
    Suspensao& s = SuspensaoDoProcesso();
    QMutexLocker trava(&s.mutex);
    return s.token.has_value();
}

void ExecucaoPagamento::Resolver(const QString& token)
{
    Suspensao& s = SuspensaoDoProcesso();
    QMutexLocker trava(&s.mutex);
    if (s.token && *s.token == token)
        s.token.reset();
}

ExecucaoPagamento& ExecucaoPagamento::DaThread()
{
    thread_local ExecucaoPagamento execucao;
    return execucao;
}

bool ExecucaoPagamento::Iniciar()
{
    if (Suspensa())
        return false;
    ParametrosCheckout& p = Parametros();
    p.PagamentoProcessado = false;
    p.PagamentoIndeterminado = false;
    p.Finalizar = false;
    p.FecharTelas = false;
    return true;
}

void ExecucaoPagamento::Finalizar()
{
    Parametros().Finalizar = true;
    emit FinalizacaoPedida();
}

ExecucaoPagamento::Bloqueio ExecucaoPagamento::Bloqueado() const
{
    // The click yields (the events served before the request, the
    // request's wait, the outcome screen), and a click queued meanwhile
    // then runs inside it.
    if (emCurso_ || aguardando_)
        return Bloqueio::EmCurso;
    const ParametrosCheckout& p = Parametros();
    if (p.PagamentoProcessado)
        return Bloqueio::Processado;
    // The first payment may have gone through, and its id and token must
    // stay for the host to verify.
    if (p.PagamentoIndeterminado)
        return Bloqueio::Indeterminado;
    const std::optional<qint64> total = Total();
    if (!total || *total <= 0)
        return Bloqueio::ValorInvalido;
    return Bloqueio::Nenhum;
}

std::optional<qint64> ExecucaoPagamento::Total() const
{
    return Centavos(Parametros().ValorTotal);
}

ExecucaoPagamento::ResultadoInstrucao ExecucaoPagamento::EnviarInstrucao(DadosInstrucao pagador, DadosPagina pagina,
                                                                         const QString& aleatorio,
                                                                         const std::function<bool()>& seguir)
{
    ParametrosCheckout& p = Parametros();
    const std::optional<qint64> total = Total();
    if (!total)
        return {FimInstrucao::Encerrada, {}};
    // The wait guard is up before the first yield.
    aguardando_ = true;
    p.TokenInstrucao.clear();
    p.MOIP_IdRetorno = MontarIdRetorno(QDateTime::currentDateTime(), aleatorio, p.MOIP_IdProprio);

    pagador.Razao = p.MOIP_RazaoPagamento;
    pagador.ValorCentavos = *total;
    pagador.IdRetorno = p.MOIP_IdRetorno;
    pagador.IdPagador = p.MOIP_IdPagador;
    const QString documento = MontarInstrucao(pagador);
    QCoreApplication::processEvents();
    // What the yield ran may have settled the run or stopped it.
    if (!seguir() || Parametros().PagamentoProcessado || Parametros().PagamentoIndeterminado) {
        aguardando_ = false;
        return {FimInstrucao::Encerrada, {}};
    }
    if (Parametros().Finalizar) {
        Parametros().Finalizar = false;
        aguardando_ = false;
        return {FimInstrucao::Parada, {}};
    }

    const ConfiguracaoCheckout& config = ConfigCheckout();
    const ResultadoEnvio envio =
        vendalo::EnviarInstrucao(config.EnderecoInstrucao(p.App_ModoDesenvolvedor),
                                 CabecalhoAutorizacao(p.MOIP_Token, p.MOIP_ChaveAcesso), documento,
                                 config.TempoLimiteInstrucaoMs, [] { return Parametros().Finalizar; });
    aguardando_ = false;
    if (!seguir())
        return {FimInstrucao::Encerrada, {}};
    if (envio.fim == FimEspera::Finalizado) {
        // The stop ended this wait; the next click sends again.
        p.Finalizar = false;
        return {FimInstrucao::Parada, {}};
    }
    const std::optional<RespostaInstrucao> resposta =
        envio.fim == FimEspera::Resposta ? LerRespostaInstrucao(envio.corpo) : std::nullopt;
    if (!resposta)
        return {FimInstrucao::SemResposta, {}};
    if (!resposta->Sucesso)
        return {FimInstrucao::Recusada, resposta->Erro};
    if (p.PagamentoProcessado || p.PagamentoIndeterminado)
        return {FimInstrucao::Encerrada, {}};

    p.TokenInstrucao = resposta->Token;
    pagina.Token = p.TokenInstrucao;
    pagina.ModoDesenvolvedor = p.App_ModoDesenvolvedor;
    pagina.Rnd = NumeroAleatorioEndereco();
    p.OpcaoPagamento = pagina.Opcao;
    p.ParametrosPagina = MontarParametrosPagina(pagina);
    return {FimInstrucao::Aceita, {}};
}

void ExecucaoPagamento::IniciarPagina()
{
    Parametros().Finalizar = false;
}

void ExecucaoPagamento::Concluir(const ResultadoPagina& resultado)
{
    ParametrosCheckout& p = Parametros();
    if (resultado.desfecho == DesfechoPagina::Aprovado) {
        p.PagamentoProcessado = true;
        p.FecharTelas = true;
    } else if (DesfechoIndeterminado(resultado.desfecho)) {
        // Only a refusal or a page that never ran says the payment was not
        // made; without such an answer it may have gone through.
        p.PagamentoIndeterminado = true;
        Suspender(p.TokenInstrucao);
    }
    emit Concluida(resultado.desfecho);
}

}  // namespace vendalo
