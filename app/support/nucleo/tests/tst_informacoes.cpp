// The computer information, read from a small tree that stands for the
// kernel's files and from this machine's own; no GUI.
#include "Apoio.h"

#include "app/support/nucleo/InformacoesComputador.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTest>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Creates every missing folder of the path before opening, since QFile does not create them; a
// failed open records the failure and returns from this helper only, so the calling test keeps
// running.
void Escrever(const QString& caminho, const QByteArray& conteudo)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile arquivo(caminho);
    QVERIFY(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(conteudo);
}

}  // namespace

class TstInformacoes : public QObject {
    Q_OBJECT

    std::unique_ptr<apoio::AmbienteTeste> ambiente_;

private slots:
    // Runs once before both tests, so they share one environment and keep their trees apart by
    // folder name ("raiz", "vazia").
    void initTestCase() { ambiente_ = std::make_unique<apoio::AmbienteTeste>(); }

    // Two processors (the last wins), the serial unreadable.
    void informacoesComputador()
    {
        // Every path the object reads is built under this folder, as if it were "/".
        const QString raiz = ambiente_->Caminho(QStringLiteral("raiz"));
        const QString dmi = raiz + QStringLiteral("/sys/class/dmi/id/");
        Escrever(dmi + QStringLiteral("board_name"), "B450M\n");
        // With a folder where the file should be, opening it for reading fails, and the serial
        // must come back as a null QString rather than as an error or a partial value.
        QDir().mkpath(dmi + QStringLiteral("board_serial"));  // as unreadable as without root
        Escrever(dmi + QStringLiteral("board_version"), "1.0\n");
        Escrever(dmi + QStringLiteral("bios_version"), "F52\n");
        Escrever(dmi + QStringLiteral("sys_vendor"), "Gigabyte\n");
        Escrever(dmi + QStringLiteral("product_name"), "Desktop X\n");
        Escrever(raiz + QStringLiteral("/proc/sys/kernel/hostname"), "estacao\n");
        // MemFree comes first, so a parser that took the first number would fail; MemTotal 16384
        // kB times 1024 gives the 16777216 bytes checked below.
        Escrever(raiz + QStringLiteral("/proc/meminfo"), "MemFree:  100 kB\nMemTotal:       16384 kB\n");
        // Each block has both "model" and "model name"; the description must take 8 from "model",
        // not the name, giving "Family 23 Model 8 Stepping 2" from the second block.
        Escrever(raiz + QStringLiteral("/proc/cpuinfo"),
                 "processor\t: 0\ncpu family\t: 6\nmodel\t\t: 142\nmodel name\t: Primeiro\nstepping\t: 9\n\n"
                 "processor\t: 1\ncpu family\t: 23\nmodel\t\t: 8\nmodel name\t: AMD Ryzen 5\nstepping\t: 2\n\n");
        // Values are compared without their trailing newline: "B450M\n" reads as "B450M".
        qeltrano::InformacoesComputador info(raiz);
        QCOMPARE(info.PlacaMae_Nome(), QStringLiteral("B450M"));
        QCOMPARE(info.PlacaMae_Serial(), QString());
        QCOMPARE(info.PlacaMae_Versao(), QStringLiteral("1.0"));
        QCOMPARE(info.Processador_Nome(), QStringLiteral("AMD Ryzen 5"));
        QCOMPARE(info.Processador_Descricao(), QStringLiteral("Family 23 Model 8 Stepping 2"));
        QCOMPARE(info.Bios_Versao(), QStringLiteral("F52"));
        QCOMPARE(info.Sistema_Nome(), QStringLiteral("estacao"));
        QCOMPARE(info.Sistema_Fabricante(), QStringLiteral("Gigabyte"));
        QCOMPARE(info.Sistema_Modelo(), QStringLiteral("Desktop X"));
        QCOMPARE(info.Sistema_TotalMemoriaFisica(), QStringLiteral("16777216"));

        // Nothing readable: all empty, and no second attempt on the object.
        const QString vazia = ambiente_->Caminho(QStringLiteral("vazia"));
        qeltrano::InformacoesComputador nada(vazia);
        QCOMPARE(nada.Sistema_Nome(), QString());
        // The host name appears only after the first query on nada, so the ten empty fields below
        // show that this object keeps what it found then.
        Escrever(vazia + QStringLiteral("/proc/sys/kernel/hostname"), "tarde\n");
        const QString campos[] = {nada.PlacaMae_Nome(), nada.PlacaMae_Serial(), nada.PlacaMae_Versao(),
                                  nada.Processador_Nome(), nada.Processador_Descricao(), nada.Bios_Versao(),
                                  nada.Sistema_Nome(), nada.Sistema_Fabricante(), nada.Sistema_Modelo(),
                                  nada.Sistema_TotalMemoriaFisica()};
        for (const QString& campo : campos)
            QVERIFY(campo.isEmpty());
        // A new object on the same root does read the late file, so the empty fields above came
        // from the earlier object and not from an unreadable file.
        QCOMPARE(qeltrano::InformacoesComputador(vazia).Sistema_Nome(), QStringLiteral("tarde"));
    }

    // The kernel's own files, which report a size of 0: the memory is this
    // machine's MemTotal in bytes and the name its host name.
    void informacoesDestaMaquina()
    {
        // Reads the real MemTotal independently; the space in the sscanf format skips any run of
        // blanks, so "MemTotal:       16384 kB" matches, while other lines convert nothing.
        std::ifstream meminfo("/proc/meminfo");
        unsigned long long kb = 0;
        for (std::string linha; std::getline(meminfo, linha);)
            if (std::sscanf(linha.c_str(), "MemTotal: %llu kB", &kb) == 1)
                break;
        // Without this, a machine lacking /proc/meminfo would compare against "0" and prove
        // nothing.
        QVERIFY(kb > 0);
        qeltrano::InformacoesComputador info;
        // kb is unsigned long long, so the product in bytes stays in that type: 16384 kB becomes
        // 16777216.
        QCOMPARE(info.Sistema_TotalMemoriaFisica(), QString::number(kb * 1024ULL));
        QCOMPARE(info.Sistema_Nome(), QSysInfo::machineHostName());
    }
};

// Builds a QCoreApplication only, since nothing here needs widgets.
QTEST_GUILESS_MAIN(TstInformacoes)
#include "tst_informacoes.moc"
