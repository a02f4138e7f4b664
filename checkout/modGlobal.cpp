/*
 * Keeps the state each host thread owns (its parameter record and a random source seeded once),
 * turns text into Base64 by way of Windows-1252, and stores the payer and card fields in the
 * current user's registry under keys built from the thread's service token and chosen institution.
 * Writes go into one process-wide queue, where a later write to the same key and name replaces the
 * earlier one, and are flushed together after a short timer, at thread exit or when the
 * application quits. Reads look in that queue before the registry, so a value just written is read
 * back at once. Fields marked for enciphering pass through a per-user random key read from, or
 * first created in, a file. That key is cached under a mutex and rebuilt when the folder changes.
 */
#include "checkout/modGlobal.h"

#include "checkout/Configuracao.h"
#include "checkout/modRegistry.h"
#include "platform/Texto.h"
#include "suite/UtilitariosBase.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <random>
#include <unistd.h>

namespace vendalo {
namespace {

// Thread-local through Gerador, so each thread draws from its own engine; Main sets semeado after
// seeding so the seed is taken once per thread.
struct GeradorThread {
    bool semeado = false;
    std::mt19937_64 motor;
};

GeradorThread& Gerador()
{
    thread_local GeradorThread gerador;
    return gerador;
}

// ---- payer-data store ---------------------------------------------------------------------

enum class Chave { Pagador, Cartao };
// Claro is stored as typed, Cifrado goes through the card key, and Nunca is never stored; a value
// already under a Nunca name is removed.
enum class Guarda { Claro, Cifrado, Nunca };

// A field's number in LerDadoSalvo and GravarDadoSalvo is its index in Campos, so inserting an
// entry renumbers every field after it.
struct Campo {
    Chave chave;
    const char* nome;  // UTF-8
    Guarda guarda;
};

// The security code is never kept: card rules forbid storing it after
// authorisation.
constexpr Campo Campos[] = {
    {Chave::Pagador, "Responsável pelo pagamento", Guarda::Claro},
    {Chave::Pagador, "Cep", Guarda::Claro},
    {Chave::Pagador, "Logradouro", Guarda::Claro},
    {Chave::Pagador, "Número", Guarda::Claro},
    {Chave::Pagador, "Complemento", Guarda::Claro},
    {Chave::Pagador, "Bairro", Guarda::Claro},
    {Chave::Pagador, "Município", Guarda::Claro},
    {Chave::Pagador, "UF", Guarda::Claro},
    {Chave::Pagador, "Telefone fixo", Guarda::Claro},
    {Chave::Pagador, "E-mail", Guarda::Claro},
    {Chave::Cartao, "Nome impresso", Guarda::Claro},
    {Chave::Cartao, "Data de nascimento do titular", Guarda::Claro},
    {Chave::Cartao, "CPF do titular", Guarda::Cifrado},
    {Chave::Cartao, "Telefone do titular", Guarda::Claro},
    {Chave::Cartao, "Número", Guarda::Cifrado},
    {Chave::Cartao, "Código de segurança", Guarda::Nunca},
    {Chave::Cartao, "Validade", Guarda::Cifrado},
};
// 17 here: ten payer fields (0-9) and seven card fields (10-16).
constexpr int TotalCampos = int(sizeof(Campos) / sizeof(Campos[0]));

// Built from the calling thread's Parametros. With product "P", token "T" and institution 2, card
// fields live under SOFTWARE\P\Cartão\{T}\2 and payer fields under SOFTWARE\P\Principal\{T}.
QString CaminhoChave(Chave chave)
{
    const ParametrosCheckout& p = Parametros();
    const QString base = QStringLiteral("SOFTWARE\\") + ConfigCheckout().NomeProduto;
    if (chave == Chave::Pagador)
        return base + QStringLiteral("\\Principal\\{") + p.MOIP_Token + QLatin1Char('}');
    return base + QStringLiteral("\\Cartão\\{") + p.MOIP_Token + QStringLiteral("}\\") +
           QString::number(p.InstituicaoSelecionada);
}

// A folder set in the configuration wins; otherwise the user's generic config folder plus
// "/Vendalo".
QString PastaChave()
{
    const QString pasta = ConfigCheckout().PastaChave;
    if (!pasta.isEmpty())
        return pasta;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Vendalo");
}

// Anything but exactly 64 characters after trimming, such as a missing or partly written file,
// reads as no key.
QByteArray LerChave(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    const QByteArray chave = arquivo.readAll().trimmed();
    return chave.size() == 64 ? chave : QByteArray();
}

// The key of the enciphered card fields: made once per user at random and
// kept in a file only that user can read. Two processes making it at once
// agree: the file appears whole through link(), and the loser reads the
// winner's key.
QByteArray CriarOuLerChave(const QString& pasta)
{
    const QString caminho = pasta + QStringLiteral("/chave-cartoes");
    QByteArray chave = LerChave(caminho);
    if (!chave.isEmpty())
        return chave;
    // The folder is made and narrowed to its owner before any key is written into it.
    if (!QDir().mkpath(pasta))
        return {};
    QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // 8 × 32 bits = 32 random bytes, which hex-encode to the 64 characters LerChave demands.
    quint32 bytes[8];
    QRandomGenerator::system()->fillRange(bytes);
    const QByteArray nova = QByteArray(reinterpret_cast<const char*>(bytes), sizeof(bytes)).toHex();
    // Made in the same folder, because link() cannot cross file systems.
    QTemporaryFile temporario(pasta + QStringLiteral("/.chave-XXXXXX"));
    if (!temporario.open())
        return {};
    // QTemporaryFile is created with owner-only permissions.
    if (temporario.write(nova) != nova.size() || !temporario.flush() || ::fsync(temporario.handle()) != 0)
        return {};
    const QByteArray origem = QFile::encodeName(temporario.fileName());
    const QByteArray destino = QFile::encodeName(caminho);
    // EEXIST means another process linked its key first; that is not a failure, since the read
    // below then returns the other process's key.
    if (::link(origem.constData(), destino.constData()) != 0 && errno != EEXIST)
        return {};
    // Read back instead of returning nova, so that both processes in a race end with the key that
    // is on disk.
    return LerChave(caminho);
}

// The cached key is made again when the folder changes or the last attempt gave nothing, so a
// failed creation is retried on the next call.
QString ChaveCartoes()
{
    static QMutex mutex;
    static QString pastaLida;
    static QString chave;
    QMutexLocker trava(&mutex);
    const QString pasta = PastaChave();
    if (pasta != pastaLida || chave.isEmpty()) {
        chave = QString::fromLatin1(CriarOuLerChave(pasta));
        pastaLida = pasta;
    }
    return chave;
}

// Writes wait a moment and go to the registry together: a key press must
// not cost a registry write of its own (each one is synced to disk). Reads
// see them at once; they are written at the latest when the screen closes,
// the thread ends or the application quits.
constexpr int AtrasoGravacaoMs = 100;

// One queue shared by all threads; agendado stays true from the first queued write until
// GravarDadosPendentes takes the batch, so at most one timer is pending.
struct Pendentes {
    QMutex mutex;
    QList<EscritaRegistro> escritas;
    bool agendado = false;
};

Pendentes& Fila()
{
    static Pendentes fila;
    return fila;
}

// Its destructor runs when a thread that queued a write ends, flushing whatever is still waiting.
struct GravarAoSairDaThread {
    ~GravarAoSairDaThread() { GravarDadosPendentes(); }
};

// Key and name match without regard to case. The pointer points into the list and is valid only
// while the queue's mutex is held.
EscritaRegistro* Pendente(QList<EscritaRegistro>& escritas, const QString& chave, const QString& nome)
{
    for (EscritaRegistro& e : escritas)
        if (e.chave.compare(chave, Qt::CaseInsensitive) == 0 && e.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

// An empty optional queues the removal of the value, as GravarDadoSalvo does for Nunca fields.
void Enfileirar(const QString& chave, const QString& nome, const std::optional<QString>& texto)
{
    // Created on this thread's first call, so its destructor flushes at that thread's exit.
    thread_local GravarAoSairDaThread aoSair;
    (void)aoSair;
    // Registers the quit-time flush once for the whole process.
    static const bool rotinaFinal = [] {
        qAddPostRoutine([] { GravarDadosPendentes(); });
        return true;
    }();
    (void)rotinaFinal;

    bool agendar = false;
    {
        Pendentes& fila = Fila();
        QMutexLocker trava(&fila.mutex);
        // A second write to the same value replaces the pending one, so only the last text of a
        // run of key presses reaches the registry.
        if (EscritaRegistro* e = Pendente(fila.escritas, chave, nome))
            e->texto = texto;
        else
            fila.escritas.append({chave, nome, texto});
        if (!fila.agendado) {
            fila.agendado = true;
            agendar = true;
        }
    }
    if (!agendar)
        return;
    // The timer needs an application and an event dispatcher on this thread; without them the
    // write happens now.
    if (QCoreApplication::instance() && QThread::currentThread()->eventDispatcher())
        QTimer::singleShot(AtrasoGravacaoMs, [] { GravarDadosPendentes(); });
    else
        GravarDadosPendentes();
}

// What the store holds for the value: the pending write, else the registry.
std::optional<QString> LerGuardado(const QString& chave, const QString& nome)
{
    {
        Pendentes& fila = Fila();
        QMutexLocker trava(&fila.mutex);
        // A pending write answers first, and a pending removal answers nullopt.
        if (const EscritaRegistro* e = Pendente(fila.escritas, chave, nome))
            return e->texto;
    }
    const QString valor = LerValorRegistro(plataforma::Hive::CurrentUser, chave, nome);
    // An empty read is told apart from a missing value by the second lookup, so only an absent
    // value gives nullopt.
    if (valor.isEmpty() && !plataforma::Registro::LerValor(plataforma::Hive::CurrentUser, chave, nome))
        return std::nullopt;
    return valor;
}

}  // namespace

// Each thread gets its own record; the Main call seeds at most once per thread.
ParametrosCheckout& Parametros()
{
    thread_local ParametrosCheckout parametros;
    Main();
    return parametros;
}

void Main()
{
    GeradorThread& g = Gerador();
    if (g.semeado)
        return;
    // Mixing the clock with the global generator keeps threads started in the same millisecond
    // apart.
    g.motor.seed(quint64(QDateTime::currentMSecsSinceEpoch()) ^ quint64(QRandomGenerator::global()->generate64()));
    g.semeado = true;
}

double Aleatorio()
{
    Main();
    return std::uniform_real_distribution<double>(0.0, 1.0)(Gerador().motor);
}

QString CodificarBase64(const QString& texto)
{
    if (texto.isEmpty())
        return QString();
    // The whole text is tried first; when it cannot be converted, each code point is converted
    // alone. "é€😀" then gives three bytes, the last one "?".
    std::optional<QByteArray> bytes = plataforma::CodificarWindows1252(texto);
    if (!bytes) {
        // One byte per character, as the code page's conversion gives it: a
        // character beyond the BMP (two UTF-16 units) is one "?" too.
        bytes = QByteArray();
        bytes->reserve(texto.size());
        for (const char32_t c : texto.toUcs4()) {
            const std::optional<QByteArray> um = plataforma::CodificarWindows1252(QString::fromUcs4(&c, 1));
            // A code point whose conversion fails or takes more than one byte becomes "?".
            bytes->append(um && um->size() == 1 ? um->at(0) : '?');
        }
    }
    return QString::fromLatin1(bytes->toBase64());
}

QString LerDadoSalvo(int campo)
{
    if (campo < 0 || campo >= TotalCampos)
        return QString();
    const Campo& c = Campos[campo];
    if (c.guarda == Guarda::Nunca)
        return QString();
    // A missing value reads as empty.
    const QString valor = LerGuardado(CaminhoChave(c.chave), QString::fromUtf8(c.nome)).value_or(QString());
    // An empty stored value is returned as is, not deciphered.
    if (c.guarda == Guarda::Claro || valor.isEmpty())
        return valor;
    const QString chave = ChaveCartoes();
    // Without a key the result is empty, never the stored cipher text.
    return chave.isEmpty() ? QString() : orvessa::Decifrar(valor, chave);
}

void GravarDadoSalvo(int campo, const QString& texto)
{
    if (campo < 0 || campo >= TotalCampos)
        return;
    const Campo& c = Campos[campo];
    const QString chaveRegistro = CaminhoChave(c.chave);
    const QString nome = QString::fromUtf8(c.nome);
    // Read first so that writes that would change nothing are skipped.
    const std::optional<QString> guardado = LerGuardado(chaveRegistro, nome);
    if (c.guarda == Guarda::Nunca) {
        // What an earlier version stored goes.
        if (guardado)
            Enfileirar(chaveRegistro, nome, std::nullopt);
        return;
    }
    QString valor = texto;
    // Empty text for an enciphered field skips this branch and is stored plainly as empty.
    if (c.guarda == Guarda::Cifrado && !texto.isEmpty()) {
        const QString chave = ChaveCartoes();
        if (chave.isEmpty()) {
            qWarning("Vendalo: a chave dos dados do cartão não pôde ser criada; o campo não foi gravado");
            return;
        }
        // The same text again (a restored field) keeps its stored form.
        if (guardado && !guardado->isEmpty() && orvessa::Decifrar(*guardado, chave) == texto)
            return;
        valor = orvessa::Cifrar(texto, chave);
        // A failed cipher writes nothing and leaves the old value in place.
        if (valor.isEmpty())
            return;
    } else if (guardado && *guardado == valor) {
        return;
    }
    Enfileirar(chaveRegistro, nome, valor);
}

void GravarDadosPendentes()
{
    Pendentes& fila = Fila();
    QList<EscritaRegistro> escritas;
    {
        QMutexLocker trava(&fila.mutex);
        // The batch is taken under the lock and written outside it, so other threads can queue
        // during the write; clearing agendado lets their next write schedule a new timer.
        escritas.swap(fila.escritas);
        fila.agendado = false;
    }
    if (!escritas.isEmpty())
        GravarValoresRegistro(plataforma::Hive::CurrentUser, escritas);
}

}  // namespace vendalo
