/*
 * Builds up a float modelview one step at a time and carries a window point back through the
 * finished matrices. The float steps change the caller's 16-element column-major array in place,
 * so the order of calls is the order of multiplication: the step applied last acts first on a
 * vertex. The unprojection works apart from them in double, joining both matrices, inverting the
 * product and dividing by w. Nothing is kept between calls.
 */
#include "maths/glfloat.h"

#include <cmath>

namespace {

// Column-major element at row r, column c.
float& at(float* m, int r, int c) { return m[c * 4 + r]; }

// m = m * r for an affine m and r: the bottom row stays 0 0 0 1.
void multiplyAffine(float* m, const float* r) {
    // Row i of the product needs only row i of m, so copying that row first lets the result
    // overwrite m.
    for (int i = 0; i < 3; ++i) {
        const float a0 = at(m, i, 0), a1 = at(m, i, 1), a2 = at(m, i, 2), a3 = at(m, i, 3);
        const float* b = r;
        at(m, i, 0) = a0 * b[0] + a1 * b[1] + a2 * b[2];
        at(m, i, 1) = a0 * b[4] + a1 * b[5] + a2 * b[6];
        at(m, i, 2) = a0 * b[8] + a1 * b[9] + a2 * b[10];
        // Only the fourth column adds a3, because r's bottom row is taken as 0 0 0 1.
        at(m, i, 3) = a0 * b[12] + a1 * b[13] + a2 * b[14] + a3;
    }
    // Written outright, not computed, so a matrix with another bottom row, such as a perspective
    // projection, would lose it here.
    at(m, 3, 0) = 0;
    at(m, 3, 1) = 0;
    at(m, 3, 2) = 0;
    at(m, 3, 3) = 1;
}

// The inverse by cofactors, in double; false when singular.
bool invert(const double m[16], double out[16]) {
    // The cofactors gather in a local array because out may be the same array as m, as it is in
    // unprojectWindowPoint. They are stored already transposed, so only the division by the
    // determinant remains.
    double inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Expands along m[0] to m[3], reusing four cofactors from above.
    double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (det == 0) return false;
    det = 1.0 / det;
    for (int i = 0; i < 16; ++i) out[i] = inv[i] * det;
    return true;
}

}  // namespace


// m = m * translation, as glTranslatef.
void glFloatTranslate(float* m, float x, float y, float z) {
    // Each line reads only its own row and writes that row's last element, so no copies are
    // needed.
    m[12] = m[0] * x + m[4] * y + m[8] * z + m[12];
    m[13] = m[1] * x + m[5] * y + m[9] * z + m[13];
    m[14] = m[2] * x + m[6] * y + m[10] * z + m[14];
    m[15] = m[3] * x + m[7] * y + m[11] * z + m[15];
}

// m = m * rotation about the x axis (axis 0) or the y axis (axis 1), as
// glRotatef with a unit axis: sine and cosine in float of the angle in
// radians rounded to float; no rotation at all for a zero angle.
void glFloatRotate(float* m, float degrees, int axis) {
    if (degrees == 0.0f) return;
    // The product is formed in double and rounded once. 90 degrees becomes the float nearest pi/2,
    // so its cosine comes out near -4.4e-8, not 0.
    const float radians = static_cast<float>(degrees * M_PI / 180.0);
    const float s = std::sin(radians);
    const float c = std::cos(radians);
    float r[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (axis == 0) {
        // A positive angle turns +y towards +z; in the other branch it turns +z towards +x.
        at(r, 1, 1) = c;
        at(r, 2, 2) = c;
        at(r, 1, 2) = -s;
        at(r, 2, 1) = s;
    } else {
        at(r, 0, 0) = c;
        at(r, 2, 2) = c;
        at(r, 0, 2) = s;
        at(r, 2, 0) = -s;
    }
    multiplyAffine(m, r);
}

bool unprojectWindowPoint(double winX, double winY, double depth, const double model[16], const double projection[16],
                          const int viewport[4], double& outX, double& outY, double& outZ) {
    // projection * model, then its inverse.
    double m[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i * 4 + j] = model[i * 4 + 0] * projection[0 * 4 + j] + model[i * 4 + 1] * projection[1 * 4 + j] +
                           model[i * 4 + 2] * projection[2 * 4 + j] + model[i * 4 + 3] * projection[3 * 4 + j];
    if (!invert(m, m)) return false;
    // Maps the viewport to 0..1, then to -1..1 below: with x 0 and width 800, winX 600 gives 0.75,
    // then 0.5. Width and height must not be zero.
    double in[4] = {(winX - viewport[0]) / viewport[2], (winY - viewport[1]) / viewport[3], depth, 1.0};
    for (int i = 0; i < 3; ++i) in[i] = in[i] * 2 - 1;
    double out[4];
    for (int i = 0; i < 4; ++i) out[i] = in[0] * m[0 * 4 + i] + in[1] * m[1 * 4 + i] + in[2] * m[2 * 4 + i] + in[3] * m[3 * 4 + i];
    // With w at zero there is no finite point to return. The outputs are assigned only after this
    // last test.
    if (out[3] == 0.0) return false;
    outX = out[0] / out[3];
    outY = out[1] / out[3];
    outZ = out[2] / out[3];
    return true;
}

