#include "suite/Utilitarios.h"

#include "platform/Configuracoes.h"
#include "platform/Processos.h"
#include "platform/Texto.h"
#include "suite/ConexaoRede.h"
#include "suite/Dialogos.h"
#include "suite/UtilitariosBase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace orvessa {

Utilitarios::Utilitarios() = default;

Utilitarios& Utilitarios::Instancia()
{
    // A function-local static is built once on first use, even if threads race; with the
    // constructor private, this is the only instance.
    static Utilitarios instancia;
    return instancia;
}

int Utilitarios::CaixaMensagem(const QString& texto, int estilo, const QString& titulo, const AparenciaCaixa&)
{
    return Dialogos::ExibirCaixa(TipoCaixa::Mensagem, texto, estilo, titulo, QApplication::activeWindow());
}

int Utilitarios::CaixaMensagemAviso(const QString& texto, int estilo, const QString& titulo,
                                    const AparenciaCaixa&)
{
    return Dialogos::ExibirCaixa(TipoCaixa::Aviso, texto, estilo, titulo, QApplication::activeWindow());
}

bool Utilitarios::ArquivoExiste(const QString& caminho, int) const
{
    return orvessa::ArquivoExiste(caminho);
}

void Utilitarios::ExcluirArquivo(const QString& caminho) const
{
    // ArquivoExiste accepts only a regular file, so a folder path is left alone.
    if (ArquivoExiste(caminho))
        QFile::remove(caminho);
}

QString Utilitarios::DiretorioTemporario() const
{
    return orvessa::DiretorioTemporario();
}

void Utilitarios::DefinirDiretorioTemporario(const QString& pasta)
{
    orvessa::DefinirDiretorioTemporario(pasta);
}

QString Utilitarios::GerarAleatorio(const QString& separador, int quantidade, int maximo) const
{
    return orvessa::GerarAleatorio(separador, quantidade, maximo);
}

void Utilitarios::EncerrarProcesso(const QString& imagem) const
{
    // A name that is empty or only spaces never reaches the platform call.
    if (!imagem.trimmed().isEmpty())
        plataforma::EncerrarProcessosPorImagem(imagem);
}

// An address is a web address: "www.site.example" opens in the browser over
// HTTPS rather than as a file of that name.
void Utilitarios::AbrirURL(const QString& endereco) const
{
    const QString texto = endereco.trimmed();
    if (texto.isEmpty())
        return;
    static const QRegularExpression esquema(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    plataforma::AbrirComProgramaPadrao(esquema.match(texto).hasMatch() ? texto : QStringLiteral("https://") + texto);
}

void Utilitarios::AbrirArquivo(const QString& caminho) const
{
    if (!caminho.trimmed().isEmpty())
        plataforma::AbrirComProgramaPadrao(caminho);
}

bool Utilitarios::ConexaoInternetAtiva() const
{
    return orvessa::ConexaoInternetAtiva();
}

void Utilitarios::DefinirVerificadorConexao(std::function<bool()> verificador)
{
    orvessa::DefinirVerificadorConexao(std::move(verificador));
}

// The ini engine, the date forms and the cipher need no widgets: they live
// in the suite's base library.
QString Utilitarios::LerINI(const QString& arquivo, const QString& secao, const QString& chave) const
{
    return orvessa::LerINI(arquivo, secao, chave);
}

bool Utilitarios::GravarINI(const QString& arquivo, const QString& secao, const QString& chave,
                            const QString& valor) const
{
    return orvessa::GravarINI(arquivo, secao, chave, valor);
}

bool Utilitarios::RemoverSecaoINI(const QString& arquivo, const QString& secao) const
{
    return orvessa::RemoverSecaoINI(arquivo, secao);
}

bool Utilitarios::AlterarINI(const QString& arquivo, const std::function<bool(ConteudoINI&)>& alteracao) const
{
    return orvessa::AlterarINI(arquivo, alteracao);
}

bool Utilitarios::ValidarData(const QString& texto, int codigo) const
{
    return orvessa::ValidarData(texto, codigo);
}

QString Utilitarios::FormatarData(const QDate& data, const QString& formato) const
{
    return orvessa::FormatarData(data, formato);
}

QString Utilitarios::Cifrar(const QString& texto, const QString& chave) const
{
    return orvessa::Cifrar(texto, chave);
}

QString Utilitarios::Decifrar(const QString& hex, const QString& chave) const
{
    return orvessa::Decifrar(hex, chave);
}

bool Utilitarios::ValidarCPF(const QString& texto) const
{
    // The dots after the third and sixth digits and the dash before the last two are each
    // optional, so "123.456.789-09" and "12345678909" both match.
    static const QRegularExpression forma(QStringLiteral("^(\\d{3})\\.?(\\d{3})\\.?(\\d{3})-?(\\d{2})$"));
    const auto m = forma.match(texto.trimmed());
    if (!m.hasMatch())
        return false;
    const QString digitos = m.captured(1) + m.captured(2) + m.captured(3) + m.captured(4);
    int d[11];
    for (int i = 0; i < 11; ++i)
        d[i] = digitos[i].digitValue();
    // Eleven equal digits are refused outright, since some, such as 111.111.111-11, pass the
    // check-digit arithmetic below.
    bool todosIguais = true;
    for (int i = 1; i < 11; ++i)
        todosIguais = todosIguais && d[i] == d[0];
    if (todosIguais)
        return false;
    // Weights run from quantos+1 down to 2. Ten times the sum, modulo 11, is the digit, and 10
    // counts as 0. For 123.456.789-09, the first nine digits sum to 210, and 2100 % 11 = 10,
    // giving 0. All ten sum to 255, and 2550 % 11 = 9, which matches the last digit.
    auto verificador = [&](int quantos) {
        int soma = 0;
        for (int i = 0; i < quantos; ++i)
            soma += d[i] * (quantos + 1 - i);
        const int resto = (soma * 10) % 11;
        return resto == 10 ? 0 : resto;
    };
    return verificador(9) == d[9] && verificador(10) == d[10];
}

QString Utilitarios::TextoEntreMarcadores(const QString& texto, const QString& inicio, const QString& fim) const
{
    return plataforma::TextoEntre(texto, inicio, fim);
}

QString Utilitarios::FormatarTamanho(double bytes) const
{
    static const char* const unidades[] = {"KB", "MB", "GB", "TB", "PB"};
    const QLocale local(QLocale::Portuguese, QLocale::Brazil);
    // Zero, negative, NaN (the comparison fails) and infinite sizes read "0 bytes".
    if (!(bytes > 0) || !std::isfinite(bytes))
        return QStringLiteral("0 bytes");
    if (bytes < 1024) {
        // The count is rounded: 0.4 reads "0 bytes", 1 takes the singular, and 1023.6 becomes
        // 1024, so it falls through to read "1,0 KB".
        const qlonglong inteiro = qlonglong(bytes + 0.5);
        if (inteiro < 1024)
            return inteiro == 1 ? QStringLiteral("1 byte") : local.toString(inteiro) + QLatin1String(" bytes");
    }
    // Units start at KB and stop at PB, index 4, so larger sizes stay in PB. The output uses a
    // decimal comma, so 1536 bytes reads "1,5 KB".
    double valor = bytes / 1024.0;
    int unidade = 0;
    // Round first, so 1023,96 KB reads 1,0 MB rather than 1.024,0 KB.
    while (unidade < 4 && std::round(valor * 10.0) / 10.0 >= 1024.0) {
        valor /= 1024.0;
        ++unidade;
    }
    return local.toString(valor, 'f', 1) + u' ' + QLatin1String(unidades[unidade]);
}

QString Utilitarios::NormalizarTexto(const QString& texto) const
{
    // Decomposition splits an accented letter into its base plus combining marks, and the loop
    // drops those marks: "Ação" becomes "acao".
    const QString decomposto = texto.normalized(QString::NormalizationForm_D);
    QString saida;
    saida.reserve(decomposto.size());
    for (QChar c : decomposto) {
        const QChar::Category cat = c.category();
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing)
            continue;
        saida += c;
    }
    return saida.toLower();
}

void Utilitarios::RegistrarPastaArquivo(const QString& pasta) const
{
    QString caminho = pasta.trimmed();
    if (caminho.isEmpty())
        return;
    const QFileInfo info(caminho);
    // A path naming an existing file is replaced by its folder; any other path, one that does not
    // exist included, is kept as given.
    if (info.isFile())
        caminho = info.absolutePath();
    caminho = QDir::cleanPath(caminho);

    static const QString app = QStringLiteral("Orvessa");
    static const QString secao = QStringLiteral("Pastas recentes");
    constexpr int kMaximo = 10;
    // The new folder goes first, then the stored Pasta1 to Pasta10 in order. Empty entries and
    // exact duplicates (case counts) are skipped, so a folder already listed moves to the top.
    QStringList pastas{caminho};
    for (int i = 1; i <= kMaximo; ++i) {
        const QString antiga = plataforma::GetSetting(app, secao, QStringLiteral("Pasta%1").arg(i));
        if (!antiga.isEmpty() && !pastas.contains(antiga))
            pastas << antiga;
    }
    // Only the first ten entries are written back, so an eleventh, the oldest, drops out.
    for (int i = 1; i <= kMaximo && i <= pastas.size(); ++i)
        plataforma::SaveSetting(app, secao, QStringLiteral("Pasta%1").arg(i), pastas[i - 1]);
}

}  // namespace orvessa
