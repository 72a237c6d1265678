// Arbitrary faces and rays against the collision tests, then an arbitrary
// collision mesh on the start-up circle's track through the whole step:
// fitClipMesh bends it around the ship and collideWithTrack pushes and lands
// the ship on it. Heights are finite or no hit, never NaN, and a finite ship
// over a mesh of moderate numbers stays finite.
//
// Input: one corner-count byte and 6 points of 3 floats (4 corners and a ray),
// then the mesh: node (2 bytes), vertex count, face count, the vertices as
// 3 floats each, the faces as a corner count and 4 vertex indices, one byte each.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/frameclock.h"
#include "fuzz/fuzz_scratch.h"
#include "race/enter.h"
#include "ship/ship.h"
#include "track/track.h"

// The harness flies a ship of its own.
static ShipState shipState;
static ProbeSet shipProbes = freshProbes();

namespace {

constexpr size_t kPolygonBytes = 1 + 6 * 3 * sizeof(float);

bool finite(const Vec3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool moderate(const Vec3f& v) {
    return finite(v) && std::fabs(v.x) <= 1e6f && std::fabs(v.y) <= 1e6f && std::fabs(v.z) <= 1e6f;
}

void resetShip() {
    shipState = ShipState();
    shipState.speed = 0.01f;
    shipState.velocity = Vec3f{0.01f, 0, 0};
    shipState.trackAlignment = 1.0f;
    frameClock = FrameClock();
    frameClock.timeFactor = 1.0;
}

void onePolygon(const uint8_t* data) {
    ClipPolygon polygon;
    polygon.cornerCount = 3 + (data[0] & 1);
    Vec3f points[6];
    std::memcpy(points, data + 1, sizeof points);
    for (int c = 0; c < 4; ++c) polygon.corner[c] = points[c];
    const Vec3f a = points[4], b = points[5];
    bool small = true;
    for (const Vec3f& p : points) small = small && moderate(p);

    const float h = rayPolygonHeight(polygon, a, b);
    check(!std::isnan(h));
    if (small && h != kNoHit) check(std::isfinite(h));

    resetShip();
    wallPush(shipState, polygon, a, frameClock.timeFactor);
    if (small) check(finite(shipState.position) && finite(shipState.velocity));
}

// The mesh becomes the only style's collision mesh, with a scratch model of
// the same size for fitClipMesh to bend it into.
void wholeStep(const uint8_t* data, size_t size) {
    if (size < 4) return;
    const int node = (data[0] | data[1] << 8) % kNodeSlots;
    const size_t vertexCount = data[2] % 65, faceCount = data[3] % 65;
    data += 4;
    size -= 4;
    if (size < vertexCount * 12 + faceCount * 5) return;

    freeAllModels();
    modelTable.models.resize(2);
    Model& clip = modelTable.models[0];
    bool small = true;
    clip.vertices.resize(vertexCount);
    for (size_t v = 0; v < vertexCount; ++v) {
        std::memcpy(&clip.vertices[v], data + v * 12, 12);
        small = small && moderate(clip.vertices[v]);
    }
    data += vertexCount * 12;
    clip.objects.resize(1);
    for (size_t f = 0; f < faceCount; ++f) {
        Face face;
        face.cornerCount = data[f * 5] % 6;  // 0 to 5: the broken counts too
        for (int c = 0; c < 4; ++c) face.vertexIndex[c] = static_cast<int8_t>(data[f * 5 + 1 + c]);
        clip.objects[0].faces.push_back(face);
    }
    Model& scratch = modelTable.models[1];
    scratch.vertices.resize(vertexCount);
    scratch.objects = clip.objects;

    segmentStyles.assign(1, SegmentStyle());
    segmentStyles[0].meshModel = 0;
    segmentStyles[0].clipModel = 0;
    segmentStyles[0].clipScratchModel = 1;
    for (TrackNode& n : trackNodes) n.styleIndex = 0;

    resetShip();
    shipState.position = trackNodes[node].position;
    shipState.position.y += 0.01f;
    shipState.currentNode = node;
    placeProbeRays(shipProbes, shipState);
    for (HoverProbe& probe : shipProbes.probe) probe.hitHeight = 0;
    collideWithTrack(shipState, shipProbes, currentTrack(), frameClock.timeFactor);
    for (int p = 0; p < shipProbes.count; ++p) {
        check(!std::isnan(shipProbes.probe[p].hitHeight));
        if (small) check(std::isfinite(shipProbes.probe[p].hitHeight));
    }
    if (small) check(finite(shipState.position) && finite(shipState.velocity));
}

}  // namespace

void fuzzSetUp() {
    initTrackTables([]() -> uint32_t { return 0; });
    buildTrackNodes();
    allocateProbes(shipProbes);
    setUpProbes(shipProbes, raceShipModel());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kPolygonBytes) return 0;
    onePolygon(data);
    wholeStep(data + kPolygonBytes, size - kPolygonBytes);
    return 0;
}
