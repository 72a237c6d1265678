#include "app/frameclock.h"

#include "app/input.h"
#include "app/platform.h"
#include "race/render.h"
#include "ship/ship.h"

FrameClock frameClock;
int loopExit = 0;

void tickFrameClock() {
    const int32_t previous = frameClock.tick;
    frameClock.tick = static_cast<int32_t>(platformTicks());
    frameClock.delta = frameClock.tick - previous;
    frameClock.timeFactor = (frameClock.delta / 20.0 + frameClock.timeFactor) / 2.0;
    frameClock.frameCounter += 1;
    if (frameClock.tick > frameClock.nextSecond) {
        frameClock.nextSecond = frameClock.tick + 1000;
        frameClock.fps = frameClock.frameCounter;
        frameClock.frameCounter = 0;
    }
}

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
