// The heads-up display alone on a black picture: where its parts stand, the
// thrust gauge, and the state it leaves.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "app/overlay.h"
#include "race/hud.h"
#include "tests/gl/race_scene.h"

namespace {

using namespace racescene;

// Fixture that draws the HUD alone over black, with a set speed and thrust. The lap timer is
// global, so it is saved before each test and put back after; tests change lapTimer or shipState
// and call draw() again to see the effect.
class Hud : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadRaceScene()) << "game data missing in " << GAME_DIR;
        resetRaceGlState();
        saved_ = lapTimer;
        lapTimer = LapTimer{};
        // Starting the lap 65.23 s in the past has the clock already running. It may move on
        // between two pictures, so the tests count lit pixels instead of comparing digits.
        lapTimer.lapStartTick = static_cast<int32_t>(platformTicks()) - 65230;
        shipState.speed = 0.0123f;
        shipState.thrustFraction = 0.5f;
    }
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        lapTimer = saved_;
    }

    Frame draw() {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        beginOverlay2D();
        // Additive blending over black leaves each colour as drawn.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        drawHud(sceneView());
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        endOverlay2D();
        glFinish();
        return readFrame();
    }
    LapTimer saved_;
};

// Lit pixels inside a box of overlay pixels.
int litIn(const Frame& f, double x0, double y0, double x1, double y1) {
    int n = 0;
    // One sample per overlay pixel, both ends included: the speed box, 542 to 570 by 266 to 276,
    // gives 29 * 11 = 319 samples.
    for (double y = y0; y <= y1; ++y)
        for (double x = x0; x <= x1; ++x) {
            int wx, wy;
            overlayToWindow(x, y, wx, wy);
            n += f.brightness(wx, wy) > 60;
        }
    return n;
}

// The brightest pixel within one pixel of an overlay point.
int peakAt(const Frame& f, double x, double y) {
    int wx, wy, best = 0;
    overlayToWindow(x, y, wx, wy);
    // The search allows for a thin line landing one pixel off after rounding; centreAt has no such
    // slack and suits the middle of a band.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) best = std::max(best, f.brightness(wx + dx, wy + dy));
    return best;
}
int centreAt(const Frame& f, double x, double y) {
    int wx, wy;
    overlayToWindow(x, y, wx, wy);
    return f.brightness(wx, wy);
}

struct Box {
    const char* what;
    double x0, y0, x1, y1;  // overlay pixels, 10.34 lower than the layout numbers
};

TEST_F(Hud, TextAndIconsStandWhereTheLayoutPutsThem) {
    const Frame f = draw();
    saveFrame(f, "hud_first_lap");
    const Box lit[] = {
        {"speed", 542, 266, 570, 276},
        {"total", 597, 239, 622, 249},
        {"total time", 635, 239, 680, 249},
        {"current lap, enlarged", 615, 268, 690, 284},
        {"lap number", 690, 267, 705, 277},
        {"mines icon", 160, 230, 195, 265},
        {"rockets icon", 97, 230, 132, 265},
    };
    for (const Box& b : lit) EXPECT_GT(litIn(f, b.x0, b.y0, b.x1, b.y1), 5) << b.what;
    EXPECT_EQ(litIn(f, 599, 253, 630, 262), 0) << "no best lap before the first lap";
    // Nothing above the icons' top edge (247.99 - 24.2 = 223.8).
    EXPECT_EQ(litIn(f, 95, 215, 200, 221), 0);

    // With one lap done, the box that had to be empty while lapCount was 0 must now hold text.
    lapTimer.lapCount = 1;
    lapTimer.lapTimes[0] = 61000;
    lapTimer.bestLapTime = 61000;
    lapTimer.total = 61000;
    const Frame g = draw();
    saveFrame(g, "hud_second_lap");
    EXPECT_GT(litIn(g, 599, 253, 630, 262), 5) << "best";
    EXPECT_GT(litIn(g, 635, 253, 680, 262), 5) << "best time";
}

// A point on a gauge's arc: side 1 is the right gauge, -1 its mirror about x = 400, and alpha is
// in degrees up from the horizontal. Alpha 15 at radius 102.5 gives x = 440 + 99.0 = 539.0 on the
// right, 261.0 on the left.
double gaugeX(int side, double alpha, double radius) {
    const double s = side;
    return 400 + 40 * s + std::cos(alpha * M_PI / 180) * radius * s;
}
// Overlay y grows downward, so the sine is subtracted: alpha 15 at radius 102.5 gives 262.34 -
// 26.53 = 235.81.
double gaugeY(double alpha, double radius) { return 250 + 2 + 10.34 - std::sin(alpha * M_PI / 180) * radius; }

TEST_F(Hud, RightGaugeFillsWithThrustInsideFullOutlines) {
    struct Case {
        float thrust;
        double alpha;
        bool filled;
    };
    // Half thrust must light 15 degrees but not 55, which puts the fill's edge between them.
    const Case cases[] = {{0, 15, false}, {0, 55, false}, {0.5f, 15, true}, {0.5f, 55, false},
                          {1, 15, true},  {1, 55, true}};
    for (const Case& c : cases) {
        shipState.thrustFraction = c.thrust;
        const Frame f = draw();
        const double mid = 102.5;  // the inner band lies from 100 to 105
        const int right = centreAt(f, gaugeX(1, c.alpha, mid), gaugeY(c.alpha, mid));
        if (c.filled)
            EXPECT_GT(right, 200) << "thrust " << c.thrust << " at " << c.alpha;
        else
            EXPECT_LT(right, 60) << "thrust " << c.thrust << " at " << c.alpha;
        // The left gauge and both outer bands stay full; outlines always show.
        EXPECT_GT(centreAt(f, gaugeX(-1, c.alpha, mid), gaugeY(c.alpha, mid)), 200);
        EXPECT_GT(centreAt(f, gaugeX(1, c.alpha, 117.5), gaugeY(c.alpha, 117.5)), 200);
        EXPECT_GT(peakAt(f, gaugeX(1, c.alpha, 100), gaugeY(c.alpha, 100)), 100);
        EXPECT_GT(peakAt(f, gaugeX(1, c.alpha, 105), gaugeY(c.alpha, 105)), 100);
        if (c.thrust == 0.5f) saveFrame(f, "hud_half_thrust");
    }
}

TEST_F(Hud, LeavesBlendCullingAndMatrixAsItFoundThem) {
    beginOverlay2D();
    // Blending goes in additive and must come out as ordinary alpha blending, so drawHud has to
    // switch it itself; the matrix and its stack depth must come back unchanged.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    GLint depthBefore = 0, depthAfter = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
    GLdouble before[16], after[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, before);
    // Set away from 0.65, so that the last check holds only if drawHud sets the opacity itself.
    raceAssets.hudOpacity = 1;
    drawHud(sceneView());
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    glGetDoublev(GL_MODELVIEW_MATRIX, after);
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    // Read before endOverlay2D, so that the values are those drawHud left.
    const bool cull = glIsEnabled(GL_CULL_FACE);
    const bool texture = glIsEnabled(GL_TEXTURE_2D);
    endOverlay2D();
    EXPECT_EQ(depthAfter, depthBefore);
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(after[i], before[i]);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(cull);
    EXPECT_FALSE(texture);
    EXPECT_FLOAT_EQ(raceAssets.hudOpacity, 0.65f);
}

}  // namespace
