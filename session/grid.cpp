/*
 * Puts ships at rest on or beside the track's centre line and tells where a ship lies relative to
 * the nodes. A grid slot becomes a distance back and a shift aside, and a walk along the nodes
 * from the start turns those into a pose. Recovery asks for the node behind the ship, then places
 * the ship on it. Node indices rise against the race, so going back means counting up.
 */
#include "session/grid.h"

#include <cmath>

#include "app/display.h"
#include "session/race.h"

namespace {

// The heading that faces along the node's forward, as the start has it.
float headingAlong(const TrackNode& node) {
    // A forward of x 0, z 1 gives 90 - 90 = 0, and x 1, z 0 gives -90.
    return static_cast<float>(std::atan2(static_cast<double>(node.forward.z), node.forward.x) * 180.0 / kGamePi -
                              90.0);
}

// Leaves position, heading and the node fields alone; the caller sets those.
void atRest(ShipState& s) {
    const ShipState fresh;
    s.velocity = fresh.velocity;
    s.pitch = s.roll = s.rollLag = 0.0f;
    s.thrust1 = s.thrust2 = s.brake = 0.0f;
    s.steerLeft = s.steerRight = s.halfSteerLeft = s.halfSteerRight = 0.0f;
    s.thrustFraction = 0.0f;
    s.enginePower = 0.0f;
    s.speed = 0.0f;
    s.hoverHeight = kRestingHover;
}

double flatDistance(const Vec3f& a, const Vec3f& b) {
    const double dx = static_cast<double>(a.x) - b.x, dz = static_cast<double>(a.z) - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

// With 8 racers the levels 0, 1 and 2 give slots 0, 4 and 7.
int playerGridSlot(int rivalLevel, int racerCount) {
    if (racerCount < 1) return 0;
    if (rivalLevel == 0) return 0;
    if (rivalLevel == 2) return racerCount - 1;
    return racerCount / 2;
}

void placeShipOnNode(ShipState& s, const TrackView& track, int node) {
    node = wrappedNode(node, track);
    const TrackNode& n = track.nodes[node];
    atRest(s);
    s.position = n.position;
    s.position.y = n.position.y + kRestingHover;
    s.heading = headingAlong(n);
    s.currentNode = node;
    // Both node fields must move with the ship, since lap progress reads them.
    s.previousNearest = node;
}

void placeShipBehindStart(ShipState& s, const TrackView& track, double back, double aside) {
    int start = track.startNode;
    if (start < 0 || start >= kNodeSlots) start = 0;
    // Walk the centre line toward higher node indices, away from the racing direction.
    int node = wrappedNode(start, track);
    double left = back;
    const int n = usableNodeCount(track);
    // At most one round, so a distance longer than the track still ends.
    for (int k = 0; k < n; ++k) {
        const int next = wrappedNode(node + 1, track);
        const double step = flatDistance(track.nodes[node].position, track.nodes[next].position);
        // Also stops on two nodes at the same place, where a step gains nothing.
        if (step >= left || !(step > 0.0)) break;
        left -= step;
        node = next;
    }
    const int next = wrappedNode(node + 1, track);
    const TrackNode& a = track.nodes[node];
    const TrackNode& b = track.nodes[next];
    const double step = flatDistance(a.position, b.position);
    // What is left as a share of this segment: 0.5 left of a step of 2 gives 0.25.
    const double t = step > 0.0 ? (left < step ? left / step : 1.0) : 0.0;
    // Must come before the position is set below, because it overwrites it; heading and node come
    // from the nearer end.
    placeShipOnNode(s, track, t < 0.5 ? node : next);
    const Vec3f p{static_cast<float>(a.position.x + (b.position.x - a.position.x) * t),
                  static_cast<float>(a.position.y + (b.position.y - a.position.y) * t),
                  static_cast<float>(a.position.z + (b.position.z - a.position.z) * t)};
    // Aside across the road: square to the road's horizontal direction.
    double fx = a.forward.x, fz = a.forward.z;
    const double len = std::sqrt(fx * fx + fz * fz);
    if (len > 0.0) {
        fx /= len;
        fz /= len;
    }
    s.position.x = static_cast<float>(p.x - fz * aside);
    s.position.z = static_cast<float>(p.z + fx * aside);
    s.position.y = p.y + kRestingHover;
}

void placeGrid(Race& race, const TrackView& track, int playerSlot) {
    const int count = race.racerCount;
    if (playerSlot < 0) playerSlot = 0;
    if (playerSlot >= count) playerSlot = count - 1;
    int slot = 0;
    for (int i = 0; i < count; ++i) {
        int mine;
        if (i == race.player) {
            mine = playerSlot;
        } else {
            // Steps over the player's slot: with 4 racers, player 0 and playerSlot 2, the slots
            // are 2, 0, 1, 3.
            if (slot == playerSlot) ++slot;
            mine = slot++;
        }
        // The front slot a ship's length behind the line; the right column half a row back.
        const double back = 2.0 * kShipScale + mine * static_cast<double>(kGridSpacing);
        const double aside = (mine % 2 == 0 ? -0.5 : 0.5) * kGridSpacing;
        Racer& r = race.racers[i];
        placeShipBehindStart(r.ship, track, back, aside);
        r.before = r.ship;
        r.gridSlot = mine;
    }
}

int nodeBehind(const ShipState& ship, const TrackView& track) {
    const int c = wrappedNode(ship.currentNode, track);
    const int ahead = wrappedNode(c - 1, track);
    // The racing direction here: toward the next lower node.
    const Vec3f& p = track.nodes[c].position;
    const Vec3f& q = track.nodes[ahead].position;
    // The sign tells the side: positive when the ship is past node c toward the next lower one,
    // negative when it is short of it and c + 1 is the node behind.
    const double along = (static_cast<double>(ship.position.x) - p.x) * (static_cast<double>(q.x) - p.x) +
                         (static_cast<double>(ship.position.z) - p.z) * (static_cast<double>(q.z) - p.z);
    return along >= 0.0 ? c : wrappedNode(c + 1, track);
}

// Height is ignored, so a ship straight above the node counts as at distance 0.
double distanceToNode(const ShipState& ship, const TrackView& track, int node) {
    return flatDistance(ship.position, track.nodes[wrappedNode(node, track)].position);
}
