/*
 * Holds the track tables that the loader, generator, editor and drawing code share, and gives them
 * their start state. initTrackTables comes first: it stores the source of display-list names and
 * draws two for each segment. currentTrack hands out pointers into these tables, so a view sees
 * later changes to nodes and styles, while its node count and start node are copies.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/display.h"
#include "track/track.h"

int segmentCount = kSegmentSlots;
int nodeCount = kNodeSlots;
TrackSegment trackSegments[kSegmentSlots];
TrackNode trackNodes[kNodeSlots];
std::vector<SegmentStyle> segmentStyles;
TrackInfo trackInfo;
uint32_t skyTexture = 0;
bool plainLists = false;

const char* const kTrackFilePath = "data\\tracks\\0.trk";

namespace {
uint32_t (*listNameSource)() = nullptr;
}

void FixedName::assign(const std::string& value) {
    std::memset(text, 0, sizeof text);
    // The 33rd byte stays zero, so text is terminated even at full length.
    size_t n = value.size() < 32 ? value.size() : 32;
    std::memcpy(text, value.data(), n);
}

bool FixedName::operator==(const FixedName& other) const { return std::strncmp(text, other.text, 32) == 0; }

// A circle of radius 1 in the x-z plane: segment 8 lies at 90 degrees, about (0, 0, 1).
Vec3f startCirclePoint(int segment) {
    // The angle goes through singles, step by step, as at start-up.
    float a = kDegToRad * static_cast<float>(segment);
    a = a / 32.0f;
    a = a * 360.0f;
    return {static_cast<float>(std::cos(double(a))), 0.0f, static_cast<float>(std::sin(double(a)))};
}

TrackView currentTrack() {
    TrackView view;
    view.nodes = trackNodes;
    view.nodeCount = nodeCount;
    view.startNode = trackInfo.startNode;
    view.styles = &segmentStyles;
    view.models = &modelTable;
    return view;
}

uint32_t newTrackListName() { return listNameSource ? listNameSource() : 0; }

void initTrackTables(uint32_t (*newListName)()) {
    // Stored before the loop, which already asks newTrackListName for names.
    listNameSource = newListName;
    segmentCount = kSegmentSlots;
    nodeCount = kSegmentSlots * kNodesPerSegment;
    for (TrackNode& node : trackNodes) node = TrackNode{};
    for (int i = 0; i < kSegmentSlots; ++i) {
        TrackSegment& seg = trackSegments[i];
        seg.position = startCirclePoint(i);
        seg.solidList = static_cast<int32_t>(newTrackListName());
        seg.wireList = static_cast<int32_t>(newTrackListName());
        seg.objects.clear();
    }
    segmentStyles.clear();
}

int sharpestBendNode() {
    int best = 0;
    double bestTurn = -1;
    for (int n = 0; n < nodeCount; ++n) {
        const Vec3f& a = trackNodes[n].forward;
        const Vec3f& b = trackNodes[(n + 16) % nodeCount].forward;
        const double turn = std::acos(std::max(-1.0, std::min(1.0, static_cast<double>(a.x * b.x + a.z * b.z))));
        // The strict test keeps the first of equal nodes.
        if (turn > bestTurn) bestTurn = turn, best = n;
    }
    return best;
}
