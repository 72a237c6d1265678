/*
 * Runs the hover bench one call at a time on a fake platform: the probe layout, a fall with the
 * springs off, and the keys that turn the camera. The bench, gravity, the clock and the exit flag
 * are globals, so the fixture gives the tests a known start. The tests then lay out the probes or
 * press keys before they step.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/frameclock.h"
#include "app/input.h"
#include "app/platform_fake.h"
#include "ship/ship.h"
#include "tests/game_records.h"
#include "testbench/testbench.h"

namespace {

class HoverBenchTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakeReset();
        inputState.keyState = platformKeyState();
        resetGameRecords();
        hoverBench.ship = ShipState();
        hoverBench.probes = freshProbes();
        // The end speed in the fall test rests on this value: 0.05 x 9.8 = 0.49.
        gravity = 9.8f;
    }
};

TEST_F(HoverBenchTest, ProbeLayout) {
    layOutHoverProbes();
    const float elevations[6] = {0, 30, 60, 0, 30, 60};
    const float azimuths[6] = {-90, -90, -90, 90, 90, 90};
    for (int i = 0; i < 12; ++i) {
        // Probes 6 to 11 repeat the angles of 0 to 5: probe 8 takes entry 2, elevation 60 and
        // azimuth -90.
        EXPECT_EQ(hoverBench.probes.probe[i].elevation, elevations[i % 6]) << i;
        EXPECT_EQ(hoverBench.probes.probe[i].azimuth, azimuths[i % 6]) << i;
        const Vec3f& d = hoverBench.probes.probe[i].direction;
        EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0, 1e-6);
        EXPECT_FLOAT_EQ(hoverBench.probes.localPosition[i][2], i < 6 ? 0.7f : -0.1f);
    }
    // Spring strength: 1 and 7 scaled by 0.5 + 0.5 sin(elevation).
    EXPECT_FLOAT_EQ(hoverBench.probes.probe[0].forceScale, 0.5f);
    EXPECT_NEAR(hoverBench.probes.probe[1].forceScale, 0.75f, 1e-6);
    // Probe 8 is in the second six, whose base is 7: 7 x (0.5 + 0.433) = 6.53.
    EXPECT_NEAR(hoverBench.probes.probe[8].forceScale, 7.0f * (0.5f + 0.5f * std::sin(60.0 * 3.14159265 / 180.0)), 1e-5);
    EXPECT_EQ(hoverBench.ship.position.y, 3.5f);
    EXPECT_EQ(hoverBench.hoverViewPitch, 22.0f);
}

TEST_F(HoverBenchTest, WithoutSpringsTheShipFalls) {
    layOutHoverProbes();
    for (int i = 0; i < 12; ++i) hoverBench.probes.probe[i].forceLevel = 0.0f;
    float previousY = hoverBench.ship.position.y;
    for (int frame = 0; frame < 60; ++frame) {
        hoverSpringStep();
        EXPECT_LT(hoverBench.ship.position.y, previousY);
        previousY = hoverBench.ship.position.y;
    }
    EXPECT_NEAR(hoverBench.ship.velocity.y, -0.49f, 1e-4);  // eased toward 0.05 x -gravity
    EXPECT_EQ(hoverBench.ship.velocity.x, 0.0f);
}

TEST_F(HoverBenchTest, KeysTurnTheCameraAndCtrlShiftCancel) {
    float yaw = 0, pitch = 0;
    fakeSetKey(kKeyRight, true);
    fakeSetKey(kKeyUp, true);
    fakeSetKey(kKeyLeftCtrl, true);
    fakeSetKey(kKeyLeftShift, true);
    fakeSetKey('f', true);
    benchKeys(yaw, pitch);
    EXPECT_FLOAT_EQ(yaw, 1.0f);  // 10 x 0.1
    EXPECT_FLOAT_EQ(pitch, -1.0f);
    EXPECT_FLOAT_EQ(debugTweak[0], 0.1f);
    EXPECT_EQ(loopExit, 0);
    fakeSetKey(kKeyEscape, true);
    // The tick now lies 100 past the guard; the earlier keys are still held.
    frameClock.tick = 1000;
    frameClock.keyGuardTick = 900;
    benchKeys(yaw, pitch);
    EXPECT_EQ(loopExit, 1);
    // The flag outlives the test, so it goes back to 0 for whatever runs next.
    loopExit = 0;
}

}  // namespace
