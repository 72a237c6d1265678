// The front door as a player walks through it: the statistics screen, "START
// RACE", Escape in the race, the menu again in the full window, "LEAVE MENU".
// The keys come in through the control key source, frame by frame.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/game_records.h"
#include "app/display.h"
#include "app/frameclock.h"
#include "app/input.h"
#include "app/platform.h"
#include "gl_fixture.h"
#include "menu/menu.h"
#include "programs/startup.h"
#include "ship/ship.h"

namespace {

struct Walk {
    int menuFramesBefore = 0;
    int raceFrames = 0;
    int raceFramesWithFog = 0;
    int raceFramesLetterboxed = 0;
    int menuFramesAfter = 0;
    int menuFramesAfterInFullWindow = 0;
};
Walk walk;

// The race letterboxes its viewport and the menu goes back to the full window,
// so the viewport mode tells which loop is polling.
void walkKeys(uint8_t* keys, int) {
    Walk& w = walk;
    if (displayState.viewportMode == 1) {
        w.raceFrames += 1;
        if (glIsEnabled(GL_FOG)) w.raceFramesWithFog += 1;
        if (displayState.viewport[3] < displayState.height) w.raceFramesLetterboxed += 1;
        if (w.raceFrames >= 30) keys[kKeyEscape] = 1;
        return;
    }
    if (w.raceFrames == 0) {
        w.menuFramesBefore += 1;
        if (w.menuFramesBefore >= 3) keys[kKeyReturn] = 1;  // "START RACE" is the first entry
        return;
    }
    w.menuFramesAfter += 1;
    const int* v = displayState.viewport;
    if (v[0] == 0 && v[1] == 0 && v[2] == displayState.width && v[3] == displayState.height)
        w.menuFramesAfterInFullWindow += 1;
    if (w.menuFramesAfter >= 5) {
        keys[kKeyUp] = 1;  // from the first entry up to the last, "LEAVE MENU"
        keys[kKeyReturn] = 1;
    }
}

TEST(FrontDoor, MenuThenRaceThenMenuThenLeave) {
    ensureGameWindow();
    if (!platformHasInputFocus()) GTEST_SKIP() << "test window has no input focus";
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(GAME_DIR), 0);
    loadSharedAssets();
    walk = Walk();
    mainMenu = MenuState();
    frameClock.keyGuardTick = 0;
    setControlKeySource(walkKeys);
    runMenu(kMenuStats);
    setControlKeySource(nullptr);
    pollInput();  // the snapshot later tests read no longer holds the walk's keys
    ASSERT_EQ(chdir(cwd), 0);

    EXPECT_EQ(walk.menuFramesBefore, 3);
    EXPECT_EQ(walk.raceFrames, 30);  // Escape ended the race on the frame it came
    EXPECT_EQ(walk.raceFramesLetterboxed, walk.raceFrames);
    EXPECT_EQ(walk.raceFramesWithFog, walk.raceFrames);  // the statistics screen's fog stays on
    EXPECT_EQ(walk.menuFramesAfter, 5);
    EXPECT_EQ(walk.menuFramesAfterInFullWindow, walk.menuFramesAfter);
    EXPECT_EQ(mainMenu.menuState, kMenuStats);
    EXPECT_EQ(mainMenu.selection, 4);
    EXPECT_EQ(displayState.viewportMode, 0);
    EXPECT_FALSE(gameRace.starting);  // the race did run its physics
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
