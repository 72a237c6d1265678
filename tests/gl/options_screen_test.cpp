// The options screen drawn with the generated data over the statistics
// screen's tunnel: the highlight follows the chosen line, the window's lines
// say they wait for the next start, the calibration shows the live stick,
// and the screen leaves GL as it found it.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/config.h"
#include "app/display.h"
#include "app/frameclock.h"
#include "menu/menu.h"
#include "menu/options.h"
#include "model/font.h"
#include "ship/ship.h"
#include "tests/gl/race_scene.h"

namespace {

using racescene::Frame;

bool loadOptionsScene() {
    static int state = 0;  // 0 not tried, 1 loaded, 2 failed
    if (state != 0) return state == 1;
    ensureGameWindow();
    racescene::InGameDir dir;
    state = 2;
    if (!dir.ok()) return false;
    displayState.degToRad = kDegToRad;
    if (menuAssets.logoTexture == 0) loadMenuAssets();
    if (blockFont.glyphs.empty()) loadBlockFont();
    if (textureFont.textures['A' - kFontFirstCode] == 0) {
        loadTextureFont("vera");
        textureFont.scaleX = 0.75f;
        textureFont.scaleY = 0.75f;
        textureFont.spacing = 0;
    }
    state = menuAssets.logoTexture != 0 && !blockFont.glyphs.empty() ? 1 : 2;
    return state == 1;
}

// A window-pixel box from overlay layout units (800 x 500), rows growing upward.
struct Box {
    int x0, y0, x1, y1;
};
Box layoutBox(double x0, double y0, double x1, double y1) {
    const double u = displayState.width / 800.0, v = displayState.viewportHeight / 500.0;
    int ax, ay, bx, by;
    racescene::overlayToWindow(x0 * u, y0 * v, ax, ay);
    racescene::overlayToWindow(x1 * u, y1 * v, bx, by);
    return {std::max(ax, 0), std::max(by, 0), std::min(bx, displayState.width - 1), std::min(ay, displayState.height - 1)};
}

// The row band of a line, worked out from the layout: rows of 16 units from
// 124, a header row where each section begins; screen, picture and the
// joystick on the left from 46, the game and the controls on the right from
// 426, 336 wide. The right column holds the game's eight lines, then the
// control mode and the ten bindings.
constexpr double kTopRow = 124, kRowHeight = 16;
Box lineBox(int line, double from = 0, double to = 336, double top = 2, double bottom = 14.5) {
    int row = 0;
    double x = 46;
    if (line <= kLineFullScreen) {
        row = 1 + line;  // under SCREEN
    } else if (line <= kLineFrameRate) {
        row = 2 + line;  // under PICTURE, from row 4
    } else if (line <= kLineWeapons) {
        x = 426;
        row = 1 + (line - kLineSteadySpeed);  // under GAME
    } else if (line < kLineJoystick) {
        x = 426;
        row = 10 + (line - kLineControlMode);  // under CONTROLS, from row 10
    } else {
        row = 13 + (line - kLineJoystick);  // under JOYSTICK, from row 13
    }
    const double y = kTopRow + kRowHeight * row;
    return layoutBox(x + from, y + top, x + to, y + bottom);
}

bool inside(const Box& b, int x, int y) { return x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1; }

// Pixels of near-white ink: text and markers, never the blue tunnel through a panel.
int whiteInk(const Frame& f, const Box& b) {
    int n = 0;
    for (int y = b.y0; y <= b.y1; ++y)
        for (int x = b.x0; x <= b.x1; ++x) {
            const unsigned char* p = f.at(x, y);
            if (p[0] > 140 && p[1] > 140 && p[2] > 140) ++n;
        }
    return n;
}

class OptionsScreenGl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadOptionsScene()) << "menu data missing in " << GAME_DIR;
        savedClock_ = frameClock;
        savedConfig_ = configVars;
        glGetFloatv(GL_LINE_WIDTH, &savedLineWidth_);
        glGetLightfv(GL_LIGHT0, GL_POSITION, savedLightPosition_);
        glGetLightfv(GL_LIGHT0, GL_AMBIENT, savedAmbient_);
        savedSmooth_ = glIsEnabled(GL_LINE_SMOOTH);
        mainMenu = MenuState();
        mainMenu.menuState = kMenuStats;
        setViewportMode(0);
        glMatrixMode(GL_PROJECTION);
        glGetDoublev(GL_PROJECTION_MATRIX, savedProjection_);
        glLoadMatrixd(displayState.projectionMatrix);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        setUpStatsScreen();
        configVars = defaultConfig();
        optionsScreen = OptionsScreen();
        openOptionsScreen();
        mainMenu.menuState = kMenuOptions;
        frameClock.timeFactor = 1.0;
        for (int i = 0; i < 20; ++i) advanceMenuPhases();
    }
    void TearDown() override {
        glDisable(GL_FOG);
        glLineWidth(savedLineWidth_);
        glPushMatrix();
        glLoadIdentity();
        glLightfv(GL_LIGHT0, GL_POSITION, savedLightPosition_);
        glPopMatrix();
        glLightfv(GL_LIGHT0, GL_AMBIENT, savedAmbient_);
        if (savedSmooth_)
            glEnable(GL_LINE_SMOOTH);
        else
            glDisable(GL_LINE_SMOOTH);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(savedProjection_);
        glMatrixMode(GL_MODELVIEW);
        frameClock = savedClock_;
        configVars = savedConfig_;
        optionsScreen = OptionsScreen();
        mainMenu = MenuState();
    }
    // The screen as it stands, without moving its animation.
    Frame draw() {
        renderMenu();
        glFinish();
        return racescene::readFrame();
    }
    FrameClock savedClock_;
    ConfigVars savedConfig_;
    float savedLineWidth_ = 1;
    float savedLightPosition_[4] = {};
    float savedAmbient_[4] = {};
    bool savedSmooth_ = false;
    double savedProjection_[16] = {};
};

// Moving the choice from one line to another changes the picture only on
// those two lines and in the help at the foot; the chosen label takes the
// cycling colour, and every line shows its label and value.
TEST_F(OptionsScreenGl, HighlightFollowsTheChosenLine) {
    optionsScreen.line = kLineSkyDome;
    const Frame first = draw();
    optionsScreen.line = kLineBinding0 + 2;
    const Frame second = draw();
    racescene::saveFrame(second, "menu_options");

    // Each line's whole panel, its slanted ends included.
    const Box a = lineBox(kLineSkyDome, -16, 344, 1, 15), b = lineBox(kLineBinding0 + 2, -16, 344, 1, 15);
    const Box foot = layoutBox(0, kTopRow + 21 * kRowHeight, 800, 500);
    int changedElsewhere = 0, changedA = 0, changedB = 0;
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x) {
            if (std::equal(first.at(x, y), first.at(x, y) + 3, second.at(x, y))) continue;
            if (inside(a, x, y))
                ++changedA;
            else if (inside(b, x, y))
                ++changedB;
            else if (!inside(foot, x, y))
                ++changedElsewhere;
        }
    EXPECT_EQ(changedElsewhere, 0);
    EXPECT_GT(changedA, 100);
    EXPECT_GT(changedB, 100);

    // The chosen label in the cycling colour: its brightest pixel, against the colour.
    const MenuColour c = readableColour(cyclingColour(mainMenu.colourPhase));
    const Box label = lineBox(kLineBinding0 + 2, 0, 140);
    const unsigned char* best = second.at(label.x0, label.y0);
    for (int y = label.y0; y <= label.y1; ++y)
        for (int x = label.x0; x <= label.x1; ++x)
            if (second.brightness(x, y) > best[0] + best[1] + best[2]) best = second.at(x, y);
    const float expected[3] = {std::max(0.0f, c.r), std::max(0.0f, c.g), std::max(0.0f, c.b)};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(best[k], 255 * expected[k], 48) << "channel " << k;

    // Every other line: white ink in its label and in its value.
    for (int line = 0; line < kOptionsLineCount; ++line) {
        if (line == kLineBinding0 + 2 || !optionsLineShown(line)) continue;
        EXPECT_GT(whiteInk(second, lineBox(line, 0, 140)), 40) << optionsLineLabel(line);
        if (!optionsLineValue(line).empty()) {
            EXPECT_GT(whiteInk(second, lineBox(line, 148, 260)), 20) << optionsLineLabel(line);
        }
    }
}

// "NEXT START" stands at the end of the window size, full screen and
// multisample lines, and of no other.
TEST_F(OptionsScreenGl, WindowLinesSayTheyWaitForTheNextStart) {
    optionsScreen.line = kLineCalibrate;
    const Frame f = draw();
    for (int line = 0; line < kOptionsLineCount; ++line) {
        if (!optionsLineShown(line)) continue;
        const int ink = whiteInk(f, lineBox(line, 270, 336));
        if (line == kLineWindowSize || line == kLineFullScreen || line == kLineMultisample)
            EXPECT_GT(ink, 30) << optionsLineLabel(line);
        else
            EXPECT_EQ(ink, 0) << optionsLineLabel(line);
    }
}

// The right column ends with MINE, twenty rows down, and the foot's keys
// follow straight under it; the left column's row under CALIBRATE stays dark
// where values would stand (the tunnel shines bright further left).
TEST_F(OptionsScreenGl, TheRightColumnEndsWithMine) {
    optionsScreen.line = kLineWindowSize;
    const Frame f = draw();
    EXPECT_GT(whiteInk(f, lineBox(kLineBinding0 + kAxisMine, 0, 140)), 40);
    EXPECT_GT(whiteInk(f, layoutBox(46, kTopRow + 21 * kRowHeight + 6, 760, kTopRow + 21 * kRowHeight + 20)), 40);
    EXPECT_EQ(whiteInk(f, layoutBox(46 + 148, kTopRow + kRowHeight * 15 + 2, 46 + 336, kTopRow + kRowHeight * 15 + 14)), 0);
}

// The calibration replaces the right column: each axis's live reading is a
// bright mark on a bar from -1 to 1, so X moved from -0.6 to +0.6 moves its
// mark by 0.6 of the bar's width (190 units) and leaves Y's where it was.
TEST_F(OptionsScreenGl, CalibrationShowsTheLiveReading) {
    OptionsScreen& o = optionsScreen;
    o.line = kLineCalibrate;
    o.calibrating = true;
    o.joystickAnswers = true;
    for (int k = 0; k < 6; ++k) o.live.axes[k] = -1000.0f;
    o.live.axes[1] = 0.8f;
    o.calibrationSeen[0] = o.calibrationSeen[1] = true;
    o.seenLow[0] = -0.9f;
    o.seenHigh[0] = 0.7f;
    o.seenLow[1] = o.seenHigh[1] = 0.8f;

    // The column with the most near-white pixels in an axis's bar, in units.
    auto markAt = [](const Frame& f, int axis) {
        const double y = kTopRow + kRowHeight * (4 + axis * 1.5);
        const Box bar = layoutBox(440, y + 2, 650, y + 15.5);
        int bestX = -1, bestCount = 0;
        for (int x = bar.x0; x <= bar.x1; ++x) {
            int n = 0;
            for (int yy = bar.y0; yy <= bar.y1; ++yy) {
                const unsigned char* p = f.at(x, yy);
                if (p[0] > 230 && p[1] > 230 && p[2] > 230) ++n;
            }
            if (n > bestCount) bestCount = n, bestX = x;
        }
        return bestX / (displayState.width / 800.0);
    };
    o.live.axes[0] = -0.6f;
    const Frame left = draw();
    o.live.axes[0] = 0.6f;
    const Frame right = draw();
    racescene::saveFrame(right, "menu_options_calibration");
    EXPECT_NEAR(markAt(right, 0) - markAt(left, 0), 0.6 * 190, 3);
    EXPECT_NEAR(markAt(right, 1), markAt(left, 1), 1);
    EXPECT_GT(markAt(right, 1), markAt(right, 0));  // 0.8 is further right than 0.6
    // An axis the stick lacks has no bar and no mark.
    EXPECT_LT(markAt(right, 2), 0);
    // The left column stays.
    EXPECT_GT(whiteInk(right, lineBox(kLineSkyDome, 0, 140)), 40);
}

// The screen leaves texturing off, the matrix stack at one and the fog on;
// the smoothing line reaches GL's line smoothing at once.
TEST_F(OptionsScreenGl, LeavesGlAsItFoundItAndSmoothsLinesAtOnce) {
    draw();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    for (bool on : {false, true, false}) {
        applyLineSmoothing(on);
        EXPECT_EQ(glIsEnabled(GL_LINE_SMOOTH) == GL_TRUE, on);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
