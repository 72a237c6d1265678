// Sky dome, engine flames and the flame glow.
#pragma once
#include <cstdint>

// List name reserved at start-up for the dome; compiled by buildDomeList.
extern uint32_t domeList;
// The flame sprite, loaded at start-up.
extern uint32_t metaBallTexture;

struct DomeColour {
    float r, g, b;
};
// Sky colour at a polar angle (from straight up) and an azimuth, in degrees.
DomeColour domeColour(float polar, float azimuth);

// GL layer (render_stub.cpp stands in for buildDomeList in windowless builds).
void buildDomeList();
void drawEngineFlames();
void captureGlow();
void compositeGlow();
