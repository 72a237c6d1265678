// The sky's colour rule and the segment windows of the race passes.
#include <gtest/gtest.h>

#include <vector>

#include "race/effects.h"
#include "race/render.h"

namespace {

// Checks two pure rules by value, with no window or race state set up. The colour tests compare
// domeColour with hand-worked blends: first by azimuth between white and dark blue, then by polar
// angle toward purple. The segment tests gather windowSegment's answers over a run of offsets and
// compare the whole list, so order counts too.
struct DomeCase {
    float polar, azimuth;
    float r, g, b;
};

TEST(DomeColour, GradientFromWhiteToBlueAndPurpleAtHorizon) {
    const DomeCase cases[] = {
        {0, 180, 1, 1, 1},          // white opposite the dark side
        {0, 0, 0.1f, 0.1f, 0.5f},   // dark blue
        {0, 360, 0.1f, 0.1f, 0.5f}, // 360 is not reduced: coloured as 0
        {0, 90, 0.55f, 0.55f, 0.75f},
        {110, 0, 0.2f, 0, 0.2f},    // the horizon colour whatever the azimuth
        {110, 180, 0.2f, 0, 0.2f},
        {110, 275, 0.2f, 0, 0.2f},
    };
    for (const DomeCase& c : cases) {
        const DomeColour col = domeColour(c.polar, c.azimuth);
        EXPECT_NEAR(col.r, c.r, 1e-6) << c.polar << " " << c.azimuth;
        EXPECT_NEAR(col.g, c.g, 1e-6) << c.polar << " " << c.azimuth;
        EXPECT_NEAR(col.b, c.b, 1e-6) << c.polar << " " << c.azimuth;
    }
}

TEST(DomeColour, AzimuthPast360IsReducedOnce) {
    // All three polar angles stay below 110, where the horizon colour would hide any azimuth
    // difference.
    for (float polar : {0.0f, 40.0f, 95.0f}) {
        const DomeColour a = domeColour(polar, 370), b = domeColour(polar, 10);
        EXPECT_FLOAT_EQ(a.r, b.r);
        EXPECT_FLOAT_EQ(a.g, b.g);
        EXPECT_FLOAT_EQ(a.b, b.b);
    }
    // Only once: 730 becomes 370, which lies past the dark end.
    const DomeColour far = domeColour(0, 730);
    // The blend is not clamped: 370 is 190 degrees from white, a share of 190/180, so blue falls
    // to about 0.472, below the dark end's 0.5.
    EXPECT_NEAR(far.b, 1 + (0.5 - 1) * (190.0 / 180), 1e-6);
}

TEST(DomeColour, HalfwayUpBlendsByTheCubeOfThePolarShare) {
    // The share 0.5 cubed is 0.125, so red is 1 - 0.8 * 0.125 = 0.9; a linear blend would give
    // 0.6.
    const double u = (55.0 / 110) * (55.0 / 110) * (55.0 / 110);
    const DomeColour c = domeColour(55, 180);
    EXPECT_NEAR(c.r, 1 + (0.2 - 1) * u, 1e-6);
    EXPECT_NEAR(c.g, 1 + (0.0 - 1) * u, 1e-6);
    EXPECT_NEAR(c.b, 1 + (0.2 - 1) * u, 1e-6);
}

// Both ends are included, so -3 to 3 yields seven entries.
std::vector<int> window(int node, int from, int to) {
    std::vector<int> out;
    for (int offset = from; offset <= to; ++offset) out.push_back(windowSegment(node, offset));
    return out;
}

TEST(SegmentWindow, WrapsOnceAtBothEnds) {
    EXPECT_EQ(window(0, -3, 3), (std::vector<int>{29, 30, 31, 0, 1, 2, 3}));
    // Sixteen nodes share a segment, so node 15 must give the same window as node 0.
    EXPECT_EQ(window(15, -3, 3), (std::vector<int>{29, 30, 31, 0, 1, 2, 3}));
    EXPECT_EQ(window(511, -3, 3), (std::vector<int>{28, 29, 30, 31, 0, 1, 2}));
    EXPECT_EQ(window(16 * 10 + 7, -5, 5), (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(window(16 * 30, -5, 5), (std::vector<int>{25, 26, 27, 28, 29, 30, 31, 0, 1, 2, 3}));
}

TEST(SegmentWindow, NodeOutsideTheTableDrawsNothing) {
    // Node 1280 is segment 80; one wrap of 32 leaves 48, still outside 0 to 31.
    EXPECT_EQ(windowSegment(16 * 80, 0), -1);
    // Here -40 + 3 = -37, and one wrap up gives only -5.
    EXPECT_EQ(windowSegment(-16 * 40, 3), -1);
}

}  // namespace
