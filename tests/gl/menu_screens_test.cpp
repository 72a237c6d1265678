// The menu's two screens drawn with the generated data: the gear scene through
// its approach, the ship view and the statistics screen. Checks what a player
// would see and saves the pictures under the build directory.
#include <GL/gl.h>
#include <sys/stat.h>
#include <algorithm>
#include <cstring>
#include <SDL.h>
#include <gtest/gtest.h>


#include "app/frameclock.h"
#include "app/input.h"
#include "app/platform.h"
#include "menu/menu.h"
#include "menu/choices.h"
#include "menu/network.h"
#include "model/font.h"
#include "session/racerecords.h"
#include "ship/ship.h"
#include "tests/gl/race_scene.h"
#include "tests/sim/scratch_dir.h"

namespace {

using racescene::Frame;

bool loadMenuScene() {
    static int state = 0;  // 0 not tried, 1 loaded, 2 failed
    if (state != 0) return state == 1;
    ensureGameWindow();
    racescene::InGameDir dir;
    state = 2;
    if (!dir.ok()) return false;
    displayState.degToRad = kDegToRad;
    loadMenuAssets();
    if (blockFont.glyphs.empty()) loadBlockFont();
    // The texture font as start-up leaves it: the entries' names use it.
    if (textureFont.textures['A' - kFontFirstCode] == 0) {
        loadTextureFont("vera");
        textureFont.scaleX = 0.75f;
        textureFont.scaleY = 0.75f;
        textureFont.spacing = 0;
    }
    state = menuAssets.logoTexture != 0 && menuAssets.entriesTexture != 0 && !blockFont.glyphs.empty() ? 1 : 2;
    return state == 1;
}

// Window pixel of an overlay point (x right, y down) in the full window.
const unsigned char* overlayPixel(const Frame& f, double x, double y) {
    int wx, wy;
    racescene::overlayToWindow(x, y, wx, wy);
    return f.at(wx, wy);
}

struct Area {
    int lit = 0;    // pixels brighter than a dim grey
    int red = 0;    // clearly red pixels
    int total = 0;
};
// Scans an overlay rectangle given in 800 x 500 layout units.
Area scan(const Frame& f, double x0, double y0, double x1, double y1) {
    const double u = displayState.width / 800.0, v = displayState.viewportHeight / 500.0;
    Area a;
    for (double y = y0 * v; y < y1 * v; y += 1)
        for (double x = x0 * u; x < x1 * u; x += 1) {
            const unsigned char* p = overlayPixel(f, x, y);
            ++a.total;
            if (p[0] + p[1] + p[2] > 150) ++a.lit;
            if (p[0] > 150 && p[1] < 80 && p[2] < 80) ++a.red;
        }
    return a;
}

class MenuScreens : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadMenuScene()) << "menu data missing in " << GAME_DIR;
        savedClock_ = frameClock;
        glGetFloatv(GL_LINE_WIDTH, &savedLineWidth_);
        glGetLightfv(GL_LIGHT0, GL_POSITION, savedLightPosition_);
        glGetLightfv(GL_LIGHT0, GL_AMBIENT, savedAmbient_);
        savedMode_ = displayState.viewportMode;
        mainMenu = MenuState();
        for (float& value : debugTweak) value = 0.0f;
        debugTweak[6] = 1.0f;
        setViewportMode(0);
        // The game's perspective, whatever earlier tests left in the projection.
        glMatrixMode(GL_PROJECTION);
        glGetDoublev(GL_PROJECTION_MATRIX, savedProjection_);
        glLoadMatrixd(displayState.projectionMatrix);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override {
        // Give the shared window its state back.
        glDisable(GL_FOG);
        glLineWidth(savedLineWidth_);
        glPushMatrix();
        glLoadIdentity();
        glLightfv(GL_LIGHT0, GL_POSITION, savedLightPosition_);
        glPopMatrix();
        glLightfv(GL_LIGHT0, GL_AMBIENT, savedAmbient_);
        setViewportMode(savedMode_);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(savedProjection_);
        glMatrixMode(GL_MODELVIEW);
        frameClock = savedClock_;
    }
    // Frames of the current state at a fixed time factor, the last read back:
    // the step moves the animation, the draw shows it.
    Frame frames(int count, double timeFactor) {
        for (int i = 0; i < count; ++i) {
            frameClock.timeFactor = timeFactor;
            menuLogic();
            renderMenu();
        }
        glFinish();
        return racescene::readFrame();
    }
    FrameClock savedClock_;
    float savedLineWidth_ = 1;
    float savedLightPosition_[4] = {};
    float savedAmbient_[4] = {};
    int savedMode_ = 0;
    double savedProjection_[16] = {};
};

TEST_F(MenuScreens, GearSceneApproachThenListAndShipView) {
    mainMenu.menuState = kMenuGearList;
    setUpGearScene();

    // First frame: the camera has barely left the origin, no logo, no list.
    Frame first = frames(1, 1.0);
    EXPECT_EQ(scan(first, 0, 28.5, 380, 124).lit, 0);
    EXPECT_EQ(scan(first, 40, 130, 360, 250).lit, 0);
    EXPECT_GT(mainMenu.introProgress, 0.0f);

    // Through the approach (a time factor of 10 makes it 33 frames), then the fade-in.
    Frame list = frames(60, 10.0);
    list = frames(40, 1.0);
    racescene::saveFrame(list, "menu_gears_list");
    // The last stretch closes by a quarter per frame, so it only nears the pose.
    EXPECT_NEAR(mainMenu.introProgress, 1.0f, 1e-4);
    EXPECT_FLOAT_EQ(mainMenu.logoProgress, 1.0f);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(mainMenu.viewPose[i], kGearListPose.v[i], 1e-2);

    const Area logo = scan(list, 0, 28.5, 380, 124.4);
    EXPECT_GT(logo.lit, logo.total / 20) << "logo drawn";
    // Entry 0 selected: red label; entries 1 and 2 white.
    EXPECT_GT(scan(list, 60, 140, 340, 170).red, 200);
    EXPECT_EQ(scan(list, 60, 176, 340, 206).red, 0);
    EXPECT_GT(scan(list, 60, 176, 340, 206).lit, 200);
    // The gears fill some of the middle of the picture.
    EXPECT_GT(scan(list, 400, 150, 800, 500).lit, 2000);

    // Entry 0: the camera glides to the ship view, entries 1 and 2 fade out.
    mainMenu.menuState = kMenuGearShip;
    mainMenu.visitedSubmenu = 1;
    mainMenu.viewProgress = 0.0f;
    for (int i = 0; i < 6; ++i) mainMenu.viewStart[i] = mainMenu.viewPose[i];
    Frame ship = frames(80, 1.0);
    racescene::saveFrame(ship, "menu_gears_ship");
    EXPECT_NEAR(mainMenu.viewProgress, 1.0f, 1e-4);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(mainMenu.viewPose[i], kGearShipPose.v[i], 2e-2);
    EXPECT_GT(scan(ship, 60, 140, 340, 170).red, 200);
    EXPECT_EQ(scan(ship, 60, 176, 340, 242).lit, 0);

    // State 12: logo only, no list.
    mainMenu.menuState = kMenuGearOther;
    Frame other = frames(2, 1.0);
    EXPECT_GT(scan(other, 0, 28.5, 380, 124.4).lit, logo.total / 20);
    EXPECT_EQ(scan(other, 60, 140, 340, 242).red, 0);

    // The gear scene leaves texturing, texture generation and the matrix stack as it found them.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MenuScreens, StatisticsScreen) {
    mainMenu.menuState = kMenuStats;
    setUpStatsScreen();
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    GLfloat lineWidth = 0;
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    EXPECT_FLOAT_EQ(lineWidth, displayState.width / 640.0f * 2.0f);

    mainMenu.selection = 2;
    Frame f = frames(30, 1.0);
    racescene::saveFrame(f, "menu_stats");
    const double u = displayState.width / 800.0, v = displayState.viewportHeight / 500.0;

    // Centred logo.
    const Area logo = scan(f, 400 - 190, 28.5, 400 + 190, 124.4);
    EXPECT_GT(logo.lit, logo.total / 20);
    // Gradient band across the full width at a tenth of the height.
    const double h0 = displayState.width * 20.0 / 1024.0;
    const unsigned char* band = overlayPixel(f, 5, 0.1 * displayState.viewportHeight + h0 / 2);
    EXPECT_GT(band[0] + band[1] + band[2], 300);
    // The player panel is dark between its text rows; the gauges show bright segments.
    const unsigned char* panel = overlayPixel(f, displayState.width - 25, 335 * v + 1);
    EXPECT_LT(panel[0] + panel[1] + panel[2], 200);
    // Entry labels: the highlighted one differs from plain white.
    auto labelColourSum = [&](int entry, int channel) {
        long sum = 0;
        const double x0 = 53 + 24 + 12 * (entry + 1), y0 = 100 + 24 * (entry + 1);
        for (double y = (y0 - 3.2) * v; y < (y0 + 16) * v; y += 1)
            for (double x = x0 * u; x < (x0 + 160) * u; x += 1) sum += overlayPixel(f, x, y)[channel];
        return sum;
    };
    long white[3] = {}, chosen[3] = {};
    for (int c = 0; c < 3; ++c) {
        white[c] = labelColourSum(0, c);
        chosen[c] = labelColourSum(2, c);
    }
    EXPECT_GT(white[0], 0);
    EXPECT_NEAR(static_cast<double>(white[0]) / white[2], 1.0, 0.2) << "plain label is grey";
    const MenuColour c = cyclingColour(mainMenu.colourPhase);
    const bool tinted = std::abs(static_cast<double>(chosen[0]) - chosen[1]) > 0.2 * (chosen[0] + chosen[1]) ||
                        std::abs(static_cast<double>(chosen[1]) - chosen[2]) > 0.2 * (chosen[1] + chosen[2]);
    EXPECT_TRUE(tinted) << c.r << " " << c.g << " " << c.b;
    // The tunnel shows on the right half, under the overlay.
    EXPECT_GT(scan(f, 420, 130, 800, 320).lit, 500);

    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The track and pilot entries: the sheet's labels where the old entries
// were, each name after its label, as tall as it and in its colour (the
// highlight on the chosen entry, white on the others). Two pictures of the
// same moment with other names differ only where the names go.
TEST_F(MenuScreens, StatisticsEntriesShowTheChosenNames) {
    mainMenu.menuState = kMenuStats;
    setUpStatsScreen();
    const PlayerChoices savedChoices = playerChoices;
    const double u = displayState.width / 800.0, v = displayState.viewportHeight / 500.0;
    // Entry e's label band in window pixels: 160 x 19.2 layout units.
    struct Box {
        int x0, y0, x1, y1;
    };
    auto band = [&](int e, double from, double to) {
        const double x = 53 + 24 + 12 * (e + 1), y = 100 + 24 * (e + 1);
        int ax, ay, bx, by;
        racescene::overlayToWindow((x + from) * u, (y - 3.2) * v, ax, ay);
        racescene::overlayToWindow((x + to) * u, (y + 16) * v, bx, by);
        return Box{ax, by, bx, ay};  // window rows grow upward
    };
    auto differing = [](const Frame& a, const Frame& b, const Box& box) {
        int n = 0;
        for (int y = box.y0; y <= box.y1; ++y)
            for (int x = box.x0; x <= box.x1; ++x)
                for (int c = 0; c < 3; ++c) n += a.at(x, y)[c] != b.at(x, y)[c] ? 1 : 0;
        return n;
    };
    // Rows holding pixels brighter than the threshold (sum of channels).
    auto inkRows = [](const Frame& f, const Box& box, int threshold, int& low, int& high) {
        low = 1 << 20;
        high = -1;
        for (int y = box.y0; y <= box.y1; ++y)
            for (int x = box.x0; x <= box.x1; ++x)
                if (f.brightness(x, y) > threshold) {
                    low = std::min(low, y);
                    high = std::max(high, y);
                }
    };
    auto brightest = [](const Frame& f, const Box& box) {
        const unsigned char* best = f.at(box.x0, box.y0);
        for (int y = box.y0; y <= box.y1; ++y)
            for (int x = box.x0; x <= box.x1; ++x)
                if (f.brightness(x, y) > best[0] + best[1] + best[2]) best = f.at(x, y);
        return best;
    };

    for (int chosen : {kStatsTrack, kStatsPilot}) {
        mainMenu.selection = chosen;
        playerChoices = PlayerChoices();  // "BRENLO", "OLVEK"
        frames(20, 1.0);
        renderMenu();
        glFinish();
        const Frame first = racescene::readFrame();
        playerChoices.track = 7;
        playerChoices.pilot = "ZED 42";
        renderMenu();
        glFinish();
        const Frame second = racescene::readFrame();
        if (chosen == kStatsPilot) racescene::saveFrame(second, "menu_stats_names");

        const MenuColour c = cyclingColour(mainMenu.colourPhase);
        for (int e = 0; e < 5; ++e) {
            const bool named = e == kStatsTrack || e == kStatsPilot;
            // The labels (and the unnamed entries whole) stay as they were.
            EXPECT_EQ(differing(first, second, band(e, 0, named ? 76 : 184)), 0) << "entry " << e;
            if (!named) continue;
            const Box name = band(e, 78, 172);
            EXPECT_GT(differing(first, second, name), 40) << "entry " << e;
            // The name's capitals span the label's capitals' rows.
            const int threshold = e == chosen ? 200 : 600;
            int labelLow, labelHigh, nameLow, nameHigh;
            inkRows(second, band(e, 4, 60), threshold, labelLow, labelHigh);
            inkRows(second, name, threshold, nameLow, nameHigh);
            ASSERT_GE(labelHigh, labelLow) << "entry " << e;
            EXPECT_NEAR(nameLow, labelLow, 1.5 + v) << "entry " << e;
            EXPECT_NEAR(nameHigh, labelHigh, 1.5 + v) << "entry " << e;
            // Its colour: the highlight on the chosen entry, white on the other.
            const unsigned char* p = brightest(second, name);
            const double expected[3] = {e == chosen ? std::max(0.0f, c.r) : 1.0, e == chosen ? std::max(0.0f, c.g) : 1.0,
                                        e == chosen ? std::max(0.0f, c.b) : 1.0};
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], 255 * expected[k], 48) << "entry " << e << " channel " << k;
        }
    }

    // The widest name of twelve letters keeps the label's size: it runs on
    // past the panel's old end (184 units from the label's left edge), and
    // the panel grows under it.
    const Frame shortName = racescene::readFrame();
    playerChoices.pilot = "WWWWWWWWWWWW";
    renderMenu();
    glFinish();
    const Frame longName = racescene::readFrame();
    racescene::saveFrame(longName, "menu_stats_long_name");
    int labelLow, labelHigh, nameLow, nameHigh;
    inkRows(longName, band(kStatsPilot, 4, 60), 600, labelLow, labelHigh);
    inkRows(longName, band(kStatsPilot, 78, 320), 600, nameLow, nameHigh);
    EXPECT_NEAR(nameLow, labelLow, 1.5 + v);
    EXPECT_NEAR(nameHigh, labelHigh, 1.5 + v);
    EXPECT_GT(differing(shortName, longName, band(kStatsPilot, 190, 230)), 40) << "the name ends past the old panel";
    playerChoices = savedChoices;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The heading over the logo names the chosen track: the generated logo of
// each circuit, or for a track without one (a player's own) its name in the
// texture font. Only the heading's strip changes; the rest of the logo and
// the screen stay as they are.
TEST_F(MenuScreens, TheHeadingNamesTheChosenTrack) {
    mainMenu.menuState = kMenuStats;
    setUpStatsScreen();
    const PlayerChoices savedChoices = playerChoices;
    playerChoices = PlayerChoices();
    frames(10, 1.0);
    // The logos and the names are read as the screen first shows a track.
    racescene::InGameDir gameDir;
    ASSERT_TRUE(gameDir.ok());
    auto drawn = [](int track) {
        playerChoices.track = track;
        renderMenu();
        glFinish();
        return racescene::readFrame();
    };
    const Frame brenlo = drawn(0), halden = drawn(1), korrin = drawn(2), own = drawn(7);
    racescene::saveFrame(halden, "menu_stats_heading_1");
    racescene::saveFrame(own, "menu_stats_heading_own");
    playerChoices = savedChoices;
    EXPECT_NE(trackLogo(1), nullptr);
    EXPECT_EQ(trackLogo(7), nullptr);
    const double u = displayState.width / 800.0, v = displayState.viewportHeight / 500.0;
    // Window boxes of layout rectangles: the heading strip and the logo's lower part.
    auto box = [&](double x0, double y0, double x1, double y1, int& ax, int& ay, int& bx, int& by) {
        racescene::overlayToWindow(x0 * u, y1 * v, ax, ay);
        racescene::overlayToWindow(x1 * u, y0 * v, bx, by);
    };
    auto differing = [&](const Frame& a, const Frame& b, double x0, double y0, double x1, double y1) {
        int ax, ay, bx, by, n = 0;
        box(x0, y0, x1, y1, ax, ay, bx, by);
        ax = std::max(ax, 0);
        bx = std::min(bx, a.width - 1);
        for (int y = std::max(std::min(ay, by), 0); y <= std::min(std::max(ay, by), a.height - 1); ++y)
            for (int x = ax; x <= bx; ++x) n += std::memcmp(a.at(x, y), b.at(x, y), 3) != 0 ? 1 : 0;
        return n;
    };
    for (const Frame* other : {&halden, &korrin, &own}) {
        EXPECT_GT(differing(brenlo, *other, 210, 29, 400, 56), 300) << "the heading";
        // Short of its last row, where the texture's repeat reaches its top strip.
        EXPECT_EQ(differing(brenlo, *other, 402, 29, 590, 123), 0) << "the logo's lower part";
        EXPECT_EQ(differing(brenlo, *other, 420, 130, 800, 500), 0) << "the rest of the screen";
    }
    EXPECT_GT(differing(halden, korrin, 210, 29, 400, 56), 300);
    // The name written in the strip is white ink inside it.
    EXPECT_GT(scan(own, 215, 30, 395, 55).lit, 200);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The whole entry: up from the first entry wraps to the last, and Return
// there ends the menu after one drawn frame.
TEST_F(MenuScreens, RunMenuEndsOnTheLastStatisticsEntry) {
    if (!platformHasInputFocus()) GTEST_SKIP() << "test window has no input focus";
    debugTweak[0] = 3.0f;
    debugTweak[6] = 0.0f;
    frameClock.timeFactor = 1.0;  // a fresh clock would draw the one frame without motion
    // Held through the platform, so every frame of the loop reads them.
    platformHoldKey(SDLK_UP, true);
    platformHoldKey(SDLK_RETURN, true);
    runMenu(kMenuStats);
    platformHoldKey(SDLK_UP, false);
    platformHoldKey(SDLK_RETURN, false);
    pollInput();  // the snapshot the next test reads no longer holds them

    EXPECT_EQ(mainMenu.menuState, kMenuStats);
    EXPECT_EQ(mainMenu.selection, 4);
    EXPECT_EQ(loopExit, 0);
    EXPECT_EQ(frameClock.keyGuardTick, frameClock.tick + 150);
    EXPECT_FLOAT_EQ(debugTweak[0], 0.0f);
    EXPECT_FLOAT_EQ(debugTweak[6], 1.0f);
    EXPECT_EQ(displayState.viewportMode, 0);
    EXPECT_TRUE(glIsEnabled(GL_FOG));  // the statistics screen never turns it off
    EXPECT_GT(mainMenu.tunnelTexScroll, 0.0f);  // one frame was drawn
}

}  // namespace

// The chosen track's record: a row of its own under the statistics, on the
// panel's dark backdrop, that a track without a record does not have. Two
// pictures of a still moment differ only in that row.
TEST_F(MenuScreens, StatisticsPanelShowsTheChosenTracksRecord) {
    ScratchDir dir;
    ASSERT_EQ(mkdir("data", 0755), 0);
    ASSERT_EQ(mkdir("data/tracks", 0755), 0);
    ScratchDir::write("data/tracks/0.trk", "a track\r\n");
    ScratchDir::write("data/tracks/1.trk", "another track\r\n");
    const PlayerChoices savedChoices = playerChoices;
    playerChoices.track = 0;
    mainMenu.menuState = kMenuStats;
    setUpStatsScreen();
    frames(3, 1.0);
    const Frame without = frames(1, 0.0);

    ASSERT_TRUE(writeTrackRecords(TrackRecords{trackFileKey("data\\tracks\\1.trk"), {{38000, "ZED", 20261216}}, {}}));
    const Frame otherTrack = frames(1, 0.0);
    ASSERT_TRUE(writeTrackRecords(TrackRecords{trackFileKey("data\\tracks\\0.trk"), {{41230, "OLVEK", 20261216}}, {}}));
    // The row comes with option 11, as the race's ghost does.
    const int8_t savedGhost = configVars.option[kOptionGhost];
    configVars.option[kOptionGhost] = 0;
    const Frame optionOff = frames(1, 0.0);
    configVars.option[kOptionGhost] = 1;
    const Frame with = frames(1, 0.0);
    configVars.option[kOptionGhost] = savedGhost;
    racescene::saveFrame(with, "menu_stats_record");
    playerChoices = savedChoices;

    const double u = displayState.width / 800.0, v = displayState.viewportHeight / 500.0;
    // The row: from the panel's left margin to its right edge, 136v to 156v below the player line.
    const double top = 335 * v + 2.5 * u + 136 * v, bottom = 335 * v + 2.5 * u + 156 * v;
    const double left = displayState.width / 2.0, right = displayState.width - 20.0;
    int inside = 0, outside = 0, otherDiffers = 0, offDiffers = 0, litInRow = 0;
    for (int wy = 0; wy < with.height; ++wy)
        for (int wx = 0; wx < with.width; ++wx) {
            const unsigned char *a = without.at(wx, wy), *b = with.at(wx, wy), *o = otherTrack.at(wx, wy);
            otherDiffers += a[0] != o[0] || a[1] != o[1] || a[2] != o[2];
            const unsigned char* f = optionOff.at(wx, wy);
            offDiffers += a[0] != f[0] || a[1] != f[1] || a[2] != f[2];
            if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) continue;
            // Back to overlay coordinates (y down from the viewport's top).
            const double x = wx, y = displayState.viewport[1] + displayState.viewportHeight - 1 - wy;
            const bool inRow = x >= left - 1 && x <= right + 1 && y >= top - 1 && y <= bottom + 1;
            (inRow ? inside : outside) += 1;
        }
    for (double y = top + 4 * v; y < top + 4 * v + 10 * u; y += 1)
        for (double x = left + 18 * u; x < left + 18 * u + 200 * u; x += 1) {
            const unsigned char* p = overlayPixel(with, x, y);
            litInRow += p[0] + p[1] + p[2] > 150;
        }
    EXPECT_EQ(otherDiffers, 0) << "another track's record shows nothing here";
    EXPECT_EQ(offDiffers, 0) << "option 11 off shows no record row";
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 2000);
    EXPECT_GT(litInRow, 300) << "the time and the pilot in the row";
    // Its backdrop is dark where no letter is: at the row's right end.
    const unsigned char* backdrop = overlayPixel(with, right - 5, top + 2);
    EXPECT_LT(backdrop[0] + backdrop[1] + backdrop[2], 200);
    EXPECT_EQ(statsRecordLine({41230, "OLVEK", 20261216}), "record: 00.41.23 OLVEK");
}

namespace {

// The lobby as drawn from its picture: a pilot's row appears with the pilot,
// "HOST" stands on the host's row only, and the player's own name is in the
// screen's cycling colour while the others' are white.
TEST_F(MenuScreens, LobbyListsThePilotsTheHostAndTheOwnName) {
    mainMenu.menuState = kMenuStats;  // the tunnel's phases as the menu runs them
    setUpStatsScreen();
    frames(5, 1.0);
    mainMenu.colourPhase = 0.0f;  // the cycle's green: (0, 0.87, 0) once clamped
    const double u = displayState.width / 800.0, v = displayState.viewportHeight / 500.0;
    struct Box {
        int x0, y0, x1, y1;
    };
    // Pilot row k's band from layout x0 to x1: rows of 24 units from y = 160.
    auto band = [&](int k, double x0, double x1) {
        const double y = 160 + 24 * k;
        int ax, ay, bx, by;
        racescene::overlayToWindow(x0 * u, (y + 4) * v, ax, ay);
        racescene::overlayToWindow(x1 * u, (y + 20) * v, bx, by);
        return Box{ax, by, bx, ay};
    };
    auto differing = [](const Frame& a, const Frame& b, const Box& box) {
        int n = 0;
        for (int y = box.y0; y <= box.y1; ++y)
            for (int x = box.x0; x <= box.x1; ++x) n += a.brightness(x, y) != b.brightness(x, y) ? 1 : 0;
        return n;
    };
    auto brightest = [](const Frame& f, const Box& box) {
        const unsigned char* best = f.at(box.x0, box.y0);
        for (int y = box.y0; y <= box.y1; ++y)
            for (int x = box.x0; x <= box.x1; ++x)
                if (f.brightness(x, y) > best[0] + best[1] + best[2]) best = f.at(x, y);
        return best;
    };
    auto draw = [](const LobbyPicture& p) {
        drawLobbyScreen(p);
        glFinish();
        return racescene::readFrame();
    };

    LobbyPicture two;
    two.heading = "NETWORK RACE ON 127.0.0.1:41230";
    two.track = "TRACK: BRENLO";
    two.laps = "LAPS: 3";
    two.pilots = {{"MIRA", true, false}, {"ZED", false, true}};
    two.foot = "WAITING FOR THE HOST";
    LobbyPicture three = two;
    three.pilots.push_back({"KORR", false, false});
    three.foot.clear();
    two.foot.clear();  // the foot's row moves down with the pilots: left empty in both
    const Frame withTwo = draw(two);
    const Frame withThree = draw(three);
    racescene::saveFrame(withThree, "menu_lobby");
    EXPECT_GT(differing(withTwo, withThree, band(2, 120, 560)), 100) << "the third pilot's row";
    EXPECT_EQ(differing(withTwo, withThree, band(0, 120, 680)), 0);
    EXPECT_EQ(differing(withTwo, withThree, band(1, 120, 680)), 0);

    LobbyPicture noHost = three;
    noHost.pilots[0].host = false;
    const Frame withoutHost = draw(noHost);
    EXPECT_GT(differing(withThree, withoutHost, band(0, 600, 680)), 30) << "\"HOST\" on the host's row";
    EXPECT_EQ(differing(withThree, withoutHost, band(0, 120, 560)), 0);

    const unsigned char* own = brightest(withThree, band(1, 120, 300));
    EXPECT_GT(own[1], 150);
    EXPECT_LT(own[0], 100);
    EXPECT_LT(own[2], 100);
    for (int k : {0, 2}) {
        const unsigned char* other = brightest(withThree, band(k, 120, 300));
        for (int c = 0; c < 3; ++c) EXPECT_GT(other[c], 150) << "pilot row " << k << " channel " << c;
    }
}

}  // namespace
