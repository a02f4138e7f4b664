// The update assistant with its download control from the control library,
// a real HTTP server on 127.0.0.1 and a real installer (a script that
// leaves a marker), the end of the program replaced so nothing else ends.
#include "Apoio.h"
#include "CapturadorUrls.h"
#include "Respostas.h"
#include "ServidorHttpTeste.h"

#include "app/Configuracao.h"
#include "app/support/XTelaAssistenteAtualizacoes.h"
#include "app/support/nucleo/modUpdates.h"
#include "app/workbench/modComum.h"
#include "app/workbench/modErros.h"
#include "platform/ErroExecucao.h"
#include "platform/Registro.h"
#include "suite/TextoMarcado.h"
#include "suite/Controles.h"
#include "suite/Utilitarios.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cstdlib>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using apoio::RespostaHttpTeste;
using qeltrano::XTelaAssistenteAtualizacoes;

namespace {

// File name registered as an available component in init; semBiblioteca relies on a fresh
// environment dropping that registration so the window cannot be built.
const QString ArquivoKestrane = QStringLiteral("libkestrane.so");

// Runs `acao` once the modal window is up.
void Depois(std::function<void()> acao)
{
    // A zero-delay timer fires only when an event loop runs, here the modal loop that Atualizar
    // enters after this call; qApp as context keeps it alive however the window ends, so callers
    // reach the window through a QPointer.
    QTimer::singleShot(0, qApp, std::move(acao));
}

}  // namespace

class TesteAssistente : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<apoio::AmbienteTeste> ambiente_;
    std::unique_ptr<apoio::ServidorHttpTeste> servidor_;
    std::unique_ptr<apoio::Respostas> respostas_;
    std::unique_ptr<apoio::CapturadorUrls> enderecos_;
    // Image names handed to the instance-ending hook instead of ending processes; empty means the
    // program was left running.
    QStringList encerrados_;

    // An installer that writes its arguments and working folder to a marker.
    QByteArray Instalador(const QString& marcador) const
    {
        // The script writes "$*|$(pwd)": run with "/SILENT" from the temporary folder, it leaves
        // "/SILENT|" followed by that folder, the text instalar compares.
        return QStringLiteral("#!/bin/sh\nprintf '%s|%s' \"$*\" \"$(pwd)\" > '%1'\n").arg(marcador).toUtf8();
    }

    static QString LerArquivo(const QString& caminho)
    {
        QFile f(caminho);
        // A missing or unreadable file gives an empty string, so the polling checks can call this
        // before the installer has run.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    // Runs before each test function and each data row, so every one starts with a new
    // environment, a listening server, new box and address capturers and the offer set to version
    // 1306.
    void init()
    {
        ambiente_ = std::make_unique<apoio::AmbienteTeste>();
        qeltrano::DefinirPastaComponentes(QString());
        // The control library must be registered or building the window fails, as semBiblioteca
        // shows.
        QVERIFY(qeltrano::RegistrarComponente(ArquivoKestrane));
        servidor_ = std::make_unique<apoio::ServidorHttpTeste>();
        QVERIFY(servidor_->Ouvindo());
        respostas_ = std::make_unique<apoio::Respostas>();
        respostas_->DefinirPadrao(1);
        // Captures the addresses the program tries to open with these schemes; erroNoDownload
        // expects exactly the failed one and fecharDuranteDownload none.
        enderecos_ = std::make_unique<apoio::CapturadorUrls>(QStringList{QStringLiteral("https"), QStringLiteral("http")});
        encerrados_.clear();
        // Ending every copy of the program is replaced by recording the image name, so a
        // successful install does not end the test run.
        qeltrano::DefinirEncerramentoInstancias([this](const QString& imagem) { encerrados_ << imagem; });
        qeltrano::VersaoDisponivel = QStringLiteral("1306");
        qeltrano::DataVersaoDisponivel = QStringLiteral("10/12/2026");
        // Each test sets only its own download source: an address, a file left by the updater, or
        // neither.
        qeltrano::UrlAtualizacao.clear();
        qeltrano::ArquivoAtualizacaoLocal.clear();
    }

    void cleanup()
    {
        // Windows still loaded are deleted here; ones already closed wait for deferred deletion,
        // flushed next so none outlives the server and environment released below.
        for (QWidget* janela : QApplication::topLevelWidgets())
            if (auto* tela = qobject_cast<XTelaAssistenteAtualizacoes*>(janela))
                delete tela;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The hooks go back to harmless ones before the fields go: the one from init captures
        // this, and tratadorEmEspera's refers to a local counter that no longer exists.
        qeltrano::DefinirEncerramentoInstancias({});
        qeltrano::DefinirEncerramento([] {});
        // Undoes configuration changes such as SiteFabricante set in instaladorDoUpdater.
        qeltrano::Config() = qeltrano::Configuracao();
        // Released in reverse order of creation in init, the environment last.
        enderecos_.reset();
        respostas_.reset();
        servidor_.reset();
        ambiente_.reset();
    }

    void mascara_data()
    {
        QTest::addColumn<QString>("versao");
        QTest::addColumn<QString>("texto");
        QTest::newRow("quatro") << "1306" << "1.3.06";
        QTest::newRow("cinco") << "13006" << "13.0.06";
        QTest::newRow("seis") << "130006" << "130.0.06";
        // The last two digits are the final part and the digit before them the middle one: "105"
        // leaves nothing for the first part, so the text starts with a dot, while "13006" splits
        // into "13", "0" and "06".
        QTest::newRow("tres") << "105" << ".1.05";
    }

    void mascara()
    {
        QFETCH(QString, versao);
        QFETCH(QString, texto);
        QCOMPARE(XTelaAssistenteAtualizacoes::FormatarVersaoOferecida(versao), texto);
    }

    // The loaded window before anything is pressed.
    void aoCarregar()
    {
        // The accessor creates the window when none is loaded and returns the same one until it is
        // unloaded, as the next check shows.
        XTelaAssistenteAtualizacoes* tela = qeltrano::FormAssistenteAtualizacoes();
        QVERIFY(tela);
        QCOMPARE(tela->Name(), QStringLiteral("XTelaAssistenteAtualizacoes"));
        QCOMPARE(qeltrano::FormAssistenteAtualizacoes(), tela);
        tela->Carregar();
        QCOMPARE(tela->USForm1()->Caption(), QStringLiteral("Qeltrano - Assistente de atualizações"));
        QCOMPARE(tela->Label1(0)->Caption(), QStringLiteral("Atualização publicada em:"));
        QCOMPARE(tela->Label1(1)->Caption(), QStringLiteral("Versão Instalada:"));
        QCOMPARE(tela->Label1(2)->Caption(), QStringLiteral("Versão Web:"));
        QCOMPARE(tela->lbl(0)->Caption(), QStringLiteral("10/12/2026"));
        QCOMPARE(tela->lbl(1)->Caption(), QStringLiteral("1.0.05"));
        QCOMPARE(tela->lbl(2)->Caption(), QStringLiteral("1.3.06"));
        QCOMPARE(tela->USBtn(0)->Caption(), QStringLiteral("&Instalar a atualização"));
        QCOMPARE(tela->USBtn(0)->ToolTipTitle(), QStringLiteral("Atualização "));
        QCOMPARE(tela->USBtn(0)->ToolTipDescription(), QStringLiteral("Clique neste botão para instalar a atualização"));
        QCOMPARE(tela->USBtn(1)->Caption(), QStringLiteral("&Descartar a atualização"));
        QCOMPARE(tela->USBtn(1)->ToolTipDescription(),
                 QStringLiteral("Clique neste botão para descartar a atualização (Não recomendado)"));
        // Progress bar and animation stay hidden until the install button is pressed;
        // erroNoDownload sees them shown by the time the failure box opens.
        QVERIFY(tela->XPProgress()->isHidden());
        QVERIFY(tela->USAnimatedImage1()->isHidden());
        // Centred in the work area, as every dialog opens.
        const QRect area = tela->screen()->availableGeometry();
        // A two-pixel margin allows for rounding when the frame is centred on the work area.
        QVERIFY2(std::abs(tela->frameGeometry().center().x() - area.center().x()) <= 2, qPrintable(QString::number(tela->x())));
        QVERIFY2(std::abs(tela->frameGeometry().center().y() - area.center().y()) <= 2, qPrintable(QString::number(tela->y())));
        // The installer is saved in the utilities' temporary folder, under a name with the
        // program's prefix and no ".exe".
        const QFileInfo instalador(tela->ArquivoInstalador());
        QCOMPARE(instalador.absolutePath(), orvessa::Utilitarios::Instancia().DiretorioTemporario());
        QVERIFY(instalador.fileName().startsWith(QLatin1String("Qeltrano_")));
        QVERIFY(!instalador.fileName().endsWith(QLatin1String(".exe")));
        QVERIFY(tela->Descarregar());
        // Unloading completes through deferred deletion; afterwards the accessor returns a new
        // window that is not yet loaded.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!qeltrano::FormAssistenteAtualizacoes()->Carregado());
    }

    // The offer's date and version come from the server: markup in them is
    // shown, not obeyed.
    void ofertaComMarcacao()
    {
        // Both values reach the labels as plain text: converting the captions back must give these
        // strings unchanged.
        qeltrano::DataVersaoDisponivel = QStringLiteral("<c=&H0000FF&>10/12/2026</c><br>");
        qeltrano::VersaoDisponivel = QStringLiteral("<b>1306");
        XTelaAssistenteAtualizacoes* tela = qeltrano::FormAssistenteAtualizacoes();
        tela->Carregar();
        QCOMPARE(orvessa::TextoMarcadoParaSimples(tela->lbl(0)->Caption()), qeltrano::DataVersaoDisponivel);
        // Formatting works on characters, not digits: "<b>1306" splits into "<b>1", "3" and "06",
        // giving "<b>1.3.06".
        QCOMPARE(orvessa::TextoMarcadoParaSimples(tela->lbl(2)->Caption()), QStringLiteral("<b>1.3.06"));
        QVERIFY(tela->Descarregar());
    }

    // While the assistant is loaded the central error handler does nothing.
    void tratadorEmEspera()
    {
        int encerramentos = 0;
        // Counts any request to end the program instead of ending it; cleanup restores a no-op
        // because this lambda refers to a local.
        qeltrano::DefinirEncerramento([&] { ++encerramentos; });
        // Reset before loading, so state left by earlier error handling cannot decide the three
        // checks below.
        qeltrano::ReiniciarTratamentoErros();
        XTelaAssistenteAtualizacoes* tela = qeltrano::FormAssistenteAtualizacoes();
        tela->Carregar();
        qeltrano::TratarErro(tela->Name(), QStringLiteral("USBtn_Click(0)"), 5, QStringLiteral("Invalid procedure call"), 0);
        QCOMPARE(encerramentos, 0);
        QVERIFY(qeltrano::TextoRelatorioErros.isEmpty());
        QVERIFY(respostas_->Caixas().isEmpty());
    }

    // Only "Descartar" answers False; the close box counts as not refused.
    void fechar_data()
    {
        QTest::addColumn<bool>("descartar");
        QTest::addColumn<bool>("resultado");
        QTest::newRow("descartar") << true << false;
        QTest::newRow("caixa de fechar") << false << true;
    }

    void fechar()
    {
        QFETCH(bool, descartar);
        QFETCH(bool, resultado);
        // The QPointer becomes null once the window is deleted, so the queued action and the
        // checks after the modal loop never touch a freed window.
        QPointer<XTelaAssistenteAtualizacoes> tela = qeltrano::FormAssistenteAtualizacoes();
        Depois([tela, descartar] {
            if (!tela)
                return;
            if (descartar)
                tela->USBtn(1)->click();
            else
                tela->close();
        });
        // Atualizar returns only after its modal loop ends, with the value decided by how the
        // window was closed.
        QCOMPARE(tela->Atualizar(), resultado);
        // Closing only schedules deletion; flushing it makes the null check below meaningful.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!tela);
        // Declining the update must end no copy of the program.
        QVERIFY(encerrados_.isEmpty());
    }

    // A download that fails: the buttons are gone, the failure shows once
    // (although the control reports every retry) and its address opens in
    // the browser; the program goes on.
    void erroNoDownload()
    {
        // No response is defined for this path, so the server answers that the page was not found,
        // the text in the box below.
        qeltrano::UrlAtualizacao = servidor_->Endereco(QStringLiteral("/sumiu"));
        QPointer<XTelaAssistenteAtualizacoes> tela = qeltrano::FormAssistenteAtualizacoes();
        bool botoesOcultos = false;
        bool andamentoVisivel = false;
        // Runs when the failure box shows, recording the window's state at that moment, and
        // answers 1 as the box's result.
        respostas_->AoExibir(QStringLiteral("Erro ao efetuar o download"), [&] {
            botoesOcultos = tela && tela->USBtn(0)->isHidden() && tela->USBtn(1)->isHidden();
            andamentoVisivel = tela && tela->XPProgress()->isVisible() && tela->USAnimatedImage1()->isVisible();
            return 1;
        });
        Depois([tela] {
            if (tela)
                tela->USBtn(0)->click();
        });
        // Atualizar still returns true: a failed download does not count as refusing the update.
        QVERIFY(tela->Atualizar());

        const QList<orvessa::CaixaExibida> caixas = respostas_->Caixas();
        // Exactly one box, although the control reports each retry.
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas[0].texto, QStringLiteral("<b>Atenção</b>: Erro ao efetuar o download:<br><b>Atenção</b>: O "
                                                 "servidor não encontrou a página solicitada."));
        QCOMPARE(caixas[0].estilo, 16);
        QCOMPARE(caixas[0].tipo, orvessa::TipoCaixa::Aviso);
        QVERIFY(botoesOcultos);
        QVERIFY(andamentoVisivel);
        // The failed address is opened in the browser once and nothing else is.
        QCOMPARE(enderecos_->urls, QList<QUrl>{QUrl(qeltrano::UrlAtualizacao)});
        QVERIFY(encerrados_.isEmpty());
        // After the failure the window closes by itself; it is gone once deferred deletions run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!tela);
    }

    // Closing the window while the installer downloads cancels it: the
    // partial file goes and the window closes, without a failure box and
    // without opening the address.
    void fecharDuranteDownload()
    {
        // 500-byte blocks every 50 ms for up to 100000 blocks is 10 KB/s for more than 80 minutes,
        // so the download is still running when the window closes.
        RespostaHttpTeste lento;
        lento.bloco = 500;
        lento.intervaloMs = 50;
        lento.repetirBlocos = 100000;
        servidor_->Definir(QStringLiteral("/lento"), lento);
        qeltrano::UrlAtualizacao = servidor_->Endereco(QStringLiteral("/lento"));
        QPointer<XTelaAssistenteAtualizacoes> tela = qeltrano::FormAssistenteAtualizacoes();
        QString arquivo;
        QString texto;
        // Polls every 50 ms until the status line reports "Baixando", then records the partial
        // file's path and the line and closes the window; it refers to itself to reschedule and
        // stops once the window is gone.
        std::function<void()> vigiar = [&] {
            if (!tela)
                return;
            if (tela->lblDownload()->Caption().startsWith(QLatin1String("Baixando"))) {
                arquivo = tela->ArquivoInstalador();
                texto = tela->lblDownload()->Caption();
                tela->close();
                return;
            }
            QTimer::singleShot(50, qApp, vigiar);
        };
        // Captures by reference: tela and the locals outlive the modal loop that runs these
        // actions.
        Depois([&] {
            tela->USBtn(0)->click();
        });
        // Polling is queued alongside the click, before the modal loop begins.
        QTimer::singleShot(50, qApp, vigiar);
        QVERIFY(tela->Atualizar());

        QVERIFY2(texto.startsWith(QLatin1String("Baixando: (<b>")), qPrintable(texto));
        QVERIFY(respostas_->Caixas().isEmpty());
        QVERIFY(enderecos_->urls.isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!tela);
        QVERIFY(!arquivo.isEmpty());
        // The partial download must be removed when the window closes.
        QVERIFY(!QFileInfo::exists(arquivo));
        QVERIFY(encerrados_.isEmpty());
    }

    // The size query announced 100,000 bytes; the GET says no length and the
    // connection closes after half of it. That installer never runs: the
    // failure shows once, the partial file is gone, the program goes on.
    void instaladorCortado()
    {
        const QString marcador = ambiente_->Caminho(QStringLiteral("instalou.txt"));
        QByteArray metade = Instalador(marcador);
        // Pads the script to exactly 50000 bytes ending in a newline, half the 100000 announced: a
        // 100-byte script gets 49899 '#' plus the newline, so its first line stays a complete
        // script.
        metade += QByteArray(50000 - metade.size() - 1, '#') + '\n';
        RespostaHttpTeste anuncio;
        anuncio.tamanhoAnunciado = 100000;
        RespostaHttpTeste cortado;
        cortado.corpo = metade;
        cortado.tamanhoAnunciado = -2;
        // The size query (HEAD) gets the announcement and the download (GET) the cut body.
        servidor_->Definir(QStringLiteral("/Qeltrano_setup"), [anuncio, cortado](const apoio::PedidoHttp& p) {
            return p.metodo == "HEAD" ? anuncio : cortado;
        });
        qeltrano::UrlAtualizacao = servidor_->Endereco(QStringLiteral("/Qeltrano_setup"));
        QPointer<XTelaAssistenteAtualizacoes> tela = qeltrano::FormAssistenteAtualizacoes();
        const QString baixado = tela->ArquivoInstalador();
        Depois([tela] { tela->USBtn(0)->click(); });
        QVERIFY(tela->Atualizar());

        // One GET only: the cut download is not retried.
        QCOMPARE(servidor_->PedidosCom("GET", QStringLiteral("/Qeltrano_setup")), 1);
        QVERIFY(encerrados_.isEmpty());
        QCOMPARE(respostas_->Caixas().size(), 1);
        QCOMPARE(respostas_->CaixasCom(QStringLiteral("O download não foi concluído.")).size(), 1);
        QVERIFY(!QFileInfo::exists(baixado));
        // The half file was never run, although its first line would have worked.
        QVERIFY(!QFileInfo::exists(marcador));
    }

    // The installer downloaded (or already fetched by the maker's updater)
    // runs with "/SILENT" in the scratch folder; then every copy of the
    // program is ended by its image name.
    void instalar_data()
    {
        QTest::addColumn<bool>("local");
        QTest::newRow("baixado") << false;
        QTest::newRow("do updater") << true;
    }

    void instalar()
    {
        QFETCH(bool, local);
        const QString marcador = ambiente_->Caminho(QStringLiteral("instalou.txt"));
        // Local row: the file the updater would have left, made executable; download row: the same
        // script served over HTTP.
        if (local) {
            qeltrano::ArquivoAtualizacaoLocal =
                ambiente_->EscreverArquivo(QStringLiteral("Qeltrano_setup"), Instalador(marcador));
            QVERIFY(::chmod(QFile::encodeName(qeltrano::ArquivoAtualizacaoLocal).constData(), 0755) == 0);
        } else {
            RespostaHttpTeste instalador;
            instalador.corpo = Instalador(marcador);
            servidor_->Definir(QStringLiteral("/Qeltrano_setup"), instalador);
            qeltrano::UrlAtualizacao = servidor_->Endereco(QStringLiteral("/Qeltrano_setup"));
        }
        QPointer<XTelaAssistenteAtualizacoes> tela = qeltrano::FormAssistenteAtualizacoes();
        // What the window shows when the program is about to end.
        QString baixado;
        QString linha;
        int progresso = -1;
        // Replaces init's hook to record, at the moment the program would end, the downloaded
        // file, the status line and the progress value.
        qeltrano::DefinirEncerramentoInstancias([&](const QString& imagem) {
            encerrados_ << imagem;
            baixado = tela ? tela->ArquivoInstalador() : QString();
            linha = tela ? tela->lblDownload()->Caption() : QString();
            progresso = tela ? tela->XPProgress()->Value() : -1;
        });
        Depois([tela] { tela->USBtn(0)->click(); });
        QVERIFY(tela->Atualizar());

        // The installer runs apart from the test, so this polls for up to 20 seconds; the file
        // must also be non-empty because the shell creates it before printf writes.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marcador) && !LerArquivo(marcador).isEmpty(), 20000);
        QCOMPARE(LerArquivo(marcador),
                 QStringLiteral("/SILENT|") + orvessa::Utilitarios::Instancia().DiretorioTemporario());
        // Exactly one request to end copies, naming the executable with ".exe" appended.
        QCOMPARE(encerrados_, QStringList{qeltrano::ObterNomeExecutavel() + QStringLiteral(".exe")});
        // Only the download row leaves a file at the temporary path; the local row runs the
        // updater's file where it is.
        QCOMPARE(QFileInfo::exists(baixado), !local);
        QVERIFY(respostas_->Caixas().isEmpty());
        if (!local) {
            QCOMPARE(linha, QStringLiteral("<b>Parabéns</b>, o download foi concluído com sucesso."));
            QCOMPARE(progresso, 100);
            // The downloaded file is made executable before it runs.
            QVERIFY(QFileInfo(baixado).isExecutable());
        }
    }

    // An installer on disk that cannot start, that is gone (or changed
    // hands) by the time the button is pressed, or that is not executable
    // leaves the program running; it is not made executable. With no
    // address to download from, a refusal shows as that failure's box.
    void instaladorLocalFalha_data()
    {
        // modo 0 means no file is written, so the path names a file that does not exist.
        QTest::addColumn<bool>("programa");
        QTest::addColumn<int>("modo");
        QTest::addColumn<QString>("aviso");
        QTest::addColumn<int>("caixas");
        QTest::newRow("não é um programa") << false << 0755 << QStringLiteral("não pôde ser iniciado") << 0;
        // With init clearing the update address, refusing the local file falls back to a download
        // that has no address, the box counted below.
        QTest::newRow("ausente") << false << 0 << QStringLiteral("não será executado") << 1;
        QTest::newRow("não executável") << true << 0644 << QStringLiteral("não será executado.*não é executável") << 1;
    }

    void instaladorLocalFalha()
    {
        QFETCH(bool, programa);
        QFETCH(int, modo);
        QFETCH(QString, aviso);
        QFETCH(int, caixas);
        const QString marcador = ambiente_->Caminho(QStringLiteral("instalou.txt"));
        qeltrano::ArquivoAtualizacaoLocal = ambiente_->Caminho(QStringLiteral("nao-existe"));
        if (modo != 0) {
            qeltrano::ArquivoAtualizacaoLocal = ambiente_->EscreverArquivo(
                QStringLiteral("Qeltrano_setup"), programa ? Instalador(marcador) : QByteArray("isto não é um programa\n"));
            QVERIFY(::chmod(QFile::encodeName(qeltrano::ArquivoAtualizacaoLocal).constData(), mode_t(modo)) == 0);
        }
        QPointer<XTelaAssistenteAtualizacoes> tela = qeltrano::FormAssistenteAtualizacoes();
        Depois([tela] { tela->USBtn(0)->click(); });
        // ignoreMessage also fails the test when no matching warning is emitted, so the reason the
        // file was not run is checked.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(aviso));
        QVERIFY(tela->Atualizar());
        QVERIFY(encerrados_.isEmpty());
        // The row whose file cannot start gives a warning but no box.
        QCOMPARE(respostas_->CaixasCom(QStringLiteral("Nenhum endereço foi informado.")).size(), caixas);
        QCOMPARE(respostas_->Caixas().size(), caixas);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!tela);
        QVERIFY(!QFileInfo::exists(marcador));
        if (modo != 0) {
            struct stat info {};
            QVERIFY(::stat(QFile::encodeName(qeltrano::ArquivoAtualizacaoLocal).constData(), &info) == 0);
            // The mode is still the one set above: the file was not made executable or otherwise
            // changed.
            QCOMPARE(int(info.st_mode & 07777), modo);
        }
    }

    // From the check to the installer: the one the maker's updater left runs
    // only when no one but this user or root could have written it, its
    // folder or the updater's file that names it; otherwise the site is
    // asked and its installer is downloaded and run. A file passed over
    // keeps its mode: an updater's file others may write named one of the
    // user's own files, which must not be made executable and run.
    void instaladorDoUpdater_data()
    {
        QTest::addColumn<int>("modoPasta");
        QTest::addColumn<int>("modoArquivo");
        QTest::addColumn<int>("modoConfig");
        QTest::addColumn<bool>("deOutro");
        QTest::addColumn<bool>("local");
        // Only this row, with folder and file writable by no one else and Config.ini not writable
        // by others, runs the local installer.
        QTest::newRow("sólido") << 0755 << 0755 << 0644 << false << true;
        QTest::newRow("arquivo do grupo") << 0755 << 0775 << 0644 << false << false;
        QTest::newRow("pasta do grupo") << 0775 << 0755 << 0644 << false << false;
        QTest::newRow("de outro usuário") << 0755 << 0644 << 0644 << true << false;
        QTest::newRow("Config.ini de outros") << 0755 << 0644 << 0666 << false << false;
    }

    void instaladorDoUpdater()
    {
        QFETCH(int, modoPasta);
        QFETCH(int, modoArquivo);
        QFETCH(int, modoConfig);
        QFETCH(bool, deOutro);
        QFETCH(bool, local);
        // Handing the file to another user needs chown, which needs root; the row is skipped
        // otherwise.
        if (deOutro && ::geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        const QString pasta = ambiente_->Caminho(QStringLiteral("updater"));
        QVERIFY(QDir().mkpath(pasta));
        QVERIFY(::chmod(QFile::encodeName(pasta).constData(), mode_t(modoPasta)) == 0);
        // The check is expected to look for the updater's files in the folder recorded under this
        // value.
        QVERIFY(plataforma::Registro::GravarTexto(
            plataforma::Hive::LocalMachine, QStringLiteral("SOFTWARE\\Tellumar\\{1E3DBAEF-9581-43BC-A935-97A1484F3388}"),
            QStringLiteral("DocumentsFolder"), pasta));
        const QString marcadorLocal = ambiente_->Caminho(QStringLiteral("local.txt"));
        const QString marcadorSite = ambiente_->Caminho(QStringLiteral("site.txt"));
        const QString instalador =
            ambiente_->EscreverArquivo(QStringLiteral("updater/Qeltrano_setup"), Instalador(marcadorLocal));
        const QByteArray nativo = QFile::encodeName(instalador);
        QVERIFY(::chmod(nativo.constData(), mode_t(modoArquivo)) == 0);
        if (deOutro)
            QVERIFY(::chown(nativo.constData(), 65534, gid_t(-1)) == 0);
        // Config.ini marks today's check as successful and, under the section named by the "002"
        // passed below, names the installer and offers version 1306.
        const QString config = ambiente_->EscreverArquivo(
            QStringLiteral("updater/Config.ini"),
            QStringLiteral("[Main]\r\nSuccessfullyChecked=%1\r\n\r\n[002]\r\nFileToUpdate=%2\r\nVersionInfo=1306\r\n"
                           "VersionDate=10/12/2026\r\n")
                .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), instalador)
                .toUtf8());
        QVERIFY(::chmod(QFile::encodeName(config).constData(), mode_t(modoConfig)) == 0);
        RespostaHttpTeste oferta;
        // The site answers "version|date|address", with the address on this server, so a
        // passed-over local file leads to a download from here.
        oferta.corpo = (QStringLiteral("1306|10/12/2026|") + servidor_->Endereco(QStringLiteral("/Qeltrano_setup"))).toUtf8();
        servidor_->Definir(QStringLiteral("/checkversion.asp"), oferta);
        RespostaHttpTeste doSite;
        doSite.corpo = Instalador(marcadorSite);
        servidor_->Definir(QStringLiteral("/Qeltrano_setup"), doSite);
        qeltrano::Config().SiteFabricante = servidor_->Endereco();

        // The warning is expected only when the local file is passed over; a row that never emits
        // it would fail.
        if (!local)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("updater foi ignorado")));
        QVERIFY(qeltrano::VerificarAtualizacoes(QStringLiteral("002"), false));
        QPointer<XTelaAssistenteAtualizacoes> tela = qeltrano::FormAssistenteAtualizacoes();
        Depois([tela] { tela->USBtn(0)->click(); });
        QVERIFY(tela->Atualizar());

        const QString marcador = local ? marcadorLocal : marcadorSite;
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marcador) && !LerArquivo(marcador).isEmpty(), 20000);
        QVERIFY(!QFileInfo::exists(local ? marcadorSite : marcadorLocal));
        // The local installer needs no GET; every other row downloads exactly once.
        QCOMPARE(servidor_->PedidosCom("GET", QStringLiteral("/Qeltrano_setup")), local ? 0 : 1);
        QCOMPARE(encerrados_.size(), 1);
        QVERIFY(respostas_->Caixas().isEmpty());
        if (!local) {
            struct stat info {};
            QVERIFY(::stat(nativo.constData(), &info) == 0);
            // The passed-over file keeps the mode set above, so it was not made executable.
            QCOMPARE(int(info.st_mode & 07777), modoArquivo);
        }
    }

    // Without the control library the window cannot be built: 429, as the
    // about box reports its status bar.
    void semBiblioteca()
    {
        // A fresh environment replaces init's, dropping the library registration, so building the
        // window must throw.
        ambiente_ = std::make_unique<apoio::AmbienteTeste>();
        try {
            qeltrano::FormAssistenteAtualizacoes();
            QFAIL("the assistant was built without its download control");
        } catch (const plataforma::ErroExecucao& erro) {
            QCOMPARE(erro.Numero(), 429L);
        }
    }
};

// QTEST_MAIN creates a QApplication, which the windows under test need.
QTEST_MAIN(TesteAssistente)
#include "tst_assistente.moc"
