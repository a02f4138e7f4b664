#pragma once
// The suite's global utility object.
#include "suite/Exporta.h"

#include <QDate>
#include <QString>
#include <functional>

namespace orvessa {

namespace ini {
struct Arquivo;
// For tests: called with each step of a write that replaces a file ("novo":
// the new file made beside it; "reservado", "escrito": rewriting in place,
// space reserved, new bytes written before the cut), so a test can stop a
// writer there.
ORVESSA_EXPORT void DefinirObservadorEtapas(std::function<void(const char* etapa)> observador);
}

// A profile file's content while AlterarINI holds the file: read and changed
// with the rules of LerINI, GravarINI and RemoverSecaoINI.
class ORVESSA_EXPORT ConteudoINI {
public:
    explicit ConteudoINI(ini::Arquivo& arquivo) : arquivo_(arquivo) {}

    QString Ler(const QString& secao, const QString& chave) const;
    // False, with the reason in Motivo(), for a name that would change the
    // file's structure.
    bool Gravar(const QString& secao, const QString& chave, const QString& valor);
    void RemoverSecao(const QString& secao);

    bool Alterado() const { return alterado_; }
    const QString& Motivo() const { return motivo_; }

private:
    ini::Arquivo& arquivo_;
    bool alterado_ = false;
    QString motivo_;
};

// The fixed appearance list every message-box call passes after the title.
struct AparenciaCaixa {
    long valores[22] = {2, 0, 0xACACAC, 0xE59D56, 0xEAB47E, 0, 0xFBFBFB, 0xECECEC, 0xECECEC, 0xECECEC,
                        0xF9F9F9, 0xF9F9F9, 0 /*font*/, 0 /*picture*/, 0xF9F9F9, 0, 0, 0, 0, -1, 0, -1};
};

class ORVESSA_EXPORT Utilitarios {
public:
    static Utilitarios& Instancia();

    int CaixaMensagem(const QString& texto, int estilo, const QString& titulo,
                      const AparenciaCaixa& aparencia = AparenciaCaixa());
    int CaixaMensagemAviso(const QString& texto, int estilo, const QString& titulo,
                           const AparenciaCaixa& aparencia = AparenciaCaixa());

    bool ArquivoExiste(const QString& caminho, int atributos = 0) const;
    void ExcluirArquivo(const QString& caminho) const;

    // The scratch folder, without a trailing separator. Tests may redirect it.
    QString DiretorioTemporario() const;
    void DefinirDiretorioTemporario(const QString& pasta);

    QString GerarAleatorio(const QString& separador, int quantidade, int maximo) const;

    void EncerrarProcesso(const QString& imagem) const;
    void AbrirURL(const QString& endereco) const;
    void AbrirArquivo(const QString& caminho) const;

    // Never blocks the window: answers from the interfaces and routes the
    // system knows, without a network round trip. Tests may override it.
    bool ConexaoInternetAtiva() const;
    void DefinirVerificadorConexao(std::function<bool()> verificador);

    // Windows profile (ini) rules: sections and keys found without regard to
    // case, names written literally, the rest of the file kept.
    // GravarINI answers whether the value reached the file; when it did not,
    // the reason (naming the file) goes to qWarning. Every value reads back
    // as written: one with blanks at either end or enclosing quotes is
    // written in double quotes; one with a line break is refused.
    QString LerINI(const QString& arquivo, const QString& secao, const QString& chave) const;
    bool GravarINI(const QString& arquivo, const QString& secao, const QString& chave,
                   const QString& valor) const;

    // Removes every section of that name with its keys, the rest of the file
    // kept; a missing file or section is left as it is. False, with the
    // reason in the log, when the file could not be read or written.
    bool RemoverSecaoINI(const QString& arquivo, const QString& secao) const;

    // Several changes as one: reads the file, lets `alteracao` change it and
    // replaces it once, holding the file's lock throughout, so writers of
    // other threads and processes never interleave (LerINI waits for them).
    // Nothing is written when `alteracao` answers false or changes nothing;
    // on a missing file it may run twice, the second time on what the lock
    // found. The answer says whether the change reached the file; why not
    // goes to qWarning. Every write keeps the file's mode and owner and
    // leaves the old content or the new one whole, whatever fails or stops
    // it: a new file is renamed over the old one, and only where the folder
    // refuses new files for lack of permission is a writable file rewritten
    // in place, its space reserved first.
    bool AlterarINI(const QString& arquivo, const std::function<bool(ConteudoINI&)>& alteracao) const;

    bool ValidarData(const QString& texto, int codigo) const;  // 25 YYYY-MM-DD, 60 MM/YYYY
    QString FormatarData(const QDate& data, const QString& formato) const;
    bool ValidarCPF(const QString& texto) const;
    QString TextoEntreMarcadores(const QString& texto, const QString& inicio, const QString& fim) const;
    QString FormatarTamanho(double bytes) const;

    // AES-256-GCM, key derived from the key text (empty: built-in default),
    // output in upper-case hexadecimal. Decifrar of anything else gives "".
    QString Cifrar(const QString& texto, const QString& chave) const;
    QString Decifrar(const QString& hex, const QString& chave) const;

    // Lower case, accents removed: the form an executable's image name takes.
    QString NormalizarTexto(const QString& texto) const;

    void RegistrarPastaArquivo(const QString& pasta) const;

private:
    Utilitarios();
    QString temporario_;
};

}  // namespace orvessa
