// The suite's services that need no widgets, run without a GUI: the ini
// engine on real files (a full disk in a tmpfs of the test's own, writers
// killed between steps), the date forms, the random text, the scratch
// folder and the cipher.
#include "Apoio.h"
#include "RedeIsolada.h"
#include "suite/ArquivoINI.h"
#include "suite/UtilitariosBase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvessa;

namespace {

// Gives the whole file, or the marker "<ausente>" when the path cannot be opened for reading. A
// missing path therefore never equals real content, not even an empty file, so a before/after
// comparison on a path that a failed write must not create still holds.
QByteArray Ler(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

// Truncate lets many tests and rows reuse one scratch name. A failed open marks the test failed
// but only leaves this helper, so the caller keeps running.
void Escrever(const QString& caminho, const QByteArray& bytes)
{
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A settings file as a Windows program leaves it: Windows-1252 bytes, CR LF,
// comments, blank lines and several sections.
const QByteArray kIni1252 =
    "; gerado pelo atualizador \x81\x8D\r\n"
    "[Main]\r\n"
    "SuccessfullyChecked=2024-05-01\r\n"
    "\r\n"
    "[Configura\xE7\xF5" "es operacionais]\r\n"
    "; Exemplo=1 desliga a verifica\xE7\xE3o\r\n"
    "N\xE3o procurar por atualiza\xE7\xF5" "es na inicializa\xE7\xE3o =  1  \r\n"
    "Descri\xE7\xE3o=\"entre aspas\"\r\n"
    "\r\n"
    "[002]\r\n"
    "AppId=002\r\n";

// An export as the checkout writes it: the transaction and its payments,
// in one change.
bool Exportar(const QString& arquivo, int pagamentos)
{
    // Drops the Pagamento section first so a smaller export leaves none of a larger one's keys: 4
    // payments then 1 leaves only Data1, Cartao1, Bandeira1 and CodigoMoIP1. The && chain stops at
    // the first refused Gravar, and the lambda's false result is what AlterarINI reports. For i =
    // 3 the keys are Data3 = "2026-12-03" and CodigoMoIP3 = 84703. With 100 payments the text is
    // many times larger than with 4.
    return AlterarINI(arquivo, [&](ConteudoINI& c) {
        c.RemoverSecao(QStringLiteral("Pagamento"));
        bool ok = c.Gravar(QStringLiteral("Checkout"), QStringLiteral("Token"), QStringLiteral("T%1").arg(pagamentos))
                  && c.Gravar(QStringLiteral("Pagamento"), QStringLiteral("TotalItens"), QString::number(pagamentos));
        for (int i = 1; i <= pagamentos; ++i) {
            const QString n = QString::number(i);
            ok = ok && c.Gravar(QStringLiteral("Pagamento"), QStringLiteral("Data") + n, QStringLiteral("2026-12-0%1").arg(i % 10))
                 && c.Gravar(QStringLiteral("Pagamento"), QStringLiteral("Cartao") + n, QStringLiteral("411111******1111"))
                 && c.Gravar(QStringLiteral("Pagamento"), QStringLiteral("Bandeira") + n, QStringLiteral("Visa"))
                 && c.Gravar(QStringLiteral("Pagamento"), QStringLiteral("CodigoMoIP") + n, QString::number(84700 + i));
        }
        return ok;
    });
}

// What a reader sees of a file: its lines without the blank ones and the
// blanks around them.
QByteArrayList LinhasDeConteudo(const QString& caminho)
{
    // Splitting on '\n' and trimming each line also drops any '\r', so CR LF and LF files compare
    // alike. Blank lines are ignored, so two files compare equal when their content lines match
    // even if their blank lines differ.
    QByteArrayList linhas;
    for (const QByteArray& linha : Ler(caminho).split('\n'))
        if (!linha.trimmed().isEmpty())
            linhas << linha.trimmed();
    return linhas;
}

// Runs `gravar` in a child process that is killed (SIGKILL) when its write
// reaches `etapa`; true when it was.
bool GravadorMortoNaEtapa(const QByteArray& etapa, const std::function<void()>& gravar)
{
    // Only the child installs the stage observer, so the parent's writes are never killed. _exit
    // skips the child's exit handlers and the rest of the test. If `gravar` finishes without
    // reaching `etapa`, the child exits with 0 and the result is false, so every caller also
    // proves the stage is reached.
    const pid_t filho = ::fork();
    if (filho == 0) {
        // `etapa` is compared as bytes with each stage name the writer reports. The first match
        // kills the process at once, mid-write.
        ini::DefinirObservadorEtapas([etapa](const char* nome) {
            if (etapa == nome)
                ::raise(SIGKILL);
        });
        gravar();
        ::_exit(0);
    }
    // True only when the child itself was found and ended by SIGKILL. A failed fork (-1) or a
    // normal exit gives false.
    int estado = 0;
    return filho > 0 && ::waitpid(filho, &estado, 0) == filho && WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL;
}

// The struct is zeroed and the result of stat is not checked, so a failed stat yields zeros, which
// will not match a real inode or mode.
struct stat Estado(const QString& caminho)
{
    struct stat info {};
    ::stat(QFile::encodeName(caminho).constData(), &info);
    return info;
}

}  // namespace

// All tests share one QTemporaryDir for the whole run, so tests that reuse a name delete or
// overwrite it first, and folders closed with chmod are reopened before the test ends.
class TstUtilitariosBase : public QObject {
    Q_OBJECT

    QTemporaryDir pasta_;

    QString Caminho(const QString& nome) const { return pasta_.filePath(nome); }

private slots:
    // Every path comes from pasta_, so no test can run without it.
    void initTestCase() { QVERIFY(pasta_.isValid()); }

    // --- ini files --------------------------------------------------------

    void iniLeituraDeArquivoAlheio_data()
    {
        QTest::addColumn<QString>("secao");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("valor");
        // The file stores these names as Windows-1252 bytes with spaces around '='. The row
        // expects the accented names to match and the value "  1  " to be read as "1".
        QTest::newRow("acentos, aparado") << "Configurações operacionais"
                                          << "Não procurar por atualizações na inicialização" << "1";
        // The match ignores case, accented capitals included: "CONFIGURAÇÕES" finds the section
        // and "não" finds the key.
        QTest::newRow("sem distinguir caixa") << "CONFIGURAÇÕES OPERACIONAIS"
                                              << "não procurar por atualizações na inicialização" << "1";
        QTest::newRow("aspas retiradas") << "Configurações operacionais" << "Descrição" << "entre aspas";
        QTest::newRow("outra secao") << "main" << "successfullychecked" << "2024-05-01";
        // SuccessfullyChecked exists only under [Main], so a lookup in [002] must not fall through
        // to another section.
        QTest::newRow("chave de outra secao") << "002" << "SuccessfullyChecked" << "";
        // A line starting with ';' is a comment, so "; Exemplo" is not a key even though the line
        // contains '='.
        QTest::newRow("comentario nao e chave") << "Configurações operacionais" << "; Exemplo" << "";
        QTest::newRow("secao ausente") << "Nada" << "AppId" << "";
    }
    void iniLeituraDeArquivoAlheio()
    {
        QFETCH(QString, secao);
        QFETCH(QString, chave);
        QFETCH(QString, valor);
        const QString arquivo = Caminho(QStringLiteral("leitura.ini"));
        // The file is rewritten for each row, so no row depends on another.
        Escrever(arquivo, kIni1252);
        QCOMPARE(LerINI(arquivo, secao, chave), valor);
    }

    // Writes keep every other byte, stay in Windows-1252 and never add a
    // second spelling of a section or key.
    void iniGravacaoPreservaOArquivo()
    {
        const QString arquivo = Caminho(QStringLiteral("gravacao.ini"));
        Escrever(arquivo, kIni1252);

        // The section and key are given in other cases. The expected bytes keep the file's own
        // spelling, and the line is rewritten as key=value with the spaces around '=' gone.
        GravarINI(arquivo, QStringLiteral("configurações OPERACIONAIS"),
                      QStringLiteral("NÃO PROCURAR POR ATUALIZAÇÕES NA INICIALIZAÇÃO"), QStringLiteral("0"));
        // A new key in an existing section goes after that section's last key and before the blank
        // line that ends it, written in Windows-1252.
        GravarINI(arquivo, QStringLiteral("Main"), QStringLiteral("Versão"), QStringLiteral("1.3.06 ção"));
        // A new section is appended at the end after one blank line, using the file's CR LF and
        // encoding.
        GravarINI(arquivo, QStringLiteral("Endereço de cobrança"), QStringLiteral("Cidade"),
                      QStringLiteral("São Paulo"));

        // The comment line's bytes must come back unchanged even though they are not text the
        // writer touches. Every line the three writes did not change keeps its exact bytes.
        const QByteArray esperado =
            "; gerado pelo atualizador \x81\x8D\r\n"
            "[Main]\r\n"
            "SuccessfullyChecked=2024-05-01\r\n"
            "Vers\xE3o=1.3.06 \xE7\xE3o\r\n"
            "\r\n"
            "[Configura\xE7\xF5" "es operacionais]\r\n"
            "; Exemplo=1 desliga a verifica\xE7\xE3o\r\n"
            "N\xE3o procurar por atualiza\xE7\xF5" "es na inicializa\xE7\xE3o=0\r\n"
            "Descri\xE7\xE3o=\"entre aspas\"\r\n"
            "\r\n"
            "[002]\r\n"
            "AppId=002\r\n"
            "\r\n"
            "[Endere\xE7o de cobran\xE7" "a]\r\n"
            "Cidade=S\xE3o Paulo\r\n";
        QCOMPARE(Ler(arquivo), esperado);
        // Reading back ignores case and decodes the accented value.
        QCOMPARE(LerINI(arquivo, QStringLiteral("main"), QStringLiteral("VERSÃO")), QStringLiteral("1.3.06 ção"));
    }

    void iniUtf8ComBomContinuaUtf8()
    {
        const QString arquivo = Caminho(QStringLiteral("bom.ini"));
        // A UTF-8 file with a BOM and LF line ends. The BOM must not stop the first section from
        // matching.
        Escrever(arquivo, "\xEF\xBB\xBF[Se\xC3\xA7\xC3\xA3o]\nchave=velho\n");
        QCOMPARE(LerINI(arquivo, QStringLiteral("SEÇÃO"), QStringLiteral("chave")), QStringLiteral("velho"));
        // "Chave" finds the existing "chave". Its spelling stays lowercase and the value is
        // written as UTF-8.
        GravarINI(arquivo, QStringLiteral("Seção"), QStringLiteral("Chave"), QStringLiteral("açúcar"));
        GravarINI(arquivo, QStringLiteral("Seção"), QStringLiteral("nova"), QStringLiteral("x"));
        // The BOM stays at the start, no CR is added, and no 1252 bytes appear.
        QCOMPARE(Ler(arquivo), QByteArray("\xEF\xBB\xBF[Se\xC3\xA7\xC3\xA3o]\nchave=a\xC3\xA7\xC3\xBA" "car\nnova=x\n"));
    }

    void iniUtf16ContinuaUtf16()
    {
        const QString arquivo = Caminho(QStringLiteral("utf16.ini"));
        // Prefixes the FF FE byte order mark to the string's code units as they lie in memory.
        // There are two bytes per QChar, hence size() * 2.
        auto utf16 = [](const QString& texto) {
            return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(texto.utf16()), texto.size() * 2);
        };
        Escrever(arquivo, utf16(QStringLiteral("[Seção]\r\nk=1\r\n")));
        QCOMPARE(LerINI(arquivo, QStringLiteral("seção"), QStringLiteral("K")), QStringLiteral("1"));
        GravarINI(arquivo, QStringLiteral("Seção"), QStringLiteral("nome"), QStringLiteral("日本"));
        // 日本 fits in UTF-16, so the file stays UTF-16 with CR LF and the new key follows k.
        QCOMPARE(Ler(arquivo), utf16(QStringLiteral("[Seção]\r\nk=1\r\nnome=日本\r\n")));
    }

    void iniArquivoNovo()
    {
        // A missing file reads as an empty string. The first write creates it.
        const QString arquivo = Caminho(QStringLiteral("novo.ini"));
        QCOMPARE(LerINI(arquivo, QStringLiteral("002"), QStringLiteral("AppId")), QString());
        GravarINI(arquivo, QStringLiteral("002"), QStringLiteral("AppId"), QStringLiteral("002"));
        GravarINI(arquivo, QStringLiteral("002"), QStringLiteral("AppVersion"), QStringLiteral("1.0.05"));
        // "appid" matches AppId, so its value is replaced and no second spelling is added. The
        // expected bytes also show that a new file gets CR LF.
        GravarINI(arquivo, QStringLiteral("002"), QStringLiteral("appid"), QStringLiteral("003"));
        QCOMPARE(Ler(arquivo), QByteArray("[002]\r\nAppId=003\r\nAppVersion=1.0.05\r\n"));
    }

    // Text Windows-1252 cannot carry moves the file to UTF-8 instead of
    // being lost; the accents already there survive the move.
    void iniTextoForaDe1252()
    {
        const QString arquivo = Caminho(QStringLiteral("migra.ini"));
        // The existing value holds a Windows-1252 accent.
        Escrever(arquivo, "[Se\xE7\xE3o]\r\nk=a\xE7\r\n");
        // 日本 has no Windows-1252 form, so this write must change the whole file's encoding.
        GravarINI(arquivo, QStringLiteral("Seção"), QStringLiteral("nome"), QStringLiteral("日本 €"));
        // The migrated file is plain UTF-8 with no BOM. It keeps CR LF, and the old "aç" is
        // converted rather than garbled.
        QCOMPARE(Ler(arquivo), QString("[Seção]\r\nk=aç\r\nnome=日本 €\r\n").toUtf8());
        QCOMPARE(LerINI(arquivo, QStringLiteral("seção"), QStringLiteral("NOME")), QStringLiteral("日本 €"));
    }

    // A value that cannot be one line, or a key that would break the
    // structure, is not written at all.
    void iniValorComQuebraRecusado()
    {
        const QString arquivo = Caminho(QStringLiteral("quebra.ini"));
        Escrever(arquivo, "[S]\r\nk=1\r\n");
        // A CR LF with a section header after it, and a lone CR. Either would split the value into
        // a new line, and the first would inject a section.
        for (const QString& valor : {QStringLiteral("a\r\n[Injetada]\nb=c"), QStringLiteral("a\rb")}) {
            // Each call must log its own warning, so the expected message is registered again
            // inside the loop. A missing warning fails the test.
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^GravarINI: .*valor de k tem quebra de linha")));
            QVERIFY(!GravarINI(arquivo, QStringLiteral("S"), QStringLiteral("k"), valor));
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^GravarINI: .*nome de chave recusado")));
        // A key holding '=' would be read back as a different key. Likewise a section name holding
        // ']'. Neither return value is checked here; the comparison at the end proves nothing
        // reached the file.
        GravarINI(arquivo, QStringLiteral("S"), QStringLiteral("x=y"), QStringLiteral("1"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^GravarINI: .*nome de seção recusado")));
        GravarINI(arquivo, QStringLiteral("S]"), QStringLiteral("z"), QStringLiteral("1"));
        QCOMPARE(Ler(arquivo), QByteArray("[S]\r\nk=1\r\n"));
    }

    // What is written reads back as written. A value the reader would
    // change goes in one pair of double quotes, which the reader drops; any
    // other is written as it is, as files already hold them.
    void iniValorLidoComoGravado_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QByteArray>("linha");
        // The rows follow one rule. A value is wrapped in double quotes only when the reader would
        // otherwise alter it: brackets of quotes or apostrophes, or white space at either end.
        // Anything else is written raw.
        QTest::newRow("simples") << "T0K3N" << QByteArray("k=T0K3N");
        QTest::newRow("vazio") << "" << QByteArray("k=");
        // "\"T0K3N\"" is written as ""T0K3N"". The reader strips only the outer pair and gets the
        // original quotes back.
        QTest::newRow("token entre aspas") << "\"T0K3N\"" << QByteArray("k=\"\"T0K3N\"\"");
        QTest::newRow("entre apóstrofos") << "'x'" << QByteArray("k=\"'x'\"");
        QTest::newRow("brancos nas pontas") << "  a b  " << QByteArray("k=\"  a b  \"");
        QTest::newRow("tab no fim") << "a\t" << QByteArray("k=\"a\t\"");
        QTest::newRow("só brancos") << "   " << QByteArray("k=\"   \"");
        // A quote on one side only, a quote in the middle, or a lone quote is not a pair, so these
        // are left unwrapped.
        QTest::newRow("aspas de um lado") << "\"a" << QByteArray("k=\"a");
        QTest::newRow("aspas no meio") << "a \"b\" c" << QByteArray("k=a \"b\" c");
        QTest::newRow("uma aspa") << "\"" << QByteArray("k=\"");
        // This value ends in a space, so it is wrapped even though it already starts with a quote.
        QTest::newRow("aspas e branco") << "\"a\" " << QByteArray("k=\"\"a\" \"");
        // The value is split off at the first '=' only, and ';' counts as a comment only at line
        // start, so ";a=b" needs no quoting.
        QTest::newRow("igual e ponto e vírgula") << ";a=b" << QByteArray("k=;a=b");
    }
    void iniValorLidoComoGravado()
    {
        QFETCH(QString, valor);
        QFETCH(QByteArray, linha);
        const QString arquivo = Caminho(QStringLiteral("valor.ini"));
        Escrever(arquivo, "[S]\r\nk=velho\r\n");
        QVERIFY(GravarINI(arquivo, QStringLiteral("S"), QStringLiteral("k"), valor));
        // The whole file is checked, which also proves the old value and nothing else was
        // replaced.
        QCOMPARE(Ler(arquivo), "[S]\r\n" + linha + "\r\n");
        QCOMPARE(LerINI(arquivo, QStringLiteral("S"), QStringLiteral("k")), valor);
        // Inside one change, the in-memory content must already give back the written value before
        // anything is saved.
        QVERIFY(AlterarINI(arquivo, [&](ConteudoINI& c) {
            return c.Gravar(QStringLiteral("S"), QStringLiteral("j"), valor)
                   && c.Ler(QStringLiteral("S"), QStringLiteral("j")) == valor;
        }));
        QCOMPARE(LerINI(arquivo, QStringLiteral("S"), QStringLiteral("j")), valor);
    }

    // A write that cannot happen says so: false, and a warning naming the
    // file with the reason. The tests run as root, which no permission bit
    // stops, so the failures are made by the file system itself: a folder
    // under a plain file, a folder where the file should be, and /proc,
    // where no file can be created beside an existing one.
    void iniGravacaoQueFalhaDizPorque_data()
    {
        QTest::addColumn<QString>("arquivo");  // "%1" is the scratch folder
        QTest::addColumn<QString>("secao");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("motivo");
        // Keys such as "x=y" or ";k", and sections such as "S]" or blank " ", would change how the
        // file parses.
        QTest::newRow("chave recusada") << "%1/bom.ini" << "S" << "x=y" << "nome de chave recusado";
        QTest::newRow("chave de comentário") << "%1/bom.ini" << "S" << ";k" << "nome de chave recusado";
        QTest::newRow("seção recusada") << "%1/bom.ini" << "S]" << "k" << "nome de seção recusado";
        QTest::newRow("seção vazia") << "%1/bom.ini" << " " << "k" << "nome de seção recusado";
        // comum.txt is a plain file, so no folder can be made under it.
        QTest::newRow("pasta que não pode ser criada") << "%1/comum.txt/sub/x.ini" << "S" << "k"
                                                       << "não foi possível criar o arquivo";
        // pasta.ini is a directory, so it cannot be read as a file.
        QTest::newRow("arquivo ilegível") << "%1/pasta.ini" << "S" << "k" << "não pôde ser lido";
        QTest::newRow("arquivo que só se lê") << "/proc/version" << "S" << "k" << "não foi possível criar o arquivo";
    }

    void iniGravacaoQueFalhaDizPorque()
    {
        QFETCH(QString, arquivo);
        QFETCH(QString, secao);
        QFETCH(QString, chave);
        QFETCH(QString, motivo);
        // Rebuilt every row, so bom.ini is in a known state for the final write. mkpath succeeds
        // when the folder already exists.
        Escrever(Caminho(QStringLiteral("bom.ini")), "[S]\r\nk=1\r\n");
        Escrever(Caminho(QStringLiteral("comum.txt")), "x");
        QVERIFY(QDir().mkpath(Caminho(QStringLiteral("pasta.ini"))));
        arquivo.replace(QStringLiteral("%1"), pasta_.path());
        // For a path that cannot be read this is "<ausente>", so the comparison after the failed
        // write also proves nothing was created there.
        const QByteArray antes = Ler(arquivo);

        // The warning must start with "GravarINI: " and the exact path followed by a space, and
        // contain the reason. Both are escaped because paths contain '.' and '/'.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^GravarINI: %1 .*%2")
                                                                  .arg(QRegularExpression::escape(arquivo),
                                                                       QRegularExpression::escape(motivo))));
        QVERIFY(!GravarINI(arquivo, secao, chave, QStringLiteral("novo")));
        QCOMPARE(Ler(arquivo), antes);
        // After a refusal an ordinary write still succeeds.
        QVERIFY(GravarINI(Caminho(QStringLiteral("bom.ini")), QStringLiteral("S"), QStringLiteral("k"),
                              QStringLiteral("2")));
    }

    void iniUltimaLinhaSemFim()
    {
        const QString arquivo = Caminho(QStringLiteral("semfim.ini"));
        // The last line has no newline at the end.
        Escrever(arquivo, "[A]\nk=1");
        GravarINI(arquivo, QStringLiteral("A"), QStringLiteral("j"), QStringLiteral("2"));
        GravarINI(arquivo, QStringLiteral("B"), QStringLiteral("k"), QStringLiteral("3"));
        // The writer first ends "k=1" with '\n', then appends j=2. Section B follows a blank line,
        // and LF is kept throughout.
        QCOMPARE(Ler(arquivo), QByteArray("[A]\nk=1\nj=2\n\n[B]\nk=3\n"));
    }

    // Every section of the name goes with its keys and comments; the rest
    // keeps its bytes. Nothing to remove: the file stays untouched, a
    // missing one is not made.
    void iniRemoverSecao()
    {
        const QString arquivo = Caminho(QStringLiteral("remover.ini"));
        // Pagamento appears twice in different cases. The first instance has a comment, and a
        // blank line before [B] that belongs to it.
        Escrever(arquivo, "; topo\r\n[A]\r\nk=1\r\n\r\n[Pagamento]\r\n; nota\r\nData2=x\r\n\r\n[B]\r\nS\xE3o=2\r\n"
                          "[PAGAMENTO]\r\nTotalItens=2\r\n");
        QVERIFY(RemoverSecaoINI(arquivo, QStringLiteral("pagamento")));
        // Both instances go, each from its header through its own lines and trailing blank line.
        // The blank line before the first one stays with [A].
        QCOMPARE(Ler(arquivo), QByteArray("; topo\r\n[A]\r\nk=1\r\n\r\n[B]\r\nS\xE3o=2\r\n"));
        // Removing an absent section returns true and leaves the bytes unchanged.
        QVERIFY(RemoverSecaoINI(arquivo, QStringLiteral("Falta")));
        QCOMPARE(Ler(arquivo), QByteArray("; topo\r\n[A]\r\nk=1\r\n\r\n[B]\r\nS\xE3o=2\r\n"));
        const QString falta = Caminho(QStringLiteral("falta.ini"));
        // On a missing file it also returns true and does not create the file.
        QVERIFY(RemoverSecaoINI(falta, QStringLiteral("A")));
        QVERIFY(!QFile::exists(falta));
    }

    // A write keeps the file's mode and owner: a read-only file that root
    // may write stays read-only, another user's file stays theirs. Other
    // users cannot write a read-only file at all.
    void iniGravacaoMantemModoEDono_data()
    {
        QTest::addColumn<int>("modo");
        QTest::addColumn<int>("dono");  // uid and gid given to the file; -1 keeps ours
        // Mode 02750 includes the set-gid bit, which the 07777 mask below also compares. The uid
        // and gid are values for the test only.
        QTest::newRow("somente leitura, gravado por root") << 0444 << -1;
        QTest::newRow("de outro usuário") << 0640 << 4321;
        QTest::newRow("executável, com set-gid") << 02750 << 4321;
    }
    void iniGravacaoMantemModoEDono()
    {
        QFETCH(int, modo);
        QFETCH(int, dono);
        // Both the row skip and the expected outcome depend on the effective uid. Without root
        // only the first row runs, and there the write must be refused.
        const bool root = ::geteuid() == 0;
        if (dono >= 0 && !root)
            QSKIP("só root entrega um arquivo a outro usuário");
        const QString arquivo = Caminho(QStringLiteral("modo.ini"));
        // Removed first so the previous row's owner and mode, for example 0444, do not carry into
        // this row or block Escrever for a non-root user.
        QFile::remove(arquivo);
        Escrever(arquivo, "[Checkout]\r\nToken=velho\r\n");
        const QByteArray nome = QFile::encodeName(arquivo);
        if (dono >= 0)
            QCOMPARE(::chown(nome.constData(), uid_t(dono), gid_t(dono)), 0);
        QCOMPARE(::chmod(nome.constData(), mode_t(modo)), 0);

        if (!root)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^GravarINI: .*não permite gravação")));
        QCOMPARE(GravarINI(arquivo, QStringLiteral("Checkout"), QStringLiteral("Token"), QStringLiteral("novo")),
                 root);
        QCOMPARE(LerINI(arquivo, QStringLiteral("Checkout"), QStringLiteral("Token")),
                 root ? QStringLiteral("novo") : QStringLiteral("velho"));
        // Run after the write so both calls are followed by the same check of mode and owner.
        QVERIFY(RemoverSecaoINI(arquivo, QStringLiteral("Ausente")));
        const struct stat depois = Estado(arquivo);
        QCOMPARE(int(depois.st_mode & 07777), modo);
        if (dono >= 0) {
            QCOMPARE(int(depois.st_uid), dono);
            QCOMPARE(int(depois.st_gid), dono);
        }
        // Files made beside the target while writing must all be gone, hidden ones included.
        QCOMPARE(QDir(pasta_.path()).entryList({QStringLiteral("modo.ini.*")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    // A folder that takes no new file (mode 0555): a writable file in it is
    // rewritten in place, the same file; a read-only one is refused with the
    // reason and kept as it was.
    void iniPastaSemNovosArquivosGravaNoLugar()
    {
        const QString pasta = Caminho(QStringLiteral("fechada"));
        QVERIFY(QDir().mkpath(pasta));
        const QString arquivo = pasta + QStringLiteral("/transacao.ini");
        const QString fixo = pasta + QStringLiteral("/fixo.ini");
        Escrever(arquivo, "[Checkout]\nID=1\nToken=velho\n\n[Pagamento]\nStatus1=Iniciado\n");
        Escrever(fixo, "[S]\nk=1\n");
        QCOMPARE(::chmod(QFile::encodeName(fixo).constData(), 0444), 0);
        // With mode 0555 no file can be created in the folder, so only writing into the existing
        // file is possible.
        QCOMPARE(::chmod(QFile::encodeName(pasta).constData(), 0555), 0);
        const struct stat antes = Estado(arquivo);
        {
            // Dropping CAP_DAC_OVERRIDE for this block makes root obey the permission bits, so the
            // closed folder and the 0444 file take effect.
            apoio::SemCapacidades guarda({CAP_DAC_OVERRIDE});
            QVERIFY(GravarINI(arquivo, QStringLiteral("Checkout"), QStringLiteral("Token"), QStringLiteral("novo")));
            // The removal also has to happen in place.
            QVERIFY(RemoverSecaoINI(arquivo, QStringLiteral("Pagamento")));
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^GravarINI: %1 .*não permite gravação")
                                                        .arg(QRegularExpression::escape(fixo))));
            QVERIFY(!GravarINI(fixo, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("2")));
        }
        // Reopened so the checks and the temporary folder's cleanup can proceed.
        QCOMPARE(::chmod(QFile::encodeName(pasta).constData(), 0755), 0);
        // [Pagamento] and its line are gone. The blank line before it stays, as in
        // iniRemoverSecao.
        QCOMPARE(Ler(arquivo), QByteArray("[Checkout]\nID=1\nToken=novo\n\n"));
        QCOMPARE(Ler(fixo), QByteArray("[S]\nk=1\n"));
        const struct stat depois = Estado(arquivo);
        // The same inode and mode show the file was rewritten, not replaced. Only transacao.ini
        // and fixo.ini are left in the folder.
        QCOMPARE(depois.st_ino, antes.st_ino);
        QCOMPARE(depois.st_mode, antes.st_mode);
        QCOMPARE(QDir(pasta).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // Through a link the file it points at is written (made, when missing);
    // the link stays a link.
    void iniAtravesDeLink()
    {
        const QString alvo = Caminho(QStringLiteral("alvo.ini"));
        const QString link = Caminho(QStringLiteral("link.ini"));
        QFile::remove(alvo);
        QFile::remove(link);
        // The link points at a file that does not exist yet.
        QVERIFY(QFile::link(alvo, link));
        // The first write creates alvo.ini through the link. The second must find it there and add
        // j after k.
        QVERIFY(GravarINI(link, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("1")));
        QVERIFY(GravarINI(link, QStringLiteral("S"), QStringLiteral("j"), QStringLiteral("2")));
        QCOMPARE(Ler(alvo), QByteArray("[S]\r\nk=1\r\nj=2\r\n"));
        // Writing did not replace the link with a regular file.
        QVERIFY(QFileInfo(link).isSymLink());
    }

    // Read, change and replace are one step: threads counting in one file
    // lose no count.
    void iniAlteracoesNaoSeIntercalam()
    {
        const QString arquivo = Caminho(QStringLiteral("contador.ini"));
        // Removed so a rerun starts counting from zero.
        QFile::remove(arquivo);
        // Two threads plus this one each add 1 kVezes times, so 3 × 150 = 450. A lost update would
        // show as a lower count.
        constexpr int kVezes = 150;
        auto contar = [&] {
            for (int i = 0; i < kVezes; ++i)
                AlterarINI(arquivo, [](ConteudoINI& c) {
                    return c.Gravar(QStringLiteral("S"), QStringLiteral("n"),
                                    QString::number(c.Ler(QStringLiteral("S"), QStringLiteral("n")).toInt() + 1));
                });
        };
        std::thread a(contar), b(contar);
        contar();
        a.join();
        b.join();
        QCOMPARE(LerINI(arquivo, QStringLiteral("S"), QStringLiteral("n")), QString::number(3 * kVezes));
        // A change that answers false or changes nothing writes nothing.
        const struct stat antes = Estado(arquivo);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AlterarINI: .*nome de chave recusado")));
        // The first Gravar succeeds in memory, but the refused key makes the change return false.
        // n must remain 450, not 0.
        QVERIFY(!AlterarINI(arquivo, [](ConteudoINI& c) {
            c.Gravar(QStringLiteral("S"), QStringLiteral("n"), QStringLiteral("0"));
            return c.Gravar(QStringLiteral("S"), QStringLiteral("a=b"), QStringLiteral("1"));
        }));
        QVERIFY(AlterarINI(arquivo, [](ConteudoINI& c) {
            // Same key in other cases, same value: nothing changes, so no write happens. The
            // unchanged inode shows the file was not replaced.
            return c.Gravar(QStringLiteral("s"), QStringLiteral("N"), QString::number(3 * kVezes));
        }));
        QCOMPARE(Estado(arquivo).st_ino, antes.st_ino);
        QCOMPARE(LerINI(arquivo, QStringLiteral("S"), QStringLiteral("n")), QString::number(3 * kVezes));
    }

    // A full disk, in a small tmpfs of this test's own: no new file can be
    // made beside the export, nor can it grow in place (where the folder
    // takes no new file). The old export stays whole, and the failure and
    // its cause are told.
    void iniDiscoCheio_data()
    {
        QTest::addColumn<bool>("pastaFechada");
        QTest::newRow("pasta que aceita arquivos") << false;
        QTest::newRow("pasta fechada, gravação no lugar") << true;
    }
    void iniDiscoCheio()
    {
        APOIO_EM_MONTAGEM_ISOLADA();
        QFETCH(bool, pastaFechada);
        const QString pasta = Caminho(QStringLiteral("cheio"));
        // The small mount keeps the filling below short.
        const apoio::Tmpfs pequeno(pasta, 16 * 1024, 16);
        // If the mount fails, the failure reports its reason.
        QVERIFY2(pequeno.Montado(), qPrintable(pequeno.Motivo()));
        const QString arquivo = pasta + QStringLiteral("/transacao.ini");
        QVERIFY(Exportar(arquivo, 4));
        const QByteArray antes = Ler(arquivo);
        // The four-payment export stays below the 4096-byte chunks the filler writes.
        QVERIFY(antes.size() < 4096);

        // Every block, then every inode taken.
        const int enchimento = ::open(QFile::encodeName(pasta + QStringLiteral("/enchimento")).constData(),
                                      O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(enchimento >= 0);
        const QByteArray bloco(4096, 'x');
        // Writes until write returns 0 or fails, normally with ENOSPC, which uses up the data
        // space.
        while (::write(enchimento, bloco.constData(), size_t(bloco.size())) > 0) {
        }
        ::close(enchimento);
        // Then creates empty files until open fails, which uses up the remaining file slots. After
        // this, neither growth nor a new file fits.
        for (int i = 0;; ++i) {
            const int fd = ::open(QFile::encodeName(pasta + QStringLiteral("/vazio%1").arg(i)).constData(),
                                  O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0)
                break;
            ::close(fd);
        }
        // The closed-folder row forces the in-place path. The other row leaves the new-file path
        // open, but it fails for lack of space.
        if (pastaFechada)
            QCOMPARE(::chmod(QFile::encodeName(pasta).constData(), 0555), 0);
        {
            apoio::SemCapacidades guarda({CAP_DAC_OVERRIDE});
            const QString aviso = QStringLiteral("^AlterarINI: %1: .*não há espaço livre");
            // The warning names the file after "AlterarINI: " and gives the no-space cause.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(aviso.arg(QRegularExpression::escape(arquivo))));
            // A hundred payments is far larger than the four-payment export.
            QVERIFY(!Exportar(arquivo, 100));
        }
        // The old export survives intact.
        QCOMPARE(Ler(arquivo), antes);
        // Only transacao.ini matches this pattern, so no partial new file was left beside it.
        QCOMPARE(QDir(pasta).entryList({QStringLiteral("transacao.ini*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("transacao.ini")});
    }

    // A writer killed while it rewrites a file in place (its folder takes
    // no new file) leaves the old content or the new one, never a mix: at
    // each step, with content that shrinks and content that grows. The
    // next write completes the change.
    void iniGravadorMortoNoLugar_data()
    {
        QTest::addColumn<QByteArray>("etapa");
        QTest::addColumn<int>("de");
        QTest::addColumn<int>("para");
        // These are the stage names the writer reports. Each is tried once with content shrinking
        // from 4 payments to 1 and once growing from 1 to 4.
        QTest::newRow("reservado, encolhe") << QByteArray("reservado") << 4 << 1;
        QTest::newRow("escrito, encolhe") << QByteArray("escrito") << 4 << 1;
        QTest::newRow("reservado, cresce") << QByteArray("reservado") << 1 << 4;
        QTest::newRow("escrito, cresce") << QByteArray("escrito") << 1 << 4;
    }
    void iniGravadorMortoNoLugar()
    {
        QFETCH(QByteArray, etapa);
        QFETCH(int, de);
        QFETCH(int, para);
        const QString pasta = Caminho(QStringLiteral("no-lugar"));
        QVERIFY(QDir().mkpath(pasta));
        const QString arquivo = pasta + QStringLiteral("/transacao.ini");
        QFile::remove(arquivo);
        QVERIFY(Exportar(arquivo, de));
        const QByteArrayList antes = LinhasDeConteudo(arquivo);
        const QString copia = Caminho(QStringLiteral("esperado.ini"));
        QFile::remove(copia);
        // The copy is written first with `de` and then `para` in an open folder, so `depois` is
        // exactly what a complete change gives, with stale payment keys removed.
        QVERIFY(Exportar(copia, de) && Exportar(copia, para));
        const QByteArrayList depois = LinhasDeConteudo(copia);

        // Closed only now, after the setup writes.
        QCOMPARE(::chmod(QFile::encodeName(pasta).constData(), 0555), 0);
        QVERIFY(GravadorMortoNaEtapa(etapa, [&] {
            // The capability is dropped inside the child, because the child is the one that
            // writes.
            apoio::SemCapacidades guarda({CAP_DAC_OVERRIDE});
            Exportar(arquivo, para);
        }));
        const QByteArrayList agora = LinhasDeConteudo(arquivo);
        // Either all old lines or all new lines. Otherwise the failure prints the bytes that were
        // found.
        QVERIFY2(agora == antes || agora == depois, Ler(arquivo).constData());
        {
            apoio::SemCapacidades guarda({CAP_DAC_OVERRIDE});
            // The next complete write, under the same restrictions, must finish the interrupted
            // change.
            QVERIFY(Exportar(arquivo, para));
        }
        QCOMPARE(::chmod(QFile::encodeName(pasta).constData(), 0755), 0);
        QCOMPARE(LinhasDeConteudo(arquivo), depois);
        // In-place writing left no other file in the folder.
        QCOMPARE(QDir(pasta).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("transacao.ini")});
    }

    // A writer killed after making its new file beside the export leaves it
    // there; the next write of the file removes it, but not one a live
    // writer holds, nor the user's own files of similar names.
    void iniNovoAbandonadoRemovido()
    {
        const QString pasta = Caminho(QStringLiteral("abandonado"));
        QVERIFY(QDir().mkpath(pasta));
        const QString arquivo = pasta + QStringLiteral("/transacao.ini");
        QVERIFY(Exportar(arquivo, 4));
        const QByteArray antes = Ler(arquivo);
        // Killed at "novo" after making its file beside the export. The export keeps its old
        // bytes, and exactly one leftover sits next to it.
        QVERIFY(GravadorMortoNaEtapa("novo", [&] { Exportar(arquivo, 1); }));
        QCOMPARE(Ler(arquivo), antes);
        const QStringList deixados = QDir(pasta).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(deixados.size(), 2);

        // These names resemble the writer's own, but the shape "transacao.ini.Ab12Cd.copia" does
        // not end in ".novo", so neither is removed.
        Escrever(pasta + QStringLiteral("/transacao.ini.backup"), "meu");
        Escrever(pasta + QStringLiteral("/transacao.ini.Ab12Cd.copia"), "meu");
        const QString vivo = pasta + QStringLiteral("/transacao.ini.Zz9Yy8.novo");
        Escrever(vivo, "");
        // An exclusive flock on a matching ".novo" name stands for a writer that is still running.
        const int fdVivo = ::open(QFile::encodeName(vivo).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fdVivo >= 0 && ::flock(fdVivo, LOCK_EX) == 0);
        QVERIFY(GravarINI(arquivo, QStringLiteral("Checkout"), QStringLiteral("Token"), QStringLiteral("T9")));
        // The killed writer's leftover is gone. The locked file and the user's two files stay.
        QCOMPARE(QDir(pasta).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{QStringLiteral("transacao.ini"), QStringLiteral("transacao.ini.Ab12Cd.copia"),
                              QStringLiteral("transacao.ini.Zz9Yy8.novo"), QStringLiteral("transacao.ini.backup")}));
        ::close(fdVivo);
        // With its lock released, the former live file is now removed as abandoned.
        QVERIFY(GravarINI(arquivo, QStringLiteral("Checkout"), QStringLiteral("Token"), QStringLiteral("T10")));
        QCOMPARE(QDir(pasta).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{QStringLiteral("transacao.ini"), QStringLiteral("transacao.ini.Ab12Cd.copia"),
                              QStringLiteral("transacao.ini.backup")}));
    }

    // --- dates, random text, scratch folder ------------------------------

    void validarData_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<bool>("valida");
        // With code 25 only a zero-padded year-month-day that exists in the calendar passes:
        // 2024-02-29 passes, 2023-02-29 does not.
        QTest::newRow("iso") << "2024-05-01" << 25 << true;
        QTest::newRow("bissexto") << "2024-02-29" << 25 << true;
        QTest::newRow("nao bissexto") << "2023-02-29" << 25 << false;
        QTest::newRow("mes 13") << "2024-13-01" << 25 << false;
        QTest::newRow("sem zero") << "2024-5-01" << 25 << false;
        QTest::newRow("outra forma") << "01/05/2024" << 25 << false;
        QTest::newRow("vazia") << "" << 25 << false;
        // With code 60 only a month of 01..12, then '/', then a 2- or 4-digit year passes. A
        // 3-digit year, month 00 or a full date fails.
        QTest::newRow("cartao MM/AAAA") << "05/2030" << 60 << true;
        QTest::newRow("cartao MM/AA") << "12/29" << 60 << true;
        QTest::newRow("cartao mes 13") << "13/29" << 60 << false;
        QTest::newRow("cartao mes 0") << "00/2030" << 60 << false;
        QTest::newRow("cartao ano de 3") << "05/203" << 60 << false;
        QTest::newRow("cartao com dia") << "2030-05-01" << 60 << false;
        // An unlisted code rejects even a valid date.
        QTest::newRow("codigo desconhecido") << "2024-05-01" << 7 << false;
    }
    void validarData()
    {
        QFETCH(QString, texto);
        QFETCH(int, codigo);
        QFETCH(bool, valida);
        QCOMPARE(ValidarData(texto, codigo), valida);
    }

    void formatarData()
    {
        const QDate d(2024, 3, 5);
        // DD, MM and YYYY are zero-padded tokens. Other characters are copied as they are.
        QCOMPARE(FormatarData(d, QStringLiteral("DD/MM/YYYY")), QStringLiteral("05/03/2024"));
        QCOMPARE(FormatarData(d, QStringLiteral("YYYYMMDD")), QStringLiteral("20240305"));
        QCOMPARE(FormatarData(d, QStringLiteral("YYYY-MM-DD")), QStringLiteral("2024-03-05"));
        // An invalid date gives an empty string.
        QCOMPARE(FormatarData(QDate(), QStringLiteral("YYYY-MM-DD")), QString());
    }

    void gerarAleatorio()
    {
        // Only digits, lowercase letters and dots.
        static const QRegularExpression seguro(QStringLiteral("^[0-9a-z.]+$"));
        QSet<QString> vistos;
        for (int i = 0; i < 200; ++i) {
            // Four numbers of 0..99 separated by ".". The result may hold more parts, so only the
            // first four are checked.
            const QString nome = GerarAleatorio(QStringLiteral("."), 4, 99);
            QVERIFY2(seguro.match(nome).hasMatch(), qPrintable(nome));
            const QStringList partes = nome.split(u'.');
            QVERIFY(partes.size() >= 4);
            for (int p = 0; p < 4; ++p) {
                bool ok = false;
                const int n = partes[p].toInt(&ok);
                QVERIFY(ok && n >= 0 && n <= 99);
            }
            vistos.insert(nome);
        }
        // All 200 results differ.
        QCOMPARE(vistos.size(), 200);
        // One number of 0..99 alone would repeat; two calls in a row differ.
        const QString a = GerarAleatorio(QString(), 1, 99);
        const QString b = GerarAleatorio(QString(), 1, 99);
        // For two calls in a row always to differ, the text must hold more than its one number of
        // 0..99.
        QVERIFY(a != b);
        QVERIFY(seguro.match(a).hasMatch());
    }

    void diretorioTemporario()
    {
        // The trailing slash and the missing folders are accepted. The folder is created and
        // returned without the slash.
        DefinirDiretorioTemporario(Caminho(QStringLiteral("scratch/sub/")));
        const QString pasta = DiretorioTemporario();
        QCOMPARE(pasta, Caminho(QStringLiteral("scratch/sub")));
        QVERIFY(QFileInfo(pasta).isDir());
        // Points the temporary folder at another path inside the scratch folder afterwards.
        DefinirDiretorioTemporario(Caminho(QStringLiteral("temp")));
    }

    // --- cipher -----------------------------------------------------------

    void cifraIdaEVolta_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("chave");
        // An empty key must still round-trip.
        QTest::newRow("chave padrao") << "senha do relay" << "";
        QTest::newRow("acentos") << "Ação € 日本" << "#!";
        QTest::newRow("vazio") << "" << "k";
        QTest::newRow("longo") << QString(5000, u'x') << "uma chave longa qualquer";
    }
    void cifraIdaEVolta()
    {
        QFETCH(QString, texto);
        QFETCH(QString, chave);
        const QString cifrado = Cifrar(texto, chave);
        // Uppercase hex with at least one digit, even for empty text.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(cifrado).hasMatch());
        QCOMPARE(Decifrar(cifrado, chave), texto);
        // A fresh nonce every time: the same text never looks the same twice.
        QVERIFY(Cifrar(texto, chave) != cifrado);
    }

    void decifrarRecusa()
    {
        const QString cifrado = Cifrar(QStringLiteral("segredo"), QStringLiteral("ab"));
        QCOMPARE(Decifrar(cifrado, QStringLiteral("ab")), QStringLiteral("segredo"));
        // Keys differ by case, and an empty key does not decrypt text made with "ab".
        QCOMPARE(Decifrar(cifrado, QStringLiteral("aB")), QString());
        QCOMPARE(Decifrar(cifrado, QString()), QString());
        // One digit changed in the nonce, the body and the tag.
        for (qsizetype pos : {qsizetype(0), qsizetype(25), cifrado.size() / 2, cifrado.size() - 1}) {
            QString alterado = cifrado;
            // Switching between '0' and '1' always changes the digit.
            alterado[pos] = alterado[pos] == u'0' ? u'1' : u'0';
            QCOMPARE(Decifrar(alterado, QStringLiteral("ab")), QString());
        }
        // Dropping the last two hex digits removes one byte.
        QCOMPARE(Decifrar(cifrado.left(cifrado.size() - 2), QStringLiteral("ab")), QString());
        // Empty, odd-length, non-hex, a run of zeros, too-short hex, one extra digit and plain
        // text: each must give an empty string.
        const QStringList lixo{QString(), QStringLiteral("ABC"), QString(128, u'Z'), QString(56, u'0'),
                               QStringLiteral("00FF"), cifrado + u'0', QStringLiteral("texto qualquer")};
        for (const QString& l : lixo)
            QCOMPARE(Decifrar(l, QStringLiteral("ab")), QString());
    }

};

// Starts the tests with a QCoreApplication, without widgets. The moc include is needed because the
// Q_OBJECT class lives in this .cpp file.
QTEST_GUILESS_MAIN(TstUtilitariosBase)
#include "tst_utilitariosbase.moc"
