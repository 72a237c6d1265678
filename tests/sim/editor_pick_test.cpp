// The editor's picking and interface without a window: the pointer step turns
// a fed pointer and the view's depth into a 3-D point, the steps pick and edit
// with it, rebuild the nodes, and record the interface the draw will paint.
#include <cmath>
#include <vector>

#include "tests/sim/editor_test_fixture.h"

extern float readViewDepthStubValue;

using editortest::EditorFixture;

namespace {

// The editor's perspective (40 degrees, 800 x 500, near 0.001, far 1000),
// looking straight down from 3 above the ground.
class EditorPick : public EditorFixture {
protected:
    static constexpr double kNear = 0.001, kFar = 1000, kAspect = 1.6;
    void SetUp() override {
        EditorFixture::SetUp();
        savedDepth_ = readViewDepthStubValue;
        const double f = focal();
        double p[16] = {};
        p[0] = f / kAspect;
        p[5] = f;
        p[10] = (kFar + kNear) / (kNear - kFar);
        p[11] = -1;
        p[14] = 2 * kFar * kNear / (kNear - kFar);
        for (int i = 0; i < 16; ++i) displayState.projectionMatrix[i] = p[i];
        displayState.viewport[0] = 0;
        displayState.viewport[1] = 0;
        trackInfo.editorPitch = 90;
        trackInfo.editorYaw = 0;
        trackInfo.editorOffset = {};
        // The ground, 3 in front of the eye, fills the depth buffer.
        const double ndc = (kFar + kNear) / (kFar - kNear) - 2 * kFar * kNear / ((kFar - kNear) * 3);
        readViewDepthStubValue = static_cast<float>((ndc + 1) / 2);
    }
    void TearDown() override {
        readViewDepthStubValue = savedDepth_;
        EditorFixture::TearDown();
    }
    static double focal() { return 1 / std::tan(20 * M_PI / 180); }
    // Where a ground point shows, x right and y down from the top-left corner.
    static void pointerOver(const Vec3f& p) {
        MouseData& m = inputState.mouseData;
        m.x = static_cast<int>(std::lround(400 + 400 * p.x * focal() / (kAspect * 3)));
        m.y = static_cast<int>(std::lround(250 + 250 * p.z * focal() / 3));
    }
    float savedDepth_ = 1;
};

TEST_F(EditorPick, PointerStepPutsThePointerOnTheGround) {
    const struct {
        int x, y;
    } cases[] = {{400, 250}, {600, 250}, {400, 100}, {50, 480}};
    MouseData& m = inputState.mouseData;
    for (const auto& c : cases) {
        m.x = c.x;
        m.y = c.y;
        editorPointerStep();
        // Right on the screen is +x, down is +z; a pixel is 3 tan 20 / 250 across.
        const double x = (c.x - 400) * kAspect * 3 / (400 * focal());
        const double z = (c.y - 250) * 3 / (250 * focal());
        // The depth is a float: the point sits on the ray within about 1e-3.
        EXPECT_NEAR(m.x3d, x, 1e-3) << c.x << "," << c.y;
        EXPECT_NEAR(m.y3d, 0, 1e-3) << c.x << "," << c.y;
        EXPECT_NEAR(m.z3d, z, 1e-3) << c.x << "," << c.y;
    }
    // The camera the point came through is kept for the draw's projections.
    EXPECT_EQ(displayState.baseModelview[14], -3.0);
    EXPECT_NEAR(displayState.baseModelview[6], 1.0, 1e-7);  // y goes to depth: looking down
}

// Node Location: the pointer over control point 7 finds its 3-D point in one
// frame, hovers it the next, and a press then selects it.
TEST_F(EditorPick, ControlPointUnderThePointerIsHoveredThenSelected) {
    editorState.editMode = kEditNodeLocation;
    MouseData& m = inputState.mouseData;
    m.x3d = trackSegments[20].position.x;  // last frame's point, on another control point
    m.y3d = trackSegments[20].position.y;
    m.z3d = trackSegments[20].position.z;
    pointerOver(trackSegments[7].position);
    editorPointerStep();
    EXPECT_EQ(editorState.hoveredPoint, 20) << "the hover lags the 3-D point by a frame";
    editorPointerStep();
    EXPECT_EQ(editorState.hoveredPoint, 7);
    step(1, 0, 0, inputState.mouseData.y);
    EXPECT_EQ(editorState.selectedPoint, 7);
    EXPECT_EQ(editorState.dragging, 1);
}

// Segment Style and Start Segment: the node under the pointer, among the five
// segments around the selected point, is hovered by the step and a click
// gives it the style or makes it the start.
TEST_F(EditorPick, NodeUnderThePointerIsHoveredByTheStepAndClicked) {
    const struct {
        EditMode mode;
        int node;
    } cases[] = {{kEditSegmentStyle, 16 * 4 + 5}, {kEditStartSegment, 16 * 2 + 11}, {kEditSegmentStyle, 16 * 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        editorState.editMode = c.mode;
        editorState.selectedPoint = 3;
        editorState.currentStyle = 3;
        frameClock.tick += 200;
        pointerOver(trackNodes[c.node].position);
        editorPointerStep();
        step(0, 0, 0, inputState.mouseData.y);
        EXPECT_EQ(editorState.hoveredNode, c.node);
        step(1, 0, 0, inputState.mouseData.y);
        EXPECT_EQ(editorState.pickedNode, c.node);
        if (c.mode == kEditSegmentStyle) {
            EXPECT_EQ(trackNodes[c.node].styleIndex, 3);
        } else {
            EXPECT_EQ(trackInfo.startNode, c.node);
        }
    }
}

// A dragged control point reshapes its nodes within the same step, before
// anything is drawn: building them again changes nothing.
TEST_F(EditorPick, StepRebuildsTheNodesOfAMovedPoint) {
    editorState.editMode = kEditNodeLocation;
    editorState.hoveredPoint = 5;
    step(1);
    const Vec3f before = trackNodes[16 * 5 + 8].position;
    step(1, 40, 0);
    const Vec3f after = trackNodes[16 * 5 + 8].position;
    EXPECT_GT(after.x - before.x, 0.01f);
    buildTrackNodes();
    EXPECT_EQ(trackNodes[16 * 5 + 8].position.x, after.x);
    EXPECT_EQ(trackNodes[16 * 5 + 8].position.z, after.z);
}

struct Painted : EditorUiPainter {
    std::vector<std::string> log;
    void readout(const MouseData& m, int count) override {
        log.push_back("readout " + std::to_string(m.x) + "," + std::to_string(m.y) + " " + std::to_string(count));
    }
    void box(float x, float y, int w, int h, bool hi) override {
        log.push_back("box " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
                      std::to_string(h) + (hi ? " hi" : ""));
    }
    void labels(const std::vector<std::string>& texts, int hovered) override {
        std::string line = "labels " + std::to_string(hovered);
        for (const std::string& t : texts) line += "|" + t;
        log.push_back(line);
    }
    void menuEntry(float l, float t, float, float, bool hovered, const std::string& text) override {
        log.push_back("entry " + std::to_string(l) + "," + std::to_string(t) + (hovered ? " hi " : " ") + text);
    }
};

// The click on "Editing Mode" opens its menu in the pointer step, and the
// recorded interface is what the pass laid out as it went, menu included;
// a later press on "Dome" acts in the pointer step too.
TEST_F(EditorPick, PointerStepTakesTheClickAndRecordsWhatItLaidOut) {
    textureFont = TextureFontSettings();
    for (int& a : textureFont.advance) a = 10;
    MouseData& m = inputState.mouseData;
    m.x = 10;
    m.y = 34;
    m.buttonDown = 1;

    // The same pass straight onto a painter, from the same state.
    const EditorState savedEditor = editorState;
    const FrameClock savedClock = frameClock;
    Painted direct;
    editorUiPass(&direct);
    editorState = savedEditor;
    frameClock = savedClock;

    editorPointerStep();
    EXPECT_EQ(editorState.menuType, 2);
    EXPECT_EQ(editorState.menuOpen, 1);
    EXPECT_EQ(editorState.pointerOverUi, 1);
    Painted replayed;
    paintEditorUi(editorUiPicture, replayed);
    EXPECT_EQ(replayed.log, direct.log);
    ASSERT_GE(replayed.log.size(), 2u);
    EXPECT_EQ(replayed.log[0], "readout 10,34 0");
    EXPECT_EQ(replayed.log.back().substr(replayed.log.back().size() - 4), "Dome");  // the new menu's last entry

    // Let go, then press on "Dome", the fifth entry below the menu's corner.
    m.buttonDown = 0;
    editorPointerStep();
    frameClock.tick += 200;
    m.x = 20;
    m.y = 34 + 24 * 4 + 10;
    m.buttonDown = 1;
    editorPointerStep();
    EXPECT_EQ(editorState.editMode, kEditDome);
    EXPECT_EQ(editorState.displayMode, 1);
    EXPECT_EQ(editorState.menuOpen, 0);
}

}  // namespace
