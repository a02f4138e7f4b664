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

// Skips "digits" of `minimo` to `maximo` digits from i; false when fewer.
bool Digitos(QStringView linha, qsizetype& i, qsizetype minimo, qsizetype maximo)
{
    qsizetype n = 0;
    while (i < linha.size() && n < maximo && EhDigito(linha[i])) {
        ++i;
        ++n;
    }
    return n >= minimo;
}

// One SubRip time from i on: h+:mm:ss followed by "," or "." and 1-3 digits.
bool Tempo(QStringView linha, qsizetype& i)
{
    const auto marca = [&linha, &i](QChar c) {
        if (i < linha.size() && linha[i] == c) {
            ++i;
            return true;
        }
        return false;
    };
    if (!Digitos(linha, i, 1, std::numeric_limits<qsizetype>::max()) || !marca(u':') || !Digitos(linha, i, 2, 2) ||
        !marca(u':') || !Digitos(linha, i, 2, 2))
        return false;
    if (!marca(u',') && !marca(u'.'))
        return false;
    return Digitos(linha, i, 1, 3);
}

void PularBrancos(QStringView linha, qsizetype& i)
{
    while (i < linha.size() && Branco(linha[i]))
        ++i;
}

// Appends lines [de, ate) to texto, joined by "|".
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

Leitura LerSRT(const LinhasTexto& linhas, const std::function<void()>& respirar)
{
    Leitura leitura;
    const qsizetype n = linhas.size();
    qsizetype i = 0;
    leitura.linhas.reserve(n / 4 + 1);
    while (i < n) {
        const QStringView primeira = linhas[i++];
        QStringView tempo;
        if (PareceNumero(primeira)) {
            // A file cut off after its counter has no subtitle left to keep.
            if (i >= n)
                break;
            const QStringView seguinte = linhas[i];
            if (!LinhaDeTempoSRT(seguinte)) {
                // The counter written twice: the second one starts the block.
                if (PareceNumero(seguinte) && i + 1 < n && LinhaDeTempoSRT(linhas[i + 1]))
                    continue;
                // A number standing alone in a text, after a blank line: it
                // and the lines under it go on the row before.
                if (!leitura.linhas.isEmpty()) {
                    qsizetype tamanho = 0;
                    const qsizetype fim = FimDoTexto(linhas, i, &tamanho);
                    QString& texto = leitura.linhas.last().texto;
                    texto.reserve(texto.size() + primeira.size() + 1 + tamanho);
                    Juntar(texto, linhas, i - 1, fim);
                    i = fim < n ? fim + 1 : fim;
                    continue;
                }
            }
            // Before the first row a number still starts a block, whatever
            // the line under it holds.
            tempo = linhas[i++];
        } else if (LinhaDeTempoSRT(primeira)) {
            tempo = primeira;
        } else {
            continue;
        }
        QString texto;
        if (i < n) {
            // The text lines run to a line of blanks or the end of the file;
            // a blank first line is an empty subtitle: it ends the block
            // rather than swallowing the next block's counter and time.
            const qsizetype primeiraTexto = i++;
            if (!LinhaEmBranco(linhas[primeiraTexto])) {
                qsizetype tamanho = linhas[primeiraTexto].size();
                const qsizetype fimTexto = FimDoTexto(linhas, i, &tamanho);
                texto.reserve(tamanho);
                Juntar(texto, linhas, primeiraTexto, fimTexto);
                // The line of blanks that ends the block is read with it.
                i = fimTexto < n ? fimTexto + 1 : fimTexto;
            }
        }
        QStringView inicio;
        QStringView fim;
        if (!LerTempoSRT(tempo, &inicio, &fim)) {
            // A line taken for a time line by its arrow alone keeps the
            // columns where the times stand.
            inicio = tempo.left(12);
            fim = tempo.mid(17, 12);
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
    qsizetype i = 0;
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
    qsizetype i = 0;
    PularBrancos(linha, i);
    const qsizetype inicioDe = i;
    if (!Tempo(linha, i))
        return false;
    const qsizetype inicioAte = i;
    PularBrancos(linha, i);
    if (linha.mid(i, 3) != u"-->")
        return false;
    i += 3;
    PularBrancos(linha, i);
    const qsizetype fimDe = i;
    // A fourth digit of milliseconds is no time of this shape.
    if (!Tempo(linha, i) || (i < linha.size() && EhDigito(linha[i])))
        return false;
    if (inicio)
        *inicio = linha.sliced(inicioDe, inicioAte - inicioDe);
    if (fim)
        *fim = linha.sliced(fimDe, i - fimDe);
    return true;
}

bool LinhaDeTempoSRT(QStringView linha)
{
    return linha.mid(13, 3) == u"-->" || LerTempoSRT(linha);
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
