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
#include "model/model.h"
#include "ship/ship.h"
#include "track/track.h"

EditorState editorState;

namespace {

const char* const kBuildingNames[3] = {"data\\buildings\\two-towers.obj", "data\\buildings\\sandwich.obj",
                                       "data\\buildings\\i-shaped.obj"};

bool guardOpen() { return frameClock.keyGuardTick < frameClock.tick; }
void rearmGuard(int ms = 150) { frameClock.keyGuardTick = frameClock.tick + ms; }

// Minus and plus key of tweak values 0 to 5, as in the race.
// Values 0 to 5 only: value 6 has no keys here.
void tweakKeys(float step) {
    applyTweakKeys(step, 6);
    printTweakRows();
}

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
    if (keyDown(263)) setView(90.0f, 0.0f);   // keypad 7: top
    if (keyDown(257)) setView(0.0f, 0.0f);    // keypad 1: front
    if (keyDown(259)) setView(0.0f, -90.0f);  // keypad 3: side
    const MouseData& mouse = inputState.mouseData;
    if (mouse.scrollDown) info.editorOffset.z -= step;
    if (mouse.scrollUp) info.editorOffset.z += step;
    if (editorState.editMode == 4) {
        if (keyDown(264)) info.domeScale = static_cast<float>(info.domeScale + 0.01 * step);
        if (keyDown(258)) info.domeScale = static_cast<float>(info.domeScale - 0.01 * step);
    }
}

// Pointer motion in window pixels, scaled to the virtual 800 x 500 screen.
double motionX(double factor) {
    const MouseData& mouse = inputState.mouseData;
    return mouse.deltaX * frameClock.timeFactor * displayState.width * factor / 800.0;
}
double motionY(double factor) {
    const MouseData& mouse = inputState.mouseData;
    return mouse.deltaY * frameClock.timeFactor * displayState.viewportHeight * factor / 500.0;
}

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
            trackInfo.editorPitch = static_cast<float>(trackInfo.editorPitch + vh * mouse.deltaY / 500.0 * tf * 0.1);
            trackInfo.editorYaw = static_cast<float>(trackInfo.editorYaw - w * mouse.deltaX / 800.0 * tf * s * 0.1);
        } else {
            trackInfo.editorOffset.x = static_cast<float>(trackInfo.editorOffset.x + motionX(0.005));
            trackInfo.editorOffset.y = static_cast<float>(trackInfo.editorOffset.y - motionY(0.005));
        }
    }

    if (ed.dragging == 1 && mouse.buttonDown != 1) {
        ed.dragging = 0;
        // Only the segments the moved point reshaped are compiled again.
        if (ed.displayMode == 1 && ed.editMode == 0) refreshTrackLists();
    }

    if (ed.editMode == 0 && mouse.buttonDown == 1) {
        if (ed.dragging == 0) {
            ed.selectedPoint = ed.hoveredPoint;
        } else if (ed.selectedPoint >= 0 && ed.selectedPoint < segmentCount) {
            Vec3f& p = trackSegments[ed.selectedPoint].position;
            p.x = static_cast<float>(p.x + motionX(0.0025));
            p.z = static_cast<float>(p.z + motionY(0.0025));
        }
        ed.dragging = 1;
    }

    if (ed.editMode == 3 && mouse.buttonDown == 1) {
        if (ed.dragging == 0) {
            ed.selectedObject = ed.hoveredObject;
        } else if (SegmentObject* object = selectedEditorObject()) {
            object->x = static_cast<float>(object->x + motionX(0.0025));
            object->z = static_cast<float>(object->z + motionY(0.0025));
        }
        ed.dragging = 1;
    }

    if (ed.editMode == 1 && mouse.buttonDown == 1 && guardOpen()) {
        ed.pickedNode = ed.hoveredNode;
        const int style = editorStyleIndex();
        if (style >= 0 && ed.pickedNode >= 0 && ed.pickedNode < kNodeSlots) {
            TrackNode& node = trackNodes[ed.pickedNode];
            node.styleIndex = style;
            node.styleName = segmentStyles[static_cast<size_t>(style)].name;
            refreshTrackLists();
        }
        rearmGuard();
    }

    if (ed.editMode == 2 && mouse.buttonDown == 1 && guardOpen()) {
        ed.pickedNode = ed.hoveredNode;
        trackInfo.startNode = ed.pickedNode;
        rearmGuard();
    }
}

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

    if (keyDown(286)) {  // F5
        ed.editMode = 0;
        rearmGuard();
    } else if (keyDown(287)) {  // F6
        ed.editMode = 1;
        buildTrackLists();
        rearmGuard();
    } else if (keyDown(288)) {  // F7
        ed.editMode = 2;
        rearmGuard();
    } else if (keyDown(289)) {  // F8
        ed.editMode = 4;
        ed.displayMode = 1;
        buildTrackLists();
        rearmGuard();
    } else if (keyDown(290)) {  // F9
        ed.editMode = 3;
        rearmGuard();
    }

    if (keyDown(kKeyTab)) {
        ed.displayMode = 1 - ed.displayMode;
        if (ed.displayMode == 1) buildTrackLists();
        rearmGuard();
    }

    if (keyDown(282)) {  // F1
        editorResetTrack();
        rearmGuard();
    } else if (keyDown(283)) {  // F2
        editorSaveTrack();
        rearmGuard();
    } else if (keyDown(284)) {  // F3
        editorLoadTrack();
        rearmGuard();
    }
}

void objectKeys(float step) {
    EditorState& ed = editorState;
    if (keyDown('n') && ed.selectedPoint >= 0 && ed.selectedPoint < segmentCount) {
        TrackSegment& seg = trackSegments[ed.selectedPoint];
        SegmentObject object;
        const double q1 = randomUnit();
        const double q2 = randomUnit();
        object.x = static_cast<float>(seg.position.x + 0.5 * q1 - 0.25);
        object.z = static_cast<float>(seg.position.z + 0.5 * q2 - 0.25);
        object.yaw = 0;
        object.scale = 0;
        if (!ed.buildings.empty()) {
            object.model = ed.buildings[0].model;
            object.list = ed.buildings[0].list;
        }
        if (seg.objectCount < 0 || seg.objectCount > static_cast<int>(seg.objects.size()))
            seg.objectCount = static_cast<int32_t>(seg.objects.size());
        seg.objects.resize(static_cast<size_t>(seg.objectCount));
        seg.objects.push_back(object);
        seg.objectCount += 1;
        rearmGuard(300);
    }
    SegmentObject* object = selectedEditorObject();
    if (!object) return;
    if (keyDown(kKeyPadPlus)) {
        object->scale = static_cast<float>(object->scale + step / 1000.0);
    } else if (keyDown(kKeyPadMinus)) {
        object->scale = static_cast<float>(object->scale - step / 1000.0);
    } else if (keyDown(260)) {
        object->yaw += step;
    } else if (keyDown(262)) {
        object->yaw -= step;
    }
}

double distance3(const Vec3f& p, double x, double y, double z) {
    const double dx = p.x - x, dy = p.y - y, dz = p.z - z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

float editorEditStep() {
    float step = 0.1f;
    if (keyDown(kKeyLeftCtrl)) step = step * 10.0f;
    if (keyDown(kKeyLeftShift)) step = step / 10.0f;
    return static_cast<float>(step * frameClock.timeFactor);
}

int wrapEditorSegment(int s) {
    if (s >= segmentCount) s -= segmentCount;
    if (s < 0) s += segmentCount;
    return s;
}

SegmentObject* selectedEditorObject() {
    const EditorState& ed = editorState;
    if (ed.selectedPoint < 0 || ed.selectedPoint >= segmentCount || ed.selectedPoint >= kSegmentSlots) return nullptr;
    TrackSegment& seg = trackSegments[ed.selectedPoint];
    const int count = std::min(seg.objectCount, static_cast<int32_t>(seg.objects.size()));
    if (ed.selectedObject < 0 || ed.selectedObject >= count) return nullptr;
    return &seg.objects[static_cast<size_t>(ed.selectedObject)];
}

int editorStyleIndex() {
    if (styleCount <= 0 || segmentStyles.empty()) return -1;
    const int last = std::min(styleCount, static_cast<int>(segmentStyles.size())) - 1;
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
    std::string line = std::string(kTrackFilePath) + ": " + (done ? success : failure);
    if (!done && reportedLineCount() != reportsBefore) line = lastReportedLine();
    consoleWriteRow(kEditorFileRow, line);
}

}  // namespace

bool editorSaveTrack() {
    const int reportsBefore = reportedLineCount();
    // The file keeps the nodes too: make them follow this frame's control points.
    buildTrackNodes();
    const bool saved = saveTrack();
    showFileOutcome(saved, "saved", "not saved", reportsBefore);
    return saved;
}

bool editorLoadTrack() {
    const int reportsBefore = reportedLineCount();
    // A bad file leaves the tables as they were.
    const bool loaded = loadTrack();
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
    resetTrack();
    // Open on the player's track when the file reads completely, so a save
    // from a fresh session cannot replace it with the default circle.
    loadTrack();
    loadEditorStyles();
    EditorState& ed = editorState;
    ed.buildings.assign(3, Building{});
    for (int i = 0; i < 3; ++i) {
        Building& b = ed.buildings[static_cast<size_t>(i)];
        b.name = kBuildingNames[i];
        b.model = loadModel(b.name);
        const uint32_t list = newTrackListName();
        if (b.model >= 0 && b.model < static_cast<int>(modelTable.models.size()))
            modelTable.models[static_cast<size_t>(b.model)].displayList = static_cast<int32_t>(list);
        buildObjectList(b.model, list);
        b.list = static_cast<int32_t>(list);
    }
    buildTrackLists();
}

void editorLoop() { runModeLoop(editorStep, renderEditorFrame); }

void editorStep() {
    if (keyDown(kKeyEscape) && guardOpen()) loopExit = 1;
    const float step = editorEditStep();
    tweakKeys(step);
    viewKeys(step);
    if (editorState.pointerOverUi == 0) pointerEdits();
    if (!guardOpen()) return;
    trackKeys();
    if (editorState.editMode == 3) objectKeys(step);
}

int nearestControlPoint(double x, double y, double z) {
    double best = 9999;
    int found = 0;
    for (int i = 0; i < segmentCount && i < kSegmentSlots; ++i) {
        const double d = distance3(trackSegments[i].position, x, y, z);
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
    const int count = std::min(seg.objectCount, static_cast<int32_t>(seg.objects.size()));
    double best = 9999;
    int found = 0;
    for (int i = 0; i < count; ++i) {
        const SegmentObject& o = seg.objects[static_cast<size_t>(i)];
        const double dx = o.x - x, dz = o.z - z;
        const double d = std::sqrt(dx * dx + dz * dz);
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return found;
}
