// Scenery buildings for the track and the menu's gear mechanism.
#include <cmath>
#include <functional>
#include <vector>

#include "tools/meshes.h"

namespace {

MeshMaterial mat(const std::string& name, double r, double g, double b, double ns) {
    MeshMaterial m;
    m.name = name;
    m.r = r;
    m.g = g;
    m.b = b;
    m.specular = ns;
    return m;
}

// A box from its footprint centre, half sizes and height range.
void tower(Mesh& m, double cx, double cz, double hx, double hz, double y0, double y1) {
    m.box({cx - hx, y0, cz - hz}, {cx + hx, y1, cz + hz});
}

// Window bands: thin boxes standing slightly proud of a tower's four faces.
void windowBands(Mesh& m, double cx, double cz, double hx, double hz, double y0, double y1, double step) {
    for (double y = y0 + step * 0.5; y + step * 0.3 < y1; y += step) {
        m.box({cx - hx - 0.004, y, cz - hz - 0.004}, {cx + hx + 0.004, y + step * 0.35, cz + hz + 0.004});
    }
}

Mesh twoTowers() {
    Mesh m;
    m.addMaterial(mat("facade", 0.70, 0.78, 0.92, 700));
    m.addMaterial(mat("podium", 0.55, 0.52, 0.50, 40));
    m.addMaterial(mat("windows", 0.25, 0.55, 0.95, 900));
    m.addMaterial(mat("beacon", 1.0, 0.25, 0.15, 200));
    m.beginObject("podium");
    m.useMaterial("podium");
    tower(m, 0, 0, 0.42, 0.22, 0, 0.08);
    m.beginObject("towers");
    m.useMaterial("facade");
    tower(m, -0.22, 0, 0.12, 0.12, 0.08, 1.0);
    tower(m, 0.22, 0, 0.12, 0.12, 0.08, 0.85);
    tower(m, -0.22, 0, 0.07, 0.07, 1.0, 1.08);
    tower(m, 0.22, 0, 0.07, 0.07, 0.85, 0.92);
    m.useMaterial("windows");
    windowBands(m, -0.22, 0, 0.12, 0.12, 0.08, 1.0, 0.06);
    windowBands(m, 0.22, 0, 0.12, 0.12, 0.08, 0.85, 0.06);
    m.beginObject("skybridge");
    m.useMaterial("podium");
    tower(m, 0, 0, 0.11, 0.05, 0.52, 0.58);
    m.useMaterial("beacon");
    tower(m, -0.22, 0, 0.01, 0.01, 1.08, 1.2);
    tower(m, 0.22, 0, 0.01, 0.01, 0.92, 1.02);
    return m;
}

Mesh sandwich() {
    Mesh m;
    m.addMaterial(mat("slab", 0.92, 0.88, 0.80, 300));
    m.addMaterial(mat("core", 0.35, 0.38, 0.45, 60));
    m.addMaterial(mat("glazing", 0.30, 0.70, 0.85, 900));
    m.beginObject("cores");
    m.useMaterial("core");
    tower(m, 0, 0, 0.08, 0.08, 0, 0.78);
    m.useMaterial("glazing");
    tower(m, 0, 0, 0.26, 0.18, 0.10, 0.24);
    tower(m, 0, 0, 0.26, 0.18, 0.30, 0.44);
    tower(m, 0, 0, 0.26, 0.18, 0.50, 0.64);
    m.beginObject("slabs");
    m.useMaterial("slab");
    for (double y : {0.04, 0.24, 0.44, 0.64}) tower(m, 0, 0, 0.34, 0.24, y, y + 0.06);
    tower(m, 0, 0, 0.2, 0.14, 0.70, 0.76);
    return m;
}

Mesh iShaped() {
    Mesh m;
    m.addMaterial(mat("stone", 0.80, 0.74, 0.66, 120));
    m.addMaterial(mat("shaft", 0.45, 0.60, 0.75, 800));
    m.addMaterial(mat("trim", 0.95, 0.75, 0.20, 400));
    m.beginObject("base");
    m.useMaterial("stone");
    tower(m, 0, 0, 0.30, 0.16, 0, 0.18);
    m.beginObject("shaft");
    m.useMaterial("shaft");
    tower(m, 0, 0, 0.09, 0.09, 0.18, 0.82);
    windowBands(m, 0, 0, 0.09, 0.09, 0.18, 0.82, 0.05);
    m.beginObject("crown");
    m.useMaterial("stone");
    tower(m, 0, 0, 0.30, 0.16, 0.82, 1.0);
    m.useMaterial("trim");
    tower(m, 0, 0, 0.31, 0.17, 0.90, 0.92);
    tower(m, 0, 0, 0.31, 0.17, 0.08, 0.10);
    return m;
}

// Gears lie in the x-z plane and turn about y. A direction at angle a (degrees)
// is the one a rotation by a about +y gives to +x, so angles match the scene's
// own rotations.
V3 radial(double r, double angleDegrees, double y) {
    double a = rad(angleDegrees);
    return {r * std::cos(a), y, -r * std::sin(a)};
}

// Tooth profile: radius at a fraction u of a tooth period (u = 0 is a tooth
// centre), for teeth pointing outward (tip > root) or inward (tip < root).
double toothRadius(double u, double root, double tip) {
    u = u - std::floor(u + 0.5);
    double a = std::fabs(u);
    if (a <= 0.12) return tip;
    if (a >= 0.30) return root;
    return tip + (root - tip) * (a - 0.12) / 0.18;
}

// A flat annulus between an inner and an outer outline (radius by angle),
// sampled at the same angles, extruded from y0 to y1 with its sides.
void annulus(Mesh& m, const std::vector<double>& angles, const std::function<double(double)>& inner,
             const std::function<double(double)>& outer, double y0, double y1) {
    size_t n = angles.size();
    for (size_t i = 0; i < n; ++i) {
        double a0 = angles[i], a1 = angles[(i + 1) % n];
        double ri0 = inner(a0), ri1 = inner(a1), ro0 = outer(a0), ro1 = outer(a1);
        // Top (+y) and bottom (-y).
        if (ri0 == 0 && ri1 == 0) {
            m.tri(radial(0, a0, y1), radial(ro0, a0, y1), radial(ro1, a1, y1));
            m.tri(radial(0, a0, y0), radial(ro1, a1, y0), radial(ro0, a0, y0));
        } else {
            m.quad(radial(ri0, a0, y1), radial(ro0, a0, y1), radial(ro1, a1, y1), radial(ri1, a1, y1));
            m.quad(radial(ri1, a1, y0), radial(ro1, a1, y0), radial(ro0, a0, y0), radial(ri0, a0, y0));
        }
        // Outer side faces out, inner side faces the axis.
        m.quad(radial(ro0, a0, y0), radial(ro1, a1, y0), radial(ro1, a1, y1), radial(ro0, a0, y1));
        if (ri0 > 0 || ri1 > 0)
            m.quad(radial(ri1, a1, y0), radial(ri0, a0, y0), radial(ri0, a0, y1), radial(ri1, a1, y1));
    }
}

std::vector<double> toothAngles(int teeth, double phaseDegrees) {
    std::vector<double> angles;
    const double period = 360.0 / teeth;
    for (int k = 0; k < teeth; ++k)
        for (double u : {-0.5, -0.30, -0.12, 0.12, 0.30}) angles.push_back(phaseDegrees + (k + u) * period);
    return angles;
}

// An external spur gear: pitch radius, tooth count, tooth phase (a tooth centre), hub.
void spurGear(Mesh& m, int teeth, double pitch, double phase, double hole, double y0, double y1) {
    const double module = 2 * pitch / teeth;
    const double root = pitch - 1.25 * module, tip = pitch + module;
    const double period = 360.0 / teeth;
    annulus(m, toothAngles(teeth, phase), [&](double) { return hole; },
            [&](double a) { return toothRadius((a - phase) / period, root, tip); }, y0, y1);
}

std::vector<double> evenAngles(int count) {
    std::vector<double> angles;
    for (int i = 0; i < count; ++i) angles.push_back(360.0 * i / count);
    return angles;
}

// The mechanism, measured from the menu scene: the middle gear turns at 1, the
// inner and outer gears at 2.666666 (8/3) and the centre gear at 3.2.
// Middle: a ring with 32 internal teeth (pitch 1.28, module 0.08) driving the
// three inner gears (12 teeth, pitch 0.48) at radius 0.8 the same way round,
// and 32 external teeth (pitch 1.76, module 0.11) driving the outer gears
// (12 teeth, pitch 0.66) at radius 2.42 the other way. Each inner gear carries a
// second, lower tooth layer (12 teeth, pitch 0.4364) meshing with the 10-tooth
// centre gear (pitch 0.3636): 12 / 10 x 8 / 3 = 3.2. With the scene's phases
// the middle and centre gears carry a tooth at angle 0 and the small gears a gap.
Mesh gear(const std::string& name) {
    Mesh m;
    m.addMaterial(mat("metal", 0.95, 0.95, 0.95, 800));
    m.beginObject(name);
    if (name == "ring") {
        // The fixed housing around everything, with bolt heads.
        annulus(m, evenAngles(72), [](double) { return 3.32; }, [](double) { return 3.72; }, -0.16, 0.16);
        for (int i = 0; i < 24; ++i) {
            V3 c = radial(3.52, i * 15.0, 0.16);
            m.box({c.x - 0.05, 0.16, c.z - 0.05}, {c.x + 0.05, 0.22, c.z + 0.05});
        }
    } else if (name == "middleGear") {
        const double inPitch = 1.28, inModule = 0.08, outPitch = 1.76, outModule = 0.11;
        const double period = 360.0 / 32;
        annulus(m, toothAngles(32, 0),
                [&](double a) { return toothRadius(a / period, inPitch + 1.25 * inModule, inPitch - inModule); },
                [&](double a) { return toothRadius(a / period, outPitch - 1.25 * outModule, outPitch + outModule); },
                0.0, 0.12);
    } else if (name == "innerGear") {
        spurGear(m, 12, 0.48, 15, 0.07, 0.0, 0.12);
        spurGear(m, 12, 0.4364, 15, 0.07, -0.14, 0.0);
        annulus(m, evenAngles(16), [](double) { return 0.0; }, [](double) { return 0.07; }, -0.14, 0.2);
    } else if (name == "outterGear") {
        spurGear(m, 12, 0.66, 15, 0.16, 0.0, 0.12);
        annulus(m, evenAngles(16), [](double) { return 0.0; }, [](double) { return 0.16; }, -0.04, 0.18);
    } else if (name == "centerGear") {
        spurGear(m, 10, 0.3636, 0, 0.0, -0.14, 0.0);
        annulus(m, evenAngles(16), [](double) { return 0.0; }, [](double) { return 0.1; }, 0.0, 0.3);
    }
    return m;
}

}  // namespace

Mesh buildingMesh(const std::string& name) {
    if (name == "sandwich") return sandwich();
    if (name == "i-shaped") return iShaped();
    return twoTowers();
}

Mesh gearMesh(const std::string& name) { return gear(name); }
