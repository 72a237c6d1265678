#include "ship/walls.h"

#include <algorithm>
#include <cmath>

#include "maths/vecmath.h"

namespace {

// A face's triangle in world space, with its unit normal (the road's side).
struct WallTriangle {
    double c[3][3];
    double n[3];
};

// Upright enough to be a wall: at most 45 degrees from the vertical. Floors
// and banked floors are far flatter than that, walls in bends far steeper.
constexpr double kUprightShare = 0.5;
// Points this close outside a triangle still meet it: neighbouring steps'
// walls meet at a kink, and a ship sunk a little below the floor by the
// hover's lag still meets the wall's lowest edge.
constexpr double kOutlineTolerance = 0.004;
// The hover eases toward the floor, so on a climb a ship trails below it (by
// 0.005 on the steepest shipped climbs): a ship or its camera this far below a
// wall's lowest edge still meets the wall.
constexpr double kBelowFloor = 0.015;
// A ship that starts farther than this behind a wall came from the other side
// (an island between two roads, a road it left where nothing held it): it is
// not pulled through. A ship pushed off another toward a wall ends far nearer.
constexpr double kBehindReach = 0.005;
// A held ship ends this little farther out than the gap, so rounding to
// singles never leaves it inside the gap, touching again without moving.
constexpr double kHoldSlack = 1e-5;
// Walls met in one move, one after another, before the ship is stopped where
// it was last held (a bend's outer wall is two or three faces).
constexpr int kHoldPasses = 4;
// The velocity's part along the wall loses this share times the sine of the
// angle of impact; its part into the wall comes back out at this share.
constexpr double kScrapeLoss = 0.2;
constexpr double kBounce = 0.2;

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void cross(const double* a, const double* b, double* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

void minus(const double* a, const double* b, double* out) {
    for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

bool validModel(const ModelTable& models, int index) {
    return index >= 0 && index < static_cast<int>(models.models.size());
}

const Model* clipMeshOf(const TrackView& track, int node) {
    const int style = track.nodes[node].styleIndex;
    if (style < 0 || style >= static_cast<int>(track.styles->size())) return nullptr;
    const int clip = (*track.styles)[static_cast<size_t>(style)].clipModel;
    return validModel(*track.models, clip) ? &track.models->models[static_cast<size_t>(clip)] : nullptr;
}

// The triangle's normal from its corners; false when it has none or is no wall.
bool makeWall(WallTriangle& w) {
    double u[3], v[3], n[3];
    minus(w.c[1], w.c[0], u);
    minus(w.c[2], w.c[0], v);
    cross(u, v, n);
    const double length = std::sqrt(dot(n, n));
    if (!(length > 0.0) || !std::isfinite(length)) return false;
    for (int i = 0; i < 3; ++i) w.n[i] = n[i] / length;
    return w.n[0] * w.n[0] + w.n[2] * w.n[2] >= kUprightShare;
}

// Every wall triangle of the node steps within reach of node, each step's
// collision mesh bent between its node and the next.
template <class Visit>
void forEachWallTriangle(const TrackView& track, int node, int reach, Visit&& visit) {
    if (!track.nodes || !track.styles || !track.models) return;
    const int count = usableNodeCount(track);
    reach = std::max(0, reach);
    const int span = std::min(2 * reach + 1, count);
    for (int i = 0; i < span; ++i) {
        const int n = wrappedNode(node - reach + i, track);
        const Model* mesh = clipMeshOf(track, n);
        if (!mesh) continue;
        const TrackNode& here = track.nodes[n];
        const TrackNode& next = track.nodes[n + 1 >= count ? 0 : n + 1];
        const int vertexCount = static_cast<int>(mesh->vertices.size());
        for (const ModelObject& object : mesh->objects) {
            for (const Face& face : object.faces) {
                if (face.cornerCount < 3 || face.cornerCount > 4) continue;
                double corner[4][3];
                bool usable = true;
                for (int c = 0; c < face.cornerCount && usable; ++c) {
                    const int vi = face.vertexIndex[c];
                    if (vi < 0 || vi >= vertexCount) {
                        usable = false;
                        break;
                    }
                    const Vec3f p = bendPoint(here, next, mesh->vertices[static_cast<size_t>(vi)]);
                    corner[c][0] = p.x, corner[c][1] = p.y, corner[c][2] = p.z;
                }
                if (!usable) continue;
                // A bent quad need not be flat: its two triangles are.
                for (int t = 0; t + 2 < face.cornerCount; ++t) {
                    WallTriangle w;
                    const int pick[3] = {0, t + 1, t + 2};
                    for (int c = 0; c < 3; ++c)
                        for (int k = 0; k < 3; ++k) w.c[c][k] = corner[pick[c]][k];
                    if (makeWall(w)) visit(w);
                }
            }
        }
    }
}

double sideOf(const WallTriangle& w, const double* p) {
    double d[3];
    minus(p, w.c[0], d);
    return dot(d, w.n);
}

// Whether p, moved onto the triangle's plane, lies inside its outline or
// within the tolerance of it.
bool onTriangle(const WallTriangle& w, const double* p) {
    const double s = sideOf(w, p);
    const double q[3] = {p[0] - s * w.n[0], p[1] - s * w.n[1], p[2] - s * w.n[2]};
    for (int i = 0; i < 3; ++i) {
        const double* a = w.c[i];
        const double* b = w.c[(i + 1) % 3];
        double edge[3], inward[3], d[3];
        minus(b, a, edge);
        cross(w.n, edge, inward);
        const double length = std::sqrt(dot(inward, inward));
        if (!(length > 0.0)) return false;
        minus(q, a, d);
        if (dot(d, inward) / length < -kOutlineTolerance) return false;
    }
    return true;
}

// The same for a ship's or a camera's point, which may have sunk below the floor.
bool nearTriangle(const WallTriangle& w, const double* p) {
    const double raised[3] = {p[0], p[1] + kBelowFloor, p[2]};
    return onTriangle(w, p) || onTriangle(w, raised);
}

bool finite3(const double* p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

struct Contact {
    double t = 2.0;
    double point[3] = {0, 0, 0};
    WallTriangle wall;
};

// The velocity meets a wall whose way out along the ground is m (unit).
float meetWall(ShipState& ship, const double* m) {
    const double vx = ship.velocity.x, vz = ship.velocity.z;
    const double into = vx * m[0] + vz * m[2];
    const double speed = std::sqrt(vx * vx + vz * vz);
    if (!(into < 0.0) || !(speed > 0.0)) return 0.0f;
    const double sine = std::min(1.0, -into / speed);
    const double keep = 1.0 - kScrapeLoss * sine;
    const double nx = (vx - into * m[0]) * keep - into * kBounce * m[0];
    const double nz = (vz - into * m[2]) * keep - into * kBounce * m[2];
    ship.velocity.x = static_cast<float>(nx);
    ship.velocity.z = static_cast<float>(nz);
    ship.speed = static_cast<float>(std::sqrt(nx * nx + nz * nz));
    return static_cast<float>(std::sqrt((nx - vx) * (nx - vx) + (nz - vz) * (nz - vz)));
}

}  // namespace

WallTouch holdShipOffWalls(ShipState& ship, const Vec3f& from, const TrackView& track) {
    WallTouch touch;
    // The move as the physics makes it: along the ground, at the ship's height.
    double a[3] = {from.x, ship.position.y, from.z};
    double b[3] = {ship.position.x, ship.position.y, ship.position.z};
    if (!finite3(a) || !finite3(b)) return touch;
    for (int pass = 0;; ++pass) {
        Contact best;
        forEachWallTriangle(track, ship.currentNode, kWallReach, [&](const WallTriangle& w) {
            const double s0 = sideOf(w, a), s1 = sideOf(w, b);
            if (!(s1 < kWallGap) || s0 < -kBehindReach) return;
            const double t = s0 > kWallGap ? (s0 - kWallGap) / (s0 - s1) : 0.0;
            if (!(t < best.t)) return;
            const double q[3] = {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])};
            if (!nearTriangle(w, q)) return;
            best.t = t;
            for (int k = 0; k < 3; ++k) best.point[k] = q[k];
            best.wall = w;
        });
        if (best.t > 1.0) break;
        touch.touched = true;
        if (pass == kHoldPasses) {
            // Still meeting walls: it stays where it was last held.
            for (int k = 0; k < 3; ++k) b[k] = a[k];
            break;
        }
        // Out to the gap along the ground, then on along the wall with the rest of the move.
        const double* n = best.wall.n;
        const double ground = n[0] * n[0] + n[2] * n[2];
        const double lift = (kWallGap + kHoldSlack - sideOf(best.wall, best.point)) / ground;
        const double held[3] = {best.point[0] + lift * n[0], best.point[1], best.point[2] + lift * n[2]};
        const double rest[3] = {b[0] - best.point[0], 0.0, b[2] - best.point[2]};
        const double along = (rest[0] * n[0] + rest[2] * n[2]) / ground;
        const double slide[3] = {rest[0] - along * n[0], 0.0, rest[2] - along * n[2]};
        const double root = std::sqrt(ground);
        const double m[3] = {n[0] / root, 0.0, n[2] / root};
        touch.push = std::max(touch.push, meetWall(ship, m));
        touch.away = {static_cast<float>(m[0]), 0.0f, static_cast<float>(m[2])};
        for (int k = 0; k < 3; ++k) {
            a[k] = held[k];
            b[k] = held[k] + slide[k];
        }
    }
    ship.position.x = static_cast<float>(b[0]);
    ship.position.z = static_cast<float>(b[2]);
    return touch;
}

void turnNoseAlongWall(ShipState& ship, const WallTouch& touch, const TrackView& track, double timeFactor) {
    if (!touch.touched || !(timeFactor > 0.0) || !track.nodes || usableNodeCount(track) <= 0) return;
    // The nose as the physics thrusts along it.
    const double h = degreesToRadians(static_cast<double>(ship.heading) - 90.0);
    const double nx = std::cos(h), nz = std::sin(h);
    const double mx = touch.away.x, mz = touch.away.z;
    const double into = nx * mx + nz * mz;
    if (!(into < 0.0) || !std::isfinite(into)) return;
    const double off = radiansToDegrees(std::asin(std::min(1.0, -into)));  // degrees from the wall's line
    const double vx = ship.velocity.x, vz = ship.velocity.z;
    if (!(off > kNoseKeptIntoWall) || !(std::fabs(vx * mz - vz * mx) < kSlowAlongWall * kShipTopSpeed)) return;
    // Along the wall the way the race runs (a node's forward points back up
    // it), else the way the nose leans.
    const Vec3f& f = track.nodes[wrappedNode(ship.currentNode, track)].forward;
    double tx = -mz, tz = mx;
    const double raceward = -(tx * f.x + tz * f.z);
    const double lean = nx * tz - nz * tx;  // turning the heading up swings the nose toward +t
    const bool plus = raceward != 0.0 ? raceward > 0.0 : lean > 0.0;
    if (!plus) tx = -tx, tz = -tz;
    const double toward = nx * tz - nz * tx;
    if (toward == 0.0 || !std::isfinite(toward)) return;
    const double turn = std::min(off - kNoseKeptIntoWall, kNoseTurnAlongWall * timeFactor);
    ship.heading = static_cast<float>(ship.heading + (toward > 0.0 ? turn : -turn));
}

WallCrossing firstWallCrossing(const TrackView& track, int node, const Vec3f& from, const Vec3f& to, int reach) {
    WallCrossing crossing;
    const double a[3] = {from.x, from.y, from.z};
    const double b[3] = {to.x, to.y, to.z};
    if (!finite3(a) || !finite3(b)) return crossing;
    forEachWallTriangle(track, node, reach, [&](const WallTriangle& w) {
        const double s0 = sideOf(w, a), s1 = sideOf(w, b);
        if ((s0 > 0.0 && s1 > 0.0) || (s0 < 0.0 && s1 < 0.0) || s0 == s1) return;
        const double t = s0 / (s0 - s1);
        if (!(t >= 0.0 && t <= 1.0) || (crossing.crossed && t >= crossing.share)) return;
        const double q[3] = {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])};
        if (!onTriangle(w, q)) return;
        crossing.crossed = true;
        crossing.share = t;
        crossing.point = {static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2])};
        crossing.normal = {static_cast<float>(w.n[0]), static_cast<float>(w.n[1]), static_cast<float>(w.n[2])};
    });
    return crossing;
}

double clearShareOffWalls(const TrackView& track, int node, const Vec3f& from, const Vec3f& to, double gap,
                          int reach) {
    const double a[3] = {from.x, from.y, from.z};
    const double b[3] = {to.x, to.y, to.z};
    if (!finite3(a) || !finite3(b)) return 0.0;
    double share = 1.0;
    forEachWallTriangle(track, node, reach, [&](const WallTriangle& w) {
        const double s0 = sideOf(w, a), s1 = sideOf(w, b);
        // Only walls seen from the road's side; the far end must keep the gap.
        if (s0 < 0.0 || !(s1 < gap)) return;
        const double t = s0 > gap ? (s0 - gap) / (s0 - s1) : 0.0;
        if (!(t < share)) return;
        // Where the line meets the wall itself, for the outline.
        const double meet = s0 > s1 ? std::min(1.0, s0 / (s0 - s1)) : 1.0;
        const double q[3] = {a[0] + meet * (b[0] - a[0]), a[1] + meet * (b[1] - a[1]), a[2] + meet * (b[2] - a[2])};
        if (!nearTriangle(w, q)) return;
        share = t;
    });
    return share;
}
