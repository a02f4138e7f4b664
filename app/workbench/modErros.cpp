/*
 * Last-resort error handling: TratarErro takes one error's module, procedure, number, description
 * and line, shows a message box chosen from the number and description, and for unrecognised
 * errors builds a text report, unloads every window and calls the report hook before ending the
 * process. TextoRelatorioErros doubles as the re-entrance guard, set to a marker first so a second
 * error raised while handling returns at once until ReiniciarTratamentoErros clears it. Each step
 * runs inside Executar, so one failing step does not stop the next. Two replaceable hooks swap the
 * report display and the process exit, and TratarExcecao maps a caught C++ exception onto the same
 * path.
 */
#include "app/workbench/modErros.h"

#include "Versao.h"
#include "app/Configuracao.h"
#include "app/workbench/nucleo/CacheTraducao.h"
#include "app/workbench/XScreen.h"
#include "app/workbench/modComum.h"
#include "platform/ErroExecucao.h"
#include "platform/Processos.h"
#include "platform/Texto.h"
#include "suite/Dialogos.h"
#include "suite/Formulario.h"

#include <QGuiApplication>
#include <QStringList>
#include <new>

namespace qeltrano {

// Non-empty from the start of handling until ReiniciarTratamentoErros; TratamentoEmCurso reads it
// as the in-progress flag, and for a reported error it ends up holding the text MontarRelatorio
// built.
QString TextoRelatorioErros;
// Path returned by PrintScreenEx for the current error; ReiniciarTratamentoErros clears it.
QString ArquivoCapturaTela;
// Filled from CacheTraducao::VersaoEmUso just before the report is built, and left as it is by
// ReiniciarTratamentoErros.
QString VersaoADODB;

namespace {

// Its only role is to make TextoRelatorioErros non-empty while handling runs, before any report
// text exists.
const QString kMarcadorPendente =
    QStringLiteral("Esta variável tem que conter dados para que o sistema finalize sem perguntar");
const QString kFimLinha = QStringLiteral("\r\n");

std::function<void()>& Encerramento()
{
    // Function-local statics start empty: an empty exit hook makes Encerrar end the process
    // itself, and an empty display hook means the report is built but never shown.
    static std::function<void()> encerrar;
    return encerrar;
}

std::function<void()>& ExibicaoRelatorio()
{
    static std::function<void()> exibir;
    return exibir;
}

// A failing step of the handler must never stop the ones after it.
template <typename Passo>
void Executar(Passo&& passo)
{
    try {
        passo();
    } catch (...) {
        // Every failure is logged under the name TratarErro, whichever step it came from.
        RegistrarErroIgnorado(QStringLiteral("TratarErro"));
    }
}

QString NomeAplicacao()
{
    return NomeProduto();
}

bool Contem(const QString& descricao, const QString& padrao)
{
    // Both sides are upper-cased, so matching ignores case: the pattern "AUTOMATIOn Error " below
    // matches any casing, its trailing space included.
    return descricao.toUpper().contains(padrao.toUpper());
}

// The text between the first two apostrophes; "" when there are not two.
QString TextoEntreApostrofos(const QString& texto)
{
    return plataforma::TextoEntre(texto, QStringLiteral("'"), QStringLiteral("'"));
}

struct DadosErro {
    QString modulo;
    QString procedimento;
    long numero;
    QString descricao;
    long linha;
};

QString Detalhes(const DadosErro& erro, const QString& rotuloDescricao)
{
    // Starts with two CRLFs so it can follow a message sentence directly, with a blank line
    // between them.
    return kFimLinha + kFimLinha + rotuloDescricao + erro.descricao + kFimLinha + QStringLiteral("Módulo: ") +
           erro.modulo + kFimLinha + QStringLiteral("Função: ") + erro.procedimento + kFimLinha +
           QStringLiteral("Linha: ") + QString::number(erro.linha);
}

QString DetalhesCurtos(const DadosErro& erro) { return Detalhes(erro, QStringLiteral("Descrição: ")); }
QString DetalhesLongos(const DadosErro& erro) { return Detalhes(erro, QStringLiteral("Descrição do erro: ")); }

QString SuporteReinstalar()
{
    return kFimLinha + kFimLinha +
           QStringLiteral("Se o problema presistir reinstale o aplicativo ou entre em contato com o suporte "
                          "técnico através do e-mail: ") +
           Config().CaixaSuporte + QStringLiteral(".");
}

QString SuporteContato()
{
    return kFimLinha + kFimLinha +
           QStringLiteral("Se o problema presistir entre em contato com o suporte técnico através do e-mail: ") +
           Config().CaixaSuporte + QStringLiteral(".");
}

const QString kAberturaArquivosCorrompidos = QStringLiteral(
    "Atenção: Alguns arquivos necessários para que este software funcione corretamente estão corrompidos, "
    "ausentes ou não foram registrados corretamente. ");

QString CaixaActiveX(const DadosErro& erro)
{
    return QStringLiteral("Atenção: O aplicativo retornou um erro de ActiveX e para resolver este problema "
                          "recomendamos que você reinicie o seu computador.") +
           DetalhesCurtos(erro) + SuporteReinstalar();
}

QString CaixaRegistroCorrigido(const DadosErro& erro)
{
    return kAberturaArquivosCorrompidos + QStringLiteral("Efetuamos a correção automática.") +
           DetalhesLongos(erro) + SuporteReinstalar();
}

QString CaixaRegistroFalhou(const DadosErro& erro)
{
    return kAberturaArquivosCorrompidos +
           QStringLiteral("Para resolver este problema recomendamos que você reinicie o seu computador.") +
           DetalhesLongos(erro) + SuporteReinstalar();
}

QString CaixaMemoria()
{
    return QStringLiteral("Atenção: Memória insuficiente para executar este aplicativo. Para resolver este "
                          "problema, reinicie o seu computador.") +
           SuporteReinstalar();
}

QString CaixaBaseDesatualizada(const DadosErro& erro)
{
    return QStringLiteral("Atenção: A base de dados está desatualizada e para resolver este problema "
                          "recomendamos que você atualize o software.") +
           DetalhesLongos(erro) + SuporteReinstalar();
}

QString CaixaAutomacao()
{
    return QStringLiteral("Atenção: O aplicativo retornou um erro de automação e para resolver este problema "
                          "recomendamos que você reinicie o seu computador.") +
           SuporteContato();
}

void ExibirCaixa(const QString& texto)
{
    // Wrapped in Executar so a failing dialog does not skip the steps after it.
    Executar([&] { orvessa::Dialogos::ExibirCaixaSistema(texto, 16, NomeAplicacao()); });
}

void RestaurarPonteiro()
{
    // Without a QGuiApplication there is no override cursor to restore, and the cursor calls are
    // skipped.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

bool TratamentoEmCurso()
{
    // The marker or a built report counts, as does a loaded report window or update wizard, so a
    // second run never stacks on the first.
    if (!TextoRelatorioErros.isEmpty())
        return true;
    bool janelaAberta = false;
    Executar([&] {
        const auto janelas = orvessa::Formulario::FormulariosCarregados();
        for (const orvessa::Formulario* janela : janelas) {
            const QString nome = janela->Name();
            if (nome == QLatin1String("FRelatorioErros") || nome == QLatin1String("XTelaAssistenteAtualizacoes"))
                janelaAberta = true;
        }
    });
    return janelaAberta;
}

QString MontarRelatorio(const DadosErro& erro)
{
    // The blank second line sets the title apart; every line, the last included, ends with CRLF.
    QStringList linhas{
        TituloRelatorioErros(NomeAplicacao(), versao::Major, versao::Minor, versao::Revision),
        QString(),
        QStringLiteral("Formulário: ") + erro.modulo,
        QStringLiteral("Função: ") + erro.procedimento,
        QStringLiteral("Linha: ") + QString::number(erro.linha),
        QStringLiteral("Número do erro: ") + QString::number(erro.numero),
        QStringLiteral("Descrição do erro: ") + erro.descricao,
        QStringLiteral("Versão do ADODB: ") + VersaoADODB,
    };
    QString texto;
    for (const QString& linha : linhas)
        texto += linha + kFimLinha;
    return texto;
}

// Everything between the guard and the end; each step runs on when the one
// before it failed.
void Tratar(const DadosErro& erro)
{
    // The screen is captured before any message box can cover it.
    Executar([] { ArquivoCapturaTela = PrintScreenEx(); });
    // Set before the first message box, so an error raised by any step below finds handling in
    // progress and returns.
    Executar([] { TextoRelatorioErros = kMarcadorPendente; });

    using plataforma::ErroExecucao;
    // These three component errors show the ActiveX box on top of whatever the chain below shows,
    // so one error can yield two boxes.
    if (erro.numero == ErroExecucao::NumeroArquivoComponenteAusente || erro.numero == ErroExecucao::NumeroComponenteNaoCriado
        || erro.numero == ErroExecucao::NumeroComponenteNaoRegistrado)
        ExibirCaixa(CaixaActiveX(erro));

    bool relatorio = false;
    Executar([&] {
        if (Contem(erro.descricao, QStringLiteral("or one of its dependencies not correctly registered"))) {
            bool registrado = false;
            // The file to register is the text between the first two apostrophes of the
            // description; without two apostrophes an empty name is passed.
            Executar([&] { registrado = RegistrarComponente(TextoEntreApostrofos(erro.descricao)); });
            ExibirCaixa(registrado ? CaixaRegistroCorrigido(erro) : CaixaRegistroFalhou(erro));
        } else if (erro.numero == ErroExecucao::NumeroMemoriaInsuficiente) {
            ExibirCaixa(CaixaMemoria());
        } else if (Contem(erro.descricao, QStringLiteral("Unknown column")) ||
                   Contem(erro.descricao, QStringLiteral("doesn't exist"))) {
            ExibirCaixa(CaixaBaseDesatualizada(erro));
        } else {
            // Only this last branch leads to the report; each recognised error above ends with its
            // box alone.
            if (Contem(erro.descricao, QStringLiteral("Method '~' of object '~'")))
                ExibirCaixa(CaixaActiveX(erro));
            if (Contem(erro.descricao, QStringLiteral("AUTOMATIOn Error ")))
                ExibirCaixa(CaixaAutomacao());
            relatorio = true;
        }
    });
    if (!relatorio)
        return;

    Executar([&] {
        VersaoADODB = CacheTraducao::VersaoEmUso();
        TextoRelatorioErros = MontarRelatorio(erro);
    });
    // Windows are unloaded, without the splash, before the report hook runs, so the report appears
    // with nothing else open.
    Executar([] { DescarregarFormularios(false); });
    Executar([] {
        if (ExibicaoRelatorio())
            ExibicaoRelatorio()();
    });
}

// Ends this process only: other running copies of the program belong to the
// user and may hold unsaved work.
void Encerrar()
{
    // The desktop picture does not outlive the program.
    Executar(RemoverCapturasTela);
    Executar([] {
        // A set hook replaces the process exit entirely; EncerrarProcessoAtual runs only when none
        // is set.
        if (Encerramento())
            Encerramento()();
        else
            plataforma::EncerrarProcessoAtual();
    });
}

}  // namespace

QString TituloRelatorioErros(const QString& produto, int major, int minor, int revisao)
{
    // The whole title is upper-cased, product name included: produto "Abc" with 1, 0, 5 gives
    // "RELATÓRIO DE ERROS - ABC 1.0.05".
    return (QStringLiteral("RELATÓRIO DE ERROS - ") + MontarTituloVersao(produto, major, minor, revisao)).toUpper();
}

void TratarErro(const QString& modulo, const QString& procedimento, long numero, const QString& descricao,
                long linha)
{
    // The pointer is restored even when handling is already in progress, so no busy cursor stays
    // behind the message.
    Executar(RestaurarPonteiro);
    // A nested or repeated call returns here without ending the process; only the first call
    // reaches Encerrar.
    if (TratamentoEmCurso())
        return;
    Executar([&] { Tratar(DadosErro{modulo, procedimento, numero, descricao, linha}); });
    // Runs after Tratar whatever it did, so every handled error, reported or not, ends the program
    // once the boxes and the report hook have returned.
    Encerrar();
}

void DefinirEncerramento(std::function<void()> encerrar)
{
    // Passing an empty function restores the default of ending the process.
    Encerramento() = std::move(encerrar);
}

void DefinirExibicaoRelatorio(std::function<void()> exibir)
{
    ExibicaoRelatorio() = std::move(exibir);
}

void ReiniciarTratamentoErros()
{
    // Clearing the text re-arms TratarErro; VersaoADODB keeps its value.
    TextoRelatorioErros.clear();
    ArquivoCapturaTela.clear();
}

void TratarExcecao(const QString& modulo, const QString& procedimento)
{
    try {
        // Rethrows the exception being handled, so this must be called from inside a catch block;
        // with none active, throw; calls std::terminate.
        throw;
    } catch (const plataforma::ErroExecucao& e) {
        TratarErro(modulo, procedimento, e.Numero(), e.Descricao(), e.Linha());
    } catch (const std::bad_alloc&) {
        // Out of memory maps to the memory error, which Tratar answers with its memory box and no
        // report; the line is 0 since none is known.
        const auto e = plataforma::ErroExecucao::MemoriaInsuficiente();
        TratarErro(modulo, procedimento, e.Numero(), e.Descricao(), 0);
    } catch (const std::exception& e) {
        // what() is decoded as UTF-8 and prefixed, so the report and boxes show the library's own
        // message.
        const auto interno =
            plataforma::ErroExecucao::ErroInterno(QStringLiteral("Internal error: ") + QString::fromUtf8(e.what()));
        TratarErro(modulo, procedimento, interno.Numero(), interno.Descricao(), 0);
    } catch (...) {
        const auto interno = plataforma::ErroExecucao::ErroInterno(QStringLiteral("Internal error"));
        TratarErro(modulo, procedimento, interno.Numero(), interno.Descricao(), 0);
    }
}

void RegistrarErroIgnorado(const QString& procedimento)
{
    // qPrintable yields a temporary buffer that lives only until this call's full expression ends.
    plataforma::RegistrarErroIgnorado(qPrintable(procedimento));
}

}  // namespace qeltrano
