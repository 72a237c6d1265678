#include <algorithm>
#include <cmath>

#include "app/config.h"
#include "app/display.h"
#include "maths/vecmath.h"
#include "ship/ship.h"
#include "track/track.h"

namespace {

// The nearest-node window always wraps over the full table, whatever the count.
constexpr int kWrap = kNodeSlots;

// Share of the gap to the ship's roll the lag closes each step.
constexpr double kRollLagShare = 0.45;

double radians(double degrees) { return degrees * static_cast<double>(kDegToRad); }

void findNearestNode(ShipState& ship, const TrackNode* nodes) {
    const Vec3f& p = ship.position;
    double best = 999.0;
    int nearest = 0;
    ship.previousNearest = 0;
    for (int i = -10; i <= 10; ++i) {
        int n = ship.currentNode + i;
        if (n < 0) n += kWrap;
        if (n >= kWrap) n -= kWrap;
        if (n < 0 || n >= kNodeSlots) continue;  // a node stepped far off the table
        const Vec3f& q = nodes[n].position;
        const double dx = static_cast<double>(p.x) - q.x;
        const double dy = static_cast<double>(p.y) - q.y;
        const double dz = static_cast<double>(p.z) - q.z;
        const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d < best) {
            best = d;
            ship.previousNearest = nearest;
            nearest = n;
        }
    }
    ship.currentNode = nearest;
}

// Halves the gap to the target each frame, the step capped by up/down limits.
float easeLevel(float level, double target, double upLimit, double downLimit) {
    double r = (target - level) / 2.0;
    if (r > 0 && r > upLimit) r = upLimit;
    if (r < 0 && r < -downLimit) r = -downLimit;
    return static_cast<float>(level + r);
}

}  // namespace

ShipControls readShipControls() {
    ShipControls c;
    for (int axis : {kAxisThrust1, kAxisThrust2, kAxisSteerLeft, kAxisSteerRight, kAxisBrake, kAxisHalfSteerLeft,
                     kAxisHalfSteerRight})
        c.axis[axis] = controlAxis(axis);
    c.fire = controlAxis(kAxisFire);
    c.mine = controlAxis(kAxisMine);
    return c;
}

void shipPhysicsStep(ShipState& s, const ShipControls& controls, const TrackView& track, double timeFactor) {
    const double tf = timeFactor;

    findNearestNode(s, track.nodes);

    const float axis4 = controls.axis[kAxisThrust1];
    const float axis5 = controls.axis[kAxisThrust2];
    const float axis0 = controls.axis[kAxisSteerLeft];
    const float axis1 = controls.axis[kAxisSteerRight];
    const float axis6 = controls.axis[kAxisBrake];
    const float axis2 = controls.axis[kAxisHalfSteerLeft];
    const float axis3 = controls.axis[kAxisHalfSteerRight];

    // Thrust climbs twice as fast as it falls; steering and brake are symmetric.
    const double thrustUp = 0.9 * tf, thrustDown = 0.45 * tf;
    const double steerLimit = 10.0 * tf, brakeLimit = 0.9 * tf;
    s.thrust1 = easeLevel(s.thrust1, 20.0 * axis4, thrustUp, thrustDown);
    s.thrust2 = easeLevel(s.thrust2, 20.0 * axis5, thrustUp, thrustDown);
    s.steerLeft = easeLevel(s.steerLeft, -60.0 * axis0, steerLimit, steerLimit);
    s.steerRight = easeLevel(s.steerRight, 60.0 * axis1, steerLimit, steerLimit);
    s.brake = easeLevel(s.brake, 45.0 * axis6, brakeLimit, brakeLimit);
    s.halfSteerLeft = easeLevel(s.halfSteerLeft, -30.0 * axis2, steerLimit, steerLimit);
    s.halfSteerRight = easeLevel(s.halfSteerRight, 30.0 * axis3, steerLimit, steerLimit);

    const double thrustSum = s.thrust2 / 20.0 + s.thrust1 / 20.0;
    s.thrustFraction = static_cast<float>(thrustSum / 2.0);
    const double turn =
        (-static_cast<double>(s.steerRight) - s.steerLeft - s.halfSteerRight - s.halfSteerLeft) / 60.0;

    // Alignment and bank come from the node below the nearest one.
    const int p = (s.previousNearest >= 0 && s.previousNearest < kNodeSlots) ? s.previousNearest : 0;
    const TrackNode& node = track.nodes[p];
    const double fLength = std::sqrt(static_cast<double>(node.forward.x) * node.forward.x +
                                     static_cast<double>(node.forward.z) * node.forward.z);
    double alignment = 0.0;  // a node without a horizontal direction gives no bank
    if (fLength > 0.0 && std::isfinite(fLength)) {
        const double fx = node.forward.x / fLength, fz = node.forward.z / fLength;
        const double h = radians(static_cast<double>(s.heading) - 90.0);
        alignment = std::cos(h) * fx + std::sin(h) * fz;
    }
    s.trackAlignment = static_cast<float>(alignment);
    const double bank = node.bank;
    const double targetRoll = 20.0 * turn - static_cast<double>(s.trackAlignment) * bank;
    const double targetPitch = 0.05 * s.trackAlignment * bank;

    s.heading = static_cast<float>(s.heading - tf * turn);
    s.roll = static_cast<float>(s.roll + (targetRoll - s.roll) * 0.05);
    s.pitch = static_cast<float>(s.pitch + (targetPitch - s.pitch) * 0.05);
    s.enginePower =
        static_cast<float>(s.enginePower + ((2.0 * thrustSum + 1.0) / 2.0 - s.enginePower) * tf * 0.05);

    const double h = radians(static_cast<double>(s.heading) - 90.0);
    const double accel = kThrustForce * thrustSum;
    s.velocity.x = static_cast<float>(s.velocity.x + std::cos(h) * accel * tf * kThrustScale);
    s.velocity.z = static_cast<float>(s.velocity.z + std::sin(h) * accel * tf * kThrustScale);

    const double drag = kShipDrag;
    // A frame of half a second or more (a hitch, a stalled machine) would take
    // more than the whole velocity: the ship would turn round and be flung
    // ever faster. At most it stops.
    const double dragShare = std::min(1.0, drag * tf);
    s.velocity.x = static_cast<float>(s.velocity.x - dragShare * s.velocity.x);
    s.velocity.z = static_cast<float>(s.velocity.z - dragShare * s.velocity.z);

    // The brake bites per frame, whatever the frame time.
    const double b = s.brake / 45.0;
    s.velocity.x = static_cast<float>(s.velocity.x - b * s.velocity.x * 0.1);
    s.velocity.z = static_cast<float>(s.velocity.z - b * s.velocity.z * 0.1);

    s.speed = static_cast<float>(std::sqrt(static_cast<double>(s.velocity.x) * s.velocity.x +
                                           static_cast<double>(s.velocity.z) * s.velocity.z));

    s.position.x = static_cast<float>(static_cast<double>(s.position.x) + s.velocity.x);
    s.position.z = static_cast<float>(static_cast<double>(s.position.z) + s.velocity.z);

    s.rollLag = mix(s.rollLag, s.roll, kRollLagShare);
    s.hoverHeight = static_cast<float>(std::fabs(static_cast<double>(s.rollLag)) * 0.00002 + 0.0015);
}
