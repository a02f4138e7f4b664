// One text through the translation request, against a real endpoint on
// 127.0.0.1 and a real cache file.
#include "Apoio.h"
#include "RedeIsolada.h"
#include "ServidorHttpTeste.h"
#include "ServidorTraducao.h"

#include "app/Configuracao.h"
#include "app/workbench/nucleo/CacheTraducao.h"
#include "app/workbench/nucleo/Traducao.h"
#include "platform/ErroExecucao.h"
#include "platform/Texto.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using namespace qeltrano;

namespace {

// Every request, GET or POST, must carry these keys in exactly this order. Chaves() is compared
// against this list.
const QStringList kChaves = {QStringLiteral("client"), QStringLiteral("text"), QStringLiteral("sl"),
                             QStringLiteral("tl"),     QStringLiteral("pc"),   QStringLiteral("oc"),
                             QStringLiteral("rnd")};

// The nonce: a whole number written in decimal, 0..99999.
bool NonceValido(const QString& valor)
{
    // Converting and comparing back rejects leading zeros, a "+" sign and blanks: "007" gives 7,
    // which prints as "7" and so does not match.
    bool ok = false;
    const int numero = valor.toInt(&ok);
    return ok && valor == QString::number(numero) && numero >= 0 && numero <= 99999;
}

// Wraps a segment in the smallest answer shape the client reads. The segment goes in byte for
// byte, so any escapes in it reach the parser unchanged.
QByteArray Resposta(const QByteArray& segmento)
{
    return "[[[\"" + segmento + "\",\"original\",null,null,1]],null,\"en\"]";
}

}  // namespace

// init gives every test a new cache file and a new local server, and points HostTraducao at that
// server. cleanup tears both down and restores TempoLimiteTraducao to the value of a default-built
// Configuracao.
class TesteTraducao : public QObject {
    Q_OBJECT

    std::unique_ptr<apoio::AmbienteTeste> ambiente_;
    std::unique_ptr<apoio::ServidorTraducao> servidor_;
    // Counts tests so that each one gets its own cache file, cache-1.sqlite, cache-2.sqlite and so
    // on, and no test sees another's rows.
    int arquivo_ = 0;

    // Ends the whole run through qFatal when no connection opens. Tests that expect no cache, such
    // as semCacheTraduzOnline, call Conexao() directly instead.
    CacheTraducao* Cache()
    {
        CacheTraducao* cache = CacheTraducao::Conexao();
        if (!cache)
            qFatal("the test cache did not open");
        return cache;
    }

private slots:
    void initTestCase()
    {
        // Created once for the whole run, so every cache file shares one scratch folder.
        ambiente_ = std::make_unique<apoio::AmbienteTeste>();
    }

    void init()
    {
        // A fresh cache file for every test.
        CacheTraducao::Liberar();
        CacheTraducao::DefinirCaminho(ambiente_->Caminho(QStringLiteral("cache-%1.sqlite").arg(++arquivo_)));
        servidor_ = std::make_unique<apoio::ServidorTraducao>();
        // A server that is not listening fails the test that is about to run.
        QVERIFY(servidor_->Ouvindo());
        Config().HostTraducao = servidor_->Endereco();
    }

    void cleanup()
    {
        // The server goes first, then the cache connection. The time limit is restored because
        // servidorMudoTerminaPeloTempoLimite lowers it to 1.
        servidor_.reset();
        CacheTraducao::Liberar();
        Config().TempoLimiteTraducao = Configuracao().TempoLimiteTraducao;
    }

    void cleanupTestCase() { CacheTraducao::Liberar(); }

    // Letters and digits are kept and a blank becomes "+". Every character below '0' is escaped as
    // "%" plus two uppercase hex digits, so '-' and '.' become %2D and %2E. Characters from ':'
    // up, accented letters included, stay as they are: "a&b c" becomes "a%26b+c".
    void codificacao_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("letras e dígitos") << "Abc09xyz" << "Abc09xyz";
        QTest::newRow("branco") << "a b" << "a+b";
        QTest::newRow("e comercial") << "a&b c" << "a%26b+c";
        QTest::newRow("quebra de linha") << "um\ndois" << "um%0Adois";
        QTest::newRow("tabulação e CR") << "\t\r" << "%09%0D";
        QTest::newRow("controle") << QStringLiteral("\x01") << "%01";
        QTest::newRow("pontuação abaixo de 0") << "!\"#$%'()*+,-./" << "%21%22%23%24%25%27%28%29%2A%2B%2C%2D%2E%2F";
        QTest::newRow("de 0 para cima fica") << ":;<=>?@[\\]^_`{|}~" << ":;<=>?@[\\]^_`{|}~";
        QTest::newRow("acentos ficam") << "é à ção" << "é+à+ção";
        QTest::newRow("vazio") << "" << "";
    }

    void codificacao()
    {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QCOMPARE(CodificarTextoTraducao(texto), esperado);
    }

    // Matching ignores case, accented letters included. The end mark is looked for only after the
    // start mark. A missing mark, or nothing between the two, gives "". For "fim INI meio fim",
    // "ini" matches "INI" and the next "FIM" closes it, giving " meio ".
    void extrairEntre_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("fim");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("simples") << "xx<a>meio</a>yy" << "<a>" << "</a>" << "meio";
        QTest::newRow("primeira ocorrência de cada") << "[1]a[2]b[1]" << "[" << "]" << "1";
        QTest::newRow("fim procurado só depois do início") << "fim INI meio fim" << "ini" << "FIM" << " meio ";
        QTest::newRow("sem início") << "abc" << "x" << "c" << "";
        QTest::newRow("sem fim") << "abc" << "a" << "x" << "";
        QTest::newRow("fim só antes do início") << "b..a" << "a" << "b" << "";
        QTest::newRow("marcas juntas") << "<>" << "<" << ">" << "";
        QTest::newRow("caixa ignorada em acentos") << "ÉaÁ" << "é" << "á" << "a";
        QTest::newRow("resposta do endpoint")
            << R"([[["Olá","Hello",null,null,1]],null,"en"])" << "[[[\"" << "\",\"" << "Olá";
    }

    void extrairEntre()
    {
        QFETCH(QString, texto);
        QFETCH(QString, inicio);
        QFETCH(QString, fim);
        QFETCH(QString, esperado);
        QCOMPARE(ExtrairEntre(texto, inicio, fim), esperado);
    }

    // What arrives at the endpoint: the raw query on the wire and its decoding.
    void consulta_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QByteArray>("naRede");
        QTest::addColumn<QString>("decodificado");
        QTest::newRow("texto simples") << "Hello world" << QByteArray("Hello+world") << "Hello world";
        QTest::newRow("e comercial e branco") << "a&b c" << QByteArray("a%26b+c") << "a&b c";
        QTest::newRow("acento em UTF-8") << "é" << QByteArray("%C3%A9") << "é";
        QTest::newRow("quebra de linha") << "um\ndois" << QByteArray("um%0Adois") << "um\ndois";
        // On the wire "%" becomes %25, "+" becomes %2B and blanks become "+", giving
        // "50%25+%2B+1".
        QTest::newRow("por cento e mais") << "50% + 1" << QByteArray("50%25+%2B+1") << "50% + 1";
        // The text is trimmed before it is encoded, so only "meio" is sent.
        QTest::newRow("brancos nas pontas") << "  meio  " << QByteArray("meio") << "meio";
    }

    void consulta()
    {
        QFETCH(QString, texto);
        QFETCH(QByteArray, naRede);
        QFETCH(QString, decodificado);

        // The answer names what the endpoint decoded, without escapes to undo.
        servidor_->DefinirTradutor([](const QString& recebido, const QString& origem, const QString& destino) {
            return QStringLiteral("%1 %2>%3").arg(recebido.toUtf8().toHex(), origem, destino);
        });
        QCOMPARE(TraduzirTexto(texto, QStringLiteral("en"), QStringLiteral("zh-CN"), false),
                 QStringLiteral("%1 en>zh-CN").arg(decodificado.toUtf8().toHex()));

        // Exactly one request is made. client=t, pc=0 and oc=2 are fixed, sl and tl carry the
        // languages, and only rnd changes from request to request.
        QCOMPARE(servidor_->Requisicoes().size(), 1);
        const apoio::RequisicaoRecebida& r = servidor_->Requisicoes().first();
        QCOMPARE(r.metodo, QStringLiteral("GET"));
        QCOMPARE(r.caminho, QStringLiteral("/translate_a/t"));
        QCOMPARE(r.Chaves(), kChaves);
        const QByteArray prefixo = "client=t&text=" + naRede + "&sl=en&tl=zh-CN&pc=0&oc=2&rnd=";
        QVERIFY2(r.consulta.startsWith(prefixo), r.consulta.constData());
        QCOMPARE(r.Valor(QStringLiteral("text")), decodificado);
        QVERIFY2(NonceValido(r.Valor(QStringLiteral("rnd"))), qPrintable(r.Valor(QStringLiteral("rnd"))));
    }

    // With the cache option off, every call goes to the endpoint, so twenty different texts make
    // twenty requests, each with its own rnd.
    void nonceSempreNaFaixa()
    {
        QSet<QString> vistos;
        for (int i = 0; i < 20; ++i)
            TraduzirTexto(QStringLiteral("n%1").arg(i), QStringLiteral("auto"), QStringLiteral("pt"), false);
        QCOMPARE(servidor_->Requisicoes().size(), 20);
        for (const auto& r : servidor_->Requisicoes()) {
            const QString rnd = r.Valor(QStringLiteral("rnd"));
            QVERIFY2(NonceValido(rnd), qPrintable(rnd));
            vistos.insert(rnd);
        }
        QVERIFY(vistos.size() > 1);  // drawn afresh, not a constant
    }

    // In this mode the GET fails and the client repeats the request as a POST, with every field in
    // the form body and nothing in the address. The translation is keyed on "a&b é\n": trimming
    // removed the blanks around the text but kept the line break.
    void postQuandoGetFalha()
    {
        servidor_->DefinirModo(apoio::ServidorTraducao::Modo::FalharGet);
        servidor_->DefinirTraducoes({{QStringLiteral("a&b é\n"), QStringLiteral("Traduzido")}});
        QCOMPARE(TraduzirTexto(QStringLiteral(" a&b é\n "), QStringLiteral("auto"), QStringLiteral("pt"), false),
                 QStringLiteral("Traduzido"));

        const auto& lista = servidor_->Requisicoes();
        QCOMPARE(lista.size(), 2);
        QCOMPARE(lista[0].metodo, QStringLiteral("GET"));
        const apoio::RequisicaoRecebida& post = lista[1];
        QCOMPARE(post.metodo, QStringLiteral("POST"));
        QCOMPARE(post.caminho, QStringLiteral("/translate_a/t"));
        QVERIFY(post.consulta.isEmpty());
        QVERIFY(post.itensConsulta.isEmpty());
        QCOMPARE(post.Chaves(), kChaves);
        // The same fields as the address carried, in the same order.
        for (int i = 0; i < kChaves.size() - 1; ++i)
            QCOMPARE(post.camposFormulario[i], lista[0].itensConsulta[i]);
        QCOMPARE(post.Valor(QStringLiteral("text")), QStringLiteral("a&b é\n"));
        QVERIFY2(NonceValido(post.Valor(QStringLiteral("rnd"))), qPrintable(post.Valor(QStringLiteral("rnd"))));
        // The answer of the fallback is cached like any other.
        QCOMPARE(Cache()->Buscar(QStringLiteral("a&b é\n"), QStringLiteral("auto"), QStringLiteral("pt")),
                 std::optional<QString>(QStringLiteral("Traduzido")));
    }

    void ambasFalhamDaoTextoAparadoSemCache()
    {
        servidor_->DefinirModo(apoio::ServidorTraducao::Modo::FalharTudo);
        // Starting at true means a false result shows the call did write the flag.
        bool traduzido = true;
        QCOMPARE(TraduzirTexto(QStringLiteral("  Bom dia  "), QStringLiteral("pt"), QStringLiteral("en"), false,
                               &traduzido),
                 QStringLiteral("Bom dia"));
        // When GET and POST both fail, the caller gets the trimmed input and hears that nothing
        // was translated.
        QVERIFY(!traduzido);
        QCOMPARE(servidor_->Requisicoes().size(), 2);
        QCOMPARE(servidor_->Requisicoes()[1].metodo, QStringLiteral("POST"));
        QCOMPARE(Cache()->Buscar(QStringLiteral("Bom dia"), QStringLiteral("pt"), QStringLiteral("en")),
                 std::nullopt);
    }

    void enderecoSemServidorDaTextoAparado()
    {
        const QString endereco = servidor_->Endereco();
        servidor_.reset();  // the port is closed now: the connection is refused
        Config().HostTraducao = endereco;
        QCOMPARE(TraduzirTexto(QStringLiteral(" x "), QStringLiteral("en"), QStringLiteral("pt"), false),
                 QStringLiteral("x"));
        // A refused connection leaves no cache row, just as a failed request does.
        QCOMPARE(Cache()->Buscar(QStringLiteral("x"), QStringLiteral("en"), QStringLiteral("pt")), std::nullopt);
    }

    void respostaSemTraducao_data()
    {
        QTest::addColumn<QByteArray>("corpo");
        QTest::newRow("vazia") << QByteArray();
        QTest::newRow("lixo") << QByteArray("<html><body>Too many requests</body></html>");
        QTest::newRow("colchetes sem aspas") << QByteArray("[[[null,\"x\",\"y\"]]]");
        QTest::newRow("dois colchetes") << QByteArray("[[\"x\",\"y\"]]");
        QTest::newRow("sem o fim do segmento") << QByteArray("[[[\"metade");
        // A segment of nothing but blanks counts as no translation.
        QTest::newRow("segmento em branco") << Resposta("   ");
    }

    // A 200 answer without a translation (a block page, as free endpoints
    // send when they throttle) is a failed request: the trimmed text comes
    // back, the caller hears that nothing was translated, and the cache
    // does not learn the text as its own translation.
    void respostaSemTraducao()
    {
        QFETCH(QByteArray, corpo);
        servidor_->DefinirCorpo(corpo);
        bool traduzido = true;
        QCOMPARE(TraduzirTexto(QStringLiteral("  Olá mundo "), QStringLiteral("pt"), QStringLiteral("en"), false,
                               &traduzido),
                 QStringLiteral("Olá mundo"));
        QVERIFY(!traduzido);
        QCOMPARE(servidor_->Requisicoes().size(), 1);  // a 200 answer needs no fallback
        QCOMPARE(Cache()->Buscar(QStringLiteral("Olá mundo"), QStringLiteral("pt"), QStringLiteral("en")),
                 std::nullopt);
    }

    // The endpoint gives a text of several sentences one segment each and
    // escapes "&", "'", "=" and letters beyond ASCII: every segment counts,
    // every escape is undone, and the cache keeps the whole text.
    void respostaEmSegmentos_data()
    {
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("duas frases")
            << QByteArray(R"([[["PRECISAMOS SAIR. ","We need to leave. ",null,null,3],["AGORA.","Now.",null,null,3]],)"
                          R"(null,"en",null,null,null,1])")
            << "PRECISAMOS SAIR. AGORA.";
        QTest::newRow("escapes do JSON")
            << QByteArray(R"([[["TOM \u0026 JERRY N\u00c3O SABEM X\u003d1. ","Tom \u0026 Jerry don\u0027t know x\u003d1. ",)"
                          R"(null,null,3],["\u00c9 D\u0027\u00c1GUA.","It\u0027s water.",null,null,3]],null,"en"])")
            << QStringLiteral("TOM & JERRY NÃO SABEM X=1. É D'ÁGUA.");
        QTest::newRow("par substituto e barra invertida")
            << QByteArray("[[[\"Rir \\ud83d\\ude00 a\\\\b \\\"ok\\\"\",\"Laugh\",null,null,1]],null,\"en\"]")
            << QStringLiteral("Rir \U0001F600 a\\b \"ok\"");
        QTest::newRow("escape x com escape u")
            << QByteArray(R"([[["\x3ci\x3eN\u00e3o\x3c/i\x3e","No",null,null,1]],null,"en"])")
            << QStringLiteral("<i>Não</i>");
        // A last segment that has no translation string adds nothing.
        QTest::newRow("segmento sem tradução no fim")
            << QByteArray(R"([[["Olá","Hello",null,null,1],[null,null,"Ola"]],null,"en"])") << "Olá";
        // A cut answer is not JSON: it is read as before, up to the first
        // segment's end.
        QTest::newRow("resposta cortada")
            << QByteArray(R"([[["Meio \u003e fim","Half",null,nu)") << "Meio > fim";
    }

    void respostaEmSegmentos()
    {
        QFETCH(QByteArray, corpo);
        QFETCH(QString, esperado);
        servidor_->DefinirCorpo(corpo);
        // Starting at false means a true result shows the call did write the flag. The cache keeps
        // the trimmed result, for example "Meio > fim".
        bool traduzido = false;
        QCOMPARE(TraduzirTexto(QStringLiteral("original"), QStringLiteral("en"), QStringLiteral("pt"), false,
                               &traduzido),
                 esperado);
        QVERIFY(traduzido);
        QCOMPARE(Cache()->Buscar(QStringLiteral("original"), QStringLiteral("en"), QStringLiteral("pt")),
                 std::optional<QString>(plataforma::Trim(esperado)));
    }

    void desescape_data()
    {
        QTest::addColumn<QByteArray>("segmento");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("aspas") << QByteArray(R"(Diga \"oi\")") << R"(Diga "oi")";
        QTest::newRow("x3c e x3e") << QByteArray(R"(\x3ci\x3eitálico\x3c/i\x3e)") << "<i>itálico</i>";
        QTest::newRow("u003c e u003e") << QByteArray(R"(\u003cb\u003enegrito\u003c/b\u003e)") << "<b>negrito</b>";
        // The longer escapes go first, so none is cut to ">" plus a letter.
        QTest::newRow("u003c antes de u003") << QByteArray(R"(a\u003cb)") << "a<b";
        QTest::newRow("u003e antes de u003") << QByteArray(R"(a\u003eb)") << "a>b";
        QTest::newRow("aspas e marca juntas") << QByteArray(R"(\"\u003e\")") << R"(">")";
        // Resposta wraps this so the answer holds two segments, "Primeira. " and " Segunda. ".
        // They are joined without trimming, leaving two blanks between the sentences.
        QTest::newRow("segmentos juntos, sem aparar")
            << QByteArray("Primeira. \",\"First. \",null,null,1],[\" Segunda. ") << "Primeira.  Segunda. ";
    }

    void desescape()
    {
        QFETCH(QByteArray, segmento);
        QFETCH(QString, esperado);
        servidor_->DefinirCorpo(Resposta(segmento));
        QCOMPARE(TraduzirTexto(QStringLiteral("qualquer"), QStringLiteral("en"), QStringLiteral("pt"), false),
                 esperado);
    }

    void marcasEAspasIdaEVolta()
    {
        // The endpoint escapes quotes and angle brackets; they come back whole.
        servidor_->DefinirTraducoes({{QStringLiteral("<i>\"Hi\"</i>"), QStringLiteral("<i>\"Oi\"</i>")}});
        QCOMPARE(TraduzirTexto(QStringLiteral("<i>\"Hi\"</i>"), QStringLiteral("en"), QStringLiteral("pt"), false),
                 QStringLiteral("<i>\"Oi\"</i>"));
        // The decoded query shows the quotes and angle brackets reached the endpoint whole.
        QCOMPARE(servidor_->Requisicoes().first().Valor(QStringLiteral("text")), QStringLiteral("<i>\"Hi\"</i>"));
    }

    void textoDeBrancos()
    {
        servidor_->DefinirTradutor([](const QString&, const QString&, const QString&) { return QString(); });
        // Even a text of only blanks makes one request, and the empty answer comes back as an
        // empty string.
        QCOMPARE(TraduzirTexto(QStringLiteral("   "), QStringLiteral("en"), QStringLiteral("pt"), false), QString());
        QCOMPARE(servidor_->Requisicoes().size(), 1);
        // Sent trimmed to nothing; a text that keeps its blanks goes as "+".
        QVERIFY(servidor_->Requisicoes().first().consulta.startsWith("client=t&text=&sl=en"));
        QCOMPARE(CodificarTextoTraducao(QStringLiteral("   ")), QStringLiteral("+++"));
    }

    // With the option on, the cache is read first. A hit returns the stored text with traduzido
    // set and no request made, and the lookup uses the trimmed source "Good morning".
    void cacheComOpcaoLigadaDispensaARede()
    {
        Cache()->Gravar(QStringLiteral("Good morning"), QStringLiteral("Bom dia"), QStringLiteral("en"),
                        QStringLiteral("pt"));
        bool traduzido = false;
        QCOMPARE(TraduzirTexto(QStringLiteral("  Good morning "), QStringLiteral("en"), QStringLiteral("pt"), true,
                               &traduzido),
                 QStringLiteral("Bom dia"));
        QVERIFY(traduzido);
        QVERIFY(servidor_->Requisicoes().isEmpty());

        // Another pair of languages is another row: a miss asks the web and
        // stores the answer, so the next call needs no request.
        QCOMPARE(TraduzirTexto(QStringLiteral("Good morning"), QStringLiteral("en"), QStringLiteral("es"), true),
                 QStringLiteral("[es] Good morning"));
        QCOMPARE(servidor_->Requisicoes().size(), 1);
        QCOMPARE(TraduzirTexto(QStringLiteral("Good morning"), QStringLiteral("en"), QStringLiteral("es"), true),
                 QStringLiteral("[es] Good morning"));
        QCOMPARE(servidor_->Requisicoes().size(), 1);
    }

    void cacheComOpcaoDesligadaPedeEGrava()
    {
        // With the option off, the stored row is not read, so the request goes out anyway.
        Cache()->Gravar(QStringLiteral("Good morning"), QStringLiteral("Bom dia"), QStringLiteral("en"),
                        QStringLiteral("pt"));
        servidor_->DefinirTraducoes({{QStringLiteral("Good morning"), QStringLiteral("  Bom dia!  ")}});
        // The answer is returned untrimmed; the cache keeps it trimmed under
        // the trimmed source, replacing the older row.
        QCOMPARE(TraduzirTexto(QStringLiteral(" Good morning "), QStringLiteral("en"), QStringLiteral("pt"), false),
                 QStringLiteral("  Bom dia!  "));
        QCOMPARE(servidor_->Requisicoes().size(), 1);
        QCOMPARE(Cache()->Buscar(QStringLiteral("Good morning"), QStringLiteral("en"), QStringLiteral("pt")),
                 std::optional<QString>(QStringLiteral("Bom dia!")));
    }

    void semCacheTraduzOnline()
    {
        // A file that is not a database leaves the cache off; translation
        // goes on online and nothing fails.
        CacheTraducao::Liberar();
        CacheTraducao::DefinirCaminho(
            ambiente_->EscreverArquivo(QStringLiteral("nao-e-banco.sqlite"), QByteArray("not a database, just text")));
        // Checked directly, because Cache() would end the run on a null connection.
        QVERIFY(CacheTraducao::Conexao() == nullptr);
        QCOMPARE(TraduzirTexto(QStringLiteral("Hi"), QStringLiteral("en"), QStringLiteral("pt"), true),
                 QStringLiteral("[pt] Hi"));
        QCOMPARE(servidor_->Requisicoes().size(), 1);
    }

    void servidorLentoAindaResponde()
    {
        // A 300 ms delay stays well inside the default time limit, so the GET succeeds and no POST
        // follows.
        servidor_->DefinirAtraso(300);
        QCOMPARE(TraduzirTexto(QStringLiteral("Hi"), QStringLiteral("en"), QStringLiteral("pt"), false),
                 QStringLiteral("[pt] Hi"));
        QCOMPARE(servidor_->Requisicoes().size(), 1);
    }

    void servidorMudoTerminaPeloTempoLimite()
    {
        // A limit of 1 makes each attempt give up after about one second, as the comment below
        // counts.
        Config().TempoLimiteTraducao = 1;
        servidor_->DefinirModo(apoio::ServidorTraducao::Modo::Silencio);
        QElapsedTimer relogio;
        relogio.start();
        QCOMPARE(TraduzirTexto(QStringLiteral("  calado  "), QStringLiteral("en"), QStringLiteral("pt"), false),
                 QStringLiteral("calado"));
        // Two attempts of one second each, far from the client's own 30 s.
        QVERIFY2(relogio.elapsed() < 10000, qPrintable(QString::number(relogio.elapsed())));
        // The GET times out and the POST times out as well, and no row is stored.
        QCOMPARE(servidor_->Requisicoes().size(), 2);
        QCOMPARE(servidor_->Requisicoes()[1].metodo, QStringLiteral("POST"));
        QCOMPARE(Cache()->Buscar(QStringLiteral("calado"), QStringLiteral("en"), QStringLiteral("pt")), std::nullopt);
    }
    // An endpoint on plain-HTTP loopback that redirects to plain HTTP off
    // loopback: both attempts are refused at the redirect, the other
    // address hears nothing, and the row keeps its trimmed text.
    void redirecionamentoForaDoLoopback()
    {
        APOIO_EM_REDE_ISOLADA();
        apoio::ServidorHttpTeste fora(apoio::EnderecoExterno());
        QVERIFY(fora.Ouvindo());
        fora.DefinirPadrao([&](const apoio::PedidoHttp&) {
            apoio::RespostaHttpTeste r;
            r.corpo = apoio::ServidorTraducao::MontarResposta(QStringLiteral("de fora"), QStringLiteral("x"),
                                                             QStringLiteral("en"));
            return r;
        });
        // The loopback server answers the translation path with a redirect to the outside server.
        servidor_->Servidor().Definir(QStringLiteral("/translate_a/t"),
                                      apoio::RespostaHttpTeste::Redirecionar(fora.Endereco(QStringLiteral("/translate_a/t")).toUtf8()));
        const QRegularExpression aviso(QStringLiteral("^Requisição a .*192.0.2.1.* recusada.*Somente HTTPS"));
        // One warning is expected for each attempt, the GET and the POST. If either one is
        // missing, QtTest fails the test.
        QTest::ignoreMessage(QtWarningMsg, aviso);
        QTest::ignoreMessage(QtWarningMsg, aviso);
        QCOMPARE(TraduzirTexto(QStringLiteral("  longe  "), QStringLiteral("en"), QStringLiteral("pt"), false),
                 QStringLiteral("longe"));
        QCOMPARE(servidor_->Servidor().PedidosCom("GET", QStringLiteral("/translate_a/t")), 1);
        QCOMPARE(servidor_->Servidor().PedidosCom("POST", QStringLiteral("/translate_a/t")), 1);
        // No accepted connection on the outside server means both redirects were refused before
        // any connection was made.
        QCOMPARE(fora.ConexoesAceitas(), 0);
    }

    // Requests one after another ride on one kept-alive connection.
    void conexaoMantidaEntreRequisicoes()
    {
        for (int i = 0; i < 5; ++i)
            TraduzirTexto(QStringLiteral("linha %1").arg(i), QStringLiteral("pt"), QStringLiteral("en"), false);
        QCOMPARE(servidor_->Requisicoes().size(), 5);
        // Five requests over one accepted connection.
        QCOMPARE(servidor_->ConexoesAceitas(), 1);
    }

    // A failing cache statement goes to the central handler under this
    // procedure's name (the window does that), and the row still gets its
    // trimmed text there.
    void erroDoCacheVaiAoTratador_data()
    {
        // With the cache read first, the missing table fails before any request is made (0). With
        // the option off, the request goes out and the failure comes when the answer is stored
        // (1).
        QTest::addColumn<bool>("usarOffline");
        QTest::addColumn<int>("requisicoes");
        QTest::newRow("na leitura") << true << 0;
        QTest::newRow("na gravação") << false << 1;
    }

    void erroDoCacheVaiAoTratador()
    {
        QFETCH(bool, usarOffline);
        QFETCH(int, requisicoes);
        QVERIFY(CacheTraducao::Conexao());
        const QString externa = QStringLiteral("externa");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), externa);
            db.setDatabaseName(CacheTraducao::CaminhoEmUso());
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("DROP TABLE tbl_traducao")));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(externa);

        // The call must not return: the cache error has to reach the caller as an ErroExecucao
        // carrying the cache's own number and message.
        try {
            TraduzirTexto(QStringLiteral("  Olá  "), QStringLiteral("pt"), QStringLiteral("en"), usarOffline);
            QFAIL("o erro do cache devia chegar a quem chamou");
        } catch (const plataforma::ErroExecucao& erro) {
            QCOMPARE(erro.Numero(), CacheTraducao::ErroTabelaAusente);
            QCOMPARE(erro.Descricao(), QStringLiteral("Table 'tbl_traducao' doesn't exist"));
        }
        QCOMPARE(servidor_->Requisicoes().size(), requisicoes);
    }
};

// Supplies main() with a non-GUI application. The moc include is needed because the test class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TesteTraducao)
#include "tst_traducao.moc"
