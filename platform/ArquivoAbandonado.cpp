/*
 * Deletes leftover work files from a folder: each entry whose name fits is opened without
 * following links and is removed only if it is a regular file, its exclusive lock is taken at
 * once, and its name still leads to the same device and inode. Closing the descriptor releases the
 * lock.
 */
#include "platform/ArquivoAbandonado.h"

#include "platform/ErroSistema.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plataforma {

void RemoverArquivosAbandonados(const QDir& pasta, const QString& prefixo, const QRegularExpression& resto,
                                const char* quem)
{
    for (const QString& nome : pasta.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!nome.startsWith(prefixo) || !resto.match(QStringView(nome).mid(prefixo.size())).hasMatch())
            continue;
        const QByteArray caminho = QFile::encodeName(pasta.absoluteFilePath(nome));
        // O_NOFOLLOW makes a link under the name fail to open, so it is skipped; O_NONBLOCK keeps
        // a FIFO from stalling the open.
        const int fd = ::open(caminho.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Locked, and still the file under that name: not another one
        // renamed there meanwhile.
        struct stat aberto {}, nomeado {};
        if (::fstat(fd, &aberto) == 0 && S_ISREG(aberto.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::lstat(caminho.constData(), &nomeado) == 0 && aberto.st_dev == nomeado.st_dev
            && aberto.st_ino == nomeado.st_ino && ::unlink(caminho.constData()) != 0)
            qWarning("%s: arquivo abandonado \"%s\" não removido: %s", quem, caminho.constData(),
                     qPrintable(TextoErroSistema(errno)));
        ::close(fd);
    }
}

}  // namespace plataforma
