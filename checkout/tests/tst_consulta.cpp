// The status query against a local service, its XML reader and the export
// of what it read.
#include "Apoio.h"
#include "ServidorMoip.h"
#include "TransacoesConcorrentes.h"
#include "checkout/ConsultaPagamento.h"
#include "checkout/ExportacaoTransacao.h"
#include "suite/ArquivoINI.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QtTest>

using namespace vendalo;

namespace {
// A 32-character token and a 40-character key, given to the shared server once in initTestCase;
// every request meant to pass sends the header built from this pair.
const QString kToken = QStringLiteral("01234567890123456789012345678901");
const QString kChave = QStringLiteral("0123456789012345678901234567890123456789");
// Built here rather than through the code under test, so the header the server accepts does not
// depend on that code. For example, "Aladdin" and "open sesame" give "Basic
// QWxhZGRpbjpvcGVuIHNlc2FtZQ==".
QByteArray Basic(const QString& token, const QString& chave)
{
    return "Basic " + (token + u':' + chave).toLatin1().toBase64();
}
}  // namespace

class TesteConsulta : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before every test. servidor_ is one object for the whole class, so its Pedidos()
    // list grows across tests, and each test looks only at last().
    void initTestCase() { servidor_.DefinirCredenciais(kToken, kChave); }

    // The token holds a space, "&" and "?", and the nonce is 77. Pagamento(n) counts from 1: 1 and
    // 2 exist, while 0, 3 and -1 give nullptr.
    void DuasPagamentosLidosComSeusValores()
    {
        const ResultadoConsulta r =
            ConsultarInstrucao(EnderecoConsulta(servidor_.Endereco(), false, QStringLiteral("TOK 1&2?"), 77),
                               Basic(kToken, kChave), 15);
        QVERIFY2(r.respondeu, qPrintable(r.motivo));
        QCOMPARE(r.dados.Pagamentos.size(), 2);
        QCOMPARE(r.dados.Pagador_Nome, QStringLiteral("Teste da Silva"));
        // The ampersand in the default answer must come through the XML reader as one plain "&".
        QCOMPARE(r.dados.EnderecoCobranca_Logradouro, QStringLiteral("Rua das Flores & Cia"));
        QCOMPARE(r.dados.EnderecoCobranca_Cidade, QStringLiteral("São Paulo"));
        QCOMPARE(r.dados.Recebedor_Email, QStringLiteral("vendas@loja.example"));
        QCOMPARE(r.dados.Pagamento(1)->StatusID, 4);
        QCOMPARE(r.dados.Pagamento(1)->Cartao, QStringLiteral("411111******1111"));
        QCOMPARE(r.dados.Pagamento(2)->FormaPagamento, QStringLiteral("BoletoBancario"));
        QCOMPARE(r.dados.Pagamento(2)->ValorLiquido, QStringLiteral("23.00"));
        QVERIFY(r.dados.Pagamento(0) == nullptr);
        QVERIFY(r.dados.Pagamento(3) == nullptr);
        QVERIFY(r.dados.Pagamento(-1) == nullptr);

        // The token is one path segment, escaped; the nonce rides in the query.
        const auto pedido = servidor_.Pedidos().last();
        // Had "&" or "?" gone unescaped, the path would stop at "?" and "rnd" would not read 77.
        QCOMPARE(pedido.caminho, QStringLiteral("/ws/alpha/ConsultarInstrucao/TOK 1&2?"));
        QCOMPARE(pedido.consulta.queryItemValue(QStringLiteral("rnd")), QStringLiteral("77"));
    }

    // Passing true as the second argument puts "/sandbox" before the same service path.
    void CaminhoDoSandbox()
    {
        const ResultadoConsulta r = ConsultarInstrucao(
            EnderecoConsulta(servidor_.Endereco(), true, QStringLiteral("ABC"), 1), Basic(kToken, kChave), 15);
        QVERIFY2(r.respondeu, qPrintable(r.motivo));
        QCOMPARE(servidor_.Pedidos().last().caminho, QStringLiteral("/sandbox/ws/alpha/ConsultarInstrucao/ABC"));
    }

    // The last character of the key becomes 'x', so the key keeps its 40 characters. Only the
    // server's Basic check can refuse it, and the reason must name status 401 with no payments
    // read.
    void CabecalhoErradoRecusadoPeloServidor()
    {
        const ResultadoConsulta r = ConsultarInstrucao(EnderecoConsulta(servidor_.Endereco(), false, "ABC", 1),
                                                       Basic(kToken, kChave.chopped(1) + u'x'), 15);
        QVERIFY(!r.respondeu);
        QVERIFY2(r.motivo.contains(QLatin1String("401")), qPrintable(r.motivo));
        QVERIFY(r.dados.Pagamentos.isEmpty());
    }

    // Each row is a body the server sends and a piece the failure reason must contain. A service
    // error joins its Codigo attribute and its text as "171 - Token inexistente". "cortado" keeps
    // only the first 900 bytes of the default answer.
    void RespostasQueNaoServem_data()
    {
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("trecho");
        QTest::newRow("página de erro") << QByteArray("<html><body>erro interno</body></html>") << "html";
        QTest::newRow("texto puro") << QByteArray("OK") << "XML";
        QTest::newRow("vazio") << QByteArray() << "XML";
        QTest::newRow("outra raiz") << QByteArray("<Outra><Resposta><Status>Sucesso</Status></Resposta></Outra>")
                                    << "Outra";
        QTest::newRow("erro do serviço")
            << QByteArray("<ConsultarInstrucaoResposta><Resposta><Status>Falha</Status>"
                          "<Erro Codigo=\"171\">Token inexistente</Erro></Resposta></ConsultarInstrucaoResposta>")
            << "171 - Token inexistente";
        // A well-formed start with payments that breaks later must not leave
        // half the data behind.
        QTest::newRow("cortado") << apoio::ServidorMoip::RespostaConsultaPadrao().left(900) << "XML";
    }
    void RespostasQueNaoServem()
    {
        QFETCH(QByteArray, corpo);
        QFETCH(QString, trecho);
        // The default body is restored right after the call and before any check. A failing
        // QVERIFY returns from the test, and it must not leave the shared server sending the bad
        // body to later tests.
        servidor_.DefinirRespostaConsulta(corpo);
        const ResultadoConsulta r = ConsultarInstrucao(EnderecoConsulta(servidor_.Endereco(), false, "ABC", 1),
                                                       Basic(kToken, kChave), 15);
        servidor_.DefinirRespostaConsulta(apoio::ServidorMoip::RespostaConsultaPadrao());
        QVERIFY(!r.respondeu);
        QVERIFY2(r.motivo.contains(trecho), qPrintable(r.motivo));
        QVERIFY(r.dados.Pagamentos.isEmpty());
        // An empty payer name shows that no field read before the failure stays in the result.
        QVERIFY(r.dados.Pagador_Nome.isEmpty());
    }

    // Parsed without the server. "SUCESSO" is accepted in any case, and the unknown "Novo" and
    // "Extra" are skipped. StatusID "abc" reads as 0, and the "Data" inside "Extra" does not
    // replace the payment's own "d".
    void StatusEmQualquerCaixaEElementosDesconhecidos()
    {
        const ResultadoConsulta r = LerRespostaConsulta(
            "<ConsultarInstrucaoResposta><Resposta><Status>SUCESSO</Status><Novo>x</Novo><Autorizacao>"
            "<Pagamento><StatusID>abc</StatusID><Extra><Data>não</Data></Extra><Data>d</Data></Pagamento>"
            "</Autorizacao></Resposta></ConsultarInstrucaoResposta>");
        QVERIFY2(r.respondeu, qPrintable(r.motivo));
        QCOMPARE(r.dados.Pagamentos.size(), 1);
        QCOMPARE(r.dados.Pagamentos[0].StatusID, 0);
        QCOMPARE(r.dados.Pagamentos[0].Data, QStringLiteral("d"));
    }

    void SoHttpsForaDoLoopback()
    {
        const ResultadoConsulta r = ConsultarInstrucao(
            EnderecoConsulta(QStringLiteral("http://api.moip.example"), false, "ABC", 1), Basic(kToken, kChave), 15);
        QVERIFY(!r.respondeu);
        QVERIFY2(r.motivo.contains(QLatin1String("https")), qPrintable(r.motivo));
    }

    // Exports the parsed default answer. The payment keys take the payment's number as a suffix
    // (StatusID1, Status2…), TotalItens is the count of payments (2), and the token appears in
    // both Checkout and Pagamento.
    void ExportacaoEscreveAsQuatroSecoes()
    {
        const QString arquivo = ambiente_.Caminho(QStringLiteral("transacao.ini"));
        const ResultadoConsulta r = LerRespostaConsulta(apoio::ServidorMoip::RespostaConsultaPadrao());
        QVERIFY(r.respondeu);
        QVERIFY(ExportarTransacao(arquivo, {QStringLiteral("20261210.101500.7.P1"), QStringLiteral("TOKEN-1"), &r.dados}));

        auto ler = [&](const char* secao, const char* chave) {
            return orvessa::LerINI(arquivo, QString::fromUtf8(secao), QString::fromUtf8(chave));
        };
        QCOMPARE(ler("Checkout", "ID"), QStringLiteral("20261210.101500.7.P1"));
        QCOMPARE(ler("Checkout", "Token"), QStringLiteral("TOKEN-1"));
        QCOMPARE(ler("Pagamento", "Token"), QStringLiteral("TOKEN-1"));
        QCOMPARE(ler("Pagador", "Nome"), QStringLiteral("Teste da Silva"));
        QCOMPARE(ler("Endereço de cobranca", "Logradouro"), QStringLiteral("Rua das Flores & Cia"));
        QCOMPARE(ler("Endereço de cobranca", "Cidade"), QStringLiteral("São Paulo"));
        QCOMPARE(ler("Recebedor", "Nome"), QStringLiteral("Loja Exemplo"));
        QCOMPARE(ler("Pagamento", "TotalItens"), QStringLiteral("2"));
        QCOMPARE(ler("Pagamento", "StatusID1"), QStringLiteral("4"));
        QCOMPARE(ler("Pagamento", "Status2"), QStringLiteral("Iniciado"));
        QCOMPARE(ler("Pagamento", "CodigoMoIP2"), QStringLiteral("84701"));
        // Section names exactly as the hosts read them.
        QFile bruto(arquivo);
        QVERIFY(bruto.open(QIODevice::ReadOnly));
        const QString texto = QString::fromUtf8(bruto.readAll());
        QVERIFY(texto.contains(QStringLiteral("[Endereço de cobranca]")));
        QVERIFY(texto.contains(QStringLiteral("[Pagamento]")));
    }

    // An ini value cannot hold a line break; the service's texts can. The
    // export keeps them as blanks instead of refusing the whole file.
    void ExportacaoComQuebraNoTextoDoServico()
    {
        const QString arquivo = ambiente_.Caminho(QStringLiteral("quebra.ini"));
        ResultadoConsulta r = LerRespostaConsulta(apoio::ServidorMoip::RespostaConsultaPadrao());
        QVERIFY(r.respondeu);
        r.dados.EnderecoCobranca_Complemento = QStringLiteral("Bloco B\r\nApto 12\nFundos");
        QVERIFY(ExportarTransacao(arquivo, {QStringLiteral("ID-2"), QStringLiteral("TOKEN-2"), &r.dados}));
        // "\r\n" and "\n" each become one blank, so the three lines read "Bloco B Apto 12 Fundos".
        // The other keys are still written.
        QCOMPARE(orvessa::LerINI(arquivo, QStringLiteral("Endereço de cobranca"), QStringLiteral("Complemento")),
                 QStringLiteral("Bloco B Apto 12 Fundos"));
        QCOMPARE(orvessa::LerINI(arquivo, QStringLiteral("Checkout"), QStringLiteral("Token")), QStringLiteral("TOKEN-2"));
        QCOMPARE(orvessa::LerINI(arquivo, QStringLiteral("Pagamento"), QStringLiteral("TotalItens")), QStringLiteral("2"));
    }

    // Two host processes exporting different transactions into one file at
    // once: whenever the file is read, and at the end, it is wholly one
    // transaction's (its token, id, payer and statuses together).
    void DoisProcessosExportandoNoMesmoArquivo()
    {
        const QString arquivo = ambiente_.Caminho(QStringLiteral("concorrente.ini"));
        // Each sample is written to its own copy first, so LerINI reads one fixed snapshot rather
        // than the file the children keep rewriting.
        const QString copia = ambiente_.Caminho(QStringLiteral("amostra.ini"));
        const apoio::TransacaoConcorrente transacoes[] = {apoio::Transacao(true), apoio::Transacao(false)};
        // What is wrong in the file as read, empty when it is one transaction.
        auto mistura = [&](const QByteArray& bytes) -> QString {
            QFile f(copia);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
                return QStringLiteral("cópia não gravada");
            f.close();
            auto ler = [&](const char* secao, const char* chave) {
                return orvessa::LerINI(copia, QString::fromUtf8(secao), QString::fromUtf8(chave));
            };
            const QString token = ler("Checkout", "Token");
            for (const apoio::TransacaoConcorrente& t : transacoes) {
                if (t.token != token)
                    continue;
                const PagamentoLido* segundo = t.dados.Pagamento(2);
                const QStringList lidos = {ler("Checkout", "ID"), ler("Pagamento", "Token"), ler("Pagador", "Nome"),
                                           ler("Endereço de cobranca", "Cidade"), ler("Pagamento", "TotalItens"),
                                           ler("Pagamento", "Status1"), ler("Pagamento", "CodigoMoIP1"),
                                           ler("Pagamento", "Status2")};
                const QStringList esperados = {t.id, t.token, t.dados.Pagador_Nome, t.dados.EnderecoCobranca_Cidade,
                                               QString::number(t.dados.Pagamentos.size()), t.dados.Pagamentos[0].Status,
                                               t.dados.Pagamentos[0].CodigoMoIP, segundo ? segundo->Status : QString()};
                // On a mismatch the report is the token, then the eight values read, joined by
                // "|".
                return lidos == esperados ? QString() : token + u':' + lidos.join(u'|');
            }
            return QStringLiteral("token ") + token;
        };

        QProcess a, b;
        // FILHO_EXPORTACAO is the path of the child program. Both children write the same file 150
        // times each, with different transactions.
        a.start(QStringLiteral(FILHO_EXPORTACAO), {arquivo, QStringLiteral("A"), QStringLiteral("150")});
        b.start(QStringLiteral(FILHO_EXPORTACAO), {arquivo, QStringLiteral("B"), QStringLiteral("150")});
        QVERIFY(a.waitForStarted() && b.waitForStarted());
        // waitForFinished(1) waits at most 1 ms and lets the process state catch up. It returns
        // true once the child has ended, which makes ativo false.
        auto ativo = [](QProcess& p) { return p.state() != QProcess::NotRunning && !p.waitForFinished(1); };
        int amostras = 0;
        QStringList misturas;
        QElapsedTimer relogio;
        relogio.start();
        // Uses a bitwise "|" so both children are polled every round, since "||" would skip b
        // while a runs. The loop gives up after 60 s.
        while ((ativo(a) | ativo(b)) && relogio.elapsed() < 60000) {
            QFile f(arquivo);
            // The file may not exist yet before a child first writes it. Such rounds, and empty
            // reads, are not counted as samples.
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = f.readAll();
            if (bytes.isEmpty())
                continue;
            ++amostras;
            const QString erro = mistura(bytes);
            // At most five reports are kept, so the failure message stays readable.
            if (!erro.isEmpty() && misturas.size() < 5)
                misturas.append(erro);
        }
        // Waits up to 10 s for a child still running when the loop gave up.
        for (QProcess* p : {&a, &b})
            QVERIFY(p->state() == QProcess::NotRunning || p->waitForFinished(10000));
        QCOMPARE(a.exitStatus(), QProcess::NormalExit);
        QCOMPARE(b.exitStatus(), QProcess::NormalExit);
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);
        QVERIFY2(misturas.isEmpty(), qPrintable(misturas.join(QStringLiteral("\n"))));
        // At least one non-empty read is needed; otherwise the loop checked nothing.
        QVERIFY(amostras > 0);
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file left after both children end must also be wholly one transaction's.
        const QString final = mistura(f.readAll());
        QVERIFY2(final.isEmpty(), qPrintable(final));
    }

private:
    // Both members live for the whole test class, so files and server requests from earlier tests
    // remain.
    apoio::AmbienteTeste ambiente_;
    apoio::ServidorMoip servidor_;
};

QTEST_GUILESS_MAIN(TesteConsulta)
#include "tst_consulta.moc"
