// The payment instruction without the screen: its document, the answer, the
// payment page's query, the amounts and the request's transport rules.
#include "RedeIsolada.h"
#include "ServidorHttpTeste.h"
#include "ServidorPagamento.h"

#include "checkout/Instrucao.h"
#include "checkout/Transporte.h"
#include "checkout/Valores.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <QXmlStreamReader>

#include <cmath>

using namespace vendalo;

namespace {

// Builds one instruction whose name and street hold markup characters. The street also tries to
// close Logradouro and open a second Pais element, so any unescaped output would change the parsed
// document. ValorCentavos 123450 is 1234.50 and must reach the document as "1234.5".
DadosInstrucao Exemplo()
{
    DadosInstrucao d;
    d.Razao = QStringLiteral("Licença do Qeltrano");
    d.ValorCentavos = 123450;
    d.IdRetorno = QStringLiteral("20261210.101500.7.PED-1");
    d.Nome = QStringLiteral("Ana & Filhos <Ltda>");
    d.Email = QStringLiteral("ana@exemplo.example");
    d.IdPagador = QStringLiteral("cli-9");
    d.Logradouro = QStringLiteral("Rua \"A\" </Logradouro><Pais>XX</Pais>");
    d.Numero = QStringLiteral("10");
    d.Complemento = QStringLiteral("apto 1");
    d.Bairro = QStringLiteral("Centro");
    d.Cidade = QStringLiteral("São Paulo");
    d.Estado = QStringLiteral("SP");
    d.CEP = QStringLiteral("01001-000");
    d.TelefoneFixo = QStringLiteral("1133334444");
    return d;
}

// Element path ("EnviarInstrucao/InstrucaoUnica/Pagador/Nome") -> text, for
// every element of a well-formed document; empty when it is not well formed.
QMultiHash<QString, QString> Elementos(const QString& xml)
{
    // A multi-hash keeps every value of a repeated path, so values() can count duplicates such as
    // an injected second Pais.
    QMultiHash<QString, QString> mapa;
    QXmlStreamReader leitor(xml);
    QStringList caminho;
    QString texto;
    while (!leitor.atEnd()) {
        leitor.readNext();
        if (leitor.isStartElement()) {
            // Each start element pushes its name and restarts the text, so for a leaf the
            // collected text is exactly its own content.
            caminho << leitor.name().toString();
            texto.clear();
        } else if (leitor.isCharacters()) {
            texto += leitor.text();
        } else if (leitor.isEndElement()) {
            // The key is the full path at the moment the element closes. trimmed() drops the
            // whitespace between elements, which would otherwise be joined to the text.
            mapa.insert(caminho.join(QLatin1Char('/')), texto.trimmed());
            // Popping after the insert keeps the path in step with the depth, so siblings get the
            // same key.
            caminho.removeLast();
            texto.clear();
        }
    }
    // Any reader error throws away the partial map. An empty result therefore means the document
    // was not well formed.
    if (leitor.hasError())
        return {};
    return mapa;
}

}  // namespace

class TesteInstrucao : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function and restores the C default locale, so a locale set in one
    // test cannot change the number formatting of the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // Names with "&" and "<" and a crafted street stay text: the document
    // is well formed and has exactly the instruction's elements.
    void documentoEscapado()
    {
        // A default locale that uses a comma for decimals is set on purpose: the amount in the
        // document must still use ".".
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        const QString xml = MontarInstrucao(Exemplo());
        QVERIFY(xml.startsWith(QStringLiteral("<EnviarInstrucao>  <InstrucaoUnica TipoValidacao=\"Transparente\">")));
        QVERIFY(!xml.contains(QLatin1Char('\n')));
        const auto e = Elementos(xml);
        // Only an unparseable document gives an empty map, so this check is what proves the
        // escaping kept the document well formed.
        QVERIFY(!e.isEmpty());
        const QString pagador = QStringLiteral("EnviarInstrucao/InstrucaoUnica/Pagador/");
        QCOMPARE(e.value(pagador + QStringLiteral("Nome")), QStringLiteral("Ana & Filhos <Ltda>"));
        QCOMPARE(e.value(pagador + QStringLiteral("EnderecoCobranca/Logradouro")),
                 QStringLiteral("Rua \"A\" </Logradouro><Pais>XX</Pais>"));
        // values() rather than value(): exactly one Pais, holding "BRA", shows that the street's
        // crafted Pais stayed inside the Logradouro text.
        QCOMPARE(e.values(pagador + QStringLiteral("EnderecoCobranca/Pais")), QStringList{QStringLiteral("BRA")});
        // 123450 cents becomes "1234.5": the trailing zero is dropped and the separator is "."
        // even under the Brazilian default locale.
        QCOMPARE(e.value(QStringLiteral("EnviarInstrucao/InstrucaoUnica/Valores/Valor")), QStringLiteral("1234.5"));
        QCOMPARE(e.value(QStringLiteral("EnviarInstrucao/InstrucaoUnica/IdProprio")),
                 QStringLiteral("20261210.101500.7.PED-1"));
        QCOMPARE(e.value(QStringLiteral("EnviarInstrucao/InstrucaoUnica/Parcelamentos/Parcelamento/MaximoParcelas")),
                 QStringLiteral("12"));
        QCOMPARE(e.value(pagador + QStringLiteral("EnderecoCobranca/Cidade")), QStringLiteral("São Paulo"));
    }

    // What a parser reads back of a value: the characters XML forbids are
    // gone, everything else arrives as typed.
    void textoParaXml_data()
    {
        // valor is passed to TextoParaXml, and lido is what a parser must read back from the
        // escaped text.
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("lido");
        // The controls 0x01, 0x0B and 0x1F are removed. Tab, line feed (row at 111) and ordinary
        // markup characters (row at 112) survive as typed.
        QTest::newRow("controles colados") << QStringLiteral("Ana\x01Sou\x0bza\x1f") << QStringLiteral("AnaSouza");
        QTest::newRow("NUL") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << QStringLiteral("ab");
        QTest::newRow("tab e quebra ficam") << QStringLiteral("a\tb\nc") << QStringLiteral("a\tb\nc");
        QTest::newRow("marcação") << QStringLiteral("<b>\"A\" & 'B'</b>") << QStringLiteral("<b>\"A\" & 'B'</b>");
        // A complete surrogate pair is one valid character and is kept. A high or low surrogate
        // standing alone (row at 114) is dropped, leaving only "x".
        QTest::newRow("par substituto fica") << QStringLiteral("x\U0001F600y") << QStringLiteral("x\U0001F600y");
        QTest::newRow("substituto sozinho sai")
            << QString(QChar(0xD83D) + QStringLiteral("x") + QChar(0xDE00)) << QStringLiteral("x");
        // U+FFFE and U+FFFF are not allowed in XML text and disappear, leaving "ok".
        QTest::newRow("não caracteres") << QString(QChar(0xFFFE) + QStringLiteral("ok") + QChar(0xFFFF))
                                        << QStringLiteral("ok");
    }

    void textoParaXml()
    {
        QFETCH(QString, valor);
        QFETCH(QString, lido);
        // The escaped text is wrapped in an element and parsed. readElementText decodes entities,
        // so matching the raw text shows that "<", "&" and quotes were escaped, not stripped.
        QXmlStreamReader leitor(QStringLiteral("<a>") + TextoParaXml(valor) + QStringLiteral("</a>"));
        QVERIFY(leitor.readNextStartElement());
        QCOMPARE(leitor.readElementText(), lido);
        // A value can compare equal while the reader still flags the stream, so the error state is
        // checked as well.
        QVERIFY2(!leitor.hasError(), qPrintable(leitor.errorString()));
    }

    void valores_data()
    {
        // The shown text "inválido" marks rows that Centavos refuses. For those rows enviado is
        // empty.
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("mostrado");  // "inválido": no cents, refused
        QTest::addColumn<QString>("enviado");
        QTest::newRow("19.9") << 19.9 << "19,90" << "19.9";
        QTest::newRow("1234.5") << 1234.5 << "1.234,50" << "1234.5";
        QTest::newRow("inteiro") << 12.0 << "12,00" << "12";
        QTest::newRow("zero") << 0.0 << "0,00" << "0";
        // 3 × 3.337 is about 10.011 as a double and rounds to 1001 cents: "10,01" on screen and
        // "10.01" to the service.
        QTest::newRow("3 x 3.337") << 3 * 3.337 << "10,01" << "10.01";
        QTest::newRow("-50") << -50.0 << "-50,00" << "-50";
        // Round totals in plain digits: a service reading digits up to the
        // first other character took "1e+05" for 1.
        QTest::newRow("100000") << 100000.0 << "100.000,00" << "100000";
        QTest::newRow("1000000") << 1000000.0 << "1.000.000,00" << "1000000";
        QTest::newRow("1000000.5") << 1000000.5 << "1.000.000,50" << "1000000.5";
        // This is the largest accepted row. Its 7036874417766399 cents still come out as the same
        // digits in both texts.
        QTest::newRow("70 trilhões") << 70368744177663.99 << "70.368.744.177.663,99" << "70368744177663.99";
        // Totals whose cents a double cannot hold were shown one way and
        // sent another; they are no amount at all.
        QTest::newRow("1e15 + 0.125") << 1e15 + 0.125 << "inválido" << "";
        QTest::newRow("1e23") << 1e23 << "inválido" << "";
        QTest::newRow("1e300") << 1e300 << "inválido" << "";
        // The product overflows to infinity, which must be refused like NaN (row at 153).
        QTest::newRow("99999 x 1e308") << 99999 * 1e308 << "inválido" << "";
        QTest::newRow("NaN") << std::nan("") << "inválido" << "";
    }

    // Whatever the process locale: Brazilian on screen, "." to the service,
    // both from the one value in cents.
    void valores()
    {
        QFETCH(double, valor);
        QFETCH(QString, mostrado);
        QFETCH(QString, enviado);
        // German and Brazilian defaults both use a comma for decimals and "." for grouping. Any
        // place where the service text followed the process locale would fail under at least one
        // of them.
        for (const QLocale& local : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                                     QLocale(QLocale::Portuguese, QLocale::Brazil)}) {
            QLocale::setDefault(local);
            const std::optional<qint64> centavos = Centavos(valor);
            // TextoValor takes the optional itself, so a refused amount must still produce the
            // "inválido" text.
            QCOMPARE(TextoValor(centavos), mostrado);
            // Centavos must succeed exactly when a service text is expected.
            QCOMPARE(centavos.has_value(), !enviado.isEmpty());
            if (centavos) {
                QCOMPARE(CentavosParaServico(*centavos), enviado);
                // Round trip: 1001 cents becomes 10.01 and then 1001 again. If the conversion to a
                // double lost cents, this comparison would show it.
                QCOMPARE(Centavos(ValorDeCentavos(*centavos)), centavos);
                QCOMPARE(ArredondarCentavos(valor), ValorDeCentavos(*centavos));
            } else {
                QVERIFY(std::isnan(ArredondarCentavos(valor)));
            }
        }
        QLocale::setDefault(QLocale::c());
    }

    void idRetorno()
    {
        // Each date and time field is zero-padded to two digits, giving date digits, a dot, time
        // digits, and then the two ids, all joined by dots.
        const QDateTime agora(QDate(2026, 3, 4), QTime(5, 6, 7));
        QCOMPARE(MontarIdRetorno(agora, QStringLiteral("42"), QStringLiteral("PED-1")),
                 QStringLiteral("20260304.050607.42.PED-1"));
    }

    void respostas_data()
    {
        // lida says whether LerRespostaInstrucao returns an answer at all. The three remaining
        // columns are compared only when it does.
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<bool>("lida");
        QTest::addColumn<bool>("sucesso");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("erro");
        const QString tk = QStringLiteral("T0K3N");
        QTest::newRow("Sucesso") << apoio::ServidorPagamento::Sucesso(tk) << true << true << tk << QString();
        // The status is compared without regard to case: Sucesso, SUCESSO and sucesso all count as
        // success.
        QTest::newRow("SUCESSO") << apoio::ServidorPagamento::Sucesso(tk, QStringLiteral("SUCESSO")) << true << true
                                 << tk << QString();
        QTest::newRow("sucesso") << apoio::ServidorPagamento::Sucesso(tk, QStringLiteral("sucesso")) << true << true
                                 << tk << QString();
        QTest::newRow("erro") << apoio::ServidorPagamento::Falha(QStringLiteral("171"),
                                                                 QStringLiteral("Valor \"inválido\" & <curto>"))
                              << true << false << QString() << QStringLiteral("171 - Valor inválido & <curto>");
        // A Resposta that is itself the root still reads as an answer, but not a successful one,
        // and it has neither a token nor an error.
        QTest::newRow("sem Resposta sob a raiz")
            << QByteArray("<Resposta><Status>Sucesso</Status><Token>x</Token></Resposta>") << true << false
            << QString() << QString();
        // Nothing to pay nor to verify with: no answer at all.
        QTest::newRow("sucesso sem token") << apoio::ServidorPagamento::Sucesso(QString()) << false << false
                                           << QString() << QString();
        QTest::newRow("token em branco") << apoio::ServidorPagamento::Sucesso(QStringLiteral(" \t ")) << false
                                         << false << QString() << QString();
        QTest::newRow("vazio") << QByteArray("  \r\n") << false << false << QString() << QString();
        // Trimmed as the status is: the token goes into an address and a query.
        QTest::newRow("token entre brancos")
            << apoio::ServidorPagamento::Sucesso(QStringLiteral("\n   T0K3N \r\n")) << true << true << tk << QString();
        QTest::newRow("não é XML") << QByteArray("<html><body>Bad gateway") << false << false << QString()
                                   << QString();
    }

    void respostas()
    {
        QFETCH(QByteArray, corpo);
        QFETCH(bool, lida);
        QFETCH(bool, sucesso);
        QFETCH(QString, token);
        QFETCH(QString, erro);
        // Fields are compared only when an answer was read, so rows without one check just the
        // absence.
        const std::optional<RespostaInstrucao> r = LerRespostaInstrucao(corpo);
        QCOMPARE(r.has_value(), lida);
        if (!r)
            return;
        QCOMPARE(r->Sucesso, sucesso);
        QCOMPARE(r->Token, token);
        QCOMPARE(r->Erro, erro);
    }

    // Every value percent-encoded: a printed name with "&" stays one value.
    void parametrosPagina()
    {
        DadosPagina d;
        d.Opcao = 0;
        d.Instituicao = QStringLiteral("Visa");
        d.Parcelas = 3;
        d.NumeroCartao = QStringLiteral("4111 1111 1111 1111");
        d.ValidadeCartao = QStringLiteral("12/31");
        d.CodigoSeguranca = QStringLiteral("123");
        d.NomeImpresso = QStringLiteral("ANA & BIA=SILVA");
        d.NascimentoTitular = QStringLiteral("01/02/1980");
        d.TelefoneFixo = QStringLiteral("+55 11 3333-4444");
        d.CPF = QStringLiteral("529.982.247-25");
        d.Token = QStringLiteral("TK+/=");
        d.ModoDesenvolvedor = true;
        d.Rnd = 777;
        const QString cartao = MontarParametrosPagina(d);
        // The query is read back with QUrlQuery. If "&" or "=" in the printed name had stayed raw,
        // extra keys would appear and the key list would no longer match.
        const QUrlQuery consulta(cartao);
        QStringList chaves;
        for (const auto& [chave, valor] : consulta.queryItems())
            chaves << chave;
        // Exact keys in exact order for option 0: the card fields, then C_TIPO_PAGAMENTO,
        // mododesenvolvedor and rnd always last.
        QCOMPARE(chaves, (QStringList{"instituicao", "parcelas", "numerocartao", "datavalidadecartao", "codigoseguranca",
                                      "nomeimpressocartao", "datanascimentotitular", "telefone", "cpf", "token",
                                      "C_TIPO_PAGAMENTO", "mododesenvolvedor", "rnd"}));
        // Fully decoded values give back the originals, so "&", "=", "+", "/" and spaces all
        // survived as single values.
        QCOMPARE(consulta.queryItemValue(QStringLiteral("nomeimpressocartao"), QUrl::FullyDecoded), d.NomeImpresso);
        QCOMPARE(consulta.queryItemValue(QStringLiteral("telefone"), QUrl::FullyDecoded), d.TelefoneFixo);
        QCOMPARE(consulta.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), d.Token);
        QCOMPARE(consulta.queryItemValue(QStringLiteral("parcelas")), QStringLiteral("3"));
        QVERIFY(cartao.endsWith(QStringLiteral("&C_TIPO_PAGAMENTO=0&mododesenvolvedor=-1&rnd=777")));

        d.Opcao = 1;
        d.Instituicao = QStringLiteral("BancoDoBrasil");
        d.ModoDesenvolvedor = false;
        // With option 1, only instituicao and token come before the fixed tail. The token's "+/="
        // becomes %2B%2F%3D, so "+" cannot read back as a space.
        QCOMPARE(MontarParametrosPagina(d),
                 QStringLiteral("instituicao=BancoDoBrasil&token=TK%2B%2F%3D&C_TIPO_PAGAMENTO=1&mododesenvolvedor=0&rnd=777"));
        d.Opcao = 2;
        QCOMPARE(MontarParametrosPagina(d),
                 QStringLiteral("token=TK%2B%2F%3D&C_TIPO_PAGAMENTO=2&mododesenvolvedor=0&rnd=777"));

        // Two hundred draws only check the range 0 to 99999. The spread of the values is not
        // tested.
        for (int i = 0; i < 200; ++i) {
            const int r = NumeroAleatorioEndereco();
            QVERIFY(r >= 0 && r <= 99999);
        }
    }

    void transporte_data()
    {
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<bool>("permitido");
        QTest::newRow("https") << "https://api.pagamentos-moip.example/ws" << true;
        QTest::newRow("http remoto") << "http://api.pagamentos-moip.example/ws" << false;
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:8080/ws" << true;
        QTest::newRow("http ::1") << "http://[::1]:8080/ws" << true;
        QTest::newRow("http localhost") << "http://localhost/ws" << true;
        QTest::newRow("http 192.0.2.1") << "http://192.0.2.1/ws" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/ws" << false;
        QTest::newRow("vazio") << "" << false;
    }

    void transporte()
    {
        QFETCH(QString, endereco);
        QFETCH(bool, permitido);
        QCOMPARE(EnderecoPermitido(endereco), permitido);
    }

    // The request carries the Basic header and the document; a refused
    // address sends nothing; a stop ends the wait at once.
    void envio()
    {
        // The local server checks the Authorization header and answers with a success body
        // carrying the token TK1.
        apoio::ServidorPagamento servidor;
        const QByteArray autorizacao = CabecalhoAutorizacao(QStringLiteral("tok"), QStringLiteral("chave"));
        servidor.DefinirAutorizacaoEsperada(autorizacao);
        servidor.DefinirCorpo(apoio::ServidorPagamento::Sucesso(QStringLiteral("TK1")));
        const QString endereco = servidor.Endereco() + QStringLiteral("/ws/alpha/EnviarInstrucao/Unica");
        const QString documento = MontarInstrucao(Exemplo());

        // 15000 is the wait limit. An empty stop callback leaves only the answer or the limit to
        // end the wait.
        ResultadoEnvio r = EnviarInstrucao(endereco, autorizacao, documento, 15000, {});
        QCOMPARE(r.fim, FimEspera::Resposta);
        QCOMPARE(LerRespostaInstrucao(r.corpo)->Token, QStringLiteral("TK1"));
        QCOMPARE(servidor.Pedidos().size(), 1);
        QCOMPARE(servidor.Pedidos().first().metodo, QByteArray("POST"));
        QCOMPARE(servidor.Pedidos().first().caminho, QByteArray("/ws/alpha/EnviarInstrucao/Unica"));
        QCOMPARE(QString::fromUtf8(servidor.Pedidos().first().corpo), documento);

        // Wrong credentials: the service answers 401 without a body.
        r = EnviarInstrucao(endereco, CabecalhoAutorizacao(QStringLiteral("tok"), QStringLiteral("outra")), documento,
                            15000, {});
        // A 401 still counts as an answer (Resposta), but its body does not parse as an
        // instruction answer.
        QCOMPARE(r.fim, FimEspera::Resposta);
        QCOMPARE(LerRespostaInstrucao(r.corpo), std::nullopt);

        // With the server set silent, only the stop flag can end the wait. The flag is raised by a
        // timer, so EnviarInstrucao must keep the event loop turning while it waits.
        servidor.DefinirSilencio(true);
        bool parar = false;
        QTimer::singleShot(100, [&] { parar = true; });
        QElapsedTimer relogio;
        relogio.start();
        r = EnviarInstrucao(endereco, autorizacao, documento, 15000, [&] { return parar; });
        QCOMPARE(r.fim, FimEspera::Finalizado);
        // Well under the 15000 limit passed, so the stop ended the wait and the limit did not.
        QVERIFY(relogio.elapsed() < 10000);
    }

    // Plain HTTP off loopback is never sent, neither asked directly nor as
    // the target of the service's redirect, which the checkout does not
    // follow: the credentials stay here.
    void foraDoLoopback()
    {
        APOIO_EM_REDE_ISOLADA();
        // The second server listens on a non-loopback address. Nothing should ever connect to it.
        apoio::ServidorHttpTeste externo(apoio::EnderecoExterno());
        QVERIFY(externo.Ouvindo());
        apoio::ServidorHttpTeste servico;
        // The loopback service answers every request with a 307 pointing to the external server.
        servico.DefinirPadrao([&](const apoio::PedidoHttp&) {
            return apoio::RespostaHttpTeste::Redirecionar(externo.Endereco(QStringLiteral("/ws")).toUtf8(), 307);
        });
        const QByteArray autorizacao = CabecalhoAutorizacao(QStringLiteral("tok"), QStringLiteral("chave"));
        const QString documento = MontarInstrucao(Exemplo());

        // One warning mentioning "recusado" is expected, from the direct send that is refused.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("recusado")));
        QCOMPARE(EnviarInstrucao(externo.Endereco(QStringLiteral("/ws")), autorizacao, documento, 15000, {}).fim,
                 FimEspera::SemResposta);
        const ResultadoEnvio redirecionado =
            EnviarInstrucao(servico.Endereco(QStringLiteral("/ws")), autorizacao, documento, 15000, {});
        // The redirect is not followed. The 307 itself is the answer, and it does not read as an
        // instruction answer.
        QCOMPARE(redirecionado.fim, FimEspera::Resposta);
        QCOMPARE(LerRespostaInstrucao(redirecionado.corpo), std::nullopt);
        // A plain query to the external address also ends with an error.
        const RespostaHttp consulta = ObterHttp(QUrl(externo.Endereco(QStringLiteral("/consulta"))), {}, 15);
        QVERIFY(!consulta.erro.isEmpty());
        // The service saw only the redirected send, and the external server accepted no connection
        // at all, so neither the credentials nor the document left loopback.
        QCOMPARE(servico.Pedidos().size(), 1);
        QCOMPARE(externo.ConexoesAceitas(), 0);
    }

    // An answer streamed far past any real one ends the wait at the cap,
    // with its reason in a warning; the status query the same.
    void respostaEnorme()
    {
        apoio::ServidorHttpTeste servico;
        apoio::RespostaHttpTeste enorme;
        enorme.tamanhoAnunciado = -2;
        // 64 KiB blocks repeated 49152 times would stream 3 GiB in total.
        enorme.bloco = 64 * 1024;
        enorme.repetirBlocos = 3 * 1024 * 16;
        servico.DefinirPadrao([&](const apoio::PedidoHttp&) { return enorme; });
        const QRegularExpression aviso(QStringLiteral("resposta recusada .*limite"));
        QTest::ignoreMessage(QtWarningMsg, aviso);
        QTest::ignoreMessage(QtWarningMsg, aviso);
        QElapsedTimer relogio;
        relogio.start();
        const ResultadoEnvio r = EnviarInstrucao(servico.Endereco(QStringLiteral("/ws")),
                                                 CabecalhoAutorizacao(QStringLiteral("t"), QStringLiteral("k")),
                                                 MontarInstrucao(Exemplo()), 15000, {});
        // An answer over the cap counts as no answer, not as a truncated one.
        QCOMPARE(r.fim, FimEspera::SemResposta);
        const RespostaHttp consulta = ObterHttp(QUrl(servico.Endereco(QStringLiteral("/consulta"))), {}, 15);
        QVERIFY(consulta.corpo.isEmpty());
        QVERIFY(!consulta.erro.isEmpty());
        QVERIFY(relogio.elapsed() < 10000);
        // The server managed to send under 64 MiB, so the client stopped reading long before the 3
        // GiB end.
        QVERIFY2(servico.BytesEnviados() < 64LL * 1024 * 1024, qPrintable(QString::number(servico.BytesEnviados())));
    }
};

QTEST_GUILESS_MAIN(TesteInstrucao)
#include "tst_instrucao.moc"
