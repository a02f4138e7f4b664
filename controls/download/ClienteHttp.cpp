#include "controls/download/ClienteHttp.h"

#include "platform/ArquivoAbandonado.h"
#include "platform/ErroSistema.h"
#include "suite/RequisicaoHTTP.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrane {

namespace {

constexpr int kMaximoRedirecionamentos = 10;

QString TextoStatus(const orvessa::ResultadoTransferencia& r)
{
    const QString razao = r.razao.trimmed();
    return razao.isEmpty()
               ? QStringLiteral("O servidor respondeu com o status HTTP %1.").arg(r.status)
               : QStringLiteral("O servidor respondeu com o status HTTP %1 (%2).").arg(r.status).arg(razao);
}

QString TextoGravacao(const QString& destino, const QString& motivo)
{
    return QStringLiteral("Não foi possível gravar o arquivo de destino \"%1\": %2").arg(destino, motivo);
}

// The partial files of a destination: ".<name>.<random>.parcial" beside it.
QString PrefixoParcial(const QFileInfo& destino)
{
    return QStringLiteral(".%1.").arg(destino.fileName().left(100));
}

bool MesmoArquivo(int fd, const QString& caminho)
{
    struct stat aberto {}, nomeado {};
    return ::fstat(fd, &aberto) == 0 && ::lstat(QFile::encodeName(caminho).constData(), &nomeado) == 0
           && aberto.st_dev == nomeado.st_dev && aberto.st_ino == nomeado.st_ino;
}

// The download's own file beside the destination, created here and by
// nobody else: O_EXCL refuses a name that exists, O_NOFOLLOW a link planted
// under it. Mode 0666 lets the user's umask decide, as for any new file.
// It is locked for the whole download, which is how others tell a live
// partial file from one a killed download left; one removed as stale in
// the moment before its lock is made again under a new name.
int CriarParcial(const QFileInfo& destino, QString& caminho)
{
    const QString base = destino.absolutePath() + QLatin1Char('/') + PrefixoParcial(destino);
    for (int tentativa = 0; tentativa < 16; ++tentativa) {
        caminho = base + QString::number(QRandomGenerator::system()->generate64(), 36) + QStringLiteral(".parcial");
        const int fd = ::open(QFile::encodeName(caminho).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return -1;
        // Where the file system keeps no locks, no other download can take
        // a lock to remove this file either.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        if (MesmoArquivo(fd, caminho))
            return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// Partial files of this destination that no download holds (their
// download was killed) go; a live one, this download's own included, is
// held by its lock.
void RemoverParciaisAbandonados(const QFileInfo& destino)
{
    static const QRegularExpression sufixo(QStringLiteral("^[0-9a-z]{1,13}\\.parcial$"));
    plataforma::RemoverArquivosAbandonados(destino.absoluteDir(), PrefixoParcial(destino), sufixo, "CDownload");
}

// The partial file, open and locked: it goes whatever ends the download,
// unless it became the destination, and its lock is held until then.
class ArquivoParcial {
public:
    ArquivoParcial(int fd, QString caminho) : fd_(fd), caminho_(std::move(caminho)) {}
    ~ArquivoParcial()
    {
        if (!caminho_.isEmpty() && ::unlink(QFile::encodeName(caminho_).constData()) != 0)
            qWarning("Não foi possível apagar o arquivo parcial \"%s\".", qPrintable(caminho_));
        ::close(fd_);
    }
    ArquivoParcial(const ArquivoParcial&) = delete;
    ArquivoParcial& operator=(const ArquivoParcial&) = delete;
    int Descritor() const { return fd_; }
    void Manter() { caminho_.clear(); }

private:
    int fd_;
    QString caminho_;
};

// The file being downloaded, with the control's progress callbacks. Nothing
// past the size announced reaches the disk: the first bytes beyond it end
// the transfer.
class ArquivoDestino : public orvessa::DestinoTransferencia {
public:
    ArquivoDestino(int fd, const QString& destino, const ClienteHttp& cliente, qint64 anunciado)
        : fd_(fd), destino_(destino), cliente_(cliente), anunciado_(anunciado)
    {
        relogio_.start();
    }

    qint64 Escritos() const { return escritos_; }

    bool Gravar(const char* dados, qint64 tamanho, QString& erro) override
    {
        const qint64 limite = Limite();
        if (limite > 0 && escritos_ + tamanho > limite) {
            erro = QStringLiteral("O servidor enviou mais que os %1 bytes anunciados.").arg(limite);
            return false;
        }
        // Straight to the file, so a failure's errno is the write's own.
        for (qint64 feito = 0; feito < tamanho;) {
            const ssize_t n = ::write(fd_, dados + feito, size_t(tamanho - feito));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                erro = TextoGravacao(destino_, plataforma::TextoErroSistema(n < 0 ? errno : ENOSPC));
                return false;
            }
            feito += n;
        }
        escritos_ += tamanho;
        return true;
    }

    void Progresso(qint64 chegados, qint64 total) override
    {
        if (total > 0)
            totalResposta_ = total;
        if (total > 0 && cliente_.PercentDone) {
            const int percentual = int(qMin<qint64>(100, chegados * 100 / total));
            if (percentual != ultimoPercentual_) {
                ultimoPercentual_ = percentual;
                cliente_.PercentDone(percentual);
            }
        }
        if (cliente_.ReceiveRate) {
            const qint64 ms = qMax<qint64>(1, relogio_.elapsed());
            cliente_.ReceiveRate(chegados, chegados * 1000 / ms);
        }
    }

private:
    // The smaller of the sizes announced, by the HEAD and by the answer
    // itself; 0 when neither is known.
    qint64 Limite() const
    {
        if (anunciado_ > 0 && totalResposta_ > 0)
            return qMin(anunciado_, totalResposta_);
        return qMax(anunciado_, totalResposta_);
    }

    const int fd_;
    const QString destino_;
    const ClienteHttp& cliente_;
    const qint64 anunciado_;
    qint64 totalResposta_ = 0;
    qint64 escritos_ = 0;
    QElapsedTimer relogio_;
    int ultimoPercentual_ = -1;
};

}  // namespace

QString RespostaHttp::Cabecalho(const QByteArray& nome) const
{
    return QString::fromLatin1(cabecalhos.value(nome.toLower())).trimmed();
}

ClienteHttp::ClienteHttp() = default;
ClienteHttp::~ClienteHttp() = default;

bool ClienteHttp::Preparar(const QString& url, QUrl& destino)
{
    redirecionado_ = false;
    urlFinal_.clear();
    ultimoErro_.clear();
    const QString texto = url.trimmed();
    if (texto.isEmpty()) {
        ultimoErro_ = QStringLiteral("Nenhum endereço foi informado.");
        return false;
    }
    destino = QUrl(texto, QUrl::TolerantMode);
    if (!destino.isValid() || destino.host().isEmpty()) {
        ultimoErro_ = QStringLiteral("Endereço inválido: %1").arg(texto);
        return false;
    }
    // Only HTTPS reaches another host: an installer fetched in the clear
    // could be anyone's.
    if (!orvessa::EnderecoPermitido(destino)) {
        ultimoErro_ = QStringLiteral("Endereço recusado: somente endereços HTTPS são aceitos (%1).").arg(texto);
        return false;
    }
    // Aborted before it starts: nothing is sent.
    if (AbortCheck && AbortCheck()) {
        ultimoErro_ = QStringLiteral("A operação foi interrompida.");
        return false;
    }
    return true;
}

orvessa::PedidoTransferencia ClienteHttp::Pedido(const QByteArray& metodo, const QUrl& url) const
{
    orvessa::PedidoTransferencia pedido;
    pedido.metodo = metodo;
    pedido.endereco = url;
    pedido.cabecalhos.append({QByteArrayLiteral("User-Agent"), QByteArrayLiteral("Mozilla/5.0 (compatible; Kestrane)")});
    if (!ManterConexao)
        pedido.cabecalhos.append({QByteArrayLiteral("Connection"), QByteArrayLiteral("close")});
    return pedido;
}

// The limit is on silence, not on the whole: a large download may take
// long while it keeps moving.
orvessa::LimitesTransferencia ClienteHttp::Limites(bool seguir) const
{
    orvessa::LimitesTransferencia limites;
    limites.prazoMs = 0;
    limites.estagnacaoMs = qMax(1, TempoLimiteSegundos) * 1000;
    limites.redirecionamentos = seguir && SeguirRedirecionamentos ? kMaximoRedirecionamentos : 0;
    limites.parar = AbortCheck;
    return limites;
}

void ClienteHttp::AnotarFalha(const orvessa::ResultadoTransferencia& r)
{
    using orvessa::FimTransferencia;
    switch (r.fim) {
    case FimTransferencia::Interrompida:
        ultimoErro_ = QStringLiteral("A operação foi interrompida.");
        break;
    case FimTransferencia::TempoEsgotado:
        ultimoErro_ = r.erro;
        break;
    case FimTransferencia::Estagnada:
        ultimoErro_ = QStringLiteral("Tempo limite de %1 s esgotado sem resposta do servidor.").arg(TempoLimiteSegundos);
        break;
    case FimTransferencia::EnderecoRecusado:
        ultimoErro_ = QStringLiteral("Redirecionamento recusado: somente endereços HTTPS são aceitos (%1).")
                          .arg(r.enderecoFinal.toDisplayString(QUrl::RemoveUserInfo));
        break;
    case FimTransferencia::Concluida:
        ultimoErro_ = TextoStatus(r);
        break;
    default:
        ultimoErro_ = r.erro;
    }
}

bool ClienteHttp::SaltoRecusado(const QString& origem, const QUrl& destino)
{
    if (origem.isEmpty() || orvessa::SaltoPermitido(QUrl(origem.trimmed(), QUrl::TolerantMode), destino))
        return false;
    urlFinal_ = destino.toString();
    ultimoErro_ = QStringLiteral("Redirecionamento recusado: somente endereços HTTPS são aceitos (%1).")
                      .arg(destino.toDisplayString(QUrl::RemoveUserInfo));
    return true;
}

std::optional<RespostaHttp> ClienteHttp::Head(const QString& url, const QString& origem)
{
    QUrl destino;
    if (!Preparar(url, destino) || SaltoRecusado(origem, destino))
        return std::nullopt;
    const orvessa::ResultadoTransferencia r = orvessa::Transferir(Pedido("HEAD", destino), Limites(false));
    urlFinal_ = r.enderecoFinal.toString();
    if (!r.Concluida()) {
        AnotarFalha(r);
        return std::nullopt;
    }
    RespostaHttp resposta;
    resposta.status = r.status;
    for (const auto& [nome, valor] : r.cabecalhos)
        resposta.cabecalhos.insert(nome.toLower(), valor);
    return resposta;
}

int ClienteHttp::Download(const QString& url, const QString& destino, qint64 anunciado)
{
    QUrl endereco;
    if (!Preparar(url, endereco))
        return 0;
    if (destino.trimmed().isEmpty()) {
        ultimoErro_ = QStringLiteral("Não foi possível criar o arquivo de destino: nenhum arquivo foi informado.");
        return 0;
    }
    const QFileInfo info(destino);
    QString caminhoParcial;
    const int fd = CriarParcial(info, caminhoParcial);
    if (fd < 0) {
        ultimoErro_ = QStringLiteral("Não foi possível criar o arquivo de destino \"%1\": %2")
                          .arg(destino, plataforma::TextoErroSistema(errno));
        return 0;
    }
    ArquivoParcial parcial(fd, caminhoParcial);
    RemoverParciaisAbandonados(info);

    ArquivoDestino gravador(fd, destino, *this, anunciado);
    const orvessa::ResultadoTransferencia r = orvessa::Transferir(Pedido("GET", endereco), Limites(true), &gravador);
    urlFinal_ = r.enderecoFinal.toString();
    redirecionado_ = r.redirecionamentos > 0;
    bool completo = r.Sucesso();
    if (!completo)
        AnotarFalha(r);
    // Ended early without saying its length: no more complete than one cut
    // short of it. An empty body keeps its own report.
    if (completo && anunciado > 0 && gravador.Escritos() > 0 && gravador.Escritos() != anunciado) {
        ultimoErro_ = QStringLiteral("O arquivo recebido tem %1 bytes; o servidor anunciou %2.")
                          .arg(gravador.Escritos())
                          .arg(anunciado);
        completo = false;
    }
    if (!completo)
        return 0;
    // rename() replaces the name itself: a link there goes, its target
    // stays. The lock is held until the name has moved on.
    if (std::rename(QFile::encodeName(caminhoParcial).constData(),
                    QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        ultimoErro_ = TextoGravacao(destino, plataforma::TextoErroSistema(errno));
        return 0;
    }
    parcial.Manter();
    return 1;
}

QString ClienteHttp::QuickGetStr(const QString& url, const QString& origem)
{
    QUrl endereco;
    if (!Preparar(url, endereco) || SaltoRecusado(origem, endereco))
        return QString();
    orvessa::LimitesTransferencia limites = Limites(true);
    limites.tamanhoMaximo = LimiteTexto;
    limites.prazoMs = qMax(1, PrazoTextoSegundos) * 1000;
    const orvessa::ResultadoTransferencia r = orvessa::Transferir(Pedido("GET", endereco), limites);
    urlFinal_ = r.enderecoFinal.toString();
    redirecionado_ = r.redirecionamentos > 0;
    if (!r.Sucesso()) {
        if (r.fim == orvessa::FimTransferencia::RespostaGrande)
            ultimoErro_ = QStringLiteral("A resposta passa de %1 MB, o maior texto aceito.").arg(LimiteTexto / (1024 * 1024));
        else
            AnotarFalha(r);
        return QString();
    }
    return orvessa::DecodificarCorpoHttp(r.corpo, r.Cabecalho("Content-Type"));
}

}  // namespace kestrane
