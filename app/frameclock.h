// Frame timing shared by every mode's loop.
#pragma once
#include <cstdint>

struct FrameClock {
    int32_t tick = 0;
    int32_t delta = 0;
    double timeFactor = 0.0;  // smoothed frame time in units of 20 ms
    int32_t frameCounter = 0;
    int32_t fps = 0;
    int32_t nextSecond = 0;
    int32_t keyGuardTick = 0;
};
extern FrameClock frameClock;
extern int loopExit;  // a mode's loop runs while this is not 1

void tickFrameClock();

// Every mode's frame ends with this sleep.
constexpr int kFrameSleepMs = 20;
// Without input focus a mode only looks for focus again, this often.
constexpr int kUnfocusedWaitMs = 10;
// After a mode ends its keys are ignored this long, so the key that ended
// one mode does not act in the next.
constexpr int kKeyGuardMs = 150;
bool keyGuardOpen();
void armKeyGuard(int ms = kKeyGuardMs);
// A mode's loop has ended: the exit cleared and the key guard armed.
void endModeLoop();
