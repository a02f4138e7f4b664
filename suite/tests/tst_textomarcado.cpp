// The marked-up text is rendered through Qt's rich text, so the checks read
// back what a QTextDocument makes of the HTML: the characters shown and the
// bold, underline and colour of each run.
#include "suite/TextoMarcado.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace orvessa;

namespace {

// "text[b,u,#rrggbb]" for each run of equal formatting, joined by "|".
QString Trechos(const QString& html)
{
    // QTextDocument splits the HTML into blocks (paragraphs) and each block into fragments of one
    // character format, and Trechos rebuilds runs from those fragments.
    QTextDocument documento;
    documento.setHtml(html);
    QStringList trechos;
    QString atual;
    QString formatoAtual;
    // Closes the run being built. It is kept only when it holds text, so a format change before
    // any text, as at the very start, adds no empty entry.
    auto fechar = [&] {
        if (!atual.isEmpty())
            trechos << atual + u'[' + formatoAtual + u']';
        atual.clear();
    };
    for (QTextBlock bloco = documento.begin(); bloco.isValid(); bloco = bloco.next()) {
        if (bloco != documento.begin()) {
            // A new paragraph shows as a line break, same format as before.
            atual += u'\n';
        }
        for (auto it = bloco.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat cf = f.charFormat();
            QStringList partes;
            // Any weight at or above QFont::Bold reads as "b", not just exactly bold.
            if (cf.fontWeight() >= QFont::Bold)
                partes << QStringLiteral("b");
            if (cf.fontUnderline())
                partes << QStringLiteral("u");
            // Only an explicitly set foreground counts, so text in the default colour gets no
            // colour part and plain text reads "[]".
            if (cf.hasProperty(QTextFormat::ForegroundBrush))
                partes << cf.foreground().color().name();
            const QString formato = partes.join(u',');
            // Neighbouring fragments with the same format join one run. In "fecho sem abertura", x
            // and y come back as the single run "xy[]".
            if (formato != formatoAtual)
                fechar();
            formatoAtual = formato;
            QString texto = f.text();
            // Qt keeps a <br> as U+2028 inside the block. Mapping it to '\n' makes a break from
            // <br> and one from a new paragraph read the same.
            texto.replace(QChar::LineSeparator, u'\n');
            atual += texto;
        }
    }
    // The loop closes a run only when the format changes, so the last run is closed here.
    fechar();
    return trechos.join(u'|');
}

}  // namespace

// Each *_data slot feeds rows to the slot of the same name, which fetches the columns and checks
// one conversion.
class TstTextoMarcado : public QObject {
    Q_OBJECT
private slots:
    void html_data()
    {
        QTest::addColumn<QString>("marcado");
        QTest::addColumn<QString>("trechos");
        QTest::newRow("aviso") << "<b>Atenção</b>: aguarde." << "Atenção[b]|: aguarde.[]";
        // Bare <, & and > are not markup, so the converter must escape them for the document to
        // show them literally.
        QTest::newRow("sinais literais") << "a < b & c > d \"e\"" << "a < b & c > d \"e\"[]";
        // "<2 " is no tag and stays text; only the <b> after it formats.
        QTest::newRow("menor antes de etiqueta") << "1 <2 <b>x</b>" << "1 <2 []|x[b]";
        // Tags outside the recognised set, here i and script, must show as typed rather than as
        // italics or a script.
        QTest::newRow("etiqueta desconhecida") << "<i>x</i> <script>y</script>"
                                               << "<i>x</i> <script>y</script>[]";
        QTest::newRow("maiusculas") << "<B>n</B><U>s</U>" << "n[b]|s[u]";
        QTest::newRow("aninhadas") << "<b>a<u>b</u>c</b>" << "a[b]|b[b,u]|c[b]";
        // Closing b while u is still open ends only the bold, so c keeps the underline.
        QTest::newRow("cruzadas") << "<b>a<u>b</b>c</u>" << "a[b]|b[b,u]|c[u]";
        QTest::newRow("sem fechar") << "<b>a<u>b" << "a[b]|b[b,u]";
        // Closing tags with nothing open vanish and leave their neighbours joined.
        QTest::newRow("fecho sem abertura") << "</u>x</b>y" << "xy[]";
        QTest::newRow("quebra") << "um<br>dois<BR>tres" << "um\ndois\ntres[]";
        // The low byte is red: 0x000040C0 gives red C0, green 40, blue 00, so #c04000.
        QTest::newRow("cor azul-verde-vermelho") << "<c=&H000040C0&>laranja</c>" << "laranja[#c04000]";
        QTest::newRow("cor sem & final") << "<c=&H000040C0>laranja</c>" << "laranja[#c04000]";
        // A short value counts from the low byte, so FF alone is red.
        QTest::newRow("cor curta") << "<c=&HFF&>vermelho</c>" << "vermelho[#ff0000]";
        // The tag name and the &h prefix are both matched regardless of case; FF0000 is blue in
        // this byte order.
        QTest::newRow("cor maiuscula") << "<C=&hFF0000&>azul</C>" << "azul[#0000ff]";
        QTest::newRow("cor dentro de negrito") << "<b>a<c=&HFF00&>v</b>w</c>" << "a[b]|v[b,#00ff00]|w[#00ff00]";
        // A value that is not hex leaves the opening tag as literal text, and the </c> then drops
        // out like any unmatched close.
        QTest::newRow("cor invalida") << "<c=&HZZ&>x</c>" << "<c=&HZZ&>x[]";
        QTest::newRow("brancos") << "a  b" << "a  b[]";
        // \r\n, \n and \r each become exactly one break.
        QTest::newRow("quebra de linha do texto") << "a\r\nb\nc\rd" << "a\nb\nc\nd[]";
    }
    void html()
    {
        QFETCH(QString, marcado);
        QFETCH(QString, trechos);
        // The check compares what a QTextDocument shows after rendering, not the HTML string, so
        // the converter may spell its HTML any way that looks the same.
        QCOMPARE(Trechos(TextoMarcadoParaHtml(marcado)), trechos);
    }

    void simples_data()
    {
        QTest::addColumn<QString>("marcado");
        QTest::addColumn<QString>("simples");
        // The plain form drops recognised tags, colour included, and keeps only their text.
        QTest::newRow("etiquetas") << "<b>Atenção</b>: <u>x</u> <c=&H0000FF&>y</c>" << "Atenção: x y";
        QTest::newRow("quebra") << "a<br>b" << "a\nb";
        // Unknown tags and bare signs stay exactly as typed in the plain form.
        QTest::newRow("literais") << "a < b & <i>c</i>" << "a < b & <i>c</i>";
        QTest::newRow("fecho solto") << "</b>x" << "x";
    }
    void simples()
    {
        QFETCH(QString, marcado);
        QFETCH(QString, simples);
        QCOMPARE(TextoMarcadoParaSimples(marcado), simples);
    }

    // Plain text escaped into marked-up text shows as it is, alone or
    // inside tags of its own, and reads back unchanged without its tags.
    void escapado_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::newRow("etiquetas e cor") << "<b>x</b><c=&H0000FF&>y</c>";
        QTest::newRow("quebra") << "a<br>b<BR>";
        // Two < in a row, where the second begins something that looks like a tag.
        QTest::newRow("menores seguidos") << "<<b>>";
        QTest::newRow("menor no fim") << "a <";
        QTest::newRow("sem etiquetas") << "a & b > c";
    }
    void escapado()
    {
        QFETCH(QString, texto);
        const QString escapado = EscaparTextoMarcado(texto);
        QCOMPARE(Trechos(TextoMarcadoParaHtml(escapado)), texto + QStringLiteral("[]"));
        // Inside <u> the escaped text must take the underline without closing it early, and "fim"
        // after </u> must come out unformatted, so the escape left no tag open.
        QCOMPARE(Trechos(TextoMarcadoParaHtml(QStringLiteral("<u>") + escapado + QStringLiteral("</u>fim"))),
                 texto + QStringLiteral("[u]|fim[]"));
        QCOMPARE(TextoMarcadoParaSimples(escapado), texto);
    }

    void cores_data()
    {
        QTest::addColumn<qlonglong>("ole");
        QTest::addColumn<QColor>("cor");
        QTest::newRow("laranja") << qlonglong(0x000040C0) << QColor(0xC0, 0x40, 0x00);
        QTest::newRow("balao") << qlonglong(0xE1FFFF) << QColor(0xFF, 0xFF, 0xE1);
        QTest::newRow("branco") << qlonglong(0xFFFFFF) << QColor(Qt::white);
        QTest::newRow("cor do sistema") << qlonglong(0x8000000F) << QColor(0xF0, 0xF0, 0xF0);
    }
    void cores()
    {
        QFETCH(qlonglong, ole);
        QFETCH(QColor, cor);
        // CorOle reads the low byte as red: 0xE1FFFF gives FF, FF, E1.
        QCOMPARE(CorOle(long(ole)), cor);
        // Values above 0xFFFFFF, such as the last row, are checked in one direction only; plain
        // RGB values must also come back unchanged from OleDeCor.
        if (ole <= 0xFFFFFF)
            QCOMPARE(OleDeCor(cor), long(ole));
    }
};

QTEST_MAIN(TstTextoMarcado)
#include "tst_textomarcado.moc"
