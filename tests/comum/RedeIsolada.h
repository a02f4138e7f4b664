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

// The same for mounts: a test that needs a file system of its own (a small
// tmpfs filled up) starts with APOIO_EM_MONTAGEM_ISOLADA() and runs again
// under `unshare --mount`, where what it mounts is seen by no one else and
// goes when it ends.
bool DentroDaMontagemIsolada();
ExecucaoIsolada RodarNaMontagemIsolada();
// Inside: a tmpfs mounted over `pasta` with these options ("size=16k,
// nr_inodes=8"); false with the reason otherwise.
bool MontarTmpfs(const QString& pasta, const QString& opcoes, QString& motivo);

}  // namespace apoio

// Unless inside already: the current test function run again under unshare,
// its outcome this run's, and this run returns.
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
