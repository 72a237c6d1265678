#include "race/loop.h"

#include "app/frameclock.h"
#include "app/input.h"
#include "app/platform.h"
#include "race/render.h"
#include "ship/ship.h"

// Collision and hover act after drawing: the picture shows where physics left the ship.
void endOfFrame() {
    placeProbeRays();
    collideWithTrack(shipState.currentNode);
    updateHoverHeight();
    tickFrameClock();
    platformSleep(20);
}

// One pass per frame; a pass that sets loopExit still runs to its end.
void raceLoop() {
    do {
        pollInput();
        if (!platformHasInputFocus()) continue;
        debugKeys();
        shipPhysicsStep();
        renderRaceFrame();
        endOfFrame();
        platformSwapBuffers();
        platformPumpEvents();
    } while (loopExit != 1);
    loopExit = 0;
    frameClock.keyGuardTick = frameClock.tick + 150;
}
