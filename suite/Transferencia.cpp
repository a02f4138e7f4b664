#include "suite/Transferencia.h"

#include "suite/Curl.h"
#include "suite/RequisicaoHTTP.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QSocketNotifier>
#include <QTimer>

#include <curl/curl.h>
#include <sys/ioctl.h>
#include <zlib.h>

#include <map>
#include <memory>
#include <vector>

namespace orvessa {

namespace {

// libcurl's largest read: few calls per megabyte on a fast link.
constexpr long kBufferDownload = 512 * 1024;
constexpr long kBufferTexto = 64 * 1024;
// Bytes gathered before they go to a destination: a few large writes
// instead of one per read. Past it the transfer pauses until the
// destination has taken them, so this is also the bound on what waits.
constexpr qint64 kLoteEscrita = 1024 * 1024;
// A redirect's own body is read (and dropped) up to this, so its
// connection can serve the next hop; a larger one closes it.
constexpr qint64 kDescarteRedirecionamento = 64 * 1024;
// How often a running transfer asks its stop condition.
constexpr int kIntervaloParadaMs = 10;
// With no deadline given, a transfer still ends: an answer kept in memory
// after 10 minutes, one written to a destination after a day.
constexpr int kTetoSemDestinoMs = 10 * 60 * 1000;
constexpr int kTetoComDestinoMs = 24 * 60 * 60 * 1000;

// The connections, names and TLS sessions of one thread, kept between its
// requests: a run of a thousand rows goes over one connection and one
// handshake. Only this thread's transfers use it, so it needs no lock.
class CompartilhadoThread {
public:
    CompartilhadoThread()
    {
        IniciarCurl();
        h_ = curl_share_init();
        if (h_) {
            curl_share_setopt(h_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
            curl_share_setopt(h_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
            curl_share_setopt(h_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        }
    }
    ~CompartilhadoThread()
    {
        if (h_)
            curl_share_cleanup(h_);
    }
    CompartilhadoThread(const CompartilhadoThread&) = delete;
    CompartilhadoThread& operator=(const CompartilhadoThread&) = delete;
    CURLSH* Handle() const { return h_; }

private:
    CURLSH* h_ = nullptr;
};

CURLSH* CompartilhadoDaThread()
{
    thread_local CompartilhadoThread compartilhado;
    return compartilhado.Handle();
}

QMutex& TravaAutoridade()
{
    static QMutex trava;
    return trava;
}

QByteArray& AutoridadeExtra()
{
    static QByteArray pem;
    return pem;
}

QString Segundos(int ms)
{
    return QLocale::c().toString(ms / 1000.0);
}

// Scheme, host and port, the port told by the scheme when not written.
bool MesmaOrigem(const QUrl& a, const QUrl& b)
{
    const QString esquema = a.scheme().toLower();
    const int porta = esquema == QLatin1String("https") ? 443 : 80;
    return esquema == b.scheme().toLower() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(porta) == b.port(porta);
}

bool Redirecionamento(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QString Exibir(const QUrl& url)
{
    return url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
}

// One hop: a request, its answer read under the limits, and what to do next.
struct Etapa {
    enum class Fim { Resposta, Redirecionar, Motivo };
    Fim fim = Fim::Resposta;
    FimTransferencia motivo = FimTransferencia::FalhaRede;
    QString erro;
    QUrl proximo;
};

// libcurl's multi interface on the caller's event loop: each socket it
// names gets a QSocketNotifier, its timer a QTimer, and the wait is a local
// QEventLoop. Nothing here calls into libcurl from inside one of its
// callbacks, and host code (the destination, the stop condition) runs only
// after libcurl has returned, so a handler that starts another transfer
// from a nested loop finds this one in a state it can leave.
class Execucao {
public:
    Execucao(const LimitesTransferencia& limites, DestinoTransferencia* destino, ResultadoTransferencia& r)
        : limites_(limites), destino_(destino), r_(r)
    {
        relogio_.start();
    }

    Etapa Executar(const QByteArray& metodo, const QUrl& url, const QList<QPair<QByteArray, QByteArray>>& cabecalhos,
                   const QByteArray& corpo, bool seguir);

private:
    struct Vigia {
        std::unique_ptr<QSocketNotifier> leitura;
        std::unique_ptr<QSocketNotifier> escrita;
    };

    static size_t AoCabecalho(char* dados, size_t tamanho, size_t n, void* eu);
    static size_t AoEscrever(char* dados, size_t tamanho, size_t n, void* eu);
    static int AoSoquete(CURL*, curl_socket_t s, int acao, void* eu, void*);
    static int AoTemporizar(CURLM*, long ms, void* eu);

    bool LinhaCabecalho(const QByteArray& linha);
    bool FimCabecalho();
    size_t Escrever(const char* dados, size_t n);
    void Vigiar(curl_socket_t s, int acao);
    void Agir(curl_socket_t s, int eventos);
    void Depois();
    void Entregar();
    void Encerrar(FimTransferencia motivo, const QString& erro);
    bool Parado() const { return etapa_.fim == Etapa::Fim::Motivo || encerrar_; }
    void Concluir(CURLcode codigo);
    bool Guardar(const char* dados, qint64 n);
    bool Descompactar(const char* dados, size_t n);
    void FecharDescompactador();

    const LimitesTransferencia& limites_;
    DestinoTransferencia* destino_;
    ResultadoTransferencia& r_;
    QElapsedTimer relogio_;

    // The hop under way.
    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    QEventLoop* laco_ = nullptr;
    QTimer* estagnacao_ = nullptr;
    QTimer temporizadorCurl_;
    std::map<curl_socket_t, Vigia> vigias_;
    std::vector<std::unique_ptr<QSocketNotifier>> aposentados_;
    QUrl url_;
    Etapa etapa_;
    bool seguir_ = false;
    bool cabeca_ = false;
    bool pediuFaixa_ = false;
    bool cabecalhoLido_ = false;
    bool redirecionar_ = false;
    bool encerrar_ = false;  // a status a destination does not take: the head is all we need
    bool terminado_ = false;
    bool pausado_ = false;
    bool entregando_ = false;
    bool codificado_ = false;
    bool fragmentado_ = false;
    CURLcode codigo_ = CURLE_OK;
    qint64 total_ = -1;
    qint64 descartados_ = 0;
    qint64 vistos_ = 0;
    qint64 vistosAntes_ = 0;
    qint64 avisados_ = 0;
    QList<QByteArray> comprimentos_;
    QByteArray pendente_;
    QByteArray gravando_;
    // An answer kept in memory may come compressed: it is inflated here,
    // under the cap, and must end where its stream ends.
    std::unique_ptr<z_stream> inflador_;
    bool fimFluxo_ = false;
    qint64 compactados_ = 0;
    QByteArray codificacao_;
    char erroCurl_[CURL_ERROR_SIZE] = {};
};

size_t Execucao::AoCabecalho(char* dados, size_t tamanho, size_t n, void* eu)
{
    const size_t total = tamanho * n;
    auto* e = static_cast<Execucao*>(eu);
    e->vistos_ += qint64(total);
    return e->LinhaCabecalho(QByteArray(dados, qsizetype(total))) ? total : 0;
}

size_t Execucao::AoEscrever(char* dados, size_t tamanho, size_t n, void* eu)
{
    return static_cast<Execucao*>(eu)->Escrever(dados, tamanho * n);
}

int Execucao::AoSoquete(CURL*, curl_socket_t s, int acao, void* eu, void*)
{
    static_cast<Execucao*>(eu)->Vigiar(s, acao);
    return 0;
}

int Execucao::AoTemporizar(CURLM*, long ms, void* eu)
{
    auto* e = static_cast<Execucao*>(eu);
    if (ms < 0)
        e->temporizadorCurl_.stop();
    else
        e->temporizadorCurl_.start(int(qMin<long>(ms, 24L * 3600 * 1000)));
    return 0;
}

bool Execucao::LinhaCabecalho(const QByteArray& linha)
{
    // Trailers after a chunked body are no part of the head.
    if (cabecalhoLido_)
        return true;
    if (linha.startsWith("HTTP/")) {
        // A new answer (after a 1xx, or the first): what came before is not its head.
        const QByteArray texto = linha.trimmed();
        const qsizetype espaco = texto.indexOf(' ');
        const QByteArray resto = espaco < 0 ? QByteArray() : texto.mid(espaco + 1);
        const qsizetype espaco2 = resto.indexOf(' ');
        r_.status = (espaco2 < 0 ? resto : resto.left(espaco2)).toInt();
        r_.razao = espaco2 < 0 ? QString() : QString::fromLatin1(resto.mid(espaco2 + 1)).trimmed();
        r_.cabecalhos.clear();
        comprimentos_.clear();
        codificado_ = false;
        codificacao_.clear();
        fragmentado_ = false;
        return true;
    }
    if (linha == "\r\n" || linha == "\n")
        return FimCabecalho();
    const qsizetype dois = linha.indexOf(':');
    if (dois <= 0)
        return true;
    const QByteArray nome = linha.left(dois).trimmed();
    const QByteArray valor = linha.mid(dois + 1).trimmed();
    r_.cabecalhos.append({nome, valor});
    if (nome.compare("Content-Length", Qt::CaseInsensitive) == 0) {
        for (const QByteArray& parte : valor.split(','))
            comprimentos_.append(parte.trimmed());
    } else if (nome.compare("Content-Encoding", Qt::CaseInsensitive) == 0) {
        if (valor.compare("identity", Qt::CaseInsensitive) != 0) {
            codificado_ = true;
            codificacao_ = valor.toLower();
        }
    } else if (nome.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
        fragmentado_ = true;
    }
    return true;
}

// Runs inside libcurl: it only decides and notes; false stops the transfer.
bool Execucao::FimCabecalho()
{
    if (r_.status >= 100 && r_.status < 200)
        return true;
    cabecalhoLido_ = true;
    total_ = -1;
    for (const QByteArray& valor : comprimentos_) {
        bool ok = false;
        const qint64 n = valor.toLongLong(&ok);
        if (!ok || n < 0 || (total_ >= 0 && n != total_)) {
            Encerrar(FimTransferencia::FalhaRede,
                     QStringLiteral("A resposta traz tamanhos conflitantes ou inválidos (Content-Length: %1).")
                         .arg(QString::fromLatin1(comprimentos_.join(", "))));
            return false;
        }
        total_ = n;
    }

    const QByteArray local = r_.Cabecalho("Location").trimmed();
    if (seguir_ && Redirecionamento(r_.status) && !local.isEmpty()) {
        if (r_.redirecionamentos >= limites_.redirecionamentos) {
            Encerrar(FimTransferencia::FalhaRede, QStringLiteral("Mais de %1 redirecionamentos a partir de %2.")
                                                      .arg(limites_.redirecionamentos)
                                                      .arg(Exibir(r_.enderecoFinal)));
            return false;
        }
        redirecionar_ = true;
        etapa_.proximo = url_.resolved(QUrl::fromEncoded(local, QUrl::TolerantMode));
        // A short body is read so the connection can serve the next hop.
        return cabeca_ || (total_ >= 0 && total_ <= kDescarteRedirecionamento);
    }
    if (r_.status == 206 && !pediuFaixa_) {
        Encerrar(FimTransferencia::FalhaRede,
                 QStringLiteral("O servidor mandou só uma parte da resposta (HTTP 206) a um pedido do arquivo inteiro."));
        return false;
    }
    if (destino_ && (r_.status < 200 || r_.status > 299)) {
        encerrar_ = true;
        return false;
    }
    // Only what was asked for is decoded; a download is taken as sent.
    if (!destino_ && codificado_) {
        if (codificacao_ != "gzip" && codificacao_ != "x-gzip" && codificacao_ != "deflate") {
            Encerrar(FimTransferencia::FalhaRede, QStringLiteral("A resposta veio numa codificação não pedida (%1).")
                                                      .arg(QString::fromLatin1(codificacao_)));
            return false;
        }
        inflador_ = std::make_unique<z_stream>();
        // gzip or zlib, told apart by their headers.
        if (inflateInit2(inflador_.get(), 15 + 32) != Z_OK) {
            inflador_.reset();
            Encerrar(FimTransferencia::FalhaRede, QStringLiteral("Não foi possível preparar a descompactação."));
            return false;
        }
    }
    // A HEAD answer announces a size it does not send.
    if (!destino_ && !cabeca_ && limites_.tamanhoMaximo >= 0 && total_ > limites_.tamanhoMaximo) {
        Encerrar(FimTransferencia::RespostaGrande, QStringLiteral("A resposta anuncia %1 bytes, acima do limite de %2.")
                                                       .arg(total_)
                                                       .arg(limites_.tamanhoMaximo));
        return false;
    }
    return true;
}

// Runs inside libcurl: keeps the bytes, never hands them to host code.
size_t Execucao::Escrever(const char* dados, size_t n)
{
    if (redirecionar_) {
        descartados_ += qint64(n);
        return descartados_ > kDescarteRedirecionamento ? 0 : n;
    }
    if (Parado() || !cabecalhoLido_)
        return 0;
    vistos_ += qint64(n);
    if (!destino_) {
        if (inflador_)
            return Descompactar(dados, n) ? n : 0;
        return Guardar(dados, qint64(n)) ? n : 0;
    }
    if (pendente_.size() >= kLoteEscrita) {
        // The destination has not taken the last batch yet: libcurl keeps
        // this piece and stops reading until it is resumed.
        vistos_ -= qint64(n);
        pausado_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    pendente_.append(dados, qsizetype(n));
    return n;
}

// Decoded bytes count against the cap, so a compression bomb stops there.
bool Execucao::Guardar(const char* dados, qint64 n)
{
    if (limites_.tamanhoMaximo >= 0 && r_.corpo.size() + n > limites_.tamanhoMaximo) {
        Encerrar(FimTransferencia::RespostaGrande,
                 QStringLiteral("A resposta passa de %1 bytes, o limite aceito.").arg(limites_.tamanhoMaximo));
        return false;
    }
    // Grown by doubling up to the cap, never past it: a body near its cap
    // holds no spare capacity of the same size again.
    const qint64 necessario = r_.corpo.size() + n;
    if (necessario > r_.corpo.capacity()) {
        qint64 capacidade = qMax<qint64>(necessario, 2 * r_.corpo.capacity());
        if (limites_.tamanhoMaximo >= 0)
            capacidade = qMin(capacidade, limites_.tamanhoMaximo);
        r_.corpo.reserve(qsizetype(capacidade));
    }
    r_.corpo.append(dados, qsizetype(n));
    r_.recebidos += n;
    return true;
}

bool Execucao::Descompactar(const char* dados, size_t n)
{
    compactados_ += qint64(n);
    if (fimFluxo_) {
        Encerrar(FimTransferencia::FalhaRede, QStringLiteral("A resposta traz dados depois do fim do conteúdo compactado."));
        return false;
    }
    z_stream& z = *inflador_;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados));
    z.avail_in = uInt(n);
    char saida[64 * 1024];
    // Until the input is used up and zlib holds no more output for us.
    do {
        z.next_out = reinterpret_cast<Bytef*>(saida);
        z.avail_out = sizeof saida;
        const int codigo = inflate(&z, Z_NO_FLUSH);
        if (codigo != Z_OK && codigo != Z_STREAM_END && codigo != Z_BUF_ERROR) {
            Encerrar(FimTransferencia::FalhaRede,
                     QStringLiteral("A resposta não pôde ser descompactada (%1).")
                         .arg(QString::fromLatin1(z.msg ? z.msg : "dados inválidos")));
            return false;
        }
        if (!Guardar(saida, qint64(sizeof saida - z.avail_out)))
            return false;
        fimFluxo_ = codigo == Z_STREAM_END;
        if (codigo == Z_BUF_ERROR)
            break;
    } while (!fimFluxo_ && (z.avail_in > 0 || z.avail_out == 0));
    if (fimFluxo_ && z.avail_in > 0) {
        Encerrar(FimTransferencia::FalhaRede, QStringLiteral("A resposta traz dados depois do fim do conteúdo compactado."));
        return false;
    }
    return true;
}

void Execucao::FecharDescompactador()
{
    if (inflador_)
        inflateEnd(inflador_.get());
    inflador_.reset();
    fimFluxo_ = false;
    compactados_ = 0;
}

void Execucao::Vigiar(curl_socket_t s, int acao)
{
    if (acao == CURL_POLL_REMOVE) {
        const auto it = vigias_.find(s);
        if (it == vigias_.end())
            return;
        // The notifier may be the one whose signal is running: it is only
        // switched off here and goes with the hop.
        for (std::unique_ptr<QSocketNotifier>* n : {&it->second.leitura, &it->second.escrita})
            if (*n) {
                (*n)->setEnabled(false);
                aposentados_.push_back(std::move(*n));
            }
        vigias_.erase(it);
        return;
    }
    Vigia& v = vigias_[s];
    const bool ler = acao == CURL_POLL_IN || acao == CURL_POLL_INOUT;
    const bool escrever = acao == CURL_POLL_OUT || acao == CURL_POLL_INOUT;
    if (ler && !v.leitura) {
        v.leitura = std::make_unique<QSocketNotifier>(qintptr(s), QSocketNotifier::Read);
        QObject::connect(v.leitura.get(), &QSocketNotifier::activated, v.leitura.get(),
                         [this, s] { Agir(s, CURL_CSELECT_IN); });
    }
    if (escrever && !v.escrita) {
        v.escrita = std::make_unique<QSocketNotifier>(qintptr(s), QSocketNotifier::Write);
        QObject::connect(v.escrita.get(), &QSocketNotifier::activated, v.escrita.get(),
                         [this, s] { Agir(s, CURL_CSELECT_OUT); });
    }
    if (v.leitura)
        v.leitura->setEnabled(ler);
    if (v.escrita)
        v.escrita->setEnabled(escrever);
}

void Execucao::Agir(curl_socket_t s, int eventos)
{
    if (!multi_ || terminado_)
        return;
    // Every byte that arrives counts for the stall clock, before libcurl
    // takes it: a head trickled a byte at a time reaches no callback until
    // its line is whole.
    if (eventos == CURL_CSELECT_IN) {
        int chegando = 0;
        if (::ioctl(s, FIONREAD, &chegando) == 0 && chegando > 0)
            vistos_ += chegando;
    }
    int correndo = 0;
    curl_multi_socket_action(multi_, s, eventos, &correndo);
    // Sending a body is progress too.
    if (eventos == CURL_CSELECT_OUT)
        ++vistos_;
    Depois();
}

// After libcurl has returned: the hop's end, the bytes for the destination,
// the stall clock.
void Execucao::Depois()
{
    if (vistos_ != vistosAntes_) {
        vistosAntes_ = vistos_;
        if (estagnacao_ && limites_.estagnacaoMs > 0)
            estagnacao_->start(limites_.estagnacaoMs);
    }
    int restantes = 0;
    while (CURLMsg* m = curl_multi_info_read(multi_, &restantes))
        if (m->msg == CURLMSG_DONE && m->easy_handle == easy_) {
            terminado_ = true;
            codigo_ = m->data.result;
        }
    Entregar();
    if ((terminado_ || Parado() || (redirecionar_ && descartados_ > kDescarteRedirecionamento)) && laco_)
        laco_->quit();
}

// Hands what waits to the destination, outside libcurl. Host code runs in
// Progresso and the stop condition and may spin the event loop: what
// arrives meanwhile only waits here (the transfer pauses once the batch is
// full) and goes out when they return, so they never nest.
void Execucao::Entregar()
{
    if (!destino_ || entregando_)
        return;
    entregando_ = true;
    for (;;) {
        while (!Parado() && !pendente_.isEmpty() && (terminado_ || pendente_.size() >= kLoteEscrita)) {
            gravando_.swap(pendente_);
            QString erro;
            if (!destino_->Gravar(gravando_.constData(), gravando_.size(), erro)) {
                Encerrar(FimTransferencia::FalhaRede, erro);
                break;
            }
            r_.recebidos += gravando_.size();
            gravando_.resize(0);
            if (pausado_ && easy_ && !terminado_) {
                pausado_ = false;
                curl_easy_pause(easy_, CURLPAUSE_CONT);
            }
        }
        const qint64 chegados = r_.recebidos + pendente_.size();
        if (Parado() || !cabecalhoLido_ || redirecionar_ || chegados == avisados_)
            break;
        avisados_ = chegados;
        // What waits for the next write has arrived all the same.
        destino_->Progresso(chegados, total_);
        if (limites_.parar && !Parado() && !terminado_ && limites_.parar())
            Encerrar(FimTransferencia::Interrompida, QStringLiteral("A operação foi interrompida."));
    }
    entregando_ = false;
}

void Execucao::Encerrar(FimTransferencia motivo, const QString& erro)
{
    if (Parado())
        return;
    etapa_.fim = Etapa::Fim::Motivo;
    etapa_.motivo = motivo;
    etapa_.erro = erro;
    if (laco_)
        laco_->quit();
}

// How libcurl ended the hop, when it was not stopped on our side.
void Execucao::Concluir(CURLcode codigo)
{
    const QString detalhe = QString::fromLocal8Bit(erroCurl_).trimmed();
    const QString texto = detalhe.isEmpty() ? QString::fromLatin1(curl_easy_strerror(codigo)) : detalhe;
    auto falha = [&](const QString& erro) {
        etapa_.fim = Etapa::Fim::Motivo;
        etapa_.motivo = FimTransferencia::FalhaRede;
        etapa_.erro = erro;
    };
    curl_off_t lidos = 0;
    curl_easy_getinfo(easy_, CURLINFO_SIZE_DOWNLOAD_T, &lidos);
    switch (codigo) {
    case CURLE_OK:
        break;
    case CURLE_PARTIAL_FILE:
        falha(QStringLiteral("A conexão terminou antes do fim da resposta (%1 de %2 bytes).").arg(lidos).arg(total_));
        return;
    case CURLE_COULDNT_CONNECT:
        falha(QStringLiteral("Não foi possível conectar a %1: %2").arg(Exibir(url_), texto));
        return;
    case CURLE_COULDNT_RESOLVE_HOST:
        falha(QStringLiteral("Endereço desconhecido: %1").arg(url_.host()));
        return;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
        falha(QStringLiteral("A conexão segura com %1 falhou: %2").arg(url_.host(), texto));
        return;
    case CURLE_OPERATION_TIMEDOUT:
        etapa_.fim = Etapa::Fim::Motivo;
        etapa_.motivo = FimTransferencia::TempoEsgotado;
        etapa_.erro = QStringLiteral("Tempo limite esgotado: %1").arg(texto);
        return;
    default:
        // A malformed chunk is a receive error; a cut one a partial file.
        falha(texto.contains(QLatin1String("chunk"), Qt::CaseInsensitive)
                  ? QStringLiteral("A resposta chegou malformada (%1).").arg(texto)
                  : QStringLiteral("Falha de rede: %1").arg(texto));
        return;
    }
    if (r_.status == 0 || !cabecalhoLido_) {
        falha(QStringLiteral("O servidor não mandou uma resposta HTTP."));
        return;
    }
    if (!cabeca_ && total_ >= 0 && !fragmentado_ && lidos != total_ && r_.status >= 200 && r_.status < 300)
        falha(QStringLiteral("A conexão terminou antes do fim da resposta (%1 de %2 bytes).").arg(lidos).arg(total_));
    else if (inflador_ && compactados_ > 0 && !fimFluxo_)
        falha(QStringLiteral("A resposta compactada terminou antes do fim do seu conteúdo."));
}

Etapa Execucao::Executar(const QByteArray& metodo, const QUrl& url,
                         const QList<QPair<QByteArray, QByteArray>>& cabecalhos, const QByteArray& corpo, bool seguir)
{
    etapa_ = Etapa();
    url_ = url;
    seguir_ = seguir;
    cabeca_ = metodo == "HEAD";
    cabecalhoLido_ = redirecionar_ = encerrar_ = terminado_ = pausado_ = entregando_ = false;
    codificado_ = fragmentado_ = false;
    codificacao_.clear();
    FecharDescompactador();
    codigo_ = CURLE_OK;
    total_ = -1;
    descartados_ = vistos_ = vistosAntes_ = avisados_ = 0;
    comprimentos_.clear();
    pendente_.clear();
    erroCurl_[0] = '\0';
    r_.status = 0;
    r_.razao.clear();
    r_.cabecalhos.clear();
    r_.corpo.clear();
    r_.recebidos = 0;
    pediuFaixa_ = false;
    for (const auto& c : cabecalhos)
        pediuFaixa_ = pediuFaixa_ || c.first.compare("Range", Qt::CaseInsensitive) == 0;

    std::unique_ptr<CURL, void (*)(CURL*)> easy(curl_easy_init(), curl_easy_cleanup);
    std::unique_ptr<CURLM, CURLMcode (*)(CURLM*)> multi(curl_multi_init(), curl_multi_cleanup);
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> lista(nullptr, curl_slist_free_all);
    if (!easy || !multi) {
        etapa_.fim = Etapa::Fim::Motivo;
        etapa_.erro = QStringLiteral("Não foi possível preparar a requisição.");
        return etapa_;
    }
    CURL* e = easy.get();
    const QByteArray endereco = url.toEncoded();
    curl_easy_setopt(e, CURLOPT_URL, endereco.constData());
    curl_easy_setopt(e, CURLOPT_SHARE, CompartilhadoDaThread());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, erroCurl_);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, destino_ ? kBufferDownload : kBufferTexto);
    AplicarRegraProxy(e, url);
    // A download is the file as stored; a small answer may come compressed,
    // decoded here rather than by libcurl, which takes a truncated stream
    // for a whole one.
    curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    bool pediuCodificacao = false;
    for (const auto& c : cabecalhos)
        pediuCodificacao = pediuCodificacao || c.first.compare("Accept-Encoding", Qt::CaseInsensitive) == 0;
    {
        QMutexLocker trava(&TravaAutoridade());
        if (!AutoridadeExtra().isEmpty()) {
            curl_blob blob{AutoridadeExtra().data(), size_t(AutoridadeExtra().size()), CURL_BLOB_COPY};
            curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &blob);
        }
    }
    if (metodo == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (cabeca_) {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        if (metodo == "POST")
            curl_easy_setopt(e, CURLOPT_POST, 1L);
        else
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, metodo.constData());
        if (metodo == "POST" || !corpo.isEmpty()) {
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(corpo.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, corpo.constData());
        }
    }
    curl_slist* itens = nullptr;
    // The body goes with the request, without waiting for a 100 Continue.
    itens = curl_slist_append(itens, "Expect:");
    if (!destino_ && !pediuCodificacao)
        itens = curl_slist_append(itens, "Accept-Encoding: gzip, deflate");
    for (const auto& [nome, valor] : cabecalhos) {
        const QByteArray linha = valor.isEmpty() ? nome + ';' : nome + ": " + valor;
        if (curl_slist* mais = curl_slist_append(itens, linha.constData()))
            itens = mais;
    }
    lista.reset(itens);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, itens);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Execucao::AoCabecalho);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Execucao::AoEscrever);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);

    CURLM* m = multi.get();
    curl_multi_setopt(m, CURLMOPT_SOCKETFUNCTION, &Execucao::AoSoquete);
    curl_multi_setopt(m, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m, CURLMOPT_TIMERFUNCTION, &Execucao::AoTemporizar);
    curl_multi_setopt(m, CURLMOPT_TIMERDATA, this);

    QEventLoop laco;
    QTimer prazo, estagnacao, parada;
    laco_ = &laco;
    estagnacao_ = &estagnacao;
    easy_ = e;
    multi_ = m;
    temporizadorCurl_.setSingleShot(true);
    QObject::connect(&temporizadorCurl_, &QTimer::timeout, &laco, [this] {
        if (!multi_ || terminado_)
            return;
        int correndo = 0;
        curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &correndo);
        Depois();
    });
    prazo.setSingleShot(true);
    estagnacao.setSingleShot(true);
    // A limit is a promise: a coarse timer may fire 5 % early.
    prazo.setTimerType(Qt::PreciseTimer);
    estagnacao.setTimerType(Qt::PreciseTimer);
    QObject::connect(&prazo, &QTimer::timeout, &laco, [this] {
        if (!terminado_)
            Encerrar(FimTransferencia::TempoEsgotado,
                 QStringLiteral("Tempo limite de %1 s esgotado.").arg(Segundos(limites_.prazoMs)));
    });
    QObject::connect(&estagnacao, &QTimer::timeout, &laco, [this] {
        if (!terminado_)
            Encerrar(FimTransferencia::Estagnada,
                 QStringLiteral("Nada chegou do servidor em %1 s.").arg(Segundos(limites_.estagnacaoMs)));
    });
    QObject::connect(&parada, &QTimer::timeout, &laco, [this] {
        if (limites_.parar && !Parado() && !terminado_ && limites_.parar())
            Encerrar(FimTransferencia::Interrompida, QStringLiteral("A operação foi interrompida."));
    });

    const qint64 resta = limites_.prazoMs - relogio_.elapsed();
    if (resta <= 0) {
        Encerrar(FimTransferencia::TempoEsgotado,
                 QStringLiteral("Tempo limite de %1 s esgotado.").arg(Segundos(limites_.prazoMs)));
    } else {
        prazo.start(int(resta));
        if (limites_.estagnacaoMs > 0)
            estagnacao.start(limites_.estagnacaoMs);
        if (limites_.parar)
            parada.start(kIntervaloParadaMs);
        if (curl_multi_add_handle(m, e) != CURLM_OK)
            Encerrar(FimTransferencia::FalhaRede, QStringLiteral("Não foi possível iniciar a requisição."));
        else if (!Parado())
            laco.exec();
    }
    prazo.stop();
    estagnacao.stop();
    parada.stop();
    temporizadorCurl_.stop();
    QObject::disconnect(&temporizadorCurl_, nullptr, &laco, nullptr);

    if (terminado_ && !Parado()) {
        Entregar();
        if (!Parado()) {
            if (redirecionar_)
                etapa_.fim = Etapa::Fim::Redirecionar;
            else
                Concluir(codigo_);
        }
    } else if (redirecionar_ && !Parado()) {
        // Stopped reading a redirect's body: the Location is all it gave.
        etapa_.fim = Etapa::Fim::Redirecionar;
    }
    // The head said enough: the status is the answer.
    if (encerrar_)
        etapa_.fim = Etapa::Fim::Resposta;

    curl_multi_remove_handle(m, e);
    multi.reset();
    easy.reset();
    temporizadorCurl_.stop();
    vigias_.clear();
    aposentados_.clear();
    easy_ = nullptr;
    multi_ = nullptr;
    laco_ = nullptr;
    estagnacao_ = nullptr;
    pendente_.clear();
    gravando_.clear();
    FecharDescompactador();
    return etapa_;
}

}  // namespace

void UsarAutoridadeCertificadora(const QByteArray& pem)
{
    QMutexLocker trava(&TravaAutoridade());
    AutoridadeExtra() = pem;
}

DestinoTransferencia::~DestinoTransferencia() = default;

void DestinoTransferencia::Progresso(qint64, qint64) {}

QByteArray ResultadoTransferencia::Cabecalho(const QByteArray& nome) const
{
    for (const auto& [chave, valor] : cabecalhos)
        if (chave.compare(nome, Qt::CaseInsensitive) == 0)
            return valor;
    return QByteArray();
}

ResultadoTransferencia Transferir(const PedidoTransferencia& pedido, const LimitesTransferencia& limitesDados,
                                  DestinoTransferencia* destino)
{
    ResultadoTransferencia r;
    r.enderecoFinal = pedido.endereco;
    if (!QCoreApplication::instance()) {
        r.erro = QStringLiteral("Sem laço de eventos para a requisição.");
        return r;
    }
    IniciarCurl();
    LimitesTransferencia limites = limitesDados;
    // No request may hang: a stall limit alone still leaves a trickle
    // running, so there is always a deadline.
    if (limites.prazoMs <= 0)
        limites.prazoMs = limites.estagnacaoMs <= 0 ? LimitesTransferencia().prazoMs
                          : destino                 ? kTetoComDestinoMs
                                                    : kTetoSemDestinoMs;
    if (!destino && limites.tamanhoMaximo < 0)
        limites.tamanhoMaximo = kLimiteRespostaTexto;

    Execucao execucao(limites, destino, r);
    QByteArray metodo = pedido.metodo.toUpper();
    QByteArray corpo = pedido.corpo;
    QList<QPair<QByteArray, QByteArray>> cabecalhos = pedido.cabecalhos;
    QUrl url = pedido.endereco;
    for (;;) {
        r.enderecoFinal = url;
        const QString esquema = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty()
            || (esquema != QLatin1String("http") && esquema != QLatin1String("https"))) {
            r.fim = r.redirecionamentos > 0 ? FimTransferencia::EnderecoRecusado : FimTransferencia::FalhaRede;
            r.erro = QStringLiteral("Endereço inválido: %1").arg(url.toDisplayString(QUrl::RemoveUserInfo));
            r.status = 0;
            return r;
        }
        // Plain HTTP never leaves this machine, at any hop, and a chain
        // begun over TLS stays over TLS: an HTTPS service cannot send the
        // request in clear to a port of this machine.
        if (!SaltoPermitido(pedido.endereco, url)) {
            r.fim = FimTransferencia::EnderecoRecusado;
            r.erro = EnderecoPermitido(url)
                         ? QStringLiteral("Um endereço HTTPS redirecionou para um sem criptografia: %1").arg(Exibir(url))
                         : QStringLiteral("Somente HTTPS é aceito fora do computador local: %1").arg(Exibir(url));
            r.status = 0;
            r.cabecalhos.clear();
            r.corpo.clear();
            return r;
        }
        if (limites.parar && limites.parar()) {
            r.fim = FimTransferencia::Interrompida;
            r.erro = QStringLiteral("A operação foi interrompida.");
            return r;
        }
        const Etapa etapa = execucao.Executar(metodo, url, cabecalhos, corpo, limites.redirecionamentos > 0);
        if (etapa.fim == Etapa::Fim::Motivo) {
            r.fim = etapa.motivo;
            r.erro = etapa.erro;
            return r;
        }
        if (etapa.fim == Etapa::Fim::Resposta) {
            r.fim = FimTransferencia::Concluida;
            return r;
        }
        // 303, and 301/302 after a POST, go on as a GET without the body,
        // as browsers do; 307 and 308 repeat the request as it was.
        if (r.status == 303 || ((r.status == 301 || r.status == 302) && metodo == "POST")) {
            if (metodo != "HEAD")
                metodo = "GET";
            corpo.clear();
            cabecalhos.removeIf([](const QPair<QByteArray, QByteArray>& c) {
                return c.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
            });
        }
        // Credentials stay with the origin they were given for: once
        // dropped at a hop to another one, they stay dropped.
        if (!MesmaOrigem(etapa.proximo, url))
            cabecalhos.removeIf([](const QPair<QByteArray, QByteArray>& c) {
                return c.first.compare("Authorization", Qt::CaseInsensitive) == 0;
            });
        ++r.redirecionamentos;
        url = etapa.proximo;
    }
}

}  // namespace orvessa
