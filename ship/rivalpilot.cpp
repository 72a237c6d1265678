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
// Nodes behind a ship may be for a long-carried mine to be dropped for it.
constexpr int kRivalMineBehindNodes = 90;
// Nodes ahead a lit pad starts to draw a rival across.
constexpr int kPadSightNodes = 80;
// A bend whose road runs this many world units per degree or fewer counts fully.
constexpr double kFullBend = 0.03;
constexpr double kTopSpeed = kShipTopSpeed;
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

// Levels differ in judgement and care, never in the ship. A rival of care d
// takes bends at 0.70 - d of the turn-limited speed and the straights at
// 1 - d of top speed: together they cost about the same share of a lap on a
// track of bends as on one of straights (d = 0.1 is about 10.5%), where
// either alone would not. The autopilot flies at care 0.
struct LevelBand {
    double fast, slow;       // care of the field's quickest and slowest pilots
    int reaction;            // steps, one more for some
    double slipsLow, slipsHigh;
};
// A little more of the care on the straights than in bends: a slow pilot's
// reaction and slips cost it more in bends.
constexpr double kMarginTilt = 0.92, kPaceTilt = 1.08;
constexpr LevelBand kHardBand{-0.004, 0.036, 0, 0.0, 0.5};
constexpr LevelBand kNormalBand{0.040, 0.081, 1, 0.5, 1.5};
constexpr LevelBand kEasyBand{0.089, 0.112, 1, 1.0, 3.0};
// A bend taken nearer the inside is a shorter road; its pilot takes it with
// this much less margin per share of the inside, so the line changes the
// lap by well under 1% (an outside line the other way, as its wider radius allows).
constexpr double kLineMargin = 0.04;
// A late apex gains less than the inside line it ends on.
constexpr double kLateApexShare = 0.5;
// A step of reaction costs about as much as this much more margin gains.
constexpr double kReactionCare = 0.003;


// Traffic, in world units: ships touch at 0.0096 apart (two hull radii).
constexpr double kLaneGap = 0.024;      // centre to centre across the road: a hull's width of air between
constexpr double kPassGap = 0.032;      // the same, aimed for when passing: steering lags the aim
constexpr double kAlongside = 0.024;    // nearer than this along the road is beside us
constexpr double kCloseAhead = 0.05;    // ahead and nearer than this always counts
constexpr double kForesightSteps = 90;  // a ship we would reach within this many steps counts: moving across takes that long
constexpr double kLiftSteps = 20;       // in its lane and this near in steps: off the thrust
constexpr double kBrakeAhead = 0.03;    // in its lane, closing, and this near: brake
constexpr double kPressGain = 1.5;
constexpr int kTrafficNodesAhead = 20;
constexpr int kTrafficNodesBehind = 2;

// The racing direction at a node (toward the next lower index), flat, unit length.
void racingDirection(const TrackView& track, int node, double& x, double& z) {
    const Vec3f& p = track.nodes[wrapNode(node)].position;
    const Vec3f& q = track.nodes[wrapNode(node - 1)].position;
    x = double(q.x) - p.x;
    z = double(q.z) - p.z;
    const double length = std::sqrt(x * x + z * z);
    if (length > 0) {
        x /= length;
        z /= length;
    } else {
        x = 1.0;
        z = 0.0;
    }
}

// The places across the road still open: the road's reach less a lane
// around each ship to avoid, and all of the far side of a ship beside us.
class TrafficRoom {
public:
    explicit TrafficRoom(double reach) : reach_(reach) {}
    void avoid(double theirs) { add(theirs - kPassGap, theirs + kPassGap); }
    void keepSide(double theirs, bool above) {
        if (above)
            add(-1e9, theirs + kPassGap);
        else
            add(theirs - kPassGap, 1e9);
    }
    // Wanted if it is open; otherwise the open place nearest from, where we
    // are heading now; from itself when nothing is open.
    double nearestFree(double wanted, double from) const {
        wanted = clamp(wanted);
        if (open(wanted)) return wanted;
        double best = clamp(from), bestDistance = 1e9;
        auto consider = [&](double x) {
            x = clamp(x);
            if (open(x) && std::fabs(x - from) < bestDistance) {
                bestDistance = std::fabs(x - from);
                best = x;
            }
        };
        consider(from);
        consider(-reach_);
        consider(reach_);
        for (int i = 0; i < count_; ++i) {
            consider(low_[i] - 1e-6);
            consider(high_[i] + 1e-6);
        }
        return best;
    }

private:
    static constexpr int kMost = 2 * kRivalTrafficSlots;
    double reach_;
    double low_[kMost] = {}, high_[kMost] = {};
    int count_ = 0;
    void add(double low, double high) {
        if (count_ < kMost) {
            low_[count_] = low;
            high_[count_] = high;
            ++count_;
        }
    }
    double clamp(double x) const { return std::max(-reach_, std::min(reach_, x)); }
    bool open(double x) const {
        for (int i = 0; i < count_; ++i)
            if (x > low_[i] && x < high_[i]) return false;
        return true;
    }
};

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

RivalCharacter rivalCharacter(uint32_t seed, RivalLevel level, int number) {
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
    const LevelBand& band =
        level == RivalLevel::Hard ? kHardBand : (level == RivalLevel::Normal ? kNormalBand : kEasyBand);
    // Rivals 1, 4, 7 are the field's quick third, 2 and 5 its middle, 3 and 6
    // its slow third: the seed places each within its third, so any field of
    // two or more is spread and its quickest stays inside the level's band.
    const int third = ((number - 1) % 3 + 3) % 3;
    const double place = (third + 0.15 + 0.7 * unit(r)) / 3.0;
    c.reactionSteps = band.reaction + (unit(r) < 0.5 ? 0 : 1);
    const double care = band.fast + (band.slow - band.fast) * place;
    // A slower reaction costs time in bends only: it is paid back in margin.
    c.margin = 0.70 - kMarginTilt * care - kLineMargin * c.inside * (c.apexDelay > 0 ? kLateApexShare : 1.0) +
               kReactionCare * (c.reactionSteps - band.reaction);
    c.pace = std::min(1.0, 1.0 - kPaceTilt * care);
    c.slowing = between(r, 0.019, 0.022);
    c.mistakesPerLap = between(r, band.slipsLow, band.slipsHigh);
    return c;
}

RivalPilot makeRivalPilot(uint32_t seed, RivalLevel level, int number) {
    RivalPilot p;
    p.flies = true;
    p.number = number;
    p.seed = seed;
    p.character = rivalCharacter(seed, level, number);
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
        if (toPad <= kPadSightNodes) line = std::max(-kPassShare * kRoadHalfWidth * sideLength,
                                         std::min(kPassShare * kRoadHalfWidth * sideLength, traffic.padLateral));
    }
    m.line += (line - m.line) * 0.08 * tf;

    // A slip now and then: a lift off the thrust, or a drift off the line.
    if (m.slipSteps > 0) {
        m.slipSteps -= 1;
    } else if (unit(m.random) < ch.mistakesPerLap * tf / kStepsPerLap) {
        m.slipKind = unit(m.random) < 0.5 ? 1 : 2;
        m.slipSteps = m.slipKind == 1 ? 8 + static_cast<int>(unit(m.random) * 18) : 20 + static_cast<int>(unit(m.random) * 30);
        m.slipOffset = between(m.random, -0.3, 0.3) * usable;
    }
    const bool drifting = m.slipSteps > 0 && m.slipKind == 2;

    // The ships around: keep a lane's width from any ship alongside or ahead
    // that we would meet, taking the nearest free place across the road to
    // where we are heading; with no room, hold back behind it.
    const double here = lateralPlace(ship, track);
    const double passReach = kPassShare * kRoadHalfWidth * sideLength;
    const double wanted = m.line + (drifting ? m.slipOffset : 0.0);
    TrafficRoom room(passReach);
    bool lift = false, brake = false, pressed = false;
    double fx, fz;
    racingDirection(track, ship.currentNode, fx, fz);
    const int count = std::max(1, std::min(track.nodeCount, kNodeSlots));
    for (int i = 0; i < traffic.count; ++i) {
        const ShipState& other = *traffic.ships[i];
        const int ahead = nodesAhead(ship.currentNode, other.currentNode, track);
        if (ahead > kTrafficNodesAhead && ahead < count - kTrafficNodesBehind) continue;
        const double along = (double(other.position.x) - ship.position.x) * fx +
                             (double(other.position.z) - ship.position.z) * fz;
        const double closing = double(ship.speed) - other.speed;  // per step, positive when we gain
        const double theirs = lateralPlace(other, track);
        if (std::fabs(along) < kAlongside) {
            // Beside us: stay on our side of it.
            room.keepSide(theirs, here > theirs);
            pressed = pressed || std::fabs(here - theirs) < kLaneGap;
        } else if (along > 0 && (along < kCloseAhead || along < kCloseAhead + kForesightSteps * closing)) {
            // Ahead and near, or one we will reach soon: beside it, either side.
            room.avoid(theirs);
            const bool inItsLane = std::fabs(here - theirs) < kLaneGap;
            if (inItsLane && closing > 0 && along < kCloseAhead + kLiftSteps * closing) lift = true;
            if (inItsLane && closing > 0 && along < kBrakeAhead) brake = true;
        }
    }
    const double aimAt = room.nearestFree(wanted, m.line + m.pass);
    m.pass += ((aimAt - m.line) - m.pass) * 0.15 * tf;
    // A ship pressing beside us: the aim goes past the free place, since
    // steering for a point that far ahead moves the ship across only slowly.
    const double press = pressed ? kPressGain * (aimAt - here) : 0.0;

    const bool slipping = m.slipSteps > 0;
    double off = m.line + m.pass + press;
    off = std::max(-passReach, std::min(passReach, off));
    const Vec3f aim{static_cast<float>(aimNode.position.x + sx * off), aimNode.position.y,
                    static_cast<float>(aimNode.position.z + sz * off)};

    const double allowed = base.allowedSpeedWith(ship, track, tf, ch.margin, ch.slowing, base.reach);
    ShipControls c = base.controlsFor(ship, base.headingErrorTo(ship, aim), allowed, tf);
    // Above the speed it cares to fly it coasts rather than brakes.
    if (lift || brake || (slipping && m.slipKind == 1) || ship.speed > ch.pace * kTopSpeed) {
        c.axis[kAxisThrust1] = 0.0f;
        c.axis[kAxisThrust2] = 0.0f;
    }
    if (brake) c.axis[kAxisBrake] = 1.0f;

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

    // Carrying and not using it, it grows less choosy: a rival that waits for
    // the perfect shot all race never takes one.
    m.holdSteps = arms.rocket || arms.mine ? m.holdSteps + 1 : 0;
    const double slack = aim.slack * (1.0 + std::min(2.0, static_cast<double>(m.holdSteps) / kRivalPatientSteps));
    bool linedUp = false, behind = false;
    for (int i = 0; i < traffic.count; ++i) {
        if (!traffic.open[i]) continue;
        const ShipState& other = *traffic.ships[i];
        const double theirs = lateralPlace(other, track);
        const int ahead = nodesAhead(ship.currentNode, other.currentNode, track);
        if (arms.rocket && ahead >= 1 && ahead <= (m.holdSteps > kRivalPatientSteps ? 90 : 45)) {
            const double dx = static_cast<double>(other.position.x) - ship.position.x;
            const double dz = static_cast<double>(other.position.z) - ship.position.z;
            const double closing = std::max(arms.rocketSpeed - other.speed, 0.3 * arms.rocketSpeed);
            const double steps = std::sqrt(dx * dx + dz * dz) / closing;
            if (steps < 0.8 * arms.rocketLifeSteps &&
                std::fabs(here + drift * steps - theirs) < slack * arms.rocketReach)
                linedUp = true;
        }
        const int back = nodesAhead(other.currentNode, ship.currentNode, track);
        if (arms.mine && back >= 1 && back <= 12 && std::fabs(here - theirs) < 4.0 * arms.rocketReach) behind = true;
        // Long carried, a mine is dropped on the line for a ship not far
        // behind that may be hit now: one left for the far tail of the field
        // would find whoever comes by, however often hit already. Only much
        // later (a last ship has nobody near behind) for whoever comes next.
        if (arms.mine && m.holdSteps > kRivalPatientSteps && back >= 1 &&
            (back <= kRivalMineBehindNodes || m.holdSteps > 3 * kRivalPatientSteps))
            behind = true;
    }
    m.aimSteps = linedUp ? m.aimSteps + 1 : 0;
    m.dropSteps = behind ? m.dropSteps + 1 : 0;
    if (m.aimSteps > aim.waitSteps) {
        c.fire = 1.0f;
        m.aimSteps = 0;
        m.holdSteps = 0;
        m.keyDown = 1;
    } else if (m.dropSteps > aim.waitSteps) {
        c.mine = 1.0f;
        m.dropSteps = 0;
        m.holdSteps = 0;
        m.keyDown = 1;
    }
}
