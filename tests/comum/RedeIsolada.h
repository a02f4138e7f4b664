#pragma once
// Tests that need an address off loopback (a refusal that must hold, a
// redirect to "elsewhere") run in a network namespace of their own: the test
// program runs the current test function again under `unshare --net`,
// where only `lo` exists, up, with 127.0.0.1 and the TEST-NET address
// 192.0.2.1. Nothing can leave the machine even if a refusal broke. Without
// root or namespaces the test skips with its reason.
//
//   void refusaForaDoLoopback()
//   {
//       APOIO_EM_REDE_ISOLADA();
//       apoio::ServidorHttpTeste externo(apoio::EnderecoExterno());
//       ...
//   }
#include <QHostAddress>
#include <QString>
#include <QTest>

namespace apoio {

// 192.0.2.1, present only inside the namespace.
QHostAddress EnderecoExterno();

// True in the program run inside the namespace.
bool DentroDaRedeIsolada();
// Inside: brings lo up, adds the TEST-NET address and checks that no other
// interface exists; false with the reason otherwise.
bool PrepararRedeIsolada(QString& motivo);

struct ExecucaoIsolada {
    QString motivoPulo;  // not "" when it could not run
    bool sucesso = false;
    QString saida;  // what the run printed
};
// Runs the current test function (and data row) in a new namespace.
ExecucaoIsolada RodarNaRedeIsolada();

// Tests that need a file system of their own (a small one to fill, a full
// disk) run the same way under `unshare --mount`: what they mount is seen
// by that run alone and goes with it.
//
//   void discoCheio()
//   {
//       APOIO_EM_MONTAGEM_ISOLADA();
//       apoio::Tmpfs pequeno(pasta, 64 * 1024);
//       QVERIFY2(pequeno.Montado(), qPrintable(pequeno.Motivo()));
//       ...
//   }
bool DentroDaMontagemIsolada();
ExecucaoIsolada RodarNaMontagemIsolada();

// Inside only: a tmpfs of `bytes` on `pasta` (made if missing) for the
// object's life; with `inodes`, no more than that many files (a disk where
// no new file can be made).
class Tmpfs {
public:
    Tmpfs(const QString& pasta, qint64 bytes, qint64 inodes = 0);
    ~Tmpfs();
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;
    bool Montado() const { return motivo_.isEmpty(); }
    QString Motivo() const { return motivo_; }

private:
    QString pasta_;
    QString motivo_;
};

}  // namespace apoio

// Runs the test function again inside (when not there yet) and ends this run
// with the inner run's outcome.
#define APOIO_RODAR_ISOLADO_(dentro, rodar)                                                                            \
    if (!(dentro)) {                                                                                                   \
        const apoio::ExecucaoIsolada execucaoIsolada_ = (rodar);                                                       \
        if (!execucaoIsolada_.motivoPulo.isEmpty())                                                                    \
            QSKIP(qPrintable(execucaoIsolada_.motivoPulo));                                                            \
        QVERIFY2(execucaoIsolada_.sucesso, qPrintable(execucaoIsolada_.saida));                                        \
        return;                                                                                                        \
    }

#define APOIO_EM_REDE_ISOLADA()                                                                                        \
    do {                                                                                                               \
        APOIO_RODAR_ISOLADO_(apoio::DentroDaRedeIsolada(), apoio::RodarNaRedeIsolada())                                \
        QString motivoIsolada_;                                                                                        \
        if (!apoio::PrepararRedeIsolada(motivoIsolada_))                                                               \
            QSKIP(qPrintable(motivoIsolada_));                                                                         \
    } while (false)

#define APOIO_EM_MONTAGEM_ISOLADA()                                                                                    \
    do {                                                                                                               \
        APOIO_RODAR_ISOLADO_(apoio::DentroDaMontagemIsolada(), apoio::RodarNaMontagemIsolada())                        \
    } while (false)
