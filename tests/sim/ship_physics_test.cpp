// The physics step on a straight line of nodes, driven through the key bindings.
#include <gtest/gtest.h>

#include <cmath>

#include "app/config.h"
#include "app/frameclock.h"
#include "app/input.h"
#include "app/platform_fake.h"
#include "session/lap.h"
#include "race/loop.h"
#include "ship/ship.h"
#include "tests/game_records.h"
#include "track/track.h"
#include "tests/sim/scratch_dir.h"

namespace {

constexpr double kNodeStep = 1.0 / 128;  // exact in a single, so ties are real ties

class ShipPhysics : public ::testing::Test {
protected:
    void SetUp() override {
        fakeReset();
        configVars = defaultConfig();  // arrows steer, up thrusts (axes 4 and 5), down brakes
        pollInput();
        resetGameRecords();
        trackInfo = TrackInfo();
        segmentCount = 32;
        nodeCount = 512;
        for (int n = 0; n < kNodeSlots; ++n) {
            trackNodes[n] = TrackNode();
            trackNodes[n].position = Vec3f{static_cast<float>(n * kNodeStep), 0, 0};
            trackNodes[n].forward = Vec3f{static_cast<float>(kNodeStep), 0, 0};
        }
    }
    static Vec3f at(double node) { return Vec3f{static_cast<float>(node * kNodeStep), 0, 0}; }
    void hold(int code, bool down = true) { fakeSetKey(code, down); }
    void steps(int count) {
        for (int i = 0; i < count; ++i) raceFrameStep(gameRace);
    }
};

TEST_F(ShipPhysics, ThrustRisesByCappedStepsThenHalvesTheGap) {
    hold(kKeyUp);
    steps(21);
    EXPECT_NEAR(shipState.thrust1, 18.9, 1e-4);
    EXPECT_NEAR(shipState.thrust2, 18.9, 1e-4);
    steps(1);
    EXPECT_NEAR(shipState.thrust1, 19.45, 1e-4);
    steps(400);
    EXPECT_NEAR(shipState.thrustFraction, 1.0, 1e-6);
    // 0.0007 per frame against drag keeping 0.96: 0.0007 * 0.96 / 0.04.
    EXPECT_NEAR(shipState.speed, 0.0168, 1e-6);
    EXPECT_NEAR(shipState.speed, kShipTopSpeed, 1e-6) << "the top speed the rivals judge by";
    EXPECT_NEAR(shipState.enginePower, 2.5, 1e-5);
}

TEST_F(ShipPhysics, ThrustFallsAtHalfTheRiseRate) {
    shipState.thrust1 = shipState.thrust2 = 20.0f;
    steps(43);
    EXPECT_NEAR(shipState.thrust1, 0.65, 1e-4);
    steps(1);
    EXPECT_NEAR(shipState.thrust1, 0.325, 1e-4);
}

TEST_F(ShipPhysics, ZeroTimeFactorFreezesLevelsButTheShipStillCoasts) {
    frameClock.timeFactor = 0.0;
    hold(kKeyUp);
    hold(kKeyLeft);
    shipState.velocity = Vec3f{0.01f, 0, 0.002f};
    shipState.heading = 30.0f;
    raceFrameStep(gameRace);
    EXPECT_EQ(shipState.thrust1, 0.0f);
    EXPECT_EQ(shipState.steerLeft, 0.0f);
    EXPECT_EQ(shipState.heading, 30.0f);
    EXPECT_FLOAT_EQ(shipState.velocity.x, 0.01f);  // no thrust, no drag
    EXPECT_FLOAT_EQ(shipState.position.x, 0.01f);
    EXPECT_FLOAT_EQ(shipState.position.z, 0.002f);
}

TEST_F(ShipPhysics, SettledBrakeTakesATenthPerFrameEvenAtZeroTimeFactor) {
    hold(kKeyDown);
    shipState.brake = 45.0f;
    shipState.velocity = Vec3f{0.01f, 0, -0.02f};
    raceFrameStep(gameRace);
    EXPECT_FLOAT_EQ(shipState.brake, 45.0f);
    EXPECT_NEAR(shipState.velocity.x, 0.01 * 0.96 * 0.9, 1e-8);
    EXPECT_NEAR(shipState.velocity.z, -0.02 * 0.96 * 0.9, 1e-8);

    frameClock.timeFactor = 0.0;
    const float vx = shipState.velocity.x;
    raceFrameStep(gameRace);
    EXPECT_NEAR(shipState.velocity.x, vx * 0.9, 1e-8);
}

// Drag takes 0.04 x tf of the velocity. Up to tf 25 that is the formula; a
// longer frame stops the ship instead of reversing it and flinging it off.
TEST_F(ShipPhysics, LongFramesStopTheShipButNeverFlingIt) {
    const struct {
        double tf;
        double kept;  // share of the velocity left after drag, worked out by hand
    } cases[] = {{1, 0.96}, {10, 0.6}, {24, 0.04}, {25, 0.0}, {50, 0.0}, {125, 0.0}};
    for (const auto& c : cases) {
        SetUp();
        shipState.position = at(100);
        shipState.velocity = Vec3f{0.01f, 0, 0.002f};
        frameClock.timeFactor = c.tf;
        raceFrameStep(gameRace);  // no key held: no thrust, no brake
        EXPECT_NEAR(shipState.velocity.x, 0.01 * c.kept, 1e-7) << "tf " << c.tf;
        EXPECT_NEAR(shipState.velocity.z, 0.002 * c.kept, 1e-7) << "tf " << c.tf;
        EXPECT_NEAR(shipState.position.x, at(100).x + 0.01 * c.kept, 1e-6) << "tf " << c.tf;
    }
    // A run of stalled frames with the engines full on keeps the ship near.
    SetUp();
    hold(kKeyUp);
    shipState.position = at(100);
    for (int i = 0; i < 200; ++i) {
        frameClock.timeFactor = i % 10 == 0 ? 125.0 : 3.0;
        raceFrameStep(gameRace);
    }
    EXPECT_LT(std::fabs(shipState.speed), 0.1);
    EXPECT_LT(std::fabs(shipState.position.x), 20.0);
}

TEST_F(ShipPhysics, SteeringLevelsAndTurnRate) {
    hold(kKeyLeft);
    steps(4);  // capped at 10 per frame while the half gap is larger
    EXPECT_FLOAT_EQ(shipState.steerLeft, -40.0f);
    steps(1);
    EXPECT_FLOAT_EQ(shipState.steerLeft, -50.0f);
    steps(40);
    const float before = shipState.heading;
    raceFrameStep(gameRace);
    EXPECT_NEAR(shipState.heading, before - 1.0f, 1e-5);  // one degree per 20 ms to the left

    hold(kKeyLeft, false);
    hold('z');  // half-rate left
    steps(40);
    EXPECT_NEAR(shipState.steerLeft, 0.0, 1e-5);
    EXPECT_NEAR(shipState.halfSteerLeft, -30.0, 1e-5);
    const float h = shipState.heading;
    raceFrameStep(gameRace);
    EXPECT_NEAR(shipState.heading, h - 0.5f, 1e-5);
}

TEST_F(ShipPhysics, NearestNodeSearch) {
    struct Case {
        const char* what;
        int from;
        Vec3f at;
        int nearest;
        int previous;
    };
    const Case cases[] = {
        {"exactly on a node", 100, at(100), 100, 99},
        {"tie goes to the lower offset", 100, at(100.5), 100, 99},
        {"first candidate stays nearest", 100, at(90), 90, 0},
        {"beyond the window", 100, at(300), 110, 109},
        {"wraps below 0 with 512", 3, at(508), 508, 507},
        {"nothing within 999", 100, {5000.0f, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shipState = ShipState();
        shipState.currentNode = c.from;
        shipState.position = c.at;
        raceFrameStep(gameRace);
        EXPECT_EQ(shipState.currentNode, c.nearest);
        EXPECT_EQ(shipState.previousNearest, c.previous);
    }
}

TEST_F(ShipPhysics, AlignmentAndBankComeFromThePreviousNearestNode) {
    for (TrackNode& node : trackNodes) node.bank = 4.0f;
    trackNodes[99].bank = 10.0f;  // P when the ship sits on node 100
    shipState.currentNode = 100;
    shipState.position = trackNodes[100].position;

    // Facing along forward (+x) is heading 90; race entry faces the other way.
    const struct {
        float heading;
        double alignment;
    } cases[] = {{90.0f, 1.0}, {-90.0f, -1.0}, {0.0f, 0.0}};
    for (const auto& c : cases) {
        shipState.heading = c.heading;
        shipState.roll = shipState.pitch = 0.0f;
        shipState.currentNode = 100;
        shipState.position = trackNodes[100].position;
        shipState.velocity = Vec3f();
        raceFrameStep(gameRace);
        EXPECT_NEAR(shipState.trackAlignment, c.alignment, 1e-6);
        EXPECT_NEAR(shipState.roll, -c.alignment * 10.0 * 0.05, 1e-6);
        EXPECT_NEAR(shipState.pitch, 0.05 * c.alignment * 10.0 * 0.05, 1e-6);
    }
}

TEST_F(ShipPhysics, NodeWithoutHorizontalDirectionGivesNoNaN) {
    trackNodes[99].forward = Vec3f{0, 0.01f, 0};
    trackNodes[99].bank = 5.0f;
    shipState.currentNode = 100;
    shipState.position = trackNodes[100].position;
    raceFrameStep(gameRace);
    EXPECT_EQ(shipState.trackAlignment, 0.0f);
    EXPECT_TRUE(std::isfinite(shipState.roll));
    EXPECT_TRUE(std::isfinite(shipState.pitch));
}

TEST_F(ShipPhysics, CameraFollowHoverHeightViewOffsetsAndConsoleRow) {
    shipState.position = Vec3f{static_cast<float>(100 * kNodeStep), 0.5f, 0.0f};
    shipState.currentNode = 100;
    shipState.roll = 10.0f;
    hold(kKeyUp);
    fakeConsoleText().clear();
    raceFrameStep(gameRace);
    const ShipState& s = shipState;
    const ChaseCamera& c = gameRace.camera;
    EXPECT_NEAR(c.position.x, 0.6 * s.position.x, 1e-6);
    EXPECT_NEAR(c.position.y, 0.3, 1e-6);
    EXPECT_NEAR(c.roll, 0.45 * s.roll, 1e-6);
    // The ship's own lag eases as the camera does; the hover height follows it.
    EXPECT_EQ(s.rollLag, c.roll);
    EXPECT_NEAR(s.hoverHeight, std::fabs(c.roll) * 0.00002 + 0.0015, 1e-9);
    EXPECT_FLOAT_EQ(c.offsetY, -0.00153f);
    EXPECT_FLOAT_EQ(c.offsetZ, -0.009225f);
    EXPECT_EQ(s.position.y, 0.5f);  // height is the hover step's business
    // Row 4 is control axis 4, row 5 the chained node count.
    EXPECT_EQ(fakeConsoleText(), " 1\n 0\n");
}

TEST_F(ShipPhysics, TheRaceStepUpdatesTheLapAfterTheMoveAndClearsTheStartFlag) {
    // Exactly on node 100, so the search ends there with 99 as the candidate before.
    shipState.position = at(100);
    shipState.currentNode = 100;
    trackInfo.startNode = 101;
    gameRace.starting = true;
    lapTimer.lapCount = 4;
    fakeSetTicks(7000);
    hold(kKeyUp);
    fakeConsoleText().clear();
    raceFrameStep(gameRace);
    EXPECT_EQ(shipState.previousNearest, 99);
    // The restart cleared the laps; node 100 joined the chain as the first step's own.
    EXPECT_EQ(lapTimer.lapCount, 0);
    EXPECT_EQ(lapTimer.lapStartTick, 7000);
    EXPECT_EQ(lapTimer.visited[100], 1);
    EXPECT_FALSE(gameRace.starting);
    // Row 5 is the chained count after this step's update.
    EXPECT_EQ(fakeConsoleText(), " 1\n 1\n");
}

TEST_F(ShipPhysics, JoystickWithoutCalibrationKeepsTheShipFinite) {
    // Empty calibration items read 0; every axis half is bound and pushed fully.
    ScratchDir dir;
    ScratchDir::write("configVars.dat", "800,600,32,0,1,,,,,,,,,,,,,0,17,18,17,18,19,19,20,0,0,0\n");
    JoystickReading r;
    r.axes[0] = -1.0f;
    r.axes[1] = 1.0f;
    fakeSetJoystick(0, true, r);
    readConfig();
    ASSERT_EQ(configVars.controlMode, 1);
    ASSERT_EQ(configVars.joystickFound, 0);
    for (int frame = 0; frame < 200; ++frame) {
        r.axes[0] = frame % 2 ? -1.0f : 0.5f;
        r.axes[1] = frame % 3 ? 1.0f : -0.5f;
        fakeSetJoystick(0, true, r);
        raceFrameStep(gameRace);
        const ShipState& s = shipState;
        const float values[] = {s.position.x, s.position.y, s.position.z, s.velocity.x, s.velocity.y, s.velocity.z,
                                s.pitch, s.heading, s.roll, s.thrust1, s.thrust2, s.brake, s.steerLeft,
                                s.steerRight, s.speed, s.enginePower, s.thrustFraction};
        for (float v : values) ASSERT_TRUE(std::isfinite(v)) << "frame " << frame;
    }
    EXPECT_EQ(shipState.thrust1, 0.0f) << "no control came through";
}

}  // namespace
