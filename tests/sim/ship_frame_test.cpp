// One pass of the race loop on a small flat track: the steps in frame order.
#include <gtest/gtest.h>

#include "app/config.h"
#include "app/frameclock.h"
#include "race/loop.h"
#include "app/input.h"
#include "app/platform_fake.h"
#include "session/lap.h"
#include "ship/ship.h"
#include "tests/game_records.h"
#include "track/track.h"

namespace {

int addFloorModel() {
    Model model;
    // One step of floor 0.04 wide at mesh height 0, wound to face up.
    model.vertices = {{-10, 0, 0}, {-10, 0, -10}, {10, 0, -10}, {10, 0, 0}};
    ModelObject object;
    Face face;
    face.cornerCount = 4;
    const int corners[4] = {0, 3, 2, 1};
    for (int c = 0; c < 4; ++c) face.vertexIndex[c] = corners[c];
    object.faces.push_back(face);
    model.objects.push_back(object);
    modelTable.models.push_back(model);
    return static_cast<int>(modelTable.models.size()) - 1;
}

TEST(RaceFrame, OnePassRunsKeysPhysicsThenProbesCollisionHoverAndClock) {
    fakeReset();
    configVars = defaultConfig();
    modelTable = ModelTable();
    segmentStyles.clear();
    SegmentStyle style;
    style.clipModel = addFloorModel();
    style.clipScratchModel = addFloorModel();
    segmentStyles.push_back(style);
    segmentCount = 32;
    nodeCount = 512;
    for (int n = 0; n < kNodeSlots; ++n) {
        TrackNode& node = trackNodes[n];
        node = TrackNode();
        node.position = Vec3f{n * 0.01f, 0.2f, 0};
        node.forward = Vec3f{0.01f, 0, 0};
        node.side = Vec3f{0, 0, 0.1f};
        node.up = Vec3f{0, 0.1f, 0};
    }
    trackInfo = TrackInfo();
    trackInfo.startNode = 100;
    resetGameRecords();
    shipProbes.count = 5;  // probes at the ship's centre, rays from 0.006 above to 0.018 below
    for (int p = 0; p < 5; ++p) shipProbes.probe[p].direction = Vec3f{0, 1, 0};
    shipState.position = Vec3f{1.002f, 0.21f, 0};
    shipState.currentNode = 100;
    gameRace.starting = true;
    frameClock.tick = 1000;
    fakeSetTicks(1000);

    // Escape ends the race after this pass; the pass still runs to its end.
    fakeSetKey(kKeyEscape, true);
    fakeSetKey(kKeyUp, true);
    raceLoop();

    EXPECT_EQ(loopExit, 0);
    EXPECT_EQ(fakeSwapCount(), 1);
    EXPECT_EQ(fakeSleptMs(), 20);
    EXPECT_EQ(frameClock.tick, 1000);  // the clock steps before the sleep
    EXPECT_EQ(frameClock.keyGuardTick, 1150);
    // Rows 1 to 3 from the keys, then the thrust key's axis and the chain count.
    const std::string& console = fakeConsoleText();
    ASSERT_EQ(console.rfind("\x1b[1;1H", 0), 0u);
    EXPECT_NE(console.find("\n 0\n 1\n 0\n"), std::string::npos) << console;
    // Physics moved the ship along its heading (0: toward -z); the floor at 0.2 then pulled it toward 0.2015.
    EXPECT_LT(shipState.position.z, 0.0f);
    EXPECT_FLOAT_EQ(shipProbes.probe[4].hitHeight, 0.2f);
    EXPECT_NEAR(shipState.position.y, 0.21 + (0.2015 - 0.21) * 0.15, 1e-6);
    EXPECT_EQ(lapTimer.lapStartTick, 1000);
    fakeSetKey(kKeyEscape, false);
    fakeSetKey(kKeyUp, false);
}

}  // namespace
