/*
 * Runs the race's weapons: pads that hand out rockets and mines, the launches, the rockets'
 * flight, the mines and what a hit does to a ship. weaponsPass drives it once a step, in a fixed
 * order, over state kept in race.combat and in each racer's own combat record. A rocket is held as
 * a place on the road (node, share of the stretch, offset, height) and turned into a world point
 * by rocketPoint, so it follows the bends. Rockets and mines both end in hitRacer, whose timers
 * stepTimers counts down and combatControls turns into lost or shaken steering. The functions for
 * rivals only read the race.
 */
#include "session/weapons.h"

#include <algorithm>
#include <cmath>

#include "session/grid.h"
#include "session/race.h"
#include "ship/rivalpilot.h"
#include "ship/walls.h"

namespace {

constexpr int32_t kBurstShownMs = 600;
// Farther than this from the centre line a rocket's step is tried against the walls.
constexpr double kWallNear = 0.08;
// A ship this far above or below a pad or mine passes over it.
constexpr double kVerticalReach = 0.04;

double horizontalLength(const Vec3f& v) {
    return std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.z) * v.z);
}

// The node's side as a horizontal unit, and the rise a world unit across.
void sideUnit(const TrackNode& node, double& sx, double& sz, double& rise) {
    const double length = horizontalLength(node.side);
    // A side of (3, 1, 4) has the horizontal length 5 and gives 0.6, 0.8 and a rise of 0.2, so 2
    // units across the road climb 0.4. A side with no horizontal length falls back to the x axis,
    // level, instead of dividing by zero.
    sx = length > 0 ? node.side.x / length : 1.0;
    sz = length > 0 ? node.side.z / length : 0.0;
    rise = length > 0 ? node.side.y / length : 0.0;
}

// The racing direction at a node, horizontal and of unit length (toward lower nodes).
void roadAhead(const TrackView& track, int node, double& fx, double& fz) {
    const Vec3f& a = track.nodes[wrappedNode(node, track)].position;
    const Vec3f& b = track.nodes[wrappedNode(node - 1, track)].position;
    const double dx = static_cast<double>(b.x) - a.x, dz = static_cast<double>(b.z) - a.z;
    const double length = std::sqrt(dx * dx + dz * dz);
    // Two nodes at the same spot give the x direction, so callers still get a unit vector.
    fx = length > 0 ? dx / length : 1.0;
    fz = length > 0 ? dz / length : 0.0;
}

// The ship's nose, horizontal, as the physics step flies it.
void shipAhead(const ShipState& ship, double& fx, double& fz) {
    // Heading 90 points along +x, heading 0 along -z.
    const double h = (static_cast<double>(ship.heading) - 90.0) * 3.14159265358979323846 / 180.0;
    fx = std::cos(h);
    fz = std::sin(h);
}

// Spreads each input bit over the whole word, so neighbouring seeds, pads and laps give unlike
// results. The unsigned products wrap by definition, which makes the result the same on every
// machine. Zero comes out as zero.
uint32_t mixBits(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// The nearest a point comes to the path from a to b, squared, and where on it (0 to 1).
double sweepDistance(const Vec3f& a, const Vec3f& b, const Vec3f& p, double& t) {
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y,
                 dz = static_cast<double>(b.z) - a.z;
    const double px = static_cast<double>(p.x) - a.x, py = static_cast<double>(p.y) - a.y,
                 pz = static_cast<double>(p.z) - a.z;
    const double length = dx * dx + dy * dy + dz * dz;
    // Clamping t keeps the nearest point on the path itself. From (0,0,0) to (4,0,0) with p at
    // (5,0,1), t is 1.25, cut to 1, and the squared distance is 2. A path of no length measures
    // from a. Callers compare with a squared reach, which saves the root.
    t = length > 0 ? (px * dx + py * dy + pz * dz) / length : 0.0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double ex = px - t * dx, ey = py - t * dy, ez = pz - t * dz;
    return ex * ex + ey * ey + ez * ez;
}

// A ship's path in the step just run, flat: where it started and where it is.
// The nearest it came to p, squared, with the height apart at that moment.
double shipPassDistance(const ShipState& ship, const Vec3f& p, double& heightApart) {
    // Velocity is in units a step, so taking it off gives the step's start. Testing the whole path
    // catches a ship fast enough to jump over a pad or mine between two steps.
    const Vec3f start{ship.position.x - ship.velocity.x, ship.position.y, ship.position.z - ship.velocity.z};
    // The point is lifted to the ship's height so that the distance is purely horizontal; callers
    // test the height on its own.
    const Vec3f flatP{p.x, ship.position.y, p.z};
    double t = 0;
    const double d = sweepDistance(start, ship.position, flatP, t);
    heightApart = std::fabs(static_cast<double>(ship.position.y) - p.y);
    return d;
}

void noteBurst(RaceCombat& combat, const Vec3f& where, BurstKind kind) {
    // The oldest slot gives way: the bursts are only for the picture and the sound.
    int slot = 0;
    // The first free slot ends the search; until one turns up, slot follows the oldest burst seen
    // so far.
    for (int k = 0; k < kBurstSlots; ++k) {
        if (!combat.bursts[k].live) {
            slot = k;
            break;
        }
        if (combat.bursts[k].ageMs > combat.bursts[slot].ageMs) slot = k;
    }
    Burst& b = combat.bursts[slot];
    b.position = where;
    b.kind = kind;
    b.live = 1;
    b.ageMs = 0;
    // The serial goes up with each burst, so a slot that is used again can be told from the burst
    // it held before.
    b.serial = ++combat.burstSerial;
}

// Moves a road place on by dist world units in the racing direction.
void advanceAlong(const TrackView& track, int32_t& node, float& along, double dist) {
    const int n = usableNodeCount(track);
    double f = along;
    // From 0.5 along a stretch 2 long, a dist of 1.5 uses up the 1 that is left, moves to the next
    // node and ends at 0.25 of another stretch 2 long. The count of rounds is bounded by the
    // nodes, so a track whose nodes all coincide cannot loop for ever.
    for (int k = 0; k < n && dist > 0; ++k) {
        const Vec3f& a = track.nodes[wrappedNode(node, track)].position;
        const Vec3f& b = track.nodes[wrappedNode(node - 1, track)].position;
        const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y,
                     dz = static_cast<double>(b.z) - a.z;
        const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
        const double left = (1.0 - f) * length;
        // A stretch of no length is stepped over without dividing by it.
        if (length > 0 && dist < left) {
            f += dist / length;
            break;
        }
        dist -= left;
        node = wrappedNode(node - 1, track);
        f = 0;
    }
    along = static_cast<float>(f);
}

// With every slot live nothing is launched and rocketsFired does not count. Otherwise the ship's
// world position is turned into road coordinates, the reverse of what rocketPoint does.
void launchRocket(Race& race, int owner, const TrackView& track) {
    RaceCombat& combat = race.combat;
    Rocket* slot = nullptr;
    for (Rocket& r : combat.rockets)
        if (!r.live) {
            slot = &r;
            break;
        }
    if (!slot) return;
    const ShipState& ship = race.racers[owner].ship;
    // The ship's place on the road: along the stretch from its node to the
    // next, or from the one behind when it has not reached its node yet.
    int node = wrappedNode(ship.currentNode, track);
    double along = 0;
    // Projects the ship onto the stretch. With nodes at -10, 0 and 10 along the road and the ship
    // at -2, the first try from node 0 gives -0.2; the second starts from the node behind and
    // gives 0.8. The clamp below covers a ship that lies off both.
    for (int tries = 0; tries < 2; ++tries) {
        const Vec3f& a = track.nodes[node].position;
        const Vec3f& b = track.nodes[wrappedNode(node - 1, track)].position;
        const double dx = static_cast<double>(b.x) - a.x, dz = static_cast<double>(b.z) - a.z;
        const double length = dx * dx + dz * dz;
        along = length > 0 ? ((ship.position.x - a.x) * dx + (ship.position.z - a.z) * dz) / length : 0.0;
        if (along >= 0 || tries == 1) break;
        node = wrappedNode(node + 1, track);
    }
    along = along < 0 ? 0 : (along > 1 ? 1 : along);
    const TrackNode& here = track.nodes[node];
    const TrackNode& next = track.nodes[wrappedNode(node - 1, track)];
    const double cx = here.position.x + (next.position.x - here.position.x) * along;
    const double cy = here.position.y + (next.position.y - here.position.y) * along;
    const double cz = here.position.z + (next.position.z - here.position.z) * along;
    double sx, sz, rise;
    sideUnit(here, sx, sz, rise);
    const double lateral = (ship.position.x - cx) * sx + (ship.position.z - cz) * sz;
    double fx, fz;
    shipAhead(ship, fx, fz);
    // The part of the nose's direction that points across the road becomes sideways movement a
    // step; a nose straight along the road gives 0. The cap keeps a ship that is turned sideways
    // from sending its rocket straight into the wall.
    double drift = kRocketSpeed * (fx * sx + fz * sz);
    const double most = kRocketDriftShare * kRocketSpeed;
    drift = drift > most ? most : (drift < -most ? -most : drift);

    Rocket& r = *slot;
    // Clears what the slot's last rocket left, its age above all.
    r = Rocket();
    r.live = 1;
    r.owner = static_cast<int8_t>(owner);
    r.node = node;
    r.along = static_cast<float>(along);
    r.lateral = static_cast<float>(lateral);
    r.drift = static_cast<float>(drift);
    // Height is measured from the banked surface under the ship, the same sum rocketPoint adds
    // back, so the rocket does not jump up or down on its first step.
    r.height = static_cast<float>(ship.position.y - (cy + rise * lateral));
    // It leaves from the ship's centre: the first sweep covers the nose.
    r.before = r.position = ship.position;
    race.racers[owner].combat.rocketsFired += 1;
}

// Lays the mine behind the nose's direction at the ship's own height. Its age starts at 0, and
// layMines leaves it harmless until kMineArmMs. With no free slot nothing is dropped or counted.
void dropMine(Race& race, int owner) {
    RaceCombat& combat = race.combat;
    Mine* slot = nullptr;
    for (Mine& m : combat.mines)
        if (!m.live) {
            slot = &m;
            break;
        }
    if (!slot) return;
    const ShipState& ship = race.racers[owner].ship;
    double fx, fz;
    shipAhead(ship, fx, fz);
    Mine& m = *slot;
    m = Mine();
    m.live = 1;
    m.owner = static_cast<int8_t>(owner);
    m.position = {static_cast<float>(ship.position.x - fx * kMineBehind), ship.position.y,
                  static_cast<float>(ship.position.z - fz * kMineBehind)};
    race.racers[owner].combat.minesDropped += 1;
}

void putBackAfterKnockOut(Race& race, Racer& r, const TrackView& track) {
    if (race.rules.recovery) {
        putRacerBack(r, track);
    } else {
        placeShipOnNode(r.ship, track, nodeBehind(r.ship, track));
        // With both poses equal, a blend between them has no jump to cross.
        r.before = r.ship;
    }
    r.combat.energy = kBackEnergy;
    r.combat.immuneMs = kImmuneMs;
    // The wait for regeneration starts over, so the ship goes on with kBackEnergy until it has
    // been quiet long enough.
    r.combat.quietMs = 0;
}

// Counts down every timer of the weapons. A ship that is knocked out still runs its timers but
// gains no energy, and the step that brings knockedOutMs to 0 puts it back and reports its new
// position through note.moved.
void stepTimers(Race& race, const TrackView& track, int32_t dt, RaceStepNote& note) {
    RaceCombat& combat = race.combat;
    for (WeaponPad& p : combat.pads) p.darkMs = p.darkMs > dt ? p.darkMs - dt : 0;
    for (Burst& b : combat.bursts) {
        if (!b.live) continue;
        b.ageMs += dt;
        if (b.ageMs >= kBurstShownMs) b.live = 0;
    }
    for (int i = 0; i < race.racerCount; ++i) {
        Racer& r = race.racers[i];
        RacerCombat& c = r.combat;
        auto down = [dt](int32_t& ms) { ms = ms > dt ? ms - dt : 0; };
        down(c.immuneMs);
        down(c.wobbleMs);
        down(c.launchGapMs);
        down(c.flashMs);
        // Five whole seconds quiet before the step: the step's own time counts toward them.
        const bool regen = c.quietMs >= kRegenAfterMs;
        // The cap at twice the wait keeps the counter from growing all race. Five seconds doubled
        // is 10000, which also fits the int16_t that hitRacer copies it into.
        c.quietMs = c.quietMs + dt < 2 * kRegenAfterMs ? c.quietMs + dt : 2 * kRegenAfterMs;
        c.earlierHitMs = static_cast<int16_t>(c.earlierHitMs + dt < 2 * kRegenAfterMs ? c.earlierHitMs + dt
                                                                                       : 2 * kRegenAfterMs);
        if (c.knockedOutMs > 0) {
            down(c.knockedOutMs);
            if (c.knockedOutMs == 0) {
                putBackAfterKnockOut(race, r, track);
                note.moved[i] = r.ship.position;
            }
            continue;
        }
        if (regen && c.energy < kFullEnergy) {
            // A step of 20 ms adds a fiftieth of kRegenPerSecond, and the total stops at
            // kFullEnergy.
            const double e = c.energy + kRegenPerSecond * dt / 1000.0;
            c.energy = e > kFullEnergy ? kFullEnergy : static_cast<float>(e);
        }
    }
}

void takePads(Race& race, const TrackView& track) {
    RaceCombat& combat = race.combat;
    (void)track;
    for (int p = 0; p < kPadCount; ++p) {
        WeaponPad& pad = combat.pads[p];
        if (pad.darkMs > 0) continue;
        // The first racer over the pad takes it and darkens it for the rest, so when two arrive in
        // the same step the lower index gets it.
        for (int i = 0; i < race.racerCount; ++i) {
            Racer& r = race.racers[i];
            if (r.combat.knockedOutMs > 0) continue;
            if (!overPad(r.ship, pad)) continue;
            takePad(r.combat, combat, p, r.lap.lapCount);
            pad.darkMs = kPadDarkMs;
            break;
        }
    }
}

void launches(Race& race, const ShipControls* controls, const TrackView& track) {
    const int weapons = race.combat.weapons;
    for (int i = 0; i < race.racerCount; ++i) {
        Racer& r = race.racers[i];
        RacerCombat& c = r.combat;
        const bool fire = controls[i].fire > 0.5f, mine = controls[i].mine > 0.5f;
        const bool firePress = fire && !c.fireHeld, minePress = mine && !c.mineHeld;
        // The held state is stored before any reason to refuse. A press made while knocked out or
        // during the launch gap is therefore spent, not saved up, and holding the key launches
        // just once.
        c.fireHeld = fire;
        c.mineHeld = mine;
        if (c.knockedOutMs > 0 || r.done || c.launchGapMs > 0) continue;
        // A rocket goes first when both are pressed in one step. A fire press with no rocket to
        // launch still lets the mine press through.
        if (firePress && c.rockets > 0 && rocketsAllowed(weapons)) {
            c.rockets -= 1;
            c.launchGapMs = kLaunchGapMs;
            launchRocket(race, i, track);
        } else if (minePress && c.mines > 0 && minesAllowed(weapons)) {
            c.mines -= 1;
            c.launchGapMs = kLaunchGapMs;
            dropMine(race, i);
        }
    }
}

void flyRockets(Race& race, const TrackView& track, int32_t dt) {
    RaceCombat& combat = race.combat;
    // Speed and drift are per step of kStepMs, so a dt of 20 moves the rocket by exactly
    // kRocketSpeed along the road.
    const double dist = kRocketSpeed * dt / kStepMs;
    const double reach = static_cast<double>(kRocketReach) * kRocketReach;
    for (Rocket& k : combat.rockets) {
        if (!k.live) continue;
        const Vec3f from = k.before = k.position;
        advanceAlong(track, k.node, k.along, dist);
        k.lateral = static_cast<float>(static_cast<double>(k.lateral) + k.drift * dt / kStepMs);
        k.position = rocketPoint(track, k.node, k.along, k.lateral, k.height);
        k.ageMs += dt;
        // The first ship along its path this step, not merely the nearest.
        int struck = -1;
        // Starts above any share, as t ends at 1. Of two ships within reach at 0.3 and 0.6 of the
        // path, the one at 0.3 is struck even if the other is closer to the line.
        double first = 2.0;
        for (int i = 0; i < race.racerCount; ++i) {
            if (i == k.owner || !hittable(race.racers[i].combat)) continue;
            double t = 0;
            const double d = sweepDistance(from, k.position, race.racers[i].ship.position, t);
            if (d <= reach && t < first) {
                first = t;
                struck = i;
            }
        }
        // A wall met before the ship stops it; so does the road's edge where a style has no wall.
        // Only near the side can it reach one: the road's own course carries it.
        WallCrossing wall;
        // The step's drift is added to the offset, so a rocket that can come near the side within
        // this step is tested too.
        if (std::fabs(k.lateral) + std::fabs(k.drift) > kWallNear) wall = firstWallCrossing(track, k.node, from, k.position, 2);
        // Both shares are measured along the same step, so the smaller one came first; at equal
        // shares the ship is struck. The chain ends a rocket in one way only, with one burst and
        // at most one hit.
        if (wall.crossed && (struck < 0 || wall.share < first)) {
            noteBurst(combat, wall.point, kBurstWall);
            k.live = 0;
        } else if (struck >= 0) {
            noteBurst(combat, race.racers[struck].ship.position, kBurstRocket);
            hitRacer(race, struck, k.owner, kRocketCost);
            k.live = 0;
        } else if (std::fabs(k.lateral) >= kWallHalfWidth) {
            noteBurst(combat, k.position, kBurstWall);
            k.live = 0;
        } else if (k.ageMs >= kRocketLifeMs) {
            noteBurst(combat, k.position, kBurstRocket);
            k.live = 0;
        }
    }
}

void layMines(Race& race, int32_t dt) {
    RaceCombat& combat = race.combat;
    const double reach = static_cast<double>(kMineReach) * kMineReach;
    for (Mine& m : combat.mines) {
        if (!m.live) continue;
        // Age comes first: a mine past its life goes without a burst, and one not yet armed is
        // skipped before any ship is tried.
        m.ageMs += dt;
        if (m.ageMs >= kMineLifeMs) {
            m.live = 0;
            continue;
        }
        if (m.ageMs < kMineArmMs) continue;
        int struck = -1;
        double nearest = reach;
        for (int i = 0; i < race.racerCount; ++i) {
            // The owner is not left out here, so once armed a mine can strike the ship that
            // dropped it.
            if (!hittable(race.racers[i].combat)) continue;
            double apart = 0;
            const double d = shipPassDistance(race.racers[i].ship, m.position, apart);
            // Starting from the squared reach, each closer ship takes over, so one mine hits one
            // ship, the nearest.
            if (apart <= kVerticalReach && d <= nearest) {
                nearest = d;
                struck = i;
            }
        }
        if (struck < 0) continue;
        noteBurst(combat, m.position, kBurstMine);
        hitRacer(race, struck, m.owner, kMineCost);
        m.live = 0;
    }
}

}  // namespace

bool overPad(const ShipState& ship, const WeaponPad& pad) {
    double apart = 0;
    const double d = shipPassDistance(ship, pad.position, apart);
    return d <= static_cast<double>(kPadReach) * kPadReach && apart <= kVerticalReach;
}

// Which weapon it gives depends on the seed, the pad and the lap, not on the racer. What would go
// over kCarryMax is lost, yet the pickup still counts.
void takePad(RacerCombat& c, const RaceCombat& combat, int pad, int lap) {
    if (padGivesRockets(combat.seed, pad, lap, combat.weapons))
        c.rockets = c.rockets + kPickupRockets > kCarryMax ? kCarryMax : c.rockets + kPickupRockets;
    else
        c.mines = c.mines + kPickupMines > kCarryMax ? kCarryMax : c.mines + kPickupMines;
    c.pickups += 1;
}

// Everything out of range reads as off, so the result can index kWeaponsNames and fit an int8_t.
int weaponsChoiceOf(int value) { return value >= kWeaponsAll && value <= kWeaponsMines ? value : kWeaponsNone; }

namespace {
const char* const kWeaponsNames[4] = {"off", "all", "rockets", "mines"};  // by WeaponsChoice
}  // namespace

const char* weaponsChoiceName(int choice) { return kWeaponsNames[weaponsChoiceOf(choice)]; }

// The match is exact, case included. An unknown name gives -1, which weaponsChoiceOf turns into
// off.
int weaponsChoiceNamed(const std::string& name) {
    for (int c = kWeaponsNone; c <= kWeaponsMines; ++c)
        if (name == kWeaponsNames[c]) return c;
    return -1;
}

void placePads(RaceCombat& combat, const TrackView& track) {
    const int n = usableNodeCount(track);
    const int start = wrappedNode(track.startNode, track);
    const int quarter = n / kPadPlaces;
    for (int place = 0; place < kPadPlaces; ++place) {
        // The middle half of each quarter, so no two rows crowd one another.
        int best = wrappedNode(start - place * quarter - quarter / 2, track);
        double straightest = -2.0;
        // With a quarter of 100 nodes, place 1 tries k from 125 to 174. Counting down from the
        // start follows the racing direction.
        for (int k = place * quarter + quarter / 4; k < (place + 1) * quarter - quarter / 4; ++k) {
            const int m = wrappedNode(start - k, track);
            double ax, az, bx, bz;
            roadAhead(track, m + 8, ax, az);
            roadAhead(track, m - 8, bx, bz);
            // The product of the two unit directions, 8 nodes behind and 8 ahead, is the cosine of
            // the bend: 1 on a straight, 0 at a right angle.
            const double straight = ax * bx + az * bz;
            // The small margin keeps the first of equally straight nodes, so rounding does not
            // decide where the row goes.
            if (straight > straightest + 1e-12) {
                straightest = straight;
                best = m;
            }
        }
        const TrackNode& node = track.nodes[best];
        double sx, sz, rise;
        sideUnit(node, sx, sz, rise);
        for (int j = 0; j < kPadsPerPlace; ++j) {
            WeaponPad& pad = combat.pads[place * kPadsPerPlace + j];
            // For j of 0, 1 and 2 this gives -kPadLateral, 0 and +kPadLateral. wantPad works out
            // the same offsets for steering, so the two must change together.
            const double across = (j - 1) * static_cast<double>(kPadLateral);
            pad.node = best;
            pad.position = {static_cast<float>(node.position.x + sx * across),
                            static_cast<float>(node.position.y + rise * across),
                            static_cast<float>(node.position.z + sz * across)};
            pad.darkMs = 0;
        }
    }
    // weaponsPass places the pads only while this is 0; resetCombat clears it, so the next race
    // places them afresh.
    combat.padsPlaced = 1;
}

bool padGivesRockets(uint32_t seed, int pad, int lap, int weapons) {
    if (weapons == kWeaponsRockets) return true;
    if (weapons == kWeaponsMines) return false;
    // The choice follows from seed, pad and lap alone, so asking again gives the same answer and
    // nothing has to be stored. Each value is mixed before it joins the next, which keeps a change
    // of pad from cancelling a change of lap.
    const uint32_t h = mixBits(seed ^ mixBits(static_cast<uint32_t>(pad) * 0x9e3779b9U ^
                                              mixBits(static_cast<uint32_t>(lap) + 0x632be5abU)));
    return (h >> 7) & 1U;
}

// A knocked-out ship gets neutral controls. A wobbling one has both half-steer axes overwritten,
// while its other controls stay as given.
void combatControls(const RacerCombat& combat, ShipControls& controls) {
    if (combat.knockedOutMs > 0) {
        controls = ShipControls();
        return;
    }
    if (combat.wobbleMs <= 0) return;
    // Side to side a tenth of a second each way.
    const bool left = (combat.wobbleMs / 100) % 2 == 0;
    controls.axis[left ? kAxisHalfSteerLeft : kAxisHalfSteerRight] = 1.0f;
    controls.axis[left ? kAxisHalfSteerRight : kAxisHalfSteerLeft] = 0.0f;
}

void resetCombat(Race& race, int weapons, uint32_t seed) {
    // A new RaceCombat drops all rockets, mines, bursts and pads at once. racerCount has to be set
    // before, since only that many racers are cleared.
    race.combat = RaceCombat();
    race.combat.weapons = static_cast<int8_t>(weaponsChoiceOf(weapons));
    race.combat.seed = seed;
    for (int i = 0; i < race.racerCount; ++i) race.racers[i].combat = RacerCombat();
}

Vec3f rocketPoint(const TrackView& track, int node, double along, double lateral, double height) {
    const TrackNode& a = track.nodes[wrappedNode(node, track)];
    const TrackNode& b = track.nodes[wrappedNode(node - 1, track)];
    // The side is taken from the first node for the whole stretch. With the centre at height 1, a
    // rise of 0.1, lateral 0.5 and height 0.2, the point lies at 1 + 0.05 + 0.2 = 1.25.
    double sx, sz, rise;
    sideUnit(a, sx, sz, rise);
    const double cx = a.position.x + (b.position.x - a.position.x) * along;
    const double cy = a.position.y + (b.position.y - a.position.y) * along;
    const double cz = a.position.z + (b.position.z - a.position.z) * along;
    return {static_cast<float>(cx + sx * lateral), static_cast<float>(cy + rise * lateral + height),
            static_cast<float>(cz + sz * lateral)};
}

// Applies one hit. It does not ask whether the victim can be hit; flyRockets and layMines check
// hittable first, and a new caller has to do the same.
void hitRacer(Race& race, int victim, int owner, float cost) {
    if (victim < 0 || victim >= race.racerCount) return;
    Racer& r = race.racers[victim];
    RacerCombat& c = r.combat;
    c.energy -= cost;
    if (c.energy <= 0.0f) {
        c.energy = 0.0f;
        c.knockedOutMs = kKnockOutMs;
        c.knockouts += 1;
    }
    // Velocity and speed shrink by the same share so that they still agree; the vertical part is
    // left alone.
    r.ship.velocity.x *= kHitSpeedKept;
    r.ship.velocity.z *= kHitSpeedKept;
    r.ship.speed *= kHitSpeedKept;
    c.wobbleMs = kWobbleMs;
    c.immuneMs = kImmuneMs;
    // Must come before quietMs is cleared, or the time since the earlier hit would read 0.
    c.earlierHitMs = static_cast<int16_t>(c.quietMs);
    c.quietMs = 0;
    c.flashMs = kHitFlashMs;
    c.hitsTaken += 1;
    // A ship caught by its own mine takes the hit but earns none.
    if (owner != victim && owner >= 0 && owner < race.racerCount) race.racers[owner].combat.hitsGiven += 1;
}

// The order matters. Timers go first, so a pad that lights up in this step can be taken in it;
// pads come before launches, so a pickup can be fired at once; a new rocket then flies in the step
// it was launched. In the countdown the timers run and nothing else does.
void weaponsPass(Race& race, const ShipControls* controls, const TrackView& track, RaceStepNote& note) {
    if (race.combat.weapons == kWeaponsNone) return;
    if (!race.combat.padsPlaced) placePads(race.combat, track);
    const int32_t stepMs = note.stepMs;
    stepTimers(race, track, stepMs, note);
    if (note.countdown) return;
    takePads(race, track);
    launches(race, controls, track);
    flyRockets(race, track, stepMs);
    layMines(race, stepMs);
}

RivalArms rivalArms(const Race& race, int i) {
    RivalArms arms;
    const RacerCombat& c = race.racers[i].combat;
    arms.rocket = c.rockets > 0 && rocketsAllowed(race.combat.weapons);
    arms.mine = c.mines > 0 && minesAllowed(race.combat.weapons);
    arms.rocketSpeed = kRocketSpeed;
    arms.rocketReach = kRocketReach;
    // The life is given in steps, so 2000 ms would be 100.
    arms.rocketLifeSteps = kRocketLifeMs / kStepMs;
    arms.driftShare = kRocketDriftShare;
    return arms;
}

// Points a rival at a pad by filling traffic's pad fields. They are left untouched when it wants
// none or when the whole next row will still be dark.
void wantPad(const Race& race, int i, const TrackView& track, RivalTraffic& traffic) {
    const RaceCombat& c = race.combat;
    if (c.weapons == kWeaponsNone || !c.padsPlaced) return;
    const ShipState& ship = race.racers[i].ship;
    // An armed rival leaves the pads to those with nothing: a front pack that
    // takes every row leaves the tail of the field unarmed all race.
    // Unless what it carries has found no use for a while (rockets with
    // nobody ahead): then another pad may give it something that has.
    const RacerCombat& mine = race.racers[i].combat;
    const bool armed = (rocketsAllowed(c.weapons) && mine.rockets > 0) || (minesAllowed(c.weapons) && mine.mines > 0);
    if (armed && race.racers[i].rival.memory.holdSteps <= kRivalPatientSteps) return;
    const double here = lateralPlace(ship, track);
    int nearestRow = -1, nearestAhead = 1 << 30;
    for (int place = 0; place < kPadPlaces; ++place) {
        // The pads of a row share one node, so the first stands for all of them.
        const int ahead = nodesAhead(ship.currentNode, c.pads[place * kPadsPerPlace].node, track);
        if (ahead < nearestAhead) {
            nearestAhead = ahead;
            nearestRow = place;
        }
    }
    double best = 1e9;
    for (int j = 0; j < kPadsPerPlace && nearestRow >= 0; ++j) {
        const WeaponPad& pad = c.pads[nearestRow * kPadsPerPlace + j];
        // A pad a pack ahead just took is lit again by the time a ship behind
        // gets there: it is worth steering for if it will be.
        const double dx = static_cast<double>(pad.position.x) - ship.position.x;
        const double dz = static_cast<double>(pad.position.z) - ship.position.z;
        // Speed is in units a step: a pad 1 unit away at 0.1 a step is 10 steps or 200 ms off, so
        // one dark for 150 ms more is worth it and one dark for 300 is not. The floor keeps a
        // standing ship from dividing by zero.
        const double arrivalMs = std::sqrt(dx * dx + dz * dz) / std::max(static_cast<double>(ship.speed), 1e-4) * kStepMs;
        if (pad.darkMs > arrivalMs) continue;
        const double across = (j - 1) * static_cast<double>(kPadLateral);
        // Of the pads that will be lit, the one needing the least sideways movement wins.
        if (std::fabs(across - here) < best) {
            best = std::fabs(across - here);
            traffic.padWanted = true;
            traffic.padNode = pad.node;
            traffic.padLateral = across;
        }
    }
}

bool rocketComing(const Race& race, int i) {
    if (i < 0 || i >= race.racerCount) return false;
    const ShipState& ship = race.racers[i].ship;
    for (const Rocket& r : race.combat.rockets) {
        if (!r.live || r.owner == i) continue;
        const double dx = static_cast<double>(ship.position.x) - r.position.x;
        const double dz = static_cast<double>(ship.position.z) - r.position.z;
        const double apart = std::sqrt(dx * dx + dz * dz);
        // Behind: the ship lies ahead of the rocket along its flight.
        const double fx = static_cast<double>(r.position.x) - r.before.x, fz = static_cast<double>(r.position.z) - r.before.z;
        // A rocket that has not flown yet has before equal to position, gives 0 and is passed
        // over.
        if (fx * dx + fz * dz <= 0) continue;
        const double closing = kRocketSpeed - ship.speed;
        // 1000 / kStepMs is 50 steps, so this warns when the rocket would close the gap within a
        // second: gaining 0.02 a step, it counts from under 1 unit away. One no faster than the
        // ship never does.
        if (closing > 0 && apart < closing * (1000 / kStepMs)) return true;
    }
    return false;
}

int rocketsInFlight(const RaceCombat& combat) {
    int n = 0;
    for (const Rocket& r : combat.rockets) n += r.live ? 1 : 0;
    return n;
}

int minesLying(const RaceCombat& combat) {
    int n = 0;
    // A mine counts from the moment it is dropped, armed or not.
    for (const Mine& m : combat.mines) n += m.live ? 1 : 0;
    return n;
}
