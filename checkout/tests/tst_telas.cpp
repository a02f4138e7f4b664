// The quantity and payer screens, and the payer screen's button sending the
// instruction to a real HTTP server on 127.0.0.1.
#include "Apoio.h"
#include "Respostas.h"
#include "ServidorPagamento.h"

#include "checkout/Checkout.h"
#include "checkout/Configuracao.h"
#include "checkout/Form1.h"
#include "checkout/Form2.h"
#include "checkout/Form3.h"
#include "checkout/Instrucao.h"
#include "checkout/modGlobal.h"
#include "suite/BalaoAviso.h"
#include "suite/Controles.h"
#include "suite/TextoMarcado.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtNumeric>
#include <cmath>
#include <memory>

using namespace vendalo;
using F = Form2;

namespace {

// The 32-character token and 40-character key are the credentials for every test. init gives them
// to the parameters and also builds the server's expected Authorization header from them, so both
// sides match. semRespostaValida changes the key's last character to make them differ.
const QString Token32 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
const QString Chave40 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd");
// This is the message box text expected whenever no usable answer arrives: the header is refused,
// a success carries no token, nothing listens, or the wait runs out. Comparing against one
// constant keeps those four outcomes tied to the same text.
const QString SemResposta = QStringLiteral(
    "<b>Atenção</b> O servidor não respondeu corretamente. Por favor verifique o seu token e a sua chave de acesso.");

// Runs the pending deleteLater requests at once, so screens that unloaded themselves are really
// destroyed. fecharTelasNaAtivacao then finds Parametros().form1 null, and cleanup leaves nothing
// half-deleted for the next init.
void ApagarAdiados()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A payer and a card that pass every check.
void Preencher(Form2* f)
{
    // Every value here passes its own check. verificacoes depends on that: spoiling a single field
    // then leaves exactly one failure to report. Because DefinirTexto writes stored fields as they
    // change (see gravaCadaAlteracao), filling the form also writes the store.
    const QList<QPair<int, QString>> valores = {
        {F::CampoResponsavel, QStringLiteral("Ana Souza")},  {F::CampoCep, QStringLiteral("01001-000")},
        {F::CampoLogradouro, QStringLiteral("Praça da Sé")}, {F::CampoNumero, QStringLiteral("100")},
        {F::CampoComplemento, QStringLiteral("sala 2")},    {F::CampoBairro, QStringLiteral("Sé")},
        {F::CampoMunicipio, QStringLiteral("São Paulo")},   {F::CampoTelefoneFixo, QStringLiteral("1133334444")},
        {F::CampoEmail, QStringLiteral("ana@exemplo.example")},
        {F::CampoNomeImpresso, QStringLiteral("ANA SOUZA")},
        {F::CampoNascimentoTitular, QStringLiteral("01/02/1980")},
        {F::CampoCPFTitular, QStringLiteral("52998224725")},
        {F::CampoTelefoneTitular, QStringLiteral("11999998888")},
        {F::CampoNumeroCartao, QStringLiteral("4111111111111111")},
        {F::CampoCodigoSeguranca, QStringLiteral("123")},
        {F::CampoValidadeCartao, QStringLiteral("12/2031")},
    };
    for (const auto& [campo, valor] : valores)
        f->CaixaCampo(campo)->DefinirTexto(valor);
    // Instalments live in their own box, not in a CaixaCampo slot. "1" sits inside the 1 to 12
    // range that the instalment rows of verificacoes probe from both sides.
    f->txtParcelas()->DefinirTexto(QStringLiteral("1"));
}

// Returns the text of the first non-empty element called nome anywhere in the document, or an
// empty string if there is none. Example: for <a><Valor>20</Valor><Valor>3</Valor></a> it returns
// "20".
QString ValorElemento(const QByteArray& xml, const QString& nome, bool* valido = nullptr)
{
    QXmlStreamReader leitor(xml);
    QString achado;
    while (!leitor.atEnd()) {
        // readElementText moves the reader past the element's end tag. The isEmpty test means a
        // first element with empty text does not block a later one from being taken.
        if (leitor.readNext() == QXmlStreamReader::StartElement && leitor.name() == nome && achado.isEmpty())
            achado = leitor.readElementText();
    }
    // The loop always reads on to the end, so this reports whether the whole body is well formed,
    // not just the part before the element. A broken tail after a good Valor still yields false.
    if (valido)
        *valido = !leitor.hasError();
    return achado;
}

}  // namespace

// Each test function, and each data row, gets a fresh environment, message box recorder and HTTP
// server from init. cleanup unloads the screens, flushes stored data and then drops those three
// objects in the reverse order of their creation.
class TesteTelas : public QObject {
    Q_OBJECT

private:
    // The temporary folder for the run. The key folder, the background pictures and the file the
    // store flushes to all live inside it. It is dropped last in cleanup, after
    // GravarDadosPendentes has written into it.
    std::unique_ptr<apoio::AmbienteTeste> ambiente_;
    // Records each message box the code raises (text and style) instead of showing it, so tests
    // can count and compare them without a dialog blocking.
    std::unique_ptr<apoio::Respostas> respostas_;
    // The local server that answers the instruction request. It keeps every request it gets (path,
    // Authorization header, body) in Pedidos, in arrival order.
    std::unique_ptr<apoio::ServidorPagamento> servidor_;

    // Opens the payer screen on its own, shown without a modal loop. The test can then fill and
    // click it directly and read the results as soon as click returns.
    Form2* AbrirForm2()
    {
        Form2* f = Form2::Instancia(nullptr);
        f->Carregar();
        f->show();
        return f;
    }

    // Same as AbrirForm2 for the quantity screen. Its button then opens the payer screen modally,
    // which is why callers queue a timer to act inside that call.
    Form1* AbrirForm1()
    {
        Form1* f = Form1::Instancia();
        f->Carregar();
        f->show();
        return f;
    }

    // Returns an empty string when the balloon is hidden. "No warning" and "balloon closed"
    // therefore both compare equal to QString().
    QString Balao() const
    {
        const orvessa::BalaoAviso& b = orvessa::BalaoAviso::Instancia();
        return b.Visivel() ? b.TextoExibido() : QString();
    }

private slots:
    // Qt Test calls this before every test function and before every data row, so no row sees
    // another row's parameters, server body or stored data.
    void init()
    {
        ambiente_ = std::make_unique<apoio::AmbienteTeste>();
        respostas_ = std::make_unique<apoio::Respostas>();
        respostas_->DefinirPadrao(1);
        servidor_ = std::make_unique<apoio::ServidorPagamento>();
        // The server compares each request's Authorization header against this value and answers
        // differently when they differ, which is how semRespostaValida gets its first failure.
        servidor_->DefinirAutorizacaoEsperada(CabecalhoAutorizacao(Token32, Chave40));
        // "TOKEN-INSTRUCAO" is what the tests later expect to find in Parametros().TokenInstrucao
        // and inside ParametrosPagina after an accepted instruction.
        servidor_->DefinirCorpo(apoio::ServidorPagamento::Sucesso(QStringLiteral("TOKEN-INSTRUCAO")));
        ConfiguracaoCheckout& c = ConfigCheckout();
        // Resetting to a default object undoes changes made by an earlier test, such as the
        // unreachable HostApi set in semRespostaValida.
        c = ConfiguracaoCheckout();
        // Both hosts point at the local server, so the request reaches it whichever one the code
        // picks. In parcelasNosLimites, with developer mode on, the path begins with /sandbox/.
        c.HostApi = servidor_->Endereco();
        c.HostApiSandbox = servidor_->Endereco();
        c.PastaChave = ambiente_->Caminho(QStringLiteral("config/Vendalo"));
        ParametrosCheckout& p = Parametros();
        // A fresh parameters object clears flags such as Finalizar, FecharTelas and
        // PagamentoProcessado, along with TokenInstrucao and the page parameters left by the
        // previous test.
        p = ParametrosCheckout();
        p.MOIP_Token = Token32;
        p.MOIP_ChaveAcesso = Chave40;
        p.MOIP_IdProprio = QStringLiteral("PED-1");
        p.MOIP_IdPagador = QStringLiteral("cliente-7");
        p.MOIP_RazaoPagamento = QStringLiteral("Licença");
        // With one item, both amounts are 19.9. This is where the "19,90" on the quantity screen
        // and "R$ 19,90" on the payer screen come from in the tests that keep the defaults.
        p.MOIP_ValorUnitario = 19.9;
        p.ValorTotal = 19.9;
        // These tests look at the payer screen only: with the outcome screen
        // already loaded an accepted instruction does not open it.
        Form3::Instancia(nullptr)->Carregar();
    }

    void cleanup()
    {
        ParametrosCheckout& p = Parametros();
        // The payer screen is unloaded before the quantity screen. A null pointer means the test
        // never created that screen, or it has already been destroyed.
        for (orvessa::Formulario* f : {static_cast<orvessa::Formulario*>(p.form2.data()),
                                       static_cast<orvessa::Formulario*>(p.form1.data())})
            if (f)
                f->Descarregar(true);
        // init loads the outcome screen even for tests that never touch it, so it is unloaded here
        // as well.
        if (Parametros().form3)
            Parametros().form3->Descarregar(true);
        // Destroys the screens just unloaded, so the next test's Instancia calls do not meet a
        // screen that is only marked for deletion.
        ApagarAdiados();
        // The balloon is a single shared instance. Left visible, it would make Balao() in the next
        // test report this test's warning.
        orvessa::BalaoAviso::Instancia().OcultarBalao();
        // quantidadeEValor and parcelasNosLimites set the default locale, and other tests assume
        // it is back to C.
        QLocale::setDefault(QLocale::c());
        // Stored fields are written to disk only when flushed (see gravaCadaAlteracao). They are
        // flushed here while the environment that holds the file still exists.
        GravarDadosPendentes();
        servidor_.reset();
        respostas_.reset();
        ambiente_.reset();
    }

    // ---- the run ------------------------------------------------------------------------

    // Skipping the first screen: one item at the unit value. A stop asked
    // with nothing pending stays until the next run, which clears it; a
    // second run while the screens are open is refused.
    void processarPagamento()
    {
        // Runs the full flow through Checkout with the first screen skipped. The quantity 7 and
        // unit 12.5 test whether the skip really forces a single item.
        ParametrosCheckout& p = Parametros();
        p.MOIP_OmitirTelaInicial = true;
        p.MOIP_ValorUnitario = 12.5;
        p.QuantidadeItens = 7;
        Checkout host;
        // With no run open, this only raises the Finalizar flag, as the next check shows.
        // App_ProcessarPagamento is expected to clear the flag when it starts.
        host.App_Finalizar();
        QVERIFY(p.Finalizar);
        bool finalizar = true, segunda = true;
        int itens = 0;
        double total = 0;
        // App_ProcessarPagamento blocks in a modal call until the screens close. A zero-delay
        // timer is how the test acts inside that call, waiting up to 20 seconds for the payer
        // screen to appear.
        QTimer::singleShot(0, [&] {
            (void)QTest::qWaitFor([&] { return p.form2 && p.form2->isVisible(); }, 20000);
            finalizar = p.Finalizar;
            itens = p.QuantidadeItens;
            total = p.ValorTotal;
            // A second run asked for while the payer screen is open must return false without
            // opening anything.
            segunda = host.App_ProcessarPagamento();
            if (p.form2)
                p.form2->close();
        });
        // Closing the payer screen with no payment sent ends the run, and the call returns false.
        QCOMPARE(host.App_ProcessarPagamento(), false);
        QVERIFY(!finalizar);
        // With the first screen skipped, 7 items at 12.5 become 1 item and a total of 12.5, not
        // 87.5.
        QCOMPARE(itens, 1);
        QCOMPARE(total, 12.5);
        QVERIFY(!segunda);
        QVERIFY(respostas_->Caixas().isEmpty());
    }

    // What the payer screen shows is what the instruction carries, in plain
    // decimal, with the quantity screen or without it; a total that is no
    // amount to charge sends nothing and the screen says so.
    void valorMostradoEEnviado_data()
    {
        QTest::addColumn<double>("unitario");
        QTest::addColumn<QString>("quantidade");  // "": the quantity screen is skipped
        QTest::addColumn<QString>("mostrado");    // the payer screen's label after "Valor total: "
        QTest::addColumn<QString>("enviado");     // "": nothing may be sent
        // Ten thousands of reais: the label uses dot thousands and a comma before the cents, while
        // the body carries plain digits with no separator and no ".00".
        QTest::newRow("100000") << 100000.0 << "" << "R$ 100.000,00" << "100000";
        // 4 × 25000 reaches the same 100000 through the quantity screen. The shown and sent forms
        // must match the row above.
        QTest::newRow("4 x 25000") << 25000.0 << "4" << "R$ 100.000,00" << "100000";
        QTest::newRow("1000000") << 1000000.0 << "" << "R$ 1.000.000,00" << "1000000";
        // 19.999 rounds to the cent as 20.00. The body drops the zero cents and sends "20".
        QTest::newRow("19.999") << 19.999 << "" << "R$ 20,00" << "20";
        QTest::newRow("1 x 19.999") << 19.999 << "1" << "R$ 20,00" << "20";
        // 3 × 3.337 = 10.011, rounded to 10.01. Both the label and the body carry the rounded
        // amount, not the exact product.
        QTest::newRow("3 x 3.337") << 3.337 << "3" << "R$ 10,01" << "10.01";
        // 0.004 rounds to 0.00. A zero amount is shown, but no request may go out.
        QTest::newRow("0.004") << 0.004 << "" << "R$ 0,00" << "";
        QTest::newRow("NaN") << std::nan("") << "" << "inválido" << "";
        // A negative total is shown as it is but never sent.
        QTest::newRow("-50") << -50.0 << "" << "R$ -50,00" << "";
        QTest::newRow("0") << 0.0 << "" << "R$ 0,00" << "";
        QTest::newRow("2 x 0") << 0.0 << "2" << "R$ 0,00" << "";
        // Totals whose cents cannot be held exactly, or not finite: shown
        // one way and sent another before; now no amount at all.
        QTest::newRow("1e15 + 0.125") << 1e15 + 0.125 << "" << "inválido" << "";
        // 1e15 + 0.125 is 100000000000000012.5 in cents, far above 2^53 (about 9.0e15), where a
        // double no longer holds every whole number. The cents are not exact, so the screen shows
        // "inválido".
        QTest::newRow("1e23") << 1e23 << "" << "inválido" << "";
        QTest::newRow("1e300") << 1e300 << "" << "inválido" << "";
        QTest::newRow("1 x 1e23") << 1e23 << "1" << "inválido" << "";
        // 99999 × 1e308 overflows to infinity, which is no amount.
        QTest::newRow("99999 x 1e308") << 1e308 << "99999" << "inválido" << "";
    }

    // Drives the whole run with a 20 ms polling timer, since every screen opens modally inside
    // App_ProcessarPagamento and the test can act only from timer callbacks.
    void valorMostradoEEnviado()
    {
        QFETCH(double, unitario);
        QFETCH(QString, quantidade);
        QFETCH(QString, mostrado);
        QFETCH(QString, enviado);
        ParametrosCheckout& p = Parametros();
        p.MOIP_OmitirTelaInicial = quantidade.isEmpty();
        p.MOIP_ValorUnitario = unitario;
        // A total left from an earlier run must not stand in for this one.
        p.ValorTotal = 19.9;
        // ignoreMessage also makes the warning required: Qt Test fails the row if the "valor total
        // inválido" warning is never logged.
        if (enviado.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("valor total inválido")));
        QString rotulo;
        bool quantidadeDada = false;
        QTimer passo;
        connect(&passo, &QTimer::timeout, [&] {
            // First tick with the quantity screen up: type the quantity once. The click is queued,
            // so this timer callback returns before the click opens the payer screen modally.
            if (p.form1 && p.form1->isVisible() && !quantidadeDada) {
                quantidadeDada = true;
                p.form1->txtQuantidade()->DefinirTexto(quantidade);
                QTimer::singleShot(0, p.form1->Btn(), &QAbstractButton::click);
                return;
            }
            // Waits for the payer screen. A non-empty rotulo means this row has already acted, so
            // later ticks do nothing.
            if (!p.form2 || !p.form2->isVisible() || !rotulo.isEmpty())
                return;
            // The timer stops before the click, because the click waits for the server while still
            // processing events. A running timer would come back into this callback during that
            // wait.
            passo.stop();
            rotulo = p.form2->lblValorTotal()->text();
            Preencher(p.form2);
            p.form2->Btn()->click();
            // Closing the payer screen ends its modal call. Control returns to the quantity screen
            // when it was shown, otherwise straight to App_ProcessarPagamento.
            p.form2->close();
            // Once the quantity screen's click has returned; never in a
            // later row.
            QTimer::singleShot(0, &passo, [&p] {
                if (p.form1)
                    p.form1->close();
            });
        });
        passo.start(20);
        Checkout host;
        // It returns false even in rows where the instruction is accepted, because the preloaded
        // outcome screen (see init) does not open.
        QCOMPARE(host.App_ProcessarPagamento(), false);
        QCOMPARE(rotulo, QStringLiteral("Valor total: ") + mostrado);
        if (enviado.isEmpty()) {
            // Rows with nothing to send require both no request at the server and exactly one
            // message box naming the invalid total.
            QVERIFY(servidor_->Pedidos().isEmpty());
            QCOMPARE(respostas_->CaixasCom(QStringLiteral("valor total do pagamento não é válido")).size(), 1);
            return;
        }
        // Exactly one request. Its Valor element must match the sent column, and valido confirms
        // the whole body parsed.
        QCOMPARE(servidor_->Pedidos().size(), 1);
        bool valido = false;
        QCOMPARE(ValorElemento(servidor_->Pedidos().first().corpo, QStringLiteral("Valor"), &valido), enviado);
        QVERIFY(valido);
    }

    // ---- quantity screen ----------------------------------------------------------------

    void quantidadeZeroMostraBalao()
    {
        // Quantity 0 fails the check before anything else happens. The balloon is anchored to the
        // quantity box, and the payer screen is never created, so form2 stays null.
        Form1* f = AbrirForm1();
        QCOMPARE(f->windowTitle(), QStringLiteral("Pagamento seguro MOIP - Etapa 1 de 3"));
        f->txtQuantidade()->DefinirTexto(QStringLiteral("0"));
        f->Btn()->click();
        QCOMPARE(Balao(), QStringLiteral("Informe a quantidade."));
        QCOMPARE(orvessa::BalaoAviso::Instancia().ControleBalao(), f->txtQuantidade());
        QVERIFY(!Parametros().form2);
        // Typing hides it.
        f->txtQuantidade()->DefinirTexto(QStringLiteral("2"));
        QCOMPARE(Balao(), QString());
    }

    void quantidadeEValor_data()
    {
        QTest::addColumn<double>("unitario");
        QTest::addColumn<QString>("quantidade");
        QTest::addColumn<QString>("mostrado");
        QTest::addColumn<double>("total");
        QTest::addColumn<int>("itens");
        QTest::newRow("1 x 19.9") << 19.9 << "1" << "19,90" << 19.9 << 1;
        // 19.9 × 100 = 1990, shown with a dot for thousands as "1.990,00".
        QTest::newRow("milhar") << 19.9 << "100" << "1.990,00" << 1990.0 << 100;
        // The stored total is the amount shown, not the exact product.
        QTest::newRow("três decimais") << 3.337 << "3" << "10,01" << 10.01 << 3;
        // No amount to show is said so, never "inf" nor digits the total
        // does not hold; the button keeps no amount.
        QTest::newRow("99999 x 1e308") << 1e308 << "99999" << "inválido" << qQNaN() << 99999;
        QTest::newRow("1 x 1e15 + 0.125") << 1e15 + 0.125 << "1" << "inválido" << qQNaN() << 1;
    }

    // Brazilian amounts whatever the process locale; the button keeps the
    // quantity and the total as shown and opens the payer screen.
    void quantidadeEValor()
    {
        QFETCH(double, unitario);
        QFETCH(QString, quantidade);
        QFETCH(QString, mostrado);
        QFETCH(double, total);
        QFETCH(int, itens);
        // The process locale is set to US English on purpose. The expected labels still use a
        // comma before the cents and dots for thousands, so the screen must format without the
        // default locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Parametros().MOIP_ValorUnitario = unitario;
        Form1* f = AbrirForm1();
        f->txtQuantidade()->DefinirTexto(quantidade);
        QCOMPARE(f->lblValor()->text(), mostrado);
        bool abriu = false;
        QTimer::singleShot(0, [&] {
            abriu = Parametros().form2 && Parametros().form2->isVisible();
            if (Parametros().form2)
                Parametros().form2->close();
        });
        f->Btn()->click();
        QVERIFY(abriu);
        QCOMPARE(Parametros().ValorTotal, total);
        QCOMPARE(Parametros().QuantidadeItens, itens);
        // Closing only the payer screen, with FecharTelas unset, leaves the quantity screen open.
        // fecharTelasAposPagamento covers the other case.
        QVERIFY(f->isVisible());
    }

    // A successful payment folds the screens up as each modal call returns.
    void fecharTelasAposPagamento()
    {
        // The QPointer becomes null if the screen is deleted. The final check therefore passes
        // whether the screen was destroyed or only unloaded.
        Form1* f = AbrirForm1();
        QPointer<Form1> vigia(f);
        QTimer::singleShot(0, [&] {
            (void)QTest::qWaitFor([&] { return Parametros().form2 && Parametros().form2->isVisible(); }, 20000);
            // FecharTelas is set before the payer screen closes, so when its modal call returns
            // the quantity screen unloads as well.
            Parametros().FecharTelas = true;
            Parametros().form2->close();
        });
        f->Btn()->click();
        QVERIFY(!vigia || !vigia->Carregado());
    }

    // A text that is no number keeps the amount shown.
    void quantidadeInvalidaMantemValor()
    {
        Form1* f = AbrirForm1();
        // "19,90" comes from init's unit value of 19.9 with the quantity the screen starts with.
        QCOMPARE(f->lblValor()->text(), QStringLiteral("19,90"));
        f->txtQuantidade()->DefinirTexto(QString());
        QCOMPARE(f->lblValor()->text(), QStringLiteral("19,90"));
    }

    // With FecharTelas already set, merely activating the quantity screen must unload it, without
    // any click.
    void fecharTelasNaAtivacao()
    {
        Form1* f = AbrirForm1();
        QPointer<Form1> vigia(f);
        Parametros().FecharTelas = true;
        QEvent ativar(QEvent::WindowActivate);
        QApplication::sendEvent(f, &ativar);
        // QTRY_VERIFY polls, letting the event loop run until the unload happens.
        QTRY_VERIFY(!vigia || !vigia->Carregado());
        ApagarAdiados();
        // Once deferred deletes have run, the screen pointer kept in the parameters reads null.
        QVERIFY(!Parametros().form1);
    }

    // The host's picture, else the screen's default file, else none.
    void imagemDeFundo()
    {
        // Two solid 8×8 pictures. The host picture is PNG and so keeps its exact colour; the
        // default one is JPEG.
        QImage azul(8, 8, QImage::Format_RGB32);
        azul.fill(Qt::blue);
        QImage verde(8, 8, QImage::Format_RGB32);
        verde.fill(Qt::green);
        const QString pasta = ambiente_->Pasta();
        QVERIFY(azul.save(ambiente_->Caminho(QStringLiteral("minha.png")), "PNG"));
        QVERIFY(verde.save(ambiente_->Caminho(QStringLiteral("001.jpg")), "JPG"));
        // A null image maps to an invalid QColor, so a missing picture fails the compare instead
        // of reading a pixel that does not exist.
        const auto cor = [](const QImage& i) { return i.isNull() ? QColor() : i.pixelColor(4, 4); };
        QCOMPARE(cor(TelaCheckout::CarregarFundo(pasta, QStringLiteral("minha.png"), QStringLiteral("001.jpg"))),
                 QColor(Qt::blue));
        const QImage padrao = TelaCheckout::CarregarFundo(pasta, QStringLiteral("falta.png"), QStringLiteral("001.jpg"));
        QVERIFY(!padrao.isNull());
        // JPEG compression shifts the colour slightly, so the fallback green is checked by ranges
        // rather than by exact value.
        QVERIFY(cor(padrao).green() > 200 && cor(padrao).blue() < 60);
        // No host name and a default file that was never written give no picture at all.
        QVERIFY(TelaCheckout::CarregarFundo(pasta, QString(), QStringLiteral("002.jpg")).isNull());

        // The quantity screen takes the folder and the host file name from the parameters, giving
        // the same blue as the direct call above.
        Parametros().App_DiretorioImagens = pasta;
        Parametros().App_Img001 = QStringLiteral("minha.png");
        QCOMPARE(cor(AbrirForm1()->Fundo()), QColor(Qt::blue));
    }

    // ---- payer screen ---------------------------------------------------------------------

    // The payer fields and the state come back from the store; a state not
    // in the list (or none) selects "AC".
    void restauraDadosEEstado_data()
    {
        QTest::addColumn<QString>("uf");
        QTest::addColumn<QString>("selecionado");
        QTest::newRow("SP") << "SP" << "SP";
        QTest::newRow("desconhecido") << "XX" << "AC";
        QTest::newRow("nenhum") << "" << "AC";
    }

    void restauraDadosEEstado()
    {
        QFETCH(QString, uf);
        QFETCH(QString, selecionado);
        // The values are stored before the screen opens, so they can only reach the boxes through
        // Carregar.
        GravarDadoSalvo(F::CampoResponsavel, QStringLiteral("Ana Souza"));
        GravarDadoSalvo(F::CampoEmail, QStringLiteral("ana@exemplo.example"));
        GravarDadoSalvo(F::CampoTelefoneFixo, QStringLiteral("1133334444"));
        if (!uf.isEmpty())
            GravarDadoSalvo(F::CampoUf, uf);
        // The card number is stored after the institution is set to 4. It is expected back while
        // the row at index 4 is selected.
        Parametros().InstituicaoSelecionada = 4;
        GravarDadoSalvo(F::CampoNumeroCartao, QStringLiteral("4111111111111111"));

        Form2* f = AbrirForm2();
        // The state list has 27 entries, from "AC" at index 0 to "TO" at index 26. "AC" is also
        // the fallback selection.
        QCOMPARE(f->txtUf()->count(), 27);
        QCOMPARE(f->txtUf()->itemText(0), QStringLiteral("AC"));
        QCOMPARE(f->txtUf()->itemText(26), QStringLiteral("TO"));
        QCOMPARE(f->txtUf()->Texto(), selecionado);
        QCOMPARE(f->CaixaCampo(F::CampoResponsavel)->Texto(), QStringLiteral("Ana Souza"));
        QCOMPARE(f->CaixaCampo(F::CampoEmail)->Texto(), QStringLiteral("ana@exemplo.example"));
        QCOMPARE(f->CaixaCampo(F::CampoTelefoneFixo)->Texto(), QStringLiteral("1133334444"));
        QCOMPARE(f->CaixaCampo(F::CampoNumeroCartao)->Texto(), QStringLiteral("4111111111111111"));
        QCOMPARE(f->txtCartao()->Texto(), QStringLiteral("CARTÃO DE CRÉDITO -  VISA"));
        QCOMPARE(f->windowTitle(), QStringLiteral("Pagamento seguro MOIP - Etapa 2 de 3"));
        // The label comes from init's 19.9 total.
        QCOMPARE(f->lblValorTotal()->text(), QStringLiteral("Valor total: R$ 19,90"));
    }

    // Every stored field is written as it changes; the instalments are not.
    void gravaCadaAlteracao()
    {
        Form2* f = AbrirForm2();
        f->CaixaCampo(F::CampoBairro)->DefinirTexto(QStringLiteral("Liberdade"));
        // LerDadoSalvo returns the new text straight away: the store is updated on each change,
        // before any flush.
        QCOMPARE(LerDadoSalvo(F::CampoBairro), QStringLiteral("Liberdade"));
        f->txtUf()->DefinirIndiceSelecionado(f->txtUf()->LocalizarItem(QStringLiteral("RJ")));
        QCOMPARE(LerDadoSalvo(F::CampoUf), QStringLiteral("RJ"));
        f->CaixaCampo(F::CampoNomeImpresso)->DefinirTexto(QStringLiteral("ANA VISA"));
        f->CaixaCampo(F::CampoCodigoSeguranca)->DefinirTexto(QStringLiteral("999"));
        // The security code is never kept, so reading it back gives an empty string even right
        // after typing.
        QCOMPARE(LerDadoSalvo(F::CampoCodigoSeguranca), QString());

        // Reads the file the store flushes to in the test folder. It returns an empty array if the
        // file is missing, which makes the contains check below fail.
        const auto hive = [this] {
            QFile arquivo(ambiente_->Caminho(QStringLiteral("hkcu/HKEY_CURRENT_USER.json")));
            return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
        };
        GravarDadosPendentes();
        const QByteArray antes = hive();
        QVERIFY(antes.contains("Liberdade"));
        // Changing the instalments and flushing again must leave the file byte for byte the same.
        f->txtParcelas()->DefinirTexto(QStringLiteral("7"));
        GravarDadosPendentes();
        QCOMPARE(hive(), antes);

        // Another brand keeps its own card data.
        f->txtCartao()->DefinirIndiceSelecionado(3);
        QCOMPARE(Parametros().InstituicaoSelecionada, 3L);
        QCOMPARE(f->CaixaCampo(F::CampoNomeImpresso)->Texto(), QString());
        f->CaixaCampo(F::CampoNomeImpresso)->DefinirTexto(QStringLiteral("ANA MASTER"));
        // Returning to index 4 restores the printed name typed for it before the switch.
        f->txtCartao()->DefinirIndiceSelecionado(4);
        QCOMPARE(f->CaixaCampo(F::CampoNomeImpresso)->Texto(), QStringLiteral("ANA VISA"));
    }

    void opcoesDePagamento()
    {
        Form2* f = AbrirForm2();
        // Checks only three card controls. cartaoDesabilitado below is stricter.
        const auto cartaoHabilitado = [f] {
            return f->CaixaCampo(F::CampoNumeroCartao)->isEnabled() && f->txtParcelas()->isEnabled() &&
                   f->CaixaCampo(F::CampoCPFTitular)->isEnabled();
        };
        const auto cartaoDesabilitado = [f] {
            // Walks every field from CampoNomeImpresso to CampoValidadeCartao, which assumes the
            // card fields are numbered contiguously in that range.
            for (int c = F::CampoNomeImpresso; c <= F::CampoValidadeCartao; ++c)
                if (f->CaixaCampo(c)->isEnabled())
                    return false;
            return !f->txtParcelas()->isEnabled();
        };
        QCOMPARE(f->txtCartao()->count(), 5);
        QVERIFY(cartaoHabilitado());
        QVERIFY(f->CaixaCampo(F::CampoResponsavel)->isEnabled());

        // Card to debit: the banks, Banco do Brasil selected, the card
        // fields and instalments off, the list on.
        f->CaixaCampo(F::CampoNomeImpresso)->DefinirTexto(QStringLiteral("ANA VISA"));
        // Option 1 swaps the list for four bank rows. ChaveItem gives the key that later opens
        // ParametrosPagina in semCartaoNaoVerificaCartao.
        QTest::mouseClick(f->btnOpcao(1), Qt::LeftButton);
        QCOMPARE(f->txtCartao()->count(), 4);
        QCOMPARE(f->txtCartao()->Texto(), QStringLiteral("DÉBITO EM CONTA - BANCO DO BRASIL"));
        QCOMPARE(f->txtCartao()->ChaveItem(f->txtCartao()->IndiceSelecionado()), QStringLiteral("BancoDoBrasil"));
        QCOMPARE(f->txtCartao()->itemText(3), QStringLiteral("DÉBITO EM CONTA - ITAÚ"));
        QVERIFY(cartaoDesabilitado());
        QVERIFY(f->txtCartao()->isEnabled());
        // The payer's own fields stay enabled whatever the option.
        QVERIFY(f->CaixaCampo(F::CampoResponsavel)->isEnabled());

        // Bank slip keeps the rows but turns the list off as well.
        QTest::mouseClick(f->btnOpcao(2), Qt::LeftButton);
        // The bank rows stay in the list, but the list itself is turned off.
        QCOMPARE(f->txtCartao()->count(), 4);
        QVERIFY(!f->txtCartao()->isEnabled());
        QVERIFY(cartaoDesabilitado());

        // Back to the card: Visa again with what was typed for it.
        QTest::mouseClick(f->btnOpcao(0), Qt::LeftButton);
        // Back to five card rows, in a fixed order with index 0 first. The earlier brand comes
        // back selected along with its typed name.
        QCOMPARE(f->txtCartao()->count(), 5);
        QCOMPARE(f->txtCartao()->itemText(0), QStringLiteral("CARTÃO DE CRÉDITO -  AMERICAN EXPRESS"));
        QCOMPARE(f->txtCartao()->Texto(), QStringLiteral("CARTÃO DE CRÉDITO -  VISA"));
        QCOMPARE(f->CaixaCampo(F::CampoNomeImpresso)->Texto(), QStringLiteral("ANA VISA"));
        QVERIFY(cartaoHabilitado());
        QVERIFY(f->txtCartao()->isEnabled());
    }

    void todasAsOpcoesDesabilitadas()
    {
        ParametrosCheckout& p = Parametros();
        // With all three options disabled, option 0 still stays chosen with its five-row list. The
        // test shows no option ends up unselected.
        p.MOIP_DesabilitarCartaoCredito = p.MOIP_DesabilitarDebitoConta = p.MOIP_DesabilitarBoleto = true;
        p.MOIP_OmitirTelaInicial = true;
        Form2* f = AbrirForm2();
        for (int i = 0; i < 3; ++i)
            QVERIFY(!f->btnOpcao(i)->isEnabled());
        QVERIFY(f->btnOpcao(0)->Value());
        QCOMPARE(f->txtCartao()->count(), 5);
        // Skipping the first screen cuts the step count, so the title reads "1 de 2" instead of "2
        // de 3".
        QCOMPARE(f->windowTitle(), QStringLiteral("Pagamento seguro MOIP - Etapa 1 de 2"));
    }

    // ---- payment instruction --------------------------------------------------------------

    // The checks in their order: blanking one field of a valid form shows
    // its message at its control, and nothing is sent.
    void verificacoes_data()
    {
        QTest::addColumn<int>("campo");  // -1: instalments
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("nome") << int(F::CampoResponsavel) << "" << "Informe seu nome completo.";
        // Spaces only count as blank.
        QTest::newRow("cep em branco") << int(F::CampoCep) << "   " << "Informe o seu cep.";
        QTest::newRow("logradouro") << int(F::CampoLogradouro) << "" << "Informe seu logradouro.";
        QTest::newRow("número") << int(F::CampoNumero) << "" << "Informe o número do seu logradouro.";
        QTest::newRow("complemento") << int(F::CampoComplemento) << "" << "Informe o complemento do seu logradouro.";
        QTest::newRow("bairro") << int(F::CampoBairro) << "" << "Informe o seu bairro.";
        QTest::newRow("município") << int(F::CampoMunicipio) << "" << "Informe o seu município.";
        QTest::newRow("telefone") << int(F::CampoTelefoneFixo) << "" << "Informe o seu telefone fixo.";
        // An address with nothing after the at sign fails the e-mail check.
        QTest::newRow("e-mail") << int(F::CampoEmail) << "ana@" << "Informe um e-mail válido.";
        QTest::newRow("nome impresso") << int(F::CampoNomeImpresso) << ""
                                       << "Verifique e informe o nome impresso no cartão.";
        // 0 and 13 bracket the accepted range 1 to 12 that parcelasNosLimites takes from inside.
        QTest::newRow("parcelas 0") << -1 << "0" << "Informe a quantidade de parcelas (No mínimo 1).";
        QTest::newRow("parcelas 13") << -1 << "13" << "A quantidade máxima de parcelas é 12.";
        // 31 February does not exist, so a date that parses by shape still fails.
        QTest::newRow("nascimento") << int(F::CampoNascimentoTitular) << "31/02/1980" << "Data de nascimento inválida.";
        // The valid number from Preencher with its last check digit changed.
        QTest::newRow("cpf") << int(F::CampoCPFTitular) << "52998224724" << "CPF inválido.";
        QTest::newRow("telefone titular") << int(F::CampoTelefoneTitular) << ""
                                          << "Informe o telefone do titular do cartão.";
        QTest::newRow("número do cartão") << int(F::CampoNumeroCartao) << ""
                                          << "Verifique e informe o número do cartão.";
        QTest::newRow("código") << int(F::CampoCodigoSeguranca) << ""
                                << "Verifique e informe o código de segurança do cartão.";
        // Month 13 fails the expiry check.
        QTest::newRow("validade") << int(F::CampoValidadeCartao) << "13/2031"
                                  << "Verifique e informe o mês e o ano de validade do cartão.";
    }

    void verificacoes()
    {
        QFETCH(int, campo);
        QFETCH(QString, texto);
        QFETCH(QString, mensagem);
        Form2* f = AbrirForm2();
        Preencher(f);
        // A later field blank too: only the first failure shows.
        if (campo >= 0 && campo < F::CampoValidadeCartao)
            f->CaixaCampo(F::CampoValidadeCartao)->DefinirTexto(QString());
        // The balloon must be anchored to this control: the instalment box for -1, otherwise the
        // field under test.
        QWidget* controle = campo < 0 ? static_cast<QWidget*>(f->txtParcelas()) : f->CaixaCampo(campo);
        if (campo < 0)
            f->txtParcelas()->DefinirTexto(texto);
        else
            f->CaixaCampo(campo)->DefinirTexto(texto);
        f->Btn()->click();
        QCOMPARE(Balao(), mensagem);
        QCOMPARE(orvessa::BalaoAviso::Instancia().ControleBalao(), controle);
        // A failed check shows only the balloon. No request reaches the server and no message box
        // appears.
        QVERIFY(servidor_->Pedidos().isEmpty());
        QVERIFY(respostas_->Caixas().isEmpty());
    }

    // Bank debit and slip need no card field.
    void semCartaoNaoVerificaCartao()
    {
        Form2* f = AbrirForm2();
        Preencher(f);
        // The card number is blanked before switching to debit. A send that still goes out proves
        // the card checks were skipped.
        f->CaixaCampo(F::CampoNumeroCartao)->DefinirTexto(QString());
        QTest::mouseClick(f->btnOpcao(1), Qt::LeftButton);
        f->Btn()->click();
        QCOMPARE(Balao(), QString());
        QCOMPARE(servidor_->Pedidos().size(), 1);
        // OpcaoPagamento records the index of the chosen button, and ParametrosPagina starts with
        // the bank's list key.
        QCOMPARE(Parametros().OpcaoPagamento, 1);
        QVERIFY(Parametros().ParametrosPagina.startsWith(QStringLiteral("instituicao=BancoDoBrasil&token=")));
        QTest::mouseClick(f->btnOpcao(2), Qt::LeftButton);
        f->Btn()->click();
        QCOMPARE(servidor_->Pedidos().size(), 2);
        QCOMPARE(Parametros().OpcaoPagamento, 2);
        // For the slip there is no institution, so the page parameters start with the token,
        // followed by type 2.
        QVERIFY(Parametros().ParametrosPagina.startsWith(QStringLiteral("token=TOKEN-INSTRUCAO&C_TIPO_PAGAMENTO=2")));
    }

    void parcelasNosLimites_data()
    {
        QTest::addColumn<QString>("parcelas");
        QTest::newRow("1") << "1";
        QTest::newRow("12") << "12";
    }

    // An accepted instruction: the server saw the Basic header and a valid
    // document with the amount in "." form under a decimal-comma locale;
    // the token and the page parameters are kept.
    void parcelasNosLimites()
    {
        QFETCH(QString, parcelas);
        // The Brazilian locale writes 1234.5 as "1234,5", yet the body must carry "1234.5".
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        Parametros().ValorTotal = 1234.5;
        // With developer mode on, the request goes to the /sandbox/ path and the page parameters
        // carry mododesenvolvedor=-1.
        Parametros().App_ModoDesenvolvedor = true;
        Form2* f = AbrirForm2();
        Preencher(f);
        // The ampersand and angle brackets must be escaped in the body and read back unchanged,
        // while valido confirms the body still parses.
        f->CaixaCampo(F::CampoResponsavel)->DefinirTexto(QStringLiteral("Ana & <Souza>"));
        f->txtParcelas()->DefinirTexto(parcelas);
        f->Btn()->click();
        QCOMPARE(Balao(), QString());
        QVERIFY(respostas_->Caixas().isEmpty());
        QCOMPARE(servidor_->Pedidos().size(), 1);
        const apoio::PedidoPagamento pedido = servidor_->Pedidos().first();
        QCOMPARE(pedido.caminho, QByteArray("/sandbox/ws/alpha/EnviarInstrucao/Unica"));
        QCOMPARE(pedido.autorizacao, CabecalhoAutorizacao(Token32, Chave40));
        bool valido = false;
        QCOMPARE(ValorElemento(pedido.corpo, QStringLiteral("Valor"), &valido), QStringLiteral("1234.5"));
        QVERIFY(valido);
        QCOMPARE(ValorElemento(pedido.corpo, QStringLiteral("Nome")), QStringLiteral("Ana & <Souza>"));
        // No state was chosen, so the default first entry "AC" is sent.
        QCOMPARE(ValorElemento(pedido.corpo, QStringLiteral("Estado")), QStringLiteral("AC"));
        QCOMPARE(ValorElemento(pedido.corpo, QStringLiteral("IdPagador")), QStringLiteral("cliente-7"));
        const QString id = ValorElemento(pedido.corpo, QStringLiteral("IdProprio"));
        QCOMPARE(id, Parametros().MOIP_IdRetorno);
        // The id is two digit groups (8 and 6 digits), then one more dot-free part, and ends with
        // init's MOIP_IdProprio. The same value is kept in MOIP_IdRetorno.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{8}\\.\\d{6}\\.[^.]+\\.PED-1$")).match(id).hasMatch());

        const ParametrosCheckout& p = Parametros();
        QCOMPARE(p.TokenInstrucao, QStringLiteral("TOKEN-INSTRUCAO"));
        QCOMPARE(p.OpcaoPagamento, 0);
        // The card option puts the institution, instalments and card number first, then the token
        // and the option type further on.
        QVERIFY(p.ParametrosPagina.startsWith(QStringLiteral("instituicao=Visa&parcelas=") + parcelas +
                                              QStringLiteral("&numerocartao=4111111111111111")));
        QVERIFY(p.ParametrosPagina.contains(QStringLiteral("&token=TOKEN-INSTRUCAO&C_TIPO_PAGAMENTO=0&mododesenvolvedor=-1&rnd=")));
        // After the answer the screen is no longer waiting, and no override cursor is left set.
        QVERIFY(!f->AguardandoResposta());
        QVERIFY(!QApplication::overrideCursor());
    }

    // The service's error element shows as "code - text"; a second click
    // sends a new instruction with a new id.
    void erroDoServicoESegundoClique()
    {
        // Falha builds an error answer. The box shows code and text joined by " - " after a bold
        // "Erro".
        servidor_->DefinirCorpo(apoio::ServidorPagamento::Falha(QStringLiteral("171"), QStringLiteral("Valor inválido")));
        Form2* f = AbrirForm2();
        Preencher(f);
        f->Btn()->click();
        QCOMPARE(respostas_->Caixas().size(), 1);
        QCOMPARE(respostas_->Caixas().first().texto, QStringLiteral("<b>Erro</b>: 171 - Valor inválido"));
        QCOMPARE(respostas_->Caixas().first().estilo, 48);
        // A failure leaves no token, but the instruction id is already set.
        QCOMPARE(Parametros().TokenInstrucao, QString());
        const QString primeiroId = Parametros().MOIP_IdRetorno;
        QVERIFY(!primeiroId.isEmpty());

        servidor_->DefinirCorpo(apoio::ServidorPagamento::Sucesso(QStringLiteral("TK2")));
        f->Btn()->click();
        QCOMPARE(servidor_->Pedidos().size(), 2);
        // Each click builds a new id, and the second request's body carries the new one.
        QVERIFY(Parametros().MOIP_IdRetorno != primeiroId);
        QCOMPARE(ValorElemento(servidor_->Pedidos().at(1).corpo, QStringLiteral("IdProprio")),
                 Parametros().MOIP_IdRetorno);
        QCOMPARE(Parametros().TokenInstrucao, QStringLiteral("TK2"));
    }

    // Wrong credentials (no XML back), a success without a token and a
    // server that is not there give the no-answer message; no token, no
    // page parameters.
    void semRespostaValida()
    {
        // Only the last character changes, so the server's expected header no longer matches.
        Parametros().MOIP_ChaveAcesso = Chave40.left(39) + QLatin1Char('X');
        // A value set beforehand must survive each failure. Failures leave ParametrosPagina
        // untouched.
        Parametros().ParametrosPagina = QStringLiteral("anterior");
        Form2* f = AbrirForm2();
        Preencher(f);
        f->Btn()->click();
        QCOMPARE(respostas_->Caixas().size(), 1);
        QCOMPARE(respostas_->Caixas().first().texto, SemResposta);
        QCOMPARE(Parametros().TokenInstrucao, QString());
        QCOMPARE(Parametros().ParametrosPagina, QStringLiteral("anterior"));

        Parametros().MOIP_ChaveAcesso = Chave40;
        servidor_->DefinirCorpo(apoio::ServidorPagamento::Sucesso(QString()));
        // A success body with an empty token logs this warning. ignoreMessage makes the warning
        // both expected and required.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("sem informar o token")));
        f->Btn()->click();
        QCOMPARE(servidor_->Pedidos().size(), 2);
        QCOMPARE(respostas_->Caixas().size(), 2);
        QCOMPARE(respostas_->Caixas().at(1).texto, SemResposta);
        QCOMPARE(Parametros().TokenInstrucao, QString());
        QCOMPARE(Parametros().ParametrosPagina, QStringLiteral("anterior"));

        // Only HostApi changes. App_ModoDesenvolvedor is false here, and nothing is expected to
        // listen on port 1, so the connection fails.
        ConfigCheckout().HostApi = QStringLiteral("http://127.0.0.1:1");
        f->Btn()->click();
        QCOMPARE(respostas_->Caixas().size(), 3);
        QCOMPARE(respostas_->Caixas().at(2).texto, SemResposta);
    }

    // The service's error text is shown as it came: its tags stay text.
    void erroDoServicoLiteral()
    {
        // The service's text contains the program's own markup tags, which must not be applied.
        const QString texto = QStringLiteral("<b>Valor</b> <c=&H0000FF&>inválido</c>");
        servidor_->DefinirCorpo(apoio::ServidorPagamento::Falha(QStringLiteral("171"), texto));
        Form2* f = AbrirForm2();
        Preencher(f);
        f->Btn()->click();
        QCOMPARE(respostas_->Caixas().size(), 1);
        const QString caixa = respostas_->Caixas().first().texto;
        // Converted to plain text, the box equals the prefix plus the service text verbatim, so
        // the tags were escaped.
        QCOMPARE(orvessa::TextoMarcadoParaSimples(caixa), QStringLiteral("Erro: 171 - ") + texto);
        const QString html = orvessa::TextoMarcadoParaHtml(caixa);
        // The one <b> comes from the "Erro" prefix; the missing colour shows the service's colour
        // tag was not obeyed.
        QVERIFY2(!html.contains(QLatin1String("color")) && html.count(QLatin1String("<b>")) == 1, qPrintable(html));
    }

    // Pasted text with control characters still makes a document the
    // service can parse.
    void caractereDeControle()
    {
        Form2* f = AbrirForm2();
        Preencher(f);
        // The control characters are dropped. Text and spaces around them are kept, giving
        // "AnaSouza" and "Praça da Sé".
        f->CaixaCampo(F::CampoResponsavel)->DefinirTexto(QStringLiteral("Ana\x01Sou\x0bza"));
        f->CaixaCampo(F::CampoLogradouro)->DefinirTexto(QStringLiteral("Praça\x1b da Sé"));
        f->Btn()->click();
        QCOMPARE(servidor_->Pedidos().size(), 1);
        bool valido = false;
        QCOMPARE(ValorElemento(servidor_->Pedidos().first().corpo, QStringLiteral("Nome"), &valido),
                 QStringLiteral("AnaSouza"));
        QVERIFY(valido);
        QCOMPARE(ValorElemento(servidor_->Pedidos().first().corpo, QStringLiteral("Logradouro")),
                 QStringLiteral("Praça da Sé"));
        QCOMPARE(Parametros().TokenInstrucao, QStringLiteral("TOKEN-INSTRUCAO"));
    }

    // Once the outcome screen saw the payment succeed, the payer screen
    // sends nothing more in this run.
    void umaInstrucaoPorExecucao()
    {
        Form2* f = AbrirForm2();
        Preencher(f);
        f->Btn()->click();
        QCOMPARE(servidor_->Pedidos().size(), 1);
        // This flag is set by hand, as the outcome screen would set it. The next click logs a
        // warning, sends nothing and shows no box.
        Parametros().PagamentoProcessado = true;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("já foi processado")));
        f->Btn()->click();
        QCOMPARE(servidor_->Pedidos().size(), 1);
        QVERIFY(respostas_->Caixas().isEmpty());
    }

    // The one slow test: a server that never answers gives the message once
    // the 15 seconds are over, and the screen stayed responsive meanwhile.
    void servidorSilencioso()
    {
        servidor_->DefinirSilencio(true);
        Form2* f = AbrirForm2();
        Preencher(f);
        // A 100 ms timer counts ticks during the click. More than 10 ticks proves events ran
        // during the 15-second wait, though about 150 would fit.
        int pulsos = 0;
        QTimer pulso;
        connect(&pulso, &QTimer::timeout, [&] { ++pulsos; });
        pulso.start(100);
        QElapsedTimer relogio;
        relogio.start();
        f->Btn()->click();
        // The click returns only after the 15-second limit.
        QVERIFY(relogio.elapsed() >= 15000);
        QCOMPARE(respostas_->Caixas().size(), 1);
        QCOMPARE(respostas_->Caixas().first().texto, SemResposta);
        QVERIFY(pulsos > 10);
        QVERIFY(!f->AguardandoResposta());
    }

    // A stop from the host, or closing the screen, ends the wait at once
    // without a message; the close itself is refused while it waits.
    void finalizarDuranteEspera()
    {
        servidor_->DefinirSilencio(true);
        Form2* f = AbrirForm2();
        Preencher(f);
        Checkout host;
        bool aguardava = false;
        // After 200 ms the wait is under way. App_Finalizar from the host must end it without any
        // message box.
        QTimer::singleShot(200, [&] {
            aguardava = f->AguardandoResposta();
            host.App_Finalizar();
        });
        QElapsedTimer relogio;
        relogio.start();
        f->Btn()->click();
        // Confirms the stop came during the wait, not before the send.
        QVERIFY(aguardava);
        QVERIFY(relogio.elapsed() < 10000);
        QVERIFY(respostas_->Caixas().isEmpty());
        QCOMPARE(Parametros().TokenInstrucao, QString());

        // Starts at true, so the test fails if the close is never attempted.
        bool fechou = true;
        QTimer::singleShot(200, [&] { fechou = f->close(); });
        relogio.restart();
        f->Btn()->click();
        QVERIFY(!fechou);
        QVERIFY(f->Carregado());
        QVERIFY(relogio.elapsed() < 10000);
        QVERIFY(respostas_->Caixas().isEmpty());
        // The earlier App_Finalizar did not stop this second click from sending. The server saw
        // two requests.
        QCOMPARE(servidor_->Pedidos().size(), 2);
        // Once the wait is over the screen closes.
        QVERIFY(f->close());
    }
};

// Builds the application object and runs each private slot as a test, with init and cleanup around
// every function and data row.
QTEST_MAIN(TesteTelas)
#include "tst_telas.moc"
