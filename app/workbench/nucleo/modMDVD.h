#pragma once
// The SubRip and MicroDVD readers: rows of start, end and text, the lines
// of one text joined by "|"; a MicroDVD file's header lines apart.
#include "app/workbench/nucleo/Exporta.h"
#include "app/workbench/nucleo/LinhaLegenda.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

namespace qeltrano {

struct Leitura {
    bool ok = false;
    QList<LinhaLegenda> linhas;
    // MicroDVD lines that are no subtitle, in file order (the writer puts
    // them back); always empty for SubRip.
    QList<LinhaCabecalho> cabecalho;
    // 1-based number of the MicroDVD line that lacks its braces (0 otherwise).
    int linhaFalha = 0;
    QString erro;   // why the file could not be read
};

// `respirar` lets the window process its events; it is called every few
// hundred rows, not every row.
NUCLEO_EXPORT Leitura LerArquivoSRT(const QString& caminho, const std::function<void()>& respirar = {});
NUCLEO_EXPORT Leitura LerArquivoMDVD(const QString& caminho, const std::function<void()>& respirar = {});

// The same over lines already decoded, so an open reads the file once.
// SubRip: a counter line starts a block, and so does a time line met
// where a counter is awaited (many tools write no counters). A line of
// blanks ends a block as an empty line does. Where a block is awaited, a
// number is the counter when a time line follows it; a number followed by
// another counter and its time line is the same counter written twice and
// is dropped; any other number after a row (a "1984" standing alone in a
// text) is more text of that row. After the time line, the first line is
// text whatever it holds.
// MicroDVD: start is the first "{...}", end the pair right after it, text
// all the rest (style codes and other braces included). A first line
// "{1}{1}<number>" (the frame rate) and "{DEFAULT}{...}" lines go to
// `cabecalho`, not to the rows.
NUCLEO_EXPORT Leitura LerLinhasSRT(const QList<QStringView>& linhas, const std::function<void()>& respirar = {});
NUCLEO_EXPORT Leitura LerLinhasMDVD(const QList<QStringView>& linhas, const std::function<void()>& respirar = {});
NUCLEO_EXPORT Leitura LerLinhasSRT(const QStringList& linhas, const std::function<void()>& respirar = {});
NUCLEO_EXPORT Leitura LerLinhasMDVD(const QStringList& linhas, const std::function<void()>& respirar = {});

// A SubRip time line, known by its shape around the arrow: hours of one or
// more digits, two-digit minutes and seconds, one to three digits of
// milliseconds after "," or ".", any blanks around "-->", and whatever
// follows the end time (position coordinates) left out of it. `inicio` and
// `fim` get the two times as found.
NUCLEO_EXPORT bool LerTempoSRT(QStringView linha, QStringView* inicio = nullptr, QStringView* fim = nullptr);

// What detection and the reader take for a time line: the shape above, or
// "-->" at position 14 (1-based) as files have always been recognised.
NUCLEO_EXPORT bool LinhaDeTempoSRT(QStringView linha);

// A block counter: optional blanks, an optional sign, digits with at most
// one decimal separator, an optional exponent, optional blanks.
NUCLEO_EXPORT bool PareceNumero(QStringView texto);

}  // namespace qeltrano
