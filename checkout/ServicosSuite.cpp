// The ini engine and the cipher live in the suite's widget library for now;
// this file alone links it (target vendalo_suite), so the core does not.
#include "checkout/ServicosSuite.h"

#include "suite/Utilitarios.h"

namespace vendalo {
namespace {

class EdicaoConteudo : public EdicaoIni {
public:
    explicit EdicaoConteudo(orvessa::ConteudoINI& ini) : ini_(ini) {}
    QString Ler(const QString& secao, const QString& chave) const override { return ini_.Ler(secao, chave); }
    bool Gravar(const QString& secao, const QString& chave, const QString& valor) override
    {
        return ini_.Gravar(secao, chave, valor);
    }
    void RemoverSecao(const QString& secao) override { ini_.RemoverSecao(secao); }

private:
    orvessa::ConteudoINI& ini_;
};

}  // namespace

bool AlterarIni(const QString& arquivo, const std::function<bool(EdicaoIni&)>& alteracao)
{
    return orvessa::Utilitarios::Instancia().AlterarINI(arquivo, [&](orvessa::ConteudoINI& ini) {
        EdicaoConteudo edicao(ini);
        return alteracao(edicao);
    });
}

QString CifrarCampo(const QString& texto, const QString& chave)
{
    return orvessa::Utilitarios::Instancia().Cifrar(texto, chave);
}

QString DecifrarCampo(const QString& hex, const QString& chave)
{
    return orvessa::Utilitarios::Instancia().Decifrar(hex, chave);
}

}  // namespace vendalo
