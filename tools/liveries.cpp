#include "tools/liveries.h"

// Numbers other than the player's 7, colours far apart on the track's grey.
const Livery kRivalLiveries[kRivalLiveryCount] = {
    {{0.95, 0.45, 0.08}, {0.25, 0.1, 0.05}, "1"},  // orange
    {{0.15, 0.68, 0.25}, {0.95, 0.9, 0.2}, "2"},   // green
    {{0.95, 0.82, 0.12}, {0.1, 0.1, 0.12}, "3"},   // yellow
    {{0.50, 0.22, 0.78}, {0.95, 0.75, 0.2}, "4"},  // violet
    {{0.10, 0.70, 0.80}, {0.05, 0.2, 0.45}, "5"},  // cyan
    {{0.20, 0.20, 0.23}, {0.95, 0.7, 0.15}, "6"},  // graphite and gold
    {{0.90, 0.25, 0.50}, {0.98, 0.95, 0.95}, "8"}, // rose
};

std::string liveryName(int n) { return "livery" + std::to_string(n); }

Mesh liveryMaterials(const Mesh& ship, int n) {
    const Livery& livery = kRivalLiveries[n - 1];
    Mesh out;
    for (MeshMaterial m : ship.materials()) {
        if (!m.texture.empty()) m.texture = liveryName(n) + ".png";
        if (m.name == "trim") m.r = livery.accent[0], m.g = livery.accent[1], m.b = livery.accent[2];
        out.addMaterial(m);
    }
    return out;
}
