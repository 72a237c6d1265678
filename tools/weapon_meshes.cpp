// Combat's models: a pad plate, a rocket and a mine, in thousandths of a world
// unit so the race draws them at one fixed scale.
#include <cmath>

#include "tools/meshes.h"

const char* const kPadTextureName = "pad.png";
const char* const kRocketTextureName = "rocket.png";
const char* const kMineTextureName = "mine.png";

namespace {

MeshMaterial material(const char* name, double r, double g, double b, const char* texture = "") {
    MeshMaterial m;
    m.name = name;
    m.r = r;
    m.g = g;
    m.b = b;
    m.texture = texture;
    return m;
}

}  // namespace

Mesh padMesh() {
    Mesh m;
    m.addMaterial(material("padRim", 0.35, 0.38, 0.45));
    m.addMaterial(material("padMark", 1, 1, 1, kPadTextureName));
    m.beginObject("pad");
    const double h = 18, t = 0.8;
    const V3 inside{0, t * 0.5, 0};
    // The marked top: the texture's arrow points along +z, the road's way.
    m.useMaterial("padMark");
    const V2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    m.quadAwayFrom({-h, t, h}, {h, t, h}, {h, t, -h}, {-h, t, -h}, inside, uv);
    m.useMaterial("padRim");
    m.quadAwayFrom({-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}, inside);
    const V3 c[4] = {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}};
    for (int i = 0; i < 4; ++i) {
        const V3 a = c[i], b = c[(i + 1) % 4];
        m.quadAwayFrom(a, b, {b.x, t, b.z}, {a.x, t, a.z}, inside);
    }
    return m;
}

Mesh rocketMesh() {
    Mesh m;
    m.addMaterial(material("rocketFin", 0.85, 0.2, 0.15));
    m.addMaterial(material("rocketBody", 1, 1, 1, kRocketTextureName));
    m.beginObject("rocket");
    // Nose toward +z; an octagonal body, a cone and four fins at the tail.
    const int sides = 8;
    const double r = 0.55, tail = -3.0, shoulder = 2.6, nose = 4.2;
    m.useMaterial("rocketBody");
    for (int i = 0; i < sides; ++i) {
        const double a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
        const V3 p0{r * std::cos(a0), r * std::sin(a0), 0}, p1{r * std::cos(a1), r * std::sin(a1), 0};
        const double u0 = static_cast<double>(i) / sides, u1 = static_cast<double>(i + 1) / sides;
        const V2 uv[4] = {{u0, 1}, {u1, 1}, {u1, 0}, {u0, 0}};
        const V3 mid{(p0.x + p1.x) * 0.5, (p0.y + p1.y) * 0.5, 0};
        m.quadAwayFrom({p0.x, p0.y, tail}, {p1.x, p1.y, tail}, {p1.x, p1.y, shoulder}, {p0.x, p0.y, shoulder},
                       {0, 0, (tail + shoulder) * 0.5}, uv);
        m.triAwayFrom({p0.x, p0.y, shoulder}, {p1.x, p1.y, shoulder}, {0, 0, nose}, {0, 0, shoulder});
        m.triAwayFrom({p0.x, p0.y, tail}, {p1.x, p1.y, tail}, {0, 0, tail}, {mid.x, mid.y, tail + 1});
    }
    m.useMaterial("rocketFin");
    const double span = 1.4, w = 0.08;
    m.box({-w, r * 0.5, tail}, {w, span, tail + 1.6});
    m.box({-w, -span, tail}, {w, -r * 0.5, tail + 1.6});
    m.box({r * 0.5, -w, tail}, {span, w, tail + 1.6});
    m.box({-span, -w, tail}, {-r * 0.5, w, tail + 1.6});
    return m;
}

Mesh mineMesh() {
    Mesh m;
    m.addMaterial(material("mineSpike", 0.75, 0.75, 0.8));
    m.addMaterial(material("mineShell", 1, 1, 1, kMineTextureName));
    m.beginObject("mine");
    // A squat disc on the road with spikes round its rim and one on top.
    const int sides = 12;
    const double r = 3.0, h = 1.6;
    const V3 inside{0, h * 0.5, 0};
    for (int i = 0; i < sides; ++i) {
        const double a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
        const V3 p0{r * std::cos(a0), 0, r * std::sin(a0)}, p1{r * std::cos(a1), 0, r * std::sin(a1)};
        m.useMaterial("mineShell");
        // The top as slim quads (the centre split in two) so it carries the texture.
        const V2 uv[4] = {{0.5, 0.5}, {0.5 + 0.5 * std::cos(a0), 0.5 + 0.5 * std::sin(a0)},
                          {0.5 + 0.5 * std::cos(a1), 0.5 + 0.5 * std::sin(a1)}, {0.5, 0.5}};
        const double k = 0.02;
        m.quadAwayFrom({k * p0.x, h, k * p0.z}, {p0.x, h, p0.z}, {p1.x, h, p1.z}, {k * p1.x, h, k * p1.z}, inside, uv);
        m.useMaterial("mineSpike");
        m.quadAwayFrom(p0, p1, {p1.x, h, p1.z}, {p0.x, h, p0.z}, inside);
        m.triAwayFrom({0, 0, 0}, p0, p1, inside);
        if (i % 2 == 0) {
            // A spike: a three-sided point out of the rim.
            const double a = (a0 + a1) * 0.5, s = 0.5;
            const V3 base{r * std::cos(a), h * 0.5, r * std::sin(a)};
            const V3 tip{(r + 1.6) * std::cos(a), h * 0.5, (r + 1.6) * std::sin(a)};
            const V3 side{-std::sin(a) * s, 0, std::cos(a) * s};
            const V3 b0 = base + side, b1 = base - side, b2{base.x, base.y + s, base.z}, b3{base.x, base.y - s, base.z};
            m.triAwayFrom(b0, b2, tip, base);
            m.triAwayFrom(b2, b1, tip, base);
            m.triAwayFrom(b1, b3, tip, base);
            m.triAwayFrom(b3, b0, tip, base);
        }
    }
    m.useMaterial("mineSpike");
    const double s = 0.4;
    m.triAwayFrom({-s, h, -s}, {s, h, -s}, {0, h + 1.2, 0}, {0, h, 0});
    m.triAwayFrom({s, h, -s}, {s, h, s}, {0, h + 1.2, 0}, {0, h, 0});
    m.triAwayFrom({s, h, s}, {-s, h, s}, {0, h + 1.2, 0}, {0, h, 0});
    m.triAwayFrom({-s, h, s}, {-s, h, -s}, {0, h + 1.2, 0}, {0, h, 0});
    return m;
}
