/*
 * Exercises the Utilitarios singleton, the registry reader and the dialog service against a
 * private registry and scratch folder. initTestCase runs first and points both registry hives and
 * the temp folder into pasta_, so later slots read and write there and not in the user's settings.
 * Data-driven slots pair a _data table with a body that fetches each row and compares one call's
 * result. Other slots set up files, registry values or hooks, make the call, and then inspect what
 * was stored, shown or opened. Hooks installed with a callback are reset to nullptr at the end so
 * later slots get the default behaviour.
 */
#include "Apoio.h"
#include "CapturadorUrls.h"
#include "platform/Configuracoes.h"
#include "platform/Registro.h"
#include "suite/Dialogos.h"
#include "suite/LeitorRegistro.h"
#include "suite/Utilitarios.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <thread>

#include <linux/capability.h>

using namespace orvessa;

namespace {

// Every slot acts on this one shared instance, so state set in initTestCase, such as the temp
// folder, carries over to all later slots.
Utilitarios& U()
{
    return Utilitarios::Instancia();
}

}  // namespace

class TstUtilitarios : public QObject {
    Q_OBJECT

    QTemporaryDir pasta_;

    QString Caminho(const QString& nome) const { return pasta_.filePath(nome); }

private slots:
    void initTestCase()
    {
        // Test mode moves QStandardPaths locations to test-specific folders, so settings written
        // by the slots stay out of the user's own.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(pasta_.isValid());
        // The hive folders must exist before DefinirRaizes points the registry at them. The temp
        // folder given below is not created here.
        QDir(pasta_.path()).mkpath(QStringLiteral("hkcu"));
        QDir(pasta_.path()).mkpath(QStringLiteral("hklm"));
        plataforma::Registro::DefinirRaizes(Caminho(QStringLiteral("hkcu")), Caminho(QStringLiteral("hklm")));
        U().DefinirDiretorioTemporario(Caminho(QStringLiteral("temp")));
    }

    // --- checks and formats -----------------------------------------------

    void cpf_data()
    {
        // Each row gives an input and whether ValidarCPF must accept it. Punctuated digits, bare
        // digits, surrounding blanks and a zero check digit pass. A wrong digit, all-equal digits,
        // ten or twelve digits, a letter, an unknown separator and the empty string fail.
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valido");
        QTest::newRow("formatado") << "529.982.247-25" << true;
        QTest::newRow("so digitos") << "52998224725" << true;
        QTest::newRow("outro valido") << "111.444.777-35" << true;
        QTest::newRow("digito verificador zero") << "123.456.789-09" << true;
        QTest::newRow("brancos em volta") << " 111.444.777-35 " << true;
        QTest::newRow("segundo digito errado") << "529.982.247-24" << false;
        QTest::newRow("primeiro digito errado") << "529.982.247-35" << false;
        QTest::newRow("todos iguais") << "111.111.111-11" << false;
        QTest::newRow("zeros") << "00000000000" << false;
        QTest::newRow("dez digitos") << "5299822472" << false;
        QTest::newRow("doze digitos") << "529982247250" << false;
        QTest::newRow("letra") << "529.98a.247-25" << false;
        QTest::newRow("separador estranho") << "529.982.247/25" << false;
        QTest::newRow("vazio") << "" << false;
    }
    void cpf()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valido);
        QCOMPARE(U().ValidarCPF(texto), valido);
    }

    void formatarTamanho_data()
    {
        // Expected strings use a decimal comma and 1024-based units, and exactly 1 takes the
        // singular. Worked row: 1023.97 * 1024 bytes is 1023.97 KB, which rounds to 1024,0 KB at
        // one decimal, so the expected result moves up to 1,0 MB. A negative size is expected as
        // "0 bytes".
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("texto");
        QTest::newRow("zero") << 0.0 << "0 bytes";
        QTest::newRow("um") << 1.0 << "1 byte";
        QTest::newRow("bytes") << 512.0 << "512 bytes";
        QTest::newRow("kb") << 1536.0 << "1,5 KB";
        QTest::newRow("mb") << 3.2 * 1024 * 1024 << "3,2 MB";
        QTest::newRow("arredonda para a unidade seguinte") << 1023.97 * 1024 << "1,0 MB";
        QTest::newRow("gb") << 8.0 * 1024 * 1024 * 1024 << "8,0 GB";
        QTest::newRow("negativo") << -5.0 << "0 bytes";
    }
    void formatarTamanho()
    {
        QFETCH(double, bytes);
        QFETCH(QString, texto);
        QCOMPARE(U().FormatarTamanho(bytes), texto);
    }

    void textoEntreMarcadores_data()
    {
        // Markers match regardless of case: the "erro xml" row finds lowercase markers in
        // mixed-case XML. Only the text between the first pair is returned, without the markers. A
        // missing start, a missing end, or an end found only before the start gives an empty
        // string.
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("fim");
        QTest::addColumn<QString>("trecho");
        QTest::newRow("erro xml") << "<Resposta><Erro Codigo=\"171\">Valor inválido</Erro></Resposta>"
                                  << "<erro codigo=" << "</ERRO>" << "\"171\">Valor inválido";
        QTest::newRow("primeiro par") << "a[1]b[2]" << "[" << "]" << "1";
        QTest::newRow("sem inicio") << "abc" << "[" << "]" << "";
        QTest::newRow("sem fim") << "a[bc" << "[" << "]" << "";
        QTest::newRow("fim so antes do inicio") << "]a[b" << "[" << "]" << "";
    }
    void textoEntreMarcadores()
    {
        QFETCH(QString, texto);
        QFETCH(QString, inicio);
        QFETCH(QString, fim);
        QFETCH(QString, trecho);
        QCOMPARE(U().TextoEntreMarcadores(texto, inicio, fim), trecho);
    }

    void normalizarTexto_data()
    {
        // Expected outputs are lowercase with accents stripped, and this includes uppercase
        // accented letters.
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("normal");
        QTest::newRow("produto") << "Qeltrano" << "qeltrano";
        QTest::newRow("acentos") << "Tradução Fácil" << "traducao facil";
        QTest::newRow("maiusculas acentuadas") << "ÀÉÎÕÜÇ" << "aeiouc";
    }
    void normalizarTexto()
    {
        QFETCH(QString, texto);
        QFETCH(QString, normal);
        QCOMPARE(U().NormalizarTexto(texto), normal);
    }

    // --- files --------------------------------------------------------------

    void arquivoExisteEExcluir()
    {
        // ArquivoExiste must be true only for a regular file: a folder, a missing path and an
        // empty path are all false. ExcluirArquivo removes the file but leaves a folder in place.
        const QString arquivo = Caminho(QStringLiteral("existe.txt"));
        const QString subpasta = Caminho(QStringLiteral("uma pasta"));
        QVERIFY(QFile(arquivo).open(QIODevice::WriteOnly));
        QVERIFY(QDir().mkpath(subpasta));
        QVERIFY(U().ArquivoExiste(arquivo, 0));
        QVERIFY(!U().ArquivoExiste(subpasta, 0));
        QVERIFY(!U().ArquivoExiste(Caminho(QStringLiteral("nao existe.txt")), 0));
        QVERIFY(!U().ArquivoExiste(QString(), 0));
        U().ExcluirArquivo(arquivo);
        U().ExcluirArquivo(subpasta);
        QVERIFY(!QFileInfo::exists(arquivo));
        QVERIFY(QFileInfo(subpasta).isDir());
    }

    void registrarPastaArquivo()
    {
        // Folder a is registered, then b through a file inside it, then a again. The expected
        // order is a, then b, with no third entry. So a repeated folder moves to the front and is
        // not stored twice.
        const QString a = Caminho(QStringLiteral("a"));
        const QString b = Caminho(QStringLiteral("b"));
        QVERIFY(QDir().mkpath(a));
        QVERIFY(QDir().mkpath(b));
        QVERIFY(QFile(b + QStringLiteral("/legenda.srt")).open(QIODevice::WriteOnly));
        U().RegistrarPastaArquivo(a);
        U().RegistrarPastaArquivo(b + QStringLiteral("/legenda.srt"));  // a file: its folder counts
        U().RegistrarPastaArquivo(a);
        // Reads entry i of the recent-folders list. An entry that was never written reads as an
        // empty string.
        auto pasta = [](int i) {
            return plataforma::GetSetting(QStringLiteral("Orvessa"), QStringLiteral("Pastas recentes"),
                                          QStringLiteral("Pasta%1").arg(i));
        };
        QCOMPARE(pasta(1), a);
        QCOMPARE(pasta(2), b);
        QCOMPARE(pasta(3), QString());
    }

    // --- registry reader ------------------------------------------------------

    void leitorRegistro()
    {
        using plataforma::Hive;
        using plataforma::Registro;
        // Values are written straight into the LocalMachine hive, then read back through
        // LeitorRegistro by the full textual key path.
        const QString chave = QStringLiteral("SOFTWARE\\Tellumar\\{E4B3F92D-41E8-4486-9E75-89CAA05A54D8}");
        QVERIFY(Registro::GravarTexto(Hive::LocalMachine, chave, QString(), QStringLiteral("12abc")));
        QVERIFY(Registro::GravarTexto(Hive::LocalMachine, chave, QStringLiteral("DocumentsFolder"),
                                      QStringLiteral("/dados/Config")));
        // 4000000000 is above INT_MAX, so the expected text "4000000000" shows that the DWORD is
        // read as unsigned and not as a negative int.
        QVERIFY(Registro::GravarDword(Hive::LocalMachine, chave, QStringLiteral("Contagem"), 4000000000u));

        const LeitorRegistro leitor;
        const QString completa = QStringLiteral("HKEY_LOCAL_MACHINE\\") + chave;
        // An empty value name reads the key's default value.
        QCOMPARE(leitor.LerValorChave(completa, QString()), QStringLiteral("12abc"));
        // Value names match regardless of case: "documentsfolder" finds "DocumentsFolder".
        QCOMPARE(leitor.LerValorChave(completa, QStringLiteral("documentsfolder")), QStringLiteral("/dados/Config"));
        QCOMPARE(leitor.LerValorChave(completa, QStringLiteral("Contagem")), QStringLiteral("4000000000"));
        // The short prefix HKLM is accepted in the same way as HKEY_LOCAL_MACHINE.
        QCOMPARE(leitor.LerValorChave(QStringLiteral("HKLM\\") + chave, QStringLiteral("Contagem")),
                 QStringLiteral("4000000000"));
        // A missing value, a missing subkey, an unknown hive prefix and the same key under the
        // other hive all read as an empty string.
        QCOMPARE(leitor.LerValorChave(completa, QStringLiteral("Ausente")), QString());
        QCOMPARE(leitor.LerValorChave(completa + QStringLiteral("\\Sub"), QString()), QString());
        QCOMPARE(leitor.LerValorChave(QStringLiteral("HKEY_NADA\\") + chave, QString()), QString());
        QCOMPARE(leitor.LerValorChave(QStringLiteral("HKEY_CURRENT_USER\\") + chave, QString()), QString());
    }

    // --- message boxes and the connection test --------------------------------

    void caixasPassamPeloServicoDeDialogos()
    {
        // The callback records each box's type and answers 7 for style 36 and 1 for any other
        // style. The returned values below therefore prove that the answer comes through the
        // dialog service and not from a real box.
        QList<TipoCaixa> tipos;
        Dialogos::DefinirRespostaCaixas([&](const CaixaExibida& c) {
            tipos << c.tipo;
            return c.estilo == 36 ? 7 : 1;
        });
        QCOMPARE(U().CaixaMensagem(QStringLiteral("<b>Deseja</b> continuar?"), 36, QStringLiteral("Qeltrano")), 7);
        QCOMPARE(U().CaixaMensagemAviso(QStringLiteral("<b>Atenção</b>: x"), 48, QStringLiteral("Qeltrano")), 1);
        // The callback is cleared before the checks so later slots do not get the canned answers.
        Dialogos::DefinirRespostaCaixas(nullptr);
        QCOMPARE(tipos, (QList<TipoCaixa>{TipoCaixa::Mensagem, TipoCaixa::Aviso}));
        // The service also keeps a log of shown boxes. Its last entry must carry the text
        // unchanged, markup included, along with the title.
        const auto& exibidas = Dialogos::CaixasExibidas();
        QVERIFY(!exibidas.isEmpty());
        QCOMPARE(exibidas.back().texto, QStringLiteral("<b>Atenção</b>: x"));
        QCOMPARE(exibidas.back().titulo, QStringLiteral("Qeltrano"));
    }

    void verificadorConexao()
    {
        bool conectado = false;
        // The lambda captures conectado by reference, so flipping the local flag changes what
        // ConexaoInternetAtiva reports without installing a new checker.
        U().DefinirVerificadorConexao([&] { return conectado; });
        QVERIFY(!U().ConexaoInternetAtiva());
        conectado = true;
        QVERIFY(U().ConexaoInternetAtiva());
        // Resetting to nullptr restores the default check; a checker left installed would refer to
        // this function's dead local.
        U().DefinirVerificadorConexao(nullptr);
    }

    // An address without a scheme is a web address, never a file.
    void abrirUrlSemEsquema()
    {
        // The capturer listens for both file and https. A scheme-less address turned into a file
        // URL would therefore also be recorded and make the comparison fail.
        apoio::CapturadorUrls capturador({QStringLiteral("file"), QStringLiteral("https")});
        U().AbrirURL(QStringLiteral("www.qeltrano.example/sobre"));
        // Surrounding blanks must be trimmed before the address is opened.
        U().AbrirURL(QStringLiteral(" https://www.qeltrano.example "));
        QCOMPARE(capturador.urls, (QList<QUrl>{QUrl(QStringLiteral("https://www.qeltrano.example/sobre")),
                                               QUrl(QStringLiteral("https://www.qeltrano.example"))}));
    }
};

// QTEST_MAIN builds the application and runs every private slot in declaration order, with
// initTestCase first.
QTEST_MAIN(TstUtilitarios)
#include "tst_utilitarios.moc"
