/*
 * Provides the widget-free helpers behind Utilitarios: an AES-256-GCM cipher keyed from text, the
 * scratch folder with an optional override, random tokens, date checks and formats, and a file
 * test. Cifrar and Decifrar share DerivarChave, which turns key text into 32 bytes through
 * PBKDF2-HMAC-SHA256 and keeps each thread's last result. They also share Contexto, which owns one
 * OpenSSL cipher context. Enciphered text is the upper-case hex of the nonce, the ciphertext and
 * the tag, in that order.
 */
#include "suite/UtilitariosBase.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>
#include <cstring>

namespace orvessa {

namespace {

// Cipher.

constexpr int kTamanhoNonce = 12;
constexpr int kTamanhoTag = 16;
constexpr int kIteracoes = 20000;
constexpr char kChavePadrao[] = "Orvessa::chave-interna/2013r#utilitarios";
// A fixed salt makes one key text give one key in every run, which Decifrar relies on.
constexpr unsigned char kSal[] = {0x4f, 0x72, 0x76, 0x65, 0x73, 0x73, 0x61, 0x2d,
                                  0x73, 0x61, 0x6c, 0x2d, 0x41, 0x45, 0x53, 0x01};

bool DerivarChave(const QString& chave, unsigned char saida[32])
{
    // Callers encipher field after field with one key (on every key press):
    // the last derivation of each thread is kept.
    struct Derivada {
        QByteArray texto;
        unsigned char chave[32];
        bool valida = false;
    };
    thread_local Derivada ultima;
    // An empty key and the default key text give the same key.
    const QByteArray texto = chave.isEmpty() ? QByteArray(kChavePadrao) : chave.toUtf8();
    if (!ultima.valida || ultima.texto != texto) {
        // The result is cleared before deriving, so a failed derivation is never reused and the
        // next call retries.
        ultima.valida = false;
        if (PKCS5_PBKDF2_HMAC(texto.constData(), int(texto.size()), kSal, int(sizeof(kSal)), kIteracoes,
                              EVP_sha256(), 32, ultima.chave) != 1)
            return false;
        ultima.texto = texto;
        ultima.valida = true;
    }
    std::memcpy(saida, ultima.chave, 32);
    return true;
}

// AES-256-GCM with this key and nonce, set up to encipher or decipher.
struct Contexto {
    Contexto(bool cifrar, const unsigned char* chave, const unsigned char* nonce)
    {
        const int modo = cifrar ? 1 : 0;
        // OpenSSL wants the nonce length set after the cipher is chosen and before the key and
        // nonce are given, hence two init calls. pronto is false if allocation or any step failed.
        pronto = ctx && EVP_CipherInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr, modo) == 1
                 && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kTamanhoNonce, nullptr) == 1
                 && EVP_CipherInit_ex(ctx, nullptr, nullptr, chave, nonce, modo) == 1;
    }
    // Copying is deleted so the context is freed once.
    ~Contexto() { EVP_CIPHER_CTX_free(ctx); }
    Contexto(const Contexto&) = delete;
    Contexto& operator=(const Contexto&) = delete;

    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    bool pronto = false;
};

QString Base36(quint64 valor, int largura = 0)
{
    // Padding only widens: Base36(36, 3) gives "010".
    QString texto = QString::number(valor, 36);
    while (texto.size() < largura)
        texto.prepend(u'0');
    return texto;
}

}  // namespace

bool ArquivoExiste(const QString& caminho)
{
    // Directories and an empty path give false.
    return !caminho.isEmpty() && QFileInfo(caminho).isFile();
}

namespace {

QString& PastaTemporaria()
{
    static QString pasta;
    return pasta;
}

}  // namespace

QString DiretorioTemporario()
{
    const QString& definida = PastaTemporaria();
    QString pasta = definida.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::TempLocation) : definida;
    pasta = QDir::cleanPath(pasta);
    // The folder is created if missing; the trim loop keeps a lone "/".
    QDir().mkpath(pasta);
    while (pasta.size() > 1 && pasta.endsWith(u'/'))
        pasta.chop(1);
    return pasta;
}

void DefinirDiretorioTemporario(const QString& pasta)
{
    PastaTemporaria() = pasta;
}

QString GerarAleatorio(const QString& separador, int quantidade, int maximo)
{
    static std::atomic<quint64> contador{0};
    QRandomGenerator* gerador = QRandomGenerator::global();
    // bounded(limite + 1) yields 0 to maximo inclusive. A negative maximo yields zeros; a
    // quantidade of zero or less leaves only the tail.
    const quint32 limite = maximo < 0 ? 0u : quint32(maximo);
    QStringList partes;
    for (int i = 0; i < quantidade; ++i)
        partes << QString::number(gerador->bounded(limite + 1));
    // The numbers alone repeat often (one of 0..99); a counter makes every
    // call of this process differ, a random tail separates processes.
    partes << Base36(contador.fetch_add(1) + 1) + Base36(gerador->bounded(quint32(2176782336u)), 6);
    return partes.join(separador);
}

bool ValidarData(const QString& texto, int codigo)
{
    const QString t = texto.trimmed();
    if (codigo == 25) {
        static const QRegularExpression forma(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
        const auto m = forma.match(t);
        // QDate also rejects day 31 in a 30-day month.
        return m.hasMatch() && QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid();
    }
    if (codigo == 60) {
        static const QRegularExpression forma(QStringLiteral("^(\\d{1,2})/(\\d{2}|\\d{4})$"));
        const auto m = forma.match(t);
        if (!m.hasMatch())
            return false;
        const int mes = m.captured(1).toInt();
        const int ano = m.captured(2).toInt();
        // A two-digit year passes as is; a four-digit one must be 1900 or later. Any other code
        // gives false.
        return mes >= 1 && mes <= 12 && (m.captured(2).size() == 2 || ano >= 1900);
    }
    return false;
}

QString FormatarData(const QDate& data, const QString& formato)
{
    if (!data.isValid())
        return QString();
    auto doisDigitos = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    QString saida;
    for (qsizetype i = 0; i < formato.size();) {
        const QStringView resto = QStringView(formato).mid(i);
        // YYYY is tried before YY, case-insensitively, and other characters are copied: "dd/mm/yy"
        // works, and "YYY" reads as YY plus a literal Y.
        if (resto.startsWith(u"YYYY", Qt::CaseInsensitive)) {
            saida += QStringLiteral("%1").arg(data.year(), 4, 10, QLatin1Char('0'));
            i += 4;
        } else if (resto.startsWith(u"YY", Qt::CaseInsensitive)) {
            saida += doisDigitos(data.year() % 100);
            i += 2;
        } else if (resto.startsWith(u"MM", Qt::CaseInsensitive)) {
            saida += doisDigitos(data.month());
            i += 2;
        } else if (resto.startsWith(u"DD", Qt::CaseInsensitive)) {
            saida += doisDigitos(data.day());
            i += 2;
        } else {
            saida += formato[i];
            ++i;
        }
    }
    return saida;
}

QString Cifrar(const QString& texto, const QString& chave)
{
    unsigned char k[32];
    unsigned char nonce[kTamanhoNonce];
    // A fresh random nonce per call makes the same text encipher differently each time.
    if (!DerivarChave(chave, k) || RAND_bytes(nonce, kTamanhoNonce) != 1)
        return QString();
    const QByteArray claro = texto.toUtf8();
    QByteArray cifrado(claro.size() + 16, '\0');
    unsigned char tag[kTamanhoTag];
    const Contexto c(true, k, nonce);
    int n = 0;
    int total = 0;
    if (!c.pronto)
        return QString();
    // Empty text skips the update, but the tag is still produced, giving 56 hex characters.
    if (!claro.isEmpty()) {
        if (EVP_EncryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(cifrado.data()), &n,
                              reinterpret_cast<const unsigned char*>(claro.constData()), int(claro.size())) != 1)
            return QString();
        total = n;
    }
    if (EVP_EncryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(cifrado.data()) + total, &n) != 1)
        return QString();
    total += n;
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTamanhoTag, tag) != 1)
        return QString();
    cifrado.resize(total);
    const QByteArray tudo = QByteArray(reinterpret_cast<const char*>(nonce), kTamanhoNonce) + cifrado
                            + QByteArray(reinterpret_cast<const char*>(tag), kTamanhoTag);
    return QString::fromLatin1(tudo.toHex().toUpper());
}

QString Decifrar(const QString& hex, const QString& chave)
{
    const QString t = hex.trimmed();
    // The text must be even in length, at least nonce plus tag, and hex digits only (either case),
    // so fromHex below skips nothing.
    if (t.size() % 2 != 0 || t.size() < 2 * (kTamanhoNonce + kTamanhoTag))
        return QString();
    for (QChar ch : t)
        if (!((ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'F') || (ch >= u'a' && ch <= u'f')))
            return QString();
    const QByteArray tudo = QByteArray::fromHex(t.toLatin1());
    const qsizetype tamanho = tudo.size() - kTamanhoNonce - kTamanhoTag;
    const auto* dados = reinterpret_cast<const unsigned char*>(tudo.constData());
    unsigned char k[32];
    if (!DerivarChave(chave, k))
        return QString();
    QByteArray claro(tamanho + 16, '\0');
    unsigned char tag[kTamanhoTag];
    memcpy(tag, dados + kTamanhoNonce + tamanho, kTamanhoTag);
    // The first 12 bytes are the nonce, and the tag is the last 16.
    const Contexto c(false, k, dados);
    int n = 0;
    int total = 0;
    if (!c.pronto)
        return QString();
    if (tamanho > 0) {
        if (EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(claro.data()), &n, dados + kTamanhoNonce,
                              int(tamanho)) != 1)
            return QString();
        total = n;
    }
    // The tag must be set before the final call checks it.
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTamanhoTag, tag) != 1)
        return QString();
    // The tag check: a wrong key or a changed digit ends here.
    if (EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(claro.data()) + total, &n) != 1)
        return QString();
    total += n;
    claro.resize(total);
    return QString::fromUtf8(claro);
}

}  // namespace orvessa
