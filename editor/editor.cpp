// Track editor: entry assets, the loop, one frame's edits from the input, and
// the picking sums. Drawing lives in editor_gl.cpp.
#include "editor/editor.h"

#include <algorithm>
#include <cmath>

#include "app/console.h"
#include "app/display.h"
#include "app/frameclock.h"
#include "app/modeloop.h"
#include "app/input.h"
#include "app/numfmt.h"
#include "app/platform.h"
#include "app/random.h"
#include "session/player.h"
#include "model/model.h"
#include "ship/ship.h"
#include "track/track.h"

// Turns keys and pointer motion into changes to the shared track tables, and works out which
// point, node or object lies under the pointer. Each frame, editorStep applies the input, rebuilds
// the nodes and picks nodes or objects; once the view is drawn, editorPointerStep finds the
// pointer's new 3-D point and records the interface for drawing. A click therefore selects what an
// earlier step marked as hovered. Selections are kept in editorState as plain indexes, which can
// outlive what they pointed at, so they are checked against the tables before use.
EditorState editorState;

namespace {

const char* const kBuildingNames[3] = {"data\\buildings\\two-towers.obj", "data\\buildings\\sandwich.obj",
                                       "data\\buildings\\i-shaped.obj"};

bool guardOpen() { return keyGuardOpen(); }
void rearmGuard(int ms = kKeyGuardMs) { armKeyGuard(ms); }

// Minus and plus key of tweak values 0 to 5, as in the race.
// Values 0 to 5 only: value 6 has no keys here.
void tweakKeys(float step) {
    applyTweakKeys(step, 6);
    printTweakRows();
}

// Clearing the offset drops any pan and zoom, so a preset view looks straight at the origin again.
void setView(float pitch, float yaw) {
    trackInfo.editorPitch = pitch;
    trackInfo.editorYaw = yaw;
    trackInfo.editorOffset = Vec3f{};
}

void viewKeys(float step) {
    TrackInfo& info = trackInfo;
    if (keyDown(kKeyLeft)) info.editorYaw = static_cast<float>(info.editorYaw - 10.0 * step);
    if (keyDown(kKeyRight)) info.editorYaw = static_cast<float>(info.editorYaw + 10.0 * step);
    if (keyDown(kKeyUp)) info.editorPitch = static_cast<float>(info.editorPitch - 10.0 * step);
    if (keyDown(kKeyDown)) info.editorPitch = static_cast<float>(info.editorPitch + 10.0 * step);
    if (keyDown(kKeyPad7)) setView(90.0f, 0.0f);   // top
    if (keyDown(kKeyPad1)) setView(0.0f, 0.0f);    // front
    if (keyDown(kKeyPad3)) setView(0.0f, -90.0f);  // side
    const MouseData& mouse = inputState.mouseData;
    // The camera already stands 3 back and this offset is added to it, so a smaller z moves the
    // track away and a larger one brings it closer.
    if (mouse.scrollDown) info.editorOffset.z -= step;
    if (mouse.scrollUp) info.editorOffset.z += step;
    if (editorState.editMode == kEditDome) {
        if (keyDown(kKeyPad8)) info.domeScale = static_cast<float>(info.domeScale + 0.01 * step);
        if (keyDown(kKeyPad2)) info.domeScale = static_cast<float>(info.domeScale - 0.01 * step);
    }
}

// Pointer motion in window pixels, scaled to the virtual 800 x 500 screen.
double motionX(double factor) {
    // With a window 800 wide, a time factor of 1 and a factor of 0.0025, a motion of 10 gives
    // 0.025; at 1600 wide the same motion gives 0.05.
    const MouseData& mouse = inputState.mouseData;
    return mouse.deltaX * frameClock.timeFactor * displayState.width * factor / 800.0;
}
double motionY(double factor) {
    const MouseData& mouse = inputState.mouseData;
    return mouse.deltaY * frameClock.timeFactor * displayState.viewportHeight * factor / 500.0;
}

// The end of a drag is handled before the presses below. In the two dragging modes the first frame
// of a press selects what was hovered and moves nothing; later frames, with dragging at 1, move
// the selection.
void pointerEdits() {
    EditorState& ed = editorState;
    const MouseData& mouse = inputState.mouseData;
    const double tf = frameClock.timeFactor;
    const double w = displayState.width;
    const double vh = displayState.viewportHeight;

    if (mouse.buttonDown == 2) {
        if (keyDown(kKeyLeftShift)) {
            // Below the middle of the window the drag turns the other way, as if grabbing the far side.
            const double s = mouse.y > vh / 2.0 ? -1.0 : 1.0;
            // With a viewport 500 high and a time factor of 1, a vertical motion of 10 tilts the
            // view by 1 degree.
            trackInfo.editorPitch = static_cast<float>(trackInfo.editorPitch + vh * mouse.deltaY / 500.0 * tf * 0.1);
            trackInfo.editorYaw = static_cast<float>(trackInfo.editorYaw - w * mouse.deltaX / 800.0 * tf * s * 0.1);
        } else {
            trackInfo.editorOffset.x = static_cast<float>(trackInfo.editorOffset.x + motionX(0.005));
            trackInfo.editorOffset.y = static_cast<float>(trackInfo.editorOffset.y - motionY(0.005));
        }
    }

    // The last move came in an earlier step, which went on to rebuild the nodes, so the lists
    // refreshed here already see the final shape.
    if (ed.dragging == 1 && mouse.buttonDown != 1) {
        ed.dragging = 0;
        // Only the segments the moved point reshaped are compiled again.
        if (ed.displayMode == 1 && ed.editMode == kEditNodeLocation) refreshTrackLists();
    }

    if (ed.editMode == kEditNodeLocation && mouse.buttonDown == 1) {
        if (ed.dragging == 0) {
            ed.selectedPoint = ed.hoveredPoint;
        } else if (ed.selectedPoint >= 0 && ed.selectedPoint < segmentCount) {
            Vec3f& p = trackSegments[ed.selectedPoint].position;
            p.x = static_cast<float>(p.x + motionX(0.0025));
            // The pointer's vertical motion goes to z, not y: dragging moves a point over the
            // ground plane and leaves its height alone.
            p.z = static_cast<float>(p.z + motionY(0.0025));
        }
        ed.dragging = 1;
    }

    if (ed.editMode == kEditObject && mouse.buttonDown == 1) {
        if (ed.dragging == 0) {
            // The index comes from the pick at the end of an earlier step, and counts within the
            // selected segment's own objects.
            ed.selectedObject = ed.hoveredObject;
        } else if (SegmentObject* object = selectedEditorObject()) {
            object->x = static_cast<float>(object->x + motionX(0.0025));
            object->z = static_cast<float>(object->z + motionY(0.0025));
        }
        ed.dragging = 1;
    }

    // There is no dragging state here. The guard spaces out the repeats while the button is held,
    // and arming it also holds back trackKeys and objectKeys later in the same step.
    if (ed.editMode == kEditSegmentStyle && mouse.buttonDown == 1 && guardOpen()) {
        ed.pickedNode = ed.hoveredNode;
        const int style = editorStyleIndex();
        // The style is -1 when the style list is empty; the node is then left as it was, though
        // the pick is still recorded.
        if (style >= 0 && ed.pickedNode >= 0 && ed.pickedNode < kNodeSlots) {
            TrackNode& node = trackNodes[ed.pickedNode];
            // The node holds its style both as an index and as a name, so the two must be changed
            // together.
            node.styleIndex = style;
            node.styleName = segmentStyles[static_cast<size_t>(style)].name;
            refreshTrackLists();
        }
        rearmGuard();
    }

    if (ed.editMode == kEditStartSegment && mouse.buttonDown == 1 && guardOpen()) {
        ed.pickedNode = ed.hoveredNode;
        trackInfo.startNode = ed.pickedNode;
        rearmGuard();
    }
}

// The caller tests the guard once for the whole function, so keys from different groups held
// together all act in the same frame. Within F5 to F9, and within F1 to F3, the first match wins.
void trackKeys() {
    EditorState& ed = editorState;
    if (keyDown('s')) {
        smoothTrack();
        rearmGuard();
    }
    if (keyDown('e')) {
        growTrack();
        rearmGuard();
    }
    if (keyDown('c')) {
        shrinkTrack();
        rearmGuard();
    }

    if (keyDown(kKeyF5)) {
        ed.editMode = kEditNodeLocation;
        rearmGuard();
    } else if (keyDown(kKeyF6)) {
        ed.editMode = kEditSegmentStyle;
        buildTrackLists();
        rearmGuard();
    } else if (keyDown(kKeyF7)) {
        ed.editMode = kEditStartSegment;
        rearmGuard();
    } else if (keyDown(kKeyF8)) {
        ed.editMode = kEditDome;
        // Dome editing forces the solid display, so the lists are built here just as Tab does when
        // it switches to solid.
        ed.displayMode = 1;
        buildTrackLists();
        rearmGuard();
    } else if (keyDown(kKeyF9)) {
        ed.editMode = kEditObject;
        rearmGuard();
    }

    if (keyDown(kKeyTab)) {
        // Flips between 0 and 1, which relies on displayMode never holding another value. Going
        // back to wire needs no lists.
        ed.displayMode = 1 - ed.displayMode;
        if (ed.displayMode == 1) buildTrackLists();
        rearmGuard();
    }

    if (keyDown(kKeyF1)) {
        editorResetTrack();
        rearmGuard();
    } else if (keyDown(kKeyF2)) {
        editorSaveTrack();
        rearmGuard();
    } else if (keyDown(kKeyF3)) {
        editorLoadTrack();
        rearmGuard();
    }
}

void objectKeys(float step) {
    EditorState& ed = editorState;
    if (keyDown('n') && ed.selectedPoint >= 0 && ed.selectedPoint < segmentCount) {
        TrackSegment& seg = trackSegments[ed.selectedPoint];
        SegmentObject object;
        // Two separate statements fix the order of the draws: the first goes to x, the second to
        // z.
        const double q1 = randomUnit();
        const double q2 = randomUnit();
        // Places the object within a small square around the control point: a draw of 0.5 lands on
        // the point itself, and 0.9 lands 0.2 beyond it.
        object.x = static_cast<float>(seg.position.x + 0.5 * q1 - 0.25);
        object.z = static_cast<float>(seg.position.z + 0.5 * q2 - 0.25);
        object.yaw = 0;
        object.scale = 0;
        if (!ed.buildings.empty()) {
            object.model = ed.buildings[0].model;
            object.list = ed.buildings[0].list;
        }
        seg.objects.push_back(object);
        rearmGuard(300);
    }
    // Looked up after the push_back above, which may move the segment's objects in memory. Adding
    // an object does not select it, so the keypad keys go on changing the earlier selection.
    SegmentObject* object = selectedEditorObject();
    if (!object) return;
    if (keyDown(kKeyPadPlus)) {
        object->scale = static_cast<float>(object->scale + step / 1000.0);
    } else if (keyDown(kKeyPadMinus)) {
        object->scale = static_cast<float>(object->scale - step / 1000.0);
    } else if (keyDown(kKeyPad4)) {
        object->yaw += step;
    } else if (keyDown(kKeyPad6)) {
        object->yaw -= step;
    }
}

double distance3(const Vec3f& p, double x, double y, double z) {
    const double dx = p.x - x, dy = p.y - y, dz = p.z - z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// One step is enough for an index less than one lap out of range: with 32 segments, -2 becomes 30
// and 33 becomes 1.
int wrapEditorSegment(int s) {
    if (s >= segmentCount) s -= segmentCount;
    if (s < 0) s += segmentCount;
    return s;
}

// The pointer goes straight into the segment's vector, so it must not be kept across a change to
// that vector, such as adding an object or loading a track.
SegmentObject* selectedEditorObject() {
    const EditorState& ed = editorState;
    if (ed.selectedPoint < 0 || ed.selectedPoint >= segmentCount || ed.selectedPoint >= kSegmentSlots) return nullptr;
    TrackSegment& seg = trackSegments[ed.selectedPoint];
    const int count = static_cast<int>(seg.objects.size());
    if (ed.selectedObject < 0 || ed.selectedObject >= count) return nullptr;
    return &seg.objects[static_cast<size_t>(ed.selectedObject)];
}

// Writes the clamped value back to currentStyle, so some callers use it for that effect alone and
// drop the result. An empty list gives -1 and leaves currentStyle untouched.
int editorStyleIndex() {
    if (segmentStyles.empty()) return -1;
    const int last = static_cast<int>(segmentStyles.size()) - 1;
    if (editorState.currentStyle > last) editorState.currentStyle = last;
    if (editorState.currentStyle < 0) editorState.currentStyle = 0;
    return editorState.currentStyle;
}

void editorResetTrack() {
    resetTrack();
    // The reset restarts the style list from the nodes; keep the five on offer.
    loadEditorStyles();
    editorStyleIndex();
}

namespace {

// The outcome of a save or load on a console row below the tweak read-out,
// which the editor rewrites every frame; the row keeps it until the next one.
void showFileOutcome(bool done, const char* success, const char* failure, int reportsBefore) {
    std::string line = trackFilePath(editorTrack) + ": " + (done ? success : failure);
    // A changed count means a problem was reported while the file was being handled, and that line
    // says more than the general failure text. This is why callers take the count before they
    // start.
    if (!done && reportedLineCount() != reportsBefore) line = lastReportedLine();
    consoleWriteRow(kEditorFileRow, line);
}

}  // namespace

int editorTrack = 0;

bool editorSaveTrack() {
    const int reportsBefore = reportedLineCount();
    // The file keeps the nodes too: make them follow this frame's control points.
    buildTrackNodes();
    const bool saved = saveTrack(trackFilePath(editorTrack).c_str());
    showFileOutcome(saved, "saved", "not saved", reportsBefore);
    return saved;
}

// The steps after the load run whether or not it succeeded. The object selection goes back to 0
// because the old index may not fit the loaded segments; the selected point is kept.
bool editorLoadTrack() {
    const int reportsBefore = reportedLineCount();
    // A bad file leaves the tables as they were.
    const bool loaded = loadTrack(trackFilePath(editorTrack).c_str());
    showFileOutcome(loaded, "loaded", "not loaded", reportsBefore);
    loadEditorStyles();
    editorStyleIndex();
    buildTrackLists();
    editorState.selectedObject = 0;
    return loaded;
}

void loadEditorStyles() {
    for (int i = 1; i <= 5; ++i) addSegmentStyle("data\\tracks\\seg" + std::to_string(i));
}

void loadEditorAssets() {
    // Comes first so that a failed load below, whose result is not checked, leaves the default
    // track to edit.
    resetTrack();
    // The track the menu last chose. Open on it when the file reads
    // completely, so a save from a fresh session cannot replace it with the
    // default circle.
    editorTrack = readPlayerChoices().track;
    loadTrack(trackFilePath(editorTrack).c_str());
    loadEditorStyles();
    EditorState& ed = editorState;
    ed.buildings.assign(3, Building{});
    for (int i = 0; i < 3; ++i) {
        Building& b = ed.buildings[static_cast<size_t>(i)];
        b.name = kBuildingNames[i];
        b.model = loadModel(b.name);
        // Each building gets its own list name, stored both in its model's table entry and in the
        // Building, from which objectKeys copies it into new objects.
        const uint32_t list = newTrackListName();
        if (b.model >= 0 && b.model < static_cast<int>(modelTable.models.size()))
            modelTable.models[static_cast<size_t>(b.model)].displayList = static_cast<int32_t>(list);
        buildObjectList(b.model, list);
        b.list = static_cast<int32_t>(list);
    }
    buildTrackLists();
}

// The pointer step has to follow the view, because it reads the depth the view left in the buffer.
void editorLoop() { runModeLoop(editorStep, drawEditorView, editorPointerStep, drawEditorUi); }

void editorStep() {
    EditorState& ed = editorState;
    // Asks the loop to end but does not return, so the rest of this step still runs.
    if (keyDown(kKeyEscape) && guardOpen()) loopExit = 1;
    // The editor's edit amount is the race's tweak step.
    const float step = tweakStep();
    tweakKeys(step);
    viewKeys(step);
    // While the pointer is over the interface, a press belongs to the menus and must not also move
    // or select parts of the track.
    if (ed.pointerOverUi == 0) pointerEdits();
    // Tested again here because a style or start-node click in pointerEdits may have just armed
    // it. The view and tweak keys above do not wait for it.
    if (guardOpen()) {
        trackKeys();
        if (ed.editMode == kEditObject) objectKeys(step);
    }
    // The view draws this frame's control points' nodes, and highlights what
    // lies nearest the 3-D point the last frame found under the pointer.
    buildTrackNodes();
    const MouseData& mouse = inputState.mouseData;
    if (ed.editMode == kEditSegmentStyle || ed.editMode == kEditStartSegment)
        ed.hoveredNode = nearestNodeAroundSelection(mouse.x3d, mouse.y3d, mouse.z3d);
    if (ed.editMode == kEditObject) ed.hoveredObject = nearestSelectedObject(mouse.x3d, mouse.z3d);
}

namespace {

// Records the interface pass for drawEditorUi.
class UiRecorder : public EditorUiPainter {
public:
    // Recording starts by emptying the caller's vector, so the last frame's items do not pile up.
    // The recorder holds a reference to it, so the vector must outlive the recorder.
    explicit UiRecorder(std::vector<EditorUiItem>& items) : items_(items) { items_.clear(); }
    void readout(const MouseData& mouse, int objectCount) override {
        EditorUiItem item;
        item.kind = EditorUiItem::kReadout;
        item.mouse = mouse;
        item.objectCount = objectCount;
        items_.push_back(std::move(item));
    }
    void box(float x, float y, int width, int height, bool highlight) override {
        EditorUiItem item;
        item.kind = EditorUiItem::kBox;
        item.left = x;
        item.top = y;
        item.width = width;
        item.height = height;
        item.highlight = highlight;
        items_.push_back(std::move(item));
    }
    void labels(const std::vector<std::string>& texts, int hovered) override {
        EditorUiItem item;
        item.kind = EditorUiItem::kLabels;
        item.texts = texts;
        item.hovered = hovered;
        items_.push_back(std::move(item));
    }
    void menuEntry(float left, float top, float right, float bottom, bool hovered, const std::string& text) override {
        EditorUiItem item;
        item.kind = EditorUiItem::kMenuEntry;
        item.left = left;
        item.top = top;
        item.right = right;
        item.bottom = bottom;
        // A menu entry's hover shares the highlight field with boxes; paintEditorUi passes it back
        // as hovered.
        item.highlight = hovered;
        // The replay reads texts[0] without checking, so a menu entry must always be recorded with
        // one text.
        item.texts = {text};
        items_.push_back(std::move(item));
    }

private:
    std::vector<EditorUiItem>& items_;
};

}  // namespace

std::vector<EditorUiItem> editorUiPicture;

// Replays the items in recorded order, so whatever was laid out later is painted over what came
// before. The recorder does not store begin and end; they are supplied here.
void paintEditorUi(const std::vector<EditorUiItem>& items, EditorUiPainter& painter) {
    painter.begin();
    for (const EditorUiItem& item : items) {
        switch (item.kind) {
            case EditorUiItem::kReadout:
                painter.readout(item.mouse, item.objectCount);
                break;
            case EditorUiItem::kBox:
                painter.box(item.left, item.top, item.width, item.height, item.highlight);
                break;
            case EditorUiItem::kLabels:
                painter.labels(item.texts, item.hovered);
                break;
            case EditorUiItem::kMenuEntry:
                painter.menuEntry(item.left, item.top, item.right, item.bottom, item.highlight, item.texts[0]);
                break;
        }
    }
    painter.end();
}

void editorPointerStep() {
    EditorState& ed = editorState;
    MouseData& mouse = inputState.mouseData;
    // The control points' markers have just shown the hover picked a frame
    // earlier; the next frame's take the point the last frame found.
    if (ed.editMode == kEditNodeLocation) {
        // Writes out the old hover's position before choosing a new one, so the console agrees
        // with the marker just shown.
        const int p = ed.hoveredPoint;
        if (p >= 0 && p < segmentCount && p < kSegmentSlots) {
            const Vec3f& a = trackSegments[p].position;
            consoleWrite(formatGeneral(a.x) + "\t" + formatGeneral(a.y) + "\t" + formatGeneral(a.z));
            consoleEndLine();
        }
        ed.hoveredPoint = nearestControlPoint(mouse.x3d, mouse.y3d, mouse.z3d);
    }
    // The depth under the pointer is the view's, drawn just before.
    unprojectPointer(mouse.x, mouse.y, mouse.x3d, mouse.y3d, mouse.z3d);
    UiRecorder recorder(editorUiPicture);
    // The pass only records at this point; nothing is drawn until drawEditorUi.
    editorUiPass(&recorder);
}

int nearestControlPoint(double x, double y, double z) {
    double best = 9999;
    int found = 0;
    for (int i = 0; i < segmentCount && i < kSegmentSlots; ++i) {
        const double d = distance3(trackSegments[i].position, x, y, z);
        // The strict comparison lets the lower index win a tie. If nothing lies within 9999, the
        // result is 0, so callers always get an index and never a sign of failure.
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return found;
}

int nearestNodeAroundSelection(double x, double y, double z) {
    double best = 9999;
    int found = 0;
    for (int k = -2; k <= 2; ++k) {
        // Each segment owns 16 consecutive nodes. With 32 segments and point 0 selected, k = -2
        // gives segment 30, so the search starts at nodes 480 to 495 and then runs through
        // segments 31, 0, 1 and 2.
        const int s = wrapEditorSegment(editorState.selectedPoint + k);
        for (int n = 16 * s; n < 16 * s + 16; ++n) {
            if (n < 0 || n >= kNodeSlots) continue;
            const double d = distance3(trackNodes[n].position, x, y, z);
            if (d < best) {
                best = d;
                found = n;
            }
        }
    }
    return found;
}

int nearestSelectedObject(double x, double z) {
    const int point = editorState.selectedPoint;
    if (point < 0 || point >= segmentCount || point >= kSegmentSlots) return 0;
    const TrackSegment& seg = trackSegments[point];
    const int count = static_cast<int>(seg.objects.size());
    double best = 9999;
    int found = 0;
    for (int i = 0; i < count; ++i) {
        const SegmentObject& o = seg.objects[static_cast<size_t>(i)];
        // Height is ignored, so an object is picked by its place on the ground plane. An empty
        // segment gives 0, which selectedEditorObject then turns into null.
        const double dx = o.x - x, dz = o.z - z;
        const double d = std::sqrt(dx * dx + dz * dz);
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return found;
}
