/*
 * Blends the sky dome's colour from two angles, and turns the player's options into the choice of
 * flame and glow drawing.
 */
#include "race/effects.h"

#include <cmath>

#include "app/config.h"

uint32_t domeList = 0;
uint32_t metaBallTexture = 0;

DomeColour domeColour(float polar, float azimuth) {
    double az = azimuth;
    if (az > 360) az -= 360;  // once only: 360 itself stays and colours as 0
    // t is 0 at azimuth 180, giving white, and 1 at 0 or 360, giving (0.1, 0.1, 0.5).
    const double t = std::fabs(az - 180) / 180;
    double r = 1 + (0.1 - 1) * t;
    double g = 1 + (0.1 - 1) * t;
    double b = 1 + (0.5 - 1) * t;
    // Toward dark purple near the horizon.
    const double u = std::pow(polar / 110.0, 3);
    // The cube keeps the upper sky nearly untouched: at polar 55, u is only 0.125.
    r = r + (0.2 - r) * u;
    g = g + (0.0 - g) * u;
    b = b + (0.2 - b) * u;
    return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)};
}

bool batchedFlames() { return frameRateOf(configVars) != 0; }
bool glowBoxFromNozzles() { return optionOn(kOptionFastGlow) || batchedFlames(); }
