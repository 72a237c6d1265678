// Collision with the track: ray hits on faces, wall pushes, and the fitted meshes.
#include <gtest/gtest.h>

#include <cmath>

#include "app/frameclock.h"
#include "race/loop.h"
#include "ship/ship.h"
#include "tests/game_records.h"
#include "track/track.h"

namespace {

ClipPolygon polygon(std::initializer_list<Vec3f> corners) {
    ClipPolygon p;
    for (const Vec3f& c : corners) p.corner[p.cornerCount++] = c;
    return p;
}

// Unit square at height 0.5, normal up.
const ClipPolygon kFloor = polygon({{0, 0.5f, 0}, {1, 0.5f, 0}, {1, 0.5f, -1}, {0, 0.5f, -1}});

TEST(RayPolygonHeight, HitsInsideOnlyWithinTheRay) {
    const ClipPolygon triangle = polygon({{0, 0.2f, 0}, {1, 0.2f, 0}, {0, 0.2f, -1}});
    const ClipPolygon collinear = polygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    const ClipPolygon coincident = polygon({{0, 0, 0}, {0, 0, 0}, {1, 0, -1}});
    const struct {
        const char* what;
        const ClipPolygon& face;
        Vec3f a, b;
        float height;
    } cases[] = {
        {"inside, downward ray", kFloor, {0.5f, 1, -0.5f}, {0.5f, 0, -0.5f}, 0.5f},
        {"inside, upward ray", kFloor, {0.3f, 0, -0.7f}, {0.3f, 1, -0.7f}, 0.5f},
        {"outside", kFloor, {1.5f, 1, -0.5f}, {1.5f, 0, -0.5f}, kNoHit},
        {"plane beyond the ray end", kFloor, {0.5f, 2, -0.5f}, {0.5f, 1, -0.5f}, kNoHit},
        {"ray parallel above", kFloor, {0.2f, 1, -0.5f}, {0.8f, 1, -0.5f}, kNoHit},
        {"ray lying in the plane", kFloor, {0.2f, 0.5f, -0.5f}, {0.8f, 0.5f, -0.5f}, kNoHit},
        {"on an edge counts", kFloor, {1, 1, -0.5f}, {1, 0, -0.5f}, 0.5f},
        {"on a corner counts", kFloor, {1, 1, -1}, {1, 0, -1}, 0.5f},
        {"triangle inside", triangle, {0.2f, 1, -0.2f}, {0.2f, -1, -0.2f}, 0.2f},
        {"triangle, outside its diagonal", triangle, {0.8f, 1, -0.8f}, {0.8f, -1, -0.8f}, kNoHit},
        {"collinear corners", collinear, {1, 1, 0}, {1, -1, 0}, kNoHit},
        {"coinciding corners", coincident, {0.1f, 1, -0.1f}, {0.1f, -1, -0.1f}, kNoHit},
    };
    for (const auto& c : cases) {
        const float h = rayPolygonHeight(c.face, c.a, c.b);
        EXPECT_FALSE(std::isnan(h)) << c.what;
        if (c.height == kNoHit) {
            EXPECT_EQ(h, kNoHit) << c.what;
        } else {
            EXPECT_NEAR(h, c.height, 1e-6) << c.what;
        }
    }
}

class WallPush : public ::testing::Test {
protected:
    void SetUp() override {
        resetGameRecords();
        shipState.velocity = Vec3f{0.01f, 0, 0};
        shipState.speed = 0.01f;
        shipState.trackAlignment = -0.5f;
    }
    int pushes = 0;
};

TEST_F(WallPush, PointBehindThePlanePushesAlongTheNormalAndDamps) {
    shipState.position = Vec3f{0.5f, 0.4f, -0.5f};
    pushes += wallPush(shipState, kFloor, Vec3f{0.5f, 0.45f, -0.5f}, frameClock.timeFactor);
    EXPECT_NEAR(shipState.position.y, 0.4 + 0.00002, 1e-7);
    EXPECT_NEAR(shipState.velocity.x, 0.01 * 0.975, 1e-9);
    EXPECT_NEAR(shipState.velocity.y, 0.01 * 0.008 * 0.975, 1e-10);
    EXPECT_EQ(pushes, 1);

    // In front of the plane, or anywhere behind it outside the outline: the same rule.
    const Vec3f before = shipState.position;
    pushes += wallPush(shipState, kFloor, Vec3f{0.5f, 0.6f, -0.5f}, frameClock.timeFactor);
    EXPECT_EQ(shipState.position.y, before.y);
    pushes += wallPush(shipState, kFloor, Vec3f{7.0f, 0.0f, 9.0f}, frameClock.timeFactor);
    EXPECT_EQ(pushes, 2);
}

TEST_F(WallPush, TwoPlanesAddUp) {
    const ClipPolygon wall = polygon({{0, 0, 0}, {0, 1, 0}, {0, 0, 1}});  // normal +x
    const ClipPolygon floor = polygon({{0, 0, 0}, {1, 0, 0}, {0, 0, -1}});  // normal +y
    const Vec3f point{-0.1f, -0.1f, 0.5f};
    pushes += wallPush(shipState, wall, point, frameClock.timeFactor);
    pushes += wallPush(shipState, floor, point, frameClock.timeFactor);
    EXPECT_NEAR(shipState.position.x, 0.00002, 1e-9);
    EXPECT_NEAR(shipState.position.y, 0.00002, 1e-9);
    EXPECT_EQ(shipState.position.z, 0.0f);
}

TEST_F(WallPush, FacesWithoutAPlaneNeverPush) {
    pushes += wallPush(shipState, polygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), Vec3f{0, -1, 0}, frameClock.timeFactor);
    pushes += wallPush(shipState, polygon({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), Vec3f{0, -1, 0}, frameClock.timeFactor);
    EXPECT_EQ(pushes, 0);
    EXPECT_EQ(shipState.position.x, 0.0f);
    EXPECT_EQ(shipState.velocity.x, 0.01f);
    EXPECT_TRUE(std::isfinite(shipState.velocity.y));
}

// A straight track along +x with two styles: a plain floor, and for one node a
// raised floor reaching back over the step before it.
class TrackCollision : public ::testing::Test {
protected:
    static constexpr int kRaised = 201;

    static int addMesh(const std::vector<Vec3f>& vertices, const std::vector<std::vector<int>>& faces) {
        Model model;
        model.vertices = vertices;
        ModelObject object;
        for (const auto& corners : faces) {
            Face face;
            face.cornerCount = static_cast<int32_t>(corners.size());
            for (size_t c = 0; c < corners.size(); ++c) face.vertexIndex[c] = corners[c];
            object.faces.push_back(face);
        }
        model.objects.push_back(object);
        modelTable.models.push_back(model);
        return static_cast<int>(modelTable.models.size()) - 1;
    }
    static void addStyle(const std::vector<Vec3f>& vertices, const std::vector<std::vector<int>>& faces) {
        SegmentStyle style;
        style.clipModel = addMesh(vertices, faces);
        style.clipScratchModel = addMesh(vertices, faces);
        segmentStyles.push_back(style);
    }

    void SetUp() override {
        modelTable = ModelTable();
        segmentStyles.clear();
        resetGameRecords();
        shipProbes.count = 5;
        nodeCount = 512;
        for (int n = 0; n < kNodeSlots; ++n) {
            TrackNode& node = trackNodes[n];
            node = TrackNode();
            node.position = Vec3f{n * 0.01f, 0, 0};
            node.forward = Vec3f{0.01f, 0, 0};
            node.side = Vec3f{0, 0, 0.1f};
            node.up = Vec3f{0, 0.1f, 0};
            node.styleIndex = n == kRaised ? 1 : 0;
        }
        // Mesh x across (world z), y up, z from 0 at the node to -10 at the next.
        // Faces wound so their normals point up. Vertex 4 belongs to no face.
        addStyle({{-10, 0, 0}, {-10, 0, -10}, {10, 0, -10}, {10, 0, 0}, {99, 99, 99}}, {{0, 3, 2, 1}});
        addStyle({{-10, 5, 10}, {-10, 5, -10}, {10, 5, -10}, {10, 5, 10}}, {{0, 3, 2, 1}});
    }
    static void aimProbe(int p, float x, float z, float top, float bottom) {
        shipProbes.probe[p].rayTop = Vec3f{x, top, z};
        shipProbes.probe[p].rayBottom = Vec3f{x, bottom, z};
    }
};

TEST_F(TrackCollision, FitBendsUsedVerticesIntoTheScratchMesh) {
    fitClipMesh(currentTrack(), 100);
    const Model& scratch = modelTable.models[static_cast<size_t>(segmentStyles[0].clipScratchModel)];
    EXPECT_NEAR(scratch.vertices[0].x, 1.00, 1e-6);
    EXPECT_NEAR(scratch.vertices[0].z, -0.02, 1e-6);
    EXPECT_NEAR(scratch.vertices[2].x, 1.01, 1e-6);
    EXPECT_NEAR(scratch.vertices[2].z, 0.02, 1e-6);
    EXPECT_EQ(scratch.vertices[4].x, 99.0f);
}

TEST_F(TrackCollision, LaterNodeWinsAndMissesKeepTheirHeight) {
    // From node 200 the steps of nodes 198 to 202 are tested. Every probe
    // starts with a height no face here gives, so a hit always shows.
    shipProbes.count = 7;
    aimProbe(0, 2.005f, 0.0f, 0.015f, -0.01f);   // over node 200: floor 0 and node 201's raised floor 0.01
    aimProbe(1, 2.035f, 0.0f, 0.015f, -0.01f);   // over node 203, just past the window
    aimProbe(2, 2.025f, 0.0f, 0.015f, -0.01f);   // over node 202, the window's last step: plain floor
    aimProbe(3, 2.005f, 0.5f, 0.015f, -0.01f);   // off the side of the track
    aimProbe(4, 2.015f, 0.0f, 0.015f, -0.01f);   // under no wall: nothing pushes
    aimProbe(5, 1.975f, 0.0f, 0.015f, -0.01f);   // over node 197, just before the window
    aimProbe(6, 1.985f, 0.0f, 0.015f, -0.01f);   // over node 198, the window's first step
    const float before[7] = {0.7f, 0.7f, 0.4f, 0.3f, 0.2f, 0.6f, 0.6f};
    for (int p = 0; p < 7; ++p) shipProbes.probe[p].hitHeight = before[p];
    shipState.currentNode = 200;
    collideWithTrack(shipState, shipProbes, currentTrack(), frameClock.timeFactor);
    EXPECT_NEAR(shipProbes.probe[0].hitHeight, 0.01, 1e-6);
    EXPECT_EQ(shipProbes.probe[1].hitHeight, 0.7f);
    EXPECT_EQ(shipProbes.probe[2].hitHeight, 0.0f);
    EXPECT_EQ(shipProbes.probe[3].hitHeight, 0.3f);
    EXPECT_NEAR(shipProbes.probe[4].hitHeight, 0.01, 1e-6);
    EXPECT_EQ(shipProbes.probe[5].hitHeight, 0.6f);
    EXPECT_EQ(shipProbes.probe[6].hitHeight, 0.0f);
    EXPECT_EQ(shipState.position.y, 0.0f);
}

TEST_F(TrackCollision, WrapsAroundNodeZeroAndSkipsABrokenStyleIndex) {
    trackNodes[1].styleIndex = 7;    // no such style
    trackNodes[511].styleIndex = -1;  // nor this (its step runs back along the line)
    aimProbe(0, 5.105f, 0.0f, 0.015f, -0.01f);  // over node 510, reached only by wrapping
    aimProbe(1, 0.015f, 0.0f, 0.015f, -0.01f);  // over node 1
    aimProbe(2, 0.005f, 0.0f, 0.015f, -0.01f);  // over node 0
    for (int p = 0; p < 5; ++p) shipProbes.probe[p].hitHeight = 0.5f;
    shipState.currentNode = 0;
    collideWithTrack(shipState, shipProbes, currentTrack(), frameClock.timeFactor);
    EXPECT_EQ(shipProbes.probe[0].hitHeight, 0.0f);
    EXPECT_EQ(shipProbes.probe[1].hitHeight, 0.5f);
    EXPECT_EQ(shipProbes.probe[2].hitHeight, 0.0f);
}

}  // namespace
