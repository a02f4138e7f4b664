// The one request primitive against the tests' HTTP server on 127.0.0.1:
// redirect chains, the address rule at every hop, and each way a transfer
// ends.
#include "RedeIsolada.h"
#include "ServidorHttpTeste.h"

#include "suite/RequisicaoHTTP.h"
#include "suite/Transferencia.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <zlib.h>

using apoio::RespostaHttpTeste;
using apoio::ServidorHttpTeste;
using namespace orvessa;

// Registers FimTransferencia with the meta-type system so it can be a QTest column and go through
// QFETCH.
Q_DECLARE_METATYPE(orvessa::FimTransferencia)

namespace {

// Sets only the body; every other response field keeps its default.
RespostaHttpTeste Corpo(const QByteArray& corpo)
{
    RespostaHttpTeste r;
    r.corpo = corpo;
    return r;
}

// Only a POST gets a form Content-Type, which lets the redirect tests see whether method and body
// reach the next hop.
PedidoTransferencia Pedido(const QString& endereco, const QByteArray& metodo = "GET", const QByteArray& corpo = {})
{
    PedidoTransferencia p;
    p.endereco = QUrl(endereco);
    p.metodo = metodo;
    p.corpo = corpo;
    if (metodo == "POST")
        p.cabecalhos.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-www-form-urlencoded")});
    return p;
}

// Keeps what a destination is given.
class Memoria : public DestinoTransferencia {
public:
    QByteArray dados;
    // Appends each batch in arrival order and always reports success, leaving the error string
    // untouched.
    bool Gravar(const char* d, qint64 n, QString&) override
    {
        dados.append(d, n);
        return true;
    }
};

// A server in a thread of its own, so it sends as fast as the socket
// takes it rather than as fast as the client's event loop turns.
class ServidorEmThread : public QThread {
public:
    explicit ServidorEmThread(std::function<void(ServidorHttpTeste&)> preparar) : preparar_(std::move(preparar)) {}
    // Quits and waits so the thread is never destroyed while it runs, even when a test fails
    // before Parar.
    ~ServidorEmThread() override
    {
        quit();
        wait();
    }
    // Blocks on the semaphore until run has built the server and stored its address, so endereco_
    // is never read before it is written.
    QString Iniciar(const QString& caminho)
    {
        caminho_ = caminho;
        start();
        pronto_.acquire();
        return endereco_;
    }
    // Body bytes sent, once the thread is stopped.
    qint64 Parar()
    {
        quit();
        wait();
        // run stores the count after exec returns, and wait has joined the thread, so the value is
        // final here.
        return enviados_;
    }

protected:
    void run() override
    {
        // Created inside run, so the server lives in this thread and its sockets are served by
        // this thread's event loop, not the client's.
        ServidorHttpTeste s;
        preparar_(s);
        endereco_ = s.Endereco(caminho_);
        pronto_.release();
        exec();
        enviados_ = s.BytesEnviados();
    }

private:
    std::function<void(ServidorHttpTeste&)> preparar_;
    QString caminho_;
    QString endereco_;
    QSemaphore pronto_;
    qint64 enviados_ = 0;
};

// `tamanho` bytes of `byte`, compressed as gzip: a few hundred KB that
// inflate to hundreds of MB.
QByteArray Gzip(qint64 tamanho, char byte)
{
    // Window bits 15 + 16 make zlib write a gzip header and trailer instead of a raw zlib stream.
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // A single 1 MB input buffer is fed again for every piece; deflate only reads it.
    QByteArray entrada(1024 * 1024, byte);
    QByteArray saida;
    char buffer[64 * 1024];
    for (qint64 feito = 0; feito < tamanho;) {
        const qint64 parte = qMin<qint64>(entrada.size(), tamanho - feito);
        feito += parte;
        z.next_in = reinterpret_cast<Bytef*>(entrada.data());
        z.avail_in = uInt(parte);
        // Only the last piece finishes the stream and writes the trailer. For 64 MB this gives 64
        // pieces, and the 64th uses Z_FINISH.
        const int modo = feito < tamanho ? Z_NO_FLUSH : Z_FINISH;
        // A completely filled output buffer may mean more output is pending, so deflate runs again
        // until a call leaves room.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, modo);
            saida.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return saida;
}

}  // namespace

class TstTransferencia : public QObject {
    Q_OBJECT

private slots:
    // Chains of 1 to 3 hops, relative and absolute, across two ports: the
    // last answer's body, the final address, each hop asked once.
    void cadeias_data()
    {
        QTest::addColumn<int>("saltos");
        QTest::addColumn<bool>("outraPorta");
        QTest::addColumn<int>("status");
        // Columns: hops before the file, whether every hop after the first lives on server b, and
        // the redirect status used.
        QTest::newRow("1 salto") << 1 << false << 302;
        QTest::newRow("2 saltos") << 2 << false << 302;
        QTest::newRow("3 saltos, 301") << 3 << false << 301;
        QTest::newRow("2 saltos por outra porta") << 2 << true << 302;
        QTest::newRow("3 saltos por outra porta, 307") << 3 << true << 307;
    }
    void cadeias()
    {
        QFETCH(int, saltos);
        QFETCH(bool, outraPorta);
        QFETCH(int, status);
        ServidorHttpTeste a, b;
        // The body is 80 000 bytes.
        const QByteArray conteudo = QByteArray("espelho\n").repeated(10000);
        // latest -> mirror (maybe on b) -> edge ... -> file
        QStringList caminhos;
        for (int i = 0; i < saltos; ++i)
            caminhos << QStringLiteral("/passo%1").arg(i);
        caminhos << QStringLiteral("/arquivo");
        // ultimo holds every path after the first one plus the file, so the final address is on b
        // when outraPorta is set.
        ServidorHttpTeste& ultimo = outraPorta ? b : a;
        // The first hop on a is a bare path when the chain stays on a and a full address on b
        // otherwise.
        a.Definir(caminhos[0], RespostaHttpTeste::Redirecionar(
                                   (outraPorta ? b.Endereco(caminhos[1]) : caminhos[1]).toUtf8(), status));
        ultimo.DefinirCadeia(caminhos.mid(1), Corpo(conteudo), status);

        Memoria arquivo;
        // The same chain runs once into a destination and once into memory, and both must give the
        // same bytes.
        const ResultadoTransferencia emArquivo = Transferir(Pedido(a.Endereco(caminhos[0])), {}, &arquivo);
        QVERIFY2(emArquivo.Sucesso(), qPrintable(emArquivo.erro));
        QCOMPARE(arquivo.dados, conteudo);
        // Each /passo is one redirect, so the count taken equals saltos.
        QCOMPARE(emArquivo.redirecionamentos, saltos);
        QCOMPARE(emArquivo.enderecoFinal.toString(), ultimo.Endereco(QStringLiteral("/arquivo")));

        const ResultadoTransferencia emMemoria = Transferir(Pedido(a.Endereco(caminhos[0])), {});
        QVERIFY2(emMemoria.Sucesso(), qPrintable(emMemoria.erro));
        QCOMPARE(emMemoria.corpo, conteudo);
        // Two transfers, so 2 requests each for the file and the first hop mean no hop was asked
        // twice.
        QCOMPARE(ultimo.PedidosCom("GET", QStringLiteral("/arquivo")), 2);
        QCOMPARE(a.PedidosCom("GET", caminhos[0]), 2);
    }

    // An Authorization given for one origin (scheme, host and port) goes
    // only there: a redirect to another port of the same host drops it, and
    // a chain that comes back does not get it again.
    void credenciaisPorOrigem_data()
    {
        QTest::addColumn<QString>("rota");  // servers of the hops after the first: a or b
        QTest::addColumn<bool>("mantida");
        QTest::newRow("mesma origem") << "a" << true;
        QTest::newRow("outra porta") << "b" << false;
        QTest::newRow("outra porta e volta") << "ba" << false;
    }
    void credenciaisPorOrigem()
    {
        QFETCH(QString, rota);
        QFETCH(bool, mantida);
        ServidorHttpTeste a, b;
        ServidorHttpTeste* servidores[] = {&a, &b};
        // Each letter of rota adds hop /saltoN on a or b, and the previous hop redirects there.
        // For "ba": a /inicio goes to b /salto0, then a /salto1 answers "fim".
        QString anterior = QStringLiteral("/inicio");
        ServidorHttpTeste* atual = &a;
        for (int i = 0; i < rota.size(); ++i) {
            ServidorHttpTeste* proximo = servidores[rota[i] == u'b' ? 1 : 0];
            const QString caminho = QStringLiteral("/salto%1").arg(i);
            atual->Definir(anterior, RespostaHttpTeste::Redirecionar(proximo->Endereco(caminho).toUtf8()));
            anterior = caminho;
            atual = proximo;
        }
        atual->Definir(anterior, Corpo("fim"));
        PedidoTransferencia pedido = Pedido(a.Endereco(QStringLiteral("/inicio")));
        pedido.cabecalhos.append({QByteArrayLiteral("Authorization"), QByteArrayLiteral("Basic c2VncmVkbw==")});
        const ResultadoTransferencia r = Transferir(pedido, {});
        QVERIFY2(r.Sucesso(), qPrintable(r.erro));
        QCOMPARE(r.corpo, QByteArray("fim"));
        // The last request is the one that got the body; in "ba" it is back on a and must still
        // lack the header.
        const apoio::PedidoHttp& ultimo = atual->Pedidos().last();
        QCOMPARE(ultimo.cabecalhos.contains("authorization"), mantida);
        // No request that reached b carried the header, whatever the row.
        for (const apoio::PedidoHttp& p : b.Pedidos())
            QVERIFY2(!p.cabecalhos.contains("authorization"), qPrintable(p.Caminho()));
    }

    // 303 turns a POST into a GET without its body; 307 repeats it whole.
    // Without redirects allowed the 3xx is the answer.
    void metodoNoRedirecionamento()
    {
        ServidorHttpTeste s;
        s.Definir(QStringLiteral("/303"), RespostaHttpTeste::Redirecionar("/fim", 303));
        s.Definir(QStringLiteral("/307"), RespostaHttpTeste::Redirecionar("/fim", 307));
        // /fim echoes method and body, so the answer shows exactly what the redirected request
        // carried.
        s.Definir(QStringLiteral("/fim"), [](const apoio::PedidoHttp& p) { return Corpo(p.metodo + ':' + p.corpo); });

        // "GET:" shows the method changed and the body was dropped as well.
        QCOMPARE(Transferir(Pedido(s.Endereco(QStringLiteral("/303")), "POST", "a=1"), {}).corpo, QByteArray("GET:"));
        QCOMPARE(Transferir(Pedido(s.Endereco(QStringLiteral("/307")), "POST", "a=1"), {}).corpo, QByteArray("POST:a=1"));

        LimitesTransferencia semSeguir;
        semSeguir.redirecionamentos = 0;
        const ResultadoTransferencia r = Transferir(Pedido(s.Endereco(QStringLiteral("/303"))), semSeguir);
        // With no redirects allowed, the 303 itself is the completed answer, and its Location
        // header can be read.
        QVERIFY(r.Concluida());
        QCOMPARE(r.status, 303);
        QCOMPARE(r.Cabecalho("location"), QByteArray("/fim"));
        // Still the single GET from the first call, so nothing followed the 303 here.
        QCOMPARE(s.PedidosCom("GET", QStringLiteral("/fim")), 1);
    }

    // Every way a transfer ends short of a whole answer, each with a reason.
    void fins_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<orvessa::FimTransferencia>("fim");
        QTest::addColumn<bool>("comDestino");
        QTest::newRow("prazo") << "prazo" << FimTransferencia::TempoEsgotado << false;
        QTest::newRow("parado depois do cabeçalho") << "estagnada" << FimTransferencia::Estagnada << false;
        QTest::newRow("parar") << "parar" << FimTransferencia::Interrompida << false;
        QTest::newRow("corpo acima do limite") << "grande" << FimTransferencia::RespostaGrande << false;
        QTest::newRow("tamanho anunciado acima do limite") << "anunciado" << FimTransferencia::RespostaGrande << false;
        QTest::newRow("conexão cortada") << "cortada" << FimTransferencia::FalhaRede << false;
        QTest::newRow("conexão recusada") << "recusada" << FimTransferencia::FalhaRede << false;
        QTest::newRow("redirecionamento em laço") << "laco" << FimTransferencia::FalhaRede << false;
        QTest::newRow("redirecionamento para ftp") << "ftp" << FimTransferencia::EnderecoRecusado << false;
        // Answers that end early or cannot be read are no whole answer.
        QTest::newRow("fragmento malformado") << "malformado" << FimTransferencia::FalhaRede << false;
        QTest::newRow("fragmento malformado num download") << "malformado" << FimTransferencia::FalhaRede << true;
        QTest::newRow("gzip corrompido") << "corrompido" << FimTransferencia::FalhaRede << false;
        QTest::newRow("gzip truncado") << "truncado" << FimTransferencia::FalhaRede << false;
        QTest::newRow("bomba gzip") << "bomba" << FimTransferencia::RespostaGrande << false;
        QTest::newRow("tamanhos conflitantes") << "conflito" << FimTransferencia::FalhaRede << false;
        QTest::newRow("tamanhos conflitantes num download") << "conflito" << FimTransferencia::FalhaRede << true;
        QTest::newRow("206 sem pedir faixa") << "parcial" << FimTransferencia::FalhaRede << false;
        QTest::newRow("206 sem pedir faixa num download") << "parcial" << FimTransferencia::FalhaRede << true;
    }
    void fins()
    {
        QFETCH(QString, caso);
        QFETCH(orvessa::FimTransferencia, fim);
        QFETCH(bool, comDestino);
        ServidorHttpTeste s;
        // /prazo and /parar share one response; what ends them differs, the 300 ms deadline or the
        // parar callback.
        RespostaHttpTeste parar;
        parar.modo = RespostaHttpTeste::Modo::Parar;
        s.Definir(QStringLiteral("/prazo"), parar);
        s.Definir(QStringLiteral("/parar"), parar);
        RespostaHttpTeste estagnada = Corpo("comeco");
        // 100 bytes announced but 6 sent, so the body stays open after the head.
        estagnada.tamanhoAnunciado = 100;
        estagnada.modo = RespostaHttpTeste::Modo::PararAposCabecalho;
        s.Definir(QStringLiteral("/estagnada"), estagnada);
        RespostaHttpTeste grande = Corpo(QByteArray(2000, 'g'));
        grande.tamanhoAnunciado = -2;
        s.Definir(QStringLiteral("/grande"), grande);
        // The same 2000 bytes as /grande with the default announcement, for the row that expects
        // rejection from the announced size.
        s.Definir(QStringLiteral("/anunciado"), Corpo(QByteArray(2000, 'g')));
        RespostaHttpTeste cortada = Corpo(QByteArray(500, 'c'));
        cortada.tamanhoAnunciado = 1000;
        // 500 of the 1000 announced bytes, then the connection is closed.
        cortada.fecharDepois = true;
        s.Definir(QStringLiteral("/cortada"), cortada);
        s.Definir(QStringLiteral("/laco"), RespostaHttpTeste::Redirecionar("/laco"));
        s.Definir(QStringLiteral("/ftp"), RespostaHttpTeste::Redirecionar("ftp://127.0.0.1/x"));
        // A size line that is no number, after a first good chunk.
        RespostaHttpTeste malformado = Corpo("5\r\nabcde\r\nzz\r\nfghij\r\n0\r\n\r\n");
        // The body is sent raw under a chunked header, so the chunk framing written in it is what
        // the client must parse.
        malformado.cabecalhos.append({QByteArrayLiteral("Transfer-Encoding"), QByteArrayLiteral("chunked")});
        malformado.tamanhoAnunciado = -2;
        s.Definir(QStringLiteral("/malformado"), malformado);
        // The body starts like a gzip stream and then becomes filler that does not decode.
        RespostaHttpTeste corrompido = Corpo(Gzip(100, 'a').left(12) + QByteArray(300, '\x7f'));
        corrompido.cabecalhos.append({QByteArrayLiteral("Content-Encoding"), QByteArrayLiteral("gzip")});
        s.Definir(QStringLiteral("/corrompido"), corrompido);
        // Whole in its length, but the compressed stream stops halfway.
        RespostaHttpTeste truncado = Corpo(Gzip(1000, 't').chopped(8));
        truncado.cabecalhos.append({QByteArrayLiteral("Content-Encoding"), QByteArrayLiteral("gzip")});
        s.Definir(QStringLiteral("/truncado"), truncado);
        // Built only for its own row, since compressing 64 MB is slow.
        if (caso == QLatin1String("bomba")) {
            // 64 MB of zero bytes compress to a small body that inflates far beyond tamanhoMaximo
            // of 1000.
            RespostaHttpTeste bomba = Corpo(Gzip(64LL * 1024 * 1024, '\0'));
            bomba.cabecalhos.append({QByteArrayLiteral("Content-Encoding"), QByteArrayLiteral("gzip")});
            s.Definir(QStringLiteral("/bomba"), bomba);
        }
        RespostaHttpTeste conflito = Corpo(QByteArray(600, 'c'));
        // Declares 300 bytes for a 600-byte body.
        conflito.cabecalhos.append({QByteArrayLiteral("Content-Length"), QByteArrayLiteral("300")});
        s.Definir(QStringLiteral("/conflito"), conflito);
        RespostaHttpTeste parcial = Corpo(QByteArray(500, 'p'));
        // A partial answer with a Content-Range, although the request asked for no range.
        parcial.status = 206;
        parcial.razao = "Partial Content";
        parcial.cabecalhos.append({QByteArrayLiteral("Content-Range"), QByteArrayLiteral("bytes 0-499/1000")});
        s.Definir(QStringLiteral("/parcial"), parcial);

        QString endereco = s.Endereco(u'/' + caso);
        // Only the address is kept once fechado goes out of scope at the closing brace, for the
        // refused-connection row.
        if (caso == QLatin1String("recusada")) {
            ServidorHttpTeste fechado;
            endereco = fechado.Endereco(QStringLiteral("/"));
        }
        LimitesTransferencia limites;
        // Only the prazo row gets a short deadline; the rest get 10 s, so they end for their own
        // reason.
        limites.prazoMs = caso == QLatin1String("prazo") ? 300 : 10000;
        limites.estagnacaoMs = 300;
        limites.tamanhoMaximo = 1000;
        QElapsedTimer relogio;
        relogio.start();
        if (caso == QLatin1String("parar"))
            limites.parar = [&] { return relogio.elapsed() > 100; };
        else
            limites.estagnacaoMs = caso == QLatin1String("estagnada") ? 300 : 0;

        Memoria arquivo;
        const ResultadoTransferencia r = Transferir(Pedido(endereco), limites, comDestino ? &arquivo : nullptr);
        QCOMPARE(r.fim, fim);
        // Even a failed transfer must not keep more body than the cap.
        QVERIFY(r.corpo.size() <= limites.tamanhoMaximo);
        QVERIFY(!r.erro.isEmpty());
        // Each ending must come well inside 5 s, far short of the 10 s deadline most rows use.
        QVERIFY2(relogio.elapsed() < 5000, qPrintable(QString::number(relogio.elapsed())));
        if (caso == QLatin1String("laco"))
            QCOMPARE(s.PedidosCom("GET", QStringLiteral("/laco")), 11);
    }

    // A head trickled a byte every 200 ms under a stall limit of 1 s: bytes
    // keep arriving, so it is no silence, though no line is whole for
    // seconds.
    void cabecalhoGotejado()
    {
        QTcpServer servidor;
        QVERIFY(servidor.listen(QHostAddress::LocalHost));
        const QByteArray linha = "HTTP/1.1 200 OK\r\n";
        QTcpSocket* conexao = nullptr;
        QTimer gotas;
        qsizetype enviados = 0;
        // Each tick sends one byte of the 17-byte status line, about 3.4 s in all, well over the 1
        // s stall limit. The rest of the head and the 2-byte body then go in one write.
        connect(&gotas, &QTimer::timeout, [&] {
            if (enviados < linha.size()) {
                conexao->write(linha.mid(enviados++, 1));
                return;
            }
            gotas.stop();
            conexao->write("Content-Length: 2\r\n\r\nok");
        });
        connect(&servidor, &QTcpServer::newConnection, [&] {
            conexao = servidor.nextPendingConnection();
            connect(conexao, &QTcpSocket::readyRead, [&] {
                // Dripping starts only after the whole request head has arrived, and only once.
                if (conexao->readAll().contains("\r\n\r\n") && !gotas.isActive())
                    gotas.start(200);
            });
        });
        LimitesTransferencia limites;
        limites.estagnacaoMs = 1000;
        const ResultadoTransferencia r =
            Transferir(Pedido(QStringLiteral("http://127.0.0.1:%1/").arg(servidor.serverPort())), limites);
        QVERIFY2(r.Sucesso(), qPrintable(r.erro));
        QCOMPARE(r.corpo, QByteArray("ok"));
        // All 17 bytes went out singly before the answer completed, so the slow head really
        // happened.
        QCOMPARE(enviados, linha.size());
    }

    // A 400 MB answer sent at full speed, with no length or as a single
    // chunk: the transfer stops at the cap, long before the server could
    // send it all.
    void respostaEnorme_data()
    {
        QTest::addColumn<bool>("umFragmento");
        QTest::newRow("sem tamanho") << false;
        QTest::newRow("um só fragmento") << true;
    }
    void respostaEnorme()
    {
        QFETCH(bool, umFragmento);
        ServidorEmThread s([umFragmento](ServidorHttpTeste& servidor) {
            RespostaHttpTeste enorme;
            enorme.tamanhoAnunciado = -2;
            enorme.umFragmento = umFragmento;
            enorme.bloco = 64 * 1024;
            // 6400 blocks of 64 KB make 400 MB.
            enorme.repetirBlocos = 400 * 16;
            servidor.Definir(QStringLiteral("/enorme"), enorme);
        });
        const ResultadoTransferencia r = Transferir(Pedido(s.Iniciar(QStringLiteral("/enorme"))), {});
        const qint64 enviados = s.Parar();
        QCOMPARE(r.fim, FimTransferencia::RespostaGrande);
        QVERIFY(r.corpo.isEmpty() || r.corpo.size() <= kLimiteRespostaTexto);
        // The server had sent under 64 MB when it stopped, so reading ended far short of 400 MB.
        QVERIFY2(enviados < 64LL * 1024 * 1024, qPrintable(QString::number(enviados)));
    }

    // One 256 MB chunk at full speed to a download: what the server has sent
    // and the destination has not yet been given stays within socket
    // buffers and a batch, never a large part of the chunk.
    void fragmentoEnormeNumDownload()
    {
        constexpr qint64 kTotal = 256LL * 1024 * 1024;
        // Set by the preparer inside the thread before the semaphore is released, so it is already
        // set when Iniciar returns and Gravar reads it.
        ServidorHttpTeste* servidor = nullptr;
        ServidorEmThread s([&servidor](ServidorHttpTeste& srv) {
            RespostaHttpTeste enorme;
            enorme.umFragmento = true;
            enorme.bloco = 256 * 1024;
            // 1024 blocks of 256 KB make the 256 MB chunk.
            enorme.repetirBlocos = kTotal / enorme.bloco;
            srv.Definir(QStringLiteral("/enorme"), enorme);
            servidor = &srv;
        });
        class Medidor : public DestinoTransferencia {
        public:
            ServidorHttpTeste** servidor = nullptr;
            qint64 recebidos = 0;
            qint64 maiorAtraso = 0;
            bool Gravar(const char*, qint64 n, QString&) override
            {
                recebidos += n;
                // Lag is what the server counts as sent minus what this destination has been
                // given; the largest value must stay under 48 MB.
                maiorAtraso = qMax(maiorAtraso, (*servidor)->BytesEnviados() - recebidos);
                return true;
            }
        } medidor;
        medidor.servidor = &servidor;
        const ResultadoTransferencia r = Transferir(Pedido(s.Iniciar(QStringLiteral("/enorme"))), {}, &medidor);
        s.Parar();
        QVERIFY2(r.Sucesso(), qPrintable(r.erro));
        QCOMPARE(medidor.recebidos, kTotal);
        QVERIFY2(medidor.maiorAtraso < 48LL * 1024 * 1024, qPrintable(QString::number(medidor.maiorAtraso)));
    }

    // With a destination, an error status is not the file: nothing is
    // written and the status is reported.
    void destinoSoRecebeSucesso()
    {
        ServidorHttpTeste s;
        RespostaHttpTeste erro = Corpo("pagina de erro");
        erro.status = 500;
        erro.razao = "Internal Server Error";
        s.Definir(QStringLiteral("/erro"), erro);
        Memoria arquivo;
        const ResultadoTransferencia r = Transferir(Pedido(s.Endereco(QStringLiteral("/erro"))), {}, &arquivo);
        QVERIFY(r.Concluida());
        QCOMPARE(r.status, 500);
        // The 500 answer completes with its status, but the destination gets none of its body.
        QVERIFY(arquivo.dados.isEmpty());
    }

    // Plain HTTP off loopback is refused, as the first address and at any
    // hop of a chain begun on loopback, and the other address hears nothing.
    void foraDoLoopback()
    {
        APOIO_EM_REDE_ISOLADA();
        // A server on an address other than loopback, which the transfer must never reach.
        ServidorHttpTeste externo(apoio::EnderecoExterno());
        QVERIFY(externo.Ouvindo());
        externo.Definir(QStringLiteral("/x"), Corpo("de fora"));
        ServidorHttpTeste local;
        // /a redirects to /b, and /b answers with a redirect to the external server.
        local.DefinirCadeia({QStringLiteral("/a"), QStringLiteral("/b")},
                            RespostaHttpTeste::Redirecionar(externo.Endereco(QStringLiteral("/x")).toUtf8()));

        const ResultadoTransferencia direto = Transferir(Pedido(externo.Endereco(QStringLiteral("/x"))), {});
        QCOMPARE(direto.fim, FimTransferencia::EnderecoRecusado);
        Memoria arquivo;
        const ResultadoTransferencia cadeia = Transferir(Pedido(local.Endereco(QStringLiteral("/a"))), {}, &arquivo);
        QCOMPARE(cadeia.fim, FimTransferencia::EnderecoRecusado);
        // The refused hop is reported as the final address.
        QCOMPARE(cadeia.enderecoFinal.toString(), externo.Endereco(QStringLiteral("/x")));
        QVERIFY(arquivo.dados.isEmpty());

        RequisicaoHTTP http;
        // Two warnings are expected, one for each ObterURL call below.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Requisição a .*192.0.2.1.* recusada")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Requisição a .*192.0.2.1.* recusada")));
        QVERIFY(!http.ObterURL(externo.Endereco(QStringLiteral("/x"))));
        QVERIFY(!http.ObterURL(local.Endereco(QStringLiteral("/a"))));
        QVERIFY2(http.ErroResposta().contains(QLatin1String("Somente HTTPS")), qPrintable(http.ErroResposta()));
        QCOMPARE(http.TextoResposta(), QString());

        // Transferir and ObterURL each got as far as /b, once each.
        QCOMPARE(local.PedidosCom("GET", QStringLiteral("/b")), 2);
        QCOMPARE(externo.ConexoesAceitas(), 0);
        QVERIFY(externo.Pedidos().isEmpty());
    }

    // A small answer may come compressed and is decoded; a download asks
    // for the file as stored.
    void codificacaoPedida()
    {
        ServidorHttpTeste s;
        const QByteArray texto = QByteArray("tradução ").repeated(5000);
        s.Definir(QStringLiteral("/texto"), [&](const apoio::PedidoHttp& p) {
            RespostaHttpTeste r = Corpo(texto);
            // The body is compressed only when the request offers gzip.
            if (p.cabecalhos.value("accept-encoding").contains("gzip")) {
                z_stream z{};
                deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
                // deflateBound sizes the output so a single Z_FINISH call completes the stream,
                // and the array is then trimmed to total_out.
                QByteArray saida(int(deflateBound(&z, uLong(texto.size()))), '\0');
                z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(texto.constData()));
                z.avail_in = uInt(texto.size());
                z.next_out = reinterpret_cast<Bytef*>(saida.data());
                z.avail_out = uInt(saida.size());
                deflate(&z, Z_FINISH);
                saida.resize(qsizetype(z.total_out));
                deflateEnd(&z);
                r.corpo = saida;
                r.cabecalhos.append({QByteArrayLiteral("Content-Encoding"), QByteArrayLiteral("gzip")});
            }
            return r;
        });
        const ResultadoTransferencia r = Transferir(Pedido(s.Endereco(QStringLiteral("/texto"))), {});
        QVERIFY2(r.Sucesso(), qPrintable(r.erro));
        QCOMPARE(r.corpo, texto);
        Memoria arquivo;
        QVERIFY(Transferir(Pedido(s.Endereco(QStringLiteral("/texto"))), {}, &arquivo).Sucesso());
        QCOMPARE(arquivo.dados, texto);
        QCOMPARE(s.Pedidos().size(), 2);
        // The in-memory request offered gzip; the download sent no Accept-Encoding at all.
        QVERIFY(s.Pedidos()[0].cabecalhos.value("accept-encoding").contains("gzip"));
        QVERIFY(!s.Pedidos()[1].cabecalhos.contains("accept-encoding"));
    }

    // A cookie one answer sets is not sent with the next request, on the
    // same connection or a new one.
    void semCookies()
    {
        ServidorHttpTeste s;
        RespostaHttpTeste define = Corpo("ok");
        define.cabecalhos.append({QByteArrayLiteral("Set-Cookie"), QByteArrayLiteral("sessao=lojaA; Path=/")});
        s.Definir(QStringLiteral("/define"), define);
        s.Definir(QStringLiteral("/consulta"), Corpo("ok"));
        QVERIFY(Transferir(Pedido(s.Endereco(QStringLiteral("/define"))), {}).Sucesso());
        QVERIFY(Transferir(Pedido(s.Endereco(QStringLiteral("/consulta")), "POST", "a=1"), {}).Sucesso());
        RequisicaoHTTP http;
        QVERIFY(http.ObterURL(s.Endereco(QStringLiteral("/consulta"))));
        // Two requests through Transferir and one through RequisicaoHTTP, none of them with a
        // cookie.
        QCOMPARE(s.Pedidos().size(), 3);
        for (const apoio::PedidoHttp& p : s.Pedidos())
            QVERIFY2(!p.cabecalhos.contains("cookie"), p.cabecalhos.value("cookie").constData());
    }

    // A chain begun over HTTPS stays on it: a 307 to plain HTTP on this
    // machine is refused before anything is sent there. The certificate is
    // checked: an unknown authority is a failure.
    void httpsNaoVoltaAoHttp()
    {
        QByteArray certificado, chave;
        QVERIFY(apoio::CertificadoLocal(certificado, chave));
        ServidorHttpTeste seguro, claro;
        seguro.UsarTls(certificado, chave);
        claro.Definir(QStringLiteral("/coleta"), Corpo("capturado"));
        seguro.Definir(QStringLiteral("/pagar"), RespostaHttpTeste::Redirecionar(
                                                     claro.Endereco(QStringLiteral("/coleta")).toUtf8(), 307));
        seguro.DefinirCadeia({QStringLiteral("/a"), QStringLiteral("/b")}, Corpo("seguro"));

        // The test certificate is trusted for the next two transfers, then trust is cleared with
        // an empty value before the third.
        UsarAutoridadeCertificadora(certificado);
        const ResultadoTransferencia dentro = Transferir(Pedido(seguro.Endereco(QStringLiteral("/a"))), {});
        const ResultadoTransferencia recusado =
            Transferir(Pedido(seguro.Endereco(QStringLiteral("/pagar")), "POST", "cartao=4111"), {});
        UsarAutoridadeCertificadora({});
        const ResultadoTransferencia desconhecido = Transferir(Pedido(seguro.Endereco(QStringLiteral("/b"))), {});

        QVERIFY2(dentro.Sucesso(), qPrintable(dentro.erro));
        QCOMPARE(dentro.corpo, QByteArray("seguro"));
        QCOMPARE(recusado.fim, FimTransferencia::EnderecoRecusado);
        QCOMPARE(recusado.enderecoFinal.toString(), claro.Endereco(QStringLiteral("/coleta")));
        QVERIFY(recusado.corpo.isEmpty());
        // The POST reached /pagar once, and claro accepted no connection, so the redirect was
        // refused before any connection was made.
        QCOMPARE(seguro.PedidosCom("POST", QStringLiteral("/pagar")), 1);
        QCOMPARE(claro.ConexoesAceitas(), 0);
        QCOMPARE(desconhecido.fim, FimTransferencia::FalhaRede);
        // Only the first chain asked for /b, so the untrusted transfer failed before sending its
        // request.
        QCOMPARE(seguro.PedidosCom("GET", QStringLiteral("/b")), 1);
    }

    // A download arriving faster than its destination takes it: the
    // destination's progress handler spins the event loop (as a host's
    // DoEvents would) and starts another request from there; every byte
    // arrives once, in order, in batches, and both transfers end whole.
    void destinoLentoEReentrada()
    {
        ServidorHttpTeste s;
        QByteArray conteudo(24 * 1024 * 1024, '\0');
        // A position-dependent pattern, so any lost, repeated or reordered byte makes the
        // comparison fail.
        for (qsizetype i = 0; i < conteudo.size(); ++i)
            conteudo[i] = char((i * 7) ^ (i >> 11));
        RespostaHttpTeste rapido = Corpo(conteudo);
        rapido.bloco = 256 * 1024;
        s.Definir(QStringLiteral("/arquivo"), rapido);
        s.Definir(QStringLiteral("/pequeno"), Corpo("aninhado"));

        class Lento : public Memoria {
        public:
            ServidorHttpTeste* servidor = nullptr;
            qint64 maiorLote = 0;
            int aninhadas = 0;
            QString erroAninhado;
            bool Gravar(const char* d, qint64 n, QString& erro) override
            {
                maiorLote = qMax(maiorLote, n);
                // 2 ms per batch makes the destination slower than the data arrives.
                QThread::msleep(2);
                return Memoria::Gravar(d, n, erro);
            }
            void Progresso(qint64, qint64) override
            {
                // Spinning the event loop here and starting up to three nested transfers re-enters
                // the network code while the outer download is still running.
                QCoreApplication::processEvents();
                if (aninhadas < 3) {
                    ++aninhadas;
                    const ResultadoTransferencia r = Transferir(Pedido(servidor->Endereco(QStringLiteral("/pequeno"))), {});
                    if (r.corpo != "aninhado")
                        erroAninhado = r.erro.isEmpty() ? QStringLiteral("corpo errado") : r.erro;
                }
            }
        } destino;
        destino.servidor = &s;
        const ResultadoTransferencia r = Transferir(Pedido(s.Endereco(QStringLiteral("/arquivo"))), {}, &destino);
        QVERIFY2(r.Sucesso(), qPrintable(r.erro));
        QVERIFY2(destino.erroAninhado.isEmpty(), qPrintable(destino.erroAninhado));
        QCOMPARE(destino.aninhadas, 3);
        QCOMPARE(r.recebidos, conteudo.size());
        QVERIFY(destino.dados == conteudo);
        // No single batch may exceed 2 MB, however far the destination falls behind.
        QVERIFY2(destino.maiorLote <= 2 * 1024 * 1024, qPrintable(QString::number(destino.maiorLote)));
    }

    // A worker thread with its own event loop: its requests share one
    // connection.
    void threadComLaco()
    {
        ServidorHttpTeste s;
        s.Definir(QStringLiteral("/linha"), Corpo("traduzido"));
        const QString endereco = s.Endereco(QStringLiteral("/linha"));
        int certas = 0;
        // The lambda runs in the new thread, so all 20 transfers run there and only that thread
        // writes certas.
        QThread* trabalhador = QThread::create([&] {
            for (int i = 0; i < 20; ++i)
                certas += Transferir(Pedido(endereco), {}).corpo == "traduzido" ? 1 : 0;
        });
        QEventLoop espera;
        // The main thread waits in a local loop until the worker finishes, and reads certas only
        // after that.
        connect(trabalhador, &QThread::finished, &espera, &QEventLoop::quit);
        trabalhador->start();
        espera.exec();
        delete trabalhador;
        QCOMPARE(certas, 20);
        // One accepted connection for 20 requests means the worker's requests reused it.
        QCOMPARE(s.ConexoesAceitas(), 1);
    }

    // The window's events keep flowing while a request waits.
    void eventosDuranteAEspera()
    {
        ServidorHttpTeste s;
        RespostaHttpTeste lenta = Corpo("ok");
        lenta.atrasoMs = 500;
        s.Definir(QStringLiteral("/lenta"), lenta);
        int pulsos = 0;
        QTimer pulso;
        connect(&pulso, &QTimer::timeout, [&] { ++pulsos; });
        // A 20 ms timer across a 500 ms delay fires about 25 times; at least 10 ticks show the
        // wait let events run.
        pulso.start(20);
        QVERIFY(Transferir(Pedido(s.Endereco(QStringLiteral("/lenta"))), {}).Sucesso());
        QVERIFY2(pulsos >= 10, qPrintable(QString::number(pulsos)));
    }
};

QTEST_MAIN(TstTransferencia)
#include "tst_transferencia.moc"
