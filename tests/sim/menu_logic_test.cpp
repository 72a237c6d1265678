// Main menu: navigation with its repeat delay, the state changes, the tweak
// keys and read-out, the loop's frame pattern and the gear scene's animation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/display.h"
#include "app/frameclock.h"
#include "app/input.h"
#include "app/platform_fake.h"
#include "menu/menu.h"
#include "ship/ship.h"
#include "tests/game_records.h"

extern int enterRaceStubCalls;
extern std::string enterRaceStubTrack;
extern int renderMenuStubCalls;

namespace {

class MenuLogic : public ::testing::Test {
protected:
    void SetUp() override {
        fakeReset();
        pollInput();
        resetGameRecords();
        mainMenu = MenuState();
        displayState = DisplayState();
        enterRaceStubCalls = 0;
        renderMenuStubCalls = 0;
        fakeSetTicks(1000);
    }
    void TearDown() override {
        loopExit = 0;
        fakeOnPoll(nullptr);
    }
    // Holds `key` for one frame at the current tick, then lets go.
    void press(int key) {
        fakeSetKey(key, true);
        menuLogic();
        fakeSetKey(key, false);
    }
};

TEST_F(MenuLogic, HeldArrowMovesOnceEvery125Ms) {
    mainMenu.menuState = kMenuStats;
    fakeSetKey(kKeyDown, true);
    menuLogic();
    EXPECT_EQ(mainMenu.selection, 1);
    EXPECT_EQ(mainMenu.repeatTick, 1125);
    // Frames inside the delay, up to and including the repeat tick, do nothing.
    for (int t : {1020, 1100, 1125}) {
        fakeSetTicks(static_cast<uint32_t>(t));
        menuLogic();
        EXPECT_EQ(mainMenu.selection, 1) << t;
    }
    fakeSetTicks(1126);
    menuLogic();
    EXPECT_EQ(mainMenu.selection, 2);
    EXPECT_EQ(mainMenu.repeatTick, 1251);
}

TEST_F(MenuLogic, BothArrowsCancelButStillStartTheDelay) {
    mainMenu.menuState = kMenuGearList;
    fakeSetKey(kKeyDown, true);
    fakeSetKey(kKeyUp, true);
    menuLogic();
    EXPECT_EQ(mainMenu.selection, 0);
    EXPECT_EQ(mainMenu.repeatTick, 1125);
}

TEST_F(MenuLogic, SelectionWrapsOverEachList) {
    const struct {
        int32_t state;
        int start;
        int key;
        int expected;
    } cases[] = {
        {kMenuStats, 0, kKeyUp, 4},       {kMenuStats, 4, kKeyDown, 0},     {kMenuStats, 2, kKeyDown, 3},
        {kMenuGearList, 0, kKeyUp, 2},    {kMenuGearList, 2, kKeyDown, 0},  {kMenuGearList, 1, kKeyUp, 0},
    };
    for (const auto& c : cases) {
        mainMenu = MenuState();
        mainMenu.menuState = c.state;
        mainMenu.selection = c.start;
        press(c.key);
        EXPECT_EQ(mainMenu.selection, c.expected) << c.state << " from " << c.start;
        fakeAdvanceTicks(200);
    }
}

TEST_F(MenuLogic, ReturnOnTheStatisticsScreen) {
    // Entry 0 runs the race and comes back to the full window.
    mainMenu.menuState = kMenuStats;
    displayState.viewportMode = 1;
    press(kKeyReturn);
    EXPECT_EQ(enterRaceStubCalls, 1);
    EXPECT_EQ(enterRaceStubTrack, "data\\tracks\\0.trk");  // the default choice
    EXPECT_EQ(displayState.viewportMode, 0);
    EXPECT_EQ(mainMenu.repeatTick, 0);  // Return sets no delay here
    EXPECT_EQ(loopExit, 0);
    // Entries 1 to 3 start no race; 1 and 2 stay on this screen (the track
    // and pilot choices have tests of their own), 3 opens the options screen.
    for (int entry = 1; entry <= 3; ++entry) {
        fakeSetTicks(static_cast<uint32_t>(1000 + 200 * entry));
        mainMenu.selection = entry;
        press(kKeyReturn);
        menuLogic();  // let go
        mainMenu.editingName = 0;
        EXPECT_EQ(enterRaceStubCalls, 1);
        EXPECT_EQ(loopExit, 0);
        EXPECT_EQ(mainMenu.menuState, entry == kStatsOptions ? kMenuOptions : kMenuStats);
        mainMenu.menuState = kMenuStats;
    }
    // Entry 4 ends the menu.
    fakeSetTicks(2000);
    mainMenu.selection = 4;
    press(kKeyReturn);
    EXPECT_EQ(loopExit, 1);
    EXPECT_EQ(enterRaceStubCalls, 1);
}

// The race comes back with Return still held from its results: nothing
// starts until Return is let go and pressed again. So with Escape held from
// the options screen.
TEST_F(MenuLogic, AKeyHeldWhenTheMenuComesBackActsOnlyOnAFreshPress) {
    mainMenu.menuState = kMenuStats;
    fakeSetKey(kKeyReturn, true);
    menuLogic();
    ASSERT_EQ(enterRaceStubCalls, 1);
    for (uint32_t t = 1020; t <= 1200; t += 20) {  // held on for 150 ms and more
        fakeSetTicks(t);
        menuLogic();
    }
    EXPECT_EQ(enterRaceStubCalls, 1) << "the held Return started another race";
    fakeSetKey(kKeyReturn, false);
    fakeSetTicks(1220);
    menuLogic();
    fakeSetKey(kKeyReturn, true);
    fakeSetTicks(1240);
    menuLogic();
    EXPECT_EQ(enterRaceStubCalls, 2) << "a fresh press starts the race";
    fakeSetKey(kKeyReturn, false);
    fakeSetTicks(1260);
    menuLogic();

    // Down on the statistics screen, held from the options screen: it does not move.
    fakeSetTicks(1400);
    mainMenu.selection = kStatsOptions;
    press(kKeyReturn);
    ASSERT_EQ(mainMenu.menuState, kMenuOptions);
    fakeSetTicks(1600);
    fakeSetKey(kKeyEscape, true);
    fakeSetKey(kKeyDown, true);
    menuLogic();
    ASSERT_EQ(mainMenu.menuState, kMenuStats);
    for (uint32_t t = 1620; t <= 2000; t += 20) {
        fakeSetTicks(t);
        menuLogic();
    }
    EXPECT_EQ(mainMenu.selection, kStatsOptions);
}

TEST_F(MenuLogic, ReturnAndArrowOnTheSameFrameActOnTheNewEntry) {
    mainMenu.menuState = kMenuStats;
    mainMenu.selection = 3;
    fakeSetKey(kKeyDown, true);
    press(kKeyReturn);
    EXPECT_EQ(mainMenu.selection, 4);
    EXPECT_EQ(loopExit, 1);
}

TEST_F(MenuLogic, GearListEntriesLeaveForTheirStates) {
    const struct {
        int entry;
        int32_t state;
    } cases[] = {{0, kMenuGearShip}, {1, kMenuGearOther}};
    for (const auto& c : cases) {
        mainMenu = MenuState();
        mainMenu.menuState = kMenuGearList;
        mainMenu.selection = c.entry;
        mainMenu.viewProgress = 0.7f;
        for (int i = 0; i < 6; ++i) mainMenu.viewPose[i] = static_cast<float>(i + 1);
        press(kKeyReturn);
        EXPECT_EQ(mainMenu.menuState, c.state);
        EXPECT_EQ(mainMenu.visitedSubmenu, 1);
        EXPECT_EQ(mainMenu.repeatTick, static_cast<int32_t>(platformTicks()) + 125);
        // The camera leaves from the pose the press found.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(mainMenu.viewStart[i], static_cast<float>(i + 1));
        // Only the ship view restarts its approach, and the same step moves it
        // one frame on (a quarter of the way, capped at 0.025).
        EXPECT_FLOAT_EQ(mainMenu.viewProgress, c.state == kMenuGearShip ? 0.025f : 0.7f);
        fakeAdvanceTicks(200);
    }
}

TEST_F(MenuLogic, EscapeLeavesTheShipViewOnly) {
    mainMenu.menuState = kMenuGearShip;
    mainMenu.visitedSubmenu = 1;
    mainMenu.introProgress = 1.0f;
    mainMenu.selection = 0;
    for (int i = 0; i < 6; ++i) mainMenu.viewPose[i] = 2.5f * i;
    press(kKeyEscape);
    EXPECT_EQ(mainMenu.menuState, kMenuGearList);
    EXPECT_EQ(mainMenu.repeatTick, 1125);
    // Restarted, then one frame of the quick approach the list has once visited.
    EXPECT_FLOAT_EQ(mainMenu.introProgress, 0.025f);
    EXPECT_EQ(mainMenu.selection, 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(mainMenu.viewStart[i], 2.5f * i);

    // Escape in the list, in state 12 and on the statistics screen changes nothing.
    for (int32_t state : {kMenuGearList, kMenuGearOther, kMenuStats}) {
        fakeAdvanceTicks(200);
        mainMenu.menuState = state;
        press(kKeyEscape);
        EXPECT_EQ(mainMenu.menuState, state);
        EXPECT_EQ(loopExit, 0);
    }
    // Return in the ship view and in state 12 does nothing either.
    for (int32_t state : {kMenuGearShip, kMenuGearOther}) {
        fakeAdvanceTicks(200);
        mainMenu.menuState = state;
        press(kKeyReturn);
        EXPECT_EQ(mainMenu.menuState, state);
    }
}

TEST_F(MenuLogic, KeysWaitForTheRepeatTick) {
    mainMenu.menuState = kMenuGearShip;
    mainMenu.repeatTick = 1000;  // not yet passed: the gate is repeatTick < now
    press(kKeyEscape);
    EXPECT_EQ(mainMenu.menuState, kMenuGearShip);
    fakeSetTicks(1001);
    press(kKeyEscape);
    EXPECT_EQ(mainMenu.menuState, kMenuGearList);
}

TEST_F(MenuLogic, ThirdGearEntryEndsTheProgram) {
    mainMenu.menuState = kMenuGearList;
    mainMenu.selection = 2;
    fakeSetKey(kKeyReturn, true);
    EXPECT_EXIT(menuLogic(), ::testing::ExitedWithCode(1), "");
}

TEST_F(MenuLogic, TweakKeysAndConsoleRows) {
    mainMenu.menuState = kMenuGearOther;
    // Control makes one frame of f add 1.0 x timeFactor.
    fakeSetKey(kKeyLeftCtrl, true);
    fakeSetKey('f', true);
    frameClock.timeFactor = 1.5;
    menuLogic();
    EXPECT_NEAR(debugTweak[0], 1.5f, 1e-6);
    fakeSetKey(kKeyLeftCtrl, false);
    fakeSetKey('f', false);

    const struct {
        int key;
        int value;
        float change;
    } cases[] = {{'s', 0, -0.1f}, {'w', 1, -0.1f}, {'r', 1, 0.1f},          {'e', 2, -0.1f},
                 {'d', 2, 0.1f},  {'j', 3, -0.1f}, {'l', 3, 0.1f},          {'u', 4, -0.1f},
                 {'o', 4, 0.1f},  {'i', 5, -0.1f}, {'k', 5, 0.1f},          {kKeyPadMinus, 6, -0.1f},
                 {kKeyPadPlus, 6, 0.1f}};
    frameClock.timeFactor = 1.0;
    for (const auto& c : cases) {
        const float before = debugTweak[c.value];
        press(c.key);
        EXPECT_NEAR(debugTweak[c.value] - before, c.change, 1e-6) << c.key;
    }

    for (float& value : debugTweak) value = 0.0f;
    debugTweak[0] = 0.5f;
    debugTweak[3] = -2.0f;
    debugTweak[6] = 1.0f;
    fakeConsoleText().clear();
    menuLogic();
    EXPECT_EQ(fakeConsoleText(),
              "\x1b[1;1H 0.5\n\x1b[2;1H 0\n\x1b[3;1H 0\n"
              "\x1b[1;21H-2\n\x1b[2;21H 0\n\x1b[3;21H 0\n\x1b[5;1H 1\n");
}

// The loop: focus-less passes only poll; a pass that ends the menu still swaps.
int loopPolls = 0;
void focusAfterThreePolls(int polls) {
    loopPolls = polls;
    if (polls == 3) fakeSetFocus(true);
}

TEST_F(MenuLogic, LoopWaitsForFocusAndEndsWithTheGuard) {
    mainMenu.menuState = kMenuStats;
    mainMenu.selection = 4;
    fakeSetKey(kKeyReturn, true);
    fakeSetFocus(false);
    fakeOnPoll(focusAfterThreePolls);
    frameClock.tick = 1000;
    fakeSetTicks(1040);
    menuLoop();
    EXPECT_EQ(loopPolls, 3);
    EXPECT_EQ(renderMenuStubCalls, 1);
    EXPECT_EQ(fakeSwapCount(), 1);
    // Two passes without focus wait a little each; the frame with it sleeps its 20 ms.
    EXPECT_EQ(fakeSleptMs(), 2 * kUnfocusedWaitMs + 20);
    // The fake clock moved on by the two waits.
    EXPECT_EQ(frameClock.tick, 1040 + 2 * kUnfocusedWaitMs);
    EXPECT_EQ(frameClock.delta, 40 + 2 * kUnfocusedWaitMs);
    EXPECT_EQ(loopExit, 0);
    EXPECT_EQ(frameClock.keyGuardTick, 1190 + 2 * kUnfocusedWaitMs);
}

// Return goes down once the last entry is reached: held on the way, it would
// open the options screen at entry 3.
void returnAtTheLastEntry(int) {
    const bool last = mainMenu.selection == kStatsLeave;
    fakeSetKey(kKeyDown, !last);
    fakeSetKey(kKeyReturn, last);
}

TEST_F(MenuLogic, LoopRunsFramesUntilTheLastEntry) {
    mainMenu.menuState = kMenuStats;
    mainMenu.selection = 2;
    fakeOnPoll(returnAtTheLastEntry);
    menuLoop();
    // Down every 125 ms from entry 2: 3 at the first frame (1000), 4 after
    // seven more (1140); Return is read once that move's delay is over (1280).
    EXPECT_EQ(mainMenu.selection, 4);
    EXPECT_EQ(renderMenuStubCalls, 15);
    EXPECT_EQ(fakeSwapCount(), 15);
}

// Each menu step moves the current state's animation on by the frame's time
// factor, whether or not the repeat delay lets the keys through; the draw
// only reads the phases. Two steps at a time factor of 2 from rest.
TEST_F(MenuLogic, EachStepAdvancesTheStatesAnimation) {
    struct Expected {
        int32_t state;
        float tunnelScroll, tunnelTexScroll, gearAngle, panelScroll, introProgress, viewProgress;
        const MenuPose* pose;  // the camera: start (0) + progress * (target - 0)
        float poseProgress;
    };
    // Intro: 0.003 x 2 per frame on the first approach. Ship view: capped at
    // 0.025 x 2 per frame. State 12 moves no camera and no entry panels.
    const Expected cases[] = {
        {kMenuStats, -0.04f, 0.8f, 0, 0, 0, 0, nullptr, 0},
        {kMenuGearList, 0, 0, -1.0f, 0.004f, 0.012f, 0, &kGearListPose, 0.012f},
        {kMenuGearShip, 0, 0, -1.0f, 0.004f, 0.012f, 0.1f, &kGearShipPose, 0.1f},
        {kMenuGearOther, 0, 0, -1.0f, 0, 0.012f, 0, nullptr, 0},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.state);
        mainMenu = MenuState();
        mainMenu.menuState = c.state;
        mainMenu.repeatTick = 5000;  // keys held back
        frameClock.timeFactor = 2.0;
        menuLogic();
        menuLogic();
        const MenuState& m = mainMenu;
        EXPECT_NEAR(m.tunnelScroll, c.tunnelScroll, 1e-6);
        EXPECT_NEAR(m.tunnelTexScroll, c.tunnelTexScroll, 1e-6);
        EXPECT_NEAR(m.gearAngle, c.gearAngle, 1e-6);
        EXPECT_NEAR(m.panelScroll, c.panelScroll, 1e-7);
        EXPECT_NEAR(m.introProgress, c.introProgress, 1e-7);
        EXPECT_NEAR(m.viewProgress, c.viewProgress, 1e-7);
        // Shared by both screens: bob, colour cycle and blur pulse.
        EXPECT_NEAR(m.bobPhase, 0.1f, 1e-6);
        EXPECT_NEAR(m.colourPhase, 2.0f, 1e-6);
        EXPECT_NEAR(m.blurPhase, 4.0f / 75.0f, 1e-6);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(m.viewPose[i], c.pose ? c.pose->v[i] * c.poseProgress : 0.0f, 1e-5) << i;
    }
    // A state with no screen has nothing to move.
    mainMenu = MenuState();
    mainMenu.menuState = 5;
    menuLogic();
    EXPECT_EQ(mainMenu.bobPhase, 0.0f);
}

// Gear scene progress values, one frame at a time.
class GearProgress : public ::testing::Test {
protected:
    void SetUp() override {
        mainMenu = MenuState();
        frameClock = FrameClock();
        frameClock.timeFactor = 1.0;
    }
};

TEST_F(GearProgress, FirstApproachIsLinearThenTheLogoFadesIn) {
    mainMenu.menuState = kMenuGearList;
    int frames = 0;
    while (mainMenu.introProgress <= 0.99f && frames < 1000) {
        EXPECT_EQ(mainMenu.logoProgress, 0.0f);
        stepGearProgress();
        ++frames;
        if (frames == 1) {
            EXPECT_FLOAT_EQ(mainMenu.introProgress, 0.003f);
        }
    }
    // 0.003 per frame until the quarter of what remains is smaller.
    EXPECT_GT(frames, 320);
    EXPECT_LT(frames, 345);
    EXPECT_FLOAT_EQ(mainMenu.logoProgress, 0.1f);
    for (int i = 0; i < 20; ++i) stepGearProgress();
    EXPECT_EQ(mainMenu.logoProgress, 1.0f);
    EXPECT_LE(mainMenu.introProgress, 1.0f);
}

TEST_F(GearProgress, IntroStepRules) {
    const struct {
        int visited;
        double timeFactor;
        float p, expected;
    } cases[] = {
        {0, 1.0, 0.0f, 0.003f},     // capped at 0.003 x tf
        {0, 2.0, 0.5f, 0.506f},     // cap follows the time factor
        {1, 1.0, 0.0f, 0.025f},     // after a visit the cap is 0.025
        {1, 1.0, 0.96f, 0.97f},     // a quarter of the remainder once that is smaller
        {1, 1.0, 1.0f, 1.0f},       // stays at 1
        {1, 100.0, 0.99f, 0.9925f}, // the quarter rule keeps it below 1
    };
    for (const auto& c : cases) {
        mainMenu = MenuState();
        mainMenu.menuState = kMenuGearOther;
        mainMenu.visitedSubmenu = c.visited;
        mainMenu.introProgress = c.p;
        frameClock.timeFactor = c.timeFactor;
        stepGearProgress();
        EXPECT_NEAR(mainMenu.introProgress, c.expected, 1e-6) << c.visited << " " << c.p;
    }
}

TEST_F(GearProgress, ViewProgressRisesLinearlyAndFallsFastFirst) {
    const struct {
        int32_t state;
        double timeFactor;
        float q, expected;
    } cases[] = {
        {kMenuGearShip, 1.0, 0.0f, 0.025f},   {kMenuGearShip, 1.0, 0.96f, 0.97f},
        {kMenuGearShip, 1.0, 1.0f, 1.0f},     {kMenuGearShip, 0.5, 0.2f, 0.2125f},
        {kMenuGearList, 1.0, 1.0f, 0.75f},    {kMenuGearList, 1.0, 0.05f, 0.025f},
        {kMenuGearList, 1.0, 0.01f, 0.0f},    {kMenuGearList, 4.0, 0.2f, 0.1f},
        {kMenuGearOther, 1.0, 0.5f, 0.5f},    // state 12 leaves it alone
    };
    for (const auto& c : cases) {
        mainMenu = MenuState();
        mainMenu.menuState = c.state;
        mainMenu.viewProgress = c.q;
        frameClock.timeFactor = c.timeFactor;
        stepGearProgress();
        EXPECT_NEAR(mainMenu.viewProgress, c.expected, 1e-6) << c.state << " " << c.q;
    }
}

TEST_F(GearProgress, CameraPoseBetweenStartAndTarget) {
    mainMenu.menuState = kMenuGearList;
    mainMenu.introProgress = 0.5f;
    ASSERT_TRUE(placeGearCamera());
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(mainMenu.viewPose[i], kGearListPose.v[i] * 0.5f);

    for (int i = 0; i < 6; ++i) mainMenu.viewStart[i] = mainMenu.viewPose[i];
    mainMenu.menuState = kMenuGearShip;
    mainMenu.viewProgress = 1.0f;
    ASSERT_TRUE(placeGearCamera());
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(mainMenu.viewPose[i], kGearShipPose.v[i]);

    // State 12 keeps the pose it had and applies no camera.
    mainMenu.menuState = kMenuGearOther;
    EXPECT_FALSE(placeGearCamera());
    EXPECT_FLOAT_EQ(mainMenu.viewPose[4], 120.0f);
}

TEST(MenuColours, CyclingColourAndTunnelEnd) {
    const MenuColour c0 = cyclingColour(0.0f);
    EXPECT_NEAR(c0.r, 0.0f, 1e-6);
    EXPECT_NEAR(c0.g, std::sqrt(3.0) / 2, 1e-6);
    EXPECT_NEAR(c0.b, -std::sqrt(3.0) / 2, 1e-6);
    const MenuColour c90 = cyclingColour(90.0f);
    EXPECT_NEAR(c90.r, 1.0f, 1e-6);
    EXPECT_NEAR(c90.g, -0.5f, 1e-6);
    // Lifted for the options screen: the deep blue of the cycle reads as light blue.
    const MenuColour blue = readableColour({0.0f, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(blue.r, 0.5f);
    EXPECT_FLOAT_EQ(blue.g, 0.5f);
    EXPECT_FLOAT_EQ(blue.b, 1.0f);
    const MenuColour lifted = readableColour(c0);
    EXPECT_NEAR(lifted.g, 0.5 + std::sqrt(3.0) / 4, 1e-6);
    EXPECT_FLOAT_EQ(lifted.b, 0.5f);

    EXPECT_EQ(tunnelLastRing(0.0f), 0);
    EXPECT_EQ(tunnelLastRing(-1.0f), 2);     // 1.5 ties to even
    EXPECT_EQ(tunnelLastRing(-3.0f), 4);     // 4.5 ties to even
    EXPECT_EQ(tunnelLastRing(-334.0f), 501); // past the last ring: nothing drawn
}

}  // namespace
