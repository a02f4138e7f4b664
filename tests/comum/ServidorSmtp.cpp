/*
 * Runs the Python SMTP server as a child process and reads back the files it writes. Iniciar
 * passes the folder, the credentials and the options as arguments, then takes the port from a
 * "pronto <port>" line on the child's output. Mensagens, Bruta and the header helpers only read
 * the folder's JSON summaries and numbered .eml files. The destructor ends the child.
 */
#include "ServidorSmtp.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace apoio {

ServidorSmtp::ServidorSmtp(const QString& pasta, const QString& usuario, const QString& senha, bool resumir)
    : pasta_(pasta), usuario_(usuario), senha_(senha), resumir_(resumir)
{
    // The server writes into the folder, so it must exist first.
    QDir().mkpath(pasta_);
}

ServidorSmtp::~ServidorSmtp()
{
    if (processo_.state() == QProcess::NotRunning)
        return;
    // Closing its input is the server's cue to end; it is ours, so it may
    // be ended outright when it does not.
    processo_.closeWriteChannel();
    // Five seconds to exit on its own, then killed.
    if (!processo_.waitForFinished(5000)) {
        processo_.kill();
        processo_.waitForFinished(5000);
    }
}

bool ServidorSmtp::Iniciar(QString* erro)
{
    processo_.setProcessChannelMode(QProcess::SeparateChannels);
    QStringList argumentos{QStringLiteral(SERVIDOR_SMTP_PY), pasta_, usuario_, senha_};
    if (!resumir_)
        argumentos << QStringLiteral("sem-resumo");
    // At 0 nothing is passed and the script's own default applies.
    if (limite_ > 0)
        argumentos << QStringLiteral("limite=%1").arg(limite_);
    processo_.start(QStringLiteral("/usr/bin/python3"), argumentos);
    if (!processo_.waitForStarted(30000)) {
        if (erro)
            *erro = processo_.errorString();
        return false;
    }
    QByteArray saida;
    const QDeadlineTimer prazo(60000);
    while (!prazo.hasExpired() && processo_.state() == QProcess::Running) {
        processo_.waitForReadyRead(200);
        saida += processo_.readAllStandardOutput();
        const qsizetype i = saida.indexOf("pronto ");
        // The port is read only once its line is complete, so digits split across reads are not
        // cut: "pronto 2525\n" gives 2525.
        if (i >= 0 && saida.indexOf('\n', i) > i) {
            porta_ = saida.mid(i + 7, saida.indexOf('\n', i) - i - 7).trimmed().toInt();
            return porta_ > 0;
        }
    }
    if (erro)
        *erro = QString::fromUtf8(saida + processo_.readAllStandardError());
    return false;
}

QString ServidorSmtp::ArquivoCA() const
{
    return pasta_ + QStringLiteral("/ca.pem");
}

QList<QJsonObject> ServidorSmtp::Mensagens() const
{
    QList<QJsonObject> mensagens;
    // Sorted by name, which keeps zero-padded numbers in order.
    const QStringList arquivos = QDir(pasta_).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString& nome : arquivos) {
        QFile arquivo(pasta_ + QLatin1Char('/') + nome);
        if (arquivo.open(QIODevice::ReadOnly))
            mensagens.append(QJsonDocument::fromJson(arquivo.readAll()).object());
    }
    return mensagens;
}

QByteArray ServidorSmtp::Bruta(int indice) const
{
    // Index 0 maps to "001.eml".
    QFile arquivo(pasta_ + QStringLiteral("/%1.eml").arg(indice + 1, 3, 10, QLatin1Char('0')));
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

QString ServidorSmtp::Cabecalho(const QJsonObject& mensagem, const QString& nome)
{
    // Each header is a [name, value] pair; the first case-insensitive match wins.
    for (const QJsonValue& par : mensagem.value(QStringLiteral("cabecalhos")).toArray())
        if (par.toArray().at(0).toString().compare(nome, Qt::CaseInsensitive) == 0)
            return par.toArray().at(1).toString();
    return QString();
}

int ServidorSmtp::ContarCabecalho(const QJsonObject& mensagem, const QString& nome)
{
    int total = 0;
    for (const QJsonValue& par : mensagem.value(QStringLiteral("cabecalhos")).toArray())
        total += par.toArray().at(0).toString().compare(nome, Qt::CaseInsensitive) == 0 ? 1 : 0;
    return total;
}

}  // namespace apoio
