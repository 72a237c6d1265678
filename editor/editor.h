// The track editor: its state, loop, editing input, menu bar and picking.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/input.h"

// What the left button edits; the menu and the read-out name them in this order.
enum EditMode : int {
    kEditNodeLocation = 0,
    kEditSegmentStyle = 1,
    kEditStartSegment = 2,
    kEditObject = 3,
    kEditDome = 4,
};

struct Building {
    std::string name;  // at most 32 characters
    int32_t model = 0;
    int32_t list = 0;
};

struct EditorState {
    EditMode editMode = kEditNodeLocation;
    int displayMode = 0;  // 0 wire, 1 solid
    int selectedPoint = 0;
    int hoveredPoint = 0;
    int pickedNode = 0;
    int hoveredNode = 0;
    int selectedObject = 0;
    int hoveredObject = 0;
    int currentStyle = 0;
    int dragging = 0;
    int pointerOverUi = 0;
    int menuType = 0;  // 0 none, 1 File, 2 Editing Mode, 3 Segment Style, 4 Object File
    uint8_t menuOpen = 0;
    float menuX = 0, menuY = 0;
    // The left button in the last interface pass, and whether its press began
    // while a menu was already open: File's New, Save and Load need that.
    int lastButtonDown = 0;
    int pressBeganInMenu = 0;
    int editorAssetsLoaded = 0;
    std::vector<Building> buildings;
};
extern EditorState editorState;
// The track file's number: "data\tracks\<n>.trk" is loaded, saved and named
// in the File label. Entry takes the menu's choice from player.dat.
extern int editorTrack;

// Entry and loop. enterEditor sets the GL state the editor draws with.
void enterEditor();
void loadEditorAssets();
void loadEditorStyles();
// The editor's frame: editorStep, drawEditorView, editorPointerStep, drawEditorUi.
void editorLoop();
// Before the view: keys, pointer edits, the nodes of this frame's control
// points, and the node or object under the pointer's last 3-D point.
void editorStep();
// After the view, before the interface over it: the control point under the
// pointer's last 3-D point, the pointer's new 3-D point from the depth the
// view left, and the interface pass with its clicks, recorded for drawEditorUi.
void editorPointerStep();
// The file commands of F1, F2, F3 and the File menu: the default track, save, load.
void editorResetTrack();
bool editorSaveTrack();
bool editorLoadTrack();
// Console row of the last save or load outcome, below the read-out's rows 1 to 3
// and the lines problems print under them.
constexpr int kEditorFileRow = 6;
// Segment index brought into range by one add or subtract of segmentCount.
int wrapEditorSegment(int s);
// The selected segment's selected object, or null when it has none.
struct SegmentObject;
SegmentObject* selectedEditorObject();
// currentStyle kept inside the style list.
int editorStyleIndex();

// Picking: nearest control point, node (of the five segments around the
// selected point) and object of the selected segment to the pointer's 3-D point.
int nearestControlPoint(double x, double y, double z);
int nearestNodeAroundSelection(double x, double y, double z);
int nearestSelectedObject(double x, double z);

// The editor camera's modelview (column-major), worked out in float in the
// order and rounding GL's translate and rotate use, so that it is the matrix
// the view draws with to the bit.
void editorCameraMatrix(float out[16]);
// The 3-D point under the pointer (x, y from the top): the depth the view left
// there, unprojected through the editor camera (also kept as
// displayState.baseModelview) and the projection.
void unprojectPointer(int x, int y, double& outX, double& outY, double& outZ);

// The 2-D interface. The pass does the layout, hit tests and click actions in
// order; a painter draws what it lays out (none in windowless tests).
int pointerInRect(float x, float y, int width, int height);
std::string editorModeName(int mode);
std::vector<std::string> editorMenuEntries(int menuType);
void chooseEditorMenuEntry(int menuType, int entry);
// Entries that throw work away or overwrite a file: chosen only by a press
// that starts on them in an open menu, or by a release over them of a press
// that began in the open menu; never by the press that opened the menu.
bool editorEntryNeedsDeliberateChoice(int menuType, int entry);

struct EditorUiPainter {
    virtual ~EditorUiPainter() = default;
    virtual void begin() {}
    // The pointer's figures and the selected segment's object count.
    virtual void readout(const MouseData& /*mouse*/, int /*objectCount*/) {}
    virtual void box(float x, float y, int width, int height, bool highlight) = 0;
    // Button labels, rows 0, 2, 4, 6; hovered is the index or -1.
    virtual void labels(const std::vector<std::string>& texts, int hovered) = 0;
    virtual void menuEntry(float left, float top, float right, float bottom, bool hovered, const std::string& text) = 0;
    virtual void end() {}
};
void editorUiPass(EditorUiPainter* painter);

// What the last interface pass laid out, in its order, for drawEditorUi.
struct EditorUiItem {
    enum Kind { kReadout, kBox, kLabels, kMenuEntry } kind = kBox;
    float left = 0, top = 0, right = 0, bottom = 0;  // a box's corner is (left, top)
    int width = 0, height = 0;
    bool highlight = false;  // a box's highlight, a menu entry's hover
    int hovered = -1;        // labels: the hovered one or -1
    int objectCount = 0;     // readout
    MouseData mouse;         // readout
    std::vector<std::string> texts;  // labels; a menu entry's text is texts[0]
};
extern std::vector<EditorUiItem> editorUiPicture;
// Hands a recorded interface to a painter, begin to end.
void paintEditorUi(const std::vector<EditorUiItem>& items, EditorUiPainter& painter);

// GL layer.
// Cursor, full-window viewport, line width and offset, dome list: what entry sets before the loop.
void prepareEditorView();
// The editor camera on the modelview: back 3, the offset, pitch, then yaw.
void placeEditorCamera();
// The 3-D view: track, markers and objects as the step left them.
void drawEditorView();
// The interface the pointer step recorded, over the view.
void drawEditorUi();
void drawUiBox(float x, float y, int width, int height, int highlight);
// The depth buffer at a window pixel (y up); 1 where nothing was drawn.
float readViewDepth(int winX, int winY);
