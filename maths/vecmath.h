// Vector operations on single-precision 3-vectors, and a small matrix stack
// that reproduces the GL modelview calls the simulation needs.
#pragma once
#include "maths/vec3.h"

Vec3f faceNormal(const Vec3f& p1, const Vec3f& p2, const Vec3f& p3);
float angleBetween(const Vec3f& a, const Vec3f& b);  // degrees; acos argument not clamped
float cosBetween(const Vec3f& a, const Vec3f& b);
int planeSide(const Vec3f& planePoint, const Vec3f& normal, const Vec3f& q);
Vec3f transformPoint(const Vec3f& v);  // through the current matrix of our own stack
Vec3f transformPoint(const double* m, const Vec3f& v);  // through 16 values, column-major
Vec3f rotateEuler(const Vec3f& p, float ax, float ay, float az);
Vec3f sphericalPoint(float radiusR, float radiusV, float theta, float phi);
Vec3f normalised(const Vec3f& v);
// Share t of the way from a to b, worked in double and stored as a single.
inline float mix(float a, float b, double t) { return static_cast<float>(a + (static_cast<double>(b) - a) * t); }
inline Vec3f mix(const Vec3f& a, const Vec3f& b, double t) { return {mix(a.x, b.x, t), mix(a.y, b.y, t), mix(a.z, b.z, t)}; }

// Degrees to radians with the game's single-precision factor, and back with 180 / 3.14159.
double degreesToRadians(double degrees);
double radiansToDegrees(double radians);

// One matrix of our own, with the GL stack's arithmetic: every element is
// kept as a single. A value, so a step can build one without touching the stack.
struct Matrix4 {
    double m[16];
    Matrix4();  // identity
    void load(const double* values);      // 16 values, column-major
    void multiply(const double* values);  // this = this x values
    void translate(float x, float y, float z);
    void rotate(float degrees, float x, float y, float z);
    void scale(float x, float y, float z);
};

// Our own modelview stack: same values as glPushMatrix, glLoadIdentity,
// glTranslatef, glRotatef, glScalef, column-major like GL. Like GL it keeps
// every element as a single; a push past 32 levels or a pop of the last one
// does nothing, as GL refuses them.
namespace matrixStack {
void reset();  // one identity matrix
void push();
void pop();
void loadIdentity();
void load(const double* m);      // 16 values, column-major
void multiply(const double* m);  // current = current x m
void translate(float x, float y, float z);
void rotate(float degrees, float x, float y, float z);
void scale(float x, float y, float z);
const double* current();  // 16 values, column-major
int depth();
}  // namespace matrixStack
