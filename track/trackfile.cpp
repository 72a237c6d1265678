// The track file: one item per line, CR LF, every table in a fixed order.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "app/console.h"
#include "app/numfmt.h"
#include "app/paths.h"
#include "app/textio.h"
#include "track/track.h"

namespace {

// What the reader was after, for the one line reported when the file ends early.
enum class Item {
    // Listed in the order readAll meets them in the file. Each value needs its own case in
    // describe; the numbers behind the values are never stored, so a new item can go anywhere in
    // the list.
    SegmentCount,
    NodeCount,
    StartNode,
    ControlPoint,
    ObjectCount,
    Object,
    ObjectModel,
    NodePosition,
    NodeFrame,
    NodeBank,
    NodeStyle,
    DomePosition,
    DomeScale,
    EditorOffset,
    EditorPitch,
    EditorYaw,
};

// Here a is a segment or node number and b an object's number within its segment, both counted
// from 0 as in the tables: Object with 3 and 0 gives "object 0 of segment 3". Items that occur
// once ignore both.
std::string describe(Item item, int a, int b) {
    const std::string sa = std::to_string(a), sb = std::to_string(b);
    switch (item) {
        case Item::SegmentCount: return "the segment count";
        case Item::NodeCount: return "the node count";
        case Item::StartNode: return "the start node";
        case Item::ControlPoint: return "the control point of segment " + sa;
        case Item::ObjectCount: return "the object count of segment " + sa;
        case Item::Object: return "object " + sb + " of segment " + sa;
        case Item::ObjectModel: return "the model name of object " + sb + " of segment " + sa;
        case Item::NodePosition: return "the position of node " + sa;
        case Item::NodeFrame: return "the frame of node " + sa;
        case Item::NodeBank: return "the bank of node " + sa;
        case Item::NodeStyle: return "the style name of node " + sa;
        case Item::DomePosition: return "the dome position";
        case Item::DomeScale: return "the dome scale";
        case Item::EditorOffset: return "the editor offset";
        case Item::EditorPitch: return "the editor pitch";
        case Item::EditorYaw: return "the editor yaw";
    }
    // Every listed Item returns above; this only gives the function a value after the switch.
    return "an item";
}

// Reads items and remembers where it was, so running out of file is one test.
class ItemSource {
public:
    explicit ItemSource(TextReader& reader) : reader_(reader) {}
    // Only notes the position and reads nothing. It has to be called before the read it describes,
    // or where() would name the previous item in the report.
    void at(Item item, int a = 0, int b = 0) {
        item_ = item;
        a_ = a;
        b_ = b;
    }
    // On false the file has ended and out keeps its old value.
    bool integer(int32_t& out) {
        if (endNow()) return false;
        out = reader_.readInt();
        return true;
    }
    // A number too large for a single would put an infinity into the track.
    bool single(float& out) {
        if (endNow()) return false;
        // out is written before the test, so after a false return it may hold an infinity or a NaN
        // and must not be used.
        out = reader_.readSingle();
        if (std::isfinite(out)) return true;
        infinite_ = true;
        return false;
    }
    // The && stops at the first number that fails, so nothing more is read after it and the reason
    // for the failure stays as it was set.
    bool vec(Vec3f& out) { return single(out.x) && single(out.y) && single(out.z); }
    // A name line keeps what comes before its first NUL.
    bool name(std::string& out) {
        if (endNow()) return false;
        std::string_view text = reader_.readText();
        // Undoes the padding of appendName: "arch" followed by 28 NULs comes back as "arch". A
        // line without a NUL is kept whole, whatever its length.
        size_t nul = text.find('\0');
        out.assign(text.substr(0, nul == std::string_view::npos ? text.size() : nul));
        return true;
    }
    std::string where() const { return describe(item_, a_, b_); }
    bool ended() const { return ended_; }
    bool infinite() const { return infinite_; }

private:
    // A file cut short is short even when blank lines follow its last item.
    bool endNow() {
        // Asked before each read, so a missing item is told apart from a value that happens to be
        // zero or empty.
        ended_ = reader_.noItemsLeft();
        return ended_;
    }
    // Held by reference: the reader must outlive this object.
    TextReader& reader_;
    bool ended_ = false;
    bool infinite_ = false;
    Item item_ = Item::SegmentCount;
    int a_ = 0, b_ = 0;
};

// The model stays a name here, because turning it into an index may load a model and so change the
// model table. object.model and object.list keep their 0 until placeObjects fills them.
struct PendingObject {
    SegmentObject object;
    std::string modelName;
};

struct PendingNode {
    Vec3f position, forward, up, side;
    float bank = 0;
    FixedName styleName;
};

// The whole file, read before any table is touched.
struct PendingTrack {
    // readAll puts the start node here and leaves info.startNode alone; loadTrack copies from this
    // field.
    int32_t startNode = 0;
    Vec3f control[kSegmentSlots];
    std::vector<PendingObject> objects[kSegmentSlots];
    PendingNode nodes[kNodeSlots];
    TrackInfo info;
};

// A track may come from anywhere: what it names must stay inside the game's data folder.
bool insideData(const char* path, const char* what, const std::string& name) {
    // An empty answer means the name is acceptable. Otherwise the answer is a phrase that
    // completes the sentence below after "which".
    const std::string problem = dataNameProblem(name);
    if (problem.empty()) return true;
    reportProblem(path, "names the " + std::string(what) + " \"" + name + "\", which " + problem +
                            "; the track is not loaded");
    return false;
}

// False comes about in two ways. Either a bad value was found and its line is already reported
// here, or the source ran out or met a number that is not finite, which only sets a flag for
// readTrackFile to report. A new check must keep to one of the two, so that one line appears and
// not two or none.
bool readAll(ItemSource& in, PendingTrack& t, const char* path) {
    int32_t segments = 0, nodes = 0;
    in.at(Item::SegmentCount);
    if (!in.integer(segments)) return false;
    in.at(Item::NodeCount);
    if (!in.integer(nodes)) return false;
    // Both counts must match exactly, since the loops below run over the full tables and not over
    // the counts read. The message spells out 32 and 512, so it has to follow any change of the
    // constants.
    if (segments != kSegmentSlots || nodes != kNodeSlots) {
        reportProblem(path, "holds " + std::to_string(segments) + " segments and " + std::to_string(nodes) +
                                          " nodes; a track has exactly 32 and 512");
        return false;
    }
    in.at(Item::StartNode);
    if (!in.integer(t.startNode)) return false;
    if (t.startNode < 0 || t.startNode >= kNodeSlots) {
        reportProblem(path, "start node " + std::to_string(t.startNode) + " is not a node of the track (0 to 511)");
        return false;
    }
    for (int s = 0; s < kSegmentSlots; ++s) {
        in.at(Item::ControlPoint, s);
        if (!in.vec(t.control[s])) return false;
        int32_t objectCount = 0;
        in.at(Item::ObjectCount, s);
        if (!in.integer(objectCount)) return false;
        // Zero is valid: the object loop is skipped and the next item belongs to the following
        // segment.
        if (objectCount < 0) {
            reportProblem(path,
                          "segment " + std::to_string(s) + " has an object count of " + std::to_string(objectCount));
            return false;
        }
        // Grown as objects arrive, so a wild count cannot claim memory the file does not back.
        std::vector<PendingObject>& objects = t.objects[s];
        // loadTrack uses the same PendingTrack again, so without this the previous track's objects
        // would be added to the new ones.
        objects.clear();
        for (int o = 0; o < objectCount; ++o) {
            PendingObject p;
            in.at(Item::Object, s, o);
            // The file's order is x, z, yaw, scale, which is not the field order of SegmentObject.
            // trackFileText writes the same order, and the two must change together.
            if (!in.single(p.object.x) || !in.single(p.object.z) || !in.single(p.object.yaw) ||
                !in.single(p.object.scale))
                return false;
            in.at(Item::ObjectModel, s, o);
            if (!in.name(p.modelName)) return false;
            if (!insideData(path, "model", p.modelName)) return false;
            objects.push_back(std::move(p));
        }
    }
    std::string style;
    for (int n = 0; n < kNodeSlots; ++n) {
        PendingNode& node = t.nodes[n];
        in.at(Item::NodePosition, n);
        if (!in.vec(node.position)) return false;
        in.at(Item::NodeFrame, n);
        // Nine numbers in the order forward, up, side, taken as they stand: they are not tested
        // for unit length or right angles.
        if (!in.vec(node.forward) || !in.vec(node.up) || !in.vec(node.side)) return false;
        in.at(Item::NodeBank, n);
        if (!in.single(node.bank)) return false;
        in.at(Item::NodeStyle, n);
        if (!in.name(style)) return false;
        node.styleName.assign(style);
        // Checked as kept: the cut to 32 characters could end a name in "..".
        if (!insideData(path, "style", node.styleName.str())) return false;
    }
    in.at(Item::DomePosition);
    if (!in.vec(t.info.domePosition)) return false;
    in.at(Item::DomeScale);
    if (!in.single(t.info.domeScale)) return false;
    in.at(Item::EditorOffset);
    if (!in.vec(t.info.editorOffset)) return false;
    in.at(Item::EditorPitch);
    if (!in.single(t.info.editorPitch)) return false;
    in.at(Item::EditorYaw);
    if (!in.single(t.info.editorYaw)) return false;
    return true;
}

// Scenery is shared by name: a model already in the table keeps its list.
void placeObjects(std::vector<PendingObject>& pending, TrackSegment& seg) {
    // The segment's old objects go; models they used stay in the model table and are found again
    // by name.
    seg.objects.clear();
    for (PendingObject& p : pending) {
        // A second object with the same model name finds the entry the first one made, so the
        // model is loaded and its list compiled once.
        int model = findModelByName(p.modelName);
        if (model < 0) {
            model = loadModel(p.modelName);
            uint32_t list = newTrackListName();
            if (model >= 0 && model < static_cast<int>(modelTable.models.size())) {
                // The list name is stored in the model table, where the lookup below and later
                // objects of this model pick it up. initTrackTables must have run before, or
                // newTrackListName gives 0.
                modelTable.models[static_cast<size_t>(model)].displayList = static_cast<int32_t>(list);
                buildObjectList(model, list);
            }
        }
        // An index outside the table is kept in the object with list 0, and trackFileText then
        // writes an empty name for it.
        p.object.model = model;
        p.object.list = (model >= 0 && model < static_cast<int>(modelTable.models.size()))
                            ? modelTable.models[static_cast<size_t>(model)].displayList
                            : 0;
        seg.objects.push_back(p.object);
    }
}

void appendLine(std::string& out, const std::string& item) {
    out += item;
    out += "\r\n";
}

void appendName(std::string& out, const char* text) {
    // strnlen stops at 32 even without a NUL, so the subtraction below cannot go under zero.
    // "arch" gives 4 characters, 28 NULs and CR LF, 34 bytes in all.
    size_t n = strnlen(text, 32);
    out.append(text, n);
    out.append(32 - n, '\0');
    out += "\r\n";
}

void appendVec(std::string& out, const Vec3f& v) {
    appendLine(out, formatGeneral(v.x));
    appendLine(out, formatGeneral(v.y));
    appendLine(out, formatGeneral(v.z));
}

// The whole file into t, or one line saying what is wrong.
bool readTrackFile(const char* path, PendingTrack& t) {
    TextReader reader(path);
    if (!reader.isOpen()) {
        // Compared with the reader's own wording, so this text and the one in TextReader must stay
        // equal.
        reportProblem(path, (reader.problem() == "not a regular file" ? "is not a regular file" : "cannot be opened") +
                                           std::string("; there is no track to race on"));
        return false;
    }
    ItemSource in(reader);
    if (!readAll(in, t, path)) {
        // At most one of the two flags is set, because reading stops at the first failure. With
        // neither set, readAll has already reported its line.
        if (in.ended()) reportProblem(path, "ends early, at " + in.where());
        if (in.infinite()) reportProblem(path, "has a number too large for a single in " + in.where());
        return false;
    }
    return true;
}

}  // namespace

bool trackFileReads(const char* path) {
    // A buffer of its own, on the heap because of its size, so a check does not disturb the one
    // loadTrack keeps. A file that fails is reported here just as in a load.
    const auto t = std::make_unique<PendingTrack>();
    return readTrackFile(path, *t);
}

bool loadTrack(const char* path) {
    static std::unique_ptr<PendingTrack> pending;  // kept between loads: no 50 KB churn per race entry
    // All calls share this one buffer, so two loads must not run at the same time. Leftovers of a
    // failed read do no harm: they are never committed, and a complete read replaces every value
    // that is.
    if (!pending) pending = std::make_unique<PendingTrack>();
    PendingTrack& t = *pending;
    if (!readTrackFile(path, t)) return false;

    // Complete: commit.
    segmentCount = kSegmentSlots;
    nodeCount = kNodeSlots;
    trackInfo.startNode = t.startNode;
    for (int s = 0; s < kSegmentSlots; ++s) {
        trackSegments[s].position = t.control[s];
        placeObjects(t.objects[s], trackSegments[s]);
    }
    for (int n = 0; n < kNodeSlots; ++n) {
        const PendingNode& p = t.nodes[n];
        TrackNode& node = trackNodes[n];
        node.position = p.position;
        node.forward = p.forward;
        node.up = p.up;
        node.side = p.side;
        node.bank = p.bank;
        node.styleName = p.styleName;
    }
    trackInfo.domePosition = t.info.domePosition;
    trackInfo.domeScale = t.info.domeScale;
    trackInfo.editorOffset = t.info.editorOffset;
    trackInfo.editorPitch = t.info.editorPitch;
    trackInfo.editorYaw = t.info.editorYaw;
    // Runs after the loop above because only then do all nodes carry the new track's style names;
    // the loop copies names and does not touch styleIndex.
    resolveSegmentStyles();
    return true;
}

std::string trackFileText() {
    // Held to the table sizes, so the loops below stay inside the arrays whatever the counts say.
    // The held values are also the ones written, so the counts agree with the items that follow.
    const int segs = segmentCount < 0 ? 0 : (segmentCount > kSegmentSlots ? kSegmentSlots : segmentCount);
    const int nodes = nodeCount < 0 ? 0 : (nodeCount > kNodeSlots ? kNodeSlots : nodeCount);
    std::string out;
    // A node takes 14 lines, 12 for its four vectors, one for the bank and one for the style name,
    // guessed at 16 bytes each: 512 nodes give 114688 + 4096 = 118784 bytes. This only saves
    // regrowing; a longer text still fits.
    out.reserve(static_cast<size_t>(nodes) * 14 * 16 + 4096);
    appendLine(out, formatInteger(segs));
    appendLine(out, formatInteger(nodes));
    appendLine(out, formatInteger(trackInfo.startNode));
    for (int s = 0; s < segs; ++s) {
        const TrackSegment& seg = trackSegments[s];
        appendVec(out, seg.position);
        appendLine(out, formatInteger(static_cast<long long>(seg.objects.size())));
        for (const SegmentObject& o : seg.objects) {
            appendLine(out, formatGeneral(o.x));
            appendLine(out, formatGeneral(o.z));
            appendLine(out, formatGeneral(o.yaw));
            appendLine(out, formatGeneral(o.scale));
            // The object count is already written, so an object with an unknown model still needs
            // its name line: it gets 32 NULs, and the lines after it keep their places.
            const bool known = o.model >= 0 && o.model < static_cast<int>(modelTable.models.size());
            appendName(out, known ? modelTable.models[static_cast<size_t>(o.model)].name : "");
        }
    }
    for (int n = 0; n < nodes; ++n) {
        const TrackNode& node = trackNodes[n];
        appendVec(out, node.position);
        appendVec(out, node.forward);
        appendVec(out, node.up);
        appendVec(out, node.side);
        appendLine(out, formatGeneral(node.bank));
        // Only the style's name is saved, not styleIndex, which is a place in segmentStyles and
        // means nothing outside the running program.
        appendName(out, node.styleName.text);
    }
    appendVec(out, trackInfo.domePosition);
    appendLine(out, formatGeneral(trackInfo.domeScale));
    appendVec(out, trackInfo.editorOffset);
    appendLine(out, formatGeneral(trackInfo.editorPitch));
    appendLine(out, formatGeneral(trackInfo.editorYaw));
    return out;
}

bool saveTrack(const char* path) {
    // The text is complete in memory before the file is touched, and it goes out in a single call.
    if (writeGameFileAtomically(path, trackFileText())) return true;
    reportProblem(path, "could not be written; the previous file is kept");
    return false;
}
