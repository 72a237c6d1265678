#include <gtest/gtest.h>

#include "app/config.h"
#include "app/display.h"
#include "app/frameclock.h"
#include "race/loop.h"
#include "app/input.h"
#include "app/platform_fake.h"

namespace {

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakeReset();
        frameClock = FrameClock();
        configVars = ConfigVars();
        loopExit = 0;
        inputState = InputState();
        displayState = DisplayState();
        displayState.width = 800;
        displayState.height = 600;
    }
};

TEST_F(FrameTest, LetterboxTable) {
    const struct {
        int w, h;
        ViewportRect box;
    } cases[] = {
        {800, 600, {0, 50, 800, 500}},
        {1280, 1024, {0, 112, 1280, 800}},
        {1680, 1050, {0, 0, 1680, 1050}},
        {1280, 720, {0, -40, 1280, 800}},  // wider than 1680:1050: taller than the window
        {640, 480, {0, 40, 640, 400}},
    };
    for (const auto& c : cases) {
        ViewportRect r = letterboxRect(c.w, c.h);
        EXPECT_EQ(r.x, c.box.x);
        EXPECT_EQ(r.y, c.box.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.width, c.box.width);
        EXPECT_EQ(r.height, c.box.height) << c.w << "x" << c.h;
    }
}

TEST_F(FrameTest, TimeFactorAveragesWithWeightOneHalf) {
    double expected[] = {0.5, 0.75, 0.875, 0.9375};
    for (double e : expected) {
        fakeAdvanceTicks(20);
        tickFrameClock();
        EXPECT_DOUBLE_EQ(frameClock.timeFactor, e);
        EXPECT_EQ(frameClock.delta, 20);
    }
    frameClock.timeFactor = 1.0;
    fakeAdvanceTicks(40);
    tickFrameClock();
    EXPECT_DOUBLE_EQ(frameClock.timeFactor, 1.5);
    fakeAdvanceTicks(20);
    tickFrameClock();
    EXPECT_DOUBLE_EQ(frameClock.timeFactor, 1.25);
}

TEST_F(FrameTest, FramesPerSecondUpdatesOncePerSecond) {
    fakeSetTicks(5);
    tickFrameClock();
    EXPECT_EQ(frameClock.fps, 1);  // nextSecond was still 0
    EXPECT_EQ(frameClock.nextSecond, 1005);
    for (int i = 0; i < 50; ++i) {
        fakeAdvanceTicks(20);
        tickFrameClock();
    }
    EXPECT_EQ(frameClock.tick, 1005);
    EXPECT_EQ(frameClock.fps, 1);  // 1005 is not greater than 1005
    fakeAdvanceTicks(20);
    tickFrameClock();
    EXPECT_EQ(frameClock.fps, 51);
    EXPECT_EQ(frameClock.frameCounter, 0);
}

TEST_F(FrameTest, LoopWithoutFocusOnlyPolls) {
    fakeSetFocus(false);
    fakeOnPoll([](int polls) {
        if (polls == 5) {
            fakeSetFocus(true);
            loopExit = 1;  // the pass that regains focus runs to its end, then the loop stops
        }
    });
    raceLoop();
    fakeOnPoll(nullptr);
    EXPECT_EQ(fakeSwapCount(), 1);
    // Four passes without focus wait a little each, rather than spin; the
    // frame with focus sleeps its 20 ms.
    EXPECT_EQ(fakeSleptMs(), 4 * kUnfocusedWaitMs + 20);
    EXPECT_EQ(loopExit, 0);
    EXPECT_EQ(frameClock.keyGuardTick, frameClock.tick + 150);
}

// The frame budget: what is left of it is slept, an overrun frame sleeps not
// at all and the next budget starts where it ended; a clock that went back
// starts afresh. Frames at (ticks of their end, rate) and the sleep due.
TEST_F(FrameTest, FrameBudgetSleepsWhatIsLeft) {
    const struct {
        int32_t now;
        int rate;
        int sleep;
    } frames[] = {
        {1000, 0, 20},   // no rate: the fixed sleep, whatever the time
        {1000, 60, 0},   // the first paced frame: its budget starts here
        {1005, 60, 12},  // 16.67 - 5, rounded
        {1020, 60, 13},  // the budget ended at 1016.67 (the sleep woke late): 1033.33 - 1020
        {1050, 60, 0},   // overran 1050: no sleep, the next budget from 1050
        {1050, 60, 17},  // no work: all of it left
        {1080, 60, 3},   // 1083.33 - 1080
        {1083, 60, 17},  // 1100 - 1083
        {1116, 60, 1},   // 1116.67 - 1116 is 0.67: a millisecond
        {1133, 60, 0},   // 1133.33 - 1133 rounds to none, the grid kept
        {1140, 120, 2},  // 1133.33 + 8.33 - 1140 is 1.67
        {1000, 120, 0},  // the clock went back: afresh
        {1000, 30, 33},
    };
    FrameClock clock;
    for (const auto& f : frames) EXPECT_EQ(frameSleepMs(clock, f.now, f.rate), f.sleep) << f.now << " at " << f.rate;
    // Whole-millisecond sleeps keep the rate on average: 60 frames of 4 ms work in a second.
    clock = FrameClock();
    int32_t now = 5000;
    frameSleepMs(clock, now, 60);
    for (int i = 0; i < 60; ++i) {
        now += 4;
        now += frameSleepMs(clock, now, 60);
    }
    EXPECT_NEAR(now, 6000, 1);
}

// Pacing follows option 19 only with steady speed on, and every loop's frame
// ends with it: a race frame with no work sleeps its whole budget.
TEST_F(FrameTest, PacingNeedsSteadySpeed) {
    configVars = defaultConfig();
    configVars.option[kOptionFrameRate] = 75;
    EXPECT_EQ(pacedFrameRate(), 0);
    configVars.option[kOptionSteadyGameSpeed] = 1;
    EXPECT_EQ(pacedFrameRate(), 75);
    configVars.option[kOptionFrameRate] = 20;
    EXPECT_EQ(pacedFrameRate(), 0);
    configVars.option[kOptionFrameRate] = 100;
    fakeSetTicks(1000);
    paceFrame();  // the first: no sleep, the budget starts
    EXPECT_EQ(fakeSleptMs(), 0);
    fakeSetTicks(1003);
    paceFrame();
    EXPECT_EQ(fakeSleptMs(), 7);
    configVars = ConfigVars();
}

TEST_F(FrameTest, PointerRescaleButtonsWheelAndDeltas) {
    // Letterbox of an 800x600 window: viewport y 50, height 500.
    displayState.viewport[1] = 50;
    displayState.viewport[3] = 500;
    const struct {
        int raw, y;
    } rows[] = {{50, 0}, {300, 300}, {550, 600}};
    for (const auto& r : rows) {
        fakeSetMouse(10, r.raw, 0);
        pollInput();
        EXPECT_EQ(inputState.mouseData.y, r.y) << r.raw;
    }
    // Full window: unchanged.
    displayState.viewport[1] = 0;
    displayState.viewport[3] = 600;
    fakeSetMouse(30, 123, 1 | 4);
    pollInput();
    EXPECT_EQ(inputState.mouseData.y, 123);
    EXPECT_EQ(inputState.mouseData.x, 30);
    EXPECT_EQ(inputState.mouseData.deltaX, 20);
    EXPECT_EQ(inputState.mouseData.deltaY, 123 - 600);
    EXPECT_EQ(inputState.mouseData.buttonDown, 3);  // right beats left
    fakeSetMouse(30, 123, 1 | 2);
    pollInput();
    EXPECT_EQ(inputState.mouseData.buttonDown, 2);
    EXPECT_EQ(inputState.mouseData.deltaX, 0);

    PlatformEvent up{PlatformEventType::MouseButtonDown, 4};
    PlatformEvent down{PlatformEventType::MouseButtonDown, 5};
    fakePushEvent(up);
    fakePushEvent(up);
    pollInput();
    EXPECT_EQ(inputState.mouseData.scrollUp, 1);
    EXPECT_EQ(inputState.mouseData.scrollDown, 0);
    fakePushEvent(down);
    pollInput();
    EXPECT_EQ(inputState.mouseData.scrollUp, 0);
    EXPECT_EQ(inputState.mouseData.scrollDown, 1);
    pollInput();
    EXPECT_EQ(inputState.mouseData.scrollDown, 0);
    fakeSetKey(kKeyEscape, true);
    EXPECT_TRUE(keyDown(kKeyEscape));
}

// A control source writes into this frame's copy of the keys: the race sees
// its keys, the keyboard's other keys pass through, the keyboard is untouched.
TEST_F(FrameTest, ControlKeySourceSetsKeysInTheSnapshotOnly) {
    configVars = defaultConfig();
    configVars.controlMode = 0;
    const int up = bindingKeyCode(configVars.binding[4]);
    ASSERT_EQ(up, kKeyUp);
    fakeSetKey(kKeyEscape, true);
    fakeSetKey(kKeyLeft, true);
    setControlKeySource([](uint8_t* keys, int count) {
        ASSERT_GE(count, 512);
        keys[kKeyUp] = 1;
        keys[kKeyLeft] = 0;
    });
    pollInput();
    setControlKeySource(nullptr);
    EXPECT_TRUE(keyDown(kKeyUp));
    EXPECT_EQ(controlAxis(4), 1.0f);
    EXPECT_FALSE(keyDown(kKeyLeft));
    EXPECT_EQ(controlAxis(0), 0.0f);
    EXPECT_TRUE(keyDown(kKeyEscape));
    EXPECT_EQ(platformKeyState()[kKeyUp], 0);
    EXPECT_EQ(platformKeyState()[kKeyLeft], 1);
    pollInput();  // the keyboard alone again
    EXPECT_FALSE(keyDown(kKeyUp));
    EXPECT_TRUE(keyDown(kKeyLeft));
}

TEST_F(FrameTest, ClosingTheWindowEndsTheProcessWithStatusOne) {
    EXPECT_EXIT(
        {
            fakePushEvent(PlatformEvent{PlatformEventType::Quit, 0});
            pollInput();
        },
        ::testing::ExitedWithCode(1), "");
}

// SDL's key array ends at its last key code (323 in SDL 1.2). pollInput takes
// the length the platform gives with its array; codes past it read as up
// instead of reading past the array, and a control source's full-size copy
// holds only the platform's keys until the source sets its own.
TEST_F(FrameTest, KeysPastThePlatformsArrayReadAsUp) {
    fakeSetKeyCount(323);
    fakeSetKey(300, true);
    fakeSetKey(400, true);  // past the length the platform gave: never to be read
    pollInput();
    EXPECT_EQ(inputState.keyCount, 323);
    EXPECT_TRUE(keyDown(300));
    EXPECT_FALSE(keyDown(400));

    setControlKeySource([](uint8_t* keys, int count) {
        ASSERT_EQ(count, 512);
        EXPECT_EQ(keys[300], 1);
        EXPECT_EQ(keys[400], 0) << "copied from past the platform's array";
        keys[450] = 1;
    });
    pollInput();
    setControlKeySource(nullptr);
    EXPECT_TRUE(keyDown(300));
    EXPECT_FALSE(keyDown(400));
    EXPECT_TRUE(keyDown(450));

    fakeSetKeyCount(kKeyStateSize);  // the whole array again
    pollInput();
    EXPECT_EQ(inputState.keyCount, kKeyStateSize);
    EXPECT_TRUE(keyDown(400));
}

}  // namespace
