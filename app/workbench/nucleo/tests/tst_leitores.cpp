// The SubRip and MicroDVD readers.
#include "Apoio.h"

#include "app/workbench/nucleo/Codificacao.h"
#include "app/workbench/nucleo/EscritaLegenda.h"
#include "app/workbench/nucleo/Formatos.h"
#include "app/workbench/nucleo/modMDVD.h"

#include <QFile>
#include <QStringDecoder>
#include <QTest>

using namespace qeltrano;

namespace {

// Splits on "\n" alone, so a text ending in "\n" gives a last empty entry: "a\n" becomes {"a",
// ""}. The SRT rows use this to hand the reader the blank lines it would meet in a file.
QStringList Linhas(const char* texto)
{
    return QString::fromUtf8(texto).split(u'\n');
}

// Expected rows list start, end and text in that order. A line break inside a subtitle is written
// as "|", so the block lines "Olá" and "mundo" become the text "Olá|mundo".
LinhaLegenda Linha(const QString& inicio, const QString& fim, const QString& texto)
{
    return LinhaLegenda{inicio, fim, texto};
}

using Linhas_ = QList<LinhaLegenda>;
using Cabecalho_ = QList<LinhaCabecalho>;

// A file as met: its lines ended by CR LF.
QByteArray Arquivo(const char* texto)
{
    return QByteArray(texto).replace("\n", "\r\n");
}

// Drops the first two bytes of the writer's output before decoding it as UTF-16 little-endian. The
// tests take those two bytes as the byte order mark that MontarLegenda puts first. The output must
// hold at least two bytes for sliced(2).
QString TextoUtf16(const QByteArray& bytes)
{
    QStringDecoder d(QStringConverter::Utf16LE);
    return d.decode(QByteArrayView(bytes).sliced(2));
}

}  // namespace

// QtTest runs each slot once for every row that its same-named _data slot adds.
class TstLeitores : public QObject {
    Q_OBJECT

private slots:
    void pareceNumero_data();
    void pareceNumero();
    void srt_data();
    void srt();
    void srtComoOsUsuariosTem_data();
    void srtComoOsUsuariosTem();
    void tempoSRT_data();
    void tempoSRT();
    void mdvd_data();
    void mdvd();
    void mdvdComoOsUsuariosTem_data();
    void mdvdComoOsUsuariosTem();
    void mdvdFalha_data();
    void mdvdFalha();
    void arquivoSrtComMarca();
    void arquivoIlegivel_data();
    void arquivoIlegivel();
    void removidoAposDeteccao();
    void respiraSemPararACadaLinha();

private:
    // Gives the tests a scratch folder: files are written through EscreverArquivo, and plain paths
    // in that folder come from Caminho and Pasta.
    apoio::AmbienteTeste ambiente_;
};

// A number may have blanks around it, one sign, one separator (either a dot or a comma) and an
// exponent that has digits. A leading U+FEFF makes the text not a number, so a file's byte order
// mark has to be gone before the first counter is tested (see arquivoSrtComMarca).
void TstLeitores::pareceNumero_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("numero");
    QTest::newRow("inteiro") << "12" << true;
    QTest::newRow("com brancos") << " \t7 " << true;
    QTest::newRow("com sinal") << "-3" << true;
    QTest::newRow("decimal com ponto") << "1.5" << true;
    QTest::newRow("decimal com vírgula") << "1,5" << true;
    QTest::newRow("expoente") << "1e3" << true;
    QTest::newRow("vazio") << "" << false;
    QTest::newRow("só brancos") << "  " << false;
    QTest::newRow("só sinal") << "+" << false;
    QTest::newRow("letras depois") << "12a" << false;
    QTest::newRow("dois separadores") << "1.2.3" << false;
    QTest::newRow("expoente sem dígitos") << "1e" << false;
    QTest::newRow("linha de tempo") << "00:00:01,000 --> 00:00:02,000" << false;
    QTest::newRow("marca de ordem antes") << QStringLiteral("\uFEFF1") << false;
}

void TstLeitores::pareceNumero()
{
    QFETCH(QString, texto);
    QFETCH(bool, numero);
    QCOMPARE(PareceNumero(texto), numero);
}

void TstLeitores::srt_data()
{
    QTest::addColumn<QStringList>("entrada");
    QTest::addColumn<Linhas_>("linhas");

    const QString a = QStringLiteral("00:00:01,000");
    const QString b = QStringLiteral("00:00:03,500");
    const QString c = QStringLiteral("00:00:04,000");
    const QString d = QStringLiteral("00:00:05,250");

    QTest::newRow("dois blocos")
        << Linhas("1\n00:00:01,000 --> 00:00:03,500\nOlá\nmundo\n\n2\n00:00:04,000 --> 00:00:05,250\nFim\n\n")
        << Linhas_{Linha(a, b, "Olá|mundo"), Linha(c, d, "Fim")};
    QTest::newRow("termina dentro do bloco")
        << Linhas("1\n00:00:01,000 --> 00:00:03,500\nOlá\nmundo")
        << Linhas_{Linha(a, b, "Olá|mundo")};
    // After a blank line, "lixo" is neither a counter nor a time line and is dropped. "1984" is
    // then taken as the counter because a time line follows it.
    QTest::newRow("texto que é número onde se espera contador")
        << Linhas("1\n00:00:01,000 --> 00:00:03,500\nAno\n\nlixo\n1984\n00:00:04,000 --> 00:00:05,250\nFim")
        << Linhas_{Linha(a, b, "Ano"), Linha(c, d, "Fim")};
    // A number with no blank line before it is text, so it joins the row as "Ano|1984".
    QTest::newRow("número no texto continua o texto")
        << Linhas("1\n00:00:01,000 --> 00:00:03,500\nAno\n1984\n\n")
        << Linhas_{Linha(a, b, "Ano|1984")};
    // The line right after a time line is always text, even when it reads as a number.
    QTest::newRow("primeira linha de texto é tomada como está")
        << Linhas("1\n00:00:01,000 --> 00:00:03,500\n2\n\n")
        << Linhas_{Linha(a, b, "2")};
    QTest::newRow("contadores ignorados e brancos extras")
        << Linhas("\n\n7\n00:00:01,000 --> 00:00:03,500\nUm\n\n\n\n 3 \n00:00:04,000 --> 00:00:05,250\nDois\n")
        << Linhas_{Linha(a, b, "Um"), Linha(c, d, "Dois")};
    QTest::newRow("linha de tempo com coordenadas")
        << Linhas("1\n00:00:01,000 --> 00:00:03,500 X1:10 X2:20\nTexto")
        << Linhas_{Linha(a, b, "Texto")};
    // A line that follows a counter is taken as the time line even though LerTempoSRT rejects it
    // (see the "sem milissegundos" row). The whole line becomes the start and the end stays empty.
    QTest::newRow("linha de tempo curta")
        << Linhas("1\n00:00:01\nTexto")
        << Linhas_{Linha("00:00:01", "", "Texto")};
    // A blank line right after the time line closes the block with empty text. The next counter
    // still starts its own block.
    QTest::newRow("legenda vazia não engole o bloco seguinte")
        << Linhas("1\n00:00:01,000 --> 00:00:03,500\n\n2\n00:00:04,000 --> 00:00:05,250\nFim\n")
        << Linhas_{Linha(a, b, ""), Linha(c, d, "Fim")};
    QTest::newRow("cortado depois da linha de tempo")
        << Linhas("1\n00:00:01,000 --> 00:00:03,500\nUm\n\n2\n00:00:04,000 --> 00:00:05,250")
        << Linhas_{Linha(a, b, "Um"), Linha(c, d, "")};
    // A counter with nothing after it gives no row. A time line with nothing after it does give
    // one (the row above).
    QTest::newRow("cortado depois do contador")
        << Linhas("1\n00:00:01,000 --> 00:00:03,500\nUm\n\n2")
        << Linhas_{Linha(a, b, "Um")};
    QTest::newRow("sem contadores")
        << Linhas("00:00:01,000 --> 00:00:03,500\nUm\n\n00:00:04,000 --> 00:00:05,250\nDois\nlinhas\n\n")
        << Linhas_{Linha(a, b, "Um"), Linha(c, d, "Dois|linhas")};
    QTest::newRow("contadores só em alguns blocos")
        << Linhas("00:00:01,000 --> 00:00:03,500\nUm\n\n2\n00:00:04,000 --> 00:00:05,250\nDois\n")
        << Linhas_{Linha(a, b, "Um"), Linha(c, d, "Dois")};
    QTest::newRow("tabulação no texto")
        << Linhas("1\n00:00:01,000 --> 00:00:03,500\nantes\tdepois\n")
        << Linhas_{Linha(a, b, "antes\tdepois")};
    // When no line reads as a counter or a time, the reader returns no rows but still reports
    // success.
    QTest::newRow("nada que leia como contador") << Linhas("texto\nmais texto") << Linhas_{};
    QTest::newRow("vazio") << QStringList{} << Linhas_{};
}

// Every row, including those that give no subtitles, must read with ok set.
void TstLeitores::srt()
{
    QFETCH(QStringList, entrada);
    QFETCH(Linhas_, linhas);
    const Leitura leitura = LerLinhasSRT(entrada);
    QVERIFY(leitura.ok);
    QCOMPARE(leitura.linhas, linhas);
}

// Files as they come from the wild: each is detected as SubRip and read
// with every subtitle whole and its times as written, and what the writer
// makes of the rows reads back to the same rows.
void TstLeitores::srtComoOsUsuariosTem_data()
{
    QTest::addColumn<QByteArray>("arquivo");
    QTest::addColumn<Linhas_>("linhas");

    // Lines of only spaces or tabs separate blocks just as empty lines do.
    QTest::newRow("separador de brancos")
        << Arquivo("1\n00:00:01,000 --> 00:00:02,000\nUm\n   \n2\n00:00:03,000 --> 00:00:04,000\nDois\nlinhas\n \t \n"
                   "3\n00:00:05,000 --> 00:00:06,000\nTrês\n  \n4\n00:00:07,000 --> 00:00:08,000\nQuatro\n \n"
                   "5\n00:00:09,000 --> 00:00:10,000\nCinco\n")
        << Linhas_{Linha("00:00:01,000", "00:00:02,000", "Um"), Linha("00:00:03,000", "00:00:04,000", "Dois|linhas"),
                   Linha("00:00:05,000", "00:00:06,000", "Três"), Linha("00:00:07,000", "00:00:08,000", "Quatro"),
                   Linha("00:00:09,000", "00:00:10,000", "Cinco")};
    // The repeated counter is skipped instead of becoming text or a time.
    QTest::newRow("contador escrito duas vezes")
        << Arquivo("1\n00:00:01,000 --> 00:00:02,000\nUm\n\n2\n2\n00:00:03,000 --> 00:00:04,000\nDois\n\n"
                   "3\n00:00:05,000 --> 00:00:06,000\nTrês\n")
        << Linhas_{Linha("00:00:01,000", "00:00:02,000", "Um"), Linha("00:00:03,000", "00:00:04,000", "Dois"),
                   Linha("00:00:05,000", "00:00:06,000", "Três")};
    // After a blank line, a lone number that no time line follows does not end the subtitle. The
    // number, and any text after it, go back into the row: "O placar:|3|Mais texto".
    QTest::newRow("número sozinho no texto")
        << Arquivo("1\n00:00:01,000 --> 00:00:02,000\nO ano era\n\n1984\n\n2\n00:00:03,000 --> 00:00:04,000\nDois\n\n"
                   "3\n00:00:05,000 --> 00:00:06,000\nO placar:\n\n3\nMais texto\n\n4\n00:00:07,000 --> 00:00:08,000\nQuatro\n")
        << Linhas_{Linha("00:00:01,000", "00:00:02,000", "O ano era|1984"), Linha("00:00:03,000", "00:00:04,000", "Dois"),
                   Linha("00:00:05,000", "00:00:06,000", "O placar:|3|Mais texto"),
                   Linha("00:00:07,000", "00:00:08,000", "Quatro")};
    QTest::newRow("seta sem brancos e com brancos de sobra")
        << Arquivo("1\n00:00:04,000-->00:00:06,000\nJunto\n\n2\n00:00:07,000 -->  00:00:09,000\nLargo\n\n"
                   "3\n00:00:10,000\t-->\t00:00:11,000\nTabulado\n")
        << Linhas_{Linha("00:00:04,000", "00:00:06,000", "Junto"), Linha("00:00:07,000", "00:00:09,000", "Largo"),
                   Linha("00:00:10,000", "00:00:11,000", "Tabulado")};
    // Milliseconds of one or two digits are kept as written; "00:00:02,5" is not padded.
    QTest::newRow("milissegundos curtos")
        << Arquivo("1\n00:00:01,50 --> 00:00:02,00\nDois dígitos\n\n2\n00:00:02,5 --> 00:00:03,25\nUm e dois\n")
        << Linhas_{Linha("00:00:01,50", "00:00:02,00", "Dois dígitos"), Linha("00:00:02,5", "00:00:03,25", "Um e dois")};
    // Both a one-digit hour and a dot before the milliseconds are accepted here.
    QTest::newRow("hora de um dígito")
        << Arquivo("1\n0:00:01,000 --> 0:00:03,500\nUm\n\n2\n0:00:04.000 --> 0:00:05.000\nDois\n")
        << Linhas_{Linha("0:00:01,000", "0:00:03,500", "Um"), Linha("0:00:04.000", "0:00:05.000", "Dois")};
    // Times are copied as text, so a three-digit hour passes through untouched.
    QTest::newRow("hora de três dígitos")
        << Arquivo("1\n99:59:59,000 --> 100:00:01,000\nVirada\n\n2\n100:00:01,000 --> 100:00:03,000\nDepois\n")
        << Linhas_{Linha("99:59:59,000", "100:00:01,000", "Virada"), Linha("100:00:01,000", "100:00:03,000", "Depois")};
    // A first line of blanks ends a block when nothing follows it, but a
    // text under it (the upper line left empty on purpose) stays the row's.
    QTest::newRow("primeira linha de brancos")
        << Arquivo("1\n00:00:01,000 --> 00:00:02,000\n \nSegunda linha\n\n2\n00:00:03,000 --> 00:00:04,000\n   \n"
                   "3\n00:00:05,000 --> 00:00:06,000\n  \n1984\n\n4\n00:00:07,000 --> 00:00:08,000\nQuatro\n")
        << Linhas_{Linha("00:00:01,000", "00:00:02,000", " |Segunda linha"), Linha("00:00:03,000", "00:00:04,000", ""),
                   Linha("00:00:05,000", "00:00:06,000", "  |1984"), Linha("00:00:07,000", "00:00:08,000", "Quatro")};
    // Coordinates after the end time are dropped, whether one blank or two stand before them.
    QTest::newRow("coordenadas depois do tempo")
        << Arquivo("1\n0:00:01,5 --> 0:00:03,25 X1:100 X2:600 Y1:50 Y2:80\nPosição\n\n"
                   "2\n00:00:04,000 --> 00:00:05,000  X1:1\nOutra\n")
        << Linhas_{Linha("0:00:01,5", "0:00:03,25", "Posição"), Linha("00:00:04,000", "00:00:05,000", "Outra")};
}

// Each time pair must come back from the writer exactly as read, for example "0:00:01,5 -->
// 0:00:03,25". The leading "\r\n" in the search means a counter line stands just before each time
// line. Reading the writer's output again must give the same rows.
void TstLeitores::srtComoOsUsuariosTem()
{
    QFETCH(QByteArray, arquivo);
    QFETCH(Linhas_, linhas);
    const QString caminho = ambiente_.EscreverArquivo(QStringLiteral("real.srt"), arquivo);
    QCOMPARE(VerificarFormato(caminho).formato, QStringLiteral("SRT"));
    const Leitura leitura = LerArquivoSRT(caminho);
    QVERIFY(leitura.ok);
    QCOMPARE(leitura.linhas, linhas);
    // SubRip files carry no header lines.
    QVERIFY(leitura.cabecalho.isEmpty());

    const QString salvo = TextoUtf16(MontarLegenda(QStringLiteral("SRT"), leitura.linhas));
    for (const LinhaLegenda& linha : linhas)
        QVERIFY2(salvo.contains(QStringLiteral("\r\n%1 --> %2\r\n").arg(linha.inicio, linha.fim)), qPrintable(salvo));
    QCOMPARE(LerLinhasSRT(DividirLinhas(salvo)).linhas, linhas);
}

// LerTempoSRT is stricter than the block reader. It needs two-digit minutes and one to three
// milliseconds digits, an end time, and the "-->" arrow. Blanks at either end and text stuck to
// the end time are allowed. On failure both outputs stay empty.
void TstLeitores::tempoSRT_data()
{
    QTest::addColumn<QString>("linha");
    QTest::addColumn<bool>("tempo");
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("fim");
    QTest::newRow("comum") << "00:00:01,000 --> 00:00:03,500" << true << "00:00:01,000" << "00:00:03,500";
    QTest::newRow("brancos nas pontas") << " \t00:00:01,000 --> 00:00:03,500 " << true << "00:00:01,000"
                                        << "00:00:03,500";
    QTest::newRow("coordenadas coladas") << "00:00:01,000 --> 00:00:03,500X1:1" << true << "00:00:01,000"
                                         << "00:00:03,500";
    QTest::newRow("quatro dígitos de milissegundos") << "00:00:01,0000 --> 00:00:03,0000" << false << "" << "";
    QTest::newRow("minutos de um dígito") << "00:0:01,000 --> 00:00:03,500" << false << "" << "";
    QTest::newRow("sem milissegundos") << "00:00:01 --> 00:00:03" << false << "" << "";
    QTest::newRow("sem fim") << "00:00:01,000 -->" << false << "" << "";
    QTest::newRow("texto com seta") << "A --> B" << false << "" << "";
    QTest::newRow("seta com dois traços") << "00:00:01,000 -> 00:00:03,500" << false << "" << "";
}

void TstLeitores::tempoSRT()
{
    QFETCH(QString, linha);
    QFETCH(bool, tempo);
    QFETCH(QString, inicio);
    QFETCH(QString, fim);
    // The views are filled by pointer and point into linha, which lives until the comparisons are
    // done.
    QStringView lidoInicio;
    QStringView lidoFim;
    QCOMPARE(LerTempoSRT(linha, &lidoInicio, &lidoFim), tempo);
    QCOMPARE(lidoInicio.toString(), inicio);
    QCOMPARE(lidoFim.toString(), fim);
}

// The start runs from the second character up to the first "}{", so "{10}}{20}x" gives the start
// "10}". The first character is never checked. The end runs up to the next "}". Everything after
// that is text, braces and "|" included.
void TstLeitores::mdvd_data()
{
    QTest::addColumn<QStringList>("entrada");
    QTest::addColumn<Linhas_>("linhas");

    QTest::newRow("quebras do próprio formato") << QStringList{"{10}{20}Olá|mundo"}
                                                << Linhas_{Linha("10", "20", "Olá|mundo")};
    QTest::newRow("chaves no texto ficam no texto")
        << QStringList{"{10}{20}Texto {com} chaves"} << Linhas_{Linha("10", "20", "Texto {com} chaves")};
    QTest::newRow("sequência de chaves fechando o início")
        << QStringList{"{10}}{20}x"} << Linhas_{Linha("10}", "20", "x")};
    QTest::newRow("campos vazios") << QStringList{"{}{}"} << Linhas_{Linha("", "", "")};
    QTest::newRow("linhas em branco são puladas")
        << QStringList{"", "{1}{2}Um", "   ", "{3}{4}Dois", ""}
        << Linhas_{Linha("1", "2", "Um"), Linha("3", "4", "Dois")};
    QTest::newRow("primeiro caractere não é conferido")
        << QStringList{"x1}{2}y"} << Linhas_{Linha("1", "2", "y")};
    QTest::newRow("vazio") << QStringList{} << Linhas_{};
}

void TstLeitores::mdvd()
{
    QFETCH(QStringList, entrada);
    QFETCH(Linhas_, linhas);
    const Leitura leitura = LerLinhasMDVD(entrada);
    QVERIFY(leitura.ok);
    QCOMPARE(leitura.linhas, linhas);
    // linhaFalha stays 0 when reading succeeds.
    QCOMPARE(leitura.linhaFalha, 0);
}

// Files as they come from the wild: style codes are text, and the frame
// rate and default style lines are kept apart, in their place, and written
// back as they were.
void TstLeitores::mdvdComoOsUsuariosTem_data()
{
    QTest::addColumn<QByteArray>("arquivo");
    QTest::addColumn<Linhas_>("linhas");
    QTest::addColumn<Cabecalho_>("cabecalho");

    // Only the first two braced fields are split off, so style codes such as "{y:i}" at the start
    // stay in the text.
    QTest::newRow("estilo no início")
        << Arquivo("{24}{84}{y:i}Primeira linha|{y:b}Segunda linha\n{96}{144}{c:$0000FF}Azul\n")
        << Linhas_{Linha("24", "84", "{y:i}Primeira linha|{y:b}Segunda linha"), Linha("96", "144", "{c:$0000FF}Azul")}
        << Cabecalho_{};
    QTest::newRow("estilo no meio")
        << Arquivo("{96}{144}Isto é {y:i}importante{y:i} mesmo\n{150}{200}Fim {y:b}\n")
        << Linhas_{Linha("96", "144", "Isto é {y:i}importante{y:i} mesmo"), Linha("150", "200", "Fim {y:b}")}
        << Cabecalho_{};
    // Each header entry pairs a number with the raw line. The number is how many subtitle rows
    // come before that line: here both are 0.
    QTest::newRow("taxa de quadros e estilo padrão")
        << Arquivo("{1}{1}23.976\n{DEFAULT}{}{c:$FFFFFF}\n{24}{84}Olá\n{96}{144}{y:i}Fim\n")
        << Linhas_{Linha("24", "84", "Olá"), Linha("96", "144", "{y:i}Fim")}
        << Cabecalho_{{0, "{1}{1}23.976"}, {0, "{DEFAULT}{}{c:$FFFFFF}"}};
    // The default style after one subtitle gets 1. The writer needs that number to put the line
    // back between "Antes" and "Depois".
    QTest::newRow("estilo padrão no meio do arquivo")
        << Arquivo("{1}{1}25\n{10}{20}Antes\n{DEFAULT}{}{y:b}\n{30}{40}Depois\n")
        << Linhas_{Linha("10", "20", "Antes"), Linha("30", "40", "Depois")}
        << Cabecalho_{{0, "{1}{1}25"}, {1, "{DEFAULT}{}{y:b}"}};
    // Only the first line is the frame rate, and only when it is a number.
    QTest::newRow("{1}{1} que é legenda")
        << Arquivo("{1}{1}Olá\n{10}{20}A\n{1}{1}25\n")
        << Linhas_{Linha("1", "1", "Olá"), Linha("10", "20", "A"), Linha("1", "1", "25")} << Cabecalho_{};
}

// The writer's whole output, decoded, must equal the original bytes. That means CR LF endings,
// header lines back in their places and a final line ending, since every Arquivo input ends in
// "\r\n".
void TstLeitores::mdvdComoOsUsuariosTem()
{
    QFETCH(QByteArray, arquivo);
    QFETCH(Linhas_, linhas);
    QFETCH(Cabecalho_, cabecalho);
    const QString caminho = ambiente_.EscreverArquivo(QStringLiteral("real.sub"), arquivo);
    QCOMPARE(VerificarFormato(caminho).formato, QStringLiteral("mDVD"));
    const Leitura leitura = LerArquivoMDVD(caminho);
    QVERIFY(leitura.ok);
    QCOMPARE(leitura.linhas, linhas);
    QCOMPARE(leitura.cabecalho, cabecalho);
    QCOMPARE(TextoUtf16(MontarLegenda(QStringLiteral("mDVD"), leitura.linhas, leitura.cabecalho)),
             QString::fromUtf8(arquivo));
}

// linhaFalha counts from 1 and includes blank lines, so "texto solto", the third entry, gives 3.
// "{10}}" and "}abc}" fail because no second braced field follows.
void TstLeitores::mdvdFalha_data()
{
    QTest::addColumn<QStringList>("entrada");
    QTest::addColumn<int>("linhaFalha");
    QTest::newRow("texto solto") << QStringList{"{1}{2}Um", "", "texto solto", "{3}{4}x"} << 3;
    QTest::newRow("uma chave só") << QStringList{"{10}Texto"} << 1;
    QTest::newRow("chaves todas juntas") << QStringList{"{1}{2}a", "{10}}"} << 2;
    QTest::newRow("chave só no primeiro caractere") << QStringList{"}abc}"} << 1;
}

// Any line that is neither blank nor braced discards the file and names
// its line.
void TstLeitores::mdvdFalha()
{
    QFETCH(QStringList, entrada);
    QFETCH(int, linhaFalha);
    const Leitura leitura = LerLinhasMDVD(entrada);
    QVERIFY(!leitura.ok);
    // Rows read before the bad line, such as "{1}{2}Um", are not kept.
    QVERIFY(leitura.linhas.isEmpty());
    QCOMPARE(leitura.linhaFalha, linhaFalha);
}

// The mark is not part of the text, so the first block is not lost.
void TstLeitores::arquivoSrtComMarca()
{
    // If the mark were kept, the first line would read as U+FEFF followed by "1". PareceNumero
    // rejects that, so the first block would be lost.
    const QString caminho = ambiente_.EscreverArquivo(
        QStringLiteral("marca.srt"), "\xEF\xBB\xBF" "1\r\n00:00:01,000 --> 00:00:02,000\r\nPrimeiro\r\n");
    const Leitura leitura = LerArquivoSRT(caminho);
    QVERIFY(leitura.ok);
    QCOMPARE(leitura.linhas, Linhas_{Linha("00:00:01,000", "00:00:02,000", "Primeiro")});
}

void TstLeitores::arquivoIlegivel_data()
{
    QTest::addColumn<bool>("pasta");
    QTest::newRow("inexistente") << false;
    QTest::newRow("pasta") << true;
}

// A missing path and a folder must both fail in both readers, with no rows and a non-empty error
// text.
void TstLeitores::arquivoIlegivel()
{
    QFETCH(bool, pasta);
    const QString caminho = pasta ? ambiente_.Pasta() : ambiente_.Caminho(QStringLiteral("nada.sub"));
    for (const Leitura& leitura : {LerArquivoSRT(caminho), LerArquivoMDVD(caminho)}) {
        QVERIFY(!leitura.ok);
        QVERIFY(leitura.linhas.isEmpty());
        QVERIFY(!leitura.erro.isEmpty());
    }
}

// A successful detection does not make the later read succeed. The file is removed in between, and
// both readers must report the failure.
void TstLeitores::removidoAposDeteccao()
{
    const QString caminho = ambiente_.EscreverArquivo(QStringLiteral("some.sub"), "{1}{2}Um\r\n");
    QCOMPARE(VerificarFormato(caminho).formato, QStringLiteral("mDVD"));
    QVERIFY(QFile::remove(caminho));
    QVERIFY(!LerArquivoMDVD(caminho).ok);
    QVERIFY(!LerArquivoSRT(caminho).ok);
}

// Each file has 5000 subtitles: 5000 lines for MicroDVD, 20000 for SubRip. The callback must run
// at least twice but at most 5000 / 100 = 50 times, so it is called now and then rather than once
// per line.
void TstLeitores::respiraSemPararACadaLinha()
{
    const int total = 5000;
    QByteArray sub;
    QByteArray srt;
    for (int i = 0; i < total; ++i) {
        sub += "{" + QByteArray::number(i) + "}{" + QByteArray::number(i + 1) + "}Texto\r\n";
        // Every SubRip block uses the same times. Only the counter, i + 1, changes.
        srt += QByteArray::number(i + 1) + "\r\n00:00:01,000 --> 00:00:02,000\r\nTexto\r\n\r\n";
    }
    const QString caminhoSub = ambiente_.EscreverArquivo(QStringLiteral("muitas.sub"), sub);
    const QString caminhoSrt = ambiente_.EscreverArquivo(QStringLiteral("muitas.srt"), srt);
    for (const bool mdvd : {true, false}) {
        int respiros = 0;
        const auto respirar = [&respiros] { ++respiros; };
        const Leitura leitura = mdvd ? LerArquivoMDVD(caminhoSub, respirar) : LerArquivoSRT(caminhoSrt, respirar);
        QVERIFY(leitura.ok);
        QCOMPARE(leitura.linhas.size(), total);
        QVERIFY(respiros >= 2);
        QVERIFY(respiros <= total / 100);
    }
}

// Supplies main() with a non-GUI application. The moc include is needed because the test class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TstLeitores)
#include "tst_leitores.moc"
