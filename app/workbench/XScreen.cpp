#include "app/workbench/XScreen.h"

#include "app/workbench/modComum.h"
#include "app/workbench/modErros.h"
#include "platform/CapturaTela.h"
#include "suite/Controles.h"
#include "suite/Utilitarios.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <memory>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qeltrano {

namespace {

// The folder this process keeps its captures in; empty until the first.
QString& PastaCapturas()
{
    static QString pasta;
    return pasta;
}

// Made with mkdtemp: a fresh name, mode 0700, never an existing folder or link.
QString CriarPastaCapturas(const QString& temporario)
{
    QString& pasta = PastaCapturas();
    const QFileInfo atual(pasta);
    if (!pasta.isEmpty() && atual.isDir() && !atual.isSymLink() &&
        atual.absolutePath() == QFileInfo(temporario).absoluteFilePath())
        return pasta;
    QByteArray modelo = QFile::encodeName(temporario + QLatin1Char('/') + ObterNomeExecutavel().toLower() +
                                          QStringLiteral("-captura-XXXXXX"));
    if (!::mkdtemp(modelo.data())) {
        qWarning("XScreen: não foi possível criar a pasta das capturas em %s: %s", qPrintable(temporario),
                 std::strerror(errno));
        return QString();
    }
    pasta = QFile::decodeName(modelo);
    return pasta;
}

// The file made empty for the user alone (0600); what is written into it
// afterwards keeps that mode.
bool CriarArquivoPrivado(const QString& caminho)
{
    const int descritor = ::open(QFile::encodeName(caminho).constData(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descritor < 0)
        return false;
    ::close(descritor);
    return true;
}

bool GravarBitmap(const QImage& tela, const QString& caminho)
{
    if (tela.isNull() || !CriarArquivoPrivado(caminho))
        return false;
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) && tela.save(&arquivo, "BMP");
}

}  // namespace

XScreen::XScreen(QWidget* dono) : orvessa::Formulario(QStringLiteral("XScreen"), dono),
                                  imgScreen_(new orvessa::USAlphaImage(this))
{
    imgScreen_->setObjectName(QStringLiteral("imgScreen"));
}

XScreen::~XScreen() = default;

QString XScreen::PrintScreenEx()
{
    QString resultado;
    try {
        Carregar();
        const orvessa::Utilitarios& util = orvessa::Utilitarios::Instancia();
        // The picture shows whatever was on the desktop: it is the user's
        // alone, never in the shared scratch folder itself.
        const QString pasta = CriarPastaCapturas(util.DiretorioTemporario());
        if (!pasta.isEmpty()) {
            const QString bitmap = pasta + QLatin1Char('/') + util.GerarAleatorio(QStringLiteral("."), 4, 99) +
                                   QStringLiteral(".bmp");
            const QString jpeg = pasta + QLatin1Char('/') + util.GerarAleatorio(QStringLiteral("."), 4, 99) +
                                 QStringLiteral(".jpg");

            // A failed grab or write shows up as a bitmap that cannot be loaded.
            GravarBitmap(plataforma::CapturarAreaTrabalho(), bitmap);
            if (imgScreen_->CarregarImagem(bitmap) && CriarArquivoPrivado(jpeg) && imgScreen_->SalvarJPG(jpeg))
                resultado = jpeg;
            else
                QFile::remove(jpeg);
        }
    } catch (...) {
        RegistrarErroIgnorado(QStringLiteral("XScreen.PrintScreenEx"));
        resultado.clear();
    }
    try {
        Descarregar(true);
    } catch (...) {
        RegistrarErroIgnorado(QStringLiteral("XScreen.PrintScreenEx"));
    }
    return resultado;
}

QString PrintScreenEx()
{
    try {
        // The window needs a widget application; without one there is no
        // desktop to take either.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return QString();
        auto janela = std::make_unique<XScreen>();
        return janela->PrintScreenEx();
    } catch (...) {
        RegistrarErroIgnorado(QStringLiteral("PrintScreenEx"));
        return QString();
    }
}

void RemoverCapturasTela()
{
    try {
        QString& pasta = PastaCapturas();
        if (pasta.isEmpty())
            return;
        const QFileInfo info(pasta);
        if (info.isDir() && !info.isSymLink() && !QDir(pasta).removeRecursively())
            qWarning("XScreen: não foi possível remover as capturas em %s", qPrintable(pasta));
        pasta.clear();
    } catch (...) {
        RegistrarErroIgnorado(QStringLiteral("RemoverCapturasTela"));
    }
}

}  // namespace qeltrano
