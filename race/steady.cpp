/*
 * Moves the ship in whole steps of kStepMs at a time factor of 1, and keeps the pose from before
 * the last step so that the drawn ship can lie between the two.
 */
#include "race/steady.h"

#include "app/config.h"
#include "app/platform.h"
#include "race/loop.h"
#include "track/track.h"

SteadyClock steadyClock;
ShipState steadyPrevious;

void steadyShipSteps() {
    const int32_t now = static_cast<int32_t>(platformTicks());
    if (raceAssets.raceStart == 1) {
        // The race's first frame runs one step, so the lap clock starts at once.
        steadyClock = SteadyClock();
        steadyClock.lastTick = now - kStepMs;
        steadyPrevious = shipState;
    }
    const int steps = stepsDue(steadyClock, now);
    const ShipControls controls = readFrameControls();
    const TrackView track = currentTrack();
    for (int i = 0; i < steps; ++i) {
        // Copied before each step, so after several steps it holds the pose one step back, not the
        // one the frame began with.
        steadyPrevious = shipState;
        steadyClock.gameTime += kStepMs;
        stepShipAndLap(controls, track, 1.0, steadyClock.gameTime);
        settleShipOn(track, 1.0);
    }
    printLapRow();
}

ShipState steadyDrawnShip() { return interpolateShip(steadyPrevious, shipState, stepFraction(steadyClock)); }

int32_t raceClockNow() {
    if (steadyGameSpeed()) return steadyClock.gameTime + steadyClock.carried;
    return static_cast<int32_t>(platformTicks());
}
