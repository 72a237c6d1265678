#include "session/soundmix.h"

#include <algorithm>
#include <cmath>

namespace {

double clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

// Each engine hums at idle and rises with its own thrust and the ship's speed.
VoiceLevel engineLevel(float thrust, double speedShare, float pan) {
    const double power = clamp01(thrust / 20.0);
    VoiceLevel v;
    v.gain = static_cast<float>(0.16 + 0.08 * power + 0.05 * speedShare);
    v.pitch = static_cast<float>(0.6 + 0.55 * speedShare + 0.3 * power);
    v.pan = pan;
    return v;
}

// Share of the gap closed in the given time, for a time constant in seconds.
float follow(float value, float goal, double seconds, double timeConstant) {
    const double share = 1.0 - std::exp(-std::max(seconds, 0.0) / timeConstant);
    return static_cast<float>(value + (static_cast<double>(goal) - value) * share);
}

void ease(VoiceLevel& level, const VoiceLevel& goal, double seconds, double gainTime, double pitchTime) {
    level.gain = follow(level.gain, goal.gain, seconds, gainTime);
    level.pitch = follow(level.pitch, goal.pitch, seconds, pitchTime);
    level.pan = follow(level.pan, goal.pan, seconds, pitchTime);
}

}  // namespace

RaceSoundLevels raceSoundTargets(const ShipState& ship, float wallPush) {
    double speedShare = clamp01(ship.speed / kTopShipSpeed);
    if (!std::isfinite(speedShare)) speedShare = 0.0;
    RaceSoundLevels l;
    // Thrust 1 is the left engine, thrust 2 the right.
    l.engineLeft = engineLevel(std::isfinite(ship.thrust1) ? ship.thrust1 : 0.0f, speedShare, -0.3f);
    l.engineRight = engineLevel(std::isfinite(ship.thrust2) ? ship.thrust2 : 0.0f, speedShare, 0.3f);
    l.rush.gain = static_cast<float>(0.3 * speedShare * speedShare);
    l.rush.pitch = static_cast<float>(0.8 + 0.4 * speedShare);
    // A push at full speed changes the velocity by some 5 % of it.
    const double push = std::isfinite(wallPush) ? wallPush / kTopShipSpeed : 0.0;
    l.scrape.gain = push > 0.0 ? static_cast<float>(std::min(0.1 + 6.0 * push, 0.45)) : 0.0f;
    l.scrape.pitch = static_cast<float>(0.85 + 0.3 * speedShare);
    return l;
}

VoiceLevel rivalEngineLevel(const ShipState& ship, int racer) {
    const RaceSoundLevels l = raceSoundTargets(ship, 0.0f);
    VoiceLevel v;
    v.gain = 0.9f * (l.engineLeft.gain + l.engineRight.gain);
    const float detune = 1.0f + 0.025f * static_cast<float>(racer % 4 - 1.5);
    v.pitch = 0.5f * (l.engineLeft.pitch + l.engineRight.pitch) * detune;
    return v;
}

float contactThudGain(float closingSpeed) {
    if (!std::isfinite(closingSpeed)) return 0.0f;
    const double share = closingSpeed / (2.0 * kTopShipSpeed);
    if (share < 0.005) return 0.0f;
    return static_cast<float>(clamp01(0.1 + 0.9 * share));
}

RaceSoundLevels restingRaceSound() { return raceSoundTargets(ShipState(), 0.0f); }

void easeRaceSound(RaceSoundLevels& levels, const RaceSoundLevels& target, double seconds) {
    // A stalled frame eases as far as a tenth of a second would: no jump after a hitch.
    seconds = std::min(seconds, 0.1);
    ease(levels.engineLeft, target.engineLeft, seconds, 0.12, 0.15);
    ease(levels.engineRight, target.engineRight, seconds, 0.12, 0.15);
    ease(levels.rush, target.rush, seconds, 0.2, 0.2);
    // The scrape bites quickly and lets go a little slower.
    const bool rising = target.scrape.gain > levels.scrape.gain;
    ease(levels.scrape, target.scrape, seconds, rising ? 0.03 : 0.05, 0.05);
}
