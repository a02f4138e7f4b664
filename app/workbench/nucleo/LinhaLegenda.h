#pragma once
// One subtitle as the readers give it, the grids hold it and the writer
// writes it. Kept as fields, so a text may hold any character (TAB too).
#include <QString>
#include <QStringList>

namespace qeltrano {

struct LinhaLegenda {
    QString inicio;
    QString fim;
    QString texto;   // the lines of one text joined by "|"

    bool operator==(const LinhaLegenda&) const = default;
    // The grid's three cells: start, end, text.
    QStringList Celulas() const { return {inicio, fim, texto}; }
};

// A line of a MicroDVD file that is no subtitle (the frame rate "{1}{1}25",
// a "{DEFAULT}{}..." style): never a row, never translated, written back as
// it was read, before the row it stood before.
struct LinhaCabecalho {
    qsizetype antesDaLinha = 0;   // index of the row that followed it (the row count when none did)
    QString texto;                // the line as read

    bool operator==(const LinhaCabecalho&) const = default;
};

}  // namespace qeltrano
