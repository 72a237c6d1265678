// Steady game speed: fixed 20 ms steps of game time, as many as the real time
// asks, at most five a frame, and a picture between the last two steps.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "session/steady.h"
#include "tests/sim/flight_setup.h"

namespace {

TEST(SteadyClockSteps, CarriesTheRemainderAndCapsAStall) {
    const struct {
        int32_t advance;
        int steps;
        int32_t carried;
    } frames[] = {
        {27, 1, 7}, {27, 1, 14}, {27, 2, 1}, {27, 1, 8},  // 27 ms frames: 1, 1, 2, 1
        {12, 1, 0}, {19, 0, 19}, {1, 1, 0},                 // remainders add up to whole steps
        {1000, 5, 0},                                       // a 1 s stall: five steps, the rest lost
        {40, 2, 0}, {66, 3, 6},
    };
    SteadyClock clock;
    clock.lastTick = 5000;
    int32_t now = 5000;
    for (const auto& f : frames) {
        now += f.advance;
        EXPECT_EQ(stepsDue(clock, now), f.steps) << f.advance;
        EXPECT_EQ(clock.carried, f.carried) << f.advance;
        EXPECT_EQ(clock.lastTick, now);
    }
    // A clock that goes back gives no steps and no debt.
    EXPECT_EQ(stepsDue(clock, now - 500), 0);
    EXPECT_EQ(clock.carried, 0);
}

class SteadyRace : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        previousDir_ = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
        ASSERT_EQ(flight::enterRaceWithoutWindow(GAME_DIR), "") << "build the gamedata target first";
        configVars.option[kOptionSteadyGameSpeed] = 1;
        fakeSetKey(kKeyUp, true);
        pollInput();
        fakeSetTicks(10000);
    }
    void TearDown() override {
        fakeSetKey(kKeyUp, false);
        ASSERT_EQ(chdir(previousDir_.c_str()), 0);
    }
    // One frame's steps, real time having moved on by ms.
    void frame(int32_t ms) {
        fakeAdvanceTicks(static_cast<uint32_t>(ms));
        steadyFrameSteps(gameRace);
    }

private:
    std::string previousDir_;
};

TEST_F(SteadyRace, TheFirstFrameStepsOnceAndAStallAtMostFiveTimes) {
    frame(0);  // raceStart is set: one step, and the lap clock starts
    EXPECT_EQ(gameRace.clock.gameTime, 20);
    EXPECT_FALSE(gameRace.starting);
    EXPECT_EQ(lapTimer.lapStartTick, 20);
    frame(1000);
    EXPECT_EQ(gameRace.clock.gameTime, 20 + 5 * 20);
    frame(20);
    EXPECT_EQ(gameRace.clock.gameTime, 20 + 6 * 20);
}

TEST_F(SteadyRace, TheDrawnPoseLiesBetweenTheTwoStepsAroundIt) {
    frame(0);
    for (int i = 0; i < 60; ++i) frame(20);  // under way
    frame(30);                               // one step, half of the next carried
    ASSERT_EQ(gameRace.clock.carried, 10);
    const ShipState drawn = interpolateShip(gameRace.racers[0].before, shipState, stepFraction(gameRace.clock));
    const ShipState& a = gameRace.racers[0].before;
    const ShipState& b = shipState;
    ASSERT_NE(a.position.x, b.position.x);
    auto between = [](float value, float p, float q) {
        return value >= std::min(p, q) && value <= std::max(p, q);
    };
    EXPECT_TRUE(between(drawn.position.x, a.position.x, b.position.x));
    EXPECT_TRUE(between(drawn.position.y, a.position.y, b.position.y));
    EXPECT_TRUE(between(drawn.position.z, a.position.z, b.position.z));
    const ChaseCamera eye = interpolateCamera(gameRace.cameraBefore, gameRace.camera, stepFraction(gameRace.clock));
    EXPECT_TRUE(between(eye.position.x, gameRace.cameraBefore.position.x, gameRace.camera.position.x));
    EXPECT_TRUE(between(eye.position.z, gameRace.cameraBefore.position.z, gameRace.camera.position.z));
    EXPECT_TRUE(between(drawn.heading, a.heading, b.heading));
    // Half way, to a single's rounding.
    EXPECT_NEAR(drawn.position.x, (double(a.position.x) + b.position.x) / 2, 1e-6);
    EXPECT_NEAR(drawn.position.z, (double(a.position.z) + b.position.z) / 2, 1e-6);
    // With nothing carried the picture is the step before: it trails the
    // simulation by one step, the price of drawing between two.
    frame(10);
    EXPECT_EQ(gameRace.clock.carried, 0);
    EXPECT_EQ(interpolateShip(gameRace.racers[0].before, shipState, stepFraction(gameRace.clock)).position.x, gameRace.racers[0].before.position.x);
}

TEST_F(SteadyRace, TheLapClockCountsGameTimeNotTicks) {
    frame(0);
    for (int i = 0; i < 10; ++i) frame(66);
    // 10 frames of 66 ms: 33 steps of game time, and 0.6 of one carried.
    EXPECT_EQ(gameRace.clock.gameTime, 20 + 33 * 20);
    EXPECT_EQ(raceClockNow(gameRace), 20 + 33 * 20 + 0);
    frame(7);
    EXPECT_EQ(raceClockNow(gameRace), 20 + 33 * 20 + 7);
    configVars.option[kOptionSteadyGameSpeed] = 0;
    EXPECT_EQ(raceClockNow(gameRace), static_cast<int32_t>(platformTicks()));
}

}  // namespace
