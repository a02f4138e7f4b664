/*
 * The public Checkout object's entry points: starting a payment, exporting a transaction, ending a
 * pending request, and the property puts and gets. No member keeps data in the object itself; each
 * goes through Parametros(), so what one call stores is what the next call or the screens read.
 * Each entry point runs its work inside SemErros under its own name. A payment passes four gates
 * in order (GUI thread, no screen already open, credentials, ExecucaoPagamento::Iniciar) before a
 * screen opens modally. An export queries first, writes the file, and only then resolves the
 * attempt.
 */
#include "checkout/Checkout.h"

#include "checkout/Configuracao.h"
#include "checkout/ExecucaoPagamento.h"
#include "checkout/ExportacaoTransacao.h"
#include "checkout/Form1.h"
#include "checkout/Form2.h"
#include "checkout/Form3.h"
#include "checkout/SemErros.h"
#include "checkout/Valores.h"
#include "checkout/modGlobal.h"
#include "suite/Dialogos.h"
#include "suite/Utilitarios.h"

#include <QApplication>
#include <QThread>
#include <QtGlobal>
#include <exception>

namespace vendalo {
namespace {

// Counts a screen as open only when its form exists and reports itself loaded; a null form counts
// as closed.
bool TelaAberta(const ParametrosCheckout& p)
{
    return (p.form1 && p.form1->Carregado()) || (p.form2 && p.form2->Carregado());
}

// Qt shows widgets only on the application's GUI thread; anywhere else the
// screens could never appear and the modal wait would never end.
bool NaThreadDasTelas()
{
    // qobject_cast gives null when there is no application object or it is only a
    // QCoreApplication, so a console host is refused as well.
    const auto* aplicacao = qobject_cast<QApplication*>(QCoreApplication::instance());
    return aplicacao && QThread::currentThread() == aplicacao->thread();
}

}  // namespace

Checkout::Checkout(QObject* pai) : QObject(pai)
{
    // Main runs again for every Checkout constructed, under SemErros like every entry point.
    SemErros("Main", [] { Main(); });
}

Checkout::~Checkout() = default;

// Lengths are exact: the token must be 32 characters and the key 40, so an empty token (size 0)
// fails. The token is checked first, so when both are wrong only the token message shows.
bool ValidarCredenciais()
{
    const ParametrosCheckout& p = Parametros();
    QString mensagem;
    if (p.MOIP_Token.size() != 32)
        mensagem = QStringLiteral("<b>Atenção</b>: Token inválido. Por favor verifique.");
    else if (p.MOIP_ChaveAcesso.size() != 40)
        mensagem = QStringLiteral("<b>Atenção</b>: Chave de acesso inválida. Por favor verifique.");
    if (mensagem.isEmpty())
        return true;
    // Only the first failure is shown, styled as critical, under the configured application title.
    orvessa::Utilitarios::Instancia().CaixaMensagemAviso(mensagem, orvessa::EstiloMensagem::Critico,
                                                         ConfigCheckout().TituloAplicacao);
    return false;
}

bool Checkout::App_ProcessarPagamento()
{
    // Stays false on every early return below, so a refused call reports no payment.
    bool resultado = false;
    SemErros("App_ProcessarPagamento", [&] {
        if (!NaThreadDasTelas()) {
            qWarning("Vendalo: App_ProcessarPagamento: chamado fora da thread da interface do aplicativo (a de "
                     "QApplication), onde as telas não podem ser exibidas; nada foi enviado");
            return;
        }
        ParametrosCheckout& p = Parametros();
        // A host calling again while this thread's screens are open would
        // reopen them inside themselves.
        if (TelaAberta(p)) {
            qWarning("Vendalo: App_ProcessarPagamento: um pagamento já está em andamento");
            return;
        }
        if (!ValidarCredenciais())
            return;
        // An earlier payment of this process may have gone through: none
        // goes out until the host has exported or verified it.
        if (!ExecucaoPagamento::DaThread().Iniciar()) {
            qWarning("Vendalo: App_ProcessarPagamento: o desfecho de um pagamento anterior não é conhecido; nada "
                     "foi enviado");
            orvessa::Utilitarios::Instancia().CaixaMensagemAviso(
                MensagemPagamentoIndeterminado(), orvessa::EstiloMensagem::Exclamacao, ConfigCheckout().TituloAplicacao);
            return;
        }
        if (p.MOIP_OmitirTelaInicial) {
            // Skipping the first screen fixes the quantity at one and opens Form2 directly with no
            // parent.
            p.QuantidadeItens = 1;
            // Rounded here as the quantity screen rounds its total: the
            // screens show cents and the instruction carries what they show.
            p.ValorTotal = ArredondarCentavos(p.MOIP_ValorUnitario);
            Form2::AbrirModal(nullptr);
        } else {
            Form1::AbrirModal();
        }
        // Read after the modal screens have closed, so it holds what they recorded during this
        // payment.
        resultado = Parametros().PagamentoProcessado;
    });
    // Runs in its own SemErros after the payment block, so it still runs when that block returned
    // early.
    SemErros("App_ProcessarPagamento", [] { GravarDadosPendentes(); });
    return resultado;
}

void Checkout::App_SalvarTransacao(const QString& Arquivo)
{
    SemErros("App_SalvarTransacao", [&] {
        // "Checkout" and the verified data go into the file in one replace;
        // the query comes first, outside the file's lock, as it may take its
        // whole time limit.
        const QString id = Parametros().MOIP_IdRetorno;
        const QString token = Parametros().TokenInstrucao;
        // On a failed query no data pointer goes to the export, so only the id and token are
        // written.
        const bool verificado = ConsultarPagamento(token);
        if (!ExportarTransacao(Arquivo, {id, token, verificado ? &Parametros().Consulta : nullptr})) {
            // Returning here skips Resolver, so an attempt whose export failed stays unresolved.
            qWarning("Vendalo: App_SalvarTransacao: a transação não foi gravada em %s", qPrintable(Arquivo));
            return;
        }
        // The attempt's id and token are now the host's.
        ExecucaoPagamento::Resolver(token);
    });
}

void Checkout::App_Finalizar()
{
    // Delegates to this thread's ExecucaoPagamento; the object holds no request of its own.
    SemErros("App_Finalizar", [] { ExecucaoPagamento::DaThread().Finalizar(); });
}

QString Checkout::MOIP_IdRetorno() const
{
    // Read-only: no put exists, so the value comes only from the module state.
    return Parametros().MOIP_IdRetorno;
}

// Every put stores its argument unchanged.
void Checkout::DefinirMOIP_OmitirTelaInicial(bool Texto) { Parametros().MOIP_OmitirTelaInicial = Texto; }
void Checkout::DefinirMOIP_DesabilitarBoleto(bool Texto) { Parametros().MOIP_DesabilitarBoleto = Texto; }
void Checkout::DefinirMOIP_DesabilitarCartaoCredito(bool Texto) { Parametros().MOIP_DesabilitarCartaoCredito = Texto; }
void Checkout::DefinirMOIP_DesabilitarDebitoConta(bool Texto) { Parametros().MOIP_DesabilitarDebitoConta = Texto; }
void Checkout::DefinirMOIP_ValorUnitario(double Texto) { Parametros().MOIP_ValorUnitario = Texto; }
void Checkout::DefinirMOIP_RazaoPagamento(const QString& Texto) { Parametros().MOIP_RazaoPagamento = Texto; }
void Checkout::DefinirApp_EmailSuporte(const QString& Texto) { Parametros().App_EmailSuporte = Texto; }
void Checkout::DefinirApp_DiretorioImagens(const QString& Texto) { Parametros().App_DiretorioImagens = Texto; }
void Checkout::DefinirApp_Img001(const QString& Texto) { Parametros().App_Img001 = Texto; }
void Checkout::DefinirApp_Img002(const QString& Texto) { Parametros().App_Img002 = Texto; }
void Checkout::DefinirApp_Img003(const QString& Texto) { Parametros().App_Img003 = Texto; }
void Checkout::DefinirMOIP_Token(const QString& Texto) { Parametros().MOIP_Token = Texto; }
void Checkout::DefinirMOIP_ChaveAcesso(const QString& Texto) { Parametros().MOIP_ChaveAcesso = Texto; }
void Checkout::DefinirMOIP_IdProprio(const QString& Texto) { Parametros().MOIP_IdProprio = Texto; }
void Checkout::DefinirMOIP_IdPagador(const QString& Texto) { Parametros().MOIP_IdPagador = Texto; }
void Checkout::DefinirApp_ModoDesenvolvedor(bool Texto) { Parametros().App_ModoDesenvolvedor = Texto; }

// These gets return the stored field as is; they pair one to one with the puts above.
bool Checkout::OmitirTelaInicial() const { return Parametros().MOIP_OmitirTelaInicial; }
bool Checkout::DesabilitarBoleto() const { return Parametros().MOIP_DesabilitarBoleto; }
bool Checkout::DesabilitarCartaoCredito() const { return Parametros().MOIP_DesabilitarCartaoCredito; }
bool Checkout::DesabilitarDebitoConta() const { return Parametros().MOIP_DesabilitarDebitoConta; }
double Checkout::ValorUnitario() const { return Parametros().MOIP_ValorUnitario; }
QString Checkout::RazaoPagamento() const { return Parametros().MOIP_RazaoPagamento; }
QString Checkout::EmailSuporte() const { return Parametros().App_EmailSuporte; }
QString Checkout::DiretorioImagens() const { return Parametros().App_DiretorioImagens; }
QString Checkout::Img001() const { return Parametros().App_Img001; }
QString Checkout::Img002() const { return Parametros().App_Img002; }
QString Checkout::Img003() const { return Parametros().App_Img003; }
QString Checkout::Token() const { return Parametros().MOIP_Token; }
QString Checkout::ChaveAcesso() const { return Parametros().MOIP_ChaveAcesso; }
QString Checkout::IdProprio() const { return Parametros().MOIP_IdProprio; }
QString Checkout::IdPagador() const { return Parametros().MOIP_IdPagador; }
bool Checkout::ModoDesenvolvedor() const { return Parametros().App_ModoDesenvolvedor; }

}  // namespace vendalo
