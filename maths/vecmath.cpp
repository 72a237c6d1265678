/*
 * Does the vector geometry and keeps a 32-level matrix stack with the arithmetic of GL. Vector
 * results are worked mostly in double and rounded to singles on return, and matrix elements are
 * rounded at each store, so the place of a cast is part of the result. The stack functions act on
 * the Matrix4 at the top, and the one-argument transformPoint reads that matrix. New operations
 * multiply on the right, so the one issued last acts on a point first.
 */
#include "maths/vecmath.h"

#include <cmath>

#include "app/display.h"

namespace {

// Every stored length is a single, as the results are.
float lengthOf(double x, double y, double z) { return static_cast<float>(std::sqrt(x * x + y * y + z * z)); }
float lengthOf(const Vec3f& v) { return lengthOf(v.x, v.y, v.z); }

// Length is not tested: a null vector gives 0/0, which is NaN in each component, and planeSide
// relies on that.
Vec3f dividedBy(const Vec3f& v, float length) {
    return {static_cast<float>(double(v.x) / length), static_cast<float>(double(v.y) / length),
            static_cast<float>(double(v.z) / length)};
}

Vec3f difference(const Vec3f& a, const Vec3f& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Both vectors are rounded to singles as unit vectors before the dot product. Dividing the raw dot
// product by both lengths would differ in the last digits.
double unitDot(const Vec3f& a, const Vec3f& b) {
    Vec3f ua = dividedBy(a, lengthOf(a));
    Vec3f ub = dividedBy(b, lengthOf(b));
    return double(ua.x) * ub.x + double(ua.y) * ub.y + double(ua.z) * ub.z;
}

}  // namespace

double degreesToRadians(double degrees) { return degrees * static_cast<double>(kDegToRad); }
double radiansToDegrees(double radians) { return radians * 180.0 / kGamePi; }

// Cross product of the unit edges p1-p2 and p1-p3, scaled to length 1. Points (0,0,0), (1,0,0),
// (0,1,0) give (0,0,1); swapping p2 and p3 turns the normal round. Points in one line have no
// normal and give NaN.
Vec3f faceNormal(const Vec3f& p1, const Vec3f& p2, const Vec3f& p3) {
    Vec3f d1 = difference(p2, p1);
    Vec3f d2 = difference(p3, p1);
    Vec3f u = dividedBy(d1, lengthOf(d1));
    Vec3f v = dividedBy(d2, lengthOf(d2));
    double nx = double(u.y) * v.z - double(u.z) * v.y;
    double ny = double(u.z) * v.x - double(u.x) * v.z;
    double nz = double(u.x) * v.y - double(u.y) * v.x;
    Vec3f n{static_cast<float>(nx), static_cast<float>(ny), static_cast<float>(nz)};
    return dividedBy(n, lengthOf(n));
}

float cosBetween(const Vec3f& a, const Vec3f& b) { return static_cast<float>(unitDot(a, b)); }

float angleBetween(const Vec3f& a, const Vec3f& b) {
    return static_cast<float>(radiansToDegrees(std::acos(unitDot(a, b))));
}

int planeSide(const Vec3f& planePoint, const Vec3f& normal, const Vec3f& q) {
    // A point on the plane itself gives a zero difference and an undefined
    // cosine; neither comparison holds then, so it counts as in the plane.
    float c = cosBetween(difference(q, planePoint), normal);
    if (c > 0) return 1;
    if (c < 0) return -1;
    return 0;
}

Vec3f transformPoint(const Vec3f& v) { return transformPoint(matrixStack::current(), v); }

// The bottom row (m[3], m[7], m[11], m[15]) is not read and there is no divide by w, so this suits
// affine matrices only. The translation is added, so a direction passed here would be shifted as
// well.
Vec3f transformPoint(const double* m, const Vec3f& v) {
    double x = v.x, y = v.y, z = v.z;
    return {static_cast<float>(m[0] * x + m[4] * y + m[8] * z + m[12]),
            static_cast<float>(m[1] * x + m[5] * y + m[9] * z + m[13]),
            static_cast<float>(m[2] * x + m[6] * y + m[10] * z + m[14])};
}

// Turns about x, then y, then z, each step using the last one's result. The x and y turns run
// opposite to Matrix4::rotate, the z turn the same way: (0,1,0) with ax = 90 goes to about
// (0,0,-1), where rotate gives (0,0,1).
Vec3f rotateEuler(const Vec3f& p, float ax, float ay, float az) {
    double a = degreesToRadians(ax), b = degreesToRadians(ay), g = degreesToRadians(az);
    double y1 = p.y * std::cos(a) + p.z * std::sin(a);
    double z1 = p.z * std::cos(a) - p.y * std::sin(a);
    double x2 = p.x * std::cos(b) - z1 * std::sin(b);
    double z2 = p.x * std::sin(b) + z1 * std::cos(b);
    double x3 = x2 * std::cos(g) - y1 * std::sin(g);
    double y3 = x2 * std::sin(g) + y1 * std::cos(g);
    return {static_cast<float>(x3), static_cast<float>(y3), static_cast<float>(z2)};
}

// Theta is measured from the +y axis, phi about it from +z. Theta 0 gives (0, radiusV, 0); theta
// 90 with phi 0 gives about (0, 0, radiusR).
Vec3f sphericalPoint(float radiusR, float radiusV, float theta, float phi) {
    double t = radiusR * std::sin(degreesToRadians(theta));
    double p = degreesToRadians(phi);
    return {static_cast<float>(t * std::sin(p)), static_cast<float>(radiusV * std::cos(degreesToRadians(theta))),
            static_cast<float>(t * std::cos(p))};
}

Vec3f normalised(const Vec3f& v) { return dividedBy(v, lengthOf(v)); }

// Matrices. Each operation is computed in double and every element is
// rounded to a single when stored, as the GL stack keeps singles.

namespace {

void setIdentity(double* m) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

double asSingle(double v) { return static_cast<double>(static_cast<float>(v)); }

// a = a x m, column-major.
void multiplyBy(double* a, const double* m) {
    // The product is built apart because each element needs a whole row of the old a.
    double r[16];
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            r[col * 4 + row] = asSingle(a[row] * m[col * 4] + a[4 + row] * m[col * 4 + 1] +
                                        a[8 + row] * m[col * 4 + 2] + a[12 + row] * m[col * 4 + 3]);
    for (int i = 0; i < 16; ++i) a[i] = r[i];
}

}  // namespace

Matrix4::Matrix4() { setIdentity(m); }

void Matrix4::load(const double* values) {
    for (int i = 0; i < 16; ++i) m[i] = asSingle(values[i]);
}

void Matrix4::multiply(const double* values) {
    double s[16];
    for (int i = 0; i < 16; ++i) s[i] = asSingle(values[i]);
    multiplyBy(m, s);
}

// Only the last column changes, by the offset taken through the current axes: after scale(2,2,2),
// translate(1,0,0) adds 2 to m[12], not 1.
void Matrix4::translate(float x, float y, float z) {
    for (int row = 0; row < 4; ++row)
        m[12 + row] = asSingle(m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row]);
}

void Matrix4::rotate(float degrees, float x, float y, float z) {
    double length = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    if (length <= 1.0e-4) return;  // GL leaves the matrix alone for a null axis
    double ux = x / length, uy = y / length, uz = z / length;
    // GL takes sine and cosine of the angle in radians held as a single, so
    // a quarter turn leaves a cosine of about -4.4e-8, not 0.
    const double angle = static_cast<float>(double(degrees) * M_PI / 180.0);
    const double c = asSingle(std::cos(angle)), s = asSingle(std::sin(angle)), oneC = 1.0 - c;
    // Written column by column. For 90 degrees about z, r[1] is 1 and r[4] is -1, so x turns to y.
    double r[16] = {asSingle(ux * ux * oneC + c),      asSingle(uy * ux * oneC + uz * s),
                    asSingle(ux * uz * oneC - uy * s), 0.0,
                    asSingle(ux * uy * oneC - uz * s), asSingle(uy * uy * oneC + c),
                    asSingle(uy * uz * oneC + ux * s), 0.0,
                    asSingle(ux * uz * oneC + uy * s), asSingle(uy * uz * oneC - ux * s),
                    asSingle(uz * uz * oneC + c),      0.0,
                    0.0,                               0.0,
                    0.0,                               1.0};
    multiplyBy(m, r);
}

void Matrix4::scale(float x, float y, float z) {
    for (int row = 0; row < 4; ++row) {
        m[row] = asSingle(m[row] * x);
        m[4 + row] = asSingle(m[4 + row] * y);
        m[8 + row] = asSingle(m[8 + row] * z);
    }
}

namespace matrixStack {
namespace {

constexpr int kDepth = 32;
Matrix4 stack[kDepth];
// Index of the current matrix, kept from 0 to 31 by the tests in push and pop.
int top = 0;

}  // namespace

void reset() {
    top = 0;
    stack[0] = Matrix4();
}

void push() {
    if (top + 1 >= kDepth) return;
    stack[top + 1] = stack[top];
    ++top;
}

void pop() {
    if (top > 0) --top;
}

void loadIdentity() { stack[top] = Matrix4(); }
void load(const double* m) { stack[top].load(m); }
void multiply(const double* m) { stack[top].multiply(m); }
void translate(float x, float y, float z) { stack[top].translate(x, y, z); }
void rotate(float degrees, float x, float y, float z) { stack[top].rotate(degrees, x, y, z); }
void scale(float x, float y, float z) { stack[top].scale(x, y, z); }
// Points into the stack, not at a copy: later changes to that level show through it, and after a
// push it still refers to the level below.
const double* current() { return stack[top].m; }
int depth() { return top + 1; }

}  // namespace matrixStack
