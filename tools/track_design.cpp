// The circuits: "Brenlo" (the default), "Halden Reach" and "Korrin Knot". Each is
// designed in race order as straights and arcs on the ground plane; 32 control
// points are laid along them and stored in reverse, because the race runs
// towards lower node indices. The game's own node generator and track writer
// turn them into data\tracks\<n>.trk, and data\tracks\names.txt names them.
#include "tools/track_design.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/paths.h"
#include "model/model.h"
#include "tools/geom.h"
#include "track/track.h"

namespace {

// One piece of the plan. Straights of length 0 take their length from the
// closure of the loop: the main straight and the short link in the last turn.
struct Piece {
    char kind;        // 'S' straight, 'A' arc
    double length;    // straight length
    double radius;    // arc radius
    double angle;     // arc turn in degrees, negative to the right
    int points;       // control points laid along the piece
    const char* style;
};

// Race order, clockwise seen from above; the turns add up to -360 degrees.
// A paper-clip: the main straight along the top, a fast sweeper down the right,
// a hairpin at the bottom, an S-bend and a left-hander onto the back straight
// (on the bridge, at the top of the hill), and a tight U back onto the main straight.
const Piece kBrenloPlan[] = {
    {'S', 0, 0, 0, 5, "seg1"},         // main straight (start and finish)
    {'A', 0, 2.0, -90, 4, "seg2"},     // turn 1: fast right sweeper behind glass
    {'S', 3.4, 0, 0, 3, "seg1"},       // down the right side
    {'A', 0, 0.72, -180, 5, "seg2"},   // the hairpin: brake
    {'S', 0.4, 0, 0, 0, "seg4"},       // boost out of the hairpin
    {'A', 0, 1.2, 45, 2, "seg3"},      // S-bend under the light arches, left...
    {'A', 0, 1.2, -45, 2, "seg3"},     // ...then right
    {'S', 0.3, 0, 0, 0, "seg3"},
    {'A', 0, 1.2, 90, 3, "seg1"},      // left-hander onto the back straight
    {'S', 5.5, 0, 0, 4, "seg5"},       // back straight over the bridge
    {'A', 0, 0.85, -90, 2, "seg2"},    // the U: two tight rights
    {'S', 0, 0, 0, 0, "seg1"},
    {'A', 0, 0.85, -90, 2, "seg2"},
};

// Long and fast: wide sweepers, a kink, a long back straight, two hills.
const Piece kHaldenPlan[] = {
    {'S', 0, 0, 0, 5, "seg1"},         // main straight
    {'A', 0, 2.8, -90, 3, "seg2"},     // turn 1: a wide right behind glass
    {'S', 2.5, 0, 0, 3, "seg5"},       // over the first crest
    {'A', 0, 3.0, -60, 3, "seg1"},     // a long fast right
    {'A', 0, 2.4, 45, 2, "seg3"},      // the kink left, under the arches
    {'S', 1.5, 0, 0, 1, "seg1"},
    {'A', 0, 2.2, -120, 4, "seg2"},    // the long loop at the far end
    {'S', 0, 0, 0, 4, "seg4"},         // the back straight, boosted
    {'A', 0, 2.6, -75, 3, "seg1"},
    {'S', 2.5, 0, 0, 2, "seg5"},       // over the second crest
    {'A', 0, 2.4, -60, 2, "seg2"},     // onto the main straight
};

// Tight and technical: a serpentine of three hairpins, banked by their turn,
// then a long straight and two square rights back to the line.
const Piece kKorrinPlan[] = {
    {'S', 0, 0, 0, 4, "seg1"},         // main straight
    {'A', 0, 0.75, -180, 5, "seg2"},   // hairpin 1, right
    {'S', 2.5, 0, 0, 2, "seg3"},
    {'A', 0, 0.7, 180, 5, "seg2"},     // hairpin 2, left
    {'S', 2.5, 0, 0, 2, "seg4"},       // boost between the hairpins
    {'A', 0, 0.75, -180, 5, "seg2"},   // hairpin 3, right
    {'S', 4.0, 0, 0, 2, "seg5"},       // the bridge
    {'A', 0, 1.0, -90, 3, "seg3"},
    {'S', 0, 0, 0, 1, "seg1"},
    {'A', 0, 1.0, -90, 3, "seg2"},
};
const char* const kStylePrefix = "data\\tracks\\";

struct PlanPoint {
    V2 position;
    double distance;  // along the plan, from the start of the main straight
};

struct PlanSample {
    V2 position;
    int piece;
};

struct Layout {
    std::vector<PlanPoint> controls;     // race order
    std::vector<PlanSample> samples;     // the plan's centre line, finely
    std::vector<double> pieceStart;      // distance at which each piece begins
    double lapLength = 0;
};

struct Plan {
    const Piece* pieces;
    int count;
};

// Lays out the plan with the two open straights given; returns where it ends.
Layout trace(const Plan& plan, double mainLength, double linkLength, V2* end) {
    Layout layout;
    double x = 0, y = 0, heading = 0, distance = 0;
    int openIndex = 0;
    for (int p = 0; p < plan.count; ++p) {
        const Piece& piece = plan.pieces[p];
        layout.pieceStart.push_back(distance);
        if (piece.kind == 'S') {
            double length = piece.length;
            if (length == 0) length = openIndex++ == 0 ? mainLength : linkLength;
            double c = std::cos(rad(heading)), s = std::sin(rad(heading));
            for (double d = 0; d < length; d += 0.02)
                layout.samples.push_back({{x + d * c, y + d * s}, int(layout.pieceStart.size()) - 1});
            for (int i = 0; i < piece.points; ++i) {
                double t = (i + 0.5) / piece.points;
                layout.controls.push_back({{x + length * t * c, y + length * t * s}, distance + length * t});
            }
            x += length * c;
            y += length * s;
            distance += length;
        } else {
            double side = piece.angle > 0 ? 1 : -1;
            double cx = x + piece.radius * std::cos(rad(heading + 90 * side));
            double cy = y + piece.radius * std::sin(rad(heading + 90 * side));
            double a0 = std::atan2(y - cy, x - cx);
            double sweep = rad(piece.angle);
            // Control points sit a little outside the arc, so the curve that
            // passes between them keeps the arc's radius.
            for (double d = 0; d < piece.radius * std::fabs(sweep); d += 0.02) {
                double a = a0 + sweep * d / (piece.radius * std::fabs(sweep));
                layout.samples.push_back({{cx + piece.radius * std::cos(a), cy + piece.radius * std::sin(a)},
                                          int(layout.pieceStart.size()) - 1});
            }
            double step = std::fabs(sweep) / piece.points;
            double outward = piece.radius / std::cos(step / 2);
            for (int i = 0; i < piece.points; ++i) {
                double a = a0 + sweep * (i + 0.5) / piece.points;
                layout.controls.push_back({{cx + outward * std::cos(a), cy + outward * std::sin(a)},
                                           distance + piece.radius * std::fabs(sweep) * (i + 0.5) / piece.points});
            }
            double a1 = a0 + sweep;
            x = cx + piece.radius * std::cos(a1);
            y = cy + piece.radius * std::sin(a1);
            heading += piece.angle;
            distance += piece.radius * std::fabs(sweep);
        }
    }
    layout.lapLength = distance;
    *end = {x, y};
    return layout;
}

// Solves the lengths of the two open straights so that the loop closes.
Layout closedLayout(const Plan& plan) {
    V2 e0, ea, eb;
    trace(plan, 0, 0, &e0);
    trace(plan, 1, 0, &ea);
    trace(plan, 0, 1, &eb);
    double ax = ea.x - e0.x, ay = ea.y - e0.y, bx = eb.x - e0.x, by = eb.y - e0.y;
    double det = ax * by - ay * bx;
    double mainLength = (-e0.x * by + e0.y * bx) / det;
    double linkLength = (-ax * e0.y + ay * e0.x) / det;
    V2 end;
    return trace(plan, mainLength, linkLength, &end);
}

// Gentle hills: low on the main straight, highest on the bridge. A single cosine
// over the lap keeps every slope under 2 %.
double brenloHeight(double fraction, double bridgeMiddle) {
    return 0.04 + 0.09 * (1 - std::cos(2 * kPi * (fraction - bridgeMiddle + 0.5)));
}

// Two hills a lap, their crests on the two bridge straights' side of the lap.
double haldenHeight(double fraction, double bridgeMiddle) {
    return 0.04 + 0.07 * (1 - std::cos(4 * kPi * (fraction - bridgeMiddle + 0.5)));
}

// Nearly flat: a low rise to the bridge, so the hairpins stay level.
double korrinHeight(double fraction, double bridgeMiddle) {
    return 0.04 + 0.03 * (1 - std::cos(2 * kPi * (fraction - bridgeMiddle + 0.5)));
}

// Race-order distance of every node, starting from node 0 and running down.
std::vector<double> nodeRaceDistances() {
    std::vector<double> distance(nodeCount, 0);
    double total = 0;
    for (int k = 1; k < nodeCount; ++k) {
        int n = (nodeCount - k) % nodeCount;
        int previous = (nodeCount - k + 1) % nodeCount;
        const Vec3f& a = trackNodes[n].position;
        const Vec3f& b = trackNodes[previous].position;
        total += std::sqrt(double(a.x - b.x) * (a.x - b.x) + double(a.z - b.z) * (a.z - b.z));
        distance[n] = total;
    }
    return distance;
}

int nearestNode(double x, double z, double* distanceOut) {
    int best = 0;
    double bestDistance = 1e30;
    for (int n = 0; n < nodeCount; ++n) {
        double dx = trackNodes[n].position.x - x, dz = trackNodes[n].position.z - z;
        double d = std::sqrt(dx * dx + dz * dz);
        if (d < bestDistance) {
            bestDistance = d;
            best = n;
        }
    }
    if (distanceOut) *distanceOut = bestDistance;
    return best;
}

// Finds or loads a scenery model by its name, as the track loader would.
int sceneryModel(const std::string& name) {
    int index = findModelByName(name);
    return index >= 0 ? index : loadModel(name);
}

struct Scenery {
    double fraction;  // where along the lap (race order)
    double side;      // +1 right of the racing direction, -1 left
    double offset;    // from the centre line, world units
    int building;     // 0 two-towers, 1 sandwich, 2 i-shaped
    double scale;
};

const char* const kBuildings[3] = {"data\\buildings\\two-towers.obj", "data\\buildings\\sandwich.obj",
                                   "data\\buildings\\i-shaped.obj"};

const Scenery kBrenloScenery[] = {
    {0.03, -1, 0.75, 0, 0.55}, {0.10, -1, 0.70, 2, 0.45}, {0.16, 1, 0.80, 1, 0.40}, {0.22, -1, 0.85, 0, 0.45},
    {0.30, -1, 0.70, 1, 0.38}, {0.36, 1, 0.75, 2, 0.40}, {0.45, -1, 0.80, 0, 0.40}, {0.52, 1, 0.90, 1, 0.45},
    {0.58, -1, 0.65, 2, 0.35}, {0.66, 1, 0.70, 0, 0.50}, {0.72, -1, 0.75, 2, 0.55}, {0.80, 1, 0.75, 1, 0.40},
    {0.86, -1, 0.80, 0, 0.45}, {0.93, 1, 0.70, 2, 0.45},
};

const Scenery kHaldenScenery[] = {
    {0.02, -1, 0.80, 0, 0.60}, {0.07, 1, 0.85, 2, 0.50}, {0.12, -1, 0.90, 1, 0.45}, {0.18, 1, 0.80, 0, 0.50},
    {0.24, -1, 0.75, 2, 0.45}, {0.30, 1, 0.90, 1, 0.50}, {0.36, -1, 0.85, 0, 0.55}, {0.42, 1, 0.75, 2, 0.45},
    {0.48, -1, 0.80, 1, 0.40}, {0.54, 1, 0.85, 0, 0.55}, {0.60, -1, 0.90, 2, 0.50}, {0.66, 1, 0.80, 1, 0.45},
    {0.72, -1, 0.75, 0, 0.50}, {0.78, 1, 0.85, 2, 0.55}, {0.84, -1, 0.80, 1, 0.45}, {0.90, 1, 0.90, 0, 0.50},
    {0.95, -1, 0.75, 2, 0.45},
};

const Scenery kKorrinScenery[] = {
    {0.03, -1, 0.65, 2, 0.40}, {0.09, 1, 0.70, 0, 0.35}, {0.16, -1, 0.60, 1, 0.30}, {0.22, 1, 0.70, 2, 0.35},
    {0.30, -1, 0.65, 0, 0.30}, {0.38, 1, 0.60, 1, 0.35}, {0.46, -1, 0.70, 2, 0.30}, {0.55, 1, 0.65, 0, 0.35},
    {0.63, -1, 0.70, 1, 0.40}, {0.70, 1, 0.65, 2, 0.35}, {0.78, -1, 0.60, 0, 0.40}, {0.86, 1, 0.70, 1, 0.35},
    {0.93, -1, 0.65, 2, 0.40},
};

// One circuit: its plan, hills, scenery, and where the boost pads and start lie.
struct Design {
    const char* name;  // as the menu shows it, in names.txt
    Plan plan;
    double (*height)(double fraction, double bridgeMiddle);
    const Scenery* scenery;
    int sceneryCount;
    double boostFrom, boostTo;  // race distance on the main straight
};

#define ITEMS(array) array, static_cast<int>(sizeof array / sizeof array[0])
const Design kDesigns[] = {
    {"BRENLO", {ITEMS(kBrenloPlan)}, brenloHeight, ITEMS(kBrenloScenery), 0.3, 0.9},
    {"HALDEN REACH", {ITEMS(kHaldenPlan)}, haldenHeight, ITEMS(kHaldenScenery), 0.3, 1.2},
    {"KORRIN KNOT", {ITEMS(kKorrinPlan)}, korrinHeight, ITEMS(kKorrinScenery), 0.3, 0.8},
};
#undef ITEMS
constexpr int kDesignCount = sizeof kDesigns / sizeof kDesigns[0];

void placeScenery(const Design& design, const std::vector<double>& raceDistance, double lap) {
    for (int s = 0; s < segmentCount; ++s) {
        trackSegments[s].objects.clear();
    }
    for (int i = 0; i < design.sceneryCount; ++i) {
        const Scenery& item = design.scenery[i];
        // The node at that point of the lap and the racing direction there.
        int node = 0;
        double best = 1e30;
        for (int n = 0; n < nodeCount; ++n) {
            double d = std::fabs(raceDistance[n] - item.fraction * lap);
            if (d < best) {
                best = d;
                node = n;
            }
        }
        const TrackNode& t = trackNodes[node];
        // Racing direction is minus forward; its right is minus side.
        double fx = -t.forward.x, fz = -t.forward.z, fl = std::sqrt(fx * fx + fz * fz);
        fx /= fl;
        fz /= fl;
        double rx = -fz, rz = fx;  // right of the racing direction on the ground
        double x = t.position.x + rx * item.side * item.offset;
        double z = t.position.z + rz * item.side * item.offset;
        // Keep clear of every part of the road.
        double clearance = 0;
        int owner = nearestNode(x, z, &clearance);
        if (clearance < 0.45) continue;
        SegmentObject object;
        object.x = static_cast<float>(x);
        object.z = static_cast<float>(z);
        object.yaw = static_cast<float>(std::atan2(fz, fx) * 180 / kPi);
        // atan2 of a -0 gives -0, which the file would show as "-0".
        if (object.yaw == 0.0f) object.yaw = 0.0f;
        object.scale = static_cast<float>(item.scale);
        object.model = sceneryModel(kBuildings[item.building]);
        object.list = 0;
        TrackSegment& segment = trackSegments[owner / kNodesPerSegment];
        segment.objects.push_back(object);
    }
}

}  // namespace

int designedTrackCount() { return kDesignCount; }

const char* designedTrackName(int index) { return kDesigns[index].name; }

void designDefaultTrack() { designTrack(0); }

void designTrack(int index) {
    const Design& design = kDesigns[index];
    const Piece* pieces = design.plan.pieces;
    const int pieceCount = design.plan.count;
    Layout layout = closedLayout(design.plan);
    segmentCount = kSegmentSlots;
    nodeCount = kNodeSlots;
    const int controls = static_cast<int>(layout.controls.size());
    if (controls != kSegmentSlots) {
        std::fprintf(stderr, "skarn-datagen: the plan has %d control points, not %d\n", controls, kSegmentSlots);
        return;
    }
    // Where the bridge's middle lies along the lap: the middle of the back straight.
    double bridgeMiddle = 0;
    for (int i = 0; i < pieceCount; ++i)
        if (std::string(pieces[i].style) == "seg5") {
            double end = i + 1 < pieceCount ? layout.pieceStart[i + 1] : layout.lapLength;
            bridgeMiddle = (layout.pieceStart[i] + end) / 2 / layout.lapLength;
        }
    // Stored in reverse: control point i of the race is segment (32 - i) mod 32.
    // The map's y becomes world -z, so the circuit runs clockwise seen from above.
    for (int i = 0; i < controls; ++i) {
        const PlanPoint& p = layout.controls[i];
        double h = design.height(p.distance / layout.lapLength, bridgeMiddle);
        trackSegments[(controls - i) % controls].position = {static_cast<float>(p.position.x), static_cast<float>(h),
                                                             static_cast<float>(0.0 - p.position.y)};
    }
    buildTrackNodes();

    // Styles by the piece of the plan nearest to each node.
    std::vector<double> raceDistance = nodeRaceDistances();
    double nodeLap = 0;
    for (int n = 0; n < nodeCount; ++n) nodeLap = std::max(nodeLap, raceDistance[n]);
    for (int n = 0; n < nodeCount; ++n) {
        const Vec3f& p = trackNodes[n].position;
        int piece = 0;
        double best = 1e30;
        for (const PlanSample& sample : layout.samples) {
            double d = std::hypot(sample.position.x - p.x, sample.position.y + p.z);
            if (d < best) {
                best = d;
                piece = sample.piece;
            }
        }
        std::string style = pieces[piece].style;
        // Boost pads on the first stretch of the main straight.
        double into = raceDistance[n];
        if (piece == 0 && into > design.boostFrom && into < design.boostTo) style = "seg4";
        trackNodes[n].styleName.assign(kStylePrefix + style);
    }

    placeScenery(design, raceDistance, nodeLap);

    // Start a little way down the main straight, facing the race.
    int start = 0;
    double best = 1e30;
    for (int n = 0; n < nodeCount; ++n) {
        double d = std::fabs(raceDistance[n] / nodeLap * layout.lapLength - 1.0);
        if (d < best) {
            best = d;
            start = n;
        }
    }
    trackInfo.startNode = start;

    // The dome: centred over the circuit and wide enough that its inner layer
    // (radius 5 x scale) clears every node with room to spare. Its list lifts
    // it by half a scale unit; lowering it by as much puts the dark band of its
    // horizon at the height of the road.
    double minX = 1e30, maxX = -1e30, minZ = 1e30, maxZ = -1e30, sumY = 0;
    for (int n = 0; n < nodeCount; ++n) {
        const Vec3f& p = trackNodes[n].position;
        minX = std::min(minX, double(p.x));
        maxX = std::max(maxX, double(p.x));
        minZ = std::min(minZ, double(p.z));
        maxZ = std::max(maxZ, double(p.z));
        sumY += p.y;
    }
    double cx = (minX + maxX) / 2, cz = (minZ + maxZ) / 2, reach = 0;
    for (int n = 0; n < nodeCount; ++n) {
        const Vec3f& p = trackNodes[n].position;
        reach = std::max(reach, std::hypot(p.x - cx, p.z - cz));
    }
    const double domeScale = std::ceil((reach + 1.5) / 5.0 * 100) / 100;
    trackInfo.domeScale = static_cast<float>(domeScale);
    trackInfo.domePosition = {static_cast<float>(cx), static_cast<float>(sumY / nodeCount - 0.5 * domeScale),
                              static_cast<float>(cz)};

    // Editor view: the whole circuit from above at a slant, centred.
    const double pitch = 60, distance = 3 + 1.25 * std::max(maxX - minX, maxZ - minZ);
    double c = std::cos(rad(pitch)), s = std::sin(rad(pitch));
    V3 centre{cx, 0.1, cz};
    V3 turned{centre.x, centre.y * c - centre.z * s, centre.y * s + centre.z * c};
    trackInfo.editorOffset = {static_cast<float>(-turned.x), static_cast<float>(-turned.y),
                              static_cast<float>(3 - distance - turned.z)};
    trackInfo.editorPitch = static_cast<float>(pitch);
    trackInfo.editorYaw = 0;
}

bool writeTracks(const std::string& gameDirectory) {
    char previous[4096];
    if (!getcwd(previous, sizeof previous)) return false;
    // The game's paths are relative to its working directory.
    if (chdir(gameDirectory.c_str()) != 0) return false;
    bool ok = true;
    std::string names;
    for (int index = 0; index < kDesignCount; ++index) {
        designTrack(index);
        ok = saveTrack(trackFilePath(index).c_str()) && ok;
        names += kDesigns[index].name;
        names += "\r\n";
    }
    ok = writeGameFileAtomically(kTrackNamesPath, names) && ok;
    if (chdir(previous) != 0) ok = false;
    return ok;
}

namespace {

double horizontalDistance(const Vec3f& a, const Vec3f& b) {
    return std::hypot(double(a.x) - b.x, double(a.z) - b.z);
}

// Radius of the circle through three ground points (large for a straight).
double circleRadius(const Vec3f& a, const Vec3f& b, const Vec3f& c) {
    double ab = horizontalDistance(a, b), bc = horizontalDistance(b, c), ca = horizontalDistance(c, a);
    double area2 = std::fabs((double(b.x) - a.x) * (double(c.z) - a.z) - (double(b.z) - a.z) * (double(c.x) - a.x));
    return area2 < 1e-12 ? 1e9 : ab * bc * ca / (2 * area2);
}

}  // namespace

TrackFigures measureTrack() {
    TrackFigures f;
    const int count = nodeCount;
    // Race order: node 0, then downwards.
    std::vector<int> order(count);
    for (int k = 0; k < count; ++k) order[k] = (count - k) % count;
    std::vector<double> step(count), radius(count), at(count + 1, 0);
    f.minNodeStep = 1e9;
    for (int k = 0; k < count; ++k) {
        const Vec3f& a = trackNodes[order[k]].position;
        const Vec3f& b = trackNodes[order[(k + 1) % count]].position;
        step[k] = horizontalDistance(a, b);
        at[k + 1] = at[k] + step[k];
        f.minNodeStep = std::min(f.minNodeStep, step[k]);
        f.maxNodeStep = std::max(f.maxNodeStep, step[k]);
        f.maxSlope = std::max(f.maxSlope, std::fabs(double(b.y) - a.y) / step[k]);
    }
    f.lapLength = at[count];
    f.minRadius = 1e9;
    for (int k = 0; k < count; ++k) {
        const int span = 3;
        radius[k] = circleRadius(trackNodes[order[(k + count - span) % count]].position, trackNodes[order[k]].position,
                                 trackNodes[order[(k + span) % count]].position);
        f.minRadius = std::min(f.minRadius, radius[k]);
    }
    f.roadWidth = 2 * 60 * 0.002;

    // Speed the ship can hold: top speed from thrust against drag, and in a
    // corner what a full steer of one degree per frame can follow.
    const double top = 0.0007 * 0.96 / 0.04, turnRate = 3.14159 / 180;
    std::vector<double> limit(count);
    for (int k = 0; k < count; ++k) limit[k] = std::min(top, radius[k] * turnRate);
    // Braking backwards (full brake and drag: 13.6 % a frame), thrust forwards.
    std::vector<double> v = limit;
    for (int round = 0; round < 2; ++round)
        for (int k = 2 * count - 1; k >= 0; --k) {
            int i = k % count, next = (k + 1) % count;
            double frames = step[i] / std::max(v[next], 1e-4);
            v[i] = std::min(v[i], v[next] / std::pow(0.864, frames));
        }
    double speed = v[0], frames = 0;
    for (int round = 0; round < 2; ++round) {
        frames = 0;
        for (int k = 0; k < count; ++k) {
            double distance = 0;
            while (distance < step[k]) {
                speed = std::min(v[(k + 1) % count], 0.96 * (speed + 0.0007));
                speed = std::max(speed, 1e-4);
                distance += speed;
                frames += 1;
            }
        }
    }
    f.lapSeconds = frames * 0.02;
    f.topSpeedLapSeconds = f.lapLength / top * 0.02;
    f.maxNodesPerFrame = top / f.minNodeStep;

    // Height at top speed: the ship follows 15 % of the way to floor + hover
    // gap each frame; the rays reach 0.006 above and 0.018 below it.
    double y = trackNodes[0].position.y + 0.0015, s = 0;
    for (int frame = 0; frame < int(f.lapLength / top) * 2; ++frame) {
        s = std::fmod(s + top, f.lapLength);
        int k = int(std::upper_bound(at.begin(), at.end(), s) - at.begin()) - 1;
        k = std::max(0, std::min(count - 1, k));
        double t = (s - at[k]) / step[k];
        double floor = trackNodes[order[k]].position.y +
                       t * (trackNodes[order[(k + 1) % count]].position.y - trackNodes[order[k]].position.y);
        f.worstFloorAbove = std::max(f.worstFloorAbove, floor - y);
        f.worstFloorBelow = std::max(f.worstFloorBelow, y - floor);
        if (floor <= y + 0.006 && floor >= y - 0.018) y += (floor + 0.0015 - y) * 0.15;
    }

    double cx = trackInfo.domePosition.x, cz = trackInfo.domePosition.z, reach = 0;
    for (int n = 0; n < count; ++n)
        reach = std::max(reach, std::hypot(trackNodes[n].position.x - cx, trackNodes[n].position.z - cz));
    f.domeClearance = 5.0 * trackInfo.domeScale - reach;

    f.minSceneryClearance = 1e9;
    for (int sgm = 0; sgm < segmentCount; ++sgm)
        for (const SegmentObject& o : trackSegments[sgm].objects) {
            double d = 0;
            nearestNode(o.x, o.z, &d);
            f.minSceneryClearance = std::min(f.minSceneryClearance, d);
            ++f.sceneryCount;
        }
    return f;
}

std::string trackFiguresText(const TrackFigures& f) {
    char text[1024];
    std::snprintf(text, sizeof text,
                  "lap length %.2f, node step %.4f to %.4f (at most %.2f nodes a frame)\n"
                  "tightest corner radius %.2f, steepest slope %.2f %%, road width %.2f\n"
                  "lap time about %.1f s (%.1f s flat out), dome clearance %.2f\n"
                  "floor rises above the ship by at most %.4f (rays reach 0.006), falls below by %.4f (0.018)\n"
                  "%d scenery objects, nearest %.2f from the centre line\n",
                  f.lapLength, f.minNodeStep, f.maxNodeStep, f.maxNodesPerFrame, f.minRadius, f.maxSlope * 100,
                  f.roadWidth, f.lapSeconds, f.topSpeedLapSeconds, f.domeClearance, f.worstFloorAbove,
                  f.worstFloorBelow, f.sceneryCount, f.minSceneryClearance);
    return text;
}

Image trackMapImage(int size) {
    Image image(size, size, 3);
    for (auto& p : image.pixels) p = 24;
    double minX = 1e30, maxX = -1e30, minZ = 1e30, maxZ = -1e30;
    for (int n = 0; n < nodeCount; ++n) {
        minX = std::min(minX, double(trackNodes[n].position.x));
        maxX = std::max(maxX, double(trackNodes[n].position.x));
        minZ = std::min(minZ, double(trackNodes[n].position.z));
        maxZ = std::max(maxZ, double(trackNodes[n].position.z));
    }
    double scale = (size - 40) / std::max(maxX - minX, maxZ - minZ);
    auto plot = [&](double x, double z, int radius, uint8_t r, uint8_t g, uint8_t b) {
        int px = int(20 + (x - minX) * scale), py = int(20 + (z - minZ) * scale);
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                int qx = px + dx, qy = py + dy;
                if (qx < 0 || qy < 0 || qx >= size || qy >= size || dx * dx + dy * dy > radius * radius) continue;
                uint8_t* p = image.at(qx, qy);
                p[0] = r;
                p[1] = g;
                p[2] = b;
            }
    };
    const uint8_t colours[6][3] = {{200, 200, 200}, {220, 220, 220}, {80, 160, 255}, {255, 220, 80}, {255, 120, 40},
                                   {190, 120, 90}};
    int road = std::max(1, int(0.12 * scale));
    for (int n = 0; n < nodeCount; ++n) {
        const std::string name = trackNodes[n].styleName.str();
        int style = name.empty() ? 0 : std::max(0, std::min(5, name.back() - '0'));
        double h = (trackNodes[n].position.y - 0.0) / 0.25;
        uint8_t shade = uint8_t(std::min(255.0, 120 + 135 * h));
        (void)shade;
        plot(trackNodes[n].position.x, trackNodes[n].position.z, road, colours[style][0], colours[style][1],
             colours[style][2]);
    }
    for (int s = 0; s < segmentCount; ++s) {
        const Vec3f& k = trackSegments[s].position;
        plot(k.x, k.z, 3, 255, 0, 255);
        for (const SegmentObject& o : trackSegments[s].objects) plot(o.x, o.z, int(0.15 * scale), 90, 200, 90);
    }
    const Vec3f& start = trackNodes[trackInfo.startNode].position;
    plot(start.x, start.z, 6, 255, 40, 40);
    plot(trackNodes[0].position.x, trackNodes[0].position.z, 4, 40, 255, 255);
    return image;
}
