/*
 * Serves scripted HTTP/1.x answers on connections accepted by ServidorTcpTeste, which wraps each
 * one in TLS when a certificate is set. Aceitar gives each socket its own Estado in conexoes_.
 * readyRead appends bytes to that buffer, and Processar cuts complete requests out of it, records
 * them and hands each to Atender. Atender picks the route, the fallback or a 404 and, after any
 * delay, lets Escrever send the answer whole, dripped by a timer, or not at all. The ocupada flag
 * keeps one answer at a time per connection: it is set before an answer starts, and only Liberar
 * clears it and then resumes Processar for requests already buffered.
 */
#include "ServidorHttpTeste.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

namespace apoio {

// A lookup in conexoes_ that finds nothing means the socket has disconnected or the server is
// being destroyed, and every callback stops there.
struct ServidorHttpTeste::Estado {
    // Bytes received but not yet consumed; may already hold the start of the next pipelined
    // request.
    QByteArray entrada;
    // An answer is pending (delayed, dripping, stalled): later requests on
    // the connection wait for it.
    bool ocupada = false;
    // Resetting it deletes the timer and so ends the drip.
    std::unique_ptr<QTimer> gotejamento;
};

namespace {

// Reads one request head; false when it is no HTTP/1.x request we take.
bool LerCabecalho(const QByteArray& bloco, PedidoHttp& pedido, qint64& tamanho, bool& fechar)
{
    // Splitting on LF leaves a CR on each line; the trims below drop it.
    const QList<QByteArray> linhas = bloco.split('\n');
    const QList<QByteArray> primeira = linhas.value(0).trimmed().split(' ');
    // Exactly three space-separated parts are needed, so a doubled space yields an empty part and
    // a 400.
    if (primeira.size() != 3 || !primeira[2].startsWith("HTTP/1."))
        return false;
    pedido.metodo = primeira[0];
    pedido.alvo = primeira[1];
    // HTTP/1.0 closes by default; a later Connection header overrides this either way.
    fechar = primeira[2] == "HTTP/1.0";
    // With no Content-Length the body is taken as empty.
    tamanho = 0;
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const qsizetype dois = linhas[i].indexOf(':');
        // Lines with no colon, or starting with one, are skipped rather than rejected.
        if (dois <= 0)
            continue;
        const QByteArray nome = linhas[i].left(dois).trimmed().toLower();
        const QByteArray valor = linhas[i].mid(dois + 1).trimmed();
        // A repeated name keeps its last value.
        pedido.cabecalhos.insert(nome, valor);
        if (nome == "content-length") {
            bool ok = false;
            // A non-numeric or negative length makes the caller answer 400.
            tamanho = valor.toLongLong(&ok);
            if (!ok || tamanho < 0)
                return false;
        } else if (nome == "connection") {
            fechar = valor.toLower() == "close";
        } else if (nome == "transfer-encoding") {
            return false;  // the clients under test never send chunked bodies
        }
    }
    return true;
}

}  // namespace

bool CertificadoLocal(QByteArray& certificado, QByteArray& chave)
{
    QTemporaryDir pasta;
    if (!pasta.isValid())
        return false;
    const QString cert = pasta.filePath(QStringLiteral("cert.pem"));
    const QString key = pasta.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), key,
                   QStringLiteral("-out"), cert});
    if (!openssl.waitForFinished(20000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        return false;
    QFile c(cert), k(key);
    if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly))
        return false;
    certificado = c.readAll();
    chave = k.readAll();
    // Empty files count as failure too.
    return !certificado.isEmpty() && !chave.isEmpty();
}

// Without a certificate the base class makes a plain socket. With one, the handshake is started
// before queuing, so Aceitar receives sockets already negotiating, and no client certificate is
// requested.
void ServidorTcpTeste::incomingConnection(qintptr descritor)
{
    if (certificado.isEmpty()) {
        QTcpServer::incomingConnection(descritor);
        return;
    }
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descritor)) {
        delete socket;
        return;
    }
    socket->setLocalCertificate(QSslCertificate(certificado));
    socket->setPrivateKey(QSslKey(chave, QSsl::Ec));
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    socket->startServerEncryption();
    addPendingConnection(socket);
}

RespostaHttpTeste RespostaHttpTeste::Redirecionar(const QByteArray& destino, int status)
{
    RespostaHttpTeste r;
    r.status = status;
    // Any other status gets "Found": Redirecionar("/b", 399) sends "399 Found".
    r.razao = status == 301 ? "Moved Permanently" : status == 303 ? "See Other"
            : status == 307 ? "Temporary Redirect" : status == 308 ? "Permanent Redirect" : "Found";
    r.cabecalhos.append({QByteArrayLiteral("Location"), destino});
    return r;
}

ServidorHttpTeste::ServidorHttpTeste(const QHostAddress& endereco) : endereco_(endereco)
{
    QObject::connect(&servidor_, &QTcpServer::newConnection, &servidor_, [this] { Aceitar(); });
    // Port 0 lets the system pick a free port, which Porta reads back; a failed listen shows only
    // through Ouvindo.
    servidor_.listen(endereco, 0);
}

ServidorHttpTeste::~ServidorHttpTeste()
{
    // No socket may call back into a half destroyed server.
    for (auto it = conexoes_.begin(); it != conexoes_.end(); ++it) {
        // The timer is deleted first so no tick runs. The lambdas are disconnected because abort
        // emits disconnected, whose handler would remove entries from conexoes_ while it is being
        // iterated.
        it.value()->gotejamento.reset();
        QObject::disconnect(it.key(), nullptr, &servidor_, nullptr);
        it.key()->abort();
    }
    conexoes_.clear();
    servidor_.close();
}

void ServidorHttpTeste::UsarTls(const QByteArray& certificado, const QByteArray& chave)
{
    // Read on every accept, so only later connections are affected.
    servidor_.certificado = certificado;
    servidor_.chave = chave;
}

QString ServidorHttpTeste::Endereco(const QString& caminho) const
{
    return QStringLiteral("%1://%2:%3%4")
        .arg(servidor_.certificado.isEmpty() ? QStringLiteral("http") : QStringLiteral("https"), endereco_.toString())
        .arg(Porta())
        .arg(caminho);
}

void ServidorHttpTeste::Definir(const QString& caminho, const RespostaHttpTeste& resposta)
{
    rotas_.insert(caminho, [resposta](const PedidoHttp&) { return resposta; });
}

void ServidorHttpTeste::DefinirCadeia(const QStringList& caminhos, const RespostaHttpTeste& final, int status)
{
    // {"/a","/b","/c"}: /a redirects to /b, /b to /c, and /c answers final. One path just answers
    // final; an empty list defines nothing.
    for (qsizetype i = 0; i + 1 < caminhos.size(); ++i)
        Definir(caminhos[i], RespostaHttpTeste::Redirecionar(caminhos[i + 1].toUtf8(), status));
    if (!caminhos.isEmpty())
        Definir(caminhos.last(), final);
}

int ServidorHttpTeste::PedidosCom(const QByteArray& metodo, const QString& caminho) const
{
    int total = 0;
    for (const PedidoHttp& p : pedidos_)
        total += p.metodo == metodo && p.Caminho() == caminho ? 1 : 0;
    return total;
}

void ServidorHttpTeste::Aceitar()
{
    // Drains every pending socket on one signal.
    while (QTcpSocket* socket = servidor_.nextPendingConnection()) {
        ++conexoesAceitas_;
        conexoes_.insert(socket, std::make_shared<Estado>());
        QObject::connect(socket, &QTcpSocket::readyRead, &servidor_, [this, socket] {
            const auto estado = conexoes_.value(socket);
            if (!estado)
                return;
            estado->entrada += socket->readAll();
            Processar(socket);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, &servidor_, [this, socket] {
            // Removing the entry silences pending timers and lambdas that look the socket up;
            // deleteLater because the socket is emitting this signal.
            conexoes_.remove(socket);
            socket->deleteLater();
        });
    }
}

void ServidorHttpTeste::Processar(QTcpSocket* socket)
{
    // One read may carry several pipelined requests. A pass stops when the connection is busy or
    // no longer connected, or when the buffer lacks a full head or body.
    for (;;) {
        const auto estado = conexoes_.value(socket);
        if (!estado || estado->ocupada || socket->state() != QAbstractSocket::ConnectedState)
            return;
        const qsizetype fim = estado->entrada.indexOf("\r\n\r\n");
        if (fim < 0)
            return;
        PedidoHttp pedido;
        qint64 tamanho = 0;
        bool fechar = false;
        if (!LerCabecalho(estado->entrada.left(fim), pedido, tamanho, fechar)) {
            // Busy stays set, so nothing more is parsed before the close.
            estado->ocupada = true;
            socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        // A head ending at fim=40 with Content-Length 10 needs 54 bytes buffered; with fewer it
        // waits for the next readyRead.
        if (estado->entrada.size() < fim + 4 + tamanho)
            return;
        pedido.corpo = estado->entrada.mid(fim + 4, tamanho);
        estado->entrada.remove(0, fim + 4 + tamanho);
        pedidos_.append(pedido);
        // Set before answering, so requests arriving during a delayed or dripped answer are
        // buffered but wait for Liberar.
        estado->ocupada = true;
        Atender(socket, pedido, fechar);
    }
}

void ServidorHttpTeste::Atender(QTcpSocket* socket, const PedidoHttp& pedido, bool fechar)
{
    RespostaHttpTeste r;
    // An exact match on the path alone; the query plays no part.
    const auto rota = rotas_.constFind(pedido.Caminho());
    if (rota != rotas_.constEnd()) {
        r = (*rota)(pedido);
    } else if (padrao_) {
        r = padrao_(pedido);
    } else {
        r.status = 404;
        r.razao = "Not Found";
        r.corpo = "nada aqui";
    }
    if (r.atrasoMs > 0) {
        // The socket is the timer's context: a client that gave up takes
        // the pending answer with it.
        QPointer<QTcpSocket> vigia(socket);
        // The answer and request are captured by value because the caller's copies are gone when
        // the timer fires.
        QTimer::singleShot(r.atrasoMs, socket, [this, vigia, r, pedido, fechar] {
            if (vigia)
                Escrever(vigia, r, pedido, fechar);
        });
        return;
    }
    Escrever(socket, r, pedido, fechar);
}

// Parar, Fechar and PararAposCabecalho never reach Liberar, so ocupada stays set and later
// requests on the connection are never answered.
void ServidorHttpTeste::Escrever(QTcpSocket* socket, const RespostaHttpTeste& r, const PedidoHttp& pedido, bool fechar)
{
    const auto estado = conexoes_.value(socket);
    if (!estado)
        return;
    if (r.modo == RespostaHttpTeste::Modo::Parar)
        return;  // held open until the client gives up
    if (r.modo == RespostaHttpTeste::Modo::Fechar) {
        socket->abort();
        return;
    }
    const bool repetido = r.bloco > 0 && r.repetirBlocos > 0;
    // bloco 65536 with repetirBlocos 4096 makes 268435456 body bytes that are never held in
    // memory.
    const qint64 totalCorpo = repetido ? r.bloco * r.repetirBlocos : r.corpo.size();
    const bool semTamanho = r.tamanhoAnunciado == -2 || r.umFragmento;
    // Without a length or chunking, only the close ends the body; a chunked body marks its own
    // end.
    const bool fecharAoFim = fechar || (semTamanho && !r.umFragmento) || r.fecharDepois;
    QByteArray cabecalho = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + r.razao + "\r\n";
    for (const auto& [nome, valor] : r.cabecalhos)
        cabecalho += nome + ": " + valor + "\r\n";
    if (!semTamanho)
        cabecalho += "Content-Length: " + QByteArray::number(r.tamanhoAnunciado >= 0 ? r.tamanhoAnunciado : totalCorpo)
                     + "\r\n";
    if (fecharAoFim)
        cabecalho += "Connection: close\r\n";
    if (r.umFragmento)
        cabecalho += "Transfer-Encoding: chunked\r\n";
    cabecalho += "\r\n";
    if (r.umFragmento && pedido.metodo != "HEAD")
        cabecalho += QByteArray::number(totalCorpo, 16) + "\r\n";
    socket->write(cabecalho);
    // The chunk's end and the last chunk, once the body is out.
    const QByteArray fim = r.umFragmento ? QByteArrayLiteral("\r\n0\r\n\r\n") : QByteArray();

    // The head carries the length a GET would get.
    if (pedido.metodo == "HEAD") {
        Liberar(socket, fecharAoFim);
        return;
    }
    if (r.modo == RespostaHttpTeste::Modo::PararAposCabecalho) {
        // Whatever part of the body is sent still counts in bytesEnviados_.
        socket->write(r.corpo);
        bytesEnviados_ += r.corpo.size();
        return;  // the head, maybe a part, then silence
    }
    if (r.bloco <= 0) {
        socket->write(r.corpo + fim);
        bytesEnviados_ += r.corpo.size();
        Liberar(socket, fecharAoFim);
        return;
    }
    // Dripped (or repeated) body: a chunk every interval, never running
    // ahead of what the peer reads.
    const QByteArray bloco = repetido ? QByteArray(r.bloco, 'x') : QByteArray();
    // Shared so the count survives from tick to tick.
    auto enviados = std::make_shared<qint64>(0);
    estado->gotejamento = std::make_unique<QTimer>();
    QTimer* relogio = estado->gotejamento.get();
    // The raw pointer outlives no tick, since the timer it owns is what fires them.
    Estado* e = estado.get();
    QObject::connect(relogio, &QTimer::timeout, socket, [this, socket, e, r, bloco, enviados, totalCorpo, fecharAoFim, fim] {
        // A tick is skipped while more than four chunks plus 1 MiB are queued: with bloco 65536
        // that is 1310720 bytes.
        if (socket->bytesToWrite() > 4 * qint64(r.bloco) + (1 << 20))
            return;
        const QByteArray parte = bloco.isEmpty() ? r.corpo.mid(*enviados, r.bloco) : bloco;
        socket->write(parte);
        *enviados += parte.size();
        bytesEnviados_ += parte.size();
        // An empty slice means corpo ran out before totalCorpo.
        if (*enviados >= totalCorpo || parte.isEmpty()) {
            socket->write(fim);
            // The timer is emitting this signal, so deleting it at once would destroy the running
            // lambda.
            e->gotejamento.release()->deleteLater();
            Liberar(socket, fecharAoFim);
        }
    });
    // An interval of 0 fires on every pass of the event loop.
    relogio->start(r.intervaloMs);
}

void ServidorHttpTeste::Liberar(QTcpSocket* socket, bool fechar)
{
    // disconnectFromHost closes only after the queued writes have gone out.
    if (fechar) {
        socket->disconnectFromHost();
        return;
    }
    if (const auto estado = conexoes_.value(socket))
        estado->ocupada = false;
    Processar(socket);
}

}  // namespace apoio
