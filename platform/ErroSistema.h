#pragma once
// The system's reason for a failed file or socket call, as the user reads it.
#include "platform/Exporta.h"

#include <QString>

namespace plataforma {

// The text for an errno value: a full disk is named as such in Portuguese
// (the system's own text, "No space left on device" or worse "Unknown
// error", tells a user nothing); other values give the system's text.
PLATAFORMA_EXPORT QString TextoErroSistema(int erro);

}  // namespace plataforma
