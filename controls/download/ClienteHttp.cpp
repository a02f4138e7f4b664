#include "controls/download/ClienteHttp.h"

#include "suite/RequisicaoHTTP.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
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

// The download's own file beside the destination, created here and by
// nobody else: O_EXCL refuses a name that exists, O_NOFOLLOW a link planted
// under it. Mode 0666 lets the user's umask decide, as for any new file.
int CriarParcial(const QFileInfo& destino, QString& caminho)
{
    const QString base = QStringLiteral("%1/.%2.").arg(destino.absolutePath(), destino.fileName().left(100));
    for (int tentativa = 0; tentativa < 16; ++tentativa) {
        caminho = base + QString::number(QRandomGenerator::system()->generate64(), 36) + QStringLiteral(".parcial");
        const int fd = ::open(QFile::encodeName(caminho).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The partial file goes whatever ends the download, unless it became the
// destination.
class ArquivoParcial {
public:
    explicit ArquivoParcial(QString caminho) : caminho_(std::move(caminho)) {}
    ~ArquivoParcial()
    {
        if (!caminho_.isEmpty() && !QFile::remove(caminho_))
            qWarning("Não foi possível apagar o arquivo parcial \"%s\".", qPrintable(caminho_));
    }
    ArquivoParcial(const ArquivoParcial&) = delete;
    ArquivoParcial& operator=(const ArquivoParcial&) = delete;
    void Manter() { caminho_.clear(); }

private:
    QString caminho_;
};

// The file being downloaded, with the control's progress callbacks. Nothing
// past the size announced reaches the disk: the first bytes beyond it end
// the transfer.
class ArquivoDestino : public orvessa::DestinoTransferencia {
public:
    ArquivoDestino(QFile& arquivo, const QString& destino, const ClienteHttp& cliente, qint64 anunciado)
        : arquivo_(arquivo), destino_(destino), cliente_(cliente), anunciado_(anunciado)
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
        if (arquivo_.write(dados, tamanho) != tamanho) {
            erro = TextoGravacao(destino_, arquivo_.errorString());
            return false;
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

    QFile& arquivo_;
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
                          .arg(destino, qt_error_string(errno));
        return 0;
    }
    ArquivoParcial parcial(caminhoParcial);
    QFile arquivo;
    if (!arquivo.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ultimoErro_ = QStringLiteral("Não foi possível criar o arquivo de destino \"%1\": %2")
                          .arg(destino, arquivo.errorString());
        ::close(fd);
        return 0;
    }

    ArquivoDestino gravador(arquivo, destino, *this, anunciado);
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
    if (completo && !arquivo.flush()) {
        ultimoErro_ = TextoGravacao(destino, arquivo.errorString());
        completo = false;
    }
    arquivo.close();
    if (!completo)
        return 0;
    // rename() replaces the name itself: a link there goes, its target stays.
    if (std::rename(QFile::encodeName(caminhoParcial).constData(),
                    QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        ultimoErro_ = TextoGravacao(destino, qt_error_string(errno));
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
