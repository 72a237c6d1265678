// Windowless stand-ins, so the race loop and race entry link without GL.
#include "race/effects.h"
#include "race/render.h"

void renderRaceFrame(const RaceView&) {}
void buildDomeList() {}
