// The checkout as a host sees it: created by ProgID or class id through the
// component loader, its members reached late bound by name and DISPID.
#include "Apoio.h"
#include "BibliotecaVendalo.h"
#include "Respostas.h"
#include "ServidorHttpTeste.h"
#include "ServidorMoip.h"


#include "platform/Componentes.h"
#include "platform/ErroExecucao.h"
#include "platform/TipoBiblioteca.h"
#include "suite/Formulario.h"
#include "suite/Utilitarios.h"

#include <QApplication>
#include <QLabel>
#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>
#include <tuple>

using plataforma::Componentes;

namespace {

// Token32 is 32 characters and Chave40 is 40; credenciais_data builds its 31-, 33- and
// 39-character rows by cutting or extending these two.
const QString Token32 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
const QString Chave40 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd");
// Expected box texts are compared whole, markup included, so any change to the wording or tags in
// the library breaks credenciais.
const QString MensagemToken = QStringLiteral("<b>Atenção</b>: Token inválido. Por favor verifique.");
const QString MensagemChave = QStringLiteral("<b>Atenção</b>: Chave de acesso inválida. Por favor verifique.");

// Members reached by number; each value must equal the DISPID of the same name in the table
// checked by identidade.
constexpr std::int32_t DispidProcessar = 0x6003004B;
constexpr std::int32_t DispidToken = 0x68030046;
constexpr std::int32_t DispidChave = 0x68030045;
constexpr std::int32_t DispidIdRetorno = 0x68030044;

// Reads the whole file; a missing or unreadable file gives an empty array, so a before/after
// comparison treats a vanished file as empty content.
QByteArray Conteudo(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A missing entry point counts as failure and is never called; otherwise success means the
// registration function returned 0.
bool Registrar()
{
    const auto registrar = Entrada<FuncaoRegistro>(PLATAFORMA_ENTRADA_REGISTRO);
    return registrar && registrar() == 0;
}

// The returned pointer owns the object, so it is deleted when the test's scope ends; tests check
// it for null before use where creation itself is under test.
std::unique_ptr<QObject> Criar(const QString& progIdOuClsid = QStringLiteral("Vendalo.Checkout"))
{
    return std::unique_ptr<QObject>(Componentes::CriarObjeto(progIdOuClsid));
}

// Only a form that is both loaded and visible counts, so a loaded but hidden screen yields null,
// as does no match.
orvessa::Formulario* TelaAberta(const QString& nome)
{
    for (orvessa::Formulario* f : orvessa::Formulario::FormulariosCarregados())
        if (f->Name() == nome && f->isVisible())
            return f;
    return nullptr;
}

// Once the screen shows (or after a generous wait), runs `ver` on it and
// closes every open screen, so a failing check can never leave the modal
// run waiting.
void AoAbrir(const QString& nome, std::function<void(orvessa::Formulario*)> ver)
{
    // A zero timer runs only once an event loop spins, which is the modal loop of the processing
    // call made right after AoAbrir; the lambda must therefore be queued before that call.
    QTimer::singleShot(0, [nome, ver] {
        (void)QTest::qWaitFor([&] { return TelaAberta(nome) != nullptr; }, 20000);
        ver(TelaAberta(nome));
        const QList<orvessa::Formulario*> abertas = orvessa::Formulario::FormulariosCarregados();
        // Screens close in reverse of the loaded list, so one opened on top of another closes
        // before the one beneath it.
        for (auto it = abertas.crbegin(); it != abertas.crend(); ++it)
            (*it)->close();
    });
}

}  // namespace

class TesteHostCheckout : public QObject {
    Q_OBJECT

private:
    // Both helpers are rebuilt in init and dropped in cleanup, so each test function starts with
    // fresh instances and an empty record of shown boxes.
    std::unique_ptr<apoio::AmbienteTeste> ambiente_;
    std::unique_ptr<apoio::Respostas> respostas_;

private slots:
    void init()
    {
        ambiente_ = std::make_unique<apoio::AmbienteTeste>();
        respostas_ = std::make_unique<apoio::Respostas>();
        respostas_->DefinirPadrao(1);
        // Registration runs before every test, so creation by ProgID does not depend on which test
        // ran first.
        QVERIFY(Registrar());
    }

    void cleanup()
    {
        // Released in reverse order of creation.
        respostas_.reset();
        ambiente_.reset();
    }

    void identidade()
    {
        const auto tipos = Entrada<FuncaoTipoBiblioteca>(PLATAFORMA_ENTRADA_TIPOS);
        QVERIFY(tipos);
        const plataforma::BibliotecaTipo* t = tipos();
        // The library id, the single class's id and its default interface id are compared as text,
        // so these strings must match the platform's type data exactly.
        QCOMPARE(QString::fromLatin1(t->libid), QStringLiteral("E4AE1C89-1C11-4798-9F06-52548D966174"));
        QCOMPARE(t->totalClasses, 1);
        const plataforma::ClasseTipo& c = t->classes[0];
        QCOMPARE(QString::fromLatin1(c.clsid), QStringLiteral("1702F85C-180C-4080-9121-6A4C5E2EC1C2"));
        QCOMPARE(QString::fromLatin1(c.iidPadrao), QStringLiteral("3413B975-7FFA-4CA5-89A2-9AB1C198829C"));
        // Every member in the interface's order, the switches and pictures
        // closing it, with its DISPID and kind.
        using T = plataforma::TipoMembro;
        // Short aliases keep each row of the table on one line.
        const T metodo = T::Metodo, put = T::PropriedadeSomenteEscrita, get = T::PropriedadeSomenteLeitura,
                indexado = T::PropriedadeIndexada;
        const struct {
            const char* nome;
            std::int32_t dispid;
            T tipo;
        } esperados[] = {
            {"App_ProcessarPagamento", 0x6003004B, metodo}, {"App_SalvarTransacao", 0x6003004C, metodo},
            {"MOIP_ValorUnitario", 0x6803004A, put}, {"MOIP_RazaoPagamento", 0x68030049, put},
            {"App_EmailSuporte", 0x68030048, put}, {"App_DiretorioImagens", 0x68030047, put},
            {"MOIP_Token", 0x68030046, put}, {"MOIP_ChaveAcesso", 0x68030045, put},
            {"MOIP_IdRetorno", 0x68030044, get}, {"MOIP_IdProprio", 0x68030043, put},
            {"MOIP_IdPagador", 0x68030042, put}, {"App_ModoDesenvolvedor", 0x68030041, put},
            {"App_Finalizar", 0x6003004D, metodo}, {"Pagamento_SalvarDados", 0x6003004F, metodo},
            {"Pagamento_Verificar", 0x60030050, metodo}, {"Pagamento_TotalItens", 0x68030040, get},
            {"Pagamento_Data", 0x6803003F, indexado}, {"Pagamento_TotalPago", 0x6803003E, indexado},
            {"Pagamento_TaxaParaPagador", 0x6803003D, indexado}, {"Pagamento_TaxaMoIP", 0x6803003C, indexado},
            {"Pagamento_ValorLiquido", 0x6803003B, indexado}, {"Pagamento_FormaPagamento", 0x6803003A, indexado},
            {"Pagamento_InstituicaoPagamento", 0x68030039, indexado}, {"Pagamento_StatusID", 0x68030038, indexado},
            {"Pagamento_Status", 0x68030037, indexado}, {"Pagamento_TotalParcelas", 0x68030036, indexado},
            {"Pagamento_Cartao", 0x68030035, indexado}, {"Pagamento_Bandeira", 0x68030034, indexado},
            {"Pagamento_CodigoMoIP", 0x68030033, indexado}, {"Pagamento_Pagador_Nome", 0x68030032, get},
            {"Pagamento_Pagador_Email", 0x68030031, get},
            {"Pagamento_EnderecoCobranca_Logradouro", 0x68030030, get},
            {"Pagamento_EnderecoCobranca_Numero", 0x6803002F, get},
            {"Pagamento_EnderecoCobranca_Complemento", 0x6803002E, get},
            {"Pagamento_EnderecoCobranca_Bairro", 0x6803002D, get}, {"Pagamento_EnderecoCobranca_CEP", 0x6803002C, get},
            {"Pagamento_EnderecoCobranca_Cidade", 0x6803002B, get},
            {"Pagamento_EnderecoCobranca_Estado", 0x6803002A, get},
            {"Pagamento_EnderecoCobranca_Pais", 0x68030029, get},
            {"Pagamento_EnderecoCobranca_TelefoneFixo", 0x68030028, get},
            {"Pagamento_Recebedor_Nome", 0x68030027, get}, {"Pagamento_Recebedor_Email", 0x68030026, get},
            {"MOIP_OmitirTelaInicial", 0x68030051, put}, {"MOIP_DesabilitarBoleto", 0x68030054, put},
            {"MOIP_DesabilitarCartaoCredito", 0x68030053, put}, {"MOIP_DesabilitarDebitoConta", 0x68030052, put},
            {"App_Img001", 0x68030057, put}, {"App_Img002", 0x68030056, put}, {"App_Img003", 0x68030055, put},
        };
        // The count is compared first, so when the counts differ the loop below never reads past
        // the end of `esperados`.
        QCOMPARE(c.totalMembros, int(std::size(esperados)));
        // Members are compared by position, so the same set in another order fails, as does a
        // changed DISPID or kind.
        for (int i = 0; i < c.totalMembros; ++i) {
            QCOMPARE(QString::fromLatin1(c.membros[i].nome), QString::fromLatin1(esperados[i].nome));
            QCOMPARE(c.membros[i].dispid, esperados[i].dispid);
            // The enum is compared as int so QCOMPARE can print both values on a mismatch.
            QCOMPARE(int(c.membros[i].tipo), int(esperados[i].tipo));
        }

        // The ProgID must resolve to the same class id as in the table, and creation by the braced
        // class id must also succeed.
        QCOMPARE(Componentes::ClsidDe(QStringLiteral("Vendalo.Checkout")),
                 QStringLiteral("1702F85C-180C-4080-9121-6A4C5E2EC1C2"));
        auto porClasse = Criar(QStringLiteral("{1702F85C-180C-4080-9121-6A4C5E2EC1C2}"));
        QVERIFY(porClasse);
    }

    // Puts are write-only, the id is read-only, and a run before any payment
    // has no id.
    void acessoDosMembros()
    {
        auto checkout = Criar();
        QVERIFY(checkout);
        // Before any payment the read-only id comes back empty rather than raising an error.
        QCOMPARE(Componentes::ObterPropriedade(checkout.get(), DispidIdRetorno).toString(), QString());
        // One put goes by DISPID and one by name, so both lookup paths are exercised.
        Componentes::DefinirPropriedade(checkout.get(), DispidToken, Token32);
        Componentes::DefinirPropriedade(checkout.get(), QStringLiteral("MOIP_ValorUnitario"), 12.5);
        try {
            Componentes::ObterPropriedade(checkout.get(), DispidToken);
            QFAIL("a put was read");
        } catch (const plataforma::ErroExecucao& e) {
            // Reading a write-only member and writing the read-only id must both raise error
            // number 438.
            QCOMPARE(e.Numero(), 438L);
        }
        try {
            Componentes::DefinirPropriedade(checkout.get(), DispidIdRetorno, QStringLiteral("x"));
            QFAIL("a get was written");
        } catch (const plataforma::ErroExecucao& e) {
            QCOMPARE(e.Numero(), 438L);
        }
    }

    void credenciais_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("token 31") << Token32.left(31) << Chave40 << MensagemToken;
        QTest::newRow("token 33") << Token32 + QLatin1Char('6') << Chave40 << MensagemToken;
        QTest::newRow("chave 39") << Token32 << Chave40.left(39) << MensagemChave;
        // With both values empty only the token message appears, so the token is checked first and
        // the check stops there; exactly one box is shown.
        QTest::newRow("ambos errados, só o token") << QString() << QString() << MensagemToken;
    }

    void credenciais()
    {
        QFETCH(QString, token);
        QFETCH(QString, chave);
        QFETCH(QString, mensagem);
        auto checkout = Criar();
        Componentes::DefinirPropriedade(checkout.get(), DispidToken, token);
        Componentes::DefinirPropriedade(checkout.get(), DispidChave, chave);
        // Bad credentials make the call return false before any screen opens, which the check at
        // the end of the test confirms.
        QCOMPARE(Componentes::ChamarMetodo(checkout.get(), DispidProcessar).toBool(), false);
        // Exactly one box: a second box would mean both credentials were reported.
        QCOMPARE(respostas_->Caixas().size(), 1);
        const orvessa::CaixaExibida caixa = respostas_->Caixas().first();
        QCOMPARE(caixa.texto, mensagem);
        QCOMPARE(caixa.estilo, 16);
        QCOMPARE(caixa.titulo, QStringLiteral("Vendalo"));
        QVERIFY(!TelaAberta(QStringLiteral("Form1")) && !TelaAberta(QStringLiteral("Form2")));
    }

    // Skipping the first screen opens the payer screen at once, for one item
    // at the unit value; closing it ends the payment unpaid.
    void omitirTelaInicial()
    {
        auto checkout = Criar();
        Componentes::DefinirPropriedade(checkout.get(), DispidToken, Token32);
        Componentes::DefinirPropriedade(checkout.get(), DispidChave, Chave40);
        Componentes::DefinirPropriedade(checkout.get(), QStringLiteral("MOIP_OmitirTelaInicial"), true);
        Componentes::DefinirPropriedade(checkout.get(), QStringLiteral("MOIP_ValorUnitario"), 12.5);
        QString legenda, total;
        // Starts true so that, if the callback sees no Form2, the check below fails instead of
        // passing by default.
        bool form1Aberto = true;
        // The callback captures locals by reference; this holds because ChamarMetodo only returns
        // after AoAbrir has closed the screens.
        AoAbrir(QStringLiteral("Form2"), [&](orvessa::Formulario* tela) {
            if (!tela)
                return;
            form1Aberto = TelaAberta(QStringLiteral("Form1")) != nullptr;
            legenda = tela->windowTitle();
            total = tela->findChild<QLabel*>(QStringLiteral("lblValorTotal"))->text();
        });
        // False because AoAbrir closes the payer screen without paying.
        QCOMPARE(Componentes::ChamarMetodo(checkout.get(), DispidProcessar).toBool(), false);
        QVERIFY(!form1Aberto);
        QVERIFY(legenda.contains(QStringLiteral("Pagamento seguro MOIP - Etapa 1 de 2")));
        // One item at 12.5 is formatted with a comma decimal and two places: 12.5 becomes "R$
        // 12,50".
        QCOMPARE(total, QStringLiteral("Valor total: R$ 12,50"));
        QVERIFY(respostas_->Caixas().isEmpty());
    }

    // Two objects on one thread share one state; another thread has its own.
    void estadoPorThread()
    {
        auto a = Criar();
        auto b = Criar();
        Componentes::DefinirPropriedade(a.get(), DispidToken, Token32);
        Componentes::DefinirPropriedade(a.get(), DispidChave, Chave40);
        // With the first screen not skipped, Form1 is what opens.
        Componentes::DefinirPropriedade(a.get(), QStringLiteral("MOIP_OmitirTelaInicial"), false);
        bool abriu = false;
        AoAbrir(QStringLiteral("Form1"), [&](orvessa::Formulario* tela) { abriu = tela != nullptr; });
        // Credentials set on `a` let a call on `b` open Form1, which shows that both objects read
        // one per-thread state.
        QCOMPARE(Componentes::ChamarMetodo(b.get(), DispidProcessar).toBool(), false);
        QVERIFY(abriu);
        QVERIFY(respostas_->Caixas().isEmpty());

        // No screen can show on another thread: the call is refused there at
        // once, whatever that thread's own state holds.
        bool resultado = true;
        // QTest fails the test if this warning is never emitted, so the refusal on the other
        // thread must log it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("fora da thread da interface")));
        // The lambda captures `resultado` by reference; wait() below keeps the thread from
        // outliving it.
        QThread* outra = QThread::create([&] {
            auto c = Criar();
            resultado = Componentes::ChamarMetodo(c.get(), DispidProcessar).toBool();
            // What this thread sets stays here.
            Componentes::DefinirPropriedade(c.get(), DispidToken, QStringLiteral("curto"));
        });
        outra->start();
        // Thirty seconds is the ceiling; the thread is deleted only after it has finished.
        QVERIFY(outra->wait(30000));
        delete outra;
        QVERIFY(!resultado);
        QVERIFY(respostas_->Caixas().isEmpty());

        // Clears recorded boxes so the later empty check covers only the last call.
        respostas_->Limpar();
        abriu = false;
        AoAbrir(QStringLiteral("Form1"), [&](orvessa::Formulario* tela) { abriu = tela != nullptr; });
        // Form1 opening, with no box, shows this thread's 32-character token survived the other
        // thread's "curto".
        Componentes::ChamarMetodo(a.get(), DispidProcessar);
        QVERIFY(abriu);
        QVERIFY(respostas_->Caixas().isEmpty());
    }

    // The transaction file gets the two keys even before any payment ran.
    void salvarTransacao()
    {
        auto checkout = Criar();
        const QString arquivo = ambiente_->Caminho(QStringLiteral("transacao.ini"));
        Componentes::ChamarMetodo(checkout.get(), QStringLiteral("App_SalvarTransacao"), {arquivo});
        auto& u = orvessa::Utilitarios::Instancia();
        QVERIFY(QFile::exists(arquivo));
        // Both keys read back empty, so the raw-text checks below tell a key written empty apart
        // from one never written.
        QCOMPARE(u.LerINI(arquivo, QStringLiteral("Checkout"), QStringLiteral("ID")), QString());
        QCOMPARE(u.LerINI(arquivo, QStringLiteral("Checkout"), QStringLiteral("Token")), QString());
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray conteudo = f.readAll();
        QVERIFY(conteudo.contains("[Checkout]"));
        QVERIFY(conteudo.contains("ID="));
        QVERIFY(conteudo.contains("Token="));
        // A file that cannot be created (its folder is a plain file) loses
        // the transaction: no error reaches the host, but the log names the file.
        const QString impossivel = arquivo + QStringLiteral("/x.ini");
        // The path is escaped because it can hold regex characters such as dots or backslashes.
        const QString nome = QRegularExpression::escape(impossivel);
        // Both warnings are required: one anchored at the start naming the file, one ending with
        // the file's name.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AlterarINI: ") + nome));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("App_SalvarTransacao: .*") + nome + QStringLiteral("$")));
        Componentes::ChamarMetodo(checkout.get(), QStringLiteral("App_SalvarTransacao"), {impossivel});
        QVERIFY(!QFileInfo::exists(impossivel));
        // Ends the run after the failed save; any error it raised would end the test.
        Componentes::ChamarMetodo(checkout.get(), QStringLiteral("App_Finalizar"));
    }

    // A query that fails (the service answering 503, or not there at all)
    // keeps the data exported for the very token being saved, byte for byte,
    // and removes another transaction's. Whose the data are: the token
    // beside them; in a file written before they carried it, the one of
    // "Checkout".
    void verificacaoQueFalha_data()
    {
        QTest::addColumn<bool>("semServico");   // else 503
        QTest::addColumn<QString>("dadosDe");   // token they were verified for; "" for a file of before
        QTest::addColumn<QString>("tokenCheckout");
        QTest::addColumn<QString>("tokenSalvo");
        QTest::addColumn<bool>("mantidos");
        QTest::newRow("503, o mesmo token") << false << "TOKEN-1" << "TOKEN-1" << "TOKEN-1" << true;
        QTest::newRow("sem serviço, o mesmo token") << true << "TOKEN-1" << "TOKEN-1" << "TOKEN-1" << true;
        QTest::newRow("503, outro token") << false << "TOKEN-1" << "TOKEN-1" << "TOKEN-2" << false;
        QTest::newRow("sem serviço, outro token") << true << "TOKEN-1" << "TOKEN-1" << "TOKEN-2" << false;
        QTest::newRow("dados de outra transação sob o mesmo Checkout")
            << false << "TOKEN-0" << "TOKEN-1" << "TOKEN-1" << false;
        QTest::newRow("arquivo de antes, o mesmo token") << false << "" << "TOKEN-1" << "TOKEN-1" << true;
        QTest::newRow("arquivo de antes, outro token") << false << "" << "TOKEN-1" << "TOKEN-2" << false;
    }
    void verificacaoQueFalha()
    {
        QFETCH(bool, semServico);
        QFETCH(QString, dadosDe);
        QFETCH(QString, tokenCheckout);
        QFETCH(QString, tokenSalvo);
        QFETCH(bool, mantidos);
        auto moip = std::make_unique<apoio::ServidorMoip>();
        moip->DefinirCredenciais(Token32, Chave40);
        vendalo::ConfiguracaoCheckout& c = ConfigBiblioteca();
        const QString hostAntes = c.HostApi;
        // Pointed at the mock service so the first save of real data is answered; the original
        // host is restored before the checks.
        c.HostApi = moip->Endereco();
        auto checkout = Criar();
        Componentes::DefinirPropriedade(checkout.get(), DispidToken, Token32);
        Componentes::DefinirPropriedade(checkout.get(), DispidChave, Chave40);
        Componentes::DefinirPropriedade(checkout.get(), QStringLiteral("App_ModoDesenvolvedor"), false);
        const QString arquivo = ambiente_->Caminho(QStringLiteral("verificacao.ini"));
        // Saves the data for `token` into the shared test file through the host call, as both the
        // setup and the failing save do.
        auto salvar = [&](const QString& token) {
            Componentes::ChamarMetodo(checkout.get(), QStringLiteral("Pagamento_SalvarDados"), {arquivo, token});
        };

        auto& u = orvessa::Utilitarios::Instancia();
        // Host-owned section written first; the final check requires it to survive every outcome.
        u.GravarINI(arquivo, QStringLiteral("Host"), QStringLiteral("Cliente"), QStringLiteral("7"));
        // With a token, the data come from a real save answered by the mock service and carry that
        // token; otherwise sections are hand-written with no token beside them.
        if (!dadosDe.isEmpty()) {
            salvar(dadosDe);
        } else {
            for (const auto& [secao, chave, valor] : {std::tuple{"Pagador", "Nome", "Teste da Silva"},
                                                      {"Endereço de cobranca", "CEP", "01001-000"},
                                                      {"Recebedor", "Nome", "Loja Exemplo"},
                                                      {"Pagamento", "TotalItens", "1"},
                                                      {"Pagamento", "Status1", "Concluido"}})
                u.GravarINI(arquivo, QString::fromUtf8(secao), QString::fromUtf8(chave), QString::fromUtf8(valor));
        }
        // The Checkout keys are written last, so on the hand-written path the Checkout token is
        // the only token in the file.
        u.GravarINI(arquivo, QStringLiteral("Checkout"), QStringLiteral("ID"), QStringLiteral("20261212.1.PEDIDO42"));
        u.GravarINI(arquivo, QStringLiteral("Checkout"), QStringLiteral("Token"), tokenCheckout);
        // Either path must leave Status1 present, so a later absence means the failing save
        // removed it.
        QCOMPARE(u.LerINI(arquivo, QStringLiteral("Pagamento"), QStringLiteral("Status1")), QStringLiteral("Concluido"));
        const QByteArray antes = Conteudo(arquivo);

        // Answers every request with 503 and a body; the request count below shows whether it was
        // reached.
        apoio::ServidorHttpTeste indisponivel;
        indisponivel.DefinirPadrao([](const apoio::PedidoHttp&) {
            apoio::RespostaHttpTeste r;
            r.status = 503;
            r.razao = "Service Unavailable";
            r.corpo = "em manutenção";
            return r;
        });
        if (semServico) {
            // A port that was just listening and no longer is.
            apoio::ServidorHttpTeste fechado;
            c.HostApi = fechado.Endereco();
        } else {
            c.HostApi = indisponivel.Endereco();
        }
        salvar(tokenSalvo);
        c.HostApi = hostAntes;
        // The 503 server sees exactly one query when used and none when the closed port was used
        // instead.
        QCOMPARE(indisponivel.Pedidos().size(), semServico ? 0 : 1);
        // A failed query leaves no items readable, whatever the file keeps.
        QCOMPARE(Componentes::ObterPropriedade(checkout.get(), QStringLiteral("Pagamento_TotalItens")).toInt(), 0);

        // Kept means byte-identical. In the "dados de outra transação" row the data were saved for
        // TOKEN-0 while the save asks for TOKEN-1, so they are removed though the Checkout token
        // matches.
        if (mantidos) {
            QCOMPARE(Conteudo(arquivo), antes);
        } else {
            const QByteArray depois = Conteudo(arquivo);
            for (const char* secao : {"[Pagador]", "[Endereço de cobranca]", "[Recebedor]", "[Pagamento]"})
                QVERIFY2(!depois.contains(secao), depois.constData());
            // Removal drops the data sections but leaves the Checkout token that was written.
            QCOMPARE(u.LerINI(arquivo, QStringLiteral("Checkout"), QStringLiteral("Token")), tokenCheckout);
        }
        QCOMPARE(u.LerINI(arquivo, QStringLiteral("Host"), QStringLiteral("Cliente")), QStringLiteral("7"));
    }
};

// Creates the application object the forms and timers need, then runs every private slot in order
// with init and cleanup around each.
QTEST_MAIN(TesteHostCheckout)
#include "tst_host_checkout.moc"
