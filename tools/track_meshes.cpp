// The five segment styles. Each node step of road is a slab whose floor lies at
// y = 0 between the walls at x = -60 and 60; the styles differ in what stands
// along and above it. The race runs towards +z (lower node indices).
#include <string>

#include "tools/meshes.h"

namespace {

constexpr double W = kRoadHalfWidth;
constexpr double Z0 = 0;
constexpr double Z1 = -10;
constexpr double ZM = -5;

MeshMaterial mat(const std::string& name, double r, double g, double b, double ns = 64, double opacity = 1) {
    MeshMaterial m;
    m.name = name;
    m.r = r;
    m.g = g;
    m.b = b;
    m.specular = ns;
    m.opacity = opacity;
    return m;
}

// A floor strip between x0 < x1 at height y, facing up, from za to zb (za > zb).
void floorStrip(Mesh& m, double x0, double x1, double y, double za, double zb) {
    m.quad({x0, y, za}, {x1, y, za}, {x1, y, zb}, {x0, y, zb});
}

// A wall strip in the plane x, from y0 to y1, facing +x (into the road for the left wall) or -x.
void wallStrip(Mesh& m, double x, double y0, double y1, bool facePlusX, double za = Z0, double zb = Z1) {
    if (facePlusX)
        m.quad({x, y0, za}, {x, y0, zb}, {x, y1, zb}, {x, y1, za});
    else
        m.quad({x, y0, za}, {x, y1, za}, {x, y1, zb}, {x, y0, zb});
}

// A bar running the length of the step (no end caps: the next step continues it).
void rail(Mesh& m, double x0, double x1, double y0, double y1, double za = Z0, double zb = Z1) {
    floorStrip(m, x0, x1, y1, za, zb);                                          // top
    m.quad({x0, y0, zb}, {x1, y0, zb}, {x1, y0, za}, {x0, y0, za});            // bottom
    wallStrip(m, x0, y0, y1, false, za, zb);                                    // outer left face
    wallStrip(m, x1, y0, y1, true, za, zb);                                     // outer right face
}

// The road slab common to every style: marked floor, edges and underside.
void roadSlab(Mesh& m, double depth) {
    m.useMaterial("asphalt");
    floorStrip(m, -55, -1.5, 0, Z0, Z1);
    floorStrip(m, 1.5, 55, 0, Z0, Z1);
    floorStrip(m, -1.5, 1.5, 0, ZM, Z1);
    m.useMaterial("shoulder");
    floorStrip(m, -W, -58, 0, Z0, Z1);
    floorStrip(m, 58, W, 0, Z0, Z1);
    m.useMaterial("marking");
    floorStrip(m, -58, -55, 0, Z0, Z1);
    floorStrip(m, 55, 58, 0, Z0, Z1);
    floorStrip(m, -1.5, 1.5, 0, Z0, ZM);
    m.useMaterial("underside");
    m.quad({-W - 8, -depth, Z1}, {W + 8, -depth, Z1}, {W + 8, -depth, Z0}, {-W - 8, -depth, Z0});
    wallStrip(m, -W - 8, -depth, 0, false);
    wallStrip(m, W + 8, -depth, 0, true);
}

void addCommonMaterials(Mesh& m) {
    m.addMaterial(mat("asphalt", 0.24, 0.25, 0.29, 24));
    m.addMaterial(mat("shoulder", 0.16, 0.16, 0.19, 8));
    m.addMaterial(mat("marking", 0.92, 0.92, 0.86, 48));
    m.addMaterial(mat("underside", 0.30, 0.31, 0.36, 16));
}

// A solid kerb block on each side: inner face at the wall line, top at height h.
void kerbs(Mesh& m, double h, double outer, const char* materialA, const char* materialB) {
    for (int half = 0; half < 2; ++half) {
        double za = half == 0 ? Z0 : ZM, zb = half == 0 ? ZM : Z1;
        m.useMaterial(half == 0 ? materialA : materialB);
        // Left kerb: inner face x = -W facing +x, top, outer face.
        wallStrip(m, -W, 0, h, true, za, zb);
        floorStrip(m, -W - outer, -W, h, za, zb);
        wallStrip(m, -W - outer, 0, h, false, za, zb);
        // Right kerb.
        wallStrip(m, W, 0, h, false, za, zb);
        floorStrip(m, W, W + outer, h, za, zb);
        wallStrip(m, W + outer, 0, h, true, za, zb);
    }
}

Mesh plainRoad() {
    Mesh m;
    addCommonMaterials(m);
    m.addMaterial(mat("kerbRed", 0.85, 0.12, 0.10, 32));
    m.addMaterial(mat("kerbWhite", 0.92, 0.92, 0.92, 32));
    m.beginObject("road");
    roadSlab(m, 8);
    m.beginObject("kerbs");
    kerbs(m, 4, 8, "kerbRed", "kerbWhite");
    return m;
}

Mesh barrierRoad() {
    Mesh m;
    addCommonMaterials(m);
    m.addMaterial(mat("concrete", 0.62, 0.62, 0.66, 16));
    m.addMaterial(mat("steel", 0.75, 0.78, 0.84, 200));
    m.addMaterial(mat("glass", 0.35, 0.75, 1.0, 300, 0.4));
    m.beginObject("road");
    roadSlab(m, 8);
    m.beginObject("barrier");
    kerbs(m, 4, 8, "concrete", "concrete");
    // Posts and a top rail.
    m.useMaterial("steel");
    for (double x : {-W - 5, W + 2}) {
        m.box({x, 4, -1.0}, {x + 3, 16, 1.0});
        rail(m, x, x + 3, 16, 18);
    }
    // Glass panels between kerb and rail, seen from both sides.
    m.useMaterial("glass");
    for (double x : {-W - 3.5, W + 3.5}) m.twoSidedQuad({x, 4, Z0}, {x, 4, Z1}, {x, 16, Z1}, {x, 16, Z0});
    return m;
}

Mesh lightStripRoad() {
    Mesh m;
    addCommonMaterials(m);
    m.addMaterial(mat("wallDark", 0.18, 0.19, 0.24, 32));
    m.addMaterial(mat("lightCyan", 0.55, 1.0, 1.0, 600));
    m.addMaterial(mat("lightAmber", 1.0, 0.8, 0.3, 600));
    m.addMaterial(mat("archFrame", 0.32, 0.34, 0.42, 120));
    m.beginObject("road");
    roadSlab(m, 8);
    m.beginObject("walls");
    kerbs(m, 6, 6, "wallDark", "wallDark");
    // Glowing strips along the wall tops.
    m.useMaterial("lightCyan");
    rail(m, -W - 5, -W - 1, 6, 7.5);
    rail(m, W + 1, W + 5, 6, 7.5);
    // A slender gantry over the road in the middle of every step: close
    // together they read as a ribbed tunnel, so they are kept thin.
    m.beginObject("arch");
    m.useMaterial("archFrame");
    for (double x : {-W - 5, W + 3}) m.box({x, 6, -5.3}, {x + 2, 52, -4.7});
    m.box({-W - 5, 52, -5.3}, {W + 5, 54, -4.7});
    m.useMaterial("lightAmber");
    m.quad({-W, 51.9, -4.8}, {-W, 51.9, -5.2}, {W, 51.9, -5.2}, {W, 51.9, -4.8});
    return m;
}

Mesh boostPadRoad() {
    Mesh m;
    addCommonMaterials(m);
    m.addMaterial(mat("hazardYellow", 0.95, 0.78, 0.05, 48));
    m.addMaterial(mat("hazardBlack", 0.08, 0.08, 0.08, 48));
    m.addMaterial(mat("padGlow", 1.0, 0.45, 0.05, 400));
    m.addMaterial(mat("padBase", 0.35, 0.12, 0.05, 64));
    m.beginObject("road");
    roadSlab(m, 8);
    m.beginObject("kerbs");
    kerbs(m, 4, 8, "hazardYellow", "hazardBlack");
    // Chevrons pointing the way of the race (+z), raised just above the floor.
    m.beginObject("pad");
    const double y = 0.4;
    m.useMaterial("padBase");
    floorStrip(m, -40, -4, 0.2, Z0 - 0.5, Z1 + 0.5);
    floorStrip(m, 4, 40, 0.2, Z0 - 0.5, Z1 + 0.5);
    m.useMaterial("padGlow");
    for (double cx : {-22.0, 22.0}) {
        // Two arms of a chevron whose point lies at larger z.
        V3 tip{cx, y, -2.0}, tipBack{cx, y, -5.0};
        V3 left{cx - 14, y, -6.5}, leftBack{cx - 14, y, -9.5};
        V3 right{cx + 14, y, -6.5}, rightBack{cx + 14, y, -9.5};
        m.quad(left, tip, tipBack, leftBack);
        m.quad(tip, right, rightBack, tipBack);
    }
    return m;
}

Mesh bridgeDeckRoad() {
    Mesh m;
    addCommonMaterials(m);
    m.addMaterial(mat("deckSide", 0.55, 0.52, 0.48, 16));
    m.addMaterial(mat("girder", 0.45, 0.20, 0.14, 64));
    m.addMaterial(mat("railing", 0.85, 0.85, 0.90, 180));
    m.addMaterial(mat("pier", 0.58, 0.57, 0.55, 8));
    m.beginObject("deck");
    roadSlab(m, 16);
    m.useMaterial("deckSide");
    // Kerb upstands so the walls read as the deck's edge.
    kerbs(m, 3, 8, "deckSide", "deckSide");
    m.beginObject("girders");
    m.useMaterial("girder");
    for (double x : {-40.0, -3.0, 34.0}) rail(m, x, x + 6, -30, -16);
    m.beginObject("railing");
    m.useMaterial("railing");
    for (double x : {-W - 6, W + 4}) {
        m.box({x, 3, -0.6}, {x + 2, 12, 0.6});
        m.box({x, 3, -5.6}, {x + 2, 12, -4.4});
        rail(m, x, x + 2, 12, 13.5);
        rail(m, x, x + 2, 7.5, 8.5);
    }
    // One slender pier under every step, down to well below the lowest road.
    m.beginObject("pier");
    m.useMaterial("pier");
    m.box({-6, -400, -6.5}, {6, -30, -3.5});
    m.box({-30, -36, -6.0}, {30, -30, -4.0});
    return m;
}

}  // namespace

Mesh styleVisibleMesh(int style) {
    switch (style) {
        case 2: return barrierRoad();
        case 3: return lightStripRoad();
        case 4: return boostPadRoad();
        case 5: return bridgeDeckRoad();
        default: return plainRoad();
    }
}

Mesh styleClipMesh(int) {
    // Only faces whose front half-space holds the whole channel: every face plane
    // pushes the ship when it gets behind it, however far from the face. The
    // walls stand at the kerbs' inner faces, where every style's barrier
    // begins, and reach far above a flying ship: solid walls hold ships there.
    Mesh m;
    m.addMaterial(mat("asphalt", 0.24, 0.25, 0.29, 24));
    m.beginObject("clip");
    floorStrip(m, -W, W, 0, Z0, Z1);
    wallStrip(m, -W, 0, 20, true);
    wallStrip(m, W, 0, 20, false);
    return m;
}
