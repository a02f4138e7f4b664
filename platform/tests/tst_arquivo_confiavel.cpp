// Which files found on disk may be run: real files and folders with the
// modes and owners met on a shared machine.
#include "platform/ArquivoConfiavel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A user id no one logs in as.
constexpr uid_t kNinguem = 65534;

}  // namespace

class TstArquivoConfiavel : public QObject {
    Q_OBJECT

private:
    QTemporaryDir raiz_;

    // A folder and, in it, a file, with these modes; the owners given when
    // not -1.
    QString Criar(const QString& nome, mode_t modoPasta, mode_t modoArquivo, uid_t donoPasta = uid_t(-1),
                  uid_t donoArquivo = uid_t(-1))
    {
        const QString pasta = raiz_.filePath(nome);
        QDir().mkpath(pasta);
        const QString arquivo = pasta + QStringLiteral("/instalador");
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write("#!/bin/sh\n");
        f.close();
        const QByteArray a = QFile::encodeName(arquivo), p = QFile::encodeName(pasta);
        if (::chmod(a.constData(), modoArquivo) != 0 || ::chmod(p.constData(), modoPasta) != 0)
            return QString();
        if (donoArquivo != uid_t(-1) && ::chown(a.constData(), donoArquivo, gid_t(-1)) != 0)
            return QString();
        if (donoPasta != uid_t(-1) && ::chown(p.constData(), donoPasta, gid_t(-1)) != 0)
            return QString();
        return arquivo;
    }

private slots:
    void initTestCase() { QVERIFY(raiz_.isValid()); }

    void casos_data()
    {
        QTest::addColumn<int>("modoPasta");
        QTest::addColumn<int>("modoArquivo");
        QTest::addColumn<bool>("pastaDeOutro");
        QTest::addColumn<bool>("arquivoDeOutro");
        QTest::addColumn<QString>("motivo");  // "" when trusted

        QTest::newRow("sólido") << 0755 << 0755 << false << false << "";
        QTest::newRow("somente leitura") << 0700 << 0400 << false << false << "";
        QTest::newRow("arquivo do grupo") << 0755 << 0775 << false << false << "pode ser alterado pelo grupo";
        QTest::newRow("arquivo de todos") << 0755 << 0646 << false << false << "modo 0646";
        QTest::newRow("pasta do grupo") << 0775 << 0755 << false << false << "A pasta";
        QTest::newRow("pasta de todos com sticky") << 01777 << 0755 << false << false << "modo 1777";
        QTest::newRow("arquivo de outro usuário") << 0755 << 0755 << false << true << "pertence a outro usuário";
        QTest::newRow("pasta de outro usuário") << 0755 << 0755 << true << false << "pertence a outro usuário";
    }

    void casos()
    {
        QFETCH(int, modoPasta);
        QFETCH(int, modoArquivo);
        QFETCH(bool, pastaDeOutro);
        QFETCH(bool, arquivoDeOutro);
        QFETCH(QString, motivo);
        if ((pastaDeOutro || arquivoDeOutro) && ::geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        const QString arquivo = Criar(QString::fromLatin1(QTest::currentDataTag()), mode_t(modoPasta),
                                      mode_t(modoArquivo), pastaDeOutro ? kNinguem : uid_t(-1),
                                      arquivoDeOutro ? kNinguem : uid_t(-1));
        QVERIFY(!arquivo.isEmpty());

        QString razao;
        const QString confiavel = plataforma::CaminhoConfiavel(arquivo, &razao);
        if (motivo.isEmpty()) {
            QCOMPARE(confiavel, QFileInfo(arquivo).canonicalFilePath());
            QVERIFY(razao.isEmpty());
        } else {
            QCOMPARE(confiavel, QString());
            QVERIFY2(razao.contains(motivo), qPrintable(razao));
        }
    }

    // A folder higher up that others may write lets them move the sound
    // folder aside and put their own in its place; with the sticky bit
    // (/tmp) they cannot move what is not theirs.
    void pastaAcima_data()
    {
        QTest::addColumn<int>("modoAcima");
        QTest::addColumn<bool>("confiavel");
        QTest::newRow("acima de todos") << 0777 << false;
        QTest::newRow("acima do grupo") << 0775 << false;
        QTest::newRow("acima de todos com sticky") << 01777 << true;
        QTest::newRow("acima sólida") << 0755 << true;
    }

    void pastaAcima()
    {
        QFETCH(int, modoAcima);
        QFETCH(bool, confiavel);
        const QString nome = QStringLiteral("acima-%1").arg(modoAcima, 0, 8);
        const QString arquivo = Criar(nome + QStringLiteral("/dentro"), 0755, 0755);
        QVERIFY(!arquivo.isEmpty());
        const QString acima = raiz_.filePath(nome);
        QVERIFY(::chmod(QFile::encodeName(acima).constData(), mode_t(modoAcima)) == 0);

        QString razao;
        const QString resultado = plataforma::CaminhoConfiavel(arquivo, &razao);
        if (confiavel) {
            QCOMPARE(resultado, QFileInfo(arquivo).canonicalFilePath());
        } else {
            QCOMPARE(resultado, QString());
            QVERIFY2(razao.contains(nome), qPrintable(razao));
        }
    }

    // What is not a file, or is not there, is never trusted.
    void semArquivo()
    {
        QString razao;
        QCOMPARE(plataforma::CaminhoConfiavel(raiz_.path(), &razao), QString());
        QVERIFY2(razao.contains(QStringLiteral("não é um arquivo comum")), qPrintable(razao));
        QCOMPARE(plataforma::CaminhoConfiavel(raiz_.filePath(QStringLiteral("nao-existe")), &razao), QString());
        QVERIFY2(razao.contains(QStringLiteral("não pôde ser lido")), qPrintable(razao));
        QCOMPARE(plataforma::CaminhoConfiavel(QString(), &razao), QString());
    }

    // A link is judged as named and by what it points at: its own folder
    // (and those above) and the target with its folders must all be sound;
    // the answer is the target. A link in a folder anyone may change could
    // be put there by anyone, to any of the user's files.
    void links_data()
    {
        QTest::addColumn<int>("modoPastaLink");
        QTest::addColumn<QString>("alvo");    // the folder of the target
        QTest::addColumn<QString>("motivo");  // "" when trusted
        QTest::newRow("pasta sólida, alvo sólido") << 0755 << "alvo-solido" << "";
        QTest::newRow("pasta de todos") << 0777 << "alvo-solido" << "modo 0777";
        QTest::newRow("pasta de todos com sticky") << 01777 << "alvo-solido" << "modo 1777";
        QTest::newRow("pasta do grupo") << 0775 << "alvo-solido" << "modo 0775";
        QTest::newRow("pasta sólida, alvo fraco") << 0755 << "alvo-fraco" << "alvo-fraco";
    }

    void links()
    {
        QFETCH(int, modoPastaLink);
        QFETCH(QString, alvo);
        QFETCH(QString, motivo);
        const QString solido = Criar(QStringLiteral("alvo-solido"), 0755, 0755);
        const QString fraco = Criar(QStringLiteral("alvo-fraco"), 0755, 0664);
        const QString destino = alvo == QLatin1String("alvo-solido") ? solido : fraco;
        const QString pasta = raiz_.filePath(QStringLiteral("link-%1").arg(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(pasta));
        QVERIFY(::chmod(QFile::encodeName(pasta).constData(), mode_t(modoPastaLink)) == 0);
        const QString link = pasta + QStringLiteral("/Config.ini");
        QVERIFY(QFile::link(destino, link));

        QString razao;
        const QString resultado = plataforma::CaminhoConfiavel(link, &razao);
        if (motivo.isEmpty()) {
            QCOMPARE(resultado, QFileInfo(destino).canonicalFilePath());
        } else {
            QCOMPARE(resultado, QString());
            QVERIFY2(razao.contains(motivo), qPrintable(razao));
        }
    }

    // A folder on the way reached through a link another user made (in a
    // folder with the sticky bit, where they may add one) is not trusted;
    // the same link of ours is.
    void linkNoCaminho()
    {
        if (::geteuid() != 0)
            QSKIP("giving a link to another user needs root");
        const QString solido = Criar(QStringLiteral("via-solido"), 0755, 0755);
        const QString comum = raiz_.filePath(QStringLiteral("via-comum"));
        QVERIFY(QDir().mkpath(comum));
        QVERIFY(::chmod(QFile::encodeName(comum).constData(), 01777) == 0);
        const QString link = comum + QStringLiteral("/docs");
        QVERIFY(QFile::link(QFileInfo(solido).absolutePath(), link));
        QVERIFY(::lchown(QFile::encodeName(link).constData(), kNinguem, gid_t(-1)) == 0);
        QString razao;
        QCOMPARE(plataforma::CaminhoConfiavel(link + QStringLiteral("/instalador"), &razao), QString());
        QVERIFY2(razao.contains(QStringLiteral("pertence a outro usuário")), qPrintable(razao));
        QVERIFY(::lchown(QFile::encodeName(link).constData(), ::geteuid(), gid_t(-1)) == 0);
        QCOMPARE(plataforma::CaminhoConfiavel(link + QStringLiteral("/instalador")),
                 QFileInfo(solido).canonicalFilePath());
    }
};

QTEST_GUILESS_MAIN(TstArquivoConfiavel)
#include "tst_arquivo_confiavel.moc"
