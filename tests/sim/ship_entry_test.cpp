// Race entry's windowless part: the ship on the start node, the clock and probes.
#include <gtest/gtest.h>

#include "app/frameclock.h"
#include "app/platform_fake.h"
#include "race/enter.h"
#include "ship/ship.h"
#include "tests/game_records.h"
#include "track/track.h"

namespace {

class RaceEntry : public ::testing::Test {
protected:
    void SetUp() override {
        fakeReset();
        modelTable = ModelTable();
        resetGameRecords();
        trackInfo = TrackInfo();
        for (TrackNode& node : trackNodes) node = TrackNode();
    }
};

TEST_F(RaceEntry, ShipFacesAgainstTheStartNodesForward) {
    const struct {
        Vec3f forward;
        float heading;
    } cases[] = {
        {{0.05f, 0, 0}, -90.0f},        // along +x: the ship flies toward -x
        {{0, 0, 0.05f}, 0.0f},          // along +z
        {{-0.05f, 0, 0}, 90.00015f},    // 180 / 3.14159 makes a half turn a little over 180
        {{0, 0, 0}, -90.0f},            // no direction at all: atan2(0, 0) is 0
    };
    for (const auto& c : cases) {
        trackInfo.startNode = 300;
        trackNodes[300].position = Vec3f{1.5f, 0.25f, -2.0f};
        trackNodes[300].forward = c.forward;
        shipState.roll = 7.0f;
        shipState.velocity = Vec3f{0.01f, 0, 0};
        placeShipOnStart(shipState, currentTrack());
        placeCameraOn(gameRace.camera, shipState);
        EXPECT_NEAR(shipState.heading, c.heading, 1e-4);
        EXPECT_EQ(shipState.rollLag, 0.0f);
        EXPECT_EQ(gameRace.camera.heading, shipState.heading);
        EXPECT_EQ(shipState.roll, 0.0f);
        EXPECT_EQ(gameRace.camera.roll, 0.0f);
        EXPECT_EQ(shipState.currentNode, 300);
        EXPECT_EQ(shipState.position.y, 0.25f);
        EXPECT_EQ(gameRace.camera.position.z, -2.0f);
        EXPECT_EQ(shipState.velocity.x, 0.01f);  // motion carries over from a previous race
    }
}

TEST_F(RaceEntry, PreparationStartsTheClockAndSetsFiveProbes) {
    trackInfo.startNode = 12;
    fakeSetTicks(4321);
    prepareRaceState(gameRace);
    EXPECT_EQ(frameClock.tick, 4321);
    EXPECT_EQ(shipProbes.count, 5);
    EXPECT_EQ(shipState.currentNode, 12);
}

TEST_F(RaceEntry, StartNodeOutsideTheTableFallsBackToNodeZero) {
    trackInfo.startNode = 9000;
    trackNodes[0].position = Vec3f{3, 2, 1};
    placeShipOnStart(shipState, currentTrack());
    EXPECT_EQ(shipState.currentNode, 0);
    EXPECT_EQ(shipState.position.x, 3.0f);
}

}  // namespace
