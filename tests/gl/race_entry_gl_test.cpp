// Race entry with the generated game data in a real GL context.
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "tests/game_records.h"
#include "app/display.h"
#include "app/platform.h"
#include "programs/startup.h"
#include "app/frameclock.h"
#include "model/font.h"
#include "model/model.h"
#include "model/texture.h"
#include "race/effects.h"
#include "race/enter.h"
#include "session/lap.h"
#include "ship/ship.h"
#include "track/track.h"
#include "gl_fixture.h"

namespace {

TEST(RaceEntry, OneFrameWithTheGameDataSetsTheRaceState) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(GAME_DIR), 0);
    ensureGameWindow();
    loadSharedAssets();  // what start-up prepares for the race

    // Escape held from the start: the first pass sets loopExit and still runs to its end.
    // Held through the platform, so every frame of the loop reads it.
    platformHoldKey(SDLK_ESCAPE, true);
    frameClock.keyGuardTick = 0;
    enterRace();
    platformHoldKey(SDLK_ESCAPE, false);
    ASSERT_EQ(chdir(cwd), 0);

    EXPECT_EQ(raceAssets.raceAssetsLoaded, 1);
    EXPECT_FLOAT_EQ(raceAssets.hudOpacity, 0.65f);  // the HUD sets its own opacity
    EXPECT_EQ(displayState.viewportMode, 1);
    EXPECT_EQ(displayState.viewport[1], 50);
    EXPECT_EQ(displayState.viewport[3], 500);
    GLfloat lineWidth = 0;
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    EXPECT_FLOAT_EQ(lineWidth, 1.875f);  // 800 / 640 x 1.5
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_LINE));
    GLfloat factor = 1, units = 0;
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    EXPECT_FLOAT_EQ(factor, 0.0f);
    EXPECT_FLOAT_EQ(units, -0.356f);

    // One frame flown: the ship stands near the start node, the lap chain holds it,
    // and the loop left its guard 150 ms ahead.
    const TrackNode& start = trackNodes[trackInfo.startNode];
    EXPECT_NEAR(shipState.position.x, start.position.x, 1e-3);
    EXPECT_NEAR(shipState.position.z, start.position.z, 1e-3);
    EXPECT_FALSE(gameRace.starting);
    EXPECT_EQ(lapTimer.visited[trackInfo.startNode], 1);
    EXPECT_EQ(frameClock.keyGuardTick, frameClock.tick + 150);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

namespace {

// A list and a texture name taken and kept: GL hands out names above those
// in use, so each probe lands one above the last unless something else took some.
struct NextNames {
    GLuint list = 0, texture = 0;
};

NextNames probeNames() {
    NextNames n;
    n.list = glGenLists(1);
    glGenTextures(1, &n.texture);
    return n;
}

void flyOneFrame() {
    platformHoldKey(SDLK_ESCAPE, true);
    frameClock.keyGuardTick = 0;
    enterRace();
    platformHoldKey(SDLK_ESCAPE, false);
}

// Race after race from the menu: the ship, its liveries, the HUD's textures,
// the track's lists and its scenery are made once and used again.
TEST(RaceEntry, AnotherRaceMakesNoNewModelsListsOrTextures) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(GAME_DIR), 0);
    ensureGameWindow();
    loadSharedAssets();
    flyOneFrame();
    const size_t models = modelTable.models.size();
    const size_t styles = segmentStyles.size();
    NextNames last = probeNames();
    for (int race = 2; race <= 3; ++race) {
        flyOneFrame();
        EXPECT_EQ(modelTable.models.size(), models) << "race " << race;
        EXPECT_EQ(segmentStyles.size(), styles) << "race " << race;
        const NextNames now = probeNames();
        EXPECT_LE(now.list, last.list + 1) << "race " << race;
        EXPECT_LE(now.texture, last.texture + 1) << "race " << race;
        last = now;
    }
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
