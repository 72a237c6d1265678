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
    double paceFrom = 0.0;  // when the paced frame began, in ticks (fractions carried)
};
extern FrameClock frameClock;
extern int loopExit;  // a mode's loop runs while this is not 1

void tickFrameClock();

// Every mode's frame ends with this sleep, unless a frame rate paces it.
constexpr int kFrameSleepMs = 20;
// The sleep that ends a frame at `now`: kFrameSleepMs when frameRate is 0;
// otherwise what is left of the frame's 1000 / frameRate ms, counted from
// where the last budget ended, and nothing for a frame that overran (its
// successor's budget starts at `now`). Never more than one budget.
int frameSleepMs(FrameClock& clock, int32_t now, int frameRate);
// The frame rate the loops pace at: option 19, with steady speed only (without
// it the game's speed is its frame rate, and keeps the fixed sleep).
int pacedFrameRate();
// The end of every loop's frame: the sleep above for the running clock.
void paceFrame();
// Without input focus a mode only looks for focus again, this often.
constexpr int kUnfocusedWaitMs = 10;
// After a mode ends its keys are ignored this long, so the key that ended
// one mode does not act in the next.
constexpr int kKeyGuardMs = 150;
bool keyGuardOpen();
void armKeyGuard(int ms = kKeyGuardMs);
// A mode's loop has ended: the exit cleared and the key guard armed.
void endModeLoop();
