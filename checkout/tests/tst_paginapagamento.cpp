// The payment page driven in the hidden browser against a local page, and
// the rules that read its answer.
#include "Apoio.h"
#include "ServidorMoip.h"
#include "checkout/Form3.h"
#include "checkout/PaginaPagamento.h"
#include "suite/TextoMarcado.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace vendalo;

class TestePagina : public QObject {
    Q_OBJECT
private:
    // Runs the page against the local server with the given query and returns the result carried
    // by the first Concluido signal.
    ResultadoPagina Executar(const QString& parametros, int opcao, int limiteMs = 60000)
    {
        PaginaPagamento pagina;
        QSignalSpy concluido(&pagina, &PaginaPagamento::Concluido);
        pagina.Iniciar(EnderecoPagina(servidor_.Endereco(), parametros), opcao, limiteMs);
        // The extra 30 s lets the page's own limit fire first. If no signal comes at all, a
        // SemResposta result with a reason from the test is returned.
        if (!concluido.wait(limiteMs + 30000))
            return {DesfechoPagina::SemResposta, {}, QStringLiteral("o teste não viu Concluido")};
        // QCOMPARE returns from its function on failure, so wrapping it in a lambda lets it record
        // a second signal without leaving this method, which has a result to return.
        [&] { QCOMPARE(concluido.count(), 1); }();
        return concluido.at(0).at(0).value<ResultadoPagina>();
    }

private slots:
    void RespostasDaPagina_data()
    {
        QTest::addColumn<QString>("corpo");
        QTest::addColumn<int>("opcao");
        QTest::addColumn<bool>("resposta");
        QTest::addColumn<int>("desfecho");
        // Outcomes are stored as int so the column stays a plain type.
        const int aprovado = int(DesfechoPagina::Aprovado), recusado = int(DesfechoPagina::Recusado);
        const int incerto = int(DesfechoPagina::Indeterminado);
        QTest::newRow("cartão autorizado") << "{\"Status\":\"Autorizado\",\"Codigo\":0}" << 0 << true << aprovado;
        // Status is matched without regard to case, and spaces around the JSON are ignored.
        QTest::newRow("caixa diferente") << "  {\"Status\":\"autorizado\"} " << 0 << true << aprovado;
        QTest::newRow("em análise") << "{\"Status\":\"EmAnalise\"}" << 0 << true << aprovado;
        // Neither a success nor a refusal: the payment may still go through.
        QTest::newRow("cartão iniciado não basta") << "{\"Status\":\"Iniciado\",\"Url\":\"https://b.example/1\"}" << 0
                                                   << true << incerto;
        QTest::newRow("processando") << "{\"Status\":\"Processando\"}" << 0 << true << incerto;
        QTest::newRow("em revisão") << "{\"Status\":\"EmRevisao\"}" << 2 << true << incerto;
        QTest::newRow("desconhecido") << "{\"Status\":\"Xyz\",\"Mensagem\":\"?\"}" << 1 << true << incerto;
        QTest::newRow("cancelado") << "{\"Status\":\"Cancelado\",\"Mensagem\":\"Recusado\"}" << 0 << true << recusado;
        QTest::newRow("estornado") << "{\"Status\":\"estornado\"}" << 1 << true << recusado;
        QTest::newRow("reembolsado") << "{\"Status\":\"Reembolsado\"}" << 2 << true << recusado;
        QTest::newRow("boleto com endereço") << "{\"Status\":\"Iniciado\",\"Url\":\"https://b.example/1\"}" << 2 << true
                                             << aprovado;
        // For option 2 the Url must be https. Empty, http and javascript Urls are refused.
        QTest::newRow("boleto sem endereço") << "{\"Status\":\"BoletoImpresso\",\"Url\":\"\"}" << 2 << true << recusado;
        QTest::newRow("boleto em http") << "{\"Status\":\"Iniciado\",\"Url\":\"http://b.example/1\"}" << 2 << true
                                        << recusado;
        QTest::newRow("boleto javascript") << "{\"Status\":\"Iniciado\",\"Url\":\"javascript:alert(1)\"}" << 2 << true
                                           << recusado;
        QTest::newRow("débito iniciado") << "{\"Status\":\"Iniciado\",\"Url\":\"https://banco.example/x\"}" << 1 << true
                                         << aprovado;
        // Text, JSON without Status and cut-off JSON give no answer at all. The outcome column of
        // 0 is then never read.
        QTest::newRow("texto enquanto processa") << "Processando o pagamento..." << 0 << false << 0;
        QTest::newRow("JSON sem Status") << "{\"Codigo\":1}" << 0 << false << 0;
        QTest::newRow("JSON cortado") << "{\"Status\":\"Autori" << 0 << false << 0;
    }
    void RespostasDaPagina()
    {
        QFETCH(QString, corpo);
        QFETCH(int, opcao);
        QFETCH(bool, resposta);
        QFETCH(int, desfecho);
        const auto lida = LerRespostaPagina(corpo);
        QCOMPARE(lida.has_value(), resposta);
        if (lida)
            QCOMPARE(int(AvaliarResposta(*lida, opcao).desfecho), desfecho);
    }

    // The page's message is shown inside marked-up text: it may not open a
    // tag of its own.
    void MensagemDaPaginaNaoViraMarcacao()
    {
        // Escaping first means neither the bold tag nor the colour tag takes effect in the HTML.
        const QString html = orvessa::TextoMarcadoParaHtml(orvessa::EscaparTextoMarcado(QStringLiteral("<b>grátis</b> <c=&H0000FF&>x")));
        QVERIFY2(!html.contains(QLatin1String("<b>")), qPrintable(html));
        QVERIFY2(!html.contains(QLatin1String("color")), qPrintable(html));
        // Escaping must not change what the plain text shows: "a < b" comes back unchanged.
        QCOMPARE(orvessa::TextoMarcadoParaSimples(orvessa::EscaparTextoMarcado(QStringLiteral("a < b"))),
                 QStringLiteral("a < b"));
    }

    void CartaoAutorizado()
    {
        servidor_.DefinirPagina(apoio::ServidorMoip::Pagina::Autorizar);
        const ResultadoPagina r = Executar(QStringLiteral("instituicao=Visa&parcelas=2&token=TK1&C_TIPO_PAGAMENTO=0"), 0);
        QVERIFY2(r.desfecho == DesfechoPagina::Aprovado, qPrintable(r.motivo));
        QCOMPARE(r.resposta.Status, QStringLiteral("Autorizado"));
        QCOMPARE(r.resposta.CodigoMoIP, QStringLiteral("84785"));
        QCOMPARE(r.resposta.Codigo, QStringLiteral("0"));
        // The last request to /sandbox.asp carries the token and parcelas from the query, so the
        // parameters reached the page.
        const auto pedido = servidor_.PedidosEm(QStringLiteral("/sandbox.asp")).last();
        QCOMPARE(pedido.consulta.queryItemValue(QStringLiteral("token")), QStringLiteral("TK1"));
        QCOMPARE(pedido.consulta.queryItemValue(QStringLiteral("parcelas")), QStringLiteral("2"));
    }

    void RecusadoComMotivo()
    {
        servidor_.DefinirPagina(apoio::ServidorMoip::Pagina::Recusar);
        const ResultadoPagina r = Executar(QStringLiteral("token=TK2&C_TIPO_PAGAMENTO=0"), 0);
        QCOMPARE(int(r.desfecho), int(DesfechoPagina::Recusado));
        QCOMPARE(r.motivo, QStringLiteral("Pagamento não autorizado pela operadora do cartão."));
    }

    void BoletoDaSeuEndereco()
    {
        servidor_.DefinirPagina(apoio::ServidorMoip::Pagina::Boleto);
        const ResultadoPagina r = Executar(QStringLiteral("token=TK3&C_TIPO_PAGAMENTO=2"), 2);
        QVERIFY2(r.desfecho == DesfechoPagina::Aprovado, qPrintable(r.motivo));
        QCOMPARE(r.resposta.Url, servidor_.UrlBoleto());
    }

    void PaginaQueNuncaResponde()
    {
        servidor_.DefinirPagina(apoio::ServidorMoip::Pagina::Silencio);
        // A 3000 ms limit must appear in the reason as 3 seconds.
        const ResultadoPagina r = Executar(QStringLiteral("token=TK4&C_TIPO_PAGAMENTO=1"), 1, 3000);
        QCOMPARE(int(r.desfecho), int(DesfechoPagina::SemResposta));
        QVERIFY2(r.motivo.contains(QStringLiteral("não respondeu em 3 segundos")), qPrintable(r.motivo));
    }

    void PaginaSemAFuncao()
    {
        PaginaPagamento pagina;
        QSignalSpy concluido(&pagina, &PaginaPagamento::Concluido);
        // The address is built by hand instead of by EnderecoPagina. The page loaded lacks the
        // function the run calls, so the reason names processaPagtoCredito().
        pagina.Iniciar(QUrl(servidor_.Endereco() + QStringLiteral("/boleto/x")), 0, 60000);
        QVERIFY(concluido.wait(60000));
        const auto r = concluido.at(0).at(0).value<ResultadoPagina>();
        QCOMPARE(int(r.desfecho), int(DesfechoPagina::FalhaPagina));
        QVERIFY2(r.motivo.contains(QLatin1String("processaPagtoCredito()")), qPrintable(r.motivo));
    }

    void InterrompidaDuranteAEspera()
    {
        servidor_.DefinirPagina(apoio::ServidorMoip::Pagina::Silencio);
        PaginaPagamento pagina;
        QSignalSpy concluido(&pagina, &PaginaPagamento::Concluido);
        pagina.Iniciar(EnderecoPagina(servidor_.Endereco(), QStringLiteral("token=TK5")), 0, 60000);
        // Trabalhando is already true straight after Iniciar, before any page has loaded.
        QVERIFY(pagina.Trabalhando());
        QTest::qWait(300);
        pagina.Interromper();
        // Interromper emits Concluido before returning: the count is checked without any wait.
        QCOMPARE(concluido.count(), 1);
        QVERIFY(!pagina.Trabalhando());
        QCOMPARE(int(concluido.at(0).at(0).value<ResultadoPagina>().desfecho), int(DesfechoPagina::Interrompido));
        // Nothing more arrives from the stopped run.
        QTest::qWait(500);
        QCOMPARE(concluido.count(), 1);
    }

    // The engine loads an address of up to 2 MiB; a longer one (a token of
    // megabytes) it neither loads nor refuses: the run ends at once as not
    // made, with nothing asked.
    void EnderecoLongoDemaisTerminaLogo_data()
    {
        QTest::addColumn<qsizetype>("tamanho");
        QTest::addColumn<bool>("carrega");
        QTest::newRow("no limite") << kMaximoEnderecoPagina << true;
        QTest::newRow("um a mais") << kMaximoEnderecoPagina + 1 << false;
        QTest::newRow("3 MiB") << qsizetype(3 * 1024 * 1024) << false;
    }
    void EnderecoLongoDemaisTerminaLogo()
    {
        QFETCH(qsizetype, tamanho);
        QFETCH(bool, carrega);
        servidor_.DefinirPagina(apoio::ServidorMoip::Pagina::Autorizar);
        const qsizetype base = EnderecoPagina(servidor_.Endereco(), QStringLiteral("token=")).toEncoded().size();
        const QUrl endereco = EnderecoPagina(servidor_.Endereco(),
                                             QStringLiteral("token=") + QString(tamanho - base, QLatin1Char('T')));
        QCOMPARE(endereco.toEncoded().size(), tamanho);
        // servidor_ is shared by all tests, so only requests counted after this point belong to
        // this run.
        const qsizetype antes = servidor_.PedidosEm(QStringLiteral("/sandbox.asp")).size();
        PaginaPagamento pagina;
        QSignalSpy concluido(&pagina, &PaginaPagamento::Concluido);
        pagina.Iniciar(endereco, 0, 60000);
        // A refused address must end within 5 s. A loaded one may take the full minute.
        QVERIFY(concluido.wait(carrega ? 60000 : 5000));
        const auto r = concluido.at(0).at(0).value<ResultadoPagina>();
        QCOMPARE(servidor_.PedidosEm(QStringLiteral("/sandbox.asp")).size() - antes, carrega ? 1 : 0);
        if (carrega) {
            QVERIFY2(r.desfecho == DesfechoPagina::Aprovado, qPrintable(r.motivo));
            return;
        }
        QCOMPARE(int(r.desfecho), int(DesfechoPagina::FalhaPagina));
        QVERIFY2(r.motivo.contains(QLatin1String("longo demais")), qPrintable(r.motivo));
    }

    void SoHttpsForaDoLoopback()
    {
        PaginaPagamento pagina;
        QSignalSpy concluido(&pagina, &PaginaPagamento::Concluido);
        // Plain http to a host off loopback must end as FalhaPagina within 5 s.
        pagina.Iniciar(EnderecoPagina(QStringLiteral("http://pagamento.qeltrano.example"), "token=1"), 0, 60000);
        QVERIFY(concluido.wait(5000));
        QCOMPARE(int(concluido.at(0).at(0).value<ResultadoPagina>().desfecho), int(DesfechoPagina::FalhaPagina));
    }

private:
    // Members are built in declaration order, so ambiente_ exists before servidor_ and outlives
    // it.
    apoio::AmbienteTeste ambiente_;
    // One server serves every test function. Each test sets its own page, and its request log
    // keeps growing across tests.
    apoio::ServidorMoip servidor_;
};

QTEST_MAIN(TestePagina)
#include "tst_paginapagamento.moc"
