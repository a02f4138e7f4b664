// A payment run's rules without its screens: the gates a click passes, the
// instruction against a real HTTP server on 127.0.0.1, and what the payment
// page's outcome means for the run and for the process.
#include "Apoio.h"
#include "ServidorPagamento.h"

#include "checkout/Configuracao.h"
#include "checkout/ExecucaoPagamento.h"
#include "checkout/modGlobal.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <QtNumeric>

#include <memory>

using namespace vendalo;
using Bloqueio = ExecucaoPagamento::Bloqueio;
using Fim = ExecucaoPagamento::FimInstrucao;

namespace {

// The same pair goes into Parametros and into the server's expected header, so a correct request
// passes the server's check.
const QString Token32 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
const QString Chave40 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd");

// Payment option 2. instrucaoAceita shows it carried into OpcaoPagamento and into the page's
// C_TIPO_PAGAMENTO.
DadosPagina Boleto()
{
    DadosPagina pagina;
    pagina.Opcao = 2;
    return pagina;
}

}  // namespace

class TesteExecucao : public QObject {
    Q_OBJECT

private:
    // Recreated in init and dropped in cleanup, so each test gets a fresh environment and server.
    std::unique_ptr<apoio::AmbienteTeste> ambiente_;
    std::unique_ptr<apoio::ServidorPagamento> servidor_;
    // The keep-going check EnviarInstrucao is given. telaQueSaiNaoEnvia shows that false ends the
    // run as Encerrada with no request sent.
    const std::function<bool()> seguir_ = [] { return true; };

    ExecucaoPagamento& Execucao() { return ExecucaoPagamento::DaThread(); }

private slots:
    // Both configuration and parameters are reset to their defaults. Both the normal and the
    // sandbox API hosts point at the local server, so either mode reaches it. Iniciar must
    // succeed, or an earlier test left the run held.
    void init()
    {
        ambiente_ = std::make_unique<apoio::AmbienteTeste>();
        servidor_ = std::make_unique<apoio::ServidorPagamento>();
        servidor_->DefinirAutorizacaoEsperada(CabecalhoAutorizacao(Token32, Chave40));
        servidor_->DefinirCorpo(apoio::ServidorPagamento::Sucesso(QStringLiteral("TOKEN-1")));
        ConfiguracaoCheckout& c = ConfigCheckout();
        c = ConfiguracaoCheckout();
        c.HostApi = c.HostApiSandbox = servidor_->Endereco();
        ParametrosCheckout& p = Parametros();
        p = ParametrosCheckout();
        p.MOIP_Token = Token32;
        p.MOIP_ChaveAcesso = Chave40;
        p.MOIP_IdProprio = QStringLiteral("PED-1");
        p.MOIP_RazaoPagamento = QStringLiteral("Licença");
        p.ValorTotal = 19.9;
        QVERIFY(Execucao().Iniciar());
    }

    void cleanup()
    {
        // Resolving the current token lifts any hold a desfecho row left. Ending the attempt
        // clears EmCurso, so the next test's Iniciar is not blocked.
        ExecucaoPagamento::Resolver(Parametros().TokenInstrucao);
        Execucao().EncerrarTentativa();
        servidor_.reset();
        ambiente_.reset();
    }

    void bloqueios()
    {
        ParametrosCheckout& p = Parametros();
        QCOMPARE(Execucao().Bloqueado(), Bloqueio::Nenhum);
        // Refused totals: NaN, zero, 0.004 (below one cent), negative, 1e23 and infinity.
        for (const double total : {qQNaN(), 0.0, 0.004, -5.0, 1e23, qInf()}) {
            p.ValorTotal = total;
            QCOMPARE(Execucao().Bloqueado(), Bloqueio::ValorInvalido);
        }
        p.ValorTotal = 19.9;
        Execucao().ComecarTentativa();
        QCOMPARE(Execucao().Bloqueado(), Bloqueio::EmCurso);
        Execucao().EncerrarTentativa();
        p.PagamentoIndeterminado = true;
        QCOMPARE(Execucao().Bloqueado(), Bloqueio::Indeterminado);
        // With both flags set, the answer is Processado, so Processado is checked before
        // Indeterminado.
        p.PagamentoProcessado = true;
        QCOMPARE(Execucao().Bloqueado(), Bloqueio::Processado);
        // A new run starts clear.
        QVERIFY(Execucao().Iniciar());
        QCOMPARE(Execucao().Bloqueado(), Bloqueio::Nenhum);
    }

    // An accepted instruction: a new id, the total in cents, the token kept
    // and the page's query built with it.
    void instrucaoAceita()
    {
        ParametrosCheckout& p = Parametros();
        // The earlier token must be replaced by the one in the server's answer.
        p.TokenInstrucao = QStringLiteral("ANTERIOR");
        DadosInstrucao pagador;
        pagador.Nome = QStringLiteral("Ana");
        const auto r = Execucao().EnviarInstrucao(pagador, Boleto(), QStringLiteral("42"), seguir_);
        QCOMPARE(r.fim, Fim::Aceita);
        QCOMPARE(p.TokenInstrucao, QStringLiteral("TOKEN-1"));
        // The id ends with the third argument ("42") and then MOIP_IdProprio.
        QVERIFY2(p.MOIP_IdRetorno.endsWith(QStringLiteral(".42.PED-1")), qPrintable(p.MOIP_IdRetorno));
        QCOMPARE(p.OpcaoPagamento, 2);
        const QUrlQuery consulta(p.ParametrosPagina);
        QCOMPARE(consulta.queryItemValue(QStringLiteral("token")), QStringLiteral("TOKEN-1"));
        QCOMPARE(consulta.queryItemValue(QStringLiteral("C_TIPO_PAGAMENTO")), QStringLiteral("2"));
        QCOMPARE(servidor_->Pedidos().size(), 1);
        const QByteArray corpo = servidor_->Pedidos().first().corpo;
        QVERIFY2(corpo.contains("<Valor moeda=\"BRL\">19.9</Valor>"), corpo.constData());
        QVERIFY(corpo.contains("<IdProprio>" + p.MOIP_IdRetorno.toUtf8() + "</IdProprio>"));
        // Once the call returns, no wait is left pending.
        QVERIFY(!Execucao().AguardandoResposta());
    }

    void instrucaoRecusadaOuSemResposta()
    {
        // The failure's code and text are joined as "171 - Valor inválido", and no token is kept.
        servidor_->DefinirCorpo(apoio::ServidorPagamento::Falha(QStringLiteral("171"), QStringLiteral("Valor inválido")));
        auto r = Execucao().EnviarInstrucao({}, Boleto(), QStringLiteral("1"), seguir_);
        QCOMPARE(r.fim, Fim::Recusada);
        QCOMPARE(r.erro, QStringLiteral("171 - Valor inválido"));
        QCOMPARE(Parametros().TokenInstrucao, QString());
        // A body that is not XML counts as no answer, and no page query is built.
        servidor_->DefinirCorpo("isto não é XML");
        r = Execucao().EnviarInstrucao({}, Boleto(), QStringLiteral("1"), seguir_);
        QCOMPARE(r.fim, Fim::SemResposta);
        QCOMPARE(Parametros().ParametrosPagina, QString());
    }

    // The stop is a signal: it ends the wait at once, and the next click
    // sends again.
    void finalizarParaAEspera()
    {
        // The server never answers. The timer fires only if EnviarInstrucao runs the event loop
        // while it waits, and its Finalizar must end that wait well within 10 s.
        servidor_->DefinirSilencio(true);
        QSignalSpy pedidos(&Execucao(), &ExecucaoPagamento::FinalizacaoPedida);
        QTimer::singleShot(200, this, [this] {
            QVERIFY(Execucao().AguardandoResposta());
            Execucao().Finalizar();
        });
        QElapsedTimer relogio;
        relogio.start();
        const auto r = Execucao().EnviarInstrucao({}, Boleto(), QStringLiteral("1"), seguir_);
        QCOMPARE(r.fim, Fim::Parada);
        QVERIFY(relogio.elapsed() < 10000);
        QCOMPARE(pedidos.size(), 1);
        // The stop leaves Parametros().Finalizar unset, so the next click is not held.
        QVERIFY(!Parametros().Finalizar);
        QVERIFY(!Execucao().AguardandoResposta());
    }

    // A screen gone during the yield before the request: nothing is sent.
    void telaQueSaiNaoEnvia()
    {
        const auto r = Execucao().EnviarInstrucao({}, Boleto(), QStringLiteral("1"), [] { return false; });
        QCOMPARE(r.fim, Fim::Encerrada);
        QVERIFY(servidor_->Pedidos().isEmpty());
    }

    // Only Aprovado marks the payment processed. Recusado and FalhaPagina set neither flag, so a
    // new run may start, and the other four hold the process.
    void desfecho_data()
    {
        QTest::addColumn<int>("desfecho");
        QTest::addColumn<bool>("processado");
        QTest::addColumn<bool>("indeterminado");
        QTest::newRow("Aprovado") << int(DesfechoPagina::Aprovado) << true << false;
        QTest::newRow("Recusado") << int(DesfechoPagina::Recusado) << false << false;
        QTest::newRow("FalhaPagina") << int(DesfechoPagina::FalhaPagina) << false << false;
        QTest::newRow("SemResposta") << int(DesfechoPagina::SemResposta) << false << true;
        QTest::newRow("Interrompido") << int(DesfechoPagina::Interrompido) << false << true;
        QTest::newRow("Indeterminado") << int(DesfechoPagina::Indeterminado) << false << true;
        QTest::newRow("ForaDaPagina") << int(DesfechoPagina::ForaDaPagina) << false << true;
    }

    // What the page's outcome means: a success closes the screens; an
    // outcome nobody knows holds every later run of the process until that
    // attempt's token is dealt with.
    void desfecho()
    {
        QFETCH(int, desfecho);
        QFETCH(bool, processado);
        QFETCH(bool, indeterminado);
        ParametrosCheckout& p = Parametros();
        p.TokenInstrucao = QStringLiteral("TOKEN-1");
        QSignalSpy concluida(&Execucao(), &ExecucaoPagamento::Concluida);
        ResultadoPagina resultado;
        resultado.desfecho = DesfechoPagina(desfecho);
        Execucao().Concluir(resultado);
        QCOMPARE(concluida.size(), 1);
        // The signal's first argument carries the outcome that was passed in.
        QCOMPARE(concluida.first().first().value<DesfechoPagina>(), DesfechoPagina(desfecho));
        QCOMPARE(p.PagamentoProcessado, processado);
        QCOMPARE(p.FecharTelas, processado);
        QCOMPARE(p.PagamentoIndeterminado, indeterminado);
        QCOMPARE(ExecucaoPagamento::Suspensa(), indeterminado);
        QCOMPARE(Execucao().Iniciar(), !indeterminado);
        if (!indeterminado)
            return;
        // Only the held attempt's own token lifts the hold. Resolving it also clears
        // PagamentoIndeterminado.
        ExecucaoPagamento::Resolver(QStringLiteral("OUTRO"));
        QVERIFY(!Execucao().Iniciar());
        ExecucaoPagamento::Resolver(QStringLiteral("TOKEN-1"));
        QVERIFY(Execucao().Iniciar());
        QVERIFY(!p.PagamentoIndeterminado);
    }
};

QTEST_GUILESS_MAIN(TesteExecucao)
#include "tst_execucao.moc"
