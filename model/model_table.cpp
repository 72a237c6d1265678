#include <cmath>

#include "model/model.h"

ModelTable modelTable;

namespace {
Model* modelAt(int model) {
    if (!modelTable.has(model)) return nullptr;
    return &modelTable.models[static_cast<size_t>(model)];
}
}  // namespace

void centreModel(int model) {
    Model* m = modelAt(model);
    if (!m || m->vertices.empty()) return;
    // Running sums stay in single precision on purpose: the mean must match
    // what the float accumulation gives, not an exact one.
    float sx = 0, sy = 0, sz = 0;
    for (const Vec3f& v : m->vertices) {
        sx += v.x;
        sy += v.y;
        sz += v.z;
    }
    const float n = static_cast<float>(m->vertices.size());
    const float mx = sx / n, my = sy / n, mz = sz / n;
    for (Vec3f& v : m->vertices) {
        v.x -= mx;
        v.y -= my;
        v.z -= mz;
    }
}

void scaleModel(int model, float factor) {
    Model* m = modelAt(model);
    if (!m) return;
    for (Vec3f& v : m->vertices) {
        v.x = static_cast<float>(static_cast<double>(factor) * v.x);
        v.y = static_cast<float>(static_cast<double>(factor) * v.y);
        v.z = static_cast<float>(static_cast<double>(factor) * v.z);
    }
}

void normaliseModel(int model) {
    Model* m = modelAt(model);
    if (!m) return;
    float r = 0;
    for (const Vec3f& v : m->vertices) {
        const long double x = v.x, y = v.y, z = v.z;
        const float d = static_cast<float>(std::sqrt(x * x + y * y + z * z));
        if (d > r) r = d;
    }
    // Everything at the origin (or no vertices): no scale to speak of.
    if (!(r > 0) || !std::isfinite(r)) return;
    scaleModel(model, static_cast<float>(1.0 / r));
}

void freeAllModels() {
    // Swapping with empty vectors really gives the storage back.
    std::vector<Model>().swap(modelTable.models);
}
