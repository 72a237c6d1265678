// One reset for the records the game keeps as globals, for every test that
// touches them: the frame clock at a time factor of 1, the loop flag, the
// ship, its probes and race assets, the lap timer, the race's lap records,
// the tweak values and our own matrix stack. The platform (fake or real) is the test's own business.
#pragma once
#include "app/frameclock.h"
#include "maths/vecmath.h"
#include "session/lap.h"
#include "session/racerecords.h"
#include "ship/ship.h"

inline void resetGameRecords() {
    frameClock = FrameClock();
    frameClock.timeFactor = 1.0;
    loopExit = 0;
    shipState = ShipState();
    raceAssets = RaceAssets();
    allocateProbes();
    lapTimer = LapTimer();
    raceRecords = RaceRecords();
    for (float& value : debugTweak) value = 0.0f;
    matrixStack::reset();
}
