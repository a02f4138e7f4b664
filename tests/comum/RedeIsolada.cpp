/*
 * Runs a test function again inside a fresh Linux network or mount namespace through unshare, and
 * reports the inner run back. The outer run calls RodarNaRedeIsolada or RodarNaMontagemIsolada.
 * These launch this same program for the current function with an environment variable set. The
 * inner run detects the variable through DentroDa... and then either prepares its loopback with
 * PrepararRedeIsolada or mounts a Tmpfs. Timeouts, failures and skips inside come back as an
 * ExecucaoIsolada, which the outer run turns into its own outcome.
 */
#include "RedeIsolada.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QNetworkInterface>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace apoio {

namespace {

const char kVariavel[] = "APOIO_REDE_ISOLADA";
const char kVariavelMontagem[] = "APOIO_MONTAGEM_ISOLADA";
// Address given to the lo:1 alias inside the network namespace.
const char kExterno[] = "192.0.2.1";

// Reads the interface flags and writes them back with IFF_UP added, so the other flags are kept.
// On any ioctl failure, motivo gets the interface name and the errno text.
bool Subir(int s, const char* nome, QString& motivo)
{
    ifreq pedido{};
    // Copying at most IFNAMSIZ-1 bytes leaves the last byte of the zeroed ifreq as the terminator.
    std::strncpy(pedido.ifr_name, nome, IFNAMSIZ - 1);
    bool ok = ioctl(s, SIOCGIFFLAGS, &pedido) == 0;
    if (ok) {
        pedido.ifr_flags = short(pedido.ifr_flags | IFF_UP);
        ok = ioctl(s, SIOCSIFFLAGS, &pedido) == 0;
    }
    if (!ok) {
        motivo = QStringLiteral("não foi possível ligar %1: %2").arg(QLatin1String(nome), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

}  // namespace

QHostAddress EnderecoExterno()
{
    return QHostAddress(QString::fromLatin1(kExterno));
}

bool DentroDaRedeIsolada()
{
    return qEnvironmentVariableIsSet(kVariavel);
}

bool PrepararRedeIsolada(QString& motivo)
{
    // Once set up, later calls in the same inner process return true without touching the
    // interfaces again.
    static bool pronta = false;
    if (pronta)
        return true;
    // The point of the namespace: no way out of it. Checked before anything
    // is changed, so a run outside one never touches the machine's lo.
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (!(i.flags() & QNetworkInterface::IsLoopBack)) {
            motivo = QStringLiteral("a rede isolada tem a interface %1").arg(i.name());
            return false;
        }
    }
    // Plain ioctls rather than ip(8): nothing beyond the C library needed.
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) {
        motivo = QStringLiteral("sem socket para configurar a rede isolada");
        return false;
    }
    bool ok = Subir(s, "lo", motivo);
    if (ok) {
        ifreq pedido{};
        // The alias label lo:1 makes SIOCSIFADDR add kExterno as an extra address on lo, leaving
        // lo's own address in place.
        std::strncpy(pedido.ifr_name, "lo:1", IFNAMSIZ - 1);
        auto* endereco = reinterpret_cast<sockaddr_in*>(&pedido.ifr_addr);
        endereco->sin_family = AF_INET;
        inet_pton(AF_INET, kExterno, &endereco->sin_addr);
        if (ioctl(s, SIOCSIFADDR, &pedido) != 0) {
            motivo = QStringLiteral("não foi possível pôr %1 em lo: %2")
                         .arg(QLatin1String(kExterno), QString::fromLocal8Bit(std::strerror(errno)));
            ok = false;
        } else {
            ok = Subir(s, "lo:1", motivo);
        }
    }
    // The socket is closed on every path before the result is checked.
    close(s);
    if (!ok)
        return false;
    pronta = true;
    return true;
}

namespace {

// Runs the current test function (and data row) again under `unshare
// <opcao>`, with `variavel` set so the run knows it is inside.
ExecucaoIsolada RodarIsolado(const QString& opcao, const char* variavel)
{
    ExecucaoIsolada r;
    // Without root, a skip reason is returned instead of a failure.
    if (geteuid() != 0) {
        r.motivoPulo = QStringLiteral("precisa de root para unshare %1").arg(opcao);
        return r;
    }
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty()) {
        r.motivoPulo = QStringLiteral("unshare não encontrado");
        return r;
    }
    // Each unshare option is probed once per process by running `unshare <opcao> true`. An empty
    // string records success. Anything else is the stderr reason, reused for every later skip.
    static QHash<QString, QString> indisponiveis;
    if (!indisponiveis.contains(opcao)) {
        QProcess teste;
        teste.start(unshare, {opcao, QStringLiteral("true")});
        const bool ok = teste.waitForFinished(10000) && teste.exitStatus() == QProcess::NormalExit && teste.exitCode() == 0;
        indisponiveis.insert(opcao, ok ? QString()
                                       : QStringLiteral("unshare %1 indisponível: %2")
                                             .arg(opcao, QString::fromLocal8Bit(teste.readAllStandardError()).trimmed()));
    }
    if (!indisponiveis.value(opcao).isEmpty()) {
        r.motivoPulo = indisponiveis.value(opcao);
        return r;
    }

    // The child gets "function" or "function:row" as its argument, so QTest runs only that
    // function and data row.
    QString funcao = QString::fromLatin1(QTest::currentTestFunction());
    if (const char* linha = QTest::currentDataTag(); linha && *linha)
        funcao += QLatin1Char(':') + QString::fromUtf8(linha);
    QProcess filho;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QString::fromLatin1(variavel), QStringLiteral("1"));
    filho.setProcessEnvironment(ambiente);
    filho.setProcessChannelMode(QProcess::MergedChannels);
    // With merged channels, the inner output is collected as one text for the failure message. The
    // null stdin keeps the child from waiting on input.
    filho.setStandardInputFile(QProcess::nullDevice());
    filho.start(unshare, {opcao, QStringLiteral("--"), QCoreApplication::applicationFilePath(), funcao});
    // After 100 s the child is killed, and the result stays unsuccessful with the partial output.
    if (!filho.waitForFinished(100000)) {
        filho.kill();
        filho.waitForFinished(5000);
        r.saida = QStringLiteral("a execução isolada não terminou em 100 s:\n") + QString::fromLocal8Bit(filho.readAll());
        return r;
    }
    r.saida = QString::fromLocal8Bit(filho.readAll());
    r.sucesso = filho.exitStatus() == QProcess::NormalExit && filho.exitCode() == 0;
    // A skip inside (no address could be set) is a skip here too.
    const QRegularExpressionMatch pulo = QRegularExpression(QStringLiteral("^SKIP\\s*:.*$"), QRegularExpression::MultilineOption)
                                             .match(r.saida);
    if (r.sucesso && pulo.hasMatch())
        r.motivoPulo = pulo.captured(0);
    return r;
}

}  // namespace

ExecucaoIsolada RodarNaRedeIsolada()
{
    return RodarIsolado(QStringLiteral("--net"), kVariavel);
}

bool DentroDaMontagemIsolada()
{
    return qEnvironmentVariableIsSet(kVariavelMontagem);
}

ExecucaoIsolada RodarNaMontagemIsolada()
{
    // unshare makes the new mounts private: nothing reaches the machine's.
    return RodarIsolado(QStringLiteral("--mount"), kVariavelMontagem);
}

Tmpfs::Tmpfs(const QString& pasta, qint64 bytes, qint64 inodes) : pasta_(pasta)
{
    // A mount made outside would stay on the machine.
    if (!DentroDaMontagemIsolada()) {
        // Outside the mount namespace nothing is mounted; motivo_ gets the reason, so Montado() is
        // false.
        motivo_ = QStringLiteral("um tmpfs só é montado dentro da montagem isolada");
        return;
    }
    if (!QDir().mkpath(pasta)) {
        motivo_ = QStringLiteral("não foi possível criar %1").arg(pasta);
        return;
    }
    // Example: bytes 65536 with inodes 0 gives "size=65536,mode=0700", and inodes 10 appends
    // ",nr_inodes=10".
    QByteArray opcoes = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (inodes > 0)
        opcoes += ",nr_inodes=" + QByteArray::number(inodes);
    if (::mount("tmpfs", QFile::encodeName(pasta).constData(), "tmpfs", 0, opcoes.constData()) != 0)
        motivo_ = QStringLiteral("não foi possível montar um tmpfs em %1: %2")
                      .arg(pasta, QString::fromLocal8Bit(std::strerror(errno)));
}

// Unmounted before the run's scratch folder goes, which then goes whole.
Tmpfs::~Tmpfs()
{
    // MNT_DETACH unmounts lazily, so a file still open in the tmpfs does not block the unmount. A
    // failure only logs a warning.
    if (Montado() && ::umount2(QFile::encodeName(pasta_).constData(), MNT_DETACH) != 0)
        qWarning("não foi possível desmontar %s: %s", qPrintable(pasta_), std::strerror(errno));
}

}  // namespace apoio
