#pragma once
// Shared test support: every test runs against its own registry, settings,
// scratch folder and files, never the user's.
#include "Capacidades.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class QProcess;

namespace apoio {

class AmbienteTeste {
public:
    // Puts QStandardPaths in test mode and points the registry hives and the
    // suite's scratch folder into a fresh temporary folder.
    AmbienteTeste();
    ~AmbienteTeste();
    QString Pasta() const { return pasta_->path(); }
    QString Caminho(const QString& nome) const { return pasta_->filePath(nome); }
    // Writes bytes to a file in the folder and returns its path.
    QString EscreverArquivo(const QString& nome, const QByteArray& conteudo) const;

private:
    std::unique_ptr<QTemporaryDir> pasta_;
};

// Starts /usr/bin/python3 with `argumentos` (a server of the benchmarks, in
// a process of its own so its buffers are not counted as ours) and waits
// for its line "port N"; false when it does not come within 15 s. With
// `juntarErros` its error output (a server's request log) goes to the same
// pipe, which is read no further, instead of to ours.
bool IniciarServidorPython(QProcess& servidor, const QStringList& argumentos, int& porta, bool juntarErros = false);

}  // namespace apoio
