// Our own matrix stack against GL's modelview stack, call for call.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "maths/vecmath.h"
#include "tests/gl/gl_fixture.h"

namespace {

// One operation in two forms. Both must be run, in the same order, or the stacks drift apart; the
// name only labels failures.
struct Step {
    const char* what;
    std::function<void()> ours;
    std::function<void()> gl;
};

// The closures capture by copy because they run long after this helper has returned.
Step translate(float x, float y, float z) {
    return {"translate", [=] { matrixStack::translate(x, y, z); }, [=] { glTranslatef(x, y, z); }};
}
Step rotate(float a, float x, float y, float z) {
    return {"rotate", [=] { matrixStack::rotate(a, x, y, z); }, [=] { glRotatef(a, x, y, z); }};
}
Step scale(float x, float y, float z) {
    return {"scale", [=] { matrixStack::scale(x, y, z); }, [=] { glScalef(x, y, z); }};
}
Step push() { return {"push", [] { matrixStack::push(); }, [] { glPushMatrix(); }}; }
Step pop() { return {"pop", [] { matrixStack::pop(); }, [] { glPopMatrix(); }}; }
Step identity() { return {"identity", [] { matrixStack::loadIdentity(); }, [] { glLoadIdentity(); }}; }

// The way the game reads a point through GL: a matrix whose first three
// columns are (v, 1), multiplied on, and the diagonal read back.
Vec3f transformThroughGl(const Vec3f& v) {
    // The push and pop leave the modelview as it was, so several points can be read in turn.
    glPushMatrix();
    // GL stores columns first, so each of the first three result columns is the whole transformed
    // point, and elements 0, 5 and 10 pick x, y and z from them. After translate(5, 0, 0), the
    // point (1, -2, 3) gives 6, -2 and 3.
    const GLdouble m[16] = {v.x, v.y, v.z, 1, v.x, v.y, v.z, 1, v.x, v.y, v.z, 1, 0, 0, 0, 1};
    glMultMatrixd(m);
    GLdouble r[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, r);
    glPopMatrix();
    return {static_cast<float>(r[0]), static_cast<float>(r[5]), static_cast<float>(r[10])};
}

// The tolerance is absolute up to magnitude 1 and relative above it: an element of 100 may differ
// by 2e-4.
void expectSameMatrix() {
    GLdouble gl[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, gl);
    const double* ours = matrixStack::current();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(ours[i], gl[i], 2e-6 * std::max(1.0, std::fabs(gl[i]))) << "element " << i;
}

TEST(TrackMatrixStack, SameValuesAsTheGlModelviewStack) {
    ensureGameWindow();
    // Axes of other than unit length check that rotate normalises them, and the last sequence adds
    // a zero angle and a zero axis. Pushes and pops balance within each sequence, which the final
    // glPopMatrix relies on.
    const std::vector<std::vector<Step>> sequences = {
        {translate(1, 2, 3), rotate(37.5f, 1, 2, 3), scale(2, 0.5f, -1)},
        {rotate(90, 0, 0, 1), rotate(-90, 1, 0, 0), translate(0.25f, -4, 100)},
        {translate(5, 0, 0), push(), rotate(180, 0, 1, 0), scale(3, 3, 3), pop(), rotate(12.345f, 0.3f, -0.4f, 0.5f)},
        {scale(0.002f, 0.002f, 0.002f), rotate(359.9f, 0, 1, 0), translate(-1234.5f, 0.001f, 77), rotate(45, 1, 1, 0)},
        {push(), translate(1, 1, 1), push(), rotate(30, 0, 0, 5), pop(), scale(1, 2, 3), pop(), identity(),
         rotate(0, 0, 0, 1), rotate(45, 0, 0, 0)},
    };
    const Vec3f points[] = {{0, 0, 0}, {1, -2, 3}, {0.125f, 40, -7.5f}};
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();  // the window's own modelview comes back at the end
    for (size_t s = 0; s < sequences.size(); ++s) {
        SCOPED_TRACE(s);
        glMatrixMode(GL_MODELVIEW);
        // Both sides restart from identity, so an error in one sequence cannot carry into the
        // next.
        glLoadIdentity();
        matrixStack::reset();
        for (const Step& step : sequences[s]) {
            SCOPED_TRACE(step.what);
            step.ours();
            step.gl();
            // Comparing after every step makes the trace name the first operation that diverges.
            expectSameMatrix();
        }
        for (const Vec3f& p : points) {
            // Both calls use the matrix the sequence left on their own stack, so the points are
            // checked before the next reset.
            Vec3f ours = transformPoint(p);
            Vec3f gl = transformThroughGl(p);
            EXPECT_NEAR(ours.x, gl.x, 1e-5 * std::max(1.0f, std::fabs(gl.x)));
            EXPECT_NEAR(ours.y, gl.y, 1e-5 * std::max(1.0f, std::fabs(gl.y)));
            EXPECT_NEAR(ours.z, gl.z, 1e-5 * std::max(1.0f, std::fabs(gl.z)));
        }
    }
    glPopMatrix();
    matrixStack::reset();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
