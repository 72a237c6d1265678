// Feeds arbitrary faces and rays to the collision tests: a face either gives a
// finite height or none, and a push never leaves a finite ship non-finite
// unless the face itself was out of range of a single.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/frameclock.h"
#include "ship/ship.h"

namespace {

bool finite(const Vec3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One corner-count byte, then 4 corners and a ray: 6 points of 3 floats.
    constexpr size_t kPoints = 6;
    if (size < 1 + kPoints * 3 * sizeof(float)) return 0;
    ClipPolygon polygon;
    polygon.cornerCount = 3 + (data[0] & 1);
    Vec3f points[kPoints];
    std::memcpy(points, data + 1, sizeof points);
    for (int c = 0; c < 4; ++c) polygon.corner[c] = points[c];
    const Vec3f a = points[4], b = points[5];

    bool small = true;  // every value well inside the range of a single
    for (const Vec3f& p : points)
        if (!finite(p) || std::fabs(p.x) > 1e6f || std::fabs(p.y) > 1e6f || std::fabs(p.z) > 1e6f) small = false;

    const float h = rayPolygonHeight(polygon, a, b);
    if (std::isnan(h)) std::abort();
    if (small && h != kNoHit && !std::isfinite(h)) std::abort();

    shipState = ShipState();
    shipState.speed = 0.01f;
    shipState.velocity = Vec3f{0.01f, 0, 0};
    shipState.trackAlignment = 1.0f;
    frameClock.timeFactor = 1.0;
    wallPush(polygon, a);
    if (small && !(finite(shipState.position) && finite(shipState.velocity))) std::abort();
    return 0;
}
