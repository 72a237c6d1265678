#include <cmath>

#include "maths/vecmath.h"
#include "ship/ship.h"

void directionFromAngles(HoverProbe& probe) {
    double e = degreesToRadians(probe.elevation);
    double z = degreesToRadians(probe.azimuth);
    probe.direction = {static_cast<float>(std::sin(z) * std::cos(e)), static_cast<float>(std::sin(e)),
                       static_cast<float>(std::cos(z) * std::cos(e))};
    normaliseDirection(probe);
}

void projectionAngles(HoverProbe& probe) {
    const Vec3f& d = probe.direction;
    probe.projectionAngles = {static_cast<float>(std::atan2(double(d.y), double(d.z))),
                              static_cast<float>(std::atan2(double(d.x), double(d.z))),
                              static_cast<float>(std::atan2(double(d.y), double(d.x)))};
}

void normaliseDirection(HoverProbe& probe) { probe.direction = normalised(probe.direction); }

// Five probes: the four corners of the ship's footprint and one on its centre
// line. The box starts at the origin, so it always contains it.
void setUpProbes(ProbeSet& probes, const Model* shipModel) {
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    probes.count = 5;
    if (shipModel) {
        const Model& model = *shipModel;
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
        probes.localPosition[i][0] = corners[i][0];
        probes.localPosition[i][2] = corners[i][1];
        probes.probe[i].direction = Vec3f{0.0f, 1.0f, 0.0f};
    }
}

// Each ray runs from one model unit above its probe to three below, carried
// into the world by position and heading only (pitch and roll stay out).
void placeProbeRays(ProbeSet& probes, const ShipState& s) {
    Matrix4 m;
    m.translate(s.position.x, s.position.y, s.position.z);
    m.rotate(s.heading, 0.0f, -1.0f, 0.0f);
    m.scale(kShipScale, kShipScale, kShipScale);
    const int count = probes.active();
    for (int i = 0; i < count; ++i) {
        HoverProbe& probe = probes.probe[i];
        const float* p = probes.localPosition[i];
        const Vec3f& d = probe.direction;
        const Vec3f top{p[0] - d.x, p[1] + d.y, p[2] - d.z};
        const Vec3f bottom{p[0] + 3.0f * d.x, p[1] - 3.0f * d.y, p[2] + 3.0f * d.z};
        probe.rayTop = transformPoint(m.m, top);
        probe.rayBottom = transformPoint(m.m, bottom);
    }
}

// Heights are never cleared: a probe over a gap keeps its last hit. A hit at
// exactly 0 reads as no hit. With no hit at all the height is left alone.
void updateHoverHeight(ShipState& ship, const ProbeSet& probes) {
    double sum = 0.0;
    int count = 0;
    const int active = probes.active();
    for (int i = 0; i < active; ++i) {
        if (probes.probe[i].hitHeight != 0.0f) {
            sum += probes.probe[i].hitHeight;
            count += 1;
        }
    }
    if (count == 0) return;
    float& y = ship.position.y;
    const double target = static_cast<double>(ship.hoverHeight) + sum / count;
    y = static_cast<float>(y + (target - y) * 0.15);
}
