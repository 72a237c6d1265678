/*
 * Pins down the sign, order and unit conventions of the vector helpers, the hover probe angles and
 * the software matrix stack. The helpers are called with axis-aligned input whose result can be
 * worked out by hand. The matrix tests instead build up a shared current matrix and read it back
 * by transforming points, so the order of calls matters and the stack is reset around each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ship/ship.h"
#include "maths/vecmath.h"

namespace {

// The tolerance is absolute and applies to each component, so larger coordinates may need a wider
// one.
void expectNear(const Vec3f& got, float x, float y, float z, float tolerance = 1e-6f) {
    EXPECT_NEAR(got.x, x, tolerance);
    EXPECT_NEAR(got.y, y, tolerance);
    EXPECT_NEAR(got.z, z, tolerance);
}

// The normal is the cross product of the edges from the first corner: (1,0,0) x (0,0,-1) =
// (0,1,0). Swapping the last two corners flips it.
TEST(VecMath, FaceNormalFollowsCounterClockwiseCorners) {
    expectNear(faceNormal({0, 0, 0}, {1, 0, 0}, {0, 0, -1}), 0, 1, 0);
    expectNear(faceNormal({0, 0, 0}, {0, 0, -1}, {1, 0, 0}), 0, -1, 0);
    // Not unit-length edges still give a unit normal.
    expectNear(faceNormal({1, 1, 1}, {1, 1, 5}, {1, 3, 1}), -1, 0, 0);
}

TEST(VecMath, AnglesUseTheGamesPiGoingBack) {
    EXPECT_FLOAT_EQ(angleBetween({1, 0, 0}, {0, 1, 0}), static_cast<float>(M_PI / 2 * 180 / 3.14159));
    EXPECT_GT(angleBetween({1, 0, 0}, {0, 1, 0}), 90.00007f);
    EXPECT_GT(4 * angleBetween({1, 0, 0}, {0, 1, 0}), 360.0f);
    EXPECT_NEAR(angleBetween({2, 0, 0}, {-3, 0, 0}), 180 * M_PI / 3.14159, 1e-4);
    EXPECT_FLOAT_EQ(cosBetween({3, 0, 0}, {1, 1, 0}), static_cast<float>(std::sqrt(0.5)));
}

TEST(VecMath, PlaneSide) {
    struct Case {
        Vec3f q;
        int side;
    } cases[] = {{{5, 2, 7}, 1}, {{5, -2, 7}, -1}, {{5, 0, 7}, 0}, {{0, 0, 0}, 0}};
    for (const Case& c : cases) EXPECT_EQ(planeSide({0, 0, 0}, {0, 1, 0}, c.q), c.side) << c.q.x << c.q.y << c.q.z;
}

// The turn about y runs opposite to matrixStack::rotate, which takes +x to -z for +90 degrees, so
// angles cannot be passed between the two unchanged.
TEST(VecMath, RotateEulerSigns) {
    expectNear(rotateEuler({0, 1, 0}, 90, 0, 0), 0, 0, -1);
    expectNear(rotateEuler({1, 0, 0}, 0, 0, 90), 0, 1, 0);
    // About y a positive angle turns x towards +z: the opposite way to z's turn.
    expectNear(rotateEuler({1, 0, 0}, 0, 90, 0), 0, 0, 1);
    // x first, then y, then z.
    expectNear(rotateEuler({0, 1, 0}, 90, 90, 0), 1, 0, 0, 1e-6f);
}

// The first radius is horizontal and the second vertical. The first angle is measured down from
// +y, the second from +z towards +x.
TEST(VecMath, SphericalPoint) {
    expectNear(sphericalPoint(1, 1, 90, 0), 0, 0, 1);
    expectNear(sphericalPoint(1, 1, 0, 0), 0, 1, 0);
    expectNear(sphericalPoint(2, 3, 90, 90), 2, 0, 0, 1e-6f);
    expectNear(sphericalPoint(2, 3, 180, 0), 0, -3, 0, 1e-5f);
}

TEST(VecMath, ProbeDirections) {
    HoverProbe probe;
    probe.elevation = 0;
    probe.azimuth = 90;
    directionFromAngles(probe);
    expectNear(probe.direction, 1, 0, 0);

    probe.elevation = -90;
    probe.azimuth = 0;
    directionFromAngles(probe);
    expectNear(probe.direction, 0, -1, 0, 1e-6f);

    probe.direction = {0, 3, 4};
    normaliseDirection(probe);
    expectNear(probe.direction, 0, 0.6f, 0.8f);
    // Works from the direction, not from the elevation, which is still -90, and gives radians:
    // atan2(0.6, 0.8) is about 0.6435.
    projectionAngles(probe);
    expectNear(probe.projectionAngles, std::atan2(0.6f, 0.8f), 0, static_cast<float>(M_PI / 2));
}

// The two ways use different values of pi, 3.1415926 in a single-precision factor and 3.14159, so
// 180 degrees converted there and back gives about 180.00015.
TEST(VecMath, DegreeConversions) {
    EXPECT_DOUBLE_EQ(degreesToRadians(1), static_cast<double>(static_cast<float>(0.017453292222222219)));
    EXPECT_DOUBLE_EQ(radiansToDegrees(3.14159), 180.0);
}

class MatrixStackTest : public ::testing::Test {
protected:
    void SetUp() override { matrixStack::reset(); }
    void TearDown() override { matrixStack::reset(); }
};

TEST_F(MatrixStackTest, TransformsThroughTranslateRotateScale) {
    matrixStack::translate(1, 2, 3);
    matrixStack::rotate(90, 0, 1, 0);
    matrixStack::scale(2, 2, 2);
    // (1,0,0) scaled to (2,0,0), turned about y to (0,0,-2), moved by (1,2,3).
    expectNear(transformPoint({1, 0, 0}), 1, 2, 1);
    // The last call applies first, so the origin is only moved. In the opposite order it would
    // land at (6,4,-2).
    expectNear(transformPoint({0, 0, 0}), 1, 2, 3);
}

TEST_F(MatrixStackTest, PushAndPopRestore) {
    matrixStack::translate(5, 0, 0);
    matrixStack::push();
    EXPECT_EQ(matrixStack::depth(), 2);
    matrixStack::rotate(180, 0, 0, 1);
    matrixStack::translate(1, 0, 0);
    // The origin moves to (1,0,0), turns to (-1,0,0), then shifts by the 5 that push copied,
    // giving 4.
    expectNear(transformPoint({0, 0, 0}), 4, 0, 0);
    matrixStack::pop();
    expectNear(transformPoint({0, 0, 0}), 5, 0, 0);
    // Popping the last matrix is refused, like GL's underflow.
    matrixStack::pop();
    EXPECT_EQ(matrixStack::depth(), 1);
    expectNear(transformPoint({0, 0, 0}), 5, 0, 0);
    matrixStack::loadIdentity();
    expectNear(transformPoint({1, 2, 3}), 1, 2, 3);
}

TEST_F(MatrixStackTest, RotationNormalisesTheAxisAndIgnoresANullOne) {
    matrixStack::rotate(90, 0, 0, 7);
    expectNear(transformPoint({1, 0, 0}), 0, 1, 0);
    // A null axis has no length to divide by, so the call must leave the matrix as it was.
    matrixStack::rotate(45, 0, 0, 0);
    expectNear(transformPoint({1, 0, 0}), 0, 1, 0);
    // Elements are held as singles, as GL holds them.
    for (int i = 0; i < 16; ++i) {
        double v = matrixStack::current()[i];
        EXPECT_EQ(v, static_cast<double>(static_cast<float>(v)));
    }
}

// The stack starts at depth 1, so 31 pushes succeed and the last 9 are ignored.
TEST_F(MatrixStackTest, DeepPushesStopAtThirtyTwo) {
    for (int i = 0; i < 40; ++i) matrixStack::push();
    EXPECT_EQ(matrixStack::depth(), 32);
}

}  // namespace
