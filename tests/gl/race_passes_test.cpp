// The 3-D passes of the race frame: which lists they call in which order,
// where they put the ship and the light. Lists that only emit pass-through
// markers make the order visible in feedback mode.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/config.h"
#include "app/display.h"
#include "race/render.h"
#include "ship/ship.h"
#include "tests/gl/race_scene.h"
#include "track/track.h"

namespace {

// Builds a list that draws nothing: its one command writes the value to the feedback buffer and
// has no effect in normal rendering.
GLuint markerList(float value) {
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glPassThrough(value);
    glEndList();
    return list;
}

// Runs a pass in feedback mode and returns its markers in call order. The buffer must be set
// before the mode is entered, and switching back to GL_RENDER returns how many floats were
// written: seven markers give 14, a token and a value each. On overflow that count is negative, so
// the loop is skipped and the result is empty.
std::vector<int> markersOf(void (*draw)()) {
    std::vector<GLfloat> buffer(4096);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<int> out;
    for (GLint i = 0; i < used;) {
        const GLenum token = static_cast<GLenum>(buffer[i++]);
        if (token == GL_PASS_THROUGH_TOKEN) out.push_back(static_cast<int>(buffer[i++]));
        else if (token == GL_POINT_TOKEN) i += 3;
        else ADD_FAILURE() << "unexpected token " << token;
    }
    return out;
}

// Fixture that swaps the lists of every track segment for markers, so that a pass reveals which
// segments it calls. Segments, options and ship are globals, saved in SetUp and restored in
// TearDown.
class RacePasses : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGameWindow();
        racescene::resetRaceGlState();
        savedConfig_ = configVars;
        savedShip_ = shipState;
        for (int s = 0; s < kSegmentSlots; ++s) savedSegments_[s] = trackSegments[s];
        static GLuint markers[3][kSegmentSlots] = {};
        // The lists are made once and kept for later tests; 0 is never a valid list name, so it
        // means not made yet. The value tells kind and slot: segment 5 gives 5 for solid, 105 for
        // wire, 205 for objects.
        if (markers[0][0] == 0)
            for (int s = 0; s < kSegmentSlots; ++s)
                for (int k = 0; k < 3; ++k) markers[k][s] = markerList(static_cast<float>(100 * k + s));
        for (int s = 0; s < kSegmentSlots; ++s) {
            TrackSegment& seg = trackSegments[s];
            seg.solidList = static_cast<int32_t>(markers[0][s]);
            seg.wireList = static_cast<int32_t>(markers[1][s]);
            // Every third segment has no placed objects; the others have two.
            seg.objects.assign(s % 3 == 0 ? 0 : 2, SegmentObject{});
            for (SegmentObject& o : seg.objects) o.list = static_cast<int32_t>(markers[2][s]), o.scale = 1;
        }
        shipState = ShipState{};
        gameRace.camera.offsetY = -0.00153f;
        gameRace.camera.offsetZ = -0.009225f;
    }
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        for (int s = 0; s < kSegmentSlots; ++s) trackSegments[s] = savedSegments_[s];
        configVars = savedConfig_;
        shipState = savedShip_;
    }
    ConfigVars savedConfig_;
    ShipState savedShip_;
    TrackSegment savedSegments_[kSegmentSlots];
};

TEST_F(RacePasses, TrackWindowRunsFromMinusThreeToPlusThreeWrappingOnce) {
    struct Case {
        int node, wire;
        std::vector<int> expected;
    };
    // A segment spans 16 nodes: node 15 is still in segment 0, 511 is in 31, and 16 * 12 + 3 in
    // 12. With the wireframe on, all seven solid lists come before the seven wire ones.
    const Case cases[] = {
        {0, 0, {29, 30, 31, 0, 1, 2, 3}},
        {15, 0, {29, 30, 31, 0, 1, 2, 3}},
        {511, 0, {28, 29, 30, 31, 0, 1, 2}},
        {16 * 12 + 3, 0, {9, 10, 11, 12, 13, 14, 15}},
        {0, 1, {29, 30, 31, 0, 1, 2, 3, 129, 130, 131, 100, 101, 102, 103}},
        {0, 2, {29, 30, 31, 0, 1, 2, 3}},  // only 1 switches the wireframe on
    };
    for (const Case& c : cases) {
        shipState.currentNode = c.node;
        configVars.option[kOptionTrackWireframe] = static_cast<int8_t>(c.wire);
        EXPECT_EQ(markersOf([] { drawTrackSegments(sceneView()); }), c.expected) << "node " << c.node << " option 0 = " << c.wire;
        GLint mode[2];
        // The wireframe must not leak into later passes.
        glGetIntegerv(GL_POLYGON_MODE, mode);
        EXPECT_EQ(mode[0], GL_FILL);
    }
}

TEST_F(RacePasses, ObjectWindowRunsFromMinusFiveToPlusFive) {
    shipState.currentNode = 16 * 30 + 5;  // segment 30: 25 ... 31, 0 ... 3
    // Segments 27, 30, 0 and 3 have no objects, so seven of the eleven remain, each giving its
    // marker once per object: 25 gives 225, 225.
    std::vector<int> expected;
    for (int s : {25, 26, 27, 28, 29, 30, 31, 0, 1, 2, 3})
        if (s % 3 != 0) expected.insert(expected.end(), {200 + s, 200 + s});
    EXPECT_EQ(markersOf([] { drawSegmentObjects(sceneView()); }), expected);
}

// The ship's nose (model +z) points along (cos(heading - 90), sin(heading - 90))
// whatever the camera heading, 0.006 units from its centre.
TEST_F(RacePasses, ShipTransformTurnsTheNoseToTheHeading) {
    static GLuint noseList = 0;
    if (noseList == 0) {
        noseList = glGenLists(1);
        glNewList(noseList, GL_COMPILE);
        glBegin(GL_POINTS);
        glVertex3f(0, 0, 1);
        glEnd();
        glEndList();
    }
    raceAssets.shipList = static_cast<int32_t>(noseList);
    shipState.position = {0.3f, 0.01f, -0.2f};
    struct Case {
        float heading, cameraHeading;
    };
    // Ship and camera headings differ in three of the cases, so a transform that took one for the
    // other would miss.
    for (const Case& c : {Case{0, 0}, Case{90, 80}, Case{200, 215}, Case{-45, -30}}) {
        shipState.heading = c.heading;
        gameRace.camera.heading = c.cameraHeading;
        // Heading 90 gives h = 0, the nose along +x: the camera then stands at x = 0.28 and the
        // nose is expected at x = 0.306.
        const double h = (c.heading - 90) * M_PI / 180;
        // The camera sits behind the ship along its heading.
        gameRace.camera.position = {static_cast<float>(shipState.position.x - 0.02 * std::cos(h)), 0.013f,
                                    static_cast<float>(shipState.position.z - 0.02 * std::sin(h))};
        std::vector<GLfloat> buffer(64);
        glFeedbackBuffer(64, GL_3D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        drawShip(sceneView());
        // The token and x, y, z make 4 floats; a nose clipped out of view would give 0.
        ASSERT_EQ(glRenderMode(GL_RENDER), 4) << "one point";
        ASSERT_EQ(static_cast<GLenum>(buffer[0]), static_cast<GLenum>(GL_POINT_TOKEN));

        // The same camera supplies the matrices to project the expected nose; gluProject and the
        // feedback both give window coordinates. The view stays pushed until the glPopMatrix
        // below.
        pushRaceView(gameRace.camera, LightPlacement::WorldPoint);
        GLdouble model[16], projection[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glPopMatrix();
        GLdouble wx, wy, wz;
        gluProject(shipState.position.x + 0.006 * std::cos(h), shipState.position.y,
                   shipState.position.z + 0.006 * std::sin(h), model, projection, viewport, &wx, &wy, &wz);
        EXPECT_NEAR(buffer[1], wx, 0.05) << "heading " << c.heading;
        EXPECT_NEAR(buffer[2], wy, 0.05) << "heading " << c.heading;
    }
}

void expectLightInEye(double x, double y, double z) {
    GLfloat p[4];
    // GL keeps a light's position as transformed by the modelview matrix when it was set, so this
    // reads eye coordinates whatever the matrix is now.
    glGetLightfv(GL_LIGHT0, GL_POSITION, p);
    EXPECT_NEAR(p[0], x, 1e-5);
    EXPECT_NEAR(p[1], y, 1e-5);
    EXPECT_NEAR(p[2], z, 1e-5);
    EXPECT_FLOAT_EQ(p[3], 1.0f) << "positional";
}

// The light at the world point (-3, 3, -3) for the track, at that offset from
// the camera for the ship.
TEST_F(RacePasses, LightStandsAtTheWorldPointOrBesideTheCamera) {
    gameRace.camera.heading = 90;
    gameRace.camera.position = {1, 2, 3};
    const double vy = gameRace.camera.offsetY, vz = gameRace.camera.offsetZ;
    // Rotating by 90 about +Y maps (x, y, z) to (z, y, -x).
    configVars.option[kOptionTrackWireframe] = 0;
    // From the camera the light lies at (-4, 1, -6), which turns to (-6, 1, 4) before the camera's
    // own offsets are added.
    drawTrackSegments(sceneView());
    expectLightInEye(-3 - 3, 3 - 2 + vy, -(-3 - 1) + vz);
    static const GLuint emptyList = markerList(-1);
    raceAssets.shipList = static_cast<int32_t>(emptyList);
    // Here the camera's position drops out: the offset (-3, 3, -3) only turns, to (-3, 3, 3).
    drawShip(sceneView());
    expectLightInEye(-3, 3 + vy, 3 + vz);
}

}  // namespace
