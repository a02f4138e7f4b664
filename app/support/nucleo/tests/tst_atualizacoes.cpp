// The update check: the start-up opt-out, the maker's updater file, the two
// online attempts against a real server on 127.0.0.1 and the answer.
#include "Apoio.h"
#include "RedeIsolada.h"
#include "ServidorHttpTeste.h"

#include "Versao.h"
#include "app/Configuracao.h"
#include "app/support/nucleo/modUpdates.h"
#include "platform/Configuracoes.h"
#include "platform/Registro.h"
#include "suite/ConexaoRede.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using apoio::RespostaHttpTeste;
using plataforma::Hive;
using plataforma::Registro;

namespace {

// Registry key of the maker's updater; CriarUpdater writes its DocumentsFolder value there, and
// that value is how the check finds the updater's folder and the Config.ini inside it.
const QString kChaveUpdater = QStringLiteral("SOFTWARE\\Tellumar\\{1E3DBAEF-9581-43BC-A935-97A1484F3388}");
// Uninstall key whose InstallDate value the check reports as the update date, both as
// AppDateUpdate in the updater's file and as DateUpdate in the online parameters.
const QString kChaveDesinstalacao =
    QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{E4B3F92D-41E8-4486-9E75-89CAA05A54D8}_is1");
// Key whose default value (empty value name) holds the affiliate number that ObterAfiliado reads;
// afiliado and chavesDoUpdater write it.
const QString kChaveAfiliado = QStringLiteral("SOFTWARE\\Tellumar\\{E4B3F92D-41E8-4486-9E75-89CAA05A54D8}");
// The one path the local server answers on; a POST to it is the first online attempt and a GET the
// second.
const QString kCaminho = QStringLiteral("/checkversion.asp");

// A date relative to today in the yyyy-MM-dd form that SuccessfullyChecked needs to count as
// fresh: Data(-1) is yesterday and Data(3) is three days ahead.
QString Data(int diasAPartirDeHoje)
{
    return QDate::currentDate().addDays(diasAPartirDeHoje).toString(QStringLiteral("yyyy-MM-dd"));
}

// Product name from the version header, used as the application name of the settings that hold the
// first-run date.
QString NomeProduto()
{
    return QString::fromUtf8(versao::NomeProduto);
}

// Today as "YYYYMMDD", the value a missing or malformed first-run date is replaced with.
QString Hoje8()
{
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

// The keys of a section, in file order.
QStringList ChavesDaSecao(const QString& arquivo, const QString& secao)
{
    // A missing or unreadable file gives an empty list, so the comparison that follows fails
    // instead of reading garbage.
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList chaves;
    bool dentro = false;
    for (const QByteArray& bruta : f.readAll().split('\n')) {
        // trimmed() also drops the '\r' of the CRLF lines CriarUpdater writes, because the split
        // is on '\n' alone.
        const QString linha = QString::fromUtf8(bruta).trimmed();
        if (linha.startsWith(u'[')) {
            // Every header switches sections, and only an exact "[secao]" turns collection on, so
            // a later section ends it.
            dentro = linha == u'[' + secao + u']';
            continue;
        }
        // Whole "key=value" lines are kept, so the callers compare values as well as key order.
        if (dentro && linha.contains(u'='))
            chaves << linha;
    }
    return chaves;
}

}  // namespace

// Each test gets a fresh folder and local server from init, and cleanup resets the program-wide
// Config and connection checker, because VerificarAtualizacoes reads that shared state and writes
// the four program-wide texts.
class TesteAtualizacoes : public QObject {
    Q_OBJECT

private:
    // Temporary folder that holds both the program folder and the updater folder.
    std::unique_ptr<apoio::AmbienteTeste> ambiente_;
    std::unique_ptr<apoio::ServidorHttpTeste> servidor_;
    // Body sent by the default handler. The handler reads it when a request arrives, so a test may
    // change it after init and before calling the check.
    QString resposta_;
    // Path of the updater's Config.ini. Tests read it before and after the check to see whether
    // the check rewrote it.
    QString arquivoUpdater_;
    // Path of the fake installer, compared with ArquivoAtualizacaoLocal and checked for an
    // unchanged mode.
    QString instalador_;

    // The sum of both methods: 0 means the site was never asked, 1 means the first attempt was
    // answered, and 2 means both attempts ran.
    int Pedidos() const { return servidor_->PedidosCom("POST", kCaminho) + servidor_->PedidosCom("GET", kCaminho); }

    // The maker's updater: its folder in the registry and its shared file.
    void CriarUpdater(const QString& verificado, bool comInstalador, const QString& versao)
    {
        // The folder must exist before the registry points at it and files are written into it.
        QDir(ambiente_->Pasta()).mkpath(QStringLiteral("updater"));
        const QString pasta = ambiente_->Caminho(QStringLiteral("updater"));
        QVERIFY(Registro::GravarTexto(Hive::LocalMachine, kChaveUpdater, QStringLiteral("DocumentsFolder"), pasta));
        // The installer's content does not matter, only its path and mode.
        instalador_ = ambiente_->EscreverArquivo(QStringLiteral("updater/Qeltrano_setup"), "#!/bin/sh\n");
        // Set executable here, since the check accepts an installer only if it is already
        // executable and never sets the bit itself.
        QVERIFY(QFile::setPermissions(instalador_, QFile::permissions(instalador_) | QFile::ExeOwner | QFile::ExeUser));
        // Without an installer, FileToUpdate names a path that does not exist, and that sends even
        // a fresh file on to the site.
        const QString arquivoInstalador = comInstalador ? instalador_ : pasta + QStringLiteral("/nao-existe");
        // [Main] holds the last successful check date, and the section named by the application id
        // "002" holds the installer, the offered version and its date. The check appends its
        // identification keys after these three.
        arquivoUpdater_ = ambiente_->EscreverArquivo(
            QStringLiteral("updater/Config.ini"),
            QStringLiteral("[Main]\r\nSuccessfullyChecked=%1\r\n\r\n[002]\r\nFileToUpdate=%2\r\nVersionInfo=%3\r\n"
                           "VersionDate=09/12/2026\r\n")
                .arg(verificado, arquivoInstalador, versao)
                .toUtf8());
    }

private slots:
    void init()
    {
        // New environment per test, so files from one test never reach another.
        ambiente_ = std::make_unique<apoio::AmbienteTeste>();
        servidor_ = std::make_unique<apoio::ServidorHttpTeste>();
        // A server that failed to listen would make every request count in the tests meaningless.
        QVERIFY(servidor_->Ouvindo());
        // The default answer offers 1005, which is this build's own number (see formasDaVersao),
        // so by default the site offers nothing newer.
        resposta_ = QStringLiteral("1005|01/01/2027|https://www.tellumar.example/Qeltrano_setup");
        servidor_->Definir(kCaminho, [this](const apoio::PedidoHttp&) {
            RespostaHttpTeste r;
            r.corpo = resposta_.toUtf8();
            return r;
        });
        // The site address points at the local server, so both online attempts land there.
        qeltrano::Config().SiteFabricante = servidor_->Endereco();
        QDir(ambiente_->Pasta()).mkpath(QStringLiteral("programa"));
        // The program folder is where the check looks for its own Config.ini with the start-up
        // opt-out; it starts empty.
        qeltrano::Config().PastaPrograma = ambiente_->Caminho(QStringLiteral("programa"));
        // The checker is forced to report a connection, so the second attempt is skipped only
        // where a test says otherwise (semConexao).
        orvessa::DefinirVerificadorConexao([] { return true; });
        // The "anterior" marker in all four texts lets a test see exactly which ones the check
        // wrote and which it left alone.
        qeltrano::VersaoDisponivel = QStringLiteral("anterior");
        qeltrano::DataVersaoDisponivel = QStringLiteral("anterior");
        qeltrano::UrlAtualizacao = QStringLiteral("anterior");
        qeltrano::ArquivoAtualizacaoLocal = QStringLiteral("anterior");
    }

    void cleanup()
    {
        // Drops the forced checker so the next test starts without it.
        orvessa::DefinirVerificadorConexao({});
        // A default-constructed Configuracao replaces the test's site address and program folder.
        qeltrano::Config() = qeltrano::Configuracao();
        servidor_.reset();
        ambiente_.reset();
    }

    void formasDaVersao()
    {
        // The revision is padded to two digits; major and minor are not.
        QCOMPARE(qeltrano::TextoVersao(1, 3, 6), QStringLiteral("1.3.06"));
        // The digits "1", "3" and "06" run together give 1306.
        QCOMPARE(qeltrano::NumeroVersao(1, 3, 6), 1306L);
        // The digits run together: a two-digit minor reads as a major.
        QCOMPARE(qeltrano::NumeroVersao(13, 0, 6), 13006L);
        // "1", "30" and "06" give 13006, the same as 13.0.6.
        QCOMPARE(qeltrano::NumeroVersao(1, 30, 6), 13006L);
        // "1", "10" and "05" give 11005.
        QCOMPARE(qeltrano::NumeroVersao(1, 10, 5), 11005L);
        // This build is 1005, the number that the default site answer and the updater versions are
        // measured against.
        QCOMPARE(qeltrano::NumeroVersao(versao::Major, versao::Minor, versao::Revision), 1005L);
        // Leading blanks are skipped and reading stops at the first letter: 12.
        QCOMPARE(qeltrano::ValorNumerico(QStringLiteral("  12abc")), 12.0);
        // Sign, decimals and exponent are read, -1.5 × 10² = -150, and reading stops at 'x'.
        QCOMPARE(qeltrano::ValorNumerico(QStringLiteral("-1.5e2x")), -150.0);
        QCOMPARE(qeltrano::ValorNumerico(QStringLiteral("abc")), 0.0);
        // This is how the number before the first '|' of a site answer is read.
        QCOMPARE(qeltrano::ValorNumerico(QStringLiteral("1306|x")), 1306.0);
    }

    void optOut_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<bool>("inicializacao");
        QTest::addColumn<bool>("pergunta");
        // "1" at start-up opts out.
        QTest::newRow("1 na inicialização") << "1" << true << false;
        // A leading blank and trailing text do not matter, and 2 opts out just as 1 does.
        QTest::newRow("2 com texto") << " 2x" << true << false;
        QTest::newRow("0") << "0" << true << true;
        // "sim" holds no leading number, so it does not opt out.
        QTest::newRow("texto") << "sim" << true << true;
        // The opt-out holds only at start-up; a check run with bInicializacao false asks anyway.
        QTest::newRow("1 fora da inicialização") << "1" << false << true;
    }

    // Switched off at start: nothing is written and nothing is asked.
    void optOut()
    {
        QFETCH(QString, valor);
        QFETCH(bool, inicializacao);
        QFETCH(bool, pergunta);
        // The accented section and key names are written as UTF-8 and must match what the check
        // looks up.
        ambiente_->EscreverArquivo(
            QStringLiteral("programa/Config.ini"),
            (QStringLiteral("[Configurações operacionais]\r\nNão procurar por atualizações na inicialização=") + valor)
                .toUtf8());
        // A five-day-old updater file is stale, so a check that runs must ask the site, and that
        // request is what tells a run apart from a skipped one.
        CriarUpdater(Data(-5), true, QStringLiteral("1005"));
        QFile antes(arquivoUpdater_);
        QVERIFY(antes.open(QIODevice::ReadOnly));
        // The file's content before the call; a check that runs rewrites it with its
        // identification keys, and a skipped one leaves it as it was.
        const QByteArray conteudo = antes.readAll();

        // False in every row: an opted-out check returns false, and a running one finds 1005 not
        // newer.
        QVERIFY(!qeltrano::VerificarAtualizacoes(QStringLiteral("002"), inicializacao));
        QCOMPARE(Pedidos(), pergunta ? 1 : 0);
        QFile depois(arquivoUpdater_);
        QVERIFY(depois.open(QIODevice::ReadOnly));
        // The file is unchanged exactly when the site was not asked.
        QCOMPARE(depois.readAll() == conteudo, !pergunta);
    }

    void arquivoUpdater_data()
    {
        QTest::addColumn<QString>("verificado");
        QTest::addColumn<bool>("comInstalador");
        QTest::addColumn<QString>("versao");
        QTest::addColumn<bool>("oferta");
        QTest::addColumn<int>("pedidos");
        // Fresh means checked today, yesterday or on a future date: the updater's offer is taken
        // with no request.
        QTest::newRow("hoje") << Data(0) << true << "1006" << true << 0;
        QTest::newRow("ontem") << Data(-1) << true << "1006" << true << 0;
        QTest::newRow("no futuro") << Data(3) << true << "1006" << true << 0;
        // A fresh file that offers this build's own 1005 gives no offer and still no request.
        QTest::newRow("hoje, mesma versao") << Data(0) << true << "1005" << false << 0;
        // Two days old is stale, so the site is asked.
        QTest::newRow("dois dias") << Data(-2) << true << "1006" << false << 1;
        // Month 13 is no date, so the file does not count as fresh.
        QTest::newRow("data invalida") << "2026-13-01" << true << "1006" << false << 1;
        // Only the yyyy-MM-dd form counts; today written as dd/MM/yyyy is not taken.
        QTest::newRow("outra forma de data") << QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) << true
                                             << "1006" << false << 1;
        // Fresh, but FileToUpdate is missing, so the site is asked.
        QTest::newRow("sem instalador") << Data(0) << false << "1006" << false << 1;
    }

    // A fresh updater decides alone; stale, invalid or without an installer
    // the site is asked (and answers no newer version here).
    void arquivoUpdater()
    {
        QFETCH(QString, verificado);
        QFETCH(bool, comInstalador);
        QFETCH(QString, versao);
        QFETCH(bool, oferta);
        QFETCH(int, pedidos);
        CriarUpdater(verificado, comInstalador, versao);

        // The site answers 1005, so every row that reaches it returns false.
        QCOMPARE(qeltrano::VerificarAtualizacoes(QStringLiteral("002"), true), oferta);
        QCOMPARE(Pedidos(), pedidos);
        if (oferta) {
            // An offer taken from the updater fills the version, its date and the local installer,
            // and leaves UrlAtualizacao as it was.
            QCOMPARE(qeltrano::VersaoDisponivel, versao);
            QCOMPARE(qeltrano::DataVersaoDisponivel, QStringLiteral("09/12/2026"));
            QCOMPARE(qeltrano::ArquivoAtualizacaoLocal, instalador_);
            QCOMPARE(qeltrano::UrlAtualizacao, QStringLiteral("anterior"));
        } else {
            QCOMPARE(qeltrano::VersaoDisponivel, QStringLiteral("anterior"));
        }
    }

    // A fresh offer of the updater's file is passed over with a warning, and
    // the site's offer names the installer to download, when the installer
    // is one the group may change or is not executable, or when the file
    // itself may be changed by others: then it named one of the user's own
    // programs, and it is not written to either.
    void updaterRecusado_data()
    {
        QTest::addColumn<int>("modoConfig");
        QTest::addColumn<int>("modoInstalador");
        QTest::addColumn<QString>("aviso");
        // Installer modes: 0775 can be changed by the group and 0644 is not executable. In the
        // last row Config.ini has mode 0666, so others may change it.
        QTest::newRow("instalador do grupo") << 0644 << 0775 << "instalador .*ignorado.*grupo";
        QTest::newRow("instalador não executável") << 0644 << 0644 << "instalador .*ignorado.*não é executável";
        QTest::newRow("Config.ini de outros") << 0666 << 0755 << "arquivo do updater foi ignorado.*outros";
    }

    void updaterRecusado()
    {
        QFETCH(int, modoConfig);
        QFETCH(int, modoInstalador);
        QFETCH(QString, aviso);
        CriarUpdater(Data(0), true, QStringLiteral("1006"));
        // chmod sets each mode exactly, clearing the execute bits that CriarUpdater set.
        QVERIFY(::chmod(QFile::encodeName(instalador_).constData(), mode_t(modoInstalador)) == 0);
        QVERIFY(::chmod(QFile::encodeName(arquivoUpdater_).constData(), mode_t(modoConfig)) == 0);
        QFile antes(arquivoUpdater_);
        QVERIFY(antes.open(QIODevice::ReadOnly));
        const QByteArray conteudo = antes.readAll();
        // The site offers 1007, so an offer taken from the site is told apart from the updater's
        // 1006.
        resposta_ = QStringLiteral("1007|05/01/2027|https://www.tellumar.example/Qeltrano_setup");
        // Each row expects the warning that names its own reason.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(aviso));

        // True from the site's offer, after the updater's offer was refused.
        QVERIFY(qeltrano::VerificarAtualizacoes(QStringLiteral("002"), true));
        QCOMPARE(Pedidos(), 1);
        QCOMPARE(qeltrano::VersaoDisponivel, QStringLiteral("1007"));
        QCOMPARE(qeltrano::UrlAtualizacao, QStringLiteral("https://www.tellumar.example/Qeltrano_setup"));
        QCOMPARE(qeltrano::ArquivoAtualizacaoLocal, QStringLiteral("anterior"));
        struct stat info {};
        QVERIFY(::stat(QFile::encodeName(instalador_).constData(), &info) == 0);
        // The installer's mode is unchanged, so the check never made it executable.
        QCOMPARE(int(info.st_mode & 07777), modoInstalador);
        QFile depois(arquivoUpdater_);
        QVERIFY(depois.open(QIODevice::ReadOnly));
        // A Config.ini that others may change is not written. In the two installer rows the file
        // itself is accepted and still gets its keys.
        QCOMPARE(depois.readAll() == conteudo, modoConfig == 0666);
    }

    // Config.ini a link, in a folder anyone may change, to one of the user's
    // own files: neither read nor written, whatever the target is; the
    // site is asked.
    void updaterPorLink_data()
    {
        QTest::addColumn<int>("modoPasta");
        // Both folder modes let anyone write; the sticky bit does not make the folder acceptable.
        QTest::newRow("pasta de todos") << 0777;
        QTest::newRow("pasta de todos com sticky") << 01777;
    }

    void updaterPorLink()
    {
        QFETCH(int, modoPasta);
        CriarUpdater(Data(0), true, QStringLiteral("1006"));
        const QString pasta = ambiente_->Caminho(QStringLiteral("aberta"));
        QVERIFY(QDir().mkpath(pasta));
        QVERIFY(::chmod(QFile::encodeName(pasta).constData(), mode_t(modoPasta)) == 0);
        // Config.ini in the open folder is a symlink to the real updater file, which would be
        // accepted if read directly.
        QVERIFY(QFile::link(arquivoUpdater_, pasta + QStringLiteral("/Config.ini")));
        // The registry now names the open folder, so the check meets the link.
        QVERIFY(Registro::GravarTexto(Hive::LocalMachine, kChaveUpdater, QStringLiteral("DocumentsFolder"), pasta));
        QFile antes(arquivoUpdater_);
        QVERIFY(antes.open(QIODevice::ReadOnly));
        const QByteArray conteudo = antes.readAll();
        resposta_ = QStringLiteral("1007|05/01/2027|https://www.tellumar.example/Qeltrano_setup");
        // The folder's mode appears as four octal digits: 0777 formats as "0777" and 01777 as
        // "1777".
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("arquivo do updater foi ignorado.*aberta.*modo %1")
                                                    .arg(modoPasta, 4, 8, QLatin1Char('0'))));

        QVERIFY(qeltrano::VerificarAtualizacoes(QStringLiteral("002"), true));
        QCOMPARE(Pedidos(), 1);
        QCOMPARE(qeltrano::ArquivoAtualizacaoLocal, QStringLiteral("anterior"));
        QFile depois(arquivoUpdater_);
        QVERIFY(depois.open(QIODevice::ReadOnly));
        // The link's target is untouched byte for byte.
        QCOMPARE(depois.readAll(), conteudo);
    }

    // The identification keys go into the updater's file in their order,
    // with the affiliate's leading number and a first-run date that a
    // malformed stored one gives way to.
    void chavesDoUpdater()
    {
        // A nine-day-old file with version 1005 means the site is asked and answers nothing newer;
        // the keys are written all the same.
        CriarUpdater(Data(-9), true, QStringLiteral("1005"));
        // The affiliate "12abc" goes out as 12.
        QVERIFY(Registro::GravarTexto(Hive::LocalMachine, kChaveAfiliado, QString(), QStringLiteral("12abc")));
        QVERIFY(Registro::GravarTexto(Hive::LocalMachine, kChaveDesinstalacao, QStringLiteral("InstallDate"),
                                      QStringLiteral("20261101")));
        // A seven-digit stored first-run date is malformed, so the check replaces it with today.
        plataforma::SaveSetting(NomeProduto(), QStringLiteral("Principal"), QStringLiteral("InstallDate"),
                                QStringLiteral("2026110"));

        QVERIFY(!qeltrano::VerificarAtualizacoes(QStringLiteral("002"), true));
        // mid(3) skips FileToUpdate, VersionInfo and VersionDate, which CriarUpdater wrote first.
        const QStringList chaves = ChavesDaSecao(arquivoUpdater_, QStringLiteral("002"));
        QCOMPARE(chaves.mid(3), (QStringList{
                                    QStringLiteral("AppId=002"),
                                    QStringLiteral("AppVersion=1.0.05"),
                                    QStringLiteral("AppaffID=12"),
                                    QStringLiteral("AppDateInstall=") + Hoje8(),
                                    QStringLiteral("AppDateUpdate=20261101"),
                                }));
        // The replacement date is saved to the settings, not only sent.
        QCOMPARE(plataforma::GetSetting(NomeProduto(), QStringLiteral("Principal"), QStringLiteral("InstallDate")),
                 Hoje8());
        // Once fixed, the first-run date stays.
        plataforma::SaveSetting(NomeProduto(), QStringLiteral("Principal"), QStringLiteral("InstallDate"),
                                QStringLiteral("20200101"));
        // A well-formed stored date is returned as it is and not replaced by today.
        QCOMPARE(qeltrano::ObterDataInstalacao(), QStringLiteral("20200101"));
    }

    void afiliado_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<long>("numero");
        // With no value written, the number is 0.
        QTest::newRow("ausente") << QString() << 0L;
        QTest::newRow("12abc") << "12abc" << 12L;
        // Halves round to even: 2.5 gives 2 and 3.5 gives 4.
        QTest::newRow("meio par") << "2.5" << 2L;
        QTest::newRow("meio impar") << "3.5" << 4L;
        QTest::newRow("texto") << "abc" << 0L;
    }

    void afiliado()
    {
        QFETCH(QString, valor);
        QFETCH(long, numero);
        if (!valor.isNull())
            QVERIFY(Registro::GravarTexto(Hive::LocalMachine, kChaveAfiliado, QString(), valor));
        QCOMPARE(qeltrano::ObterAfiliado(), numero);
    }

    void resposta_data()
    {
        QTest::addColumn<QString>("corpo");
        QTest::addColumn<bool>("oferta");
        QTest::addColumn<QString>("versao");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("url");
        // The same version 1005 is not newer, so nothing is written.
        QTest::newRow("mesma versao") << "1005|10/12/2026|https://www.tellumar.example/a" << false << "anterior"
                                      << "anterior" << "anterior";
        QTest::newRow("mais nova") << "1006|10/12/2026|https://www.tellumar.example/a" << true << "1006"
                                   << "10/12/2026" << "https://www.tellumar.example/a";
        // A bare number with no '|' is still an offer, but only the version is written; the date
        // and URL keep their old values.
        QTest::newRow("sem barra") << "1006" << true << "1006" << "anterior" << "anterior";
        // An empty body offers nothing.
        QTest::newRow("vazia") << "" << false << "anterior" << "anterior" << "anterior";
        // Text before the '|' reads as 0, which is not newer.
        QTest::newRow("sem numero") << "versao|10/12/2026|https://x.example/a" << false << "anterior" << "anterior"
                                    << "anterior";
        // An installer address over plain http is refused with a warning, and the whole offer is
        // dropped.
        QTest::newRow("instalador sem TLS") << "1006|10/12/2026|http://www.tellumar.example/a" << false << "anterior"
                                            << "anterior" << "anterior";
    }

    void resposta()
    {
        QFETCH(QString, corpo);
        QFETCH(bool, oferta);
        QFETCH(QString, versao);
        QFETCH(QString, data);
        QFETCH(QString, url);
        resposta_ = corpo;
        // Only the plain-http row expects that warning.
        if (corpo.contains(QLatin1String("|http://")))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("não vem de um endereço HTTPS")));
        QCOMPARE(qeltrano::VerificarAtualizacoes(QStringLiteral("002"), false), oferta);
        QCOMPARE(qeltrano::VersaoDisponivel, versao);
        QCOMPARE(qeltrano::DataVersaoDisponivel, data);
        QCOMPARE(qeltrano::UrlAtualizacao, url);
        // A site offer never touches the local installer path.
        QCOMPARE(qeltrano::ArquivoAtualizacaoLocal, QStringLiteral("anterior"));
        // Any answer to the first attempt ends the attempts.
        QCOMPARE(servidor_->PedidosCom("POST", kCaminho), 1);
        QCOMPARE(servidor_->PedidosCom("GET", kCaminho), 0);
    }

    // The first attempt posts the parameters in order; when it gets no answer
    // the second sends them in the query of a GET. Values are encoded.
    void parametros()
    {
        // The install date holds '/', spaces and '&', so encoding shows: '/' becomes %2F, ' '
        // becomes %20 and '&' becomes %26.
        QVERIFY(Registro::GravarTexto(Hive::LocalMachine, kChaveDesinstalacao, QStringLiteral("InstallDate"),
                                      QStringLiteral("10/12/2026 & x")));
        // The POST is closed with no answer, which forces the GET, and the GET gets an offer.
        servidor_->Definir(kCaminho, [&](const apoio::PedidoHttp& p) {
            RespostaHttpTeste r;
            if (p.metodo == "POST") {
                r.modo = RespostaHttpTeste::Modo::Fechar;
                return r;
            }
            r.corpo = "1006|10/12/2026|https://www.tellumar.example/a";
            return r;
        });

        QVERIFY(qeltrano::VerificarAtualizacoes(QStringLiteral("002"), false));
        const QList<apoio::PedidoHttp> pedidos = servidor_->Pedidos();
        // At least two requests; only the first and the last are checked.
        QVERIFY(pedidos.size() >= 2);
        const apoio::PedidoHttp& post = pedidos.first();
        const apoio::PedidoHttp& get = pedidos.last();
        QCOMPARE(post.metodo, QByteArray("POST"));
        QCOMPARE(get.metodo, QByteArray("GET"));

        // Parameter order: AppId, Version as "1.0.05", affID 0 (no affiliate key is written here),
        // DateInstall as today, the encoded DateUpdate, then Rnd.
        const QString inicio = QStringLiteral("AppId=002&Version=1.0.05&affID=0&DateInstall=") + Hoje8() +
                               QStringLiteral("&DateUpdate=10%2F12%2F2026%20%26%20x&Rnd=");
        const QString corpoPost = QString::fromLatin1(post.corpo);
        QVERIFY2(corpoPost.startsWith(inicio), qPrintable(corpoPost));
        // Rnd's value varies, so only the start and the trailing Verifier=True are compared.
        QVERIFY(corpoPost.endsWith(QLatin1String("&Verifier=True")));
        const QString consulta = QString::fromLatin1(get.alvo);
        // The GET carries the same parameter string in its query, after the path and '?'.
        QVERIFY2(consulta.startsWith(kCaminho + u'?' + inicio), qPrintable(consulta));
        QVERIFY(consulta.endsWith(QLatin1String("&Verifier=True")));
        QVERIFY(!consulta.contains(QLatin1String("&&")));
        // Rnd must carry a value in the GET as well.
        QVERIFY(!get.Consulta().queryItemValue(QStringLiteral("Rnd")).isEmpty());
    }

    // Without a connection the second attempt is not made.
    void semConexao()
    {
        // Every request is closed with no answer.
        RespostaHttpTeste fechar;
        fechar.modo = RespostaHttpTeste::Modo::Fechar;
        servidor_->Definir(kCaminho, fechar);
        // No connection reported: after the failed first attempt, the second is skipped.
        orvessa::DefinirVerificadorConexao([] { return false; });
        QVERIFY(!qeltrano::VerificarAtualizacoes(QStringLiteral("002"), false));
        // The first attempt is made whatever the checker says.
        QVERIFY(servidor_->PedidosCom("POST", kCaminho) >= 1);
        QCOMPARE(servidor_->PedidosCom("GET", kCaminho), 0);
    }

    // Plain HTTP off loopback is refused, as the site's address and as the
    // target of its redirect: the other address hears nothing and its offer
    // is not taken.
    void httpForaDoLoopback_data()
    {
        QTest::addColumn<bool>("redirecionado");
        QTest::newRow("endereço do site") << false;
        QTest::newRow("redirecionamento do site") << true;
    }

    void httpForaDoLoopback()
    {
        QFETCH(bool, redirecionado);
        APOIO_EM_REDE_ISOLADA();
        // Server on an address off loopback, speaking plain HTTP.
        apoio::ServidorHttpTeste externo(apoio::EnderecoExterno());
        QVERIFY(externo.Ouvindo());
        RespostaHttpTeste oferta;
        oferta.corpo = "1006|10/12/2026|https://www.tellumar.example/a";
        externo.Definir(kCaminho, oferta);
        if (redirecionado) {
            // The local site answers with a redirect to the external plain-HTTP address.
            servidor_->Definir(kCaminho, RespostaHttpTeste::Redirecionar(externo.Endereco(kCaminho).toUtf8()));
            const QRegularExpression aviso(QStringLiteral("^Requisição a .*192.0.2.1.* recusada.*Somente HTTPS"));
            QTest::ignoreMessage(QtWarningMsg, aviso);
            // Two warnings, one per attempt, since each meets the refused redirect.
            QTest::ignoreMessage(QtWarningMsg, aviso);
        } else {
            // Here the site address itself is the external plain-HTTP one, refused before any
            // request.
            qeltrano::Config().SiteFabricante = externo.Endereco();
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("não usa HTTPS")));
        }
        QVERIFY(!qeltrano::VerificarAtualizacoes(QStringLiteral("002"), false));
        // Not even a connection is accepted, so the refusal comes before connecting.
        QCOMPARE(externo.ConexoesAceitas(), 0);
        QVERIFY(externo.Pedidos().isEmpty());
        QCOMPARE(qeltrano::VersaoDisponivel, QStringLiteral("anterior"));
        // Both attempts met the refusal.
        QCOMPARE(Pedidos(), redirecionado ? 2 : 0);
    }

    // A first attempt that gets its status line and then stalls past its
    // limit brought no answer: the second attempt is made and its offer
    // taken.
    void primeiraTentativaParada()
    {
        // The POST gets its status line and headers announcing 40 bytes, then only "10", then the
        // server stalls.
        servidor_->Definir(kCaminho, [](const apoio::PedidoHttp& p) {
            RespostaHttpTeste r;
            if (p.metodo == "POST") {
                // The partial "10" must not be read as an offer.
                r.corpo = "10";
                r.tamanhoAnunciado = 40;
                r.modo = RespostaHttpTeste::Modo::PararAposCabecalho;
            } else {
                r.corpo = "1006|10/12/2026|https://www.tellumar.example/a";
            }
            return r;
        });
        QVERIFY(qeltrano::VerificarAtualizacoes(QStringLiteral("002"), false));
        // The offer comes from the GET's full answer.
        QCOMPARE(qeltrano::VersaoDisponivel, QStringLiteral("1006"));
        QCOMPARE(servidor_->PedidosCom("POST", kCaminho), 1);
        QCOMPARE(servidor_->PedidosCom("GET", kCaminho), 1);
    }

    // A 400 MB answer is no answer: each attempt stops at the cap with its
    // reason in a warning, long before the server could send it all.
    void respostaEnorme()
    {
        RespostaHttpTeste enorme;
        enorme.tamanhoAnunciado = -2;
        enorme.bloco = 64 * 1024;
        // 64 KiB blocks repeated 6400 times make 400 MiB.
        enorme.repetirBlocos = 400 * 16;
        servidor_->Definir(kCaminho, enorme);
        const QRegularExpression aviso(QStringLiteral("Requisição a .*checkversion.asp recusada: .*limite"));
        QTest::ignoreMessage(QtWarningMsg, aviso);
        QTest::ignoreMessage(QtWarningMsg, aviso);
        QVERIFY(!qeltrano::VerificarAtualizacoes(QStringLiteral("002"), false));
        QCOMPARE(Pedidos(), 2);
        // Under 64 MiB sent over both attempts shows that the cap stopped the reading early.
        QVERIFY2(servidor_->BytesEnviados() < 64LL * 1024 * 1024, qPrintable(QString::number(servidor_->BytesEnviados())));
        QCOMPARE(qeltrano::VersaoDisponivel, QStringLiteral("anterior"));
    }
};

// Runs without a GUI, since the check shows nothing.
QTEST_GUILESS_MAIN(TesteAtualizacoes)
#include "tst_atualizacoes.moc"
