// The translation cache on real SQLite files.
#include "Apoio.h"

#include "app/workbench/nucleo/CacheTraducao.h"
#include "app/workbench/modErros.h"
#include "platform/ErroExecucao.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

#include <functional>
#include <unistd.h>

using namespace qeltrano;

namespace {

// Reads a whole file as bytes, or gives an empty array when it cannot be opened. The tests compare
// these bytes before and after a call to check that the cache did not rewrite a file.
QByteArray Ler(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A second, independent connection to look at the file as it is on disk.
class Olhar {
public:
    // Each instance takes a new connection name ("olhar_1", "olhar_2", ...) from the shared
    // counter, because QSqlDatabase names are process-wide and a repeated name would replace a
    // live connection. The result of open() is not checked: a failed open shows up later as Valor
    // giving an invalid QVariant or Executar giving false.
    explicit Olhar(const QString& arquivo) : nome_(QStringLiteral("olhar_%1").arg(++contador_))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome_);
        db.setDatabaseName(arquivo);
        db.open();
    }
    // Closes the connection and then removes it. Valor and Executar keep their QSqlQuery local, so
    // by this point no query still holds the connection.
    ~Olhar()
    {
        QSqlDatabase::database(nome_).close();
        QSqlDatabase::removeDatabase(nome_);
    }
    // Gives the first column of the first row. When the statement fails or returns no row it gives
    // an invalid QVariant, which reads as 0 through toInt() and as "" through toString().
    QVariant Valor(const QString& sql) const
    {
        QSqlQuery q(QSqlDatabase::database(nome_));
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }
    bool Executar(const QString& sql) const
    {
        QSqlQuery q(QSqlDatabase::database(nome_));
        return q.exec(sql);
    }

private:
    // This counter is shared by every Olhar and is never reset, so names stay unique across all
    // test functions.
    static inline int contador_ = 0;
    QString nome_;
};

}  // namespace

// Each test function works on its own SQLite file, chosen in init, and cleanup releases the cache
// after each one; the Olhar connections read that same file independently of the cache.
class TstCache : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void gravarEConsultar_data();
    void gravarEConsultar();
    void ultimaTraducaoVence();
    void textoIgualAoOriginalNaoEhTraducao();
    void criaTabelaEIndice();
    void persisteEntreConexoes();
    void arquivoQueNaoEhBanco_data();
    void arquivoQueNaoEhBanco();
    void localSemEscrita_data();
    void localSemEscrita();
    void caminhoPadrao();
    void errosDeComando_data();
    void errosDeComando();
    void loteDeCemMilLinhas();
    void loteQueFalhaNaoGuardaNada();
    void chavesRepetidasDeOutroPrograma();

private:
    // Supplies the folder and paths the tests use (Caminho, Pasta, EscreverArquivo).
    apoio::AmbienteTeste ambiente_;
    QString arquivo_;
};

// The file is named after the test function. A data-driven row adds qHash of its tag, so each row
// starts on a fresh file and tag characters such as accents or spaces never reach a file name.
// DefinirCaminho runs here, before any Conexao call in the test.
void TstCache::init()
{
    arquivo_ = ambiente_.Caminho(QStringLiteral("%1.sqlite").arg(QTest::currentTestFunction()));
    const QString dataTag = QString::fromUtf8(QTest::currentDataTag());
    if (!dataTag.isEmpty())
        arquivo_ = ambiente_.Caminho(QStringLiteral("%1-%2.sqlite").arg(QTest::currentTestFunction()).arg(qHash(dataTag)));
    CacheTraducao::DefinirCaminho(arquivo_);
}

// Releases the cache after every test. persisteEntreConexoes relies on this same call so that the
// next Conexao opens the file anew.
void TstCache::cleanup()
{
    CacheTraducao::Liberar();
}

// gravado is stored with traducao, then consultado is looked up and must give esperado. A null
// esperado (QString()) means no hit, which the test also checks through Buscar's empty optional.
void TstCache::gravarEConsultar_data()
{
    QTest::addColumn<QString>("gravado");
    QTest::addColumn<QString>("traducao");
    QTest::addColumn<QString>("consultado");
    QTest::addColumn<QString>("esperado");

    QTest::newRow("apóstrofo") << "It's Bob's" << "É do Bob" << "It's Bob's" << "É do Bob";
    QTest::newRow("aspas e comando embutido") << "x'); DROP TABLE tbl_traducao; --" << "y'\"" << "x'); DROP TABLE tbl_traducao; --"
                                              << "y'\"";
    // Blanks are trimmed both on store and on lookup: "  Olá  " is stored under the key "Olá", and
    // the translation comes back trimmed as "Hello".
    QTest::newRow("brancos em volta") << "  Olá  " << "  Hello " << "Olá" << "Hello";
    QTest::newRow("consulta com brancos") << "Olá" << "Hello" << "   Olá " << "Hello";
    // Only blanks are trimmed, so "\tOlá" keeps its TAB and the lookup for "Olá" finds nothing.
    QTest::newRow("tabulação não é aparada") << "\tOlá" << "Hello" << "Olá" << QString();
    QTest::newRow("maiúsculas contam") << "Olá" << "Hello" << "OLÁ" << QString();
    QTest::newRow("surrogate isolado acha a própria linha") << QString(QChar(0xD800)) + QStringLiteral("x") << "Hello"
                                                           << QString(QChar(0xD800)) + QStringLiteral("x") << "Hello";
    // An empty text is a valid key: "  " trims to "" and finds "nada".
    QTest::newRow("texto vazio") << "" << "nada" << "  " << "nada";
}

void TstCache::gravarEConsultar()
{
    QFETCH(QString, gravado);
    QFETCH(QString, traducao);
    QFETCH(QString, consultado);
    QFETCH(QString, esperado);

    CacheTraducao* cache = CacheTraducao::Conexao();
    QVERIFY(cache);
    cache->Gravar(gravado, traducao, QStringLiteral("pt"), QStringLiteral("en"));
    // Consultar gives the translation as a string (null when there is no hit), while Buscar gives
    // an optional. Both are checked against the same row.
    QCOMPARE(cache->Consultar(consultado, QStringLiteral("pt"), QStringLiteral("en")), esperado);
    QCOMPARE(cache->Buscar(consultado, QStringLiteral("pt"), QStringLiteral("en")).has_value(), !esperado.isNull());
    // The pair of languages is part of the key.
    QVERIFY(!cache->Buscar(consultado, QStringLiteral("pt"), QStringLiteral("es")));
    QVERIFY(!cache->Buscar(consultado, QStringLiteral("en"), QStringLiteral("pt")));
    // The file is fresh for each row, so exactly one stored row proves the store went in once.
    QCOMPARE(Olhar(arquivo_).Valor(QStringLiteral("SELECT count(*) FROM tbl_traducao")).toInt(), 1);
}

// " Olá " and "Olá" trim to the same key, so "Hello" replaces "Hi". The "es" pair is a separate
// key, which makes the final count 2.
void TstCache::ultimaTraducaoVence()
{
    CacheTraducao* cache = CacheTraducao::Conexao();
    QVERIFY(cache);
    cache->Gravar(QStringLiteral("Olá"), QStringLiteral("Hi"), QStringLiteral("pt"), QStringLiteral("en"));
    cache->Gravar(QStringLiteral(" Olá "), QStringLiteral("Hello"), QStringLiteral("pt"), QStringLiteral("en"));
    cache->Gravar(QStringLiteral("Olá"), QStringLiteral("Hola"), QStringLiteral("pt"), QStringLiteral("es"));
    QCOMPARE(cache->Consultar(QStringLiteral("Olá"), QStringLiteral("pt"), QStringLiteral("en")), QStringLiteral("Hello"));
    QCOMPARE(cache->Consultar(QStringLiteral("Olá"), QStringLiteral("pt"), QStringLiteral("es")), QStringLiteral("Hola"));
    QCOMPARE(Olhar(arquivo_).Valor(QStringLiteral("SELECT count(*) FROM tbl_traducao")).toInt(), 2);
}

// What a failed request leaves in a row is its own text: stored, it would
// stand for a translation and the text would never be asked again. Neither
// one store nor a save's batch keeps such a pair, it does not replace a real
// translation, and a pair left by an older version is no hit.
void TstCache::textoIgualAoOriginalNaoEhTraducao()
{
    {
        // This runs in its own scope so the outside connection is closed before the cache opens
        // the file. The table is made without the unique index, and the row 'Antigo' → ' Antigo '
        // is equal once trimmed.
        Olhar olhar(arquivo_);
        QVERIFY(olhar.Executar(QStringLiteral("CREATE TABLE tbl_traducao (c_texto_original TEXT NOT NULL, "
                                              "c_idioma_origem TEXT NOT NULL, c_idioma_destino TEXT NOT NULL, "
                                              "c_texto_traduzido TEXT)")));
        QVERIFY(olhar.Executar(QStringLiteral("INSERT INTO tbl_traducao VALUES ('Antigo', 'pt', 'en', ' Antigo ')")));
    }
    CacheTraducao* cache = CacheTraducao::Conexao();
    QVERIFY(cache);
    // Neither the single lookup nor the batch lookup may return the old pair as a hit.
    QVERIFY(!cache->Buscar(QStringLiteral("Antigo"), QStringLiteral("pt"), QStringLiteral("en")));
    QCOMPARE(cache->BuscarTodos({QStringLiteral("Antigo")}, QStringLiteral("pt"), QStringLiteral("en")).front(),
             std::nullopt);

    // None of these may be kept: "  Olá " → "Olá" here, "Tom" → "Tom" and " Não" → "Não  " in the
    // batch, and the final " Olá", which must not replace "Hello". Only Sim=Yes and Olá=Hello
    // remain.
    cache->Gravar(QStringLiteral("  Olá "), QStringLiteral("Olá"), QStringLiteral("pt"), QStringLiteral("en"));
    cache->GravarTodos({{"Sim", "Yes"}, {"Tom", "Tom"}, {" Não", "Não  "}, {"Olá", "Hello"}}, QStringLiteral("pt"),
                       QStringLiteral("en"));
    cache->Gravar(QStringLiteral("Olá"), QStringLiteral(" Olá"), QStringLiteral("pt"), QStringLiteral("en"));
    // The 'Antigo' row, which the cache left in the table, is filtered out so only the rows
    // written through the cache are compared, ordered by original text.
    QCOMPARE(Olhar(arquivo_)
                 .Valor(QStringLiteral("SELECT group_concat(c_texto_original || '=' || c_texto_traduzido, ',') FROM "
                                       "(SELECT * FROM tbl_traducao WHERE c_texto_original <> 'Antigo' "
                                       "ORDER BY c_texto_original)"))
                 .toString(),
             QStringLiteral("Olá=Hello,Sim=Yes"));
}

// The file must not exist beforehand: Conexao creates it, and a second call gives back the same
// pointer.
void TstCache::criaTabelaEIndice()
{
    QVERIFY(!QFile::exists(arquivo_));
    CacheTraducao* cache = CacheTraducao::Conexao();
    QVERIFY(cache);
    QCOMPARE(cache->Caminho(), arquivo_);
    QCOMPARE(CacheTraducao::Conexao(), cache);
    QVERIFY(!cache->VersaoBiblioteca().isEmpty());
    QCOMPARE(CacheTraducao::VersaoEmUso(), cache->VersaoBiblioteca());

    Olhar olhar(arquivo_);
    // The file is in WAL journal mode, as seen from a second connection.
    QCOMPARE(olhar.Valor(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    QCOMPARE(olhar.Valor(QStringLiteral("SELECT group_concat(name, ',') FROM (SELECT name FROM "
                                        "pragma_table_info('tbl_traducao') ORDER BY cid)")).toString(),
             QStringLiteral("c_texto_original,c_idioma_origem,c_idioma_destino,c_texto_traduzido"));
    // "unique" is quoted because it is an SQL keyword. The expected list is the key: the original
    // text and both languages, with no translation column.
    QCOMPARE(olhar.Valor(QStringLiteral("SELECT group_concat(ii.name, ',') FROM pragma_index_list('tbl_traducao') il, "
                                        "pragma_index_info(il.name) ii WHERE il.\"unique\" = 1")).toString(),
             QStringLiteral("c_texto_original,c_idioma_origem,c_idioma_destino"));
}

void TstCache::persisteEntreConexoes()
{
    // The pointer is used unchecked, because a fresh path in the test folder is expected to open.
    CacheTraducao::Conexao()->Gravar(QStringLiteral("Bom dia"), QStringLiteral("Good morning"),
                                     QStringLiteral("pt"), QStringLiteral("en"));
    CacheTraducao::Liberar();
    CacheTraducao* cache = CacheTraducao::Conexao();
    QVERIFY(cache);
    QCOMPARE(cache->Consultar(QStringLiteral("Bom dia"), QStringLiteral("pt"), QStringLiteral("en")),
             QStringLiteral("Good morning"));
}

// Three files the cache must refuse: plain text, the correct 16-byte SQLite header followed by
// filler, and another program's header. The explicit sizes keep the embedded NUL bytes that a
// plain C string would cut off.
void TstCache::arquivoQueNaoEhBanco_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("texto") << QByteArray("isto não é um banco de dados\r\n");
    QByteArray falso("SQLite format 3\0", 16);
    falso += QByteArray(4096, '\xAB');
    QTest::newRow("cabeçalho certo, resto lixo") << falso;
    QTest::newRow("banco de outro programa, com o nome certo") << QByteArray("Standard Jet DB\0\0\0\0", 19) + QByteArray(2048, '\0');
}

// The cache stays off and the file keeps every byte, even on a retry.
void TstCache::arquivoQueNaoEhBanco()
{
    QFETCH(QByteArray, bytes);
    // The file is written into the test folder under the same name init chose, before any
    // connection exists.
    ambiente_.EscreverArquivo(QFileInfo(arquivo_).fileName(), bytes);
    // The second call shows that a failed open is not remembered as a success, and the call after
    // Liberar shows a retry fails the same way.
    QVERIFY(!CacheTraducao::Conexao());
    QVERIFY(!CacheTraducao::Conexao());
    CacheTraducao::Liberar();
    QVERIFY(!CacheTraducao::Conexao());
    QCOMPARE(Ler(arquivo_), bytes);
    // A refused file must not gain WAL or rollback journal files next to it.
    QVERIFY(!QFile::exists(arquivo_ + QStringLiteral("-wal")));
    QVERIFY(!QFile::exists(arquivo_ + QStringLiteral("-journal")));
}

void TstCache::localSemEscrita_data()
{
    QTest::addColumn<QString>("caso");
    QTest::newRow("pasta no lugar do arquivo") << "pasta";
    QTest::newRow("pasta-mãe é um arquivo") << "mae";
    QTest::newRow("pasta sem escrita") << "pasta sem escrita";
    QTest::newRow("banco somente leitura") << "banco somente leitura";
}

void TstCache::localSemEscrita()
{
    QFETCH(QString, caso);
    // Root ignores permission bits, so the two permission cases would open successfully and are
    // skipped.
    const bool precisaPermissoes = caso == "pasta sem escrita" || caso == "banco somente leitura";
    if (precisaPermissoes && geteuid() == 0)
        QSKIP("root escreve apesar das permissões");

    QString caminho;
    QByteArray antes;
    if (caso == "pasta") {
        caminho = ambiente_.Caminho(QStringLiteral("sou-pasta.sqlite"));
        QDir().mkpath(caminho);
    } else if (caso == "mae") {
        // A plain file named "mae" stands where the parent folder of the database should be.
        caminho = ambiente_.EscreverArquivo(QStringLiteral("mae"), "x") + QStringLiteral("/db.sqlite");
    } else if (caso == "pasta sem escrita") {
        const QString pasta = ambiente_.Caminho(QStringLiteral("trancada"));
        QDir().mkpath(pasta);
        QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        caminho = pasta + QStringLiteral("/db.sqlite");
    } else {
        // The database is first filled through the cache and released, then made read-only. Its
        // bytes are saved so the check can prove the failed open left the file unchanged.
        CacheTraducao::Conexao()->Gravar(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("pt"),
                                         QStringLiteral("en"));
        CacheTraducao::Liberar();
        caminho = arquivo_;
        QFile::setPermissions(caminho, QFileDevice::ReadOwner);
        antes = Ler(caminho);
    }
    CacheTraducao::DefinirCaminho(caminho);
    QVERIFY(!CacheTraducao::Conexao());
    // antes stays empty in the other three cases, where there is no file whose bytes could be
    // compared.
    if (!antes.isEmpty())
        QCOMPARE(Ler(caminho), antes);
}

void TstCache::caminhoPadrao()
{
    const QString dados = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // An existing folder gives "db.sqlite" inside it. A missing folder, or one without write
    // permission (checked only when not root), falls back to the application data location.
    QCOMPARE(CacheTraducao::CaminhoPadrao(ambiente_.Pasta()), ambiente_.Caminho(QStringLiteral("db.sqlite")));
    QCOMPARE(CacheTraducao::CaminhoPadrao(ambiente_.Caminho(QStringLiteral("nao-existe"))),
             QDir(dados).filePath(QStringLiteral("db.sqlite")));
    if (geteuid() != 0) {
        const QString pasta = ambiente_.Caminho(QStringLiteral("programa"));
        QDir().mkpath(pasta);
        QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QCOMPARE(CacheTraducao::CaminhoPadrao(pasta), QDir(dados).filePath(QStringLiteral("db.sqlite")));
    }
    // An empty path resets the cache to the default, which CaminhoPadrao with no argument then
    // reports.
    CacheTraducao::DefinirCaminho(QString());
    QCOMPARE(CacheTraducao::CaminhoEmUso(), CacheTraducao::CaminhoPadrao());
}

void TstCache::errosDeComando_data()
{
    // preparo is SQL run through Olhar before the cache opens, split on "; ". gravar picks Gravar
    // or Consultar. numero and descricao are the expected error.
    QTest::addColumn<QString>("preparo");
    QTest::addColumn<bool>("gravar");
    QTest::addColumn<long>("numero");
    QTest::addColumn<QString>("descricao");

    QTest::newRow("coluna ausente numa tabela antiga")
        << "CREATE TABLE tbl_traducao (c_texto_original TEXT, c_idioma_origem TEXT, c_idioma_destino TEXT)"
        << false << CacheTraducao::ErroComando << "Unknown column 'c_texto_traduzido'";
    // With no preparation the cache creates the table itself; the test then drops it behind the
    // cache's back.
    QTest::newRow("tabela apagada por outro programa") << "" << false << CacheTraducao::ErroTabelaAusente
                                                       << "Table 'tbl_traducao' doesn't exist";
}

// Failing statements reach the error handler as run-time errors, worded
// so that it recognises an outdated database.
void TstCache::errosDeComando()
{
    QFETCH(QString, preparo);
    QFETCH(bool, gravar);
    QFETCH(long, numero);
    QFETCH(QString, descricao);

    {
        Olhar olhar(arquivo_);
        for (const QString& sql : preparo.split(QStringLiteral("; "), Qt::SkipEmptyParts))
            QVERIFY(olhar.Executar(sql));
    }
    CacheTraducao* cache = CacheTraducao::Conexao();
    QVERIFY(cache);
    if (preparo.isEmpty()) {
        cache->Gravar(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("pt"), QStringLiteral("en"));
        // The table is dropped only after Conexao succeeded, so only the later command meets the
        // missing table.
        QVERIFY(Olhar(arquivo_).Executar(QStringLiteral("DROP TABLE tbl_traducao")));
    }
    const std::function<void()> comando = [&] {
        if (gravar)
            cache->Gravar(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("pt"), QStringLiteral("en"));
        else
            cache->Consultar(QStringLiteral("a"), QStringLiteral("pt"), QStringLiteral("en"));
    };
    // Each of the two tries must throw the same error, so a failure does not change what the next
    // call meets.
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        try {
            comando();
            QFAIL("o comando devia falhar");
        } catch (const plataforma::ErroExecucao& erro) {
            QCOMPARE(erro.Numero(), numero);
            QCOMPARE(erro.Descricao(), descricao);
        }
    }
}

void TstCache::loteDeCemMilLinhas()
{
    // The texts carry an apostrophe to check that quoting holds across a large batch.
    const int total = 100000;
    CacheTraducao* cache = CacheTraducao::Conexao();
    QVERIFY(cache);
    QList<QPair<QString, QString>> pares;
    for (int i = 0; i < total; ++i)
        pares.append({QStringLiteral("Linha %1 d'água").arg(i), QStringLiteral("Line %1").arg(i)});
    cache->GravarTodos(pares, QStringLiteral("pt"), QStringLiteral("en"));
    QCOMPARE(Olhar(arquivo_).Valor(QStringLiteral("SELECT count(*) FROM tbl_traducao")).toInt(), total);
    // The lookups at the first, a middle and the last index carry surrounding blanks, which
    // trimming removes.
    for (const int i : {0, 4711, total - 1})
        QCOMPARE(cache->Consultar(QStringLiteral(" Linha %1 d'água ").arg(i), QStringLiteral("pt"), QStringLiteral("en")),
                 QStringLiteral("Line %1").arg(i));
}

// A store that fails halfway leaves the file as it was and the connection
// usable: no half batch, no transaction left open.
void TstCache::loteQueFalhaNaoGuardaNada()
{
    CacheTraducao* cache = CacheTraducao::Conexao();
    QVERIFY(cache);
    // The trigger rejects only 'ruim', the second pair, so 'um' is already inserted when the batch
    // fails. A count of 0 shows the whole batch rolled back, and the later successful store shows
    // that no transaction was left open.
    QVERIFY(Olhar(arquivo_).Executar(QStringLiteral(
        "CREATE TRIGGER recusa BEFORE INSERT ON tbl_traducao WHEN NEW.c_texto_original = 'ruim' "
        "BEGIN SELECT RAISE(ABORT, 'recusada'); END")));
    const QList<QPair<QString, QString>> pares{{"um", "one"}, {"ruim", "bad"}, {"três", "three"}};
    QVERIFY_THROWS_EXCEPTION(plataforma::ErroExecucao,
                             cache->GravarTodos(pares, QStringLiteral("pt"), QStringLiteral("en")));
    QCOMPARE(Olhar(arquivo_).Valor(QStringLiteral("SELECT count(*) FROM tbl_traducao")).toInt(), 0);
    cache->GravarTodos({{"um", "one"}}, QStringLiteral("pt"), QStringLiteral("en"));
    QCOMPARE(Olhar(arquivo_).Valor(QStringLiteral("SELECT count(*) FROM tbl_traducao")).toInt(), 1);
}

// Another program wrote the same key twice, so the unique index could not
// be made: the latest row of each key stays and storing works again.
void TstCache::chavesRepetidasDeOutroPrograma()
{
    {
        Olhar olhar(arquivo_);
        QVERIFY(olhar.Executar(QStringLiteral("CREATE TABLE tbl_traducao (c_texto_original TEXT NOT NULL, "
                                              "c_idioma_origem TEXT NOT NULL, c_idioma_destino TEXT NOT NULL, "
                                              "c_texto_traduzido TEXT)")));
        // The table has no unique index, so 'Olá' can be inserted twice, first "velha" and then
        // "nova".
        for (const char* traducao : {"velha", "nova"})
            QVERIFY(olhar.Executar(QStringLiteral("INSERT INTO tbl_traducao VALUES ('Olá', 'pt', 'en', '%1')")
                                       .arg(QLatin1String(traducao))));
        QVERIFY(olhar.Executar(QStringLiteral("INSERT INTO tbl_traducao VALUES ('Sim', 'pt', 'en', 'Yes')")));
    }
    CacheTraducao* cache = CacheTraducao::Conexao();
    QVERIFY(cache);
    // Of the repeated rows, the one inserted last answers.
    QCOMPARE(cache->Consultar(QStringLiteral("Olá"), QStringLiteral("pt"), QStringLiteral("en")), QStringLiteral("nova"));
    cache->GravarTodos({{"Olá", "Hello"}, {"Não", "No"}}, QStringLiteral("pt"), QStringLiteral("en"));
    Olhar olhar(arquivo_);
    // Ordered by original text (Não, Olá, Sim), one value per key gives "No,Hello,Yes". Olá's two
    // old rows have become the single "Hello".
    QCOMPARE(olhar.Valor(QStringLiteral("SELECT group_concat(c_texto_traduzido, ',') FROM "
                                        "(SELECT c_texto_traduzido FROM tbl_traducao ORDER BY c_texto_original)"))
                 .toString(),
             QStringLiteral("No,Hello,Yes"));
}

// Runs the tests under a core application, without a GUI.
QTEST_GUILESS_MAIN(TstCache)
#include "tst_cache.moc"
