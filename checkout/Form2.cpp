/*
 * Builds and runs the payer screen. The fields come from the Caixas table, every edit is stored
 * through GravarDadoSalvo, and Form_Load reads the stored values back. The three payment options
 * refill the bank or card list and switch the fields tagged "T" on or off. A click passes the
 * run's gates and the field checks, then goes to the thread's ExecucaoPagamento for the
 * instruction, and opens Form3 once it is accepted. CarregandoTela_ mutes both combo handlers
 * while the load fills them. The instance lives in Parametros().form2 and is dropped from there on
 * unload.
 */
#include "checkout/Form2.h"

#include "checkout/Configuracao.h"
#include "checkout/ExecucaoPagamento.h"
#include "checkout/Form3.h"
#include "checkout/Instrucao.h"
#include "checkout/SemErros.h"
#include "checkout/Valores.h"
#include "checkout/modGlobal.h"
#include "platform/Texto.h"
#include "suite/BalaoAviso.h"
#include "suite/Controles.h"
#include "suite/Dialogos.h"
#include "suite/TextoMarcado.h"
#include "suite/Utilitarios.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <QScopeGuard>

#include <optional>

namespace vendalo {
namespace {

// The text is what the list shows; the key is stored as the item's key and is what Btn_Click sends
// as the page's institution.
struct Instituicao {
    const char* texto;  // UTF-8
    const char* chave;
};

// Two blanks after the dash in the card rows, as the service's page lists them.
constexpr Instituicao ListaBandeiras[] = {
    {"CARTÃO DE CRÉDITO -  AMERICAN EXPRESS", "AmericanExpress"},
    {"CARTÃO DE CRÉDITO -  DINERS", "Diners"},
    {"CARTÃO DE CRÉDITO -  HIPERCARD", "Hipercard"},
    {"CARTÃO DE CRÉDITO -  MASTERCARD", "Mastercard"},
    {"CARTÃO DE CRÉDITO -  VISA", "Visa"},
};

// The debit option selects row 0 of this list.
constexpr Instituicao ListaBancos[] = {
    {"DÉBITO EM CONTA - BANCO DO BRASIL", "BancoDoBrasil"},
    {"DÉBITO EM CONTA - BRADESCO", "Bradesco"},
    {"DÉBITO EM CONTA - BANRISUL", "Banrisul"},
    {"DÉBITO EM CONTA - ITAÚ", "Itau"},
};

// Refilled into txtUf_ on every load. A stored state not in the list falls back to row 0.
constexpr const char* Estados[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                                   "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

struct CaixaDefinicao {
    const char* nome;
    const char* rotulo;  // UTF-8
    // Zero leaves the box without setMaxLength, as the state combo has no box at all.
    int comprimento;     // 0: no limit
};

// Fields 0-16 of the store; 7 is the state list.
constexpr CaixaDefinicao Caixas[] = {
    {"txtResponsavelPagamento", "Responsável pelo pagamento:", 80},
    {"txtCep", "CEP:", 9},
    {"txtLogradouro", "Logradouro:", 80},
    {"txtNumero", "Número:", 10},
    {"txtComplemento", "Complemento:", 40},
    {"txtBairro", "Bairro:", 50},
    {"txtMunicipio", "Município:", 50},
    {"txtUf", "UF:", 0},
    {"txtTelefoneFixo", "Telefone fixo:", 20},
    {"txtEmail", "E-mail:", 100},
    {"txtNomeImpressoCartao", "Nome impresso no cartão:", 50},
    {"txtDataNascimentoTitular", "Data de nascimento do titular:", 10},
    {"txtCPFTitular", "CPF do titular:", 14},
    {"txtTelefoneTitular", "Telefone do titular:", 20},
    {"txtNumeroCartao", "Número do cartão:", 19},
    {"txtCodigoSegurancaCartao", "Código de segurança:", 4},
    {"txtValidadeCartao", "Validade (MM/AA)", 7},
};

void MostrarBalao(const QString& mensagem, QWidget* controle)
{
    orvessa::BalaoAviso::Instancia().ExibirBalao(QStringLiteral("Atenção!"), mensagem, controle, 2, 0, 0xE1FFFF, 0);
}

void Aviso(const QString& mensagem)
{
    orvessa::Utilitarios::Instancia().CaixaMensagemAviso(mensagem, orvessa::EstiloMensagem::Exclamacao,
                                                         ConfigCheckout().TituloAplicacao);
}

// The "T" tag is the only thing HabilitarCamposCartao matches when it switches card fields.
void MarcarCartao(QWidget* controle)
{
    controle->setProperty("Tag", QStringLiteral("T"));
}

// The busy pointer of a pending request, restored on every way out.
class PonteiroOcupado {
public:
    // Setting the cursor in the constructor and restoring it in the destructor pairs each override
    // with one restore, whichever way the scope is left. Copying is deleted so no copy can restore
    // twice.
    PonteiroOcupado() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~PonteiroOcupado() { QApplication::restoreOverrideCursor(); }
    PonteiroOcupado(const PonteiroOcupado&) = delete;
    PonteiroOcupado& operator=(const PonteiroOcupado&) = delete;
};

}  // namespace

Form2::Form2(QWidget* dono) : TelaCheckout(QStringLiteral("Form2"), dono)
{
    MontarTela();
}

Form2::~Form2() = default;

void Form2::MontarTela()
{
    USFormEx_ = new orvessa::USForm(this);
    USFormEx_->setObjectName(QStringLiteral("USFormEx"));
    USFormEx_->DefinirCaption(QStringLiteral("Pagamento seguro MOIP - Etapa 2 de 3"));

    // Labels are indexed by field; the UF label gets its buddy later, once the combo exists.
    QLabel* rotulos[TotalCamposForm2] = {};
    for (int i = 0; i < TotalCamposForm2; ++i) {
        const CaixaDefinicao& d = Caixas[i];
        rotulos[i] = new QLabel(QString::fromUtf8(d.rotulo), this);
        // The state is a combo, not a text box, so no box is made or stored for it; adicionar
        // picks txtUf_ for that field.
        if (i == CampoUf)
            continue;
        auto* caixa = new orvessa::USTextBox(this);
        caixa->setObjectName(QString::fromLatin1(d.nome));
        if (d.comprimento > 0)
            caixa->setMaxLength(d.comprimento);
        // Every field at or after CampoNomeImpresso in Caixas's order is a card field and gets the
        // tag.
        if (i >= CampoNomeImpresso)
            MarcarCartao(caixa);
        rotulos[i]->setBuddy(caixa);
        orvessa::BalaoAviso::AplicarConvencao(caixa);
        caixas_[size_t(i)] = caixa;
        // Every change is stored at once, restores included.
        connect(caixa, &QLineEdit::textChanged, this, [i](const QString& texto) {
            SemErros("Form2.txtCampo_Change", [&] { GravarDadoSalvo(i, texto); });
        });
    }
    // The security code is masked on screen; its stored value and the text sent are unaffected.
    caixas_[CampoCodigoSeguranca]->setEchoMode(QLineEdit::Password);

    txtUf_ = new orvessa::USComboBox(this);
    txtUf_->setObjectName(QStringLiteral("txtUf"));
    rotulos[CampoUf]->setBuddy(txtUf_);
    connect(txtUf_, &QComboBox::currentIndexChanged, this, [this] {
        SemErros("Form2.txtUf_Change", [this] {
            if (!CarregandoTela_)
                GravarDadoSalvo(CampoUf, txtUf_->Texto());
        });
    });

    txtCartao_ = new orvessa::USComboBox(this);
    txtCartao_->setObjectName(QStringLiteral("txtCartao"));
    MarcarCartao(txtCartao_);
    // Also raised when the option refills the list: the card fields then
    // follow the newly selected row.
    connect(txtCartao_, &QComboBox::currentIndexChanged, this, [this] {
        SemErros("Form2.txtCartao_Click", [this] {
            if (!CarregandoTela_)
                CarregarDadosCartao();
        });
    });

    txtParcelas_ = new orvessa::USTextBox(this);
    txtParcelas_->setObjectName(QStringLiteral("txtParcelas"));
    txtParcelas_->setMaxLength(2);
    txtParcelas_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), txtParcelas_));
    txtParcelas_->DefinirTexto(QStringLiteral("1"));
    MarcarCartao(txtParcelas_);
    orvessa::BalaoAviso::AplicarConvencao(txtParcelas_);
    auto* lblParcelas = new QLabel(QStringLiteral("Parcelas:"), this);
    lblParcelas->setBuddy(txtParcelas_);
    auto* lblCartao = new QLabel(QStringLiteral("Bandeira ou banco:"), this);
    lblCartao->setBuddy(txtCartao_);

    // Indices 0, 1 and 2 are the group ids and the option numbers SelecionarOpcaoPagamento and
    // OpcaoSelecionada use.
    static const char* const Opcoes[] = {"CARTÃO DE CRÉDITO", "DÉBITO EM CONTA", "BOLETO"};
    auto* grupo = new QButtonGroup(this);
    auto* linhaOpcoes = new QHBoxLayout;
    linhaOpcoes->setSpacing(18);
    for (int i = 0; i < 3; ++i) {
        auto* opcao = new orvessa::USOptionButton(this);
        opcao->setObjectName(QStringLiteral("btnOpcao"));
        opcao->setProperty("Index", i);
        opcao->setText(QString::fromUtf8(Opcoes[i]));
        grupo->addButton(opcao, i);
        btnOpcao_[size_t(i)] = opcao;
        linhaOpcoes->addWidget(opcao);
        connect(opcao, &QAbstractButton::clicked, this, [this, i] {
            SemErros("Form2.btnOpcao_Click", [this, i] { SelecionarOpcaoPagamento(i); });
        });
    }
    linhaOpcoes->addStretch(1);
    // Credit card is the checked option at construction.
    btnOpcao_[0]->setChecked(true);

    Btn_ = new orvessa::USButton(QStringLiteral("Prosseguir com o pagamento"), this);
    Btn_->setObjectName(QStringLiteral("Btn"));
    Btn_->DefinirToolTipTitle(QStringLiteral("Próximo"));
    Btn_->DefinirToolTipDescription(QStringLiteral("Clique neste botão para continuar"));
    connect(Btn_, &QAbstractButton::clicked, this, [this] { SemErros("Form2.Btn_Click", [this] { Btn_Click(); }); });

    // Each label sits in its column and its control in the next one, spanning largura columns.
    auto adicionar = [&](QGridLayout* grade, int linha, int coluna, int campo, int largura = 1) {
        grade->addWidget(rotulos[campo], linha, coluna);
        QWidget* controle = campo == CampoUf ? static_cast<QWidget*>(txtUf_) : caixas_[size_t(campo)];
        grade->addWidget(controle, linha, coluna + 1, 1, largura);
    };

    auto* pagador = new QGroupBox(QStringLiteral("Dados do pagador"), this);
    auto* gPagador = new QGridLayout(pagador);
    gPagador->setHorizontalSpacing(8);
    gPagador->setVerticalSpacing(6);
    adicionar(gPagador, 0, 0, CampoResponsavel, 3);
    adicionar(gPagador, 1, 0, CampoEmail, 3);
    adicionar(gPagador, 2, 0, CampoCep);
    adicionar(gPagador, 2, 2, CampoTelefoneFixo);
    adicionar(gPagador, 3, 0, CampoLogradouro, 3);
    adicionar(gPagador, 4, 0, CampoNumero);
    adicionar(gPagador, 4, 2, CampoComplemento);
    adicionar(gPagador, 5, 0, CampoBairro);
    adicionar(gPagador, 5, 2, CampoMunicipio);
    adicionar(gPagador, 6, 0, CampoUf);
    gPagador->setColumnStretch(1, 1);
    gPagador->setColumnStretch(3, 1);

    auto* pagamento = new QGroupBox(QStringLiteral("Forma de pagamento"), this);
    auto* gPagamento = new QGridLayout(pagamento);
    gPagamento->setHorizontalSpacing(8);
    gPagamento->setVerticalSpacing(6);
    gPagamento->addLayout(linhaOpcoes, 0, 0, 1, 4);
    gPagamento->addWidget(lblCartao, 1, 0);
    gPagamento->addWidget(txtCartao_, 1, 1, 1, 3);
    adicionar(gPagamento, 2, 0, CampoNomeImpresso, 3);
    adicionar(gPagamento, 3, 0, CampoNumeroCartao);
    adicionar(gPagamento, 3, 2, CampoValidadeCartao);
    adicionar(gPagamento, 4, 0, CampoCodigoSeguranca);
    gPagamento->addWidget(lblParcelas, 4, 2);
    gPagamento->addWidget(txtParcelas_, 4, 3);
    adicionar(gPagamento, 5, 0, CampoNascimentoTitular);
    adicionar(gPagamento, 6, 0, CampoCPFTitular);
    adicionar(gPagamento, 6, 2, CampoTelefoneTitular);
    auto* notaTitular = new QLabel(
        QStringLiteral("Pessoa física deve informar: Data de nascimento, cpf e telefone do titular do cartão. "
                       "Algumas operadoras utilizam essas informações para análise de risco."),
        this);
    notaTitular->setWordWrap(true);
    notaTitular->setStyleSheet(QStringLiteral("color: #5A5A5A;"));
    gPagamento->addWidget(notaTitular, 7, 0, 1, 4);
    gPagamento->setColumnStretch(1, 1);
    gPagamento->setColumnStretch(3, 1);

    auto* notaCampos = new QLabel(
        QStringLiteral("Todos so campos devem ser preenchidos. Para garantir que o seu pagamento será aceito, "
                       "verifique a ortografia e informações inseridas no formulário."),
        this);
    notaCampos->setWordWrap(true);
    notaCampos->setStyleSheet(QStringLiteral("color: #5A5A5A;"));

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(16, 10, 16, 0);
    corpo->setSpacing(8);
    corpo->addWidget(pagador);
    corpo->addWidget(pagamento);
    corpo->addWidget(notaCampos);

    // What the buyer is about to pay, beside the button that pays it.
    lblValorTotal_ = new QLabel(this);
    lblValorTotal_->setObjectName(QStringLiteral("lblValorTotal"));
    lblValorTotal_->setTextFormat(Qt::PlainText);
    QFont negrito = lblValorTotal_->font();
    negrito.setBold(true);
    lblValorTotal_->setFont(negrito);
    auto* rodape = new QHBoxLayout;
    rodape->setContentsMargins(16, 0, 16, 0);
    rodape->addWidget(lblValorTotal_);
    rodape->addStretch(1);
    rodape->addWidget(Btn_);

    auto* janela = new QVBoxLayout(this);
    janela->setContentsMargins(0, 0, 0, 14);
    janela->setSpacing(8);
    janela->addWidget(USFormEx_);
    janela->addLayout(corpo, 1);
    janela->addLayout(rodape);
    setFixedSize(660, 680);
}

// dono counts only when the instance is made; later calls return the existing one whatever they
// pass.
Form2* Form2::Instancia(QWidget* dono)
{
    ParametrosCheckout& p = Parametros();
    if (!p.form2)
        p.form2 = new Form2(dono);
    return p.form2;
}

void Form2::AbrirModal(QWidget* dono)
{
    Instancia(dono)->orvessa::Formulario::ExibirModal();
}

// The run's flag is raised by EnviarInstrucao from before its first yield until the request ends.
bool Form2::AguardandoResposta() const
{
    return ExecucaoPagamento::DaThread().AguardandoResposta();
}

// An index outside the table gives null rather than reading past caixas_.
orvessa::USTextBox* Form2::CaixaCampo(int campo) const
{
    return campo >= 0 && campo < TotalCamposForm2 ? caixas_[size_t(campo)] : nullptr;
}

orvessa::USOptionButton* Form2::btnOpcao(int indice) const
{
    return indice >= 0 && indice < 3 ? btnOpcao_[size_t(indice)] : nullptr;
}

void Form2::Form_Load()
{
    // Each step on its own: one that fails leaves the others to run.
    const auto passo = [](auto&& f) { SemErros("Form2.Form_Load", f); };
    const ParametrosCheckout& p = Parametros();
    passo([&] {
        // When the quantity screen is skipped, the caption counts two steps instead of three.
        if (p.MOIP_OmitirTelaInicial)
            USFormEx_->DefinirCaption(QStringLiteral("Pagamento seguro MOIP - Etapa 1 de 2"));
    });
    passo([&] { DefinirFundo(CarregarFundo(p.App_DiretorioImagens, p.App_Img002, QStringLiteral("002.jpg"))); });
    passo([&] {
        // A total with no cents has no amount to show ("R$ nan", "inf").
        const std::optional<qint64> total = Centavos(p.ValorTotal);
        // A total with no cents, such as NaN, leaves out the "R$ " prefix.
        lblValorTotal_->setText(QStringLiteral("Valor total: ") + (total ? QStringLiteral("R$ ") : QString())
                                + TextoValor(total));
    });
    passo([&] {
        btnOpcao_[0]->DefinirHabilitado(!p.MOIP_DesabilitarCartaoCredito);
        btnOpcao_[1]->DefinirHabilitado(!p.MOIP_DesabilitarDebitoConta);
        btnOpcao_[2]->DefinirHabilitado(!p.MOIP_DesabilitarBoleto);
    });
    CarregandoTela_ = true;
    passo([&] { SelecionarOpcaoPagamento(0); });
    passo([&] {
        txtUf_->LimparItens();
        for (const char* uf : Estados)
            txtUf_->AdicionarItem(QString::fromLatin1(uf), QString());
        // A negative index means the stored text is not in the list, and the first state is
        // selected.
        const int indice = txtUf_->LocalizarItem(LerDadoSalvo(CampoUf));
        txtUf_->DefinirIndiceSelecionado(indice < 0 ? 0 : indice);
    });
    CarregandoTela_ = false;
    // The boxes are filled after the flag is down. Each DefinirTexto raises textChanged, which
    // writes the same value back.
    for (const int campo : {CampoResponsavel, CampoEmail, CampoCep, CampoLogradouro, CampoNumero, CampoComplemento,
                            CampoBairro, CampoMunicipio, CampoTelefoneFixo})
        passo([&] { caixas_[size_t(campo)]->DefinirTexto(LerDadoSalvo(campo)); });
    passo([&] { CarregarDadosCartao(); });
    passo([&] { USFormEx_->AplicarTema(); });
}

// Cancelling keeps the screen while Finalizar ends the wait. EnviarInstrucao then returns Parada,
// and Btn_Click returns quietly, so the next close goes through.
void Form2::Form_QueryUnload(bool& cancelar, int)
{
    // Closing while the instruction waits only ends the wait.
    if (AguardandoResposta()) {
        ExecucaoPagamento::DaThread().Finalizar();
        cancelar = true;
    }
}

void Form2::Form_Unload()
{
    orvessa::BalaoAviso::Instancia().OcultarBalao();
    // Pending data are written before the instance pointer is cleared.
    GravarDadosPendentes();
    ParametrosCheckout& p = Parametros();
    // The pointer is cleared only while it names this form, so a newer instance is never dropped.
    if (p.form2 == this)
        p.form2 = nullptr;
    deleteLater();
}

void Form2::SelecionarOpcaoPagamento(int opcao)
{
    if (opcao == 0 || opcao == 1) {
        // The current row's fields are read before the list changes. The refill below then raises
        // currentIndexChanged, which reloads the card fields for the newly selected row unless the
        // screen is loading.
        CarregarDadosCartao();
        txtCartao_->LimparItens();
        if (opcao == 0) {
            for (const Instituicao& i : ListaBandeiras)
                txtCartao_->AdicionarItem(QString::fromUtf8(i.texto), QString::fromLatin1(i.chave));
            // Row 4 is the last card, the VISA row.
            txtCartao_->DefinirIndiceSelecionado(4);
            HabilitarCamposCartao(false, 0);
        } else {
            for (const Instituicao& i : ListaBancos)
                txtCartao_->AdicionarItem(QString::fromUtf8(i.texto), QString::fromLatin1(i.chave));
            txtCartao_->DefinirIndiceSelecionado(0);
            // Debit turns the card fields off but keeps the bank list on, through the last line of
            // HabilitarCamposCartao.
            HabilitarCamposCartao(true, 1);
        }
    } else if (opcao == 2) {
        HabilitarCamposCartao(true, 2);
    }
}

void Form2::HabilitarCamposCartao(bool desabilitar, int opcao)
{
    for (QWidget* controle : findChildren<QWidget*>()) {
        // Only text boxes and combos are switched. The option buttons and the untagged boxes,
        // txtUf_ included, keep their state.
        if (!qobject_cast<orvessa::USTextBox*>(controle) && !qobject_cast<orvessa::USComboBox*>(controle))
            continue;
        if (controle->property("Tag").toString() == QLatin1String("T"))
            controle->setEnabled(!desabilitar);
    }
    // txtCartao_ is tagged too, so the loop has already set it from desabilitar. This line then
    // decides it by option: on for 0 and 1, off for 2.
    txtCartao_->DefinirHabilitado(opcao < 2);
}

void Form2::CarregarDadosCartao()
{
    // An empty list (the first option being prepared) has no row to read.
    const int indice = txtCartao_->IndiceSelecionado();
    // -1 is what an empty list gives.
    if (indice < 0)
        return;
    Parametros().InstituicaoSelecionada = indice;
    // The loop covers every field from CampoNomeImpresso to CampoValidadeCartao inclusive, in the
    // table's order.
    for (int campo = CampoNomeImpresso; campo <= CampoValidadeCartao; ++campo)
        caixas_[size_t(campo)]->DefinirTexto(LerDadoSalvo(campo));
}

int Form2::OpcaoSelecionada() const
{
    // Neither of the first two checked counts as the boleto, option 2.
    if (btnOpcao_[0]->Value())
        return 0;
    if (btnOpcao_[1]->Value())
        return 1;
    return 2;
}

bool Form2::VerificarCampos()
{
    struct Verificacao {
        QWidget* controle;
        bool falhou;
        const char* mensagem;  // UTF-8
    };
    const auto& u = orvessa::Utilitarios::Instancia();
    const auto caixa = [this](int campo) { return caixas_[size_t(campo)]; };
    // Length counts blanks, so "  " passes; only the CEP is trimmed before its check.
    const auto vazio = [&](int campo) { return caixa(campo)->TamanhoTexto() == 0; };

    const Verificacao pagador[] = {
        {caixa(CampoResponsavel), vazio(CampoResponsavel), "Informe seu nome completo."},
        {caixa(CampoCep), plataforma::Trim(caixa(CampoCep)->Texto()).isEmpty(), "Informe o seu cep."},
        {caixa(CampoLogradouro), vazio(CampoLogradouro), "Informe seu logradouro."},
        {caixa(CampoNumero), vazio(CampoNumero), "Informe o número do seu logradouro."},
        {caixa(CampoComplemento), vazio(CampoComplemento), "Informe o complemento do seu logradouro."},
        {caixa(CampoBairro), vazio(CampoBairro), "Informe o seu bairro."},
        {caixa(CampoMunicipio), vazio(CampoMunicipio), "Informe o seu município."},
        {caixa(CampoTelefoneFixo), vazio(CampoTelefoneFixo), "Informe o seu telefone fixo."},
        {caixa(CampoEmail), !caixa(CampoEmail)->EmailValido(), "Informe um e-mail válido."},
    };
    // The first failing row, in the table's order, gets the balloon and ends the check. Later rows
    // are not looked at.
    for (const Verificacao& v : pagador) {
        if (v.falhou) {
            MostrarBalao(QString::fromUtf8(v.mensagem), v.controle);
            return false;
        }
    }
    // Debit and boleto need only the payer's data.
    if (!btnOpcao_[0]->Value())
        return true;

    const double parcelas = txtParcelas_->Valor();
    // Every row's condition is computed here, before the loop. For example, 13 installments fail
    // only the "12" row and 0 fails only the "No mínimo 1" row.
    const Verificacao cartao[] = {
        {caixa(CampoNomeImpresso), vazio(CampoNomeImpresso), "Verifique e informe o nome impresso no cartão."},
        {txtParcelas_, parcelas < 1, "Informe a quantidade de parcelas (No mínimo 1)."},
        {txtParcelas_, parcelas > 12, "A quantidade máxima de parcelas é 12."},
        {caixa(CampoNascimentoTitular), !caixa(CampoNascimentoTitular)->DataValida(), "Data de nascimento inválida."},
        {caixa(CampoCPFTitular), !u.ValidarCPF(caixa(CampoCPFTitular)->Texto()), "CPF inválido."},
        {caixa(CampoTelefoneTitular), vazio(CampoTelefoneTitular), "Informe o telefone do titular do cartão."},
        {caixa(CampoNumeroCartao), vazio(CampoNumeroCartao), "Verifique e informe o número do cartão."},
        {caixa(CampoCodigoSeguranca), vazio(CampoCodigoSeguranca),
         "Verifique e informe o código de segurança do cartão."},
        {caixa(CampoValidadeCartao), !u.ValidarData(caixa(CampoValidadeCartao)->Texto(), 60),
         "Verifique e informe o mês e o ano de validade do cartão."},
    };
    for (const Verificacao& v : cartao) {
        if (v.falhou) {
            MostrarBalao(QString::fromUtf8(v.mensagem), v.controle);
            return false;
        }
    }
    return true;
}

void Form2::Btn_Click()
{
    ExecucaoPagamento& execucao = ExecucaoPagamento::DaThread();
    // The run's gates come before the fields are checked, so a blocked click never shows a field
    // balloon.
    switch (execucao.Bloqueado()) {
    case ExecucaoPagamento::Bloqueio::Nenhum:
        break;
    case ExecucaoPagamento::Bloqueio::EmCurso:
        // One buyer action, one instruction: a click queued meanwhile (both
        // halves of a double-click) must not start a payment of its own.
        return;
    case ExecucaoPagamento::Bloqueio::Processado:
        qWarning("Vendalo: Form2: o pagamento desta execução já foi processado; nenhuma nova instrução é enviada");
        return;
    case ExecucaoPagamento::Bloqueio::Indeterminado:
        Aviso(MensagemPagamentoIndeterminado());
        return;
    case ExecucaoPagamento::Bloqueio::ValorInvalido: {
        // The log shows the raw double; the notice shows the amount only when it has cents, for
        // example a total of -500 cents becomes "(R$ " + FormatarCentavos(-500) + ")".
        const double valor = Parametros().ValorTotal;
        const std::optional<qint64> total = execucao.Total();
        qWarning("Vendalo: Form2: valor total inválido (%s); nenhuma instrução é enviada",
                 qPrintable(QString::number(valor)));
        Aviso(QStringLiteral("<b>Atenção</b>: O valor total do pagamento não é válido")
              + (total ? QStringLiteral(" (R$ ") + FormatarCentavos(*total) + QLatin1Char(')') : QString())
              + QStringLiteral(". Nenhum pagamento foi enviado.")
              + LinhaSuporte(QStringLiteral("Por favor, entre em contato com o suporte")));
        return;
    }
    }
    if (!VerificarCampos())
        return;

    // Held to the end of the click, the outcome screen included.
    QPointer<Form2> eu(this);
    // The attempt is marked before anything that yields. The guard clears both flags on every
    // return, including after Form3 closes, so the next click is free again.
    execucao.ComecarTentativa();
    const auto fimClique = qScopeGuard([&execucao] { execucao.EncerrarTentativa(); });

    DadosInstrucao pagador;
    pagador.Nome = caixas_[CampoResponsavel]->Texto();
    pagador.Email = caixas_[CampoEmail]->Texto();
    pagador.Logradouro = caixas_[CampoLogradouro]->Texto();
    pagador.Numero = caixas_[CampoNumero]->Texto();
    pagador.Complemento = caixas_[CampoComplemento]->Texto();
    pagador.Bairro = caixas_[CampoBairro]->Texto();
    pagador.Cidade = caixas_[CampoMunicipio]->Texto();
    pagador.Estado = txtUf_->Texto();
    pagador.CEP = caixas_[CampoCep]->Texto();
    pagador.TelefoneFixo = caixas_[CampoTelefoneFixo]->Texto();
    DadosPagina pagina;
    pagina.Opcao = OpcaoSelecionada();
    // The row's key from the lists above is sent, not its shown text.
    pagina.Instituicao = txtCartao_->ChaveItem(txtCartao_->IndiceSelecionado());
    pagina.Parcelas = txtParcelas_->Valor();
    pagina.NumeroCartao = caixas_[CampoNumeroCartao]->Texto();
    pagina.ValidadeCartao = caixas_[CampoValidadeCartao]->Texto();
    pagina.CodigoSeguranca = caixas_[CampoCodigoSeguranca]->Texto();
    pagina.NomeImpresso = caixas_[CampoNomeImpresso]->Texto();
    pagina.NascimentoTitular = caixas_[CampoNascimentoTitular]->Texto();
    pagina.TelefoneFixo = caixas_[CampoTelefoneFixo]->Texto();
    pagina.CPF = caixas_[CampoCPFTitular]->Texto();

    ExecucaoPagamento::ResultadoInstrucao envio;
    {
        // The busy cursor covers only the request and is restored before any message box below.
        PonteiroOcupado ponteiro;
        envio = execucao.EnviarInstrucao(pagador, pagina,
                                         orvessa::Utilitarios::Instancia().GerarAleatorio(QString(), 1, 99),
                                         [eu] { return !eu.isNull(); });
    }
    switch (envio.fim) {
    case ExecucaoPagamento::FimInstrucao::Aceita:
        break;
    case ExecucaoPagamento::FimInstrucao::SemResposta:
        Aviso(QStringLiteral("<b>Atenção</b> O servidor não respondeu corretamente. Por favor verifique o seu token e "
                             "a sua chave de acesso."));
        return;
    case ExecucaoPagamento::FimInstrucao::Recusada:
        // The service's text is shown as it came, never as markup.
        Aviso(QStringLiteral("<b>Erro</b>: ") + orvessa::EscaparTextoMarcado(envio.erro));
        return;
    case ExecucaoPagamento::FimInstrucao::Parada:
    // Parada and Encerrada show nothing: a stop or a settled run needs no message.
    case ExecucaoPagamento::FimInstrucao::Encerrada:
        return;
    }

    // Form3 is created with this form as owner, and Exibir runs only when it is not already
    // loaded.
    Form3* form3 = Form3::Instancia(this);
    if (!form3->Carregado())
        form3->Exibir();
    // The fold-up after a payment, also where no window manager hands the
    // activation back to this screen.
    if (eu && Parametros().FecharTelas)
        Descarregar();
}

}  // namespace vendalo
