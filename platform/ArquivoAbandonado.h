#pragma once
// Work files a writer keeps beside its target (a new ini file, a download's
// partial file) and holds under flock while it lives: one whose lock can be
// taken was left by a writer that died.
#include "platform/Exporta.h"

#include <QDir>
#include <QRegularExpression>
#include <QString>

namespace plataforma {

// Removes the regular files of `pasta` whose name is `prefixo` followed by
// what `resto` matches and whose lock can be taken: a live writer's own
// file, held by its lock, is never touched. Names are compared as text,
// since a target's name may hold wildcards. What cannot be removed is
// warned, with `quem` naming the caller.
PLATAFORMA_EXPORT void RemoverArquivosAbandonados(const QDir& pasta, const QString& prefixo,
                                                  const QRegularExpression& resto, const char* quem);

}  // namespace plataforma
