#pragma once
#include "suite/Exporta.h"

namespace orvessa {

// Whether the desktop blends translucent windows. On X11 that takes a
// compositing manager; without one a translucent window's clear pixels show
// black, so a shaped window must cut its own outline instead.
ORVESSA_EXPORT bool ComposicaoAtiva();

}  // namespace orvessa
