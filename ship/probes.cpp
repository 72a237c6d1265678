#include "ship/ship.h"
#include "ship/vecmath.h"

namespace {

bool validModel(int index) { return index >= 0 && index < static_cast<int>(modelTable.models.size()); }

}  // namespace

// Five probes: the four corners of the ship's footprint and one on its centre
// line. The box starts at the origin, so it always contains it.
void setUpProbes() {
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    probeCount = 5;
    if (validModel(shipState.shipModel)) {
        const Model& model = modelTable.models[shipState.shipModel];
        const int vertexCount = static_cast<int>(model.vertices.size());
        for (const ModelObject& object : model.objects) {
            for (const Face& face : object.faces) {
                for (int c = 0; c < face.cornerCount && c < 4; ++c) {
                    const int vi = face.vertexIndex[c];
                    if (vi < 0 || vi >= vertexCount) continue;
                    const Vec3f& v = model.vertices[vi];
                    if (v.x < minX) minX = v.x;
                    if (v.x > maxX) maxX = v.x;
                    if (v.z < minZ) minZ = v.z;
                    if (v.z > maxZ) maxZ = v.z;
                }
            }
        }
    }
    const float corners[5][2] = {
        {maxX, minZ}, {minX, minZ}, {maxX, maxZ}, {minX, maxZ},
        {0.0f, static_cast<float>(minZ + (static_cast<double>(maxZ) - minZ) * 0.5)},
    };
    for (int i = 0; i < 5; ++i) {
        probeLocalPosition[i][0] = corners[i][0];
        probeLocalPosition[i][2] = corners[i][1];
        hoverProbes[i].direction = Vec3f{0.0f, 1.0f, 0.0f};
    }
}

// Each ray runs from one model unit above its probe to three below, carried
// into the world by position and heading only (pitch and roll stay out).
void placeProbeRays() {
    const ShipState& s = shipState;
    matrixStack::push();
    matrixStack::loadIdentity();
    matrixStack::translate(s.position.x, s.position.y, s.position.z);
    matrixStack::rotate(s.heading, 0.0f, -1.0f, 0.0f);
    matrixStack::scale(0.006f, 0.006f, 0.006f);
    const int count = probeCount < kProbeSlots ? probeCount : kProbeSlots;
    for (int i = 0; i < count; ++i) {
        HoverProbe& probe = hoverProbes[i];
        const float* p = probeLocalPosition[i];
        const Vec3f& d = probe.direction;
        const Vec3f top{p[0] - d.x, p[1] + d.y, p[2] - d.z};
        const Vec3f bottom{p[0] + 3.0f * d.x, p[1] - 3.0f * d.y, p[2] + 3.0f * d.z};
        probe.rayTop = transformPoint(top);
        probe.rayBottom = transformPoint(bottom);
    }
    matrixStack::pop();
}

// Heights are never cleared: a probe over a gap keeps its last hit. A hit at
// exactly 0 reads as no hit. With no hit at all the height is left alone.
void updateHoverHeight() {
    double sum = 0.0;
    int count = 0;
    const int probes = probeCount < kProbeSlots ? probeCount : kProbeSlots;
    for (int i = 0; i < probes; ++i) {
        if (hoverProbes[i].hitHeight != 0.0f) {
            sum += hoverProbes[i].hitHeight;
            count += 1;
        }
    }
    if (count == 0) return;
    float& y = shipState.position.y;
    const double target = static_cast<double>(shipState.hoverHeight) + sum / count;
    y = static_cast<float>(y + (target - y) * 0.15);
}
