/*
 * Checks the centring, normalising, scaling and freeing of models, all of which work in place on
 * the shared modelTable. Each test appends small models, passes their indices to the function
 * under test and reads the vertices back from the table. The fixture empties the table around
 * every test, so no model carries over.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/model.h"

namespace {

int addModel(std::initializer_list<Vec3f> vertices) {
    Model m;
    m.vertices = vertices;
    m.normals = {Vec3f{0, 1, 0}};
    modelTable.models.push_back(m);
    // The index holds until freeAllModels; a reference into the table could dangle after the next
    // push_back.
    return static_cast<int>(modelTable.models.size()) - 1;
}

void expectVertex(int model, int i, float x, float y, float z) {
    const Vec3f& v = modelTable.models[model].vertices[i];
    EXPECT_FLOAT_EQ(v.x, x) << i;
    EXPECT_FLOAT_EQ(v.y, y) << i;
    EXPECT_FLOAT_EQ(v.z, z) << i;
}

class ModelTransforms : public ::testing::Test {
protected:
    void SetUp() override { freeAllModels(); }
    void TearDown() override { freeAllModels(); }
};

TEST_F(ModelTransforms, CentreMovesTheMeanToTheOrigin) {
    int m = addModel({{0, 0, 0}, {2, 4, 6}});
    // The mean is (1, 2, 3), which is subtracted from both vertices.
    centreModel(m);
    expectVertex(m, 0, -1, -2, -3);
    expectVertex(m, 1, 1, 2, 3);
    int empty = addModel({});
    centreModel(empty);
    EXPECT_TRUE(modelTable.models[empty].vertices.empty());
}

TEST_F(ModelTransforms, CentreSumsInSinglePrecision) {
    // Each 1 is lost against 1e8 in float: the mean is 1e8 / 9, not (1e8 + 8) / 9.
    int m = addModel({{1e8f, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0},
                      {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}});
    centreModel(m);
    const float mean = 1e8f / 9.0f;
    // Floats near 11 million are 1 apart, so the means 11111111 and 11111112 stay distinct and the
    // check below can tell them apart.
    ASSERT_NE(mean, static_cast<float>((1e8 + 8) / 9));
    EXPECT_EQ(modelTable.models[m].vertices[1].x, 1.0f - mean);
}

TEST_F(ModelTransforms, NormaliseScalesTheFarthestVertexToOne) {
    int m = addModel({{3, 4, 0}, {1, 0, 0}});
    // The farthest vertex is 5 from the origin, so everything is divided by 5.
    normaliseModel(m);
    expectVertex(m, 0, 0.6f, 0.8f, 0);
    expectVertex(m, 1, 0.2f, 0, 0);

    int far = addModel({{10, 0, 0}, {0, 20, 0}});  // not centred first
    normaliseModel(far);
    expectVertex(far, 0, 0.5f, 0, 0);
    expectVertex(far, 1, 0, 1, 0);

    // The farthest distance is zero here; dividing by it would give NaN.
    int origin = addModel({{0, 0, 0}, {0, 0, 0}});
    normaliseModel(origin);
    expectVertex(origin, 0, 0, 0, 0);
}

TEST_F(ModelTransforms, ScaleLeavesNormalsAlone) {
    int m = addModel({{1, -2, 3}});
    scaleModel(m, 2);
    expectVertex(m, 0, 2, -4, 6);
    EXPECT_EQ(modelTable.models[m].normals[0].y, 1.0f);
}

TEST_F(ModelTransforms, FreeAllEmptiesTheTableAndBadIndicesAreIgnored) {
    addModel({{1, 1, 1}});
    // Only index 0 exists, so 5, -1 and 7 all fall outside the table.
    centreModel(5);
    scaleModel(-1, 2);
    normaliseModel(7);
    freeAllModels();
    EXPECT_TRUE(modelTable.models.empty());
}

}  // namespace
