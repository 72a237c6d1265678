// One reset for the records the game keeps as globals, for every test that
// touches them: the frame clock at a time factor of 1, the loop flag, the
// game's race (one racer a person flies, its probes allocated), the race
// assets, the tweak values and our own matrix stack. The platform (fake or
// real) is the test's own business.
//
// shipState, shipProbes and lapTimer name the game race's first racer's, so
// the tests read as they always have.
#pragma once
#include "app/frameclock.h"
#include "maths/vecmath.h"
#include "race/loop.h"
#include "session/lap.h"
#include "session/racerecords.h"
#include "ship/ship.h"

inline ShipState& shipState = gameRace.racers[0].ship;
inline ProbeSet& shipProbes = gameRace.racers[0].probes;
inline LapTimer& lapTimer = gameRace.racers[0].lap;
inline RaceRecords& raceRecords = gameRace.records;

inline void resetGameRecords() {
    frameClock = FrameClock();
    frameClock.timeFactor = 1.0;
    loopExit = 0;
    gameRace = Race();
    gameRace.racers[0].human = true;
    raceAssets = RaceAssets();
    allocateProbes(shipProbes);
    for (float& value : debugTweak) value = 0.0f;
    matrixStack::reset();
}
