#include "ship/autopilot.h"

#include <algorithm>
#include <cmath>

#include "app/config.h"
#include "app/display.h"
#include "app/input.h"
#include "ship/ship.h"

namespace {

constexpr double kPi = 3.14159265358979;

int wrapNode(int n) { return ((n % kNodeSlots) + kNodeSlots) % kNodeSlots; }

double wrapDegrees(double a) {
    while (a > 180.0) a -= 360.0;
    while (a <= -180.0) a += 360.0;
    return a;
}

double horizontalLength(const Vec3f& v) { return std::sqrt(double(v.x) * v.x + double(v.z) * v.z); }

// The physics step's easing of a control level: half the gap per frame,
// capped at the given step. The pilot needs it to foresee its own turns.
double ease(double level, double target, double cap) {
    double r = (target - level) / 2.0;
    if (r > cap) r = cap;
    if (r < -cap) r = -cap;
    return level + r;
}

// The four steering levels in the physics step's units (full -60..60, half -30..30).
struct Steering {
    double left, right, halfLeft, halfRight;
    double turn() const { return (-right - left - halfRight - halfLeft) / 60.0; }
    Steering next(int full, int half, double cap) const {
        return {ease(left, full < 0 ? -60.0 : 0.0, cap), ease(right, full > 0 ? 60.0 : 0.0, cap),
                ease(halfLeft, half < 0 ? -30.0 : 0.0, cap), ease(halfRight, half > 0 ? 30.0 : 0.0, cap)};
    }
};

// Heading change over this frame with the given keys and over the frames after
// it with every steering key let go: the turn the pilot commits to.
double committedTurn(Steering s, int full, int half, double tf) {
    const double cap = 10.0 * tf;
    s = s.next(full, half, cap);
    double change = tf * s.turn();
    for (int k = 0; k < 60 && std::fabs(s.turn()) > 1e-4; ++k) {
        s = s.next(0, 0, cap);
        change += tf * s.turn();
    }
    return change;
}

void setKey(uint8_t* keys, int binding, bool down) {
    const int key = bindingKeyCode(binding);
    if (key >= 0 && key < kKeyStateSize) keys[key] = down ? 1 : 0;
}

}  // namespace

// A bend over the next six nodes: road length divided by the turn in degrees.
void Autopilot::surveyTrack(const TrackView& track) {
    const TrackNode* trackNodes = track.nodes;
    for (int m = 0; m < kNodeSlots; ++m) {
        double angle = 0.0, length = 0.0;
        for (int j = 0; j < 6; ++j) {
            const Vec3f& a = trackNodes[wrapNode(m - j)].forward;
            const Vec3f& b = trackNodes[wrapNode(m - j - 1)].forward;
            const double turn =
                std::atan2(double(a.x) * b.z - double(a.z) * b.x, double(a.x) * b.x + double(a.z) * b.z);
            angle += std::fabs(turn) * 180.0 / kPi;
            length += horizontalLength(b);
        }
        bendLength[m] = angle > 1e-7 ? length / angle : 1e9;
    }
    surveyed = true;
}

// The ship turns timeFactor degrees per frame at full steer and drag sheds
// speed in proportion to the time factor, so both limits grow with it; the
// distance per frame at a given speed does not.
double Autopilot::allowedSpeed(const ShipState& ship, const TrackView& track, double timeFactor) const {
    return allowedSpeedWith(ship, track, timeFactor, cornerMargin, slowing, reach);
}

double Autopilot::allowedSpeedWith(const ShipState& ship, const TrackView& track, double timeFactor, double margin,
                                   double slowingRate, double reachAhead) const {
    const TrackNode* trackNodes = track.nodes;
    const double tf = std::max(timeFactor, 0.05);
    double allowed = 1e9, distance = 0.0;
    for (int k = 0; k < kNodeSlots && distance < reachAhead; ++k) {
        const int m = wrapNode(ship.currentNode - k);
        allowed = std::min(allowed, margin * bendLength[m] * tf + slowingRate * tf * distance);
        distance += horizontalLength(trackNodes[wrapNode(m - 1)].forward);
    }
    return allowed;
}

double Autopilot::headingError(const ShipState& ship, const TrackView& track, int target) const {
    return headingErrorTo(ship, track.nodes[wrapNode(target)].position);
}

double Autopilot::headingErrorTo(const ShipState& ship, const Vec3f& q) const {
    const Vec3f& p = ship.position;
    const double want = std::atan2(double(q.z) - p.z, double(q.x) - p.x) * kRadToDeg;
    const double have = double(ship.heading) - 90.0;
    return wrapDegrees(want - have);
}

// Steering picks, among the key choices, the one whose committed turn lands
// closest to the wanted heading; a choice of keys is foreseen with the time
// factor the physics step will use.
ShipControls Autopilot::controls(const ShipState& ship, const TrackView& track, double tf) const {
    const double error = headingError(ship, track, ship.currentNode - lookAhead);
    return controlsFor(ship, error, allowedSpeed(ship, track, tf), tf);
}

ShipControls Autopilot::controlsFor(const ShipState& ship, double error, double allowed, double tf) const {
    const ShipState& s = ship;
    const Steering now{s.steerLeft, s.steerRight, s.halfSteerLeft, s.halfSteerRight};
    // Heading grows while turn is negative: a right key gives a positive change.
    int bestFull = 0, bestHalf = 0;
    double bestMiss = 1e30;
    for (int full = -1; full <= 1; ++full) {
        for (int half = -1; half <= 1; ++half) {
            if (full * half < 0) continue;
            const double miss = std::fabs(error + committedTurn(now, full, half, tf));
            if (miss < bestMiss - 1e-9) {
                bestMiss = miss;
                bestFull = full;
                bestHalf = half;
            }
        }
    }
    const bool tooFast = s.speed > allowed;
    // Each axis full or nothing, as a key gives it.
    ShipControls c;
    c.axis[kAxisSteerLeft] = bestFull < 0 ? 1.0f : 0.0f;
    c.axis[kAxisSteerRight] = bestFull > 0 ? 1.0f : 0.0f;
    c.axis[kAxisHalfSteerLeft] = bestHalf < 0 ? 1.0f : 0.0f;
    c.axis[kAxisHalfSteerRight] = bestHalf > 0 ? 1.0f : 0.0f;
    c.axis[kAxisThrust1] = tooFast ? 0.0f : 1.0f;
    c.axis[kAxisThrust2] = tooFast ? 0.0f : 1.0f;
    c.axis[kAxisBrake] = tooFast ? 1.0f : 0.0f;
    return c;
}

void Autopilot::drive(uint8_t* keys, const ShipState& ship, const TrackView& track, double tf) const {
    const ShipControls c = controls(ship, track, tf);
    for (int axis = 0; axis < kShipControlAxes; ++axis) setKey(keys, configVars.binding[axis], c.axis[axis] > 0.0f);
}
