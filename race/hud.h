// The heads-up display: arc gauges, speed, lap times and weapon icons.
#pragma once

#include "race/view.h"

// Call inside beginOverlay2D/endOverlay2D; leaves the blend at
// (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA) and the modelview as found.
void drawHud(const RaceView& view);
