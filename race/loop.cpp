#include "race/loop.h"

#include <cmath>

#include "app/console.h"
#include "app/frameclock.h"
#include "app/input.h"
#include "app/numfmt.h"
#include "app/platform.h"
#include "session/lap.h"
#include "session/racerecords.h"
#include "race/racesound.h"
#include "race/render.h"
#include "race/steady.h"
#include "ship/ship.h"
#include "track/track.h"

int wallPushCount = 0;

namespace {

// How hard the walls pushed: the velocity the push changed, strongest step of the frame.
void notePush(const Vec3f& before, const Vec3f& after) {
    const double dx = static_cast<double>(after.x) - before.x, dy = static_cast<double>(after.y) - before.y,
                 dz = static_cast<double>(after.z) - before.z;
    const float push = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
    if (push > wallPushThisFrame) wallPushThisFrame = push;
}

// The step waiting for the ship to settle before the lap records note it.
bool stepPending = false;
int32_t stepNow = 0;
int32_t stepRaceStart = 0;
bool stepHuman = false;

}  // namespace

ShipControls readFrameControls() {
    const ShipControls controls = readShipControls();
    consoleLineNumber(controls.axis[kAxisThrust1]);
    return controls;
}

void stepShipAndLap(const ShipControls& controls, const TrackView& track, double timeFactor, int32_t now) {
    shipPhysicsStep(shipState, controls, track, timeFactor);
    updateLapProgress(lapTimer, shipState, track, now, raceAssets.raceStart);
    // The lap records note the step once the ship has settled.
    stepPending = true;
    stepNow = now;
    stepRaceStart = raceAssets.raceStart;
    // Only the player's own keys fly a lap that may become a record.
    stepHuman = controlKeySource() == nullptr;
    raceAssets.raceStart = 0;
}

void settleShipOn(const TrackView& track, double timeFactor) {
    placeProbeRays(shipProbes, shipState);
    const Vec3f before = shipState.velocity;
    wallPushCount += collideWithTrack(shipState, shipProbes, track, timeFactor);
    notePush(before, shipState.velocity);
    updateHoverHeight(shipState, shipProbes);
    if (stepPending) {
        stepPending = false;
        raceRecords.lastStep = noteLapStep(raceRecords, lapTimer, shipState, stepNow, stepRaceStart, stepHuman);
    }
}

void printLapRow() {
    consoleWrite(formatInteger(lapTimer.visitedCount));
    consoleEndLine();
}

void raceShipStep() {
    const ShipControls controls = readFrameControls();
    stepShipAndLap(controls, currentTrack(), frameClock.timeFactor, static_cast<int32_t>(platformTicks()));
    printLapRow();
}

void settleShip() { settleShipOn(currentTrack(), frameClock.timeFactor); }

// Collision and hover act after drawing: the picture shows where physics left the ship.
void endOfFrame() {
    settleShip();
    tickFrameClock();
    platformSleep(20);
}

// The picture between the last two steps; the records keep the stepped ship.
void renderSteadyFrame() {
    const ShipState stepped = shipState;
    shipState = steadyDrawnShip();
    renderRaceFrame();
    shipState = stepped;
}

// The steps settled the ship already.
void endOfSteadyFrame() {
    tickFrameClock();
    platformSleep(20);
}

// One pass per frame; a pass that sets loopExit still runs to its end. With
// steady game speed the simulation runs in fixed steps, and no game time
// passes while the window is without focus.
void raceLoop() {
    raceSoundBegin();
    do {
        pollInput();
        if (!platformHasInputFocus()) {
            steadyClock.lastTick = static_cast<int32_t>(platformTicks());
            raceSoundPause();
            continue;
        }
        debugKeys();
        if (loopExit == 1) raceSoundEnd();  // Escape: silence now, not after the frame
        if (steadyGameSpeed()) {
            steadyShipSteps();
            renderSteadyFrame();
            endOfSteadyFrame();
        } else {
            raceShipStep();
            renderRaceFrame();
            endOfFrame();
        }
        if (loopExit != 1) raceSoundFrame(shipState, lapTimer, frameClock.timeFactor * 0.02, raceRecords.newRecord);
        platformSwapBuffers();
        platformPumpEvents();
    } while (loopExit != 1);
    raceSoundEnd();
    loopExit = 0;
    frameClock.keyGuardTick = frameClock.tick + 150;
}
