// One chunk of 1 GiB sent at full speed by a server on 127.0.0.1 (in a
// process of its own, so its buffers are not counted as ours): to a capped
// text request (the 32 MB of a quick GET) and to a download written to a
// file. The figure is the growth of this process's peak memory over what it
// held before the request; one figure per case and the larger of the two.
#include "Apoio.h"

#include "suite/Transferencia.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

namespace {

constexpr qint64 kFragmento = 1024LL * 1024 * 1024;
constexpr qint64 kLimiteTexto = 32LL * 1024 * 1024;

const char kServidor[] = R"(import socket, sys, threading
N = int(sys.argv[1])
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 0))
s.listen(8)
print("port", s.getsockname()[1], flush=True)
bloco = b"x" * (1 << 20)
def atender(c):
    try:
        while True:
            dados = b""
            while b"\r\n\r\n" not in dados:
                p = c.recv(65536)
                if not p:
                    return
                dados += p
            c.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n" + b"%x\r\n" % N)
            enviados = 0
            while enviados < N:
                parte = bloco if N - enviados >= len(bloco) else bloco[:N - enviados]
                c.sendall(parte)
                enviados += len(parte)
            c.sendall(b"\r\n0\r\n\r\n")
    except OSError:
        pass
    finally:
        c.close()
while True:
    c, _ = s.accept()
    threading.Thread(target=atender, args=(c,), daemon=True).start()
)";

qint64 LerStatusKb(const char* campo)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QString texto = QString::fromLatin1(status.readAll());
    const auto m = QRegularExpression(QStringLiteral("%1:\\s*(\\d+) kB").arg(QLatin1String(campo))).match(texto);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// The peak so far is forgotten, so the next reading covers what follows.
void ZerarPicoMemoria()
{
    QFile limpar(QStringLiteral("/proc/self/clear_refs"));
    if (limpar.open(QIODevice::WriteOnly))
        limpar.write("5");
}

class Arquivo : public orvessa::DestinoTransferencia {
public:
    explicit Arquivo(const QString& caminho) : arquivo_(caminho) {}
    bool Abrir() { return arquivo_.open(QIODevice::WriteOnly | QIODevice::Truncate); }
    bool Gravar(const char* dados, qint64 tamanho, QString& erro) override
    {
        if (arquivo_.write(dados, tamanho) == tamanho)
            return true;
        erro = arquivo_.errorString();
        return false;
    }

private:
    QFile arquivo_;
};

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    apoio::AmbienteTeste ambiente;
    const QString script = ambiente.Caminho(QStringLiteral("fragmento.py"));
    QFile arquivoScript(script);
    if (!arquivoScript.open(QIODevice::WriteOnly) || arquivoScript.write(kServidor) < 0) {
        std::fprintf(stderr, "the server script could not be written\n");
        return 1;
    }
    arquivoScript.close();
    QProcess servidor;
    int porta = 0;
    if (!apoio::IniciarServidorPython(servidor, {QStringLiteral("-u"), script, QString::number(kFragmento)}, porta)) {
        std::fprintf(stderr, "the local server did not start\n");
        return 1;
    }
    orvessa::PedidoTransferencia pedido;
    pedido.endereco = QUrl(QStringLiteral("http://127.0.0.1:%1/fragmento").arg(porta));

    // Capped text request: ends as too large once the cap is passed.
    ZerarPicoMemoria();
    qint64 antes = LerStatusKb("VmRSS");
    orvessa::LimitesTransferencia texto;
    texto.prazoMs = 120000;
    texto.tamanhoMaximo = kLimiteTexto;
    orvessa::ResultadoTransferencia r = orvessa::Transferir(pedido, texto);
    const double picoTexto = (LerStatusKb("VmHWM") - antes) / 1024.0;
    if (r.fim != orvessa::FimTransferencia::RespostaGrande) {
        std::fprintf(stderr, "the capped request did not stop at its cap: %s\n", qPrintable(r.erro));
        return 1;
    }

    // Download: the whole chunk streams into a file.
    const QString caminho = ambiente.Caminho(QStringLiteral("fragmento.bin"));
    double picoDownload = 0;
    {
        Arquivo destino(caminho);
        if (!destino.Abrir()) {
            std::fprintf(stderr, "the destination could not be created\n");
            return 1;
        }
        orvessa::LimitesTransferencia download;
        download.prazoMs = 0;
        download.estagnacaoMs = 20000;
        download.tamanhoMaximo = -1;
        ZerarPicoMemoria();
        antes = LerStatusKb("VmRSS");
        r = orvessa::Transferir(pedido, download, &destino);
        picoDownload = (LerStatusKb("VmHWM") - antes) / 1024.0;
        if (!r.Sucesso() || r.recebidos != kFragmento) {
            std::fprintf(stderr, "the download did not come whole: %s\n", qPrintable(r.erro));
            return 1;
        }
    }
    QFile::remove(caminho);
    servidor.kill();
    servidor.waitForFinished(5000);

    std::printf("figure transfer_huge_chunk_text_peak_mb %.1f MB\n", picoTexto);
    std::printf("figure transfer_huge_chunk_download_peak_mb %.1f MB\n", picoDownload);
    std::printf("figure transfer_huge_chunk_peak_mb %.1f MB\n", std::max(picoTexto, picoDownload));
    return 0;
}
