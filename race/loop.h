// The race loop, and the simulation it runs on the running game's records.
#pragma once
#include <cstdint>

#include "ship/ship.h"

// One pass per frame until loopExit; then the key guard is set 150 ms ahead.
void raceLoop();
// The controls read once, the physics step, the lap progress; console rows 4 and 5.
void raceShipStep();
// Probe rays, collision with the track and hover height.
void settleShip();

// The pieces both the frame-by-frame race and steady game speed are made of:
// the controls read once a frame (console row 4), one physics step with the
// lap progress after it, the settling on the track, and console row 5.
ShipControls readFrameControls();
void stepShipAndLap(const ShipControls& controls, const TrackView& track, double timeFactor, int32_t now);
// After a step, settling also notes the ship for the lap records
// (raceRecords.lastStep says whether the step finished a lap or set a record).
void settleShipOn(const TrackView& track, double timeFactor);
void printLapRow();
// settleShip, then the frame clock and the 20 ms sleep.
void endOfFrame();

// Wall pushes so far, counted for tuning and tests; nothing in the game reads it.
extern int wallPushCount;
