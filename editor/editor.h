// The track editor: its state, loop, editing input, menu bar and picking.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Building {
    std::string name;  // at most 32 characters
    int32_t model = 0;
    int32_t list = 0;
};

struct EditorState {
    int editMode = 0;     // 0 Node Location, 1 Segment Style, 2 Start Segment, 3 Object, 4 Dome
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

// Entry and loop. enterEditor sets the GL state the editor draws with.
void enterEditor();
void loadEditorAssets();
void loadEditorStyles();
void editorLoop();
void editorStep();
// The file commands of F1, F2, F3 and the File menu: the default track, save, load.
void editorResetTrack();
bool editorSaveTrack();
bool editorLoadTrack();
// Console row of the last save or load outcome, below the read-out's rows 1 to 3
// and the lines problems print under them.
constexpr int kEditorFileRow = 6;
// The frame's edit amount: 0.1, x10 with left Ctrl, /10 with left Shift, x timeFactor.
float editorEditStep();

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
    virtual void readout() {}
    virtual void box(float x, float y, int width, int height, bool highlight) = 0;
    // Button labels, rows 0, 2, 4, 6; hovered is the index or -1.
    virtual void labels(const std::vector<std::string>& texts, int hovered) = 0;
    virtual void menuEntry(float left, float top, float right, float bottom, bool hovered, const std::string& text) = 0;
    virtual void end() {}
};
void editorUiPass(EditorUiPainter* painter);

// GL layer.
// Cursor, full-window viewport, line width and offset, dome list: what entry sets before the loop.
void prepareEditorView();
void renderEditorFrame();
void editorUi();
void drawUiBox(float x, float y, int width, int height, int highlight);
void unprojectPointer(int x, int y, double& outX, double& outY, double& outZ);
