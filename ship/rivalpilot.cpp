#include "ship/rivalpilot.h"

#include <algorithm>
#include <cmath>

namespace {

int wrapNode(int n) { return ((n % kNodeSlots) + kNodeSlots) % kNodeSlots; }

// The road's half width is 1.2 side lengths (the clip meshes reach 60 mesh
// units out, bent at 0.02 of a side each); a line keeps well inside it, so
// the ship's own width and its drift never reach the wall.
constexpr double kRoadHalfWidth = 1.2;
constexpr double kLineShare = 0.45;
constexpr double kPassShare = 0.6;
// A bend whose road runs this many world units per degree or fewer counts fully.
constexpr double kFullBend = 0.03;
// The ship's top speed, world units a step: thrust against drag.
constexpr double kTopSpeed = kFullThrust * kThrustForce * kThrustScale * (1.0 - kShipDrag) / kShipDrag;
// Steps in a lap at steady speed, near enough, to turn slips per lap into a chance per step.
constexpr double kStepsPerLap = 2000.0;

// splitmix32: a small generator of its own, so a rival's draws depend on its seed alone.
uint32_t nextRandom(uint32_t& state) {
    uint32_t z = (state += 0x9E3779B9u);
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    return z ^ (z >> 16);
}
double unit(uint32_t& state) { return nextRandom(state) / 4294967296.0; }
double between(uint32_t& state, double low, double high) { return low + (high - low) * unit(state); }

double horizontalLength(const Vec3f& v) { return std::sqrt(double(v.x) * v.x + double(v.z) * v.z); }

// The node's side, flat and of unit length; its length before.
void sideOf(const TrackNode& node, double& x, double& z, double& length) {
    length = horizontalLength(node.side);
    x = length > 0 ? node.side.x / length : 1.0;
    z = length > 0 ? node.side.z / length : 0.0;
}

// How much of a bend node m is, signed: positive when the inside lies along
// the node's side. The road's curvature points to the inside whichever way
// it is flown.
double bendAt(const Autopilot& base, const TrackView& track, int m) {
    const TrackNode& here = track.nodes[wrapNode(m)];
    const Vec3f& a = track.nodes[wrapNode(m - 6)].position;
    const Vec3f& b = track.nodes[wrapNode(m + 6)].position;
    const double cx = double(a.x) + b.x - 2.0 * here.position.x;
    const double cz = double(a.z) + b.z - 2.0 * here.position.z;
    double sx, sz, length;
    sideOf(here, sx, sz, length);
    const double along = cx * sx + cz * sz;
    const double size = std::min(1.0, kFullBend / std::max(base.bendLength[wrapNode(m)], 1e-9));
    return along > 0 ? size : (along < 0 ? -size : 0.0);
}

}  // namespace

const char* const kRivalNames[kRivalNameCount] = {"VARGO",   "TESSLER", "OKONDU", "BRANNIK", "MIRELL", "KAZAN",
                                                   "DORRO",   "ASHFELD", "QUILLE", "RENKO",   "SOLVANG", "HALDT"};

const char* rivalName(const RivalPilot& pilot) {
    return kRivalNames[((pilot.name % kRivalNameCount) + kRivalNameCount) % kRivalNameCount];
}

int nodesAhead(int from, int to, const TrackView& track) {
    const int count = std::max(1, std::min(track.nodeCount, kNodeSlots));
    return (((from - to) % count) + count) % count;
}

double lateralPlace(const ShipState& ship, const TrackView& track) {
    const TrackNode& node = track.nodes[wrapNode(ship.currentNode)];
    double sx, sz, length;
    sideOf(node, sx, sz, length);
    return (double(ship.position.x) - node.position.x) * sx + (double(ship.position.z) - node.position.z) * sz;
}

// Levels differ in judgement and care, never in the ship: margin and braking
// set the pace, reaction and slips the lapses, and each draw spreads a field.
RivalCharacter rivalCharacter(uint32_t seed, RivalLevel level) {
    uint32_t r = seed * 2654435761u + 12345u;
    RivalCharacter c;
    c.level = level;
    // The line: inside, outside or a late apex.
    const int line = static_cast<int>(unit(r) * 3.0);
    if (line == 0) {
        c.inside = between(r, 0.4, 0.9);
    } else if (line == 1) {
        c.inside = between(r, -0.7, -0.2);
    } else {
        c.inside = between(r, 0.5, 0.9);
        c.apexDelay = between(r, 4.0, 10.0);
        c.entryWide = between(r, 0.3, 0.7);
    }
    switch (level) {
    case RivalLevel::Hard:
        c.margin = between(r, 0.68, 0.74);
        c.pace = between(r, 0.975, 1.0);
        c.slowing = between(r, 0.020, 0.026);
        c.reactionSteps = static_cast<int>(unit(r) * 2.0);
        c.mistakesPerLap = between(r, 0.0, 0.5);
        break;
    case RivalLevel::Normal:
        c.margin = between(r, 0.60, 0.68);
        c.pace = between(r, 0.94, 0.98);
        c.slowing = between(r, 0.018, 0.023);
        c.reactionSteps = 1 + static_cast<int>(unit(r) * 2.0);
        c.mistakesPerLap = between(r, 0.5, 1.5);
        break;
    case RivalLevel::Easy:
    default:
        c.margin = between(r, 0.60, 0.66);
        c.pace = between(r, 0.895, 0.925);
        c.slowing = between(r, 0.016, 0.020);
        c.reactionSteps = 2 + static_cast<int>(unit(r) * 3.0);
        c.mistakesPerLap = between(r, 1.0, 3.0);
        break;
    }
    return c;
}

RivalPilot makeRivalPilot(uint32_t seed, RivalLevel level, int number) {
    RivalPilot p;
    p.flies = true;
    p.number = number;
    p.seed = seed;
    p.character = rivalCharacter(seed, level);
    p.memory.random = seed ^ 0xA5A5F00Du;
    return p;
}

ShipControls rivalControls(RivalPilot& pilot, const Autopilot& base, const ShipState& ship, const TrackView& track,
                           const RivalTraffic& traffic, double tf) {
    const RivalCharacter& ch = pilot.character;
    RivalMemory& m = pilot.memory;
    const int target = ship.currentNode - base.lookAhead;
    const TrackNode& aimNode = track.nodes[wrapNode(target)];
    double sx, sz, sideLength;
    sideOf(aimNode, sx, sz, sideLength);
    const double usable = kLineShare * kRoadHalfWidth * sideLength;

    // The line: toward the inside around the (perhaps late) apex, outside before a bend.
    double line = usable * (ch.inside * bendAt(base, track, target + static_cast<int>(ch.apexDelay)) -
                            ch.entryWide * bendAt(base, track, target - 10));
    line = std::max(-usable, std::min(usable, line));
    // A lit pad close ahead draws it across, as far as the road allows passing.
    if (traffic.padWanted) {
        const int toPad = nodesAhead(ship.currentNode, traffic.padNode, track);
        if (toPad <= 40) line = std::max(-kPassShare * kRoadHalfWidth * sideLength,
                                         std::min(kPassShare * kRoadHalfWidth * sideLength, traffic.padLateral));
    }
    m.line += (line - m.line) * 0.08 * tf;

    // A ship ahead on our line that we are catching: aim beside it, on the
    // side with more road; too close to pass, lift off rather than ram it.
    const double here = lateralPlace(ship, track);
    const double passReach = kPassShare * kRoadHalfWidth * sideLength;
    double passWanted = 0.0;
    bool lift = false;
    int nearest = 1 << 30;
    for (int i = 0; i < traffic.count; ++i) {
        const ShipState& other = *traffic.ships[i];
        const int ahead = nodesAhead(ship.currentNode, other.currentNode, track);
        if (ahead < 1 || ahead > 10 || ahead >= nearest) continue;
        const bool catching = ship.speed > other.speed * 0.98f || ahead <= 3;
        if (!catching) continue;
        const double theirs = lateralPlace(other, track);
        const double gap = 0.45 * sideLength;  // the room a ship needs beside another
        if (std::fabs(m.line + m.pass - theirs) >= gap && std::fabs(here - theirs) >= gap) continue;
        nearest = ahead;
        double beside = theirs > 0 ? theirs - gap : theirs + gap;
        if (std::fabs(beside) > passReach) beside = theirs > 0 ? theirs + gap : theirs - gap;
        beside = std::max(-passReach, std::min(passReach, beside));
        passWanted = beside - m.line;
        if (ahead <= 2 && std::fabs(here - theirs) < 0.25 * sideLength && ship.speed > other.speed) lift = true;
    }
    m.pass += (passWanted - m.pass) * 0.15 * tf;

    // A slip now and then: a lift off the thrust, or a drift off the line.
    if (m.slipSteps > 0) {
        m.slipSteps -= 1;
    } else if (unit(m.random) < ch.mistakesPerLap * tf / kStepsPerLap) {
        m.slipKind = unit(m.random) < 0.5 ? 1 : 2;
        m.slipSteps = m.slipKind == 1 ? 8 + static_cast<int>(unit(m.random) * 18) : 20 + static_cast<int>(unit(m.random) * 30);
        m.slipOffset = between(m.random, -0.3, 0.3) * usable;
    }
    const bool slipping = m.slipSteps > 0;
    double off = m.line + m.pass + (slipping && m.slipKind == 2 ? m.slipOffset : 0.0);
    off = std::max(-passReach, std::min(passReach, off));
    const Vec3f aim{static_cast<float>(aimNode.position.x + sx * off), aimNode.position.y,
                    static_cast<float>(aimNode.position.z + sz * off)};

    const double allowed = base.allowedSpeedWith(ship, track, tf, ch.margin, ch.slowing, base.reach);
    ShipControls c = base.controlsFor(ship, base.headingErrorTo(ship, aim), allowed, tf);
    // Above the speed it cares to fly it coasts rather than brakes.
    if (lift || (slipping && m.slipKind == 1) || ship.speed > ch.pace * kTopSpeed) {
        c.axis[kAxisThrust1] = 0.0f;
        c.axis[kAxisThrust2] = 0.0f;
    }

    // The reaction: what it decided reaches the controls some steps later.
    const int delay = std::max(0, std::min(ch.reactionSteps, kRivalMaxDelay - 1));
    if (m.queueFill == 0)
        for (ShipControls& q : m.queued) q = c;
    m.queued[m.queueHead] = c;
    m.queueFill = std::min(m.queueFill + 1, kRivalMaxDelay);
    const ShipControls out = m.queued[(m.queueHead - delay + kRivalMaxDelay) % kRivalMaxDelay];
    m.queueHead = (m.queueHead + 1) % kRivalMaxDelay;
    return out;
}

RivalAim rivalAim(RivalLevel level) {
    switch (level) {
    case RivalLevel::Hard: return {2, 0.6};
    case RivalLevel::Normal: return {8, 1.2};
    case RivalLevel::Easy:
    default: return {20, 3.0};
    }
}

void rivalWeapons(RivalPilot& pilot, const ShipState& ship, const TrackView& track, const RivalTraffic& traffic,
                  const RivalArms& arms, ShipControls& c) {
    RivalMemory& m = pilot.memory;
    c.fire = c.mine = 0.0f;
    if (m.keyDown) {
        m.keyDown = 0;  // let go, so the next press counts
        return;
    }
    const RivalAim aim = rivalAim(pilot.character.level);
    const TrackNode& node = track.nodes[wrapNode(ship.currentNode)];
    double sx, sz, sideLength;
    sideOf(node, sx, sz, sideLength);
    const double h = (static_cast<double>(ship.heading) - 90.0) * 3.14159265358979323846 / 180.0;
    const double across = std::cos(h) * sx + std::sin(h) * sz;
    const double drift = std::max(-arms.driftShare, std::min(arms.driftShare, across)) * arms.rocketSpeed;
    const double here = lateralPlace(ship, track);

    bool linedUp = false, behind = false;
    for (int i = 0; i < traffic.count; ++i) {
        if (!traffic.open[i]) continue;
        const ShipState& other = *traffic.ships[i];
        const double theirs = lateralPlace(other, track);
        const int ahead = nodesAhead(ship.currentNode, other.currentNode, track);
        if (arms.rocket && ahead >= 1 && ahead <= 45) {
            const double dx = static_cast<double>(other.position.x) - ship.position.x;
            const double dz = static_cast<double>(other.position.z) - ship.position.z;
            const double closing = std::max(arms.rocketSpeed - other.speed, 0.3 * arms.rocketSpeed);
            const double steps = std::sqrt(dx * dx + dz * dz) / closing;
            if (steps < 0.8 * arms.rocketLifeSteps &&
                std::fabs(here + drift * steps - theirs) < aim.slack * arms.rocketReach)
                linedUp = true;
        }
        const int back = nodesAhead(other.currentNode, ship.currentNode, track);
        if (arms.mine && back >= 1 && back <= 12 && std::fabs(here - theirs) < 4.0 * arms.rocketReach) behind = true;
    }
    m.aimSteps = linedUp ? m.aimSteps + 1 : 0;
    m.dropSteps = behind ? m.dropSteps + 1 : 0;
    if (m.aimSteps > aim.waitSteps) {
        c.fire = 1.0f;
        m.aimSteps = 0;
        m.keyDown = 1;
    } else if (m.dropSteps > aim.waitSteps) {
        c.mine = 1.0f;
        m.dropSteps = 0;
        m.keyDown = 1;
    }
}
