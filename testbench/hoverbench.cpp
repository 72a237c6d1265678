/*
 * Simulates a ship held over a track piece by probe rays that act as springs. After the probes are
 * laid out, each frame turns their compression levels into force, velocity and height, then places
 * the rays at the new height and measures them against the collision faces. The levels found there
 * drive the next frame's springs, so forceLevel carries the result from one frame to the next.
 * Ship, probes and face marks live in the global hoverBench, and the key handlers of both benches
 * are here too.
 */
#include <cmath>

#include "app/display.h"
#include "app/frameclock.h"
#include "app/input.h"
#include "model/model.h"
#include "ship/ship.h"
#include "maths/vecmath.h"
#include "testbench/testbench.h"

float gravity = 0.0f;
HoverBench hoverBench;
FlameBench flameBench;

void benchKeys(float& yaw, float& pitch) {
    if (keyDown(kKeyEscape) && keyGuardOpen()) loopExit = 1;
    const float step = tweakStep();
    applyTweakKeys(step);
    printTweakRows();
    // The camera turns by ten times the tweak step, so a step of 0.1 turns it one degree per call.
    if (keyDown(kKeyLeft)) yaw -= 10.0f * step;
    if (keyDown(kKeyRight)) yaw += 10.0f * step;
    if (keyDown(kKeyUp)) pitch -= 10.0f * step;
    if (keyDown(kKeyDown)) pitch += 10.0f * step;
}

void hoverTestKeys() { benchKeys(hoverBench.hoverViewYaw, hoverBench.hoverViewPitch); }
void flameTestKeys() { benchKeys(flameBench.flameViewYaw, flameBench.flameViewPitch); }

void layOutHoverProbes() {
    // Two sets of six: three elevations on each side.
    int next = 0;
    // Slots 0 to 5 are the first set and 6 to 11 the second. Within a set the first three have
    // azimuth -90 and the next three +90, at elevations 0, 30 and 60.
    for (int set = 0; set < 2; ++set)
        for (int side = -1; side <= 1; side += 2)
            for (int k = 0; k < 3; ++k) {
                hoverBench.probes.probe[next].elevation = 30.0f * k;
                hoverBench.probes.probe[next].azimuth = 90.0f * side;
                ++next;
            }
    for (int i = 0; i < hoverBench.probes.count; ++i) {
        directionFromAngles(hoverBench.probes.probe[i]);
        projectionAngles(hoverBench.probes.probe[i]);
    }
    for (int i = 0; i < 6; ++i) {
        hoverBench.probes.localPosition[i][2] = 0.7f;
        hoverBench.probes.localPosition[i + 6][2] = -0.1f;
        hoverBench.probes.probe[i].forceScale = 1.0f;
        hoverBench.probes.probe[i + 6].forceScale = 7.0f;
    }
    // Steep jets push harder than flat ones.
    for (int i = 0; i < kProbeSlots; ++i) {
        HoverProbe& p = hoverBench.probes.probe[i];
        // Up to half the strength is lost as a jet flattens. At elevation 30 the sine is 0.5, so
        // lift is 0.5 and a scale of 1 becomes 0.75; at 0 it becomes 0.5. The scales are assigned
        // afresh above, so entering the bench again does not shrink them twice.
        const double lift = 1.0 - std::sin(p.elevation * static_cast<double>(kDegToRad));
        p.forceScale = static_cast<float>(p.forceScale - lift * p.forceScale * 0.5);
    }
    hoverBench.ship.position.y = 3.5f;
    hoverBench.hoverViewPitch = 22.0f;
}

void hoverSpringStep() {
    for (int i = 0; i < hoverBench.probes.count; ++i)
        hoverBench.probes.probe[i].turnedDirection = rotateEuler(hoverBench.probes.probe[i].direction, 0.0f, 0.0f, 0.0f);
    Vec3f force{0.0f, -gravity, 0.0f};
    const float springFactor = 0.526f;
    for (int i = 0; i < hoverBench.probes.count; ++i) {
        const HoverProbe& p = hoverBench.probes.probe[i];
        const double m = static_cast<double>(p.forceScale) * p.forceLevel * springFactor;
        // The push opposes the ray. A ray runs along x, -y, z of its direction (see rayPoint), so
        // y is added here while x and z are subtracted.
        force.y = static_cast<float>(force.y + m * p.turnedDirection.y);
        force.x = static_cast<float>(force.x - m * p.turnedDirection.x);
        force.z = static_cast<float>(force.z - m * p.turnedDirection.z);
    }
    const double tf = frameClock.timeFactor;
    Vec3f& v = hoverBench.ship.velocity;
    // Velocity closes part of its gap to 0.05 times the force, which damps the springs. With a
    // time factor of 1 and a force of 20 the target is 1, and a ship at rest goes to 0.5, then
    // 0.75.
    v.x = static_cast<float>(v.x + (0.05 * force.x - v.x) * tf * 0.5);
    v.y = static_cast<float>(v.y + (0.05 * force.y - v.y) * tf * 0.5);
    v.z = static_cast<float>(v.z + (0.05 * force.z - v.z) * tf * 0.5);
    // Only the height is moved here; the x and z velocities do not shift the ship in this step.
    hoverBench.ship.position.y = static_cast<float>(hoverBench.ship.position.y + 0.01 * v.y);
}

namespace {
// A probe ray's end at fraction f of its length, in the ship's frame.
Vec3f rayPoint(int probe, float f) {
    const Vec3f& d = hoverBench.probes.probe[probe].direction;
    return {hoverBench.probes.localPosition[probe][0] + f * d.x, hoverBench.probes.localPosition[probe][1] - f * d.y,
            hoverBench.probes.localPosition[probe][2] + f * d.z};
}

bool validModel(int index) { return index >= 0 && index < static_cast<int>(modelTable.models.size()); }

// Fraction of the way from a to b where the segment meets the face inside its
// outline, or a negative value when it does not.
double rayFraction(const ClipPolygon& polygon, const Vec3f& a, const Vec3f& b) {
    // This test settles whether the hit is inside the outline; the plane equation below only finds
    // how far along it lies.
    if (rayPolygonHeight(polygon, a, b) == kNoHit) return -1.0;
    const Vec3f n = faceNormal(polygon.corner[0], polygon.corner[1], polygon.corner[2]);
    const double wx = a.x - polygon.corner[0].x, wy = a.y - polygon.corner[0].y, wz = a.z - polygon.corner[0].z;
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const double along = dx * n.x + dy * n.y + dz * n.z;
    // Zero means the segment runs parallel to the face or has no length, and a non-finite value
    // can come from a face without a usable normal. Neither can be divided by.
    if (along == 0.0 || !std::isfinite(along)) return -1.0;
    // The normal's length cancels out. With a 2 above the plane and b 1 below it, this is -2 / -3,
    // about 0.67.
    const double t = -(wx * n.x + wy * n.y + wz * n.z) / along;
    return t >= 0.0 && t <= 1.0 ? t : -1.0;
}
}  // namespace

void applyHoverPieceTransform() {
    // Keep these calls in step with the GL ones in drawHoverTest, or the ship will hover over a
    // piece that is not where it is drawn.
    matrixStack::scale(3.0f, 3.0f, 3.0f);
    matrixStack::translate(0.0f, 0.0f, 5.0f);
    matrixStack::rotate(5.0f * debugTweak[0], 0.0f, 0.0f, 1.0f);
    matrixStack::rotate(5.0f * debugTweak[2], 1.0f, 0.0f, 0.0f);
}

void placeHoverProbeRays() {
    matrixStack::loadIdentity();
    matrixStack::translate(hoverBench.ship.position.x, hoverBench.ship.position.y, hoverBench.ship.position.z);
    matrixStack::scale(9.0f, 9.0f, 9.0f);
    for (int i = 0; i < hoverBench.probes.count; ++i) {
        // The ray starts at 0.2 of the probe's length, so compression is measured over the
        // remaining 0.8. A face at 0.6 of the length gives r = 0.4 / 0.8 = 0.5.
        hoverBench.probes.probe[i].rayTop = transformPoint(rayPoint(i, 0.2f));
        hoverBench.probes.probe[i].rayBottom = transformPoint(rayPoint(i, 1.0f));
    }
}

// A probe whose ray meets a face gets the spring compression 1 - r, r being
// how far down the ray the face lies; the face is marked as touched.
void hoverCollisionPass() {
    // Clearing first means a probe that meets nothing, or a missing collision model, gives no
    // push.
    for (int i = 0; i < hoverBench.probes.count; ++i) hoverBench.probes.probe[i].forceLevel = 0.0f;
    if (!validModel(hoverBench.hoverClipModel)) return;
    const Model& clip = modelTable.models[hoverBench.hoverClipModel];
    size_t faces = 0;
    for (const ModelObject& object : clip.objects) faces += object.faces.size();
    hoverBench.faceTouched.assign(faces, 0);

    matrixStack::loadIdentity();
    applyHoverPieceTransform();
    size_t faceIndex = 0;
    for (const ModelObject& object : clip.objects) {
        for (const Face& face : object.faces) {
            // The index moves on before a face can be skipped, so the marks stay aligned with the
            // count in drawClipFaces.
            uint8_t& touched = hoverBench.faceTouched[faceIndex++];
            ClipPolygon polygon;
            if (!facePolygon(clip, face, polygon, matrixStack::current())) continue;
            for (int i = 0; i < hoverBench.probes.count; ++i) {
                HoverProbe& p = hoverBench.probes.probe[i];
                wallPush(hoverBench.ship, polygon, p.rayTop, frameClock.timeFactor);
                const double r = rayFraction(polygon, p.rayTop, p.rayBottom);
                if (r < 0.0) continue;
                const double level = 1.0 - r;
                if (level > 0.0) {
                    // When several faces meet one ray, the last in object and face order sets the
                    // level.
                    p.forceLevel = static_cast<float>(level);
                    touched = 1;
                }
            }
        }
    }
}
