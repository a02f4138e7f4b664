/*
 * Builds a private per-test environment and starts helper Python servers. AmbienteTeste owns a
 * temporary folder that is removed along with everything written into it when the object is
 * destroyed. IniciarServidorPython launches a script and polls its output until the script
 * announces a port.
 */
#include "Apoio.h"

#include "platform/Registro.h"
#include "suite/UtilitariosBase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <unistd.h>

namespace apoio {

AmbienteTeste::AmbienteTeste() : pasta_(std::make_unique<QTemporaryDir>())
{
    QStandardPaths::setTestModeEnabled(true);
    QDir(pasta_->path()).mkpath(QStringLiteral("hkcu"));
    QDir(pasta_->path()).mkpath(QStringLiteral("hklm"));
    // The scratch folder is created here, before DefinirDiretorioTemporario points the suite at
    // it.
    QDir(pasta_->path()).mkpath(QStringLiteral("temp"));
    plataforma::Registro::DefinirRaizes(Caminho(QStringLiteral("hkcu")), Caminho(QStringLiteral("hklm")));
    orvessa::DefinirDiretorioTemporario(Caminho(QStringLiteral("temp")));
}

AmbienteTeste::~AmbienteTeste() = default;

QString AmbienteTeste::EscreverArquivo(const QString& nome, const QByteArray& conteudo) const
{
    const QString caminho = Caminho(nome);
    QFile arquivo(caminho);
    // The path is returned whether or not the open succeeded.
    if (arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        arquivo.write(conteudo);
    return caminho;
}

bool IniciarServidorPython(QProcess& servidor, const QStringList& argumentos, int& porta, bool juntarErros)
{
    servidor.setProcessChannelMode(juntarErros ? QProcess::MergedChannels : QProcess::ForwardedErrorChannel);
    servidor.start(QStringLiteral("/usr/bin/python3"), argumentos);
    if (!servidor.waitForStarted(10000))
        return false;
    // Output accumulates across reads, so a "port N" line split between two reads still matches.
    // Each pass waits at most 500 ms, and the loop ends after 15 s in total.
    QByteArray saida;
    QElapsedTimer espera;
    espera.start();
    static const QRegularExpression linha(QStringLiteral("port (\\d+)"));
    while (espera.elapsed() < 15000) {
        servidor.waitForReadyRead(500);
        saida += servidor.readAll();
        const auto m = linha.match(QString::fromLatin1(saida));
        if (m.hasMatch()) {
            porta = m.captured(1).toInt();
            return true;
        }
    }
    return false;
}

}  // namespace apoio
