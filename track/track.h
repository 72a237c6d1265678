// The track tables: 32 control points, 512 sampled nodes, styles and TrackInfo.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "model/model.h"

constexpr int kSegmentSlots = 32;
constexpr int kNodeSlots = 512;
constexpr int kNodesPerSegment = 16;

// A fixed 32-character text, NUL padded, compared byte for byte.
struct FixedName {
    char text[33] = {};
    void assign(const std::string& value);  // cut to 32 characters
    std::string str() const { return std::string(text); }
    bool operator==(const FixedName& other) const;
};

struct SegmentObject {
    float x = 0;
    float z = 0;
    int32_t model = 0;
    int32_t list = 0;
    float scale = 0;
    float yaw = 0;
};

struct TrackSegment {
    Vec3f position;
    int32_t solidList = 0;
    int32_t wireList = 0;
    std::vector<SegmentObject> objects;
};

struct TrackNode {
    Vec3f position;
    Vec3f forward;
    Vec3f up;
    Vec3f side;
    float bank = 0;
    int32_t styleIndex = 0;
    FixedName styleName;
};

struct SegmentStyle {
    FixedName name;
    int32_t meshModel = 0;
    int32_t clipModel = 0;
    int32_t clipScratchModel = 0;
};

struct TrackInfo {
    int32_t startNode = 0;
    Vec3f domePosition;
    float domeScale = 0;
    Vec3f editorOffset;
    float editorPitch = 0;
    float editorYaw = 0;
};

extern int segmentCount;
extern int nodeCount;
extern TrackSegment trackSegments[kSegmentSlots];
extern TrackNode trackNodes[kNodeSlots];
extern std::vector<SegmentStyle> segmentStyles;
extern TrackInfo trackInfo;

// What the simulation reads of a track: the nodes, their count, the start
// node, and the styles with the clip meshes in the model table (the scratch
// models there are bent into, so the table is not const).
struct TrackView {
    const TrackNode* nodes = nullptr;  // kNodeSlots entries
    int nodeCount = 0;
    int startNode = 0;
    const std::vector<SegmentStyle>* styles = nullptr;
    ModelTable* models = nullptr;
};
// The tables the running game holds.
TrackView currentTrack();
// The view's node count held to the table (1 to kNodeSlots), and a node
// number wrapped into it: a bad count never indexes past the table.
inline int usableNodeCount(const TrackView& track) {
    return track.nodeCount < 1 ? 1 : (track.nodeCount > kNodeSlots ? kNodeSlots : track.nodeCount);
}
inline int wrappedNode(int node, const TrackView& track) {
    const int n = usableNodeCount(track);
    return ((node % n) + n) % n;
}

// The default track's file, track 0 of trackFilePath.
extern const char* const kTrackFilePath;
// Track n's file: "data\tracks\<n>.trk".
std::string trackFilePath(int index);

// Track names, one a line for tracks 0, 1, 2...
extern const char* const kTrackNamesPath;  // "data\tracks\names.txt"
// Track n's name from that file (blanks around it dropped, at most 32
// characters). A missing file, or no name on the track's line, gives "TRACK <n>"
// and one reported line. Reads the file at every call: ask once per choice,
// not every frame.
std::string trackName(int index);

// Start-up: counts, the circle of control points, fresh list names per segment.
// newListName gives one display-list name per call (glGenLists in the game);
// it is kept for the scenery lists that loadTrack creates later.
void initTrackTables(uint32_t (*newListName)());
uint32_t newTrackListName();  // 0 before initTrackTables
Vec3f startCirclePoint(int segment);

// The environment texture scenery reflects under option 8 (loaded at start-up).
extern uint32_t skyTexture;

inline int nextNode(int n) { return n + 1 >= nodeCount ? 0 : n + 1; }
inline int previousNode(int n) { return n <= 0 ? nodeCount - 1 : n - 1; }

// Track file. loadTrack reads into temporaries and changes the tables only
// when the whole file was read; otherwise it reports one line and returns
// false, leaving the tables as they were.
bool loadTrack(const char* path = kTrackFilePath);
// Reads the file as loadTrack would, changing no table: true when it would load.
bool trackFileReads(const char* path);
bool saveTrack(const char* path = kTrackFilePath);  // false (and one reported line) when it could not be written
std::string trackFileText();  // the file's contents, as saveTrack writes them

// Geometry.
void buildTrackNodes();
void resolveSegmentStyles();
void addSegmentStyle(const std::string& name);
int findModelByName(const std::string& name);  // -1 for none
// The node where the forward direction turns most over the next 16 nodes.
int sharpestBendNode();
// A mesh point carried onto the road between a node and the one after it.
Vec3f bendPoint(const TrackNode& node, const TrackNode& next, const Vec3f& meshPoint);
Vec3f bendPoint(int node, const Vec3f& meshPoint);  // node of the tables
void resetTrack();
void shrinkTrack();
void growTrack();
void smoothTrack();

// Drawing lists (GL layer).
// Opaque faces without a texture are compiled with blending off: their alpha
// is exactly 1, so blending would give the same pixels, and a software
// renderer saves reading the frame for every one of them. The dome list does
// the same for its filled panels. Tests set plainLists, rebuild the lists and
// compare pictures with lists that blend everything as the frame states it.
extern bool plainLists;
void buildTrackLists();
// After the nodes changed (a drag, a picked style): compiles again only the
// segments whose nodes differ from what their lists were compiled from and
// returns them. Meshes, textures and options are taken as they were at the
// last buildTrackLists; everything is compiled when that has not run yet.
std::vector<int> refreshTrackLists();
void buildObjectList(int model, uint32_t list);
// One placed object's list at its place on the track, for the race and the editor.
void drawSegmentObject(const SegmentObject& object);
