// The pigeon: a slim twin-engined hover ship. Built nose toward +z; the engine
// block is placed so that, once the game centres the model on its vertex mean
// and scales its farthest vertex to 1, the nozzles sit where the flames are
// drawn: x = +-0.08, y = 0.03, z = -0.5.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/meshes.h"

const char* const kShipTextureName = "body.png";

namespace {

struct Station {
    double z, w, top, bottom;
};

struct ShipLayout {
    V3 nozzle;                // centre of the right nozzle exit (x > 0)
    double noseLength = 1.0;  // how far forward the nose reaches
};

const V3 kNozzleTarget{0.08, 0.03, -0.5};

std::vector<V2> section(const Station& s) {
    return {{0, s.top},          {0.55 * s.w, 0.85 * s.top}, {s.w, 0.2 * s.top}, {0.7 * s.w, s.bottom},
            {0, 1.1 * s.bottom}, {-0.7 * s.w, s.bottom},     {-s.w, 0.2 * s.top}, {-0.55 * s.w, 0.85 * s.top}};
}

// The paint is laid on from above. u runs to the ship's left, which is the
// right of the picture once the race turns the model half round and shows it
// from behind, so the race numbers read true; v runs from the nose back.
V2 topUv(V3 p) { return {0.5 - p.x / 1.2, 0.5 - p.z / 2.2}; }

void hullQuad(Mesh& m, V3 a, V3 b, V3 c, V3 d, V3 inside) {
    V2 uv[4] = {topUv(a), topUv(b), topUv(c), topUv(d)};
    m.quadAwayFrom(a, b, c, d, inside, uv);
}

// A closed hexahedron given its eight corners (bottom four, then top four, same order).
void block(Mesh& m, const V3 (&p)[8], bool textured) {
    V3 inside{0, 0, 0};
    for (const V3& v : p) inside = inside + v * 0.125;
    const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& f : faces) {
        if (textured)
            hullQuad(m, p[f[0]], p[f[1]], p[f[2]], p[f[3]], inside);
        else
            m.quadAwayFrom(p[f[0]], p[f[1]], p[f[2]], p[f[3]], inside);
    }
}

void engine(Mesh& m, V3 exit, double radius, double length) {
    const int sides = 8;
    auto ring = [&](double r, double z, int i) {
        double a = 2 * kPi * i / sides;
        return V3{exit.x + r * std::cos(a), exit.y + r * std::sin(a), z};
    };
    V3 axisMid{exit.x, exit.y, exit.z + length / 2};
    const double inner = radius * 0.68;
    for (int i = 0; i < sides; ++i) {
        int j = (i + 1) % sides;
        m.useMaterial("engine");
        m.quadAwayFrom(ring(radius, exit.z, i), ring(radius, exit.z, j), ring(radius, exit.z + length, j),
                       ring(radius, exit.z + length, i), axisMid);
        // Rear lip: faces backwards.
        m.quadAwayFrom(ring(radius, exit.z, i), ring(radius, exit.z, j), ring(inner, exit.z, j), ring(inner, exit.z, i),
                       V3{exit.x, exit.y, exit.z + 1});
        // Front cap (inside the hull, closes the solid).
        m.triAwayFrom(V3{exit.x, exit.y, exit.z + length}, ring(radius, exit.z + length, i),
                      ring(radius, exit.z + length, j), axisMid);
        // Glowing back wall inside the lip, facing backwards.
        m.useMaterial("nozzleGlow");
        m.triAwayFrom(V3{exit.x, exit.y, exit.z}, ring(inner, exit.z, i), ring(inner, exit.z, j),
                      V3{exit.x, exit.y, exit.z + 1});
    }
}

Mesh buildShip(const ShipLayout& layout) {
    Mesh m;
    MeshMaterial hull;
    hull.name = "hull";
    hull.specular = 300;
    hull.texture = kShipTextureName;
    m.addMaterial(hull);
    MeshMaterial canopy{"canopy", 0.10, 0.22, 0.45, 1, 900, ""};
    m.addMaterial(canopy);
    MeshMaterial trim{"trim", 0.85, 0.18, 0.10, 1, 200, ""};
    m.addMaterial(trim);
    MeshMaterial engineMat{"engine", 0.30, 0.31, 0.35, 1, 500, ""};
    m.addMaterial(engineMat);
    MeshMaterial glow{"nozzleGlow", 1.0, 0.55, 0.15, 1, 0, ""};
    m.addMaterial(glow);

    const double tailZ = layout.nozzle.z + 0.05;
    const double engineY = layout.nozzle.y;
    // Fuselage: key sections from the tail to just behind the nose, sampled
    // into many stations, most of them ahead of the wings, so the model's
    // vertex mean sits near its middle.
    const Station keys[] = {
        {tailZ, 0.15, engineY + 0.07, engineY - 0.075},
        {tailZ + 0.25, 0.19, 0.11, -0.065},
        {0.10 * layout.noseLength, 0.16, 0.10, -0.055},
        {0.50 * layout.noseLength, 0.095, 0.065, -0.04},
        {0.82 * layout.noseLength, 0.04, 0.03, -0.02},
    };
    const int keyCount = sizeof keys / sizeof keys[0];
    std::vector<Station> stationList;
    for (int k = 0; k + 1 < keyCount; ++k) {
        const int steps = k == 0 ? 1 : 3;
        for (int i = 0; i < steps; ++i) {
            double t = double(i) / steps;
            const Station& a = keys[k];
            const Station& b = keys[k + 1];
            stationList.push_back({a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t, a.top + (b.top - a.top) * t,
                                   a.bottom + (b.bottom - a.bottom) * t});
        }
    }
    stationList.push_back(keys[keyCount - 1]);
    const Station* stations = stationList.data();
    const V3 noseTip{0, 0.0, layout.noseLength};
    const int stationCount = static_cast<int>(stationList.size());

    m.beginObject("fuselage");
    m.useMaterial("hull");
    for (int s = 0; s + 1 < stationCount; ++s) {
        std::vector<V2> a = section(stations[s]), b = section(stations[s + 1]);
        V3 inside{0, 0.02, (stations[s].z + stations[s + 1].z) / 2};
        for (size_t i = 0; i < a.size(); ++i) {
            size_t j = (i + 1) % a.size();
            hullQuad(m, {a[i].x, a[i].y, stations[s].z}, {a[j].x, a[j].y, stations[s].z},
                     {b[j].x, b[j].y, stations[s + 1].z}, {b[i].x, b[i].y, stations[s + 1].z}, inside);
        }
    }
    {
        std::vector<V2> last = section(stations[stationCount - 1]);
        V3 inside{0, 0.0, stations[stationCount - 1].z};
        m.useMaterial("trim");
        for (size_t i = 0; i < last.size(); ++i) {
            size_t j = (i + 1) % last.size();
            m.triAwayFrom({last[i].x, last[i].y, stations[stationCount - 1].z},
                          {last[j].x, last[j].y, stations[stationCount - 1].z}, noseTip, inside);
        }
        // Tail plate, facing backwards.
        std::vector<V2> tail = section(stations[0]);
        m.useMaterial("engine");
        for (size_t i = 0; i < tail.size(); ++i) {
            size_t j = (i + 1) % tail.size();
            m.triAwayFrom({0, engineY, tailZ}, {tail[i].x, tail[i].y, tailZ}, {tail[j].x, tail[j].y, tailZ},
                          {0, engineY, tailZ + 1});
        }
    }

    m.beginObject("canopy");
    m.useMaterial("canopy");
    {
        V3 inside{0, 0.09, 0.22};
        const double k = layout.noseLength;
        V3 rl{-0.075, 0.095, 0.0}, rr{0.075, 0.095, 0.0}, fl{-0.05, 0.07, 0.44 * k}, fr{0.05, 0.07, 0.44 * k};
        V3 tr{0, 0.13, 0.07}, tf{0, 0.095, 0.40 * k};
        m.quadAwayFrom(rl, fl, tf, tr, inside);
        m.quadAwayFrom(rr, fr, tf, tr, inside);
        m.triAwayFrom(rl, rr, tr, inside);
        m.triAwayFrom(fl, fr, tf, inside);
    }

    m.beginObject("wings");
    for (int side = -1; side <= 1; side += 2) {
        double s = side;
        // Swept wing with a little dihedral, textured like the hull.
        m.useMaterial("hull");
        V3 wing[8] = {{s * 0.15, -0.02, 0.16}, {s * 0.15, -0.02, -0.40}, {s * 0.46, 0.01, -0.47},
                      {s * 0.46, 0.01, -0.28}, {s * 0.15, 0.015, 0.16}, {s * 0.15, 0.015, -0.40},
                      {s * 0.46, 0.03, -0.47}, {s * 0.46, 0.03, -0.28}};
        block(m, wing, true);
        // Wing-tip fin.
        m.useMaterial("trim");
        V3 fin[8] = {{s * 0.45, 0.02, -0.30}, {s * 0.45, 0.02, -0.48}, {s * 0.47, 0.02, -0.48},
                     {s * 0.47, 0.02, -0.30}, {s * 0.455, 0.10, -0.40}, {s * 0.455, 0.10, -0.49},
                     {s * 0.465, 0.10, -0.49}, {s * 0.465, 0.10, -0.40}};
        block(m, fin, false);
    }

    m.beginObject("tailfin");
    m.useMaterial("trim");
    {
        // Kept low: the chase camera looks over the ship from just above its tail.
        V3 fin[8] = {{-0.012, 0.08, -0.12},         {-0.012, 0.08, tailZ + 0.02},  {0.012, 0.08, tailZ + 0.02},
                     {0.012, 0.08, -0.12},          {-0.008, 0.14, tailZ + 0.10},  {-0.008, 0.14, tailZ + 0.02},
                     {0.008, 0.14, tailZ + 0.02},   {0.008, 0.14, tailZ + 0.10}};
        block(m, fin, false);
    }

    m.beginObject("engines");
    for (int side = -1; side <= 1; side += 2)
        engine(m, V3{side * layout.nozzle.x, layout.nozzle.y, layout.nozzle.z}, 0.045, 0.40);
    return m;
}

// Where the game's centre-and-normalise puts a model point.
V3 normalisedPoint(const Mesh& mesh, V3 p) {
    V3 mean;
    for (const V3& v : mesh.vertices()) mean = mean + v;
    mean = mean * (1.0 / mesh.vertices().size());
    double r = 0;
    for (const V3& v : mesh.vertices()) r = std::max(r, length(v - mean));
    return (p - mean) * (1.0 / r);
}

// The nose length sets how far back the nozzles sit relative to the model's
// size (a longer nose brings them nearer the middle); the nozzles' x and y
// follow their marks directly.
ShipLayout settledLayout() {
    ShipLayout layout{kNozzleTarget, 1.0};
    double shortNose = 0.4, longNose = 2.0;
    for (int i = 0; i < 24; ++i) {
        layout.noseLength = (shortNose + longNose) / 2;
        V3 n{};
        for (int k = 0; k < 8; ++k) {
            n = normalisedPoint(buildShip(layout), layout.nozzle);
            layout.nozzle.x += (kNozzleTarget.x - n.x) * 0.7;
            layout.nozzle.y += (kNozzleTarget.y - n.y) * 0.7;
        }
        if (n.z > kNozzleTarget.z)
            longNose = layout.noseLength;
        else
            shortNose = layout.noseLength;
    }
    return layout;
}

}  // namespace

V3 shipNozzleAfterNormalise() {
    ShipLayout layout = settledLayout();
    return normalisedPoint(buildShip(layout), layout.nozzle);
}

Mesh shipMesh() { return buildShip(settledLayout()); }
