// The track editor in a real GL context: the pointer's 3-D point from the
// depth buffer, picking through drawn frames, the menu box, and pictures
// of the editor on the default track saved under the build directory.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/input.h"
#include "app/overlay.h"
#include "editor/editor.h"
#include "maths/glfloat.h"
#include "tests/gl/race_scene.h"

namespace {

using namespace racescene;

class EditorGl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadRaceScene()) << "game data missing in " << GAME_DIR;
        InGameDir dir;
        if (editorState.editorAssetsLoaded == 0) {
            loadEditorAssets();
            editorState.editorAssetsLoaded = 1;
        }
        prepareEditorView();
        // The default track, seen from above.
        resetTrack();
        loadEditorStyles();
        buildTrackNodes();
        buildTrackLists();
        editorState.editMode = kEditNodeLocation;
        editorState.displayMode = 0;
        editorState.selectedPoint = 0;
        editorState.menuOpen = 0;
        editorState.menuType = 0;
        editorState.dragging = 0;
        trackInfo.editorPitch = 90;
        trackInfo.editorYaw = 0;
        trackInfo.editorOffset = {};
        trackInfo.domeScale = 1.4f;
        MouseData& m = inputState.mouseData;
        m = MouseData();
        m.x = 700;
        m.y = 560;
    }
    // Other GL tests race on the file's track in the letterbox.
    void TearDown() override {
        InGameDir dir;
        editorState.menuOpen = 0;
        editorState.menuType = 0;
        loadTrack();
        buildTrackLists();
        platformShowCursor(false);
        setViewportMode(1);
        glLineWidth(static_cast<float>(displayState.width / 640.0f * 1.5f));
    }

    // What follows the step in the editor's frame: the view, the pointer
    // step (3-D point, control point hover, interface pass), the interface.
    static void drawnFrame() {
        drawEditorView();
        editorPointerStep();
        drawEditorUi();
    }
    // A whole frame as the loop runs it, without the poll.
    static void wholeFrame() {
        editorStep();
        drawnFrame();
    }

    // The window point where a world point shows in the editor camera.
    static void project(const Vec3f& p, double& wx, double& wy) {
        double wz;
        GLint viewport[4] = {displayState.viewport[0], displayState.viewport[1], displayState.viewport[2],
                             displayState.viewport[3]};
        gluProject(p.x, p.y, p.z, displayState.baseModelview, displayState.projectionMatrix, viewport, &wx, &wy, &wz);
    }
};

TEST_F(EditorGl, UnprojectFindsTheSurfaceUnderThePointerOrTheFarPlane) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glTranslatef(0, 0, -3);
    glRotatef(90, 1, 0, 0);  // looking straight down on the ground plane
    glDisable(GL_CULL_FACE);
    glBegin(GL_QUADS);
    glVertex3f(-0.5f, 0, -0.5f);
    glVertex3f(0.5f, 0, -0.5f);
    glVertex3f(0.5f, 0, 0.5f);
    glVertex3f(-0.5f, 0, 0.5f);
    glEnd();
    glEnable(GL_CULL_FACE);

    const int cx = displayState.width / 2, cy = displayState.height / 2;
    double x, y, z;
    unprojectPointer(cx, cy, x, y, z);
    EXPECT_NEAR(x, 0, 0.01);
    EXPECT_NEAR(y, 0, 0.01);
    EXPECT_NEAR(z, 0, 0.01);
    GLdouble current[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, current);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(displayState.baseModelview[i], current[i]);

    // Right and down on the screen are +x and +z on the ground seen from above.
    unprojectPointer(cx + 40, cy + 30, x, y, z);
    EXPECT_GT(x, 0.02);
    EXPECT_GT(z, 0.02);
    EXPECT_NEAR(y, 0, 0.01);

    // Nothing drawn: depth 1, a point far beyond the quad.
    unprojectPointer(5, 5, x, y, z);
    EXPECT_LT(y, -100.0);  // the camera is 3 above the ground, looking down
    glLoadIdentity();
}

// The step works out the camera and the unprojection itself; the read-out
// prints the point to 16 digits, so both must be GL's and GLU's to the bit.
TEST_F(EditorGl, CameraAndUnprojectionMatchGlToTheBit) {
    const struct {
        float pitch, yaw, x, y, z;
    } cameras[] = {
        {90, 0, 0, 0, 0},          {0, 0, 0, 0, 0},       {0, -90, 0, 0, 0},        {25, 0, 0, 0, 0},
        {37.3f, -12.9f, 0.1f, -0.7f, 2.0f}, {-410.5f, 733.25f, -0.62f, 0.68f, 2.0f}, {1e-3f, 179.9f, 3, -2, -1},
        {45, 45, 0, 0, -5.5f},
    };
    const struct {
        double x, y, depth;
    } points[] = {{400, 300, 0.5}, {0, 0, 1.0}, {799, 1, 0.99978}, {123, 456, 0.0}, {700, 40, 0.99999994}};
    GLint viewport[4];
    for (int i = 0; i < 4; ++i) viewport[i] = displayState.viewport[i];
    for (const auto& c : cameras) {
        SCOPED_TRACE(std::to_string(c.pitch) + " " + std::to_string(c.yaw));
        trackInfo.editorPitch = c.pitch;
        trackInfo.editorYaw = c.yaw;
        trackInfo.editorOffset = {c.x, c.y, c.z};
        placeEditorCamera();
        GLfloat gl[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, gl);
        float ours[16];
        editorCameraMatrix(ours);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(std::memcmp(&ours[i], &gl[i], sizeof(float)), 0) << i << ": " << ours[i] << " " << gl[i];
        double model[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        for (const auto& p : points) {
            double gx = 0, gy = 0, gz = 0, ox = 0, oy = 0, oz = 0;
            ASSERT_EQ(gluUnProject(p.x, p.y, p.depth, model, displayState.projectionMatrix, viewport, &gx, &gy, &gz),
                      GL_TRUE);
            ASSERT_TRUE(unprojectWindowPoint(p.x, p.y, p.depth, model, displayState.projectionMatrix,
                                             displayState.viewport, ox, oy, oz));
            EXPECT_EQ(ox, gx) << p.x << "," << p.y << "," << p.depth;
            EXPECT_EQ(oy, gy) << p.x << "," << p.y << "," << p.depth;
            EXPECT_EQ(oz, gz) << p.x << "," << p.y << "," << p.depth;
        }
    }
    glLoadIdentity();
}

TEST_F(EditorGl, PointerOnAControlPointHoversItAfterTwoFrames) {
    wholeFrame();
    double wx, wy;
    project(trackSegments[7].position, wx, wy);
    MouseData& m = inputState.mouseData;
    m.x = static_cast<int>(std::lround(wx));
    m.y = displayState.viewport[3] - static_cast<int>(std::lround(wy));
    wholeFrame();  // finds the 3-D point under the pointer
    wholeFrame();  // picks with it
    EXPECT_EQ(editorState.hoveredPoint, 7);
    EXPECT_NEAR(m.x3d, trackSegments[7].position.x, 0.02);
    EXPECT_NEAR(m.z3d, trackSegments[7].position.z, 0.02);
}

TEST_F(EditorGl, NodeMarkersPickTheNodeUnderThePointer) {
    editorState.editMode = kEditSegmentStyle;
    editorState.selectedPoint = 3;
    wholeFrame();
    const int node = 16 * 4 + 5;
    double wx, wy;
    project(trackNodes[node].position, wx, wy);
    inputState.mouseData.x = static_cast<int>(std::lround(wx));
    inputState.mouseData.y = displayState.viewport[3] - static_cast<int>(std::lround(wy));
    wholeFrame();
    wholeFrame();
    EXPECT_EQ(editorState.hoveredNode, node);
}

TEST_F(EditorGl, HoveredPointShowsGreenOnlyWhenNothingIsDragged) {
    drawnFrame();  // sets the camera matrix for the projection below
    double wx, wy;
    project(trackSegments[7].position, wx, wy);
    auto greenAround = [&] {
        editorState.hoveredPoint = 7;
        drawnFrame();
        glFinish();
        const Frame f = readFrame();
        int green = 0;
        for (int y = static_cast<int>(wy) - 12; y <= static_cast<int>(wy) + 12; ++y)
            for (int x = static_cast<int>(wx) - 12; x <= static_cast<int>(wx) + 12; ++x) {
                const unsigned char* p = f.at(x, y);
                green += p[1] > p[0] + 60 && p[1] > p[2] + 60;  // under the see-through fill
            }
        return green;
    };
    editorState.selectedPoint = 3;
    editorState.dragging = 0;
    EXPECT_GT(greenAround(), 10);
    editorState.dragging = 1;
    EXPECT_EQ(greenAround(), 0);
}

TEST_F(EditorGl, UiBoxHasACutCornerAndABrightOutline) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    beginOverlay2D();
    drawUiBox(100, 100, 200, 22, 0);
    endOverlay2D();
    glFinish();
    const Frame f = readFrame();
    auto at = [&f](int x, int yDown) { return f.brightness(x, f.height - 1 - yDown); };
    EXPECT_GT(at(150, 110), 60);  // inside: half-bright fill
    EXPECT_EQ(at(298, 101), 0);   // the cut-off top-right corner
    EXPECT_EQ(at(350, 110), 0);
    EXPECT_GT(at(100, 101), at(150, 110));  // the outline is brighter than the fill
}

// A point dragged in the solid view: after the release, which compiles only
// the lists the move reshaped, the picture is byte for byte the one every
// list compiled afresh gives; before it the old lists still show.
TEST_F(EditorGl, DragInTheSolidViewDrawsAsEveryListCompiledAfresh) {
    editorState.displayMode = 1;
    editorState.editMode = kEditNodeLocation;
    const float savedTimeFactor = frameClock.timeFactor;
    frameClock.timeFactor = 1;
    MouseData& m = inputState.mouseData;
    auto frameAfter = [&](int button, int dx, int dy) {
        m.buttonDown = button;
        m.deltaX = dx;
        m.deltaY = dy;
        wholeFrame();
        glFinish();
        return readFrame();
    };
    drawnFrame();
    editorState.hoveredPoint = 6;
    frameAfter(1, 0, 0);  // picks the point
    const Vec3f before = trackSegments[6].position;
    const Frame stale = frameAfter(1, 60, -40);
    EXPECT_NE(trackSegments[6].position.x, before.x);
    const Frame refreshed = frameAfter(0, 0, 0);
    EXPECT_EQ(editorState.dragging, 0);
    buildTrackLists();
    drawnFrame();
    glFinish();
    const Frame full = readFrame();
    frameClock.timeFactor = savedTimeFactor;

    auto differentPixels = [](const Frame& a, const Frame& b) {
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) n += std::memcmp(a.at(x, y), b.at(x, y), 3) != 0;
        return n;
    };
    EXPECT_EQ(differentPixels(refreshed, full), 0);
    EXPECT_GT(differentPixels(stale, full), 100);
}

TEST_F(EditorGl, SavesTheEditorPictures) {
    InGameDir dir;
    glClearColor(0, 0, 0, 1);
    for (int i = 0; i < 3; ++i) wholeFrame();
    glFinish();
    const Frame wire = readFrame();
    saveFrame(wire, "editor_wire_nodes");
    // The menu bar: the first button's box in the top-left corner.
    EXPECT_GT(wire.brightness(60, wire.height - 12), 100);
    // The control points drawn around the centre.
    int lit = 0;
    for (int y = 100; y < wire.height - 100; y += 2)
        for (int x = 200; x < wire.width - 200; x += 2) lit += wire.brightness(x, y) > 60;
    EXPECT_GT(lit, 200);

    // Pixels that differ between two pictures.
    auto differing = [](const Frame& a, const Frame& b) {
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) n += std::abs(a.brightness(x, y) - b.brightness(x, y)) > 30;
        return n;
    };

    // Segment Style mode: the five segments around the selection, solid, with their node squares.
    editorState.editMode = kEditSegmentStyle;
    editorState.selectedPoint = 4;
    trackInfo.editorOffset = {-0.62f, 0.68f, 2.0f};
    for (int i = 0; i < 3; ++i) wholeFrame();
    glFinish();
    const Frame style = readFrame();
    saveFrame(style, "editor_segment_style");
    trackInfo.editorOffset = {};
    // Close up, the solid road covers much of the picture, which no longer
    // looks like the far view of lines.
    int road = 0;
    for (int y = 0; y < style.height; y += 4)
        for (int x = 0; x < style.width; x += 4) road += style.brightness(x, y) > 60;
    EXPECT_GT(road, (style.width / 4) * (style.height / 4) / 10);
    EXPECT_GT(differing(style, wire), style.width * style.height / 10);

    editorState.editMode = kEditObject;
    editorState.displayMode = 1;
    editorState.selectedPoint = 8;
    trackInfo.editorPitch = 25;
    for (int i = 0; i < 3; ++i) wholeFrame();
    glFinish();
    const Frame bare = readFrame();

    TrackSegment& seg = trackSegments[8];
    SegmentObject o;
    o.x = seg.position.x * 0.7f;
    o.z = seg.position.z * 0.7f;
    o.scale = 0.15f;
    o.model = editorState.buildings[1].model;
    o.list = editorState.buildings[1].list;
    seg.objects.push_back(o);
    for (int i = 0; i < 3; ++i) wholeFrame();
    glFinish();
    const Frame building = readFrame();
    EXPECT_GT(differing(building, bare), 100) << "the building shows";

    editorState.menuOpen = 1;
    editorState.menuType = 4;
    editorState.menuX = 300;
    editorState.menuY = 80;
    for (int i = 0; i < 3; ++i) wholeFrame();
    glFinish();
    const Frame menu = readFrame();
    saveFrame(menu, "editor_solid_objects");
    EXPECT_GT(differing(menu, building), 1000) << "the drop-down menu shows";
}

}  // namespace
