// Steady game speed: with the option on, the race's simulation advances in
// fixed steps of 20 ms of game time, as many a frame as the real time since
// the last frame asks, and the picture shows the ships between the last two.
#pragma once
#include <cstdint>

#include "ship/ship.h"

constexpr int32_t kStepMs = 20;
// More real time than this many steps in one frame (a stall) is dropped: the
// game slows down instead of spiralling into ever longer frames.
constexpr int kMaxStepsPerFrame = 5;

struct SteadyClock {
    int32_t lastTick = 0;  // real ticks when the steps were last counted
    int32_t carried = 0;   // real milliseconds not yet stepped, 0 to 19
    int32_t gameTime = 0;  // milliseconds of game time since the race started
};

bool steadyGameSpeed();  // the option is on
// The steps the real time up to now asks for; the remainder is carried.
int stepsDue(SteadyClock& clock, int32_t now);
// How far the carried time reaches into the next step, 0 to below 1.
double stepFraction(const SteadyClock& clock);
// The ship's pose at share t of the way from one step to the next;
// everything else as after the later step.
ShipState interpolateShip(const ShipState& before, const ShipState& after, double t);
