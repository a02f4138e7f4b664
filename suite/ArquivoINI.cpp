#include "suite/ArquivoINI.h"

#include "platform/ArquivoAbandonado.h"
#include "platform/ErroSistema.h"

#include "platform/Texto.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvessa {


// A profile file as lines (named, so ConteudoINI can hold one).
namespace ini {

enum class Codificacao { Utf8, Utf8Bom, Windows1252, Utf16Le };

struct Linha {
    QByteArray bruto;  // the line as stored, with its line end
    QString texto;     // decoded, without the line end
};

struct Arquivo {
    Codificacao codificacao = Codificacao::Utf8;
    QByteArray fimLinha = "\r\n";
    QList<Linha> linhas;
};

}  // namespace ini

namespace {

bool Utf8Valido(const QByteArray& bytes)
{
    QStringDecoder decodificador(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = decodificador(bytes);  // decoding is lazy: keep the result
    return !decodificador.hasError();
}

// ---------------------------------------------------------------------------
// Profile (ini) files. Written by hand rather than with QSettings: QSettings
// escapes names ("Configura%E7%F5es") and rewrites the whole file, while
// files shared with other programs must keep every other byte and carry
// their names literally.

using ini::Codificacao;
using ini::Linha;
using ArquivoIni = ini::Arquivo;

QString Decodificar(const QByteArray& bytes, Codificacao c)
{
    return c == Codificacao::Windows1252 ? plataforma::DecodificarWindows1252(bytes) : QString::fromUtf8(bytes);
}

// UTF-16 files are handled as UTF-8 inside and converted back on writing.
ArquivoIni Analisar(QByteArray conteudo)
{
    ArquivoIni ini;
    if (conteudo.startsWith("\xEF\xBB\xBF")) {
        ini.codificacao = Codificacao::Utf8Bom;
        conteudo.remove(0, 3);
    } else if (conteudo.startsWith("\xFF\xFE")) {
        ini.codificacao = Codificacao::Utf16Le;
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        const QString texto = utf16(conteudo.mid(2));
        conteudo = texto.toUtf8();
    } else if (!Utf8Valido(conteudo)) {
        ini.codificacao = Codificacao::Windows1252;
    }
    if (conteudo.contains('\n') && !conteudo.contains("\r\n"))
        ini.fimLinha = "\n";

    qsizetype inicio = 0;
    while (inicio < conteudo.size()) {
        qsizetype fim = conteudo.indexOf('\n', inicio);
        fim = fim < 0 ? conteudo.size() : fim + 1;
        Linha linha;
        linha.bruto = conteudo.mid(inicio, fim - inicio);
        QByteArray sem = linha.bruto;
        while (sem.endsWith('\n') || sem.endsWith('\r'))
            sem.chop(1);
        linha.texto = Decodificar(sem, ini.codificacao);
        ini.linhas.append(linha);
        inicio = fim;
    }
    return ini;
}

// The section name of "[name]" lines (leading blanks allowed).
std::optional<QString> NomeSecao(const QString& texto)
{
    const QString t = texto.trimmed();
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype fecha = t.indexOf(u']');
    if (fecha < 0)
        return std::nullopt;
    return t.mid(1, fecha - 1).trimmed();
}

bool Comentario(const QString& texto)
{
    const QString t = texto.trimmed();
    return t.startsWith(u';') || t.startsWith(u'#');
}

struct Posicao {
    qsizetype secao = -1;      // line of the section header
    qsizetype ultimaChave = -1;  // last non-blank line of the section
    qsizetype chave = -1;      // line of the key
    QString nomeChave;         // the key as the file spells it
};

Posicao Localizar(const ArquivoIni& ini, const QString& secao, const QString& chave)
{
    Posicao p;
    bool dentro = false;
    for (qsizetype i = 0; i < ini.linhas.size(); ++i) {
        const QString& texto = ini.linhas[i].texto;
        if (auto nome = NomeSecao(texto)) {
            if (dentro)
                break;  // only the first section of that name counts
            if (nome->compare(secao, Qt::CaseInsensitive) == 0) {
                dentro = true;
                p.secao = i;
                p.ultimaChave = i;
            }
            continue;
        }
        if (!dentro)
            continue;
        if (!texto.trimmed().isEmpty())
            p.ultimaChave = i;
        if (p.chave >= 0 || Comentario(texto))
            continue;
        const qsizetype igual = texto.indexOf(u'=');
        if (igual < 0)
            continue;
        const QString nome = texto.left(igual).trimmed();
        if (nome.compare(chave, Qt::CaseInsensitive) == 0) {
            p.chave = i;
            p.nomeChave = nome;
        }
    }
    return p;
}

QString ValorDaLinha(const QString& texto)
{
    QString valor = texto.mid(texto.indexOf(u'=') + 1).trimmed();
    // As the profile functions do, one pair of enclosing quotes is dropped.
    if (valor.size() >= 2 && (valor.front() == u'"' || valor.front() == u'\'') && valor.back() == valor.front())
        valor = valor.mid(1, valor.size() - 2);
    return valor;
}

// The file's bytes in its own encoding (and byte-order mark).
QByteArray Serializar(const ArquivoIni& ini)
{
    QByteArray saida;
    for (const Linha& l : ini.linhas)
        saida += l.bruto;
    if (ini.codificacao == Codificacao::Utf8Bom)
        return QByteArray("\xEF\xBB\xBF") + saida;
    if (ini.codificacao == Codificacao::Utf16Le) {
        QStringEncoder utf16(QStringEncoder::Utf16LE);
        const QByteArray bytes = utf16(QString::fromUtf8(saida));
        return QByteArray("\xFF\xFE") + bytes;
    }
    return saida;
}

// A blank in the file's encoding.
QByteArray Espaco(const ArquivoIni& ini)
{
    return ini.codificacao == Codificacao::Utf16Le ? QByteArray(" \0", 2) : QByteArray(" ");
}

// ---------------------------------------------------------------------------
// Locked reading and writing. A writer holds an exclusive flock on the file
// itself from its reading to its replace; the replace puts a new file under
// the name, so a writer that waited on the old one finds the name moved on
// and locks again. Readers hold a shared lock, so a file rewritten in place
// is never read half done.

constexpr int kEsperaTravaMs = 10000;

// Steps of a write, seen by a test that stops the writer at one of them.
std::function<void(const char*)>& ObservadorEtapas()
{
    static std::function<void(const char*)> observador;
    return observador;
}

void Etapa(const char* nome)
{
    if (const auto& observador = ObservadorEtapas())
        observador(nome);
}

class Descritor {
public:
    Descritor() = default;
    explicit Descritor(int fd) : fd_(fd) {}
    ~Descritor() { Fechar(); }
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;
    int Valor() const { return fd_; }
    void Trocar(int fd)
    {
        Fechar();
        fd_ = fd;
    }

private:
    void Fechar()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
};

// flock with a deadline: a program hung while holding the file holds us for
// a while, not for ever. A file system without locks is used unlocked.
enum class Trava { Obtida, SemSuporte, Esgotada };

Trava Travar(int fd, int operacao, QString& motivo)
{
    QElapsedTimer relogio;
    relogio.start();
    for (;;) {
        if (::flock(fd, operacao | LOCK_NB) == 0)
            return Trava::Obtida;
        const int erro = errno;
        if (erro == EINTR)
            continue;
        if (erro != EWOULDBLOCK) {
            motivo = QStringLiteral("o arquivo não aceita trava (%1)").arg(plataforma::TextoErroSistema(erro));
            return Trava::SemSuporte;
        }
        if (relogio.elapsed() >= kEsperaTravaMs) {
            motivo = QStringLiteral("o arquivo continua em uso por outro programa");
            return Trava::Esgotada;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool LerDescritor(int fd, QByteArray& conteudo, QString& motivo)
{
    conteudo.clear();
    QByteArray bloco(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t lidos = ::pread(fd, bloco.data(), size_t(bloco.size()), off_t(conteudo.size()));
        if (lidos < 0 && errno == EINTR)
            continue;
        if (lidos < 0) {
            motivo = plataforma::TextoErroSistema(errno);
            return false;
        }
        if (lidos == 0)
            return true;
        conteudo.append(bloco.constData(), lidos);
    }
}

bool EscreverDescritor(int fd, const QByteArray& bytes, QString& motivo)
{
    qsizetype feito = 0;
    while (feito < bytes.size()) {
        const ssize_t escritos = ::pwrite(fd, bytes.constData() + feito, size_t(bytes.size() - feito), off_t(feito));
        if (escritos < 0 && errno == EINTR)
            continue;
        if (escritos < 0) {
            motivo = plataforma::TextoErroSistema(errno);
            return false;
        }
        feito += escritos;
    }
    return true;
}

bool ArquivoComum(int fd, struct stat& info, QString& motivo)
{
    if (::fstat(fd, &info) != 0) {
        motivo = plataforma::TextoErroSistema(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        motivo = plataforma::TextoErroSistema(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
        return false;
    }
    return true;
}

// The bytes of a file, read under a shared lock.
bool LerArquivo(const QString& caminho, QByteArray& conteudo, QString* erro = nullptr)
{
    QString motivo;
    const Descritor fd(::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    bool lido = false;
    if (fd.Valor() < 0)
        motivo = plataforma::TextoErroSistema(errno);
    else if (ArquivoComum(fd.Valor(), info, motivo)) {
        if (Travar(fd.Valor(), LOCK_SH, motivo) == Trava::Esgotada)
            qWarning("LerINI: %s: %s; lido assim mesmo", qPrintable(caminho), qPrintable(motivo));
        lido = LerDescritor(fd.Valor(), conteudo, motivo);
    }
    if (!lido && erro)
        *erro = motivo;
    return lido;
}

bool Existe(const QByteArray& nome)
{
    struct stat info {};
    return ::stat(nome.constData(), &info) == 0;
}

// A file a writer holds: open (for writing where it may be), locked, and
// still the one under its name.
struct ArquivoTravado {
    Descritor fd;
    struct stat info {};
    QString semGravacao;  // why it could not be opened for writing; empty when it could
    QByteArray caminho;   // the file itself, links followed
    bool criado = false;  // made empty by this writer
    bool travado = false;  // holds the file's lock (no lock on some file systems)
};

bool AbrirTravado(const QString& arquivo, ArquivoTravado& t, QString& motivo)
{
    const QByteArray nome = QFile::encodeName(arquivo);
    QElapsedTimer relogio;
    relogio.start();
    for (;;) {
        t.criado = false;
        t.semGravacao.clear();
        int fd = ::open(nome.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        int erro = errno;
        if (fd < 0 && erro != ENOENT && Existe(nome)) {
            t.semGravacao = plataforma::TextoErroSistema(erro);
            fd = ::open(nome.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            erro = errno;
        } else if (fd < 0 && erro == ENOENT) {
            // O_EXCL tells whether this writer made the file; a link to
            // nowhere gets its target made, as a plain open would.
            struct stat link {};
            const bool ehLink = ::lstat(nome.constData(), &link) == 0 && S_ISLNK(link.st_mode);
            fd = ::open(nome.constData(), O_RDWR | O_CREAT | (ehLink ? 0 : O_EXCL) | O_NONBLOCK | O_CLOEXEC, 0666);
            erro = errno;
            if (fd < 0 && erro == EEXIST && relogio.elapsed() < kEsperaTravaMs)
                continue;  // made by another writer meanwhile
            t.criado = fd >= 0;
        }
        if (fd < 0) {
            motivo = Existe(nome) ? QStringLiteral("o arquivo existe mas não pôde ser lido (%1)").arg(plataforma::TextoErroSistema(erro))
                                  : QStringLiteral("não foi possível criar o arquivo (%1)").arg(plataforma::TextoErroSistema(erro));
            return false;
        }
        t.fd.Trocar(fd);
        QString erroComum;
        if (!ArquivoComum(fd, t.info, erroComum)) {
            motivo = QStringLiteral("o arquivo existe mas não pôde ser lido (%1)").arg(erroComum);
            return false;
        }
        const Trava trava = Travar(fd, LOCK_EX, motivo);
        if (trava == Trava::Esgotada)
            return false;
        if (trava == Trava::SemSuporte)
            qWarning("Utilitarios: %s: %s; gravado sem trava", qPrintable(arquivo), qPrintable(motivo));
        t.travado = trava == Trava::Obtida;
        // Replaced (or removed) while we waited: the lock is on a file no
        // longer under the name.
        struct stat atual {};
        const bool mesmo = ::fstat(fd, &t.info) == 0 && t.info.st_nlink > 0
                           && ::stat(nome.constData(), &atual) == 0 && atual.st_dev == t.info.st_dev
                           && atual.st_ino == t.info.st_ino;
        if (mesmo) {
            t.caminho = QFile::encodeName(QFileInfo(arquivo).canonicalFilePath());
            if (!t.caminho.isEmpty())
                return true;
        }
        if (relogio.elapsed() >= kEsperaTravaMs) {
            motivo = QStringLiteral("o arquivo continua em uso por outro programa");
            return false;
        }
    }
}

// A new file beside the file is named after it, six random characters and
// this, so the files of writers that died are told from anyone else's.
constexpr char kSufixoNovo[] = ".novo";

// New files left beside the file by writers that died before their rename.
// A writer holds the lock of its new file while it exists, and makes it only
// under the file's own lock, which the caller holds.
void RemoverNovosAbandonados(const QByteArray& caminho)
{
    static const QRegularExpression aleatorio(QStringLiteral("^[A-Za-z0-9]{6}") +
                                              QRegularExpression::escape(QLatin1String(kSufixoNovo)) + u'$');
    const QFileInfo info(QFile::decodeName(caminho));
    plataforma::RemoverArquivosAbandonados(info.absoluteDir(), info.fileName() + u'.', aleatorio, "Utilitarios");
}

// Space for `tamanho` bytes, reserved before the old bytes are touched,
// without changing what the file holds: where the file system cannot
// reserve, the file grows by blanks, which readers ignore at its end.
bool Reservar(int fd, qsizetype atual, qsizetype tamanho, const QByteArray& espaco, QString& erro)
{
    if (tamanho == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(tamanho)) == 0)
        return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS) {
        erro = plataforma::TextoErroSistema(errno);
        return false;
    }
    if (tamanho <= atual)
        return true;
    QByteArray brancos;
    while (brancos.size() < tamanho - atual)
        brancos += espaco;
    qsizetype feito = 0;
    while (feito < brancos.size()) {
        const ssize_t n = ::pwrite(fd, brancos.constData() + feito, size_t(brancos.size() - feito), off_t(atual + feito));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            erro = plataforma::TextoErroSistema(errno);
            ::ftruncate(fd, off_t(atual));
            return false;
        }
        feito += n;
    }
    return true;
}

// The file rewritten in place, for a folder that takes no new file: the
// space first, then the new bytes over the old ones in one write, padded
// with blanks to the old length, then the cut. Stopped anywhere, the file
// reads as it was or as it is now (blanks at the end are no line of
// content); a write that fails puts the old bytes back.
bool GravarNoLugar(int fd, const QByteArray& antigo, const QByteArray& bytes, const QByteArray& espaco,
                   QString& erro)
{
    QByteArray escrita = bytes;
    while (escrita.size() < antigo.size())
        escrita += espaco;
    if (!Reservar(fd, antigo.size(), escrita.size(), espaco, erro))
        return false;
    Etapa("reservado");
    if (EscreverDescritor(fd, escrita, erro)) {
        Etapa("escrito");
        if (::ftruncate(fd, off_t(bytes.size())) == 0 && ::fsync(fd) == 0)
            return true;
        erro = plataforma::TextoErroSistema(errno);
    }
    QString semVolta;
    if (!EscreverDescritor(fd, antigo, semVolta) || ::ftruncate(fd, off_t(antigo.size())) != 0
        || ::fsync(fd) != 0)
        erro += QStringLiteral("; o conteúdo anterior não pôde ser devolvido");
    return false;
}

// Replaces the locked file with the bytes: a new file beside it, given the
// old one's owner and mode, renamed over it. Only where the folder refuses
// a new file for lack of permission (or its name would be too long), or
// the owner cannot be kept, is the file rewritten in place; any other
// failure (a full disk) leaves the file as it was.
bool Substituir(ArquivoTravado& t, const QByteArray& antigo, const QByteArray& bytes, const QByteArray& espaco,
                QString& motivo)
{
    if (!t.semGravacao.isEmpty()) {
        motivo = QStringLiteral("o arquivo não permite gravação (%1)").arg(t.semGravacao);
        return false;
    }
    QByteArray modelo = t.caminho + ".XXXXXX" + kSufixoNovo;
    QString semNovo;
    const Descritor novo(::mkostemps(modelo.data(), int(sizeof(kSufixoNovo) - 1), O_CLOEXEC));
    if (novo.Valor() < 0) {
        const int erro = errno;
        // A name too long for the new file's additions is refused like a
        // folder closed to it; a full disk or any other failure is not.
        if (erro != EACCES && erro != EPERM && erro != ENAMETOOLONG) {
            motivo = QStringLiteral("não foi possível criar o arquivo novo (%1)").arg(plataforma::TextoErroSistema(erro));
            return false;
        }
        semNovo = plataforma::TextoErroSistema(erro);
    } else {
        // Held while the new file lives: see RemoverNovosAbandonados.
        ::flock(novo.Valor(), LOCK_EX | LOCK_NB);
        Etapa("novo");
        struct stat info {};
        const bool dono = ::fstat(novo.Valor(), &info) == 0
                          && ((info.st_uid == t.info.st_uid && info.st_gid == t.info.st_gid)
                              || ::fchown(novo.Valor(), t.info.st_uid, t.info.st_gid) == 0);
        if (dono) {
            // The mode after the owner: a change of owner clears set-id bits.
            QString erro;
            if (!EscreverDescritor(novo.Valor(), bytes, erro)) {
                motivo = QStringLiteral("não foi possível escrever (%1)").arg(erro);
            } else if (::fchmod(novo.Valor(), t.info.st_mode & 07777) != 0 || ::fsync(novo.Valor()) != 0
                       || ::rename(modelo.constData(), t.caminho.constData()) != 0) {
                motivo = QStringLiteral("não foi possível concluir a gravação (%1)").arg(plataforma::TextoErroSistema(errno));
            } else {
                return true;
            }
            ::unlink(modelo.constData());
            return false;
        }
        semNovo = QStringLiteral("o dono do arquivo não pode ser mantido");
        ::unlink(modelo.constData());
    }
    QString erro;
    if (GravarNoLugar(t.fd.Valor(), antigo, bytes, espaco, erro))
        return true;
    motivo = QStringLiteral("não foi possível criar o arquivo (%1) nem gravá-lo no lugar (%2)").arg(semNovo, erro);
    return false;
}

// Reads, changes and writes the file under its lock; false with the reason.
bool Alterar(const QString& arquivo, const std::function<bool(ConteudoINI&)>& alteracao, QString& motivo)
{
    auto recusada = [&](const ConteudoINI& conteudo) {
        motivo = conteudo.Motivo().isEmpty() ? QStringLiteral("alteração recusada") : conteudo.Motivo();
        return false;
    };
    if (arquivo.isEmpty()) {
        motivo = QStringLiteral("nenhum arquivo indicado");
        return false;
    }
    // A change that changes nothing makes no file.
    struct stat info {};
    if (::stat(QFile::encodeName(arquivo).constData(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        ArquivoIni vazio;
        ConteudoINI conteudo(vazio);
        if (!alteracao(conteudo))
            return recusada(conteudo);
        if (!conteudo.Alterado())
            return true;
    }

    ArquivoTravado t;
    if (!AbrirTravado(arquivo, t, motivo))
        return false;
    if (t.travado)
        RemoverNovosAbandonados(t.caminho);
    QByteArray bytes;
    QString erro;
    bool ok = LerDescritor(t.fd.Valor(), bytes, erro);
    ArquivoIni ini = Analisar(bytes);
    ConteudoINI conteudo(ini);
    if (!ok)
        motivo = QStringLiteral("o arquivo existe mas não pôde ser lido (%1)").arg(erro);
    else if (!(ok = alteracao(conteudo)))
        recusada(conteudo);
    else if (conteudo.Alterado())
        ok = Substituir(t, bytes, Serializar(ini), Espaco(ini), motivo);
    // No empty file is left behind by a writer that made it.
    if (t.criado && !(ok && conteudo.Alterado()))
        ::unlink(t.caminho.constData());
    return ok;
}
}  // namespace

void ini::DefinirObservadorEtapas(std::function<void(const char*)> observador)
{
    ObservadorEtapas() = std::move(observador);
}

QString LerINI(const QString& arquivo, const QString& secao, const QString& chave)
{
    QByteArray conteudo;
    if (!LerArquivo(arquivo, conteudo))
        return QString();
    const ArquivoIni ini = Analisar(conteudo);
    const Posicao p = Localizar(ini, secao.trimmed(), chave.trimmed());
    return p.chave < 0 ? QString() : ValorDaLinha(ini.linhas[p.chave].texto);
}

QString ConteudoINI::Ler(const QString& secao, const QString& chave) const
{
    const Posicao p = Localizar(arquivo_, secao.trimmed(), chave.trimmed());
    return p.chave < 0 ? QString() : ValorDaLinha(arquivo_.linhas[p.chave].texto);
}

bool ConteudoINI::Gravar(const QString& secao, const QString& chave, const QString& valor)
{
    const QString nomeSecao = secao.trimmed();
    const QString nomeChave = chave.trimmed();
    // Names that would change the file's structure are refused.
    static const QRegularExpression quebra(QStringLiteral("[\\r\\n]"));
    if (nomeSecao.isEmpty() || nomeSecao.contains(u']') || nomeSecao.contains(quebra)) {
        motivo_ = QStringLiteral("nome de seção recusado");
        return false;
    }
    if (nomeChave.isEmpty() || nomeChave.contains(u'=') || nomeChave.contains(quebra) || nomeChave.startsWith(u'[')
        || nomeChave.startsWith(u';') || nomeChave.startsWith(u'#')) {
        motivo_ = QStringLiteral("nome de chave recusado");
        return false;
    }
    // A value is one line: a line break would start a line of its own.
    if (valor.contains(quebra)) {
        motivo_ = QStringLiteral("o valor de %1 tem quebra de linha e não cabe numa linha").arg(nomeChave);
        return false;
    }
    // A value the reader would change (blanks at either end, a pair of
    // enclosing quotes) goes in double quotes, of which the reader drops
    // exactly one pair; any other value is written as it is.
    const QString textoValor = ValorDaLinha(u'=' + valor) == valor ? valor : u'"' + valor + u'"';

    ArquivoIni& ini = arquivo_;
    // New lines go in the file's own encoding; when Windows-1252 cannot carry
    // the text the whole file moves to UTF-8 rather than lose characters.
    auto codificar = [&](const QString& texto) -> std::optional<QByteArray> {
        if (ini.codificacao == Codificacao::Windows1252)
            return plataforma::CodificarWindows1252(texto);
        return texto.toUtf8();
    };
    auto linhaNova = [&](const QString& texto, const QByteArray& fim) -> Linha {
        auto bytes = codificar(texto);
        if (!bytes) {
            for (Linha& l : ini.linhas) {
                const qsizetype semFim = l.bruto.size() - (l.bruto.endsWith("\r\n") ? 2 : l.bruto.endsWith('\n') ? 1 : 0);
                l.bruto = l.texto.toUtf8() + l.bruto.mid(semFim);
            }
            ini.codificacao = Codificacao::Utf8;
            bytes = texto.toUtf8();
        }
        return Linha{*bytes + fim, texto};
    };
    auto garantirFimLinha = [&](qsizetype indice) {
        Linha& l = ini.linhas[indice];
        if (!l.bruto.endsWith('\n'))
            l.bruto += ini.fimLinha;
    };

    const Posicao p = Localizar(ini, nomeSecao, nomeChave);
    if (p.chave >= 0) {
        // The line keeps its own line end (or none, when it was the last).
        const QByteArray antigo = ini.linhas[p.chave].bruto;
        const QByteArray fim = antigo.endsWith("\r\n") ? QByteArray("\r\n")
                               : antigo.endsWith('\n')  ? QByteArray("\n")
                                                        : QByteArray();
        const Codificacao antes = ini.codificacao;
        ini.linhas[p.chave] = linhaNova(p.nomeChave + u'=' + textoValor, fim);
        alterado_ = alterado_ || ini.linhas[p.chave].bruto != antigo || ini.codificacao != antes;
        return true;
    }
    if (p.secao >= 0) {
        garantirFimLinha(p.ultimaChave);
        const Linha nova = linhaNova(nomeChave + u'=' + textoValor, ini.fimLinha);
        ini.linhas.insert(p.ultimaChave + 1, nova);
    } else {
        if (!ini.linhas.isEmpty()) {
            garantirFimLinha(ini.linhas.size() - 1);
            if (!ini.linhas.back().texto.trimmed().isEmpty())
                ini.linhas.append(Linha{ini.fimLinha, QString()});
        }
        const Linha cabecalho = linhaNova(u'[' + nomeSecao + u']', ini.fimLinha);
        ini.linhas.append(cabecalho);
        ini.linhas.append(linhaNova(nomeChave + u'=' + textoValor, ini.fimLinha));
    }
    alterado_ = true;
    return true;
}

void ConteudoINI::RemoverSecao(const QString& secao)
{
    const QString nomeSecao = secao.trimmed();
    // A section runs from its header to the next header; every section of
    // that name goes, so no later one of the same name comes to light.
    bool dentro = false, removeu = false;
    QList<Linha> mantidas;
    for (const Linha& l : arquivo_.linhas) {
        if (auto nome = NomeSecao(l.texto))
            dentro = nome->compare(nomeSecao, Qt::CaseInsensitive) == 0;
        if (dentro)
            removeu = true;
        else
            mantidas.append(l);
    }
    if (!removeu)
        return;
    arquivo_.linhas = mantidas;
    alterado_ = true;
}

bool GravarINI(const QString& arquivo, const QString& secao, const QString& chave,
                            const QString& valor)
{
    QString motivo;
    if (Alterar(arquivo, [&](ConteudoINI& conteudo) { return conteudo.Gravar(secao, chave, valor); }, motivo))
        return true;
    qWarning("GravarINI: %s [%s] %s: %s", qPrintable(arquivo), qPrintable(secao), qPrintable(chave),
             qPrintable(motivo));
    return false;
}

bool RemoverSecaoINI(const QString& arquivo, const QString& secao)
{
    QString motivo;
    auto remover = [&](ConteudoINI& conteudo) {
        conteudo.RemoverSecao(secao);
        return true;
    };
    if (Alterar(arquivo, remover, motivo))
        return true;
    qWarning("RemoverSecaoINI: %s: %s", qPrintable(arquivo), qPrintable(motivo));
    return false;
}

bool AlterarINI(const QString& arquivo, const std::function<bool(ConteudoINI&)>& alteracao)
{
    QString motivo;
    if (Alterar(arquivo, alteracao, motivo))
        return true;
    qWarning("AlterarINI: %s: %s", qPrintable(arquivo), qPrintable(motivo));
    return false;
}

}  // namespace orvessa
