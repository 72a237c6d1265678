/*
 * Pushes a ship away from walls and finds the height at which its hover rays meet the track. For
 * the five nodes around the ship, collideWithTrack bends the style's collision mesh into a scratch
 * model, then tests each usable face against one fixed point for the push and against the active
 * probes' rays for height. Nodes of the same style share one scratch model, so a bent mesh holds
 * only until the next fit. The single-polygon functions run the same tests on a face the caller
 * supplies.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/display.h"
#include "maths/vecmath.h"
#include "ship/ship.h"
#include "track/track.h"

namespace {

constexpr int kWrap = kNodeSlots;

bool validModel(const ModelTable& models, int index) {
    return index >= 0 && index < static_cast<int>(models.models.size());
}

// The style whose collision meshes serve node n, or null for a broken table.
const SegmentStyle* styleOf(const TrackView& track, int node) {
    if (node < 0 || node >= kNodeSlots || !track.nodes || !track.styles || !track.models) return nullptr;
    const int index = track.nodes[node].styleIndex;
    if (index < 0 || index >= static_cast<int>(track.styles->size())) return nullptr;
    const SegmentStyle& style = (*track.styles)[index];
    if (!validModel(*track.models, style.clipModel) || !validModel(*track.models, style.clipScratchModel))
        return nullptr;
    return &style;
}

// Below this sine between the first two edges the corners are taken as one
// line: such a face has no plane to push from or to land on.
constexpr double kDegenerateSine = 1e-6;

// The first three corners define the plane; a fourth is not checked against it. The normal may be
// used only when this returns true.
bool faceHasPlane(const ClipPolygon& polygon, Vec3f& normal) {
    if (polygon.cornerCount < 3 || polygon.cornerCount > 4) return false;
    const Vec3f& p1 = polygon.corner[0];
    const Vec3f& p2 = polygon.corner[1];
    const Vec3f& p3 = polygon.corner[2];
    const double ux = static_cast<double>(p2.x) - p1.x, uy = static_cast<double>(p2.y) - p1.y,
                 uz = static_cast<double>(p2.z) - p1.z;
    const double vx = static_cast<double>(p3.x) - p1.x, vy = static_cast<double>(p3.y) - p1.y,
                 vz = static_cast<double>(p3.z) - p1.z;
    const double lu = std::sqrt(ux * ux + uy * uy + uz * uz);
    const double lv = std::sqrt(vx * vx + vy * vy + vz * vz);
    // Written as negated comparisons so that NaN fails as well as zero length.
    if (!(lu > 0.0) || !(lv > 0.0) || !std::isfinite(lu) || !std::isfinite(lv)) return false;
    const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    // Cross product length over both edge lengths is the sine between them: edges (1,0,0) and
    // (0,1,0) give 1, while (1,0,0) and (2,0,0) give 0 and are refused.
    if (!(std::sqrt(cx * cx + cy * cy + cz * cz) / (lu * lv) > kDegenerateSine)) return false;
    normal = faceNormal(p1, p2, p3);
    return std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z);
}

// A null transform takes the vertices as they are. On false the polygon may be partly filled and
// must not be used.
inline bool cornersOf(const Model& mesh, const Face& face, int vertexCount, ClipPolygon& polygon,
                      const double* transform) {
    if (face.cornerCount < 3 || face.cornerCount > 4) return false;
    polygon.cornerCount = face.cornerCount;
    for (int c = 0; c < face.cornerCount; ++c) {
        const int vi = face.vertexIndex[c];
        if (vi < 0 || vi >= vertexCount) return false;
        polygon.corner[c] = transform ? transformPoint(transform, mesh.vertices[vi]) : mesh.vertices[vi];
    }
    return true;
}

bool isZero(const Vec3f& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// A straight angle, as angleBetween gives it for opposite vectors.
const float kStraightAngle = static_cast<float>(std::acos(-1.0) * 180.0 / kGamePi);

}  // namespace

// Bends node n's collision mesh into the style's scratch model; each used
// vertex once, however many faces share it.
void fitClipMesh(const TrackView& track, int node) {
    const SegmentStyle* style = styleOf(track, node);
    if (!style) return;
    const Model& clip = track.models->models[style->clipModel];
    Model& scratch = track.models->models[style->clipScratchModel];
    const TrackNode& here = track.nodes[node];
    // The last node bends toward node 0, which closes the loop.
    const int after = node + 1 >= track.nodeCount || node + 1 >= kNodeSlots ? 0 : node + 1;
    const TrackNode& next = track.nodes[after];
    // Indices past the shorter of the two vertex lists are skipped, so neither list is overrun.
    const int limit = static_cast<int>(clip.vertices.size() < scratch.vertices.size() ? clip.vertices.size()
                                                                                       : scratch.vertices.size());
    // A vertex is done when its stamp equals the current generation. Raising the generation
    // invalidates all old stamps at once, without clearing the table on each call.
    static std::vector<uint32_t> stamp;
    static uint32_t generation = 0;
    if (stamp.size() < static_cast<size_t>(limit)) stamp.resize(static_cast<size_t>(limit), 0);
    // After the counter wraps to 0 old stamps could match again, so they are cleared and counting
    // restarts at 1, leaving 0 to mean never stamped.
    if (++generation == 0) {
        std::fill(stamp.begin(), stamp.end(), 0);
        generation = 1;
    }
    for (const ModelObject& object : clip.objects) {
        for (const Face& face : object.faces) {
            for (int c = 0; c < face.cornerCount && c < 4; ++c) {
                const int vi = face.vertexIndex[c];
                if (vi < 0 || vi >= limit || stamp[vi] == generation) continue;
                stamp[vi] = generation;
                // Reads the unbent source rather than the scratch mesh, so bends do not add up
                // from call to call.
                scratch.vertices[vi] = bendPoint(here, next, clip.vertices[vi]);
            }
        }
    }
}

namespace {

bool pushFromPlane(ShipState& s, const ClipPolygon& polygon, const Vec3f& n, const Vec3f& point, double tf) {
    // A point on the plane or on its positive side is left alone. The face's outline is not tested
    // here, just its plane.
    if (planeSide(polygon.corner[0], n, point) >= 0) return false;
    s.position.x = static_cast<float>(s.position.x + n.x * tf * 0.00002);
    s.position.y = static_cast<float>(s.position.y + n.y * tf * 0.00002);
    s.position.z = static_cast<float>(s.position.z + n.z * tf * 0.00002);
    // The kick follows the normal and grows with speed: at speed 100 the velocity gains 0.8 times
    // the normal.
    s.velocity.x = static_cast<float>(s.velocity.x + n.x * static_cast<double>(s.speed) * 0.008);
    s.velocity.y = static_cast<float>(s.velocity.y + n.y * static_cast<double>(s.speed) * 0.008);
    s.velocity.z = static_cast<float>(s.velocity.z + n.z * static_cast<double>(s.speed) * 0.008);
    // Drag from the contact, applied after the kick and so to the kick too. An alignment of 1 or
    // -1 at a time factor of 1 takes 5% off the velocity; an alignment of 0 takes nothing.
    const double q = std::fabs(0.05 * s.trackAlignment) * tf;
    s.velocity.x = static_cast<float>(s.velocity.x - s.velocity.x * q);
    s.velocity.y = static_cast<float>(s.velocity.y - s.velocity.y * q);
    s.velocity.z = static_cast<float>(s.velocity.z - s.velocity.z * q);
    return true;
}


// Where the ray meets the face's plane (clamped to the ray), counted as inside
// when the corners' angles around it sum to a full turn. Points on the outline
// count as inside, so neighbouring faces leave no crack between them.
float heightOnPlane(const ClipPolygon& polygon, const Vec3f& n, const Vec3f& a, const Vec3f& b) {
    const Vec3f& c0 = polygon.corner[0];
    const double wx = static_cast<double>(a.x) - c0.x, wy = static_cast<double>(a.y) - c0.y,
                 wz = static_cast<double>(a.z) - c0.z;
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y,
                 dz = static_cast<double>(b.z) - a.z;
    // Solves for the share t of the way from a to b. For the plane y = 0 with normal (0,1,0), a at
    // height 3 and b at -1, the numerator is -3 and the denominator -4, so t is 0.75 and the
    // height 0.
    const double numerator = -(wx * n.x + wy * n.y + wz * n.z);
    const double denominator = dx * n.x + dy * n.y + dz * n.z;
    double t;
    if (denominator == 0.0) {
        if (numerator == 0.0) return kNoHit;  // the ray lies in the plane
        t = numerator > 0.0 ? 1.0 : 0.0;       // parallel: the clamp picks an end
    } else {
        t = numerator / denominator;
    }
    // A ray that stops short of the plane is tested at its nearer end. Seen from a point off the
    // plane the corners' angles sum to less than a full turn, so a clear miss drops out below.
    if (t < 0.0) t = 0.0;
    if (t > 1.0) t = 1.0;
    const Vec3f h{static_cast<float>(a.x + t * dx), static_cast<float>(a.y + t * dy),
                  static_cast<float>(a.z + t * dz)};
    if (!std::isfinite(h.x) || !std::isfinite(h.y) || !std::isfinite(h.z)) return kNoHit;

    double sum = 0.0;
    const int corners = polygon.cornerCount;
    for (int i = 0; i < corners; ++i) {
        const int j = i + 1 < corners ? i + 1 : 0;
        const Vec3f& ci = polygon.corner[i];
        const Vec3f& cj = polygon.corner[j];
        const Vec3f toJ{cj.x - h.x, cj.y - h.y, cj.z - h.z};
        const Vec3f toI{ci.x - h.x, ci.y - h.y, ci.z - h.z};
        // A zero vector has no direction to measure an angle from, so a corner hit is settled
        // before angleBetween.
        if (isZero(toJ) || isZero(toI)) return h.y;  // exactly on a corner
        float angle = angleBetween(toJ, toI);
        // One angle that is not finite would spoil the whole sum. The cosine's sign tells whether
        // the corners lie on opposite sides of the point, as on an edge, or on the same side.
        if (!std::isfinite(angle)) angle = cosBetween(toJ, toI) < 0.0f ? kStraightAngle : 0.0f;
        sum += angle;
    }
    const double whole = std::floor(sum);
    // Leaves room for rounding on both sides: a sum of 359.6 or 360.3 is a hit, 358.9 is not.
    if (whole == 360.0 || whole == 359.0) return h.y;
    return kNoHit;
}

}  // namespace

bool wallPush(ShipState& ship, const ClipPolygon& polygon, const Vec3f& point, double timeFactor) {
    Vec3f n;
    return faceHasPlane(polygon, n) && pushFromPlane(ship, polygon, n, point, timeFactor);
}

bool facePolygon(const Model& mesh, const Face& face, ClipPolygon& polygon, const double* transform) {
    return cornersOf(mesh, face, static_cast<int>(mesh.vertices.size()), polygon, transform);
}

// A polygon without a usable plane gives kNoHit, the same answer as a ray that misses.
float rayPolygonHeight(const ClipPolygon& polygon, const Vec3f& a, const Vec3f& b) {
    Vec3f n;
    return faceHasPlane(polygon, n) ? heightOnPlane(polygon, n, a, b) : kNoHit;
}

int collideWithTrack(ShipState& ship, ProbeSet& probes, const TrackView& track, double timeFactor) {
    const int m = ship.currentNode;
    const int active = probes.active();
    int pushes = 0;
    for (int k = -2; k <= 2; ++k) {
        int n = m + k;
        // One correction is enough while currentNode is a valid slot, as k moves it by at most 2:
        // from node 0, k = -2 gives kWrap - 2.
        if (n >= kWrap) n -= kWrap;
        if (n < 0) n += kWrap;
        // The fit has to stay next to the tests. Fitting all five nodes first would leave a shared
        // scratch model bent for the last node that used it.
        fitClipMesh(track, n);
        const SegmentStyle* style = styleOf(track, n);
        if (!style) continue;
        const Model& mesh = track.models->models[style->clipScratchModel];
        const int vertexCount = static_cast<int>(mesh.vertices.size());
        for (const ModelObject& object : mesh.objects) {
            for (const Face& face : object.faces) {
                ClipPolygon polygon;
                // This n is the face's normal and hides the node index of the same name.
                Vec3f n;
                if (!cornersOf(mesh, face, vertexCount, polygon, nullptr) || !faceHasPlane(polygon, n)) continue;
                // The push moves the ship but not the probes, so later faces are tested against
                // the same point, and several faces can push in one call.
                if (pushFromPlane(ship, polygon, n, probes.probe[4].rayTop, timeFactor)) ++pushes;
                for (int p = 0; p < active; ++p) {
                    HoverProbe& probe = probes.probe[p];
                    const float height = heightOnPlane(polygon, n, probe.rayTop, probe.rayBottom);
                    // A later face that is hit replaces the height of an earlier one, so node and
                    // face order matter. A probe that meets no face keeps the value it came in
                    // with.
                    if (height != kNoHit) probe.hitHeight = height;
                }
            }
        }
    }
    return pushes;
}
