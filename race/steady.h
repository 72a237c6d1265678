// Steady game speed on the running game's records.
#pragma once
#include <cstdint>

#include "session/steady.h"

extern SteadyClock steadyClock;
// The ship before the last step, for the picture between the two.
extern ShipState steadyPrevious;

// One frame's steps on the running game's records: the controls read once,
// then per step physics, lap progress, probes, collision and hover at a time
// factor of 1; console rows 4 and 5.
void steadyShipSteps();
// The ship the picture shows now.
ShipState steadyDrawnShip();
// The lap clock's now: game time in steady mode, else the platform's ticks.
int32_t raceClockNow();
