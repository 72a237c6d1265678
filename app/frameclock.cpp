/*
 * Times frames in milliseconds for the mode loops. The key guard compares against the stored tick,
 * so it opens only when tickFrameClock runs.
 */
#include "app/frameclock.h"

#include "app/platform.h"

FrameClock frameClock;
int loopExit = 0;

void tickFrameClock() {
    const int32_t previous = frameClock.tick;
    frameClock.tick = static_cast<int32_t>(platformTicks());
    frameClock.delta = frameClock.tick - previous;
    // Averages with the previous factor: a 40 ms frame after a factor of 1.0 gives (2 + 1) / 2 =
    // 1.5.
    frameClock.timeFactor = (frameClock.delta / 20.0 + frameClock.timeFactor) / 2.0;
    frameClock.frameCounter += 1;
    if (frameClock.tick > frameClock.nextSecond) {
        frameClock.nextSecond = frameClock.tick + 1000;
        frameClock.fps = frameClock.frameCounter;
        frameClock.frameCounter = 0;
    }
}

bool keyGuardOpen() { return frameClock.keyGuardTick < frameClock.tick; }

void armKeyGuard(int ms) { frameClock.keyGuardTick = frameClock.tick + ms; }

void endModeLoop() {
    loopExit = 0;
    armKeyGuard();
}
