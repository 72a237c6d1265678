// The style list: every style name the nodes use, with its three meshes.
#include <cstring>

#include "track/track.h"

namespace {

const char* const kDefaultStyle = "data\\tracks\\seg1";

// Loads only what the table lacks, so styles resolved again reuse their meshes.
int findOrLoadModel(const std::string& path) {
    int found = findModelByName(path);
    return found >= 0 ? found : loadModel(path);
}

void loadStyleModels(SegmentStyle& style) {
    const std::string base = style.name.str();
    style.meshModel = findOrLoadModel(base + ".obj");
    style.clipModel = findOrLoadModel(base + "clip.obj");
    style.clipScratchModel = findOrLoadModel(base + "clip_temp.obj");
}

int findStyle(const FixedName& name) {
    for (int i = 0; i < static_cast<int>(segmentStyles.size()); ++i)
        if (segmentStyles[static_cast<size_t>(i)].name == name) return i;
    return -1;
}

// Gives back an index because push_back may move the styles and leave references dangling.
int appendStyle(const FixedName& name) {
    SegmentStyle style;
    style.name = name;
    segmentStyles.push_back(style);
    return static_cast<int>(segmentStyles.size()) - 1;
}

}  // namespace

int findModelByName(const std::string& name) {
    // The whole path: one cut to 32 characters would match another long name,
    // and never matching would load the file again for every object naming it.
    for (int i = static_cast<int>(modelTable.models.size()) - 1; i >= 0; --i) {
        const Model& stored = modelTable.models[static_cast<size_t>(i)];
        if (stored.path == name) return i;
    }
    return -1;
}

void resolveSegmentStyles() {
    // Clearing makes all old style indexes meaningless, so each node in use gets a new one.
    // Indexes follow first use along the track: names A, A, B, A give 0, 0, 1, 0.
    segmentStyles.clear();  // storage is kept
    const int nodes = nodeCount < 0 ? 0 : (nodeCount > kNodeSlots ? kNodeSlots : nodeCount);
    for (int n = 0; n < nodes; ++n) {
        TrackNode& node = trackNodes[n];
        // Runs of one style are the rule; try the last match first.
        int index = (n > 0 && trackNodes[n - 1].styleName == node.styleName) ? trackNodes[n - 1].styleIndex
                                                                            : findStyle(node.styleName);
        if (index < 0) index = appendStyle(node.styleName);
        node.styleIndex = index;
    }
    // Done after the list is complete, so each distinct style is handled once rather than once per
    // node.
    for (SegmentStyle& style : segmentStyles) loadStyleModels(style);
}

void addSegmentStyle(const std::string& name) {
    FixedName fixed;
    // Compared in its cut form, as it would be stored. A style added here that no node uses goes
    // away at the next resolveSegmentStyles.
    fixed.assign(name);
    if (findStyle(fixed) >= 0) return;
    int index = appendStyle(fixed);
    loadStyleModels(segmentStyles[static_cast<size_t>(index)]);
}

// Node positions and frames are not touched; buildTrackNodes makes them from the new circle.
void resetTrack() {
    segmentCount = kSegmentSlots;
    nodeCount = kNodeSlots;
    for (int i = 0; i < kSegmentSlots; ++i) {
        trackSegments[i].position = startCirclePoint(i);
        trackSegments[i].objects.clear();
    }
    trackInfo.startNode = 0;
    for (TrackNode& node : trackNodes) node.styleName.assign(kDefaultStyle);
    resolveSegmentStyles();
}
