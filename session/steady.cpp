/*
 * Turns elapsed real time into whole simulation steps and blends two ship states for drawing.
 * stepsDue leaves the remainder that stepFraction then reads.
 */
#include "session/steady.h"

#include "app/config.h"
#include "maths/vecmath.h"

bool steadyGameSpeed() { return optionOn(kOptionSteadyGameSpeed); }

// With 15 ms carried and 50 ms passed, 65 ms gives 3 steps and carries 5.
int stepsDue(SteadyClock& clock, int32_t now) {
    // Widened to 64 bits so that the difference cannot overflow.
    int64_t pending = static_cast<int64_t>(clock.carried) + (static_cast<int64_t>(now) - clock.lastTick);
    clock.lastTick = now;
    if (pending < 0) pending = 0;  // a clock that went back gives no steps
    int64_t steps = pending / kStepMs;
    if (steps > kMaxStepsPerFrame) {
        steps = kMaxStepsPerFrame;
        pending = steps * kStepMs;  // the rest of a stall is lost
    }
    clock.carried = static_cast<int32_t>(pending - steps * kStepMs);
    return static_cast<int>(steps);
}

double stepFraction(const SteadyClock& clock) { return static_cast<double>(clock.carried) / kStepMs; }

ShipState interpolateShip(const ShipState& before, const ShipState& after, double t) {
    ShipState s = after;
    s.position = mix(before.position, after.position, t);
    s.pitch = mix(before.pitch, after.pitch, t);
    s.heading = mix(before.heading, after.heading, t);
    s.roll = mix(before.roll, after.roll, t);
    return s;
}
