// The race picture in a real GL context: the default track, the ship on a
// known node, a fixed random seed and chosen options. Checks what a player
// would notice, and saves a few moments under the build directory.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/overlay.h"
#include "tests/gl/race_scene.h"

namespace {

using namespace racescene;

class RaceFrame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadRaceScene()) << "game data missing in " << GAME_DIR;
        saved_ = configVars;
        resetRaceGlState();
        placeShipAt(trackInfo.startNode, 1.0f, 0.5f);
        lapTimer = LapTimer{};
        lapTimer.lapStartTick = static_cast<int32_t>(platformTicks()) - 12340;
    }
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        configVars = saved_;
    }
    ConfigVars saved_;
};

// The lap clocks of the HUD run with real time; comparisons between two
// frames leave their corner out.
bool inLapClocks(int x, int y) { return x >= 590 && y >= 240 && y <= 330; }

int countDifferent(const Frame& a, const Frame& b) {
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (inLapClocks(x, y)) continue;
            const unsigned char *p = a.at(x, y), *q = b.at(x, y);
            n += p[0] != q[0] || p[1] != q[1] || p[2] != q[2];
        }
    return n;
}

long brightnessSum(const Frame& f) {
    long sum = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            if (inLapClocks(x, y)) continue;
            const unsigned char* p = f.at(x, y);
            sum += p[0] + p[1] + p[2];
        }
    return sum;
}

// Where a world point falls in the window (x right, y up, as GL counts rows),
// worked out by hand from the race camera as documented: the view offsets,
// a turn by the camera heading about +Y, minus the camera position; then
// start-up's 40 degree perspective over the window's 4:3, shown in the
// 800 x 500 letterbox 50 rows up.
bool projectByHand(const Vec3f& p, double& wx, double& wy) {
    const ChaseCamera& c = gameRace.camera;
    const double dx = p.x - c.position.x, dy = p.y - c.position.y, dz = p.z - c.position.z;
    const double a = c.heading * M_PI / 180;
    const double x = std::cos(a) * dx + std::sin(a) * dz;
    const double y = dy + c.offsetY;
    const double z = -std::sin(a) * dx + std::cos(a) * dz + c.offsetZ;
    if (z >= 0) return false;
    const double f = 1 / std::tan(20 * M_PI / 180);
    wx = (f / (800.0 / 600.0) * x / -z + 1) * 400;
    wy = 50 + (f * y / -z + 1) * 250;
    return true;
}

// The ship stands where the camera puts it: drawing its list changes the
// pixels around its centre's place, and its pixels lie about that column.
void expectShipAtItsPlace(const Frame& moment, uint32_t seed, const char* name) {
    SCOPED_TRACE(name);
    const int32_t list = raceAssets.shipList;
    const GLuint empty = glGenLists(1);  // the frame without the ship
    glNewList(empty, GL_COMPILE);
    glEndList();
    raceAssets.shipList = static_cast<int32_t>(empty);
    const Frame noShip = renderFrame(seed);
    raceAssets.shipList = list;
    glDeleteLists(empty, 1);
    double sx, sy;
    ASSERT_TRUE(projectByHand(shipState.position, sx, sy));
    const int cx = static_cast<int>(sx), cy = static_cast<int>(sy);
    ASSERT_TRUE(cx >= 2 && cx < 798 && cy >= 52 && cy < 548) << cx << ", " << cy;
    int atCentre = 0;
    for (int y = cy - 2; y <= cy + 2; ++y)
        for (int x = cx - 2; x <= cx + 2; ++x) atCentre += moment.brightness(x, y) != noShip.brightness(x, y);
    EXPECT_GE(atCentre, 20) << "the ship is not drawn at " << cx << ", " << cy;
    double sumX = 0;
    int n = 0;
    for (int y = 50; y < 550; ++y)
        for (int x = 0; x < 800; ++x)
            if (!inLapClocks(x, y) && moment.brightness(x, y) != noShip.brightness(x, y)) sumX += x, ++n;
    ASSERT_GT(n, 5000);
    EXPECT_NEAR(sumX / n, sx, 25);
}

// The HUD sits where its layout puts it. The right gauge's inner band fills
// with the thrust: against no thrust, only that band's pixels change, in the
// ring of radius 100 to 105 about (440, 262.34) in overlay pixels (y down from
// the letterbox's top), from angle 0 (pointing right) up to 70 x thrust.
void expectThrustBandAtItsPlace(const Frame& moment, uint32_t seed, float thrust, const char* name) {
    SCOPED_TRACE(name);
    const float kept = shipState.thrustFraction;
    shipState.thrustFraction = 0.0f;
    const Frame noThrust = renderFrame(seed);
    shipState.thrustFraction = kept;
    int inBand = 0, outside = 0;
    for (int y = 50; y < 550; ++y)
        for (int x = 0; x < 800; ++x) {
            if (moment.brightness(x, y) == noThrust.brightness(x, y) || inLapClocks(x, y)) continue;
            const double u = x + 0.5 - 440, v = (550 - (y + 0.5)) - 262.34;  // v grows downward
            const double radius = std::hypot(u, v), angle = std::atan2(-v, u) * 180 / M_PI;
            const bool in = radius > 98.5 && radius < 106.5 && angle > -1.5 && angle < 70 * thrust + 1.5;
            (in ? inBand : outside) += 1;
        }
    EXPECT_EQ(outside, 0);
    // The band's area: a 5-pixel ring over 70 x thrust degrees.
    const double area = M_PI * (105.0 * 105 - 100.0 * 100) * 70 * thrust / 360;
    EXPECT_GT(inBand, area * 0.8);
}

// The sky at the top of the letterbox is the dome: no pixel black, and each
// in the dome's colours, which run from white to dark blue round the dome and
// toward dark purple at the horizon, so blue >= red >= green throughout.
void expectDomeBand(const Frame& moment, const char* name) {
    SCOPED_TRACE(name);
    int dark = 0, offColour = 0;
    for (int y = 505; y < 545; ++y)
        for (int x = 30; x < 800; ++x) {
            const unsigned char* p = moment.at(x, y);
            dark += p[0] + p[1] + p[2] < 60;
            offColour += p[2] + 2 < p[0] || p[0] + 2 < p[1];
        }
    EXPECT_EQ(dark, 0);
    EXPECT_EQ(offColour, 0);
}

// Saves four moments of the race for a look, and checks what each must show:
// the ship, the HUD and the dome where they belong, and what each option adds.
TEST_F(RaceFrame, SavesTheMoments) {
    setOptions(0, 1, 0, 1, 0);
    const Frame noDome = renderFrame();
    setOptions(0, 1, 1, 1, 0);
    const Frame start = renderFrame();
    saveFrame(start, "race_start");
    // Most of the letterbox is scene: dome, road, scenery.
    int lit = 0;
    for (int y = 60; y < 540; y += 4)
        for (int x = 0; x < 800; x += 4) lit += start.brightness(x, y) > 10;
    EXPECT_GT(lit, 120 * 200 * 3 / 4);
    expectDomeBand(start, "start");
    int skyWithoutDome = 0;
    for (int y = 505; y < 545; ++y)
        for (int x = 30; x < 800; ++x) skyWithoutDome += noDome.brightness(x, y) != 0;
    EXPECT_EQ(skyWithoutDome, 0) << "without the dome the clear colour shows";
    expectShipAtItsPlace(start, 1234, "start");
    expectThrustBandAtItsPlace(start, 1234, 0.5f, "start");
    // The speed, 25000 x speed = 307 here, stands from (542, 255) in 800
    // units, the HUD 10.34 pixels lower: another speed changes only there.
    const float speed = shipState.speed;
    shipState.speed = 0.05f;
    const Frame faster = renderFrame();
    shipState.speed = speed;
    int speedInBox = 0, speedOutside = 0;
    for (int y = 50; y < 550; ++y)
        for (int x = 0; x < 800; ++x) {
            if (inLapClocks(x, y) || start.brightness(x, y) == faster.brightness(x, y)) continue;
            const double v = 550 - (y + 0.5);
            const bool in = x >= 540 && x < 542 + 7 * 16 && v >= 255 + 10.34 - 2 && v <= 255 + 10.34 + 18;
            (in ? speedInBox : speedOutside) += 1;
        }
    EXPECT_GT(speedInBox, 20);
    EXPECT_EQ(speedOutside, 0);

    setOptions(0, 1, 1, 1, 1);
    const Frame glow = renderFrame();
    saveFrame(glow, "race_glow");
    // The glow is added light around the flames behind the ship (which
    // flicker anew, the capture drawing them first): brighter overall, about
    // the ship's column and below its centre.
    EXPECT_GT(brightnessSum(glow), brightnessSum(start));
    EXPECT_GT(countDifferent(glow, start), 1000);
    double shipX, shipY;
    ASSERT_TRUE(projectByHand(shipState.position, shipX, shipY));
    double gx = 0, gy = 0;
    int brighter = 0;
    for (int y = 50; y < 550; ++y)
        for (int x = 0; x < 800; ++x)
            if (!inLapClocks(x, y) && glow.brightness(x, y) > start.brightness(x, y)) gx += x, gy += y, ++brighter;
    ASSERT_GT(brighter, 1000);
    EXPECT_NEAR(gx / brighter, shipX, 40);
    EXPECT_LT(gy / brighter, shipY);

    setOptions(1, 1, 1, 1, 0);
    const Frame wire = renderFrame();
    saveFrame(wire, "race_wireframe");
    EXPECT_GT(countDifferent(wire, start), 1000) << "the wireframe overlay shows";
    // The lines lie on the track, never on the sky.
    int wireInSky = 0;
    for (int y = 505; y < 545; ++y)
        for (int x = 0; x < 800; ++x) wireInSky += wire.brightness(x, y) != start.brightness(x, y);
    EXPECT_EQ(wireInSky, 0);

    setOptions(0, 1, 1, 1, 1);
    placeShipAt(sharpestBendNode(), 1.0f, 0.9f);
    const Frame corner = renderFrame();
    saveFrame(corner, "race_corner");
    EXPECT_GT(countDifferent(corner, glow), 800 * 500 / 4) << "another place on the track looks different";
    expectDomeBand(corner, "corner");
    expectShipAtItsPlace(corner, 1234, "corner");
    expectThrustBandAtItsPlace(corner, 1234, 0.9f, "corner");
}

TEST_F(RaceFrame, LetterboxBarsStayBlackWithEveryPass) {
    setOptions(1, 1, 1, 1, 1);
    const Frame f = renderFrame();
    ASSERT_EQ(displayState.viewport[1], 50);
    int lit = 0;
    for (int y = 0; y < 600; ++y) {
        if (y >= 50 && y < 550) continue;
        for (int x = 0; x < 800; ++x) {
            lit += f.brightness(x, y) != 0;
        }
    }
    EXPECT_EQ(lit, 0);
    // And the picture itself is there.
    EXPECT_GT(f.brightness(400, 500), 0);
}

TEST_F(RaceFrame, EveryStateTheFrameChangesIsRestored) {
    setOptions(1, 1, 1, 1, 1);
    GLint before[8], after[8];
    auto take = [](GLint* v) {
        v[0] = glIsEnabled(GL_LIGHTING);
        v[1] = glIsEnabled(GL_DEPTH_TEST);
        v[2] = glIsEnabled(GL_CULL_FACE);
        v[3] = glIsEnabled(GL_TEXTURE_2D);
        glGetIntegerv(GL_BLEND_DST, &v[4]);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &v[5]);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &v[6]);
        glGetIntegerv(GL_MATRIX_MODE, &v[7]);
    };
    take(before);
    renderFrame();
    take(after);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(before[i], after[i]) << "state " << i;
    GLint mode[2];
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_FILL);
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask, GL_TRUE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Where a pixel's view ray meets a dome layer, in the layer's own angles.
// The ray is taken in world space through the race camera; the dome stands
// at domePosition in the world, domeScale times its list's size, and the
// list lifts its layers by half a unit of its own.
bool domeAnglesAt(int px, int py, double radius, double& theta, double& phi) {
    pushRaceView(gameRace.camera, LightPlacement::WorldPoint);
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glPopMatrix();
    double near[3], far[3];
    gluUnProject(px + 0.5, py + 0.5, 0, model, projection, viewport, &near[0], &near[1], &near[2]);
    gluUnProject(px + 0.5, py + 0.5, 1, model, projection, viewport, &far[0], &far[1], &far[2]);
    const double centre[3] = {trackInfo.domePosition.x, trackInfo.domePosition.y + 0.5 * trackInfo.domeScale,
                              trackInfo.domePosition.z};
    double n[3], f[3];
    for (int k = 0; k < 3; ++k) {
        n[k] = (near[k] - centre[k]) / trackInfo.domeScale;
        f[k] = (far[k] - centre[k]) / trackInfo.domeScale;
    }
    const double r = radius, v = radius / 2;
    const double d[3] = {f[0] - n[0], f[1] - n[1], f[2] - n[2]};
    const double a = d[0] * d[0] / (r * r) + d[1] * d[1] / (v * v) + d[2] * d[2] / (r * r);
    const double b = 2 * (n[0] * d[0] / (r * r) + n[1] * d[1] / (v * v) + n[2] * d[2] / (r * r));
    const double c = n[0] * n[0] / (r * r) + n[1] * n[1] / (v * v) + n[2] * n[2] / (r * r) - 1;
    const double disc = b * b - 4 * a * c;
    if (disc < 0) return false;
    const double t = (-b + std::sqrt(disc)) / (2 * a);
    const double h[3] = {n[0] + t * d[0], n[1] + t * d[1], n[2] + t * d[2]};
    theta = std::acos(std::max(-1.0, std::min(1.0, h[1] / v))) * 180 / M_PI;
    phi = std::atan2(h[0], h[2]) * 180 / M_PI;
    if (phi < 0) phi += 360;
    return true;
}

// The sky shows the colour rule: sampled cells of sky match domeColour where
// the view ray meets the dome, and turning round swaps white for dark blue.
TEST_F(RaceFrame, SkyGradientRunsAsTheColourRuleSays) {
    setOptions(0, 0, 1, 0, 0);
    const Frame withDome = renderFrame();
    setOptions(0, 0, 0, 0, 0);
    const Frame without = renderFrame();
    // Without the dome the clear colour shows at the top of the picture.
    EXPECT_EQ(without.brightness(400, 540), 0);
    int checked = 0, close = 0;
    for (int py = 380; py < 545; py += 20) {
        for (int px = 20; px < 800; px += 40) {
            if (without.brightness(px, py) != 0) continue;  // scenery in front
            double theta, phi, theta2, phi2;
            if (!domeAnglesAt(px, py, 5.0, theta, phi) || !domeAnglesAt(px, py, 5.5, theta2, phi2)) continue;
            // Panels in front (offset 0), the shell through the gaps (offset 20),
            // the outlines half as bright again.
            const DomeColour panel = domeColour(static_cast<float>(theta), static_cast<float>(phi));
            const DomeColour shell = domeColour(static_cast<float>(theta2), static_cast<float>(phi2 + 20));
            const unsigned char* got = withDome.at(px, py);
            auto near = [&](const DomeColour& c, double k) {
                return std::fabs(got[0] / 255.0 - std::min(1.0, k * c.r)) < 0.05 &&
                       std::fabs(got[1] / 255.0 - std::min(1.0, k * c.g)) < 0.05 &&
                       std::fabs(got[2] / 255.0 - std::min(1.0, k * c.b)) < 0.05;
            };
            ++checked;
            close += near(panel, 1) || near(shell, 1) || near(panel, 1.5) || near(shell, 1.5);
        }
    }
    ASSERT_GT(checked, 40);
    EXPECT_GE(close, checked * 9 / 10) << close << " of " << checked;

    // Looking the other way: the top of the sky changes between the white
    // and the dark blue side.
    const float heading = gameRace.camera.heading;
    auto topRed = [] {
        const Frame f = renderFrame();
        long sum = 0;
        for (int x = 0; x < 800; x += 4) sum += f.at(x, 545)[0];
        return sum / 200.0;
    };
    setOptions(0, 0, 1, 0, 0);
    gameRace.camera.heading = 0;  // looking toward azimuth 180 of the dome
    const double towardWhite = topRed();
    gameRace.camera.heading = 180;  // toward azimuth 0
    const double towardBlue = topRed();
    gameRace.camera.heading = heading;
    EXPECT_GT(towardWhite, towardBlue + 40);
}

// Only 1 switches a pass on; any other value reads as off.
TEST_F(RaceFrame, OptionValuesOtherThanOneLeaveThePassesOff) {
    setOptions(0, 0, 0, 0, 0);
    const Frame off = renderFrame();
    setOptions(2, 2, 2, 2, 2);
    EXPECT_EQ(countDifferent(off, renderFrame()), 0);
    setOptions(-1, 255, 3, 7, 1);
    EXPECT_EQ(countDifferent(off, renderFrame()), 0);
}

TEST_F(RaceFrame, TrackIsVisibleAheadOfTheShip) {
    setOptions(0, 0, 0, 0, 0);
    const Frame f = renderFrame();
    // Race entry points the ship toward lower node indices.
    int visible = 0;
    for (int ahead : {8, 16, 24, 32}) {
        const int node = (shipState.currentNode - ahead + nodeCount) % nodeCount;
        double wx, wy;
        ASSERT_TRUE(worldToWindow(trackNodes[node].position, wx, wy)) << "node " << node;
        const int x = static_cast<int>(wx), y = static_cast<int>(wy);
        ASSERT_TRUE(x >= 0 && x < 800 && y >= 50 && y < 550) << "node " << node << " at " << x << ", " << y;
        visible += f.brightness(x, y) > 0;
    }
    EXPECT_EQ(visible, 4);
    // A node behind the camera is not in the picture.
    double bx, by;
    const int behind = (shipState.currentNode + 40) % nodeCount;
    EXPECT_FALSE(worldToWindow(trackNodes[behind].position, bx, by) && bx >= 0 && bx < 800 && by >= 50 && by < 550);
}

TEST_F(RaceFrame, FlamesStandBehindTheShipOnlyWithOptionTwo) {
    setOptions(0, 0, 0, 0, 0);
    const Frame off1 = renderFrame(1);
    const Frame off2 = renderFrame(2);
    EXPECT_EQ(countDifferent(off1, off2), 0) << "nothing random without flames";
    setOptions(0, 1, 0, 0, 0);
    const Frame on1 = renderFrame(1);
    const Frame on2 = renderFrame(2);
    EXPECT_GT(countDifferent(on1, on2), 0) << "the flames flicker";
    // Flame pixels: what option 2 adds.
    double sx = 0, sy = 0;
    int n = 0, upper = 0;
    for (int y = 50; y < 550; ++y)
        for (int x = 0; x < 800; ++x)
            if (!inLapClocks(x, y) && on1.brightness(x, y) != off1.brightness(x, y)) {
                sx += x, sy += y, ++n;
                upper += y > 300;
            }
    ASSERT_GT(n, 500);
    double shipX, shipY;
    ASSERT_TRUE(worldToWindow(shipState.position, shipX, shipY));
    // Behind the ship, toward the camera: below its centre on the screen,
    // around its middle line, never up in the sky.
    EXPECT_LT(sy / n, shipY);
    EXPECT_NEAR(sx / n, shipX, 60);
    EXPECT_EQ(upper, 0);
}

TEST_F(RaceFrame, GlowChangesThePictureOnlyWithOptionsTwoAndFive) {
    setOptions(0, 0, 1, 1, 0);
    const Frame plain = renderFrame();
    setOptions(0, 0, 1, 1, 1);
    EXPECT_EQ(countDifferent(plain, renderFrame()), 0) << "option 5 alone does nothing";

    // With the glow the capture draws nine random values first; skip them so
    // the visible flames are the same in both frames.
    setOptions(0, 1, 1, 1, 0);
    seedRandom(7);
    for (int i = 0; i < 9; ++i) randomUnit();
    renderRaceFrame(sceneView());
    glFinish();
    const Frame flames = readFrame();
    setOptions(0, 1, 1, 1, 1);
    const Frame glow = renderFrame(7);
    saveFrame(glow, "glow_on");
    saveFrame(flames, "glow_off");
    int brighter = 0, darker = 0;
    for (int y = 50; y < 550; ++y)
        for (int x = 0; x < 800; ++x) {
            if (inLapClocks(x, y)) continue;
            for (int c = 0; c < 3; ++c) {
                darker += glow.at(x, y)[c] < flames.at(x, y)[c];
            }
            brighter += glow.brightness(x, y) > flames.brightness(x, y);
        }
    EXPECT_EQ(darker, 0) << "the glow only adds light";
    EXPECT_GT(brighter, 2000);
    // The flames sit at the foot of the capture; none of their glow wraps
    // round to the top edge of the picture.
    int topRow = 0;
    for (int x = 0; x < 800; ++x) topRow += glow.brightness(x, 549) != flames.brightness(x, 549);
    EXPECT_EQ(topRow, 0);
}

// Option 9, the fast glow (layers summed at the capture's size, then
// stretched once), beside the specified composite: same seed, same flames.
TEST_F(RaceFrame, FastGlowOptionLooksLikeTheSpecifiedComposite) {
    setOptions(0, 1, 1, 1, 0);
    const Frame noGlow = renderFrame(11);
    configVars.option[kOptionFastGlow] = 1;
    EXPECT_EQ(countDifferent(noGlow, renderFrame(11)), 0) << "option 9 without the glow does nothing";
    configVars.option[kOptionFastGlow] = 0;
    for (int moment = 0; moment < 2; ++moment) {
        if (moment == 1) placeShipAt(sharpestBendNode(), 1.0f, 0.9f);
        setOptions(0, 1, 1, 1, 1);
        const Frame specified = renderFrame(11);
        configVars.option[kOptionFastGlow] = 1;
        const Frame summed = renderFrame(11);
        configVars.option[kOptionFastGlow] = 2;  // only 1 switches it on
        const Frame two = renderFrame(11);
        configVars.option[kOptionFastGlow] = 0;
        EXPECT_EQ(countDifferent(specified, two), 0);
        const char* name = moment == 0 ? "start" : "corner";
        saveFrame(specified, std::string("glow_composite_") + name);
        saveFrame(summed, std::string("glow_summed_") + name);
        int worst = 0;
        long total = 0, count = 0;
        for (int y = 50; y < 550; ++y)
            for (int x = 0; x < 800; ++x) {
                if (inLapClocks(x, y)) continue;
                for (int c = 0; c < 3; ++c) {
                    const int d = std::abs(specified.at(x, y)[c] - summed.at(x, y)[c]);
                    worst = std::max(worst, d);
                    total += d;
                    ++count;
                }
            }
        std::printf("fast glow vs composite at %s: largest channel difference %d, mean %.4f\n", name, worst,
                    static_cast<double>(total) / count);
        EXPECT_GT(worst, 0) << name << ": option 9 changed nothing";
        EXPECT_LE(worst, 12) << name;
        EXPECT_LT(static_cast<double>(total) / count, 0.5) << name;
    }
}

// Both glows draw their layers only where the capture's lit texels can
// reach; drawing every layer whole must give the same picture, byte for
// byte, whatever the flames' size and place.
TEST_F(RaceFrame, GlowLayersBoundToTheFlamesGiveTheSamePicture) {
    const int nodes[3] = {trackInfo.startNode, sharpestBendNode(), (trackInfo.startNode + nodeCount / 2) % nodeCount};
    for (int fast : {0, 1})
        for (int node : nodes)
            for (float power : {0.3f, 1.0f, 3.0f})
                for (int seed : {11, 12}) {
                    placeShipAt(node, power, 0.9f);
                    setOptions(0, 1, 1, 1, 0);
                    const Frame noGlow = renderFrame(seed);
                    setOptions(0, 1, 1, 1, 1);
                    configVars.option[kOptionFastGlow] = fast;
                    const Frame bound = renderFrame(seed);
                    unboundedGlowLayers = true;
                    const Frame whole = renderFrame(seed);
                    unboundedGlowLayers = false;
                    configVars.option[kOptionFastGlow] = 0;
                    const std::string where = std::string(fast ? "fast" : "specified") + " glow, node " +
                                              std::to_string(node) + ", power " + std::to_string(power) +
                                              ", seed " + std::to_string(seed);
                    EXPECT_GT(countDifferent(noGlow, whole), 500) << where;
                    EXPECT_EQ(countDifferent(bound, whole), 0) << where;
                }
}

// With lit flames the composite draws each layer inside its own scissor
// box; the frame's scissor, on or off, is left as it was.
TEST_F(RaceFrame, GlowCompositeLeavesTheScissorAsItWas) {
    setOptions(0, 1, 1, 1, 1);
    seedRandom(11);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);  // as the frame does before its capture
    captureGlow(sceneView());
    for (bool scissorOn : {false, true}) {
        glScissor(3, 4, 500, 400);
        scissorOn ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
        beginOverlay2D();
        compositeGlow();
        endOverlay2D();
        GLint box[4];
        glGetIntegerv(GL_SCISSOR_BOX, box);
        EXPECT_EQ(box[0], 3);
        EXPECT_EQ(box[1], 4);
        EXPECT_EQ(box[2], 500);
        EXPECT_EQ(box[3], 400);
        EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), scissorOn ? GL_TRUE : GL_FALSE);
    }
    glDisable(GL_SCISSOR_TEST);
}

// The first capture defines the glow texture at 128 x 128; later ones copy
// into it in place and must hold the same texels.
TEST_F(RaceFrame, GlowCaptureCopiedInPlaceHoldsTheSameTexels) {
    const GLuint glow = static_cast<GLuint>(raceAssets.glowTexture);
    auto capture = [&](int seed) {
        seedRandom(static_cast<uint32_t>(seed));
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        captureGlow(sceneView());
        std::vector<unsigned char> texels(128 * 128 * 3);
        glBindTexture(GL_TEXTURE_2D, glow);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return texels;
    };
    setOptions(0, 1, 1, 1, 1);
    for (int node : {trackInfo.startNode, sharpestBendNode()}) {
        placeShipAt(node, 2.0f, 0.9f);
        glBindTexture(GL_TEXTURE_2D, glow);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 16, 16, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        const std::vector<unsigned char> defined = capture(11);
        capture(12);  // other flames in between
        const std::vector<unsigned char> inPlace = capture(11);
        int lit = 0, different = 0;
        for (size_t i = 0; i < defined.size(); i += 3) {
            lit += (defined[i] | defined[i + 1] | defined[i + 2]) != 0;
            different += std::memcmp(&defined[i], &inPlace[i], 3) != 0;
        }
        EXPECT_GT(lit, 500) << "node " << node;
        EXPECT_EQ(different, 0) << "node " << node;
    }
}

}  // namespace
