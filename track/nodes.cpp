// Node generation from the control points, mesh bending, and the editor's
// operations on the control points.
#include <cmath>

#include "app/display.h"
#include "maths/vecmath.h"
#include "track/track.h"

namespace {

// Held to 0 to kSegmentSlots, so the loops below stay inside the tables whatever segmentCount
// holds.
int generatedSegments() { return segmentCount < 0 ? 0 : (segmentCount > kSegmentSlots ? kSegmentSlots : segmentCount); }

float single(double v) { return static_cast<float>(v); }

Vec3f add(const Vec3f& a, const Vec3f& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3f sub(const Vec3f& a, const Vec3f& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3f scaled(const Vec3f& a, double k) { return {single(a.x * k), single(a.y * k), single(a.z * k)}; }
double squaredLength(const Vec3f& a) { return double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z; }
float lengthOf(const Vec3f& a) { return single(std::sqrt(squaredLength(a))); }
bool finite(const Vec3f& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// v / (|v| x 10): length 0.1. A null vector has no direction: false, v untouched.
bool toTenthLength(Vec3f& v) {
    // (3, 0, 4) has length 5, so d is 50 and the result is (0.06, 0, 0.08).
    float len = lengthOf(v);
    // Written as a negation so that a NaN length is refused along with zero.
    if (!(len > 0) || !std::isfinite(len)) return false;
    double d = double(len) * 10.0;
    v = {single(v.x / d), single(v.y / d), single(v.z / d)};
    return true;
}

// The smoothed vector, or when the neighbours cancel out, the node's own one.
void smoothToTenth(Vec3f& own, const Vec3f& next, const Vec3f& prev, const Vec3f& lastResort) {
    // The own vector counts as one of the three equal shares. It is replaced only once the average
    // has a usable direction; otherwise it is itself brought to length 0.1, and lastResort serves
    // when that fails too.
    Vec3f v{single((double(next.x) + own.x + prev.x) / 3.0), single((double(next.y) + own.y + prev.y) / 3.0),
            single((double(next.z) + own.z + prev.z) / 3.0)};
    if (toTenthLength(v)) {
        own = v;
    } else if (!toTenthLength(own)) {
        own = lastResort;
    }
}

// The forward vector a frame is built from. Two coinciding nodes give a null
// forward; borrow the nearest non-null one along the loop, so the frame stays
// defined. Ordinary tracks never take this path.
Vec3f usableForward(int n, int count, int step) {
    // The search begins at node n itself; step 1 looks ahead and step -1 looks back. Looking back
    // makes the index negative, hence the second modulo: with 512 nodes, -1 becomes 511.
    for (int i = 0; i < count; ++i) {
        const Vec3f& f = trackNodes[((n + step * i) % count + count) % count].forward;
        if (squaredLength(f) > 0) return f;
    }
    // Every generated node lies on the same spot; any fixed direction will do to keep the
    // divisions by its length defined.
    return {0.0f, 0.0f, -1.0f};
}

}  // namespace

// Derives position, forward, up, side and bank of the generated nodes from the control points
// alone, so it has to run again after a control point moves. Style names and indexes are left as
// they are. The steps build on each other: forwards need all shifted positions, and frames need
// the forwards on both sides of a node.
void buildTrackNodes() {
    const int segs = generatedSegments();
    const int count = segs * kNodesPerSegment;
    if (count == 0) return;

    // 1. Sample the quadratic curve of each segment.
    int n = 0;
    for (int s = 0; s < segs; ++s) {
        // The track is a closed loop: segment 0 takes the last control point as its predecessor,
        // and the last segment takes point 0 as its successor.
        const Vec3f& kp = trackSegments[(s + segs - 1) % segs].position;
        const Vec3f& ks = trackSegments[s].position;
        const Vec3f& kq = trackSegments[(s + 1) % segs].position;
        // The curve runs from the midpoint of kp and ks to the midpoint of ks and kq, with ks
        // pulling it outward. For (0,0), (8,0), (8,8) it starts at (4,0), ends at (8,4) and passes
        // (7,1) at t = 0.5. d2 is the next segment's d1, so neighbouring curves join without a
        // kink.
        Vec3f d1 = scaled(sub(ks, kp), 0.5);
        Vec3f d2 = scaled(sub(kq, ks), 0.5);
        Vec3f a = add(kp, d1);
        for (int k = 0; k < kNodesPerSegment; ++k, ++n) {
            // t stops at 15/16, because t = 1 is the next segment's first sample. The 16 has to
            // agree with kNodesPerSegment.
            double t = k / 16.0;
            Vec3f q1{single(a.x + t * d1.x), single(a.y + t * d1.y), single(a.z + t * d1.z)};
            Vec3f q2{single(ks.x + t * d2.x), single(ks.y + t * d2.y), single(ks.z + t * d2.z)};
            trackNodes[n].position = {single(q1.x + t * (double(q2.x) - q1.x)), single(q1.y + t * (double(q2.y) - q1.y)),
                                      single(q1.z + t * (double(q2.z) - q1.z))};
        }
    }

    // 2. Shift half a step forward, in place: the last node sees the new node 0.
    for (int i = 0; i < count; ++i) {
        const Vec3f& p = trackNodes[i].position;
        const Vec3f& q = trackNodes[(i + 1) % count].position;
        trackNodes[i].position = {single((double(p.x) + q.x) / 2), single((double(p.y) + q.y) / 2),
                                  single((double(p.z) + q.z) / 2)};
    }

    // 3. Forward vectors.
    for (int i = 0; i < count; ++i)
        trackNodes[i].forward = sub(trackNodes[(i + 1) % count].position, trackNodes[i].position);

    // 4. Frame and bank.
    const double quarter = 90.0 * static_cast<double>(kDegToRad);
    for (int i = 0; i < count; ++i) {
        TrackNode& node = trackNodes[i];
        const Vec3f p = node.position;
        // fw leaves the node and g arrives at it; g is searched backwards so that it stays on the
        // arriving side when nodes coincide.
        const Vec3f fw = usableForward(i, count, 1);
        const Vec3f g = usableForward((i + count - 1) % count, count, -1);

        // f is fw at length 0.1, so r is about 0.1 and becomes the length of the side vector.
        float lenF = lengthOf(fw);
        double k = double(lenF) * 10.0;
        Vec3f f{single(fw.x / k), single(fw.y / k), single(fw.z / k)};
        float r = lengthOf(f);
        double yaw = std::atan2(double(f.z), double(f.x));

        double dot = double(g.x) * fw.x + double(g.y) * fw.y + double(g.z) * fw.z;
        // The minus sign makes acos give pi less the bend, which the next subtraction undoes: a
        // straight run has cosine -1 and turn about 0, a right angle has cosine 0 and turn about
        // pi/2.
        double cosine = -dot / std::sqrt(squaredLength(g) * squaredLength(fw));
        // Rounding can carry a straight run's argument just past -1 or 1.
        if (cosine > 1.0) cosine = 1.0;
        if (cosine < -1.0) cosine = -1.0;
        double turn = kGamePi - std::acos(cosine);
        // acos cannot tell left from right; the cross product in the x-z plane can. Going from -z
        // towards +x gives sign 1. Without a bend in that plane the sign is 0 and the node gets no
        // bank.
        double cross = double(g.x) * fw.z - double(g.z) * fw.x;
        int sign = cross > 0 ? 1 : (cross < 0 ? -1 : 0);

        // A roll of 90 degrees leaves side level, at a right angle to the heading: forward along
        // -z gives side (0.1, 0, 0). A 5 degree turn with sign 1 makes roll 100 degrees and side.y
        // about -0.017, so the road leans into the bend.
        double roll = 2.0 * turn * sign + quarter;
        double heading = quarter + yaw;
        node.side = {single(std::sin(roll) * r * std::cos(heading)), single(std::cos(roll) * r),
                     single(std::sin(roll) * r * std::sin(heading))};
        // In degrees, and 1.5 times the tilt used for side: the same 5 degree turn gives a bank of
        // 15.
        node.bank = single(2.0 * turn * sign * 180.0 / kGamePi * 1.5);

        Vec3f normal = faceNormal(p, add(p, fw), add(p, node.side));
        if (!finite(normal)) {
            // The points are too close to tell apart at this position; use the vectors.
            Vec3f origin{};
            normal = faceNormal(origin, fw, node.side);
        }
        // The tenth of side tips up slightly towards it. Its length is settled only in step 6.
        node.up = {-normal.x + single(node.side.x / 10.0), -normal.y + single(node.side.y / 10.0),
                   -normal.z + single(node.side.z / 10.0)};
    }

    // 5. Smooth the bank, three rounds, in place.
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < count; ++i)
            trackNodes[i].bank = single((double(trackNodes[(i + 1) % count].bank) + trackNodes[i].bank +
                                         trackNodes[(i + count - 1) % count].bank) /
                                        3.0);

    // 6. Smooth the frame, three rounds, up then side, back to length 0.1.
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < count; ++i) {
            TrackNode& node = trackNodes[i];
            const TrackNode& next = trackNodes[(i + 1) % count];
            const TrackNode& prev = trackNodes[(i + count - 1) % count];
            // In place, so prev has already been smoothed in this round while next has not, except
            // where the loop wraps. Up and side are smoothed apart and need not stay exactly
            // perpendicular; their last resorts are different axes, so the two do not fall
            // together.
            smoothToTenth(node.up, next.up, prev.up, Vec3f{0.0f, 0.1f, 0.0f});
            smoothToTenth(node.side, next.side, prev.side, Vec3f{0.1f, 0.0f, 0.0f});
        }
}

// nextNode wraps, so the last node's piece closes the loop. The node number itself is not checked.
Vec3f bendPoint(int node, const Vec3f& meshPoint) {
    return bendPoint(trackNodes[node], trackNodes[nextNode(node)], meshPoint);
}

Vec3f bendPoint(const TrackNode& a, const TrackNode& b, const Vec3f& meshPoint) {
    // Mesh x and y are laid along side and up; with those at length 0.1, one mesh unit is 0.002
    // track units. Mesh z from 0 to -10 runs from node a to node b: z = -5 gives t = 0.5. At t = 1
    // the point depends on b alone and matches the next piece's point at z = 0, so pieces meet. t
    // is not clamped, and points outside that range continue along the same line.
    const double sx = 0.02 * meshPoint.x, sy = 0.02 * meshPoint.y;
    const double t = -0.1 * meshPoint.z;
    double ax = a.position.x + sx * a.side.x + sy * a.up.x;
    double ay = a.position.y + sx * a.side.y + sy * a.up.y;
    double az = a.position.z + sx * a.side.z + sy * a.up.z;
    double bx = b.position.x + sx * b.side.x + sy * b.up.x;
    double by = b.position.y + sx * b.side.y + sy * b.up.y;
    double bz = b.position.z + sx * b.side.z + sy * b.up.z;
    return {single(ax + t * (bx - ax)), single(ay + t * (by - ay)), single(az + t * (bz - az))};
}

namespace {
Vec3f controlCentroid() {
    const int segs = generatedSegments();
    double sx = 0, sy = 0, sz = 0;
    for (int i = 0; i < segs; ++i) {
        sx += trackSegments[i].position.x;
        sy += trackSegments[i].position.y;
        sz += trackSegments[i].position.z;
    }
    if (segs == 0) return {};
    return {single(sx / segs), single(sy / segs), single(sz / segs)};
}

void scaleAboutCentroid(bool grow) {
    // Taken once before the loop; a centre recomputed from half-moved points would drift.
    const Vec3f m = controlCentroid();
    for (int i = 0; i < generatedSegments(); ++i) {
        Vec3f& v = trackSegments[i].position;
        if (grow)
            v = {single(m.x + (double(v.x) - m.x) * 1.05), single(m.y + (double(v.y) - m.y) * 1.05),
                 single(m.z + (double(v.z) - m.z) * 1.05)};
        else
            v = {single(m.x + (double(v.x) - m.x) / 1.05), single(m.y + (double(v.y) - m.y) / 1.05),
                 single(m.z + (double(v.z) - m.z) / 1.05)};
    }
}
}  // namespace

void shrinkTrack() { scaleAboutCentroid(false); }
void growTrack() { scaleAboutCentroid(true); }

// Only control points change here, as in the scaling; the nodes follow at the next
// buildTrackNodes. The averaging is in place, so point 1 already sees the new point 0, and the
// last point sees it too.
void smoothTrack() {
    const int segs = generatedSegments();
    for (int i = 0; i < segs; ++i) {
        const Vec3f& next = trackSegments[(i + 1) % segs].position;
        const Vec3f& prev = trackSegments[(i + segs - 1) % segs].position;
        Vec3f& v = trackSegments[i].position;
        v = {single((double(next.x) + v.x + prev.x) / 3.0), single((double(next.y) + v.y + prev.y) / 3.0),
             single((double(next.z) + v.z + prev.z) / 3.0)};
    }
}
