// Writing subtitles, and files that go read -> write -> read unchanged.
#include "Apoio.h"

#include "app/workbench/nucleo/EscritaLegenda.h"
#include "app/workbench/nucleo/Formatos.h"
#include "app/workbench/nucleo/modMDVD.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

#include <stdexcept>
#include <unistd.h>

using namespace qeltrano;

namespace {

// Reads the whole file. If it cannot be opened, it returns empty bytes, so a later QCOMPARE fails
// on the content instead of the test stopping.
QByteArray Ler(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Drops the first two bytes, which the callers expect to be the UTF-16LE byte order mark, and
// decodes the rest as UTF-16LE. Every caller passes writer output, and the montar rows check that
// this output begins with FF FE.
QString TextoUtf16(const QByteArray& bytes)
{
    QStringDecoder d(QStringConverter::Utf16LE);
    return d.decode(QByteArrayView(bytes).sliced(2));
}

// Splits each string on tabs into start, end and text. Missing fields become empty through
// value(), and fields after the third are dropped. For example, "a\tb" gives {"a", "b", ""}.
QList<LinhaLegenda> Grade(const QStringList& linhas)
{
    QList<LinhaLegenda> grade;
    for (const QString& linha : linhas) {
        const QStringList campos = linha.split(u'\t');
        grade.append({campos.value(0), campos.value(1), campos.value(2)});
    }
    return grade;
}

// A SubRip time, hours beyond 99 included.
QString Tempo(qint64 ms)
{
    // Width 2 is only a minimum, so 100 hours prints as "100". For example, 3723004 ms gives 1
    // hour, 3723004/60000 = 62 % 60 = 2 minutes, 3723 % 60 = 3 seconds and 4 ms, which makes
    // "01:02:03,004".
    return QStringLiteral("%1:%2:%3,%4")
        .arg(ms / 3600000, 2, 10, QChar(u'0'))
        .arg(ms / 60000 % 60, 2, 10, QChar(u'0'))
        .arg(ms / 1000 % 60, 2, 10, QChar(u'0'))
        .arg(ms % 1000, 3, 10, QChar(u'0'));
}

// Picks the reader from the detected format, not from the file name. Any format other than SubRip
// and MicroDVD gets a default-constructed Leitura.
Leitura LerConforme(const QString& caminho)
{
    const QString formato = VerificarFormato(caminho).formato;
    if (formato == QLatin1String(FormatoSRT))
        return LerArquivoSRT(caminho);
    if (formato == QLatin1String(FormatoMDVD))
        return LerArquivoMDVD(caminho);
    return {};
}

}  // namespace

// Each slot with a matching _data slot runs once per data row. ambiente_ supplies every path the
// tests touch.
class TstEscrita : public QObject {
    Q_OBJECT

private slots:
    void montar_data();
    void montar();
    void gradeVazia_data();
    void gradeVazia();
    void escreverIgualAMontar();
    void cabecalhoNoLugar_data();
    void cabecalhoNoLugar();
    void formatoSemEscrita();
    void falhaNaoEstragaArquivoAnterior();
    void destinoImpossivel_data();
    void destinoImpossivel();
    void idaEVolta_data();
    void idaEVolta();
    void cemMilLinhas();

private:
    apoio::AmbienteTeste ambiente_;
};

// SubRip output renumbers cues from 1, puts each "|" part on its own CRLF line and ends each cue
// with a blank line. MicroDVD writes one line per row as {start}{end}text and keeps the bars.
void TstEscrita::montar_data()
{
    QTest::addColumn<QString>("formato");
    QTest::addColumn<QStringList>("linhas");
    QTest::addColumn<QString>("texto");

    QTest::newRow("subrip numerado de novo, uma linha por parte")
        << "SRT" << QStringList{"00:00:01,000\t00:00:02,000\tOlá|mundo", "00:00:03,000\t00:00:04,000\tFim"}
        << QStringLiteral("1\r\n00:00:01,000 --> 00:00:02,000\r\nOlá\r\nmundo\r\n\r\n"
                          "2\r\n00:00:03,000 --> 00:00:04,000\r\nFim\r\n\r\n");
    // The time line is built as "start --> end" and then trimmed as a whole. With both times
    // empty, " --> " becomes "-->".
    QTest::newRow("subrip apara a linha de tempo") << "SRT" << QStringList{"\t\tx"}
                                                   << QStringLiteral("1\r\n-->\r\nx\r\n\r\n");
    // Only the ends are trimmed. "  a " and "b  " give "  a  --> b  ", which becomes "a  --> b"
    // with its inner spaces kept.
    QTest::newRow("subrip apara só as pontas da linha de tempo") << "SRT" << QStringList{"  a \tb  \tx"}
                                                              << QStringLiteral("1\r\na  --> b\r\nx\r\n\r\n");
    QTest::newRow("subrip com texto vazio") << "SRT" << QStringList{"a\tb\t"}
                                            << QStringLiteral("1\r\na --> b\r\n\r\n");
    // "um||dois" has an empty middle part, so the cue gets an empty text line, followed by the
    // cue's own blank line.
    QTest::newRow("subrip com parte vazia") << "SRT" << QStringList{"a\tb\tum||dois"}
                                            << QStringLiteral("1\r\na --> b\r\num\r\n\r\ndois\r\n\r\n");
    QTest::newRow("microdvd mantém as barras") << "mDVD" << QStringList{"10\t20\tOlá|mundo", "30\t40\t"}
                                               << QStringLiteral("{10}{20}Olá|mundo\r\n{30}{40}\r\n");
}

// Every row checks that the built bytes start with the UTF-16LE mark and then compares the text
// after the mark.
void TstEscrita::montar()
{
    QFETCH(QString, formato);
    QFETCH(QStringList, linhas);
    QFETCH(QString, texto);
    const QByteArray bytes = MontarLegenda(formato, Grade(linhas));
    QVERIFY(bytes.startsWith("\xFF\xFE"));
    QCOMPARE(TextoUtf16(bytes), texto);
}

void TstEscrita::gradeVazia_data()
{
    QTest::addColumn<QString>("formato");
    QTest::newRow("subrip") << "SRT";
    QTest::newRow("microdvd") << "mDVD";
}

void TstEscrita::gradeVazia()
{
    QFETCH(QString, formato);
    const QString caminho = ambiente_.Caminho(QStringLiteral("vazia-") + formato);
    QString erro;
    // With zero rows the file still gets written, and it holds nothing but the two-byte mark.
    QVERIFY(EscreverLegenda(caminho, formato, 0, [](int) { return LinhaLegenda{}; }, {}, &erro));
    QCOMPARE(Ler(caminho), QByteArray("\xFF\xFE"));
}

void TstEscrita::escreverIgualAMontar()
{
    const QList<LinhaLegenda> grade = Grade({"1\t2\tUm|dois", "3\t4\tTrês"});
    const QString caminho = ambiente_.Caminho(QStringLiteral("saida.srt"));
    QList<int> progresso;
    // erro starts out non-empty so the test can show that a successful write clears it.
    QString erro = QStringLiteral("antigo");
    QVERIFY(EscreverLegenda(caminho, QStringLiteral("SRT"), int(grade.size()),
                            [&grade](int r) { return grade.at(r); },
                            [&progresso](int r) { progresso.append(r); }, &erro));
    QVERIFY(erro.isEmpty());
    // The progress callback gets each row index once, in order.
    QCOMPARE(progresso, (QList<int>{0, 1}));
    // Writing to a file must give exactly the bytes MontarLegenda builds for the same grid.
    QCOMPARE(Ler(caminho), MontarLegenda(QStringLiteral("SRT"), grade));
}

void TstEscrita::cabecalhoNoLugar_data()
{
    QTest::addColumn<QString>("formato");
    QTest::addColumn<QString>("texto");
    // The last line stood after a row the grid no longer has: it ends the file.
    QTest::newRow("microdvd") << "mDVD"
                              << QStringLiteral("{1}{1}25\r\n{10}{20}Um\r\n{DEFAULT}{}{y:b}\r\n{30}{40}Dois\r\n"
                                                "{DEFAULT}{}{y:i}\r\n");
    QTest::newRow("subrip não tem") << "SRT"
                                    << QStringLiteral("1\r\n10 --> 20\r\nUm\r\n\r\n2\r\n30 --> 40\r\nDois\r\n\r\n");
}

// A MicroDVD file's header lines go back before the row they stood before,
// by the writer to a file as in memory.
void TstEscrita::cabecalhoNoLugar()
{
    QFETCH(QString, formato);
    QFETCH(QString, texto);
    const QList<LinhaLegenda> grade = Grade({"10\t20\tUm", "30\t40\tDois"});
    // Each entry pairs a row index with a raw line. Index 7 is past both rows.
    const QList<LinhaCabecalho> cabecalho{
        {0, QStringLiteral("{1}{1}25")}, {1, QStringLiteral("{DEFAULT}{}{y:b}")}, {7, QStringLiteral("{DEFAULT}{}{y:i}")}};
    const QByteArray bytes = MontarLegenda(formato, grade, cabecalho);
    QCOMPARE(TextoUtf16(bytes), texto);
    const QString caminho = ambiente_.Caminho(QStringLiteral("cabecalho-") + formato);
    QString erro;
    // The same header list goes to the file writer, which must produce the same bytes as
    // MontarLegenda.
    QVERIFY(EscreverLegenda(caminho, formato, int(grade.size()), [&grade](int r) { return grade.at(r); }, {}, &erro,
                            cabecalho));
    QCOMPARE(Ler(caminho), bytes);
}

void TstEscrita::formatoSemEscrita()
{
    const QString caminho = ambiente_.EscreverArquivo(QStringLiteral("mpl2.txt"), "original");
    QString erro;
    // MPL2 can be detected but not written. The write fails with a message and leaves the existing
    // file's bytes as they were.
    QVERIFY(!EscreverLegenda(caminho, QStringLiteral("MPL2"), 1, [](int) { return LinhaLegenda{}; }, {}, &erro));
    QVERIFY(!erro.isEmpty());
    QCOMPARE(Ler(caminho), QByteArray("original"));
    // For a format it cannot write, MontarLegenda returns empty bytes.
    QVERIFY(MontarLegenda(QStringLiteral("MPL2"), {}).isEmpty());
}

// A save that breaks off midway (here the row source throws, as an error
// raised while storing a row would) leaves the earlier file whole.
void TstEscrita::falhaNaoEstragaArquivoAnterior()
{
    const QString caminho = ambiente_.EscreverArquivo(QStringLiteral("anterior.srt"), "conteudo anterior");
    bool lancou = false;
    try {
        // The exception is not caught inside EscreverLegenda; it reaches this try block. A null
        // error pointer is accepted here.
        EscreverLegenda(caminho, QStringLiteral("SRT"), 100000,
                        [](int r) {
                            if (r == 50000)
                                throw std::runtime_error("falha no meio");
                            return LinhaLegenda{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("texto")};
                        },
                        {}, nullptr);
    } catch (const std::runtime_error&) {
        lancou = true;
    }
    QVERIFY(lancou);
    QCOMPARE(Ler(caminho), QByteArray("conteudo anterior"));
    // Apart from the original, no file starting with "anterior.srt" may be left in the folder, so
    // nothing written partway survives beside it.
    QCOMPARE(QDir(ambiente_.Pasta()).entryList({QStringLiteral("anterior.srt*")}, QDir::Files),
             QStringList{QStringLiteral("anterior.srt")});
}

void TstEscrita::destinoImpossivel_data()
{
    QTest::addColumn<QString>("caso");
    QTest::newRow("pasta no lugar do arquivo") << "pasta";
    QTest::newRow("pasta-mãe é arquivo") << "mae";
    QTest::newRow("pasta sem escrita") << "somente leitura";
}

void TstEscrita::destinoImpossivel()
{
    QFETCH(QString, caso);
    QString caminho;
    if (caso == "pasta") {
        // A folder takes the target's name, so the path cannot be opened as a file.
        QDir(ambiente_.Pasta()).mkpath(QStringLiteral("sou-pasta.srt"));
        caminho = ambiente_.Caminho(QStringLiteral("sou-pasta.srt"));
    } else if (caso == "mae") {
        // The parent of the path is a regular file, so no file can be created under it.
        caminho = ambiente_.EscreverArquivo(QStringLiteral("arquivo"), "x") + QStringLiteral("/saida.srt");
    } else {
        // Root ignores permission bits, so this case cannot fail for root and is skipped.
        if (geteuid() == 0)
            QSKIP("root escreve em qualquer pasta");
        const QString pasta = ambiente_.Caminho(QStringLiteral("trancada"));
        QDir().mkpath(pasta);
        caminho = pasta + QStringLiteral("/saida.srt");
        // The permissions are set after the path is built. The owner keeps read and search rights
        // but loses write, so a file cannot be created inside.
        QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    QString erro;
    QVERIFY(!EscreverLegenda(caminho, QStringLiteral("SRT"), 1,
                             [](int) { return LinhaLegenda{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}; },
                             {}, &erro));
    // In every case the write must fail and leave a non-empty message.
    QVERIFY(!erro.isEmpty());
}

void TstEscrita::idaEVolta_data()
{
    QTest::addColumn<QString>("formato");
    QTest::addColumn<QByteArray>("bytes");

    // The third SubRip cue has no trailing blank line, so the reader must accept a file that ends
    // mid-cue.
    const QString srt = QStringLiteral(
        "1\r\n00:00:01,000 --> 00:00:03,500\r\nAção e emoção|não\r\nduas linhas\r\n\r\n"
        "2\r\n00:00:04,000 --> 00:00:06,000\r\n\"Olá\", disse ele — é 10 €.\r\n\r\n"
        "3\r\n00:01:00,000 --> 00:01:02,000\r\nÚltima, sem linha em branco");
    const QString sub = QStringLiteral("{100}{250}Ação e emoção|não\r\n{260}{300}\"Olá\" — é 10 €.\r\n{400}{500}Última\r\n");

    // Each text is encoded five ways: Windows-1252, UTF-8 with and without a mark, and UTF-16 LE
    // and BE with marks. That makes ten rows in all.
    for (const auto& [nome, formato, texto] : {std::tuple{"subrip", QStringLiteral("SRT"), srt},
                                               std::tuple{"microdvd", QStringLiteral("mDVD"), sub}}) {
        QStringEncoder w1252("windows-1252");
        QStringEncoder utf8(QStringConverter::Utf8);
        QStringEncoder le(QStringConverter::Utf16LE);
        QStringEncoder be(QStringConverter::Utf16BE);
        QTest::addRow("%s windows-1252", nome) << formato << QByteArray(w1252.encode(texto));
        QTest::addRow("%s utf-8", nome) << formato << QByteArray(utf8.encode(texto));
        QTest::addRow("%s utf-8 com marca", nome) << formato << QByteArray("\xEF\xBB\xBF") + QByteArray(utf8.encode(texto));
        QTest::addRow("%s utf-16 le com marca", nome) << formato << QByteArray("\xFF\xFE") + QByteArray(le.encode(texto));
        QTest::addRow("%s utf-16 be com marca", nome) << formato << QByteArray("\xFE\xFF") + QByteArray(be.encode(texto));
    }
}

void TstEscrita::idaEVolta()
{
    QFETCH(QString, formato);
    QFETCH(QByteArray, bytes);
    const QString original = ambiente_.EscreverArquivo(QStringLiteral("original"), bytes);
    // Detection must find the same format whatever the encoding.
    QCOMPARE(VerificarFormato(original).formato, formato);
    const Leitura primeira = LerConforme(original);
    QVERIFY(primeira.ok);
    QCOMPARE(primeira.linhas.size(), 3);
    // SubRip reading joins a cue's lines with "|", so the first cue ends with "|duas linhas".
    // MicroDVD keeps its bars as they are.
    QVERIFY(primeira.linhas.at(0).texto.endsWith(QStringLiteral("Ação e emoção|não") +
                                           (formato == "SRT" ? QStringLiteral("|duas linhas") : QString())));

    const QList<LinhaLegenda> grade = primeira.linhas;
    const QString copia = ambiente_.Caminho(QStringLiteral("copia"));
    QString erro;
    // The copy is checked by parsed lines, not bytes, because the writer emits UTF-16LE whatever
    // the original's encoding was.
    QVERIFY(EscreverLegenda(copia, formato, int(grade.size()), [&grade](int r) { return grade.at(r); }, {}, &erro));
    const Leitura segunda = LerConforme(copia);
    QVERIFY(segunda.ok);
    QCOMPARE(segunda.linhas, primeira.linhas);
}

void TstEscrita::cemMilLinhas()
{
    const int total = 100000;
    for (const QString& formato : {QStringLiteral("SRT"), QStringLiteral("mDVD")}) {
        const QString caminho = ambiente_.Caminho(QStringLiteral("grande-") + formato);
        int ultimo = -1;
        QString erro;
        const bool srt = formato == QLatin1String(FormatoSRT);
        // Each row's end mark is the next row's start mark. For row 99999, SubRip gives
        // Tempo(99999000) = "27:46:39,000" and MicroDVD gives 99999 * 25 = 2499975.
        const auto marca = [srt](int r) { return srt ? Tempo(qint64(r) * 1000) : QString::number(r * 25); };
        QVERIFY(EscreverLegenda(caminho, formato, total,
                                [&marca](int r) {
                                    return LinhaLegenda{marca(r), marca(r + 1), QStringLiteral("Linha %1|segunda").arg(r)};
                                },
                                [&ultimo](int r) { ultimo = r; }, &erro));
        // Since the callback runs in row order, the last index it saw must be 99999.
        QCOMPARE(ultimo, total - 1);
        const Leitura leitura = LerConforme(caminho);
        QVERIFY(leitura.ok);
        QCOMPARE(leitura.linhas.size(), total);
        QCOMPARE(leitura.linhas.last(), (LinhaLegenda{marca(total - 1), marca(total), QStringLiteral("Linha 99999|segunda")}));
        if (srt) {
            // The reader skips the counters: check them in the bytes.
            QFile f(caminho);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString texto = TextoUtf16(f.readAll());
            // Counters start at 1, so row 99999 is numbered 100000. The leading "\r\n\r\n" makes
            // sure a match is a counter line and not digits inside a time.
            for (const char* contador : {"\r\n\r\n10\r\n", "\r\n\r\n9999\r\n", "\r\n\r\n100000\r\n"})
                QVERIFY2(texto.contains(QLatin1String(contador)), contador);
        }
    }
}

QTEST_GUILESS_MAIN(TstEscrita)
#include "tst_escrita.moc"
