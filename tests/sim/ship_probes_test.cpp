// Hover probes: placement on the ship's footprint, rays in the world, height.
#include <gtest/gtest.h>

#include <cmath>

#include "race/enter.h"
#include "ship/ship.h"
#include "tests/game_records.h"
#include "maths/vecmath.h"

namespace {

// A model of one object whose single face uses every vertex given.
int addModel(const std::vector<Vec3f>& vertices) {
    Model model;
    model.vertices = vertices;
    ModelObject object;
    // Every three vertices make one triangle. An incomplete triple at the end gets no face: with
    // four vertices, first = 3 fails 5 < 4, so the fourth stays loose.
    for (size_t first = 0; first + 2 < vertices.size(); first += 3) {
        Face face;
        face.cornerCount = 3;
        for (int c = 0; c < 3; ++c) face.vertexIndex[c] = static_cast<int32_t>(first) + c;
        object.faces.push_back(face);
    }
    model.objects.push_back(object);
    modelTable.models.push_back(model);
    // The index is good only until SetUp replaces the table.
    return static_cast<int>(modelTable.models.size()) - 1;
}

// Models are built in memory, and the tests work on the global shipProbes and shipState, so each
// one starts from an empty table and reset records.
class HoverProbes : public ::testing::Test {
protected:
    void SetUp() override {
        modelTable = ModelTable();
        resetGameRecords();
    }
};

TEST_F(HoverProbes, FootprintCornersWithTheBoxHoldingTheOrigin) {
    // Every x is positive: the box still starts at 0, so probes 1 and 3 sit at x = 0.
    raceAssets.shipModel = addModel({{0.2f, 0.5f, -0.6f}, {0.9f, -0.3f, 0.4f}, {0.5f, 0.0f, 0.8f},
                                    {5.0f, 0.0f, 0.0f}});  // not on a face: ignored
    setUpProbes(shipProbes, raceShipModel());
    EXPECT_EQ(shipProbes.count, 5);
    // Order is (max x, min z), (min x, min z), (max x, max z), (min x, max z), then the middle
    // probe. That one takes the mid z, (-0.6 + 0.8) / 2 = 0.1, but keeps x = 0 rather than the
    // box's middle of 0.45.
    const float expected[5][2] = {{0.9f, -0.6f}, {0.0f, -0.6f}, {0.9f, 0.8f}, {0.0f, 0.8f}, {0.0f, 0.1f}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(shipProbes.localPosition[i][0], expected[i][0]) << i;
        EXPECT_EQ(shipProbes.localPosition[i][1], 0.0f) << i;
        EXPECT_FLOAT_EQ(shipProbes.localPosition[i][2], expected[i][1]) << i;
        EXPECT_EQ(shipProbes.probe[i].direction.y, 1.0f);
    }
}

TEST_F(HoverProbes, RaysFollowPositionAndHeadingOnly) {
    raceAssets.shipModel = addModel({{-1, 0, -0.5f}, {1, 0, -0.5f}, {0, 0, 1}});
    setUpProbes(shipProbes, raceShipModel());
    shipState.position = Vec3f{2.0f, 0.3f, -1.0f};
    // Pitch and roll are set well away from zero so that any use of them would shift the expected
    // points.
    shipState.pitch = 30.0f;
    shipState.roll = -20.0f;

    shipState.heading = 0.0f;
    placeProbeRays(shipProbes, shipState);
    // Model units shrink by 0.006, so local (1, -0.5) lands 0.006 and -0.003 from the ship. Being
    // a reference, p0 also shows the second placement below.
    const HoverProbe& p0 = shipProbes.probe[0];  // (maxX, minZ) = (1, -0.5)
    EXPECT_NEAR(p0.rayTop.x, 2.0 + 0.006, 1e-6);
    EXPECT_NEAR(p0.rayTop.y, 0.3 + 0.006, 1e-6);
    EXPECT_NEAR(p0.rayTop.z, -1.0 - 0.003, 1e-6);
    EXPECT_NEAR(p0.rayBottom.x, 2.0 + 0.006, 1e-6);
    EXPECT_NEAR(p0.rayBottom.y, 0.3 - 0.018, 1e-6);
    EXPECT_NEAR(p0.rayBottom.z, -1.0 - 0.003, 1e-6);

    // A quarter turn about -y carries local (x, z) to world (-z, x).
    shipState.heading = 90.0f;
    placeProbeRays(shipProbes, shipState);
    // Local (1, -0.5) turns to (0.5, 1), which scales to 0.003 and 0.006.
    EXPECT_NEAR(p0.rayTop.x, 2.0 + 0.003, 1e-6);
    EXPECT_NEAR(p0.rayTop.y, 0.3 + 0.006, 1e-6);
    EXPECT_NEAR(p0.rayTop.z, -1.0 + 0.006, 1e-6);
    EXPECT_NEAR(p0.rayBottom.y, 0.3 - 0.018, 1e-6);
    EXPECT_EQ(matrixStack::depth(), 1);  // the stack is left as found
}

// The target is the mean hit height plus hoverHeight, and one call closes 15 % of the gap. With
// all five hit the mean is 1.1 and the target 1.1015, so 0.5 rises to about 0.5902.
TEST_F(HoverProbes, HeightMovesToTheMeanOfHits) {
    shipProbes.count = 5;
    shipState.hoverHeight = 0.0015f;
    const struct {
        const char* what;
        float hits[5];
        double target;
    } cases[] = {
        {"all hit", {1.0f, 1.0f, 1.2f, 1.2f, 1.1f}, 1.1015},
        {"a zero hit is left out", {1.0f, 0.0f, 1.2f, 1.2f, 1.1f}, 1.125 + 0.0015},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 5; ++i) shipProbes.probe[i].hitHeight = c.hits[i];
        // Each update moves the ship, so every case needs the same starting height.
        shipState.position.y = 0.5f;
        updateHoverHeight(shipState, shipProbes);
        EXPECT_NEAR(shipState.position.y, 0.5 + (c.target - 0.5) * 0.15, 1e-6) << c.what;
    }
}

// With every hitHeight at zero there is nothing to average, so the height must stay exactly as it
// was, without even the hoverHeight added.
TEST_F(HoverProbes, NoHitLeavesTheHeightAlone) {
    shipProbes.count = 5;
    shipState.hoverHeight = 0.0015f;
    shipState.position.y = 0.25f;
    updateHoverHeight(shipState, shipProbes);
    EXPECT_EQ(shipState.position.y, 0.25f);
}

}  // namespace
