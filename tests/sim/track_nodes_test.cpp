#include <gtest/gtest.h>

#include <cmath>

#include "track/track.h"

namespace {

uint32_t listCounter = 0;
uint32_t countingListName() { return ++listCounter; }

double length(const Vec3f& v) { return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z); }
double dot(const Vec3f& a, const Vec3f& b) { return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z; }
bool finite(const Vec3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class TrackNodesTest : public ::testing::Test {
protected:
    void SetUp() override {
        listCounter = 0;
        initTrackTables(countingListName);
    }
};

TEST_F(TrackNodesTest, StartUpTables) {
    EXPECT_EQ(segmentCount, 32);
    EXPECT_EQ(nodeCount, 512);
    EXPECT_EQ(static_cast<int>(segmentStyles.size()), 0);
    EXPECT_TRUE(segmentStyles.empty());
    for (int i = 0; i < 32; ++i) {
        const TrackSegment& seg = trackSegments[i];
        // Each segment gets its own two list names, solid first.
        EXPECT_EQ(seg.solidList, 2 * i + 1);
        EXPECT_EQ(seg.wireList, 2 * i + 2);
        EXPECT_TRUE(seg.objects.empty());
        EXPECT_TRUE(seg.objects.empty());
        double a = i * 11.25 * M_PI / 180;
        EXPECT_NEAR(seg.position.x, std::cos(a), 1e-6);
        EXPECT_EQ(seg.position.y, 0.0f);
        EXPECT_NEAR(seg.position.z, std::sin(a), 1e-6);
    }
    EXPECT_EQ(trackNodes[511].position.x, 0.0f);
    EXPECT_EQ(trackNodes[511].styleName.str(), "");
    EXPECT_EQ(511 / kNodesPerSegment, 31);
    EXPECT_EQ(nextNode(511), 0);
    EXPECT_EQ(previousNode(0), 511);
    EXPECT_EQ(newTrackListName(), 65u);  // the source is kept for scenery lists
}

TEST(FixedNameTest, CutPaddedAndCaseSensitive) {
    const std::string exact(32, 'a');
    FixedName name;
    name.assign(exact);
    EXPECT_EQ(name.str(), exact);
    name.assign(exact + "b");
    EXPECT_EQ(name.str(), exact);

    name.assign("data\\tracks\\seg1");
    for (int i = 16; i < 33; ++i) EXPECT_EQ(name.text[i], '\0');
    FixedName same, other;
    same.assign("data\\tracks\\seg1");
    other.assign("data\\tracks\\SEG1");
    EXPECT_TRUE(name == same);
    EXPECT_FALSE(name == other);
    // A longer text assigned after a shorter one leaves no stale bytes behind, and back.
    other.assign("data\\tracks\\seg1xyz");
    other.assign("data\\tracks\\seg1");
    EXPECT_TRUE(name == other);
}

TEST_F(TrackNodesTest, StartUpCircleNodes) {
    buildTrackNodes();
    const double step = length(trackNodes[100].forward);
    EXPECT_NEAR(step, 0.0122, 0.0001);
    for (int n = 0; n < 512; ++n) {
        const TrackNode& node = trackNodes[n];
        SCOPED_TRACE(n);
        EXPECT_NEAR(std::hypot(node.position.x, node.position.z), 0.9952, 0.0001);
        EXPECT_NEAR(node.position.y, 0.0, 1e-7);
        if (n < 510) {
            EXPECT_NEAR(length(node.forward), step, step * 0.01);
        }
        EXPECT_GT(node.bank, 1.8f);
        EXPECT_LT(node.bank, 2.3f);
        EXPECT_NEAR(length(node.up), 0.1, 1e-6);
        EXPECT_NEAR(length(node.side), 0.1, 1e-6);
        // side points towards the centre and dips; up leans very slightly inward.
        Vec3f inward{-node.position.x, 0, -node.position.z};
        EXPECT_GT(dot(node.side, inward) / (0.1 * length(inward)), 0.99);
        EXPECT_LT(node.side.y, 0.0f);
        EXPECT_GT(node.up.y, 0.099f);
        EXPECT_GT(dot(node.up, inward), 0.0);
        // side is to the right of travel: forward x side points down on a left-turning loop.
        EXPECT_NEAR(dot(node.side, node.forward), 0.0, 1e-5);
    }
    // The seam of the in-place shift.
    EXPECT_NEAR(length(trackNodes[511].forward) / step, 0.75, 0.01);
    EXPECT_NEAR(length(trackNodes[510].forward) / step, 1.25, 0.01);
}

TEST_F(TrackNodesTest, StraightRunHasNoBank) {
    for (int s = 0; s < 32; ++s) trackSegments[s].position = {0.3f * s - 2.0f, 0.5f, 0.4f * s + 1.0f};
    buildTrackNodes();
    // The loop closes with a jump back; look well inside the straight part.
    for (int n = 4 * 16; n < 28 * 16; ++n) {
        SCOPED_TRACE(n);
        EXPECT_NEAR(trackNodes[n].bank, 0.0f, 1e-3f);
        EXPECT_NEAR(trackNodes[n].side.y, 0.0f, 1e-6f);
        // up leans by a tenth of side even here: 0.1 / sqrt(1.0001) upward.
        EXPECT_NEAR(trackNodes[n].up.y, 0.1 / std::sqrt(1.0001), 1e-6);
        // Square to the direction of travel, up to the rounding of the node positions.
        EXPECT_NEAR(dot(trackNodes[n].side, trackNodes[n].forward) / (0.1 * length(trackNodes[n].forward)), 0.0, 1e-4);
    }
}

TEST_F(TrackNodesTest, CoincidingControlPointsKeepEveryFrameDefined) {
    trackSegments[5].position = trackSegments[4].position;
    trackSegments[6].position = trackSegments[4].position;
    buildTrackNodes();
    for (int n = 0; n < 512; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(finite(trackNodes[n].up));
        EXPECT_TRUE(finite(trackNodes[n].side));
        EXPECT_TRUE(std::isfinite(trackNodes[n].bank));
        EXPECT_NEAR(length(trackNodes[n].side), 0.1, 1e-6);
    }
    // Every control point in one place: still no undefined values.
    for (TrackSegment& seg : trackSegments) seg.position = {1, 2, 3};
    buildTrackNodes();
    for (int n = 0; n < 512; ++n) {
        EXPECT_TRUE(finite(trackNodes[n].up) && finite(trackNodes[n].side)) << n;
        EXPECT_EQ(trackNodes[n].bank, 0.0f) << n;
    }
}

TEST_F(TrackNodesTest, GeneratorLeavesStylesAlone) {
    trackNodes[7].styleName.assign("data\\tracks\\seg3");
    trackNodes[7].styleIndex = 2;
    buildTrackNodes();
    EXPECT_EQ(trackNodes[7].styleName.str(), "data\\tracks\\seg3");
    EXPECT_EQ(trackNodes[7].styleIndex, 2);
    EXPECT_EQ(nodeCount, 512);
}

TEST_F(TrackNodesTest, BendPointSpansOneNodeStep) {
    buildTrackNodes();
    for (int n : {0, 17, 511}) {
        SCOPED_TRACE(n);
        const TrackNode& a = trackNodes[n];
        const TrackNode& b = trackNodes[nextNode(n)];
        Vec3f at = bendPoint(n, {0, 0, 0});
        Vec3f end = bendPoint(n, {0, 0, -10});
        EXPECT_EQ(at.x, a.position.x);
        EXPECT_EQ(at.y, a.position.y);
        EXPECT_EQ(at.z, a.position.z);
        EXPECT_FLOAT_EQ(end.x, b.position.x);
        EXPECT_FLOAT_EQ(end.y, b.position.y);
        EXPECT_FLOAT_EQ(end.z, b.position.z);
        // 50 mesh units across is one side vector; 50 up is one up vector.
        Vec3f across = bendPoint(n, {50, 0, 0});
        EXPECT_FLOAT_EQ(across.x, a.position.x + a.side.x);
        EXPECT_FLOAT_EQ(across.z, a.position.z + a.side.z);
        Vec3f above = bendPoint(n, {0, 50, 0});
        EXPECT_FLOAT_EQ(above.y, a.position.y + a.up.y);
        // Half way blends the two frames.
        Vec3f mid = bendPoint(n, {50, 0, -5});
        EXPECT_NEAR(mid.x, 0.5 * (a.position.x + a.side.x + b.position.x + b.side.x), 1e-6);
    }
}

TEST_F(TrackNodesTest, ShrinkThenGrowIsARoundTrip) {
    trackSegments[3].position.y = 2.5f;
    Vec3f before[32];
    for (int i = 0; i < 32; ++i) before[i] = trackSegments[i].position;
    shrinkTrack();
    EXPECT_LT(length(trackSegments[0].position), 1.0);
    growTrack();
    for (int i = 0; i < 32; ++i) {
        EXPECT_NEAR(trackSegments[i].position.x, before[i].x, 1e-6) << i;
        EXPECT_NEAR(trackSegments[i].position.y, before[i].y, 1e-6) << i;
        EXPECT_NEAR(trackSegments[i].position.z, before[i].z, 1e-6) << i;
    }
}

TEST_F(TrackNodesTest, ShrinkMovesTowardsTheCentroidHeightIncluded) {
    for (int i = 0; i < 32; ++i) trackSegments[i].position = {10.0f + (i == 0 ? 32.0f : 0.0f), 4.0f, 0.0f};
    // Centroid x = 10 + 32 / 32 = 11, y = 4.
    shrinkTrack();
    EXPECT_NEAR(trackSegments[0].position.x, 11 + 31 / 1.05, 1e-5);
    EXPECT_NEAR(trackSegments[1].position.x, 11 - 1 / 1.05, 1e-5);
    EXPECT_NEAR(trackSegments[1].position.y, 4.0, 1e-6);
}

TEST_F(TrackNodesTest, SmoothTrackWorksInPlace) {
    for (TrackSegment& seg : trackSegments) seg.position = {0, 0, 0};
    trackSegments[0].position = {3, 6, -3};
    smoothTrack();
    EXPECT_FLOAT_EQ(trackSegments[0].position.x, 1.0f);
    // Segment 1 already sees the smoothed segment 0, and the last one too.
    EXPECT_FLOAT_EQ(trackSegments[1].position.x, 1.0f / 3);
    EXPECT_FLOAT_EQ(trackSegments[31].position.x, 1.0f / 3);
    EXPECT_FLOAT_EQ(trackSegments[2].position.x, 1.0f / 9);
    EXPECT_FLOAT_EQ(trackSegments[31].position.y, 2.0f / 3);
}

}  // namespace
