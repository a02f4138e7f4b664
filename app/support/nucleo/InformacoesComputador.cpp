/*
 * Reads what the computer is from text files under a root folder: DMI entries, the hostname, the
 * processor list and the memory total. CarregarInformacoesComputador fills every field in one pass
 * and sets carregado_; each property that PROPRIEDADE generates calls it first, so the files are
 * read once per object, whichever property is asked first. A file that cannot be read leaves its
 * field empty, and it is not read again later.
 */
#include "app/support/nucleo/InformacoesComputador.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace qeltrano {

namespace {

// Empty when the file cannot be read (the board's serial needs root).
// readAll reads the kernel's files to their end, though they report a size
// of 0 or of a page whatever they hold.
QByteArray LerArquivoKernel(const QString& caminho)
{
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

// The file's first line, trimmed.
QString Ler(const QString& caminho)
{
    // "ABC\n" gives "ABC"; an unreadable file gives "".
    return QString::fromUtf8(LerArquivoKernel(caminho)).section(QLatin1Char('\n'), 0, 0).trimmed();
}

QString Valor(const QString& linha)
{
    // Everything after the first colon, so "model name : A: B" gives "A: B".
    return linha.section(QLatin1Char(':'), 1).trimmed();
}

}  // namespace

InformacoesComputador::InformacoesComputador(const QString& raiz) : raiz_(raiz) {}

void InformacoesComputador::CarregarInformacoesComputador()
{
    // carregado_ is set even when every read failed, so empty results stay empty for this object.
    if (carregado_)
        return;
    const QDir raiz(raiz_);
    // The folder path ends in '/', so file names are appended as they are.
    const QString dmi = raiz.filePath(QStringLiteral("sys/class/dmi/id/"));
    placaNome_ = Ler(dmi + QStringLiteral("board_name"));
    placaSerial_ = Ler(dmi + QStringLiteral("board_serial"));
    placaVersao_ = Ler(dmi + QStringLiteral("board_version"));
    biosVersao_ = Ler(dmi + QStringLiteral("bios_version"));
    sistemaFabricante_ = Ler(dmi + QStringLiteral("sys_vendor"));
    sistemaModelo_ = Ler(dmi + QStringLiteral("product_name"));
    sistemaNome_ = Ler(raiz.filePath(QStringLiteral("proc/sys/kernel/hostname")));

    // One block per processor; as with several instances, the last wins.
    {
        // Blocks are separated by blank lines, which may hold whitespace; empty pieces are
        // dropped.
        const QStringList blocos = QString::fromUtf8(LerArquivoKernel(raiz.filePath(QStringLiteral("proc/cpuinfo"))))
                                       .split(QRegularExpression(QStringLiteral("\\n\\s*\\n")), Qt::SkipEmptyParts);
        for (const QString& bloco : blocos) {
            QString nome, familia, modelo, revisao;
            for (const QString& linha : bloco.split(QLatin1Char('\n'))) {
                // Keys are compared whole, so a "model name" line never sets modelo.
                const QString chave = linha.section(QLatin1Char(':'), 0, 0).trimmed();
                if (chave == QLatin1String("model name"))
                    nome = Valor(linha);
                else if (chave == QLatin1String("cpu family"))
                    familia = Valor(linha);
                else if (chave == QLatin1String("model"))
                    modelo = Valor(linha);
                else if (chave == QLatin1String("stepping"))
                    revisao = Valor(linha);
            }
            // A block with neither a name nor a family is skipped, so it cannot blank out an
            // earlier processor's values.
            if (nome.isEmpty() && familia.isEmpty())
                continue;
            processadorNome_ = nome;
            // Family 6, model 158, stepping 10 gives "Family 6 Model 158 Stepping 10"; with no
            // family the description is empty.
            processadorDescricao_ =
                familia.isEmpty() ? QString()
                                  : QStringLiteral("Family %1 Model %2 Stepping %3").arg(familia, modelo, revisao);
        }
    }

    const QString meminfo = QString::fromLatin1(LerArquivoKernel(raiz.filePath(QStringLiteral("proc/meminfo"))));
    for (const QString& linha : meminfo.split(QLatin1Char('\n'))) {
        if (!linha.startsWith(QLatin1String("MemTotal:")))
            continue;
        bool ok = false;
        // "MemTotal:  16318480 kB" gives "16318480" once the unit is cut off; times 1024 that is
        // 16710123520 bytes.
        const qulonglong kb = Valor(linha).section(QLatin1Char(' '), 0, 0).toULongLong(&ok);
        if (ok)
            memoria_ = QString::number(kb * 1024ULL);
        // Only the first MemTotal line counts; a number that does not parse leaves memoria_ empty.
        break;
    }
    carregado_ = true;
}

// Each accessor loads on first use, then returns its field.
#define PROPRIEDADE(nome, campo)           \
    QString InformacoesComputador::nome()  \
    {                                      \
        CarregarInformacoesComputador();   \
        return campo;                      \
    }

PROPRIEDADE(PlacaMae_Nome, placaNome_)
PROPRIEDADE(PlacaMae_Serial, placaSerial_)
PROPRIEDADE(PlacaMae_Versao, placaVersao_)
PROPRIEDADE(Processador_Nome, processadorNome_)
PROPRIEDADE(Processador_Descricao, processadorDescricao_)
PROPRIEDADE(Bios_Versao, biosVersao_)
PROPRIEDADE(Sistema_Nome, sistemaNome_)
PROPRIEDADE(Sistema_Fabricante, sistemaFabricante_)
PROPRIEDADE(Sistema_Modelo, sistemaModelo_)
PROPRIEDADE(Sistema_TotalMemoriaFisica, memoria_)

#undef PROPRIEDADE

}  // namespace qeltrano
