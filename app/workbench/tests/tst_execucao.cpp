// The translation run against a real endpoint on 127.0.0.1: the whole road,
// the options, the confirmations and the stop request.
#include "Apoio.h"
#include "Respostas.h"
#include "ServidorHttpTeste.h"
#include "ServidorTraducao.h"

#include "app/Configuracao.h"
#include "app/workbench/nucleo/CacheTraducao.h"
#include "app/workbench/fPrincipal.h"
#include "platform/Texto.h"
#include "app/workbench/modErros.h"
#include "suite/Controles.h"
#include "suite/USFlexGrid.h"
#include "suite/Utilitarios.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>
#include <functional>

using namespace qeltrano;

namespace {
// Texts the tests look for in the recorded boxes: the start and stop questions, the cancelled and
// completed endings, the part of the closing message that counts untranslated rows, and the option
// name quoted in its advice.
const QString kIniciar = QStringLiteral("Deseja iniciar a tradução?");
const QString kInterromper = QStringLiteral("Deseja realmente interromper a tradução?");
const QString kCancelada = QStringLiteral("Você optou por cancelar o processo de tradução");
const QString kConcluida = QStringLiteral("<b>Parabéns</b>, a tradução foi concluída.");
const QString kSemTraducao = QStringLiteral("ficaram sem tradução");
const QString kOpcaoIguais =
    QStringLiteral("<b>Traduzir apenas quando o texto original e o texto traduzido forem iguais</b>");

// What a throttled free endpoint answers: 200 and a page, no translation.
const QByteArray kPaginaBloqueio("<html><head><title>Sorry...</title></head><body><h1>Unusual traffic</h1>"
                                 "<p>Our systems have detected unusual traffic from your network.</p></body></html>");

// The window as it is on screen: what a widget showed the last time it was
// painted.
class Pintado : public QObject {
public:
    // Installs itself as an event filter on the widget and reads the value through ler on every
    // Paint. valor therefore holds what was last painted, which may lag behind the property, and
    // it stays empty until the first paint.
    Pintado(QWidget* controle, std::function<QString()> ler) : ler_(std::move(ler))
    {
        controle->installEventFilter(this);
    }
    QString valor;

protected:
    bool eventFilter(QObject*, QEvent* evento) override
    {
        if (evento->type() == QEvent::Paint)
            valor = ler_();
        // Returning false lets the widget paint as usual.
        return false;
    }

private:
    std::function<QString()> ler_;
};

// The cache file's pairs as another program reads them, "source=translation".
QStringList ParesNoCache()
{
    // A separate connection name keeps this reader apart from the application's own connection to
    // the same file.
    const QString nome = QStringLiteral("leitor_cache");
    QStringList pares;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(CacheTraducao::CaminhoEmUso());
        QSqlQuery q(db);
        // Ordered by original text, so comparisons do not depend on insertion order. If the file
        // cannot be opened or queried, the list stays empty.
        if (db.open() && q.exec(QStringLiteral("SELECT c_texto_original, c_texto_traduzido FROM tbl_traducao "
                                               "ORDER BY c_texto_original"))) {
            while (q.next())
                pares << q.value(0).toString() + u'=' + q.value(1).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    return pares;
}
}  // namespace

// Each test loads a fresh main window against a local endpoint, presses its buttons, and reads the
// grids, the recorded boxes and the requests the endpoint received. A click on the run button
// returns only once the run it started has ended, which is why checks follow it directly.
class TesteExecucao : public QObject {
    Q_OBJECT

    std::unique_ptr<apoio::AmbienteTeste> ambiente_;
    std::unique_ptr<apoio::Respostas> respostas_;
    std::unique_ptr<apoio::ServidorTraducao> servidor_;
    // Returned by the connectivity check installed in initTestCase. semConexao sets it false, and
    // init sets it back.
    bool conectado_ = true;

    // LiberarFormPrincipal in init and cleanup makes this a new window for each test.
    fPrincipal* Janela() { return FormPrincipal(); }

    // Row i carries "Linha i" in column 2, so a total of 3 gives "Linha 0" to "Linha 2". Both
    // grids show the text, and the run writes its translation into grid 1.
    void PreencherLinhas(int total)
    {
        QList<LinhaLegenda> linhas;
        for (int i = 0; i < total; ++i)
            linhas.append({QString::number(i), QString::number(i + 1), QStringLiteral("Linha %1").arg(i)});
        Janela()->PreencherGrade(linhas);
    }

    // Only GETs are counted, and each row asked for is one GET.
    int RequisicoesGet() const
    {
        int total = 0;
        for (const auto& r : servidor_->Requisicoes())
            total += r.metodo == QLatin1String("GET");
        return total;
    }

private slots:
    // The ending hook fails the test, since a translation run must never end the process. The
    // cache path and the connectivity check are set once for all tests.
    void initTestCase()
    {
        ambiente_ = std::make_unique<apoio::AmbienteTeste>();
        DefinirEncerramento([] { QFAIL("the run must not end the program"); });
        CacheTraducao::DefinirCaminho(ambiente_->Caminho(QStringLiteral("db.sqlite")));
        orvessa::Utilitarios::Instancia().DefinirVerificadorConexao([this] { return conectado_; });
    }

    // A new endpoint per test, with its address as the translation host, so request lists and
    // modes start clean. The window is shown because some tests close it or watch it paint.
    void init()
    {
        servidor_ = std::make_unique<apoio::ServidorTraducao>();
        QVERIFY(servidor_->Ouvindo());
        Config().HostTraducao = servidor_->Endereco();
        respostas_ = std::make_unique<apoio::Respostas>();
        conectado_ = true;
        LiberarFormPrincipal();
        Janela()->Carregar();
        Janela()->show();
    }

    // Restores the cache path in case the test switched it, as paginaDeBloqueioNaoEhTraducao does.
    void cleanup()
    {
        LiberarFormPrincipal();
        CacheTraducao::DefinirCaminho(ambiente_->Caminho(QStringLiteral("db.sqlite")));
        respostas_.reset();
        servidor_.reset();
    }

    void traduzTodasAsLinhas()
    {
        PreencherLinhas(4);
        Janela()->btnAcao(7)->click();
        for (int i = 0; i < 4; ++i)
            QCOMPARE(Janela()->FlexGrid(1)->Celula(i, 2), QStringLiteral("[pt] Linha %1").arg(i));
        QCOMPARE(Janela()->FlexGrid(0)->Celula(3, 2), QStringLiteral("Linha 3"));
        QCOMPARE(RequisicoesGet(), 4);
        // The first request asks for an automatic source language and a Portuguese target.
        QCOMPARE(servidor_->Requisicoes().first().Valor(QStringLiteral("sl")), QStringLiteral("auto"));
        QCOMPARE(servidor_->Requisicoes().first().Valor(QStringLiteral("tl")), QStringLiteral("pt"));
        const auto fim = respostas_->CaixasCom(kConcluida);
        QCOMPARE(fim.size(), 1);
        // The closing box has style 64, the label under the grid shows the same text, and the
        // button returns to its starting caption.
        QCOMPARE(fim.first().estilo, 64);
        QCOMPARE(Janela()->lblDescription->Caption(), fim.first().texto);
        QCOMPARE(Janela()->btnAcao(7)->Caption(), QStringLiteral("&Iniciar Tradução"));
        QCOMPARE(Janela()->btnAcao(7)->ToolTipDescription(), QStringLiteral("Iniciar a tradução automática"));
        QVERIFY(!Janela()->EmTraducao);
        // For 4 rows, the progress bar and the current row end at the last index, 3.
        QCOMPARE(Janela()->USProgressBar1->Value(), 3);
        QCOMPARE(Janela()->FlexGrid(0)->LinhaAtual(), 3);
    }

    void segundaExecucaoSoTraduzIguais()
    {
        PreencherLinhas(4);
        Janela()->FlexGrid(1)->DefinirCelula(1, 2, QStringLiteral("Editada à mão"));
        // Option 0 limits the run to rows whose translation still equals the original. Row 1 was
        // edited and is skipped, so rows 0, 2 and 3 make 3 requests.
        Janela()->chkOpcao(0)->DefinirValue(1);
        Janela()->btnAcao(7)->click();
        QCOMPARE(Janela()->FlexGrid(1)->Celula(1, 2), QStringLiteral("Editada à mão"));
        QCOMPARE(Janela()->FlexGrid(1)->Celula(2, 2), QStringLiteral("[pt] Linha 2"));
        QCOMPARE(RequisicoesGet(), 3);
        // Everything differs now: a second run asks nothing.
        Janela()->btnAcao(7)->click();
        QCOMPARE(RequisicoesGet(), 3);
        Janela()->chkOpcao(0)->DefinirValue(0);
    }

    void semConexao_data()
    {
        // The answer given to the no-connection warning. Only the row named "nao cancela" stops
        // the run before the start question.
        QTest::addColumn<int>("resposta");
        QTest::addColumn<bool>("traduz");
        QTest::newRow("nao cancela") << 7 << false;
        QTest::newRow("sim continua") << 6 << true;
        QTest::newRow("fechada continua") << 1 << true;
    }
    void semConexao()
    {
        QFETCH(int, resposta);
        QFETCH(bool, traduz);
        conectado_ = false;
        PreencherLinhas(2);
        respostas_->Responder(QStringLiteral("Não foi possível identificar uma conexão ativa"), resposta);
        Janela()->btnAcao(7)->click();
        const auto aviso = respostas_->CaixasCom(QStringLiteral("Deseja continuar?"));
        QCOMPARE(aviso.size(), 1);
        // The warning has style 292 and comes before the start question, which is asked only if
        // the run goes on. With 2 rows, going on gives 2 requests.
        QCOMPARE(aviso.first().estilo, 292);
        QCOMPARE(RequisicoesGet(), traduz ? 2 : 0);
        QCOMPARE(respostas_->CaixasCom(kIniciar).size(), traduz ? 1 : 0);
    }

    void naoConfirmarNaoTraduz()
    {
        PreencherLinhas(2);
        // Answering 7 to the start question leaves the run unstarted: no request is made and the
        // caption is unchanged.
        respostas_->Responder(kIniciar, 7);
        Janela()->btnAcao(7)->click();
        QCOMPARE(RequisicoesGet(), 0);
        QCOMPARE(Janela()->btnAcao(7)->Caption(), QStringLiteral("&Iniciar Tradução"));
    }

    void gradeVaziaAvisa()
    {
        // With an empty grid the run warns and asks the endpoint nothing.
        Janela()->btnAcao(7)->click();
        QCOMPARE(respostas_->CaixasCom(QStringLiteral("Nenhuma legenda selecionada")).size(), 1);
        QCOMPARE(RequisicoesGet(), 0);
    }

    void pararNaUltimaLinhaDaMensagemDeCancelamento()
    {
        PreencherLinhas(3);
        // Each answer takes 300 ms, so the timer, polling every 5 ms, can act while the last of
        // the 3 requests is waiting.
        servidor_->DefinirAtraso(300);
        QString legendaAposParar;
        bool emTraducaoAoParar = false;
        // Once the last row's request is on its way, press the button again.
        QTimer relogio;
        connect(&relogio, &QTimer::timeout, this, [&] {
            if (Janela()->EmTraducao && Janela()->FlexGrid(0)->LinhaAtual() == 2 &&
                servidor_->Requisicoes().size() == 3) {
                relogio.stop();
                // The second click, made while the last row is asked for, brings the stop
                // question. The answer is unscripted here, and the checks below show the stop is
                // accepted.
                Janela()->btnAcao(7)->click();
                // Read right after the click: the caption is already back to start while
                // EmTraducao is still true, because the last row is still in flight.
                legendaAposParar = Janela()->btnAcao(7)->Caption();
                emTraducaoAoParar = Janela()->EmTraducao;
            }
        });
        relogio.start(5);
        Janela()->btnAcao(7)->click();
        QCOMPARE(respostas_->CaixasCom(kInterromper).size(), 1);
        QCOMPARE(respostas_->CaixasCom(kInterromper).first().estilo, 292);
        // The caption changed back before the row finished.
        QCOMPARE(legendaAposParar, QStringLiteral("&Iniciar Tradução"));
        QVERIFY(emTraducaoAoParar);
        // The cancel box has style 48 and there is no congratulation. Both flags end cleared, and
        // the row in flight at the stop still got its translation.
        const auto fim = respostas_->CaixasCom(kCancelada);
        QCOMPARE(fim.size(), 1);
        QCOMPARE(fim.first().estilo, 48);
        QVERIFY(respostas_->CaixasCom(kConcluida).isEmpty());
        QVERIFY(!Janela()->EmTraducao);
        QVERIFY(!Janela()->TraducaoCancelada);
        QCOMPARE(Janela()->FlexGrid(1)->Celula(2, 2), QStringLiteral("[pt] Linha 2"));
    }

    void recusarParadaContinua()
    {
        PreencherLinhas(3);
        // With 50 ms per answer, the second click at 60 ms lands mid-run. Answering 7 to the stop
        // question keeps the run going to the end.
        servidor_->DefinirAtraso(50);
        respostas_->Responder(kInterromper, 7);
        bool parou = false;
        QTimer::singleShot(60, this, [&] {
            Janela()->btnAcao(7)->click();
            parou = Janela()->TraducaoCancelada;
        });
        Janela()->btnAcao(7)->click();
        QVERIFY(!parou);
        QCOMPARE(respostas_->CaixasCom(kConcluida).size(), 1);
        QCOMPARE(Janela()->FlexGrid(1)->Celula(2, 2), QStringLiteral("[pt] Linha 2"));
    }

    void duranteAExecucaoOutrosComandosEFecharSaoRecusados()
    {
        PreencherLinhas(3);
        servidor_->DefinirAtraso(100);
        bool fechou = true;
        // At 50 ms, with 100 ms per answer, two other buttons and a window close are tried during
        // the run.
        QTimer::singleShot(50, this, [&] {
            Janela()->btnAcao(0)->click();
            Janela()->btnAcao(6)->click();
            fechou = Janela()->close();
        });
        Janela()->btnAcao(7)->click();
        QVERIFY(!fechou);
        // There are three refusals in all: two "busy" boxes and one "wait" box. No file dialog
        // opens, the window stays open, and the run still completes.
        QCOMPARE(respostas_->CaixasCom(QStringLiteral("O aplicativo está ocupado")).size(), 2);
        QCOMPARE(respostas_->CaixasCom(QStringLiteral("Aguarde o termino do processo")).size(), 1);
        QVERIFY(respostas_->Dialogos().isEmpty());
        QCOMPARE(respostas_->CaixasCom(kConcluida).size(), 1);
    }

    void falhaDaRedeDaOTextoOriginal()
    {
        PreencherLinhas(2);
        // Blanks are put around the original in grid 0. A failed request leaves each row its
        // original text, trimmed.
        Janela()->FlexGrid(0)->DefinirCelula(1, 2, QStringLiteral("  com brancos  "));
        servidor_->DefinirModo(apoio::ServidorTraducao::Modo::FalharTudo);
        Janela()->btnAcao(7)->click();
        QCOMPARE(Janela()->FlexGrid(1)->Celula(0, 2), QStringLiteral("Linha 0"));
        QCOMPARE(Janela()->FlexGrid(1)->Celula(1, 2), QStringLiteral("com brancos"));
        QVERIFY(respostas_->CaixasCom(kConcluida).isEmpty());
        // Both rows count as untranslated, giving "2 de 2".
        QCOMPARE(respostas_->CaixasCom(QStringLiteral("2 de 2 linhas ficaram sem tradução")).size(), 1);
    }

    // An endpoint that answers as the real one does: one segment per
    // sentence, and "&", "'", "=" and every letter beyond ASCII escaped.
    // Every sentence reaches the row, every escape undone.
    void frasesEEscapesChegamALinha()
    {
        const auto js = [](const QString& texto) {
            QString saida;
            for (const QChar c : texto) {
                if (c == u'"' || c == u'\\')
                    saida += u'\\' + QString(c);
                else if (c.unicode() > 126 || QStringLiteral("<>&'=").contains(c))
                    saida += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
                else
                    saida += c;
            }
            return saida;
        };
        servidor_->Servidor().Definir(QStringLiteral("/translate_a/t"), [&](const apoio::PedidoHttp& pedido) {
            // Takes the text parameter still percent-encoded, turns '+' into a blank, then decodes
            // as UTF-8, so "Tom+%26+Jerry" becomes "Tom & Jerry".
            QByteArray texto = QUrlQuery(QString::fromLatin1(pedido.alvo.mid(pedido.alvo.indexOf('?') + 1)))
                                   .queryItemValue(QStringLiteral("text"), QUrl::FullyEncoded)
                                   .toLatin1();
            const QString original = QString::fromUtf8(QByteArray::fromPercentEncoding(texto.replace('+', ' ')));
            QStringList segmentos;
            // The lookbehind splits after ". ", "! " or "? " and keeps the blank with the sentence
            // before it: "We need to leave. Now." gives "We need to leave. " and "Now.".
            for (const QString& frase : original.split(QRegularExpression(QStringLiteral("(?<=[.!?] )"))))
                segmentos << QStringLiteral("[\"%1\",\"%2\",null,null,3]").arg(js(frase.toUpper()), js(frase));
            apoio::RespostaHttpTeste r;
            // The body holds the segment list, then null and the detected source "en".
            r.corpo = QStringLiteral("[[%1],null,\"en\"]").arg(segmentos.join(u',')).toUtf8();
            return r;
        });
        // The third cue holds the single byte \xE3, which the import must read as "ã", as the
        // expected "NÃO" shows.
        Janela()->ImportarLegenda(ambiente_->EscreverArquivo(
            QStringLiteral("frases.srt"),
            "1\r\n00:00:01,000 --> 00:00:02,000\r\nWe need to leave. Now.\r\n\r\n"
            "2\r\n00:00:03,000 --> 00:00:04,000\r\nTom & Jerry don't know x=1\r\n\r\n"
            "3\r\n00:00:05,000 --> 00:00:06,000\r\nN\xE3o sei. <i>Get down!</i> Now!\r\n\r\n"));
        Janela()->btnAcao(7)->click();
        QCOMPARE(Janela()->FlexGrid(1)->Celula(0, 2), QStringLiteral("WE NEED TO LEAVE. NOW."));
        QCOMPARE(Janela()->FlexGrid(1)->Celula(1, 2), QStringLiteral("TOM & JERRY DON'T KNOW X=1"));
        QCOMPARE(Janela()->FlexGrid(1)->Celula(2, 2), QStringLiteral("NÃO SEI. <I>GET DOWN!</I> NOW!"));
        QCOMPARE(respostas_->CaixasCom(kConcluida).size(), 1);
    }

    // A throttled endpoint answers every row with a block page. Nothing was
    // translated: the run says so instead of congratulating, the cache
    // learns no text as its own translation (neither from the run nor from
    // the save), and the run the message advises asks for exactly those
    // rows again.
    void paginaDeBloqueioNaoEhTraducao()
    {
        // A separate cache file, so pairs learned by earlier tests cannot appear in ParesNoCache.
        // cleanup restores the usual path.
        CacheTraducao::DefinirCaminho(ambiente_->Caminho(QStringLiteral("bloqueio.sqlite")));
        Janela()->ImportarLegenda(ambiente_->EscreverArquivo(
            QStringLiteral("bloqueio.srt"),
            "1\r\n00:00:01,000 --> 00:00:02,000\r\nWe need to leave. Now.\r\n\r\n"
            "2\r\n00:00:03,000 --> 00:00:04,000\r\nGet down!\r\n\r\n"
            "3\r\n00:00:05,000 --> 00:00:06,000\r\nTom & Jerry\r\n\r\n"));
        QCOMPARE(Janela()->FlexGrid(1)->TotalLinhas(), 3);
        // A text with blanks around it comes back trimmed from a failed request.
        for (int g = 0; g < 2; ++g)
            Janela()->FlexGrid(g)->DefinirCelula(1, 2, QStringLiteral("  Get down!  "));
        // Every request now gets the block page with status 200.
        servidor_->DefinirCorpo(kPaginaBloqueio);
        Janela()->btnAcao(7)->click();
        QCOMPARE(RequisicoesGet(), 3);
        QCOMPARE(Janela()->FlexGrid(1)->Celula(0, 2), QStringLiteral("We need to leave. Now."));
        // Row 1 comes back as "Get down!" without its blanks.
        QCOMPARE(Janela()->FlexGrid(1)->Celula(1, 2), QStringLiteral("Get down!"));
        QVERIFY(respostas_->CaixasCom(kConcluida).isEmpty());
        const auto fim = respostas_->CaixasCom(kSemTraducao);
        QCOMPARE(fim.size(), 1);
        // All 3 rows were asked for and all 3 were left, giving "3 de 3". The box quotes the
        // only-when-equal option, has style 48, and its text also appears under the grid.
        QVERIFY2(fim.first().texto.startsWith(QStringLiteral("<b>Atenção</b>: A tradução terminou, mas 3 de 3 linhas "
                                                              "ficaram sem tradução")),
                 qPrintable(fim.first().texto));
        QVERIFY(fim.first().texto.contains(kOpcaoIguais));
        QCOMPARE(fim.first().estilo, 48);
        QCOMPARE(Janela()->lblDescription->Caption(), fim.first().texto);
        QCOMPARE(ParesNoCache(), QStringList());

        // The save dialog is answered with this path and button 1 saves. Saving must not teach the
        // cache the untranslated rows either.
        respostas_->ResponderArquivo(ambiente_->Caminho(QStringLiteral("bloqueio-pt.srt")));
        Janela()->btnAcao(1)->click();
        QCOMPARE(respostas_->Caixas().constLast().texto, QStringLiteral("Arquivo salvo com sucesso."));
        QCOMPARE(ParesNoCache(), QStringList());

        // The endpoint answers again. A row translated by hand meanwhile is
        // kept; the other two are asked for, the cache option on or not.
        servidor_->DefinirCorpo(std::nullopt);
        // Normal translations are back and the request log is cleared. Row 2 gets a hand
        // translation, and both options are switched on for this run only.
        servidor_->LimparRequisicoes();
        Janela()->FlexGrid(1)->DefinirCelula(2, 2, QStringLiteral("Tom e Jerry"));
        Janela()->chkOpcao(0)->DefinirValue(1);
        Janela()->chkOpcao(1)->DefinirValue(1);
        Janela()->btnAcao(7)->click();
        Janela()->chkOpcao(0)->DefinirValue(0);
        Janela()->chkOpcao(1)->DefinirValue(0);
        // Rows 0 and 1 still equal their originals and are asked for, while the empty cache
        // supplies nothing. Row 2 differs and is kept. The cache then holds exactly those two
        // pairs, sorted by original, and not the hand-made one.
        QCOMPARE(RequisicoesGet(), 2);
        QCOMPARE(Janela()->FlexGrid(1)->Celula(0, 2), QStringLiteral("[pt] We need to leave. Now."));
        QCOMPARE(Janela()->FlexGrid(1)->Celula(1, 2), QStringLiteral("[pt] Get down!"));
        QCOMPARE(Janela()->FlexGrid(1)->Celula(2, 2), QStringLiteral("Tom e Jerry"));
        QCOMPARE(respostas_->CaixasCom(kConcluida).size(), 1);
        QCOMPARE(ParesNoCache(), QStringList({QStringLiteral("Get down!=[pt] Get down!"),
                                              QStringLiteral("We need to leave. Now.=[pt] We need to leave. Now.")}));
    }

    // Some rows translated, some not: the count names those left among the
    // rows asked for (a row without text asks for nothing); a stopped run
    // adds it to its own message.
    void parteSemTraducao_data()
    {
        // The columns are whether the run is stopped, the opening of the closing message, the
        // untranslated count and the advice.
        QTest::addColumn<bool>("interromper");
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("contagem");
        QTest::addColumn<QString>("conselho");
        // Completed: rows 0 to 3 are asked for, since row 4 has no text, and only row 1 gets
        // nothing, giving "1 de 4".
        QTest::newRow("concluída") << false << "<b>Atenção</b>: A tradução terminou, mas 1 de 4 linhas ficou sem "
                                               "tradução e mantém o texto original"
                                   << "1 de 4 linhas ficou sem tradução"
                                   << "Para traduzir somente essa linha, marque a opção " + kOpcaoIguais;
        // A run with the option asks for the rows the stopped run never
        // reached too: the advice does not promise that line alone.
        QTest::newRow("interrompida") << true << "<b>Atenção</b>: Você optou por cancelar o processo de tradução."
                                      << "<br><br>1 de 3 linhas ficou sem tradução"
                                      << "Para traduzir essa linha e as que a tradução não alcançou, marque a opção " +
                                             kOpcaoIguais;
    }
    // Stopped while row 2 is asked for: rows 0 to 2 were asked for and row 1 failed, giving "1 de
    // 3" after the cancel message.
    void parteSemTraducao()
    {
        QFETCH(bool, interromper);
        QFETCH(QString, inicio);
        QFETCH(QString, contagem);
        QFETCH(QString, conselho);
        // Five rows, with row 4's text emptied in both grids.
        PreencherLinhas(5);
        for (int g = 0; g < 2; ++g)
            Janela()->FlexGrid(g)->DefinirCelula(4, 2, QString());
        // The click is queued with a zero timer, so it runs from the event loop while the run
        // waits for this reply. An empty answer counts as no translation, both for the empty text
        // and for "Linha 1".
        servidor_->DefinirTradutor([&](const QString& texto, const QString& origem, const QString& destino) {
            // Stopped while the third row is asked for, the fourth is not.
            if (interromper && texto == QLatin1String("Linha 2"))
                QTimer::singleShot(0, this, [this] { Janela()->btnAcao(7)->click(); });
            const bool semTraducao = texto.isEmpty() || texto == QLatin1String("Linha 1");
            return semTraducao ? QString() : apoio::ServidorTraducao::TraducaoPadrao(texto, origem, destino);
        });
        Janela()->btnAcao(7)->click();
        // The last recorded box is the run's closing message.
        const orvessa::CaixaExibida fim = respostas_->Caixas().constLast();
        QVERIFY2(fim.texto.startsWith(inicio), qPrintable(fim.texto));
        QVERIFY2(fim.texto.contains(contagem), qPrintable(fim.texto));
        QVERIFY2(fim.texto.contains(conselho), qPrintable(fim.texto));
        QCOMPARE(fim.estilo, 48);
        // Row 1 keeps its original. Row 3 is translated only when the run was not stopped.
        QCOMPARE(Janela()->FlexGrid(1)->Celula(1, 2), QStringLiteral("Linha 1"));
        QCOMPARE(Janela()->FlexGrid(1)->Celula(3, 2),
                 interromper ? QStringLiteral("Linha 3") : QStringLiteral("[pt] Linha 3"));
    }

    // When the run's closing box opens, the window behind it already shows
    // the end: the button to start again, the closing words, the progress
    // bar where the run stopped and the last row translated, each of them
    // painted so, not only set.
    void fimApareceAntesDaCaixa_data()
    {
        QTest::addColumn<bool>("interromper");
        QTest::newRow("concluída") << false;
        QTest::newRow("interrompida") << true;
    }
    void fimApareceAntesDaCaixa()
    {
        QFETCH(bool, interromper);
        PreencherLinhas(4);
        fPrincipal* janela = Janela();
        // Each watcher records its widget's value as last painted. The cell is watched on the
        // grid's viewport, where cells are drawn.
        Pintado botao(janela->btnAcao(7), [janela] { return janela->btnAcao(7)->Caption(); });
        Pintado descricao(janela->lblDescription, [janela] { return janela->lblDescription->Caption(); });
        Pintado progresso(janela->USProgressBar1,
                          [janela] { return QString::number(janela->USProgressBar1->Value()); });
        Pintado celula(janela->FlexGrid(1)->viewport(), [janela] {
            return janela->FlexGrid(1)->Celula(janela->FlexGrid(1)->LinhaAtual(), 2);
        });
        if (interromper)
            servidor_->DefinirTradutor([this](const QString& texto, const QString& origem, const QString& destino) {
                if (texto == QLatin1String("Linha 1"))
                    QTimer::singleShot(0, this, [this] { Janela()->btnAcao(7)->click(); });
                return apoio::ServidorTraducao::TraducaoPadrao(texto, origem, destino);
            });
        const QString textoFim = interromper ? kCancelada : kConcluida;
        QStringList naTela;
        QStringList pintado;
        bool pinturaLiberada = false;
        // When the closing box opens, records the live values, the painted ones, and whether the
        // window lets updates through.
        respostas_->AoExibir(textoFim, [&] {
            naTela << janela->btnAcao(7)->Caption() << janela->lblDescription->Caption()
                   << QString::number(janela->USProgressBar1->Value())
                   << janela->FlexGrid(1)->Celula(janela->FlexGrid(1)->LinhaAtual(), 2);
            pintado << botao.valor << descricao.valor << progresso.valor << celula.valor;
            pinturaLiberada = janela->updatesEnabled();
            return 1;
        });
        janela->btnAcao(7)->click();
        QCOMPARE(respostas_->CaixasCom(textoFim).size(), 1);
        // Completed, the 4 rows end at index 3. Stopped, the run ends at row 1.
        const int ultima = interromper ? 1 : 3;
        const QStringList esperado{QStringLiteral("&Iniciar Tradução"), respostas_->CaixasCom(textoFim).first().texto,
                                   QString::number(ultima), QStringLiteral("[pt] Linha %1").arg(ultima)};
        QCOMPARE(naTela, esperado);
        // Painted values must match the live ones, so the window repainted before the box opened,
        // and updates were enabled at that point.
        QCOMPARE(pintado, esperado);
        QVERIFY(pinturaLiberada);
    }

    void cacheComOpcaoOfflineDispensaARede()
    {
        PreencherLinhas(2);
        // The first run with 2 rows makes 2 requests and stores both pairs in the cache.
        Janela()->btnAcao(7)->click();
        QCOMPARE(RequisicoesGet(), 2);
        // With option 1 on, filling the grid takes translations from the cache, and the next run
        // makes no further requests.
        Janela()->chkOpcao(1)->DefinirValue(1);
        PreencherLinhas(2);
        // Opening with the option on fills the translations from the cache.
        QCOMPARE(Janela()->FlexGrid(1)->Celula(1, 2), QStringLiteral("[pt] Linha 1"));
        Janela()->btnAcao(7)->click();
        QCOMPARE(RequisicoesGet(), 2);
        Janela()->chkOpcao(1)->DefinirValue(0);
    }
};

QTEST_MAIN(TesteExecucao)
#include "tst_execucao.moc"
