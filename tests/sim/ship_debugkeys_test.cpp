// Debug tweak keys, the Escape guard, node stepping and the console rows.
#include <gtest/gtest.h>

#include "app/frameclock.h"
#include "app/input.h"
#include "app/platform_fake.h"
#include "ship/ship.h"
#include "tests/game_records.h"
#include "track/track.h"

namespace {

// Key presses go in through fakeSetKey and each test calls debugKeys directly, so no race loop
// runs. The tests share global records, which makes a fresh SetUp essential.
class DebugKeys : public ::testing::Test {
protected:
    void SetUp() override {
        fakeReset();
        pollInput();
        resetGameRecords();
        // 32 segments make a ring of 512 nodes, which is why node 511 is followed by node 0 below.
        segmentCount = 32;
    }
    // The Escape test leaves loopExit at 1, which would otherwise leak into later tests in the
    // same process.
    void TearDown() override { loopExit = 0; }
};

// The tick has to pass keyGuardTick, not just reach it: at 1150 the held key does nothing, at 1151
// it ends the loop. No new press is needed.
TEST_F(DebugKeys, EscapeWaitsForTheGuard) {
    fakeSetKey(kKeyEscape, true);
    frameClock.keyGuardTick = 1150;
    frameClock.tick = 1150;
    debugKeys(shipState);
    EXPECT_EQ(loopExit, 0);
    frameClock.tick = 1151;
    debugKeys(shipState);
    EXPECT_EQ(loopExit, 1);
}

// The step is 0.1 times the time factor, ten times that with Control and a tenth with Shift; both
// together give the plain 0.1 again.
TEST_F(DebugKeys, StepSizeFromControlShiftAndTimeFactor) {
    const struct {
        bool control, shift;
        double timeFactor;
        float step;
    } cases[] = {
        {false, false, 1.0, 0.1f}, {true, false, 1.0, 1.0f}, {false, true, 1.0, 0.01f},
        {true, true, 1.0, 0.1f},   {false, false, 0.5, 0.05f}, {false, false, 0.0, 0.0f},
    };
    for (const auto& c : cases) {
        debugTweak[0] = 0.0f;
        fakeSetKey(kKeyLeftCtrl, c.control);
        fakeSetKey(kKeyLeftShift, c.shift);
        fakeSetKey('f', true);
        frameClock.timeFactor = c.timeFactor;
        debugKeys(shipState);
        EXPECT_NEAR(debugTweak[0], c.step, 1e-7) << c.control << c.shift << c.timeFactor;
    }
}

TEST_F(DebugKeys, EachTweakKeyMovesItsValue) {
    const struct {
        int key;
        int value;
        float change;
    } cases[] = {
        {'s', 0, -0.1f}, {'f', 0, 0.1f}, {'w', 1, -0.1f}, {'r', 1, 0.1f}, {'e', 2, -0.1f}, {'d', 2, 0.1f},
        {'j', 3, -0.1f}, {'l', 3, 0.1f}, {'u', 4, -0.1f}, {'o', 4, 0.1f}, {'i', 5, -0.1f}, {'k', 5, 0.1f},
        {kKeyPadMinus, 6, -0.1f}, {kKeyPadPlus, 6, 0.1f},
    };
    for (const auto& c : cases) {
        for (float& value : debugTweak) value = 0.0f;
        fakeSetKey(c.key, true);
        debugKeys(shipState);
        // Without this release the next row's key would act together with this one.
        fakeSetKey(c.key, false);
        // All seven values are checked, so a key that also moves a neighbour's value fails.
        for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(debugTweak[i], i == c.value ? c.change : 0.0f) << c.key;
    }
}

// Each call moves opacity by 0.01, held within 0 to 1, and the node by one, wrapping at both ends.
TEST_F(DebugKeys, KeypadMovesOpacityWithinRangeAndStepsTheNode) {
    raceAssets.hudOpacity = 1.0f;
    shipState.currentNode = 511;
    fakeSetKey(kKeyPadPlus, true);
    debugKeys(shipState);
    EXPECT_EQ(raceAssets.hudOpacity, 1.0f);
    EXPECT_EQ(shipState.currentNode, 0);

    fakeSetKey(kKeyPadPlus, false);
    fakeSetKey(kKeyPadMinus, true);
    // Less than one step above zero, so 0.005 - 0.01 must stop at 0.
    raceAssets.hudOpacity = 0.005f;
    debugKeys(shipState);
    EXPECT_EQ(raceAssets.hudOpacity, 0.0f);
    EXPECT_EQ(shipState.currentNode, 511);

    raceAssets.hudOpacity = 0.5f;
    debugKeys(shipState);
    EXPECT_NEAR(raceAssets.hudOpacity, 0.49, 1e-7);
    EXPECT_EQ(shipState.currentNode, 510);
}

TEST_F(DebugKeys, ConsoleRowsInFourteenColumnZones) {
    const float values[7] = {0.5f, -2.0f, 1.0f, 123456.7f, 0.0f, -0.25f, 1e-9f};
    for (int i = 0; i < 7; ++i) debugTweak[i] = values[i];
    fakeConsoleText().clear();
    debugKeys(shipState);
    // The text must fit in 14 characters, because the padding count is unsigned and would wrap.
    auto zone = [](std::string text) { return text + std::string(14 - text.size(), ' '); };
    // Numbers that are not negative get a leading space. The last entry of a row is not padded.
    const std::string expected = "\x1b[1;1H" + zone(" 0.5") + zone("-2") + " 1\n" + zone(" 123456.7") + zone(" 0") +
                                 "-0.25\n" + " 1e-09\n";
    EXPECT_EQ(fakeConsoleText(), expected);
}

}  // namespace
