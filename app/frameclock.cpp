#include "app/frameclock.h"

#include <algorithm>

#include "app/config.h"
#include "app/numfmt.h"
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

int frameSleepMs(FrameClock& clock, int32_t now, int frameRate) {
    if (frameRate <= 0) return kFrameSleepMs;
    const double budget = 1000.0 / frameRate;
    const double left = clock.paceFrom + budget - now;
    // Overran, or a clock that went back (over a millisecond more than a
    // budget left; the grid may run a rounded sleep's fraction ahead): afresh.
    if (left <= 0.0 || left > budget + 1.0) {
        clock.paceFrom = now;
        return 0;
    }
    // The budgets stay on their grid, so whole-millisecond sleeps average to the rate.
    clock.paceFrom += budget;
    return roundEven(std::min(left, budget));
}

int pacedFrameRate() { return optionOn(kOptionSteadyGameSpeed) ? frameRateOf(configVars) : 0; }

void paceFrame() {
    const int ms = frameSleepMs(frameClock, static_cast<int32_t>(platformTicks()), pacedFrameRate());
    if (ms > 0) platformSleep(ms);
}
