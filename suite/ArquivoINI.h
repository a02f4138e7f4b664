#pragma once
// Profile (ini) files as Windows programs share them: read, changed and
// replaced whole under the file's lock. Needs no widgets;
// orvessa::Utilitarios forwards its ini members here.
#include "suite/Exporta.h"

#include <QString>
#include <functional>

namespace orvessa {

namespace ini {
struct Arquivo;
// For tests: called with each step of a write that replaces a file ("novo":
// the new file made beside it; "reservado", "escrito": rewriting in place,
// space reserved, new bytes written before the cut), so a test can stop a
// writer there.
ORVESSA_EXPORT void DefinirObservadorEtapas(std::function<void(const char* etapa)> observador);
}

// A profile file's content while AlterarINI holds the file: read and changed
// with the rules of LerINI, GravarINI and RemoverSecaoINI.
class ORVESSA_EXPORT ConteudoINI {
public:
    explicit ConteudoINI(ini::Arquivo& arquivo) : arquivo_(arquivo) {}

    QString Ler(const QString& secao, const QString& chave) const;
    // False, with the reason in Motivo(), for a name that would change the
    // file's structure or a value that cannot be one line.
    bool Gravar(const QString& secao, const QString& chave, const QString& valor);
    void RemoverSecao(const QString& secao);

    bool Alterado() const { return alterado_; }
    const QString& Motivo() const { return motivo_; }

private:
    ini::Arquivo& arquivo_;
    bool alterado_ = false;
    QString motivo_;
};

// Windows profile (ini) rules: sections and keys found without regard to
// case, names written literally, the rest of the file kept. LerINI gives ""
// for what is absent. GravarINI answers whether the value reached the file;
// when it did not, the reason (naming the file) goes to qWarning. Every
// value reads back as written: one with blanks at either end or enclosing
// quotes is written in double quotes; one with a line break is refused.
ORVESSA_EXPORT QString LerINI(const QString& arquivo, const QString& secao, const QString& chave);
ORVESSA_EXPORT bool GravarINI(const QString& arquivo, const QString& secao, const QString& chave,
                              const QString& valor);

// Removes every section of that name with its keys, the rest of the file
// kept; a missing file or section is left as it is. False, with the reason
// in the log, when the file could not be read or written.
ORVESSA_EXPORT bool RemoverSecaoINI(const QString& arquivo, const QString& secao);

// Several changes as one: reads the file, lets `alteracao` change it and
// replaces it once, holding the file's lock throughout, so writers of other
// threads and processes never interleave (LerINI waits for them). Nothing
// is written when `alteracao` answers false or changes nothing; on a
// missing file it may run twice, the second time on what the lock found.
// The answer says whether the change reached the file; why not goes to
// qWarning. Every write keeps the file's mode and owner and leaves the old
// content or the new one whole, whatever fails or stops it: a new file is
// renamed over the old one, and only where the folder refuses new files for
// lack of permission is a writable file rewritten in place, its space
// reserved first.
ORVESSA_EXPORT bool AlterarINI(const QString& arquivo, const std::function<bool(ConteudoINI&)>& alteracao);

}  // namespace orvessa
