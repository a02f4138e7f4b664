#include "app/workbench/nucleo/modMDVD.h"

#include "app/workbench/nucleo/Codificacao.h"

#include <limits>

namespace qeltrano {

namespace {

constexpr int IntervaloRespiro = 500;

void Respirar(const std::function<void()>& respirar, qsizetype linhas)
{
    if (respirar && linhas % IntervaloRespiro == 0)
        respirar();
}

bool Branco(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool EhDigito(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool LinhaEmBranco(QStringView linha)
{
    for (const QChar c : linha) {
        if (!Branco(c))
            return false;
    }
    return true;
}

// Time lines are read on every block: plain pointers, one pass.
bool Algarismo(char16_t c)
{
    return char16_t(c - u'0') < 10;
}

const char16_t* PularBrancos(const char16_t* p, const char16_t* fim)
{
    while (p < fim && (*p == u' ' || *p == u'\t'))
        ++p;
    return p;
}

// hh:mm:ss,mmm in its 12 columns from p (which has them), as most files
// write a time.
inline bool TempoComum(const char16_t* p)
{
    return p[2] == u':' && p[5] == u':' && (p[8] == u',' || p[8] == u'.') && Algarismo(p[0]) && Algarismo(p[1]) &&
           Algarismo(p[3]) && Algarismo(p[4]) && Algarismo(p[6]) && Algarismo(p[7]) && Algarismo(p[9]) &&
           Algarismo(p[10]) && Algarismo(p[11]);
}

// One SubRip time from p (h+:mm:ss, "," or ".", 1-3 digits): where it
// ends, or nullptr when there is none.
const char16_t* Tempo(const char16_t* p, const char16_t* fim)
{
    if (fim - p >= 12 && TempoComum(p))
        return p + 12;
    const char16_t* const horas = p;
    while (p < fim && Algarismo(*p))
        ++p;
    if (p == horas)
        return nullptr;
    for (int campo = 0; campo < 2; ++campo) {
        if (fim - p < 3 || p[0] != u':' || !Algarismo(p[1]) || !Algarismo(p[2]))
            return nullptr;
        p += 3;
    }
    if (p == fim || (*p != u',' && *p != u'.'))
        return nullptr;
    const char16_t* const milissegundos = ++p;
    while (p < fim && p - milissegundos < 3 && Algarismo(*p))
        ++p;
    return p == milissegundos ? nullptr : p;
}

bool SetaEm(const char16_t* p, const char16_t* fim)
{
    return fim - p >= 3 && p[0] == u'-' && p[1] == u'-' && p[2] == u'>';
}

bool SetaNaColuna14(QStringView linha)
{
    return linha.size() >= 16 && SetaEm(linha.utf16() + 13, linha.utf16() + linha.size());
}

// A time line and its two times: by its shape, else (the arrow at position
// 14 alone) the times in the columns where they stand.
bool TemposDaLinha(QStringView linha, QStringView* inicio, QStringView* fim)
{
    if (LerTempoSRT(linha, inicio, fim))
        return true;
    if (!SetaNaColuna14(linha))
        return false;
    *inicio = linha.left(12);
    *fim = linha.mid(17, 12);
    return true;
}

// Appends lines [de, ate) to texto, joined by "|" (and after one when
// texto already holds text).
void Juntar(QString& texto, const LinhasTexto& linhas, qsizetype de, qsizetype ate)
{
    for (qsizetype k = de; k < ate; ++k) {
        if (k > de || !texto.isEmpty())
            texto += u'|';
        texto += linhas[k];
    }
}

// The end of the text lines from `de`: the first line of blanks, or n.
qsizetype FimDoTexto(const LinhasTexto& linhas, qsizetype de, qsizetype* tamanho)
{
    qsizetype k = de;
    while (k < linhas.size() && !LinhaEmBranco(linhas[k])) {
        *tamanho += 1 + linhas[k].size();
        ++k;
    }
    return k;
}

// Whether line k starts a block: a time line, or a counter (a number with
// a time line or a second counter under it, or the file's last line).
bool InicioDeBloco(const LinhasTexto& linhas, qsizetype k)
{
    const qsizetype n = linhas.size();
    if (LinhaDeTempoSRT(linhas[k]))
        return true;
    if (!PareceNumero(linhas[k]))
        return false;
    return k + 1 >= n || LinhaDeTempoSRT(linhas[k + 1]) ||
           (PareceNumero(linhas[k + 1]) && k + 2 < n && LinhaDeTempoSRT(linhas[k + 2]));
}

Leitura LerSRT(const LinhasTexto& linhas, const std::function<void()>& respirar)
{
    Leitura leitura;
    const qsizetype n = linhas.size();
    qsizetype i = 0;
    leitura.linhas.reserve(n / 4 + 1);
    while (i < n) {
        const QStringView primeira = linhas[i++];
        QStringView inicio;
        QStringView fim;
        if (PareceNumero(primeira)) {
            // A file cut off after its counter has no subtitle left to keep.
            if (i >= n)
                break;
            const QStringView seguinte = linhas[i];
            if (!TemposDaLinha(seguinte, &inicio, &fim)) {
                // The counter written twice: the second one starts the block.
                if (PareceNumero(seguinte) && i + 1 < n && LinhaDeTempoSRT(linhas[i + 1]))
                    continue;
                // A number standing alone in a text, after a blank line: it
                // and the lines under it go on the row before.
                if (!leitura.linhas.isEmpty()) {
                    qsizetype tamanho = 0;
                    const qsizetype fimTexto = FimDoTexto(linhas, i, &tamanho);
                    QString& texto = leitura.linhas.last().texto;
                    texto.reserve(texto.size() + primeira.size() + 1 + tamanho);
                    Juntar(texto, linhas, i - 1, fimTexto);
                    i = fimTexto < n ? fimTexto + 1 : fimTexto;
                    continue;
                }
                // Before the first row a number still starts a block,
                // whatever the line under it holds.
                inicio = seguinte.left(12);
                fim = seguinte.mid(17, 12);
            }
            ++i;
        } else if (!TemposDaLinha(primeira, &inicio, &fim)) {
            continue;
        }
        QString texto;
        if (i < n) {
            // The text lines run to a line of blanks or the end of the file;
            // a blank first line is an empty subtitle: it ends the block
            // rather than swallowing the next block's counter and time. A
            // first line of blanks with a text line under it is text, as
            // always: files leave the upper line so to show the lower one.
            const qsizetype primeiraTexto = i++;
            if (!LinhaEmBranco(linhas[primeiraTexto]) ||
                (!linhas[primeiraTexto].isEmpty() && i < n && !LinhaEmBranco(linhas[i]) && !InicioDeBloco(linhas, i))) {
                qsizetype tamanho = linhas[primeiraTexto].size();
                const qsizetype fimTexto = FimDoTexto(linhas, i, &tamanho);
                texto.reserve(tamanho);
                Juntar(texto, linhas, primeiraTexto, fimTexto);
                // The line of blanks that ends the block is read with it.
                i = fimTexto < n ? fimTexto + 1 : fimTexto;
            }
        }
        leitura.linhas.append(LinhaLegenda{inicio.toString(), fim.toString(), std::move(texto)});
        Respirar(respirar, leitura.linhas.size());
    }
    leitura.ok = true;
    return leitura;
}

// A line the MicroDVD reader keeps out of the rows: the frame rate as the
// file's first line, or a default style.
bool LinhaDeCabecalho(QStringView linha, QStringView inicio, QStringView fim, QStringView texto, bool primeira)
{
    if (!linha.startsWith(u'{'))
        return false;
    if (inicio == u"DEFAULT")
        return true;
    return primeira && inicio == u"1" && fim == u"1" && PareceNumero(texto);
}

Leitura LerMDVD(const LinhasTexto& linhas, const std::function<void()>& respirar)
{
    Leitura leitura;
    bool primeira = true;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QStringView linha = linhas[i];
        if (LinhaEmBranco(linha))
            continue;
        // p1: the first "}" from the second character on, moved to the end
        // of a run of "}"; p2: the "}" that closes the pair after it. Both
        // 0-based here.
        qsizetype p1 = linha.indexOf(u'}', 1);
        qsizetype p2 = -1;
        if (p1 >= 0) {
            while (p1 + 1 < linha.size() && linha[p1 + 1] == u'}')
                ++p1;
            p2 = linha.indexOf(u'}', p1 + 1);
        }
        if (p2 < 0) {
            leitura.linhas.clear();
            leitura.cabecalho.clear();
            leitura.linhaFalha = int(qMin<qsizetype>(i + 1, std::numeric_limits<int>::max()));
            leitura.erro = QStringLiteral("Linha %1 sem as chaves de início e fim.").arg(i + 1);
            return leitura;
        }
        const QStringView inicio = linha.mid(1, p1 - 1);
        const QStringView fim = linha.mid(p1 + 2, p2 - p1 - 2);
        const QStringView texto = linha.mid(p2 + 1);
        if (LinhaDeCabecalho(linha, inicio, fim, texto, primeira)) {
            leitura.cabecalho.append(LinhaCabecalho{leitura.linhas.size(), linha.toString()});
        } else {
            leitura.linhas.append(LinhaLegenda{inicio.toString(), fim.toString(), texto.toString()});
            Respirar(respirar, leitura.linhas.size());
        }
        primeira = false;
    }
    leitura.ok = true;
    return leitura;
}

Leitura LerArquivo(const QString& caminho, const std::function<void()>& respirar,
                   Leitura (*ler)(const LinhasTexto&, const std::function<void()>&))
{
    const TextoArquivo texto = LerLinhasArquivo(caminho);
    if (!texto.ok) {
        Leitura falha;
        falha.erro = texto.erro;
        return falha;
    }
    if (respirar)
        respirar();
    return ler(texto.linhas, respirar);
}

}  // namespace

bool PareceNumero(QStringView texto)
{
    const qsizetype n = texto.size();
    // A block counter is digits alone, almost always.
    qsizetype i = 0;
    while (i < n && Algarismo(texto.utf16()[i]))
        ++i;
    if (i == n)
        return n > 0;
    i = 0;
    while (i < n && Branco(texto[i]))
        ++i;
    if (i < n && (texto[i] == u'+' || texto[i] == u'-'))
        ++i;
    qsizetype digitos = 0;
    bool separador = false;
    for (; i < n; ++i) {
        const QChar c = texto[i];
        if (EhDigito(c)) {
            ++digitos;
        } else if ((c == u'.' || c == u',') && !separador) {
            separador = true;
        } else {
            break;
        }
    }
    if (digitos == 0)
        return false;
    if (i < n && (texto[i] == u'e' || texto[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (texto[j] == u'+' || texto[j] == u'-'))
            ++j;
        const qsizetype inicioExpoente = j;
        while (j < n && EhDigito(texto[j]))
            ++j;
        if (j == inicioExpoente)
            return false;
        i = j;
    }
    while (i < n && Branco(texto[i]))
        ++i;
    return i == n;
}

bool LerTempoSRT(QStringView linha, QStringView* inicio, QStringView* fim)
{
    // The line as most files write it, "hh:mm:ss,mmm --> hh:mm:ss,mmm",
    // checked in its columns; any other spacing or width takes the walk.
    const char16_t* const c = linha.utf16();
    if (linha.size() >= 29 && c[12] == u' ' && c[13] == u'-' && c[14] == u'-' && c[15] == u'>' && c[16] == u' ' &&
        TempoComum(c) && TempoComum(c + 17) && (linha.size() == 29 || !Algarismo(c[29]))) {
        if (inicio)
            *inicio = linha.first(12);
        if (fim)
            *fim = linha.sliced(17, 12);
        return true;
    }
    const char16_t* const fimLinha = linha.utf16() + linha.size();
    const char16_t* const inicioDe = PularBrancos(linha.utf16(), fimLinha);
    const char16_t* const inicioAte = Tempo(inicioDe, fimLinha);
    if (!inicioAte)
        return false;
    const char16_t* p = PularBrancos(inicioAte, fimLinha);
    if (!SetaEm(p, fimLinha))
        return false;
    const char16_t* const fimDe = PularBrancos(p + 3, fimLinha);
    const char16_t* const fimAte = Tempo(fimDe, fimLinha);
    // A fourth digit of milliseconds is no time of this shape.
    if (!fimAte || (fimAte < fimLinha && Algarismo(*fimAte)))
        return false;
    if (inicio)
        *inicio = QStringView(inicioDe, inicioAte);
    if (fim)
        *fim = QStringView(fimDe, fimAte);
    return true;
}

bool LinhaDeTempoSRT(QStringView linha)
{
    return SetaNaColuna14(linha) || LerTempoSRT(linha);
}

Leitura LerLinhasSRT(const LinhasTexto& linhas, const std::function<void()>& respirar)
{
    return LerSRT(linhas, respirar);
}

Leitura LerLinhasMDVD(const LinhasTexto& linhas, const std::function<void()>& respirar)
{
    return LerMDVD(linhas, respirar);
}

Leitura LerLinhasSRT(const QStringList& linhas, const std::function<void()>& respirar)
{
    return LerSRT(VistasDe(linhas), respirar);
}

Leitura LerLinhasMDVD(const QStringList& linhas, const std::function<void()>& respirar)
{
    return LerMDVD(VistasDe(linhas), respirar);
}

Leitura LerArquivoSRT(const QString& caminho, const std::function<void()>& respirar)
{
    return LerArquivo(caminho, respirar, &LerSRT);
}

Leitura LerArquivoMDVD(const QString& caminho, const std::function<void()>& respirar)
{
    return LerArquivo(caminho, respirar, &LerMDVD);
}

}  // namespace qeltrano
