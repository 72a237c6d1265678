// Two ships stepped side by side on the default track: each step reads and
// writes only the ship, probes and lap timer it is handed, so interleaving
// two of them gives what running each alone gives.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/sim/flight_setup.h"

namespace {

struct Runner {
    ShipState ship;
    ProbeSet probes;
    LapTimer lap;
    ShipControls controls;
};

void frame(Runner& r, const TrackView& track, int32_t now, int32_t raceStart) {
    shipPhysicsStep(r.ship, r.controls, track, 1.0);
    updateLapProgress(r.lap, r.ship, track, now, raceStart);
    placeProbeRays(r.probes, r.ship);
    collideWithTrack(r.ship, r.probes, track, 1.0);
    updateHoverHeight(r.ship, r.probes);
}

template <typename T>
bool sameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

constexpr int kFrames = 400;

TEST(ShipCopies, TwoShipsSideBySideEqualTwoRunsAlone) {
    ASSERT_EQ(flight::enterRaceWithoutWindow(GAME_DIR), "") << "build the gamedata target first";
    const TrackView track = currentTrack();

    // One ship from the start at full thrust; one a hundred nodes on, thrusting
    // and steering left, so both meet the walls and the road differently.
    Runner a;
    a.ship = shipState;
    a.probes = shipProbes;
    a.controls.axis[kAxisThrust1] = a.controls.axis[kAxisThrust2] = 1.0f;
    Runner b = a;
    b.ship.currentNode = flight::wrapNode(shipState.currentNode - 100);
    b.ship.position = trackNodes[b.ship.currentNode].position;
    b.controls.axis[kAxisSteerLeft] = 0.5f;

    const ShipState gameShip = shipState;
    const ProbeSet gameProbes = shipProbes;

    Runner aAlone = a, bAlone = b;
    for (int i = 0; i < kFrames; ++i) frame(aAlone, track, 20 * i, i == 0);
    for (int i = 0; i < kFrames; ++i) frame(bAlone, track, 20 * i, i == 0);

    Runner aSide = a, bSide = b;
    for (int i = 0; i < kFrames; ++i) {
        frame(aSide, track, 20 * i, i == 0);
        frame(bSide, track, 20 * i, i == 0);
    }

    EXPECT_TRUE(sameBytes(aSide.ship, aAlone.ship));
    EXPECT_TRUE(sameBytes(aSide.probes, aAlone.probes));
    EXPECT_TRUE(sameBytes(aSide.lap, aAlone.lap));
    EXPECT_TRUE(sameBytes(bSide.ship, bAlone.ship));
    EXPECT_TRUE(sameBytes(bSide.probes, bAlone.probes));
    EXPECT_TRUE(sameBytes(bSide.lap, bAlone.lap));

    // Not a vacuous match: both flew, apart, and landed probes on the road.
    EXPECT_GT(aAlone.ship.speed, 0.001f);
    EXPECT_NE(aAlone.ship.currentNode, bAlone.ship.currentNode);
    EXPECT_NE(aAlone.ship.heading, bAlone.ship.heading);
    EXPECT_GT(aAlone.lap.visitedCount, 10);
    EXPECT_NE(aAlone.probes.probe[0].hitHeight, 0.0f);
    EXPECT_NE(bAlone.probes.probe[0].hitHeight, 0.0f);

    // And the running game's own ship was never touched.
    EXPECT_TRUE(sameBytes(shipState, gameShip));
    EXPECT_TRUE(sameBytes(shipProbes, gameProbes));
}

}  // namespace
