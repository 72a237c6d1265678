/*
 * Loads, draws and steps the hover bench. Each frame moves the ship first, then draws the ship,
 * probe lines, track piece and collision faces, and only then places the rays and runs the
 * collision pass. The springs and the touched colours therefore use the previous frame's results.
 * The picture goes through GL's matrix stack and the collision through the program's own, so a
 * transform changed in one must be changed in the other.
 */
#include <GL/gl.h>

#include "app/display.h"
#include "app/modeloop.h"
#include "model/model.h"
#include "ship/ship.h"
#include "maths/vecmath.h"
#include "testbench/testbench.h"

namespace {

bool validModel(int index) { return index >= 0 && index < static_cast<int>(modelTable.models.size()); }

// One glBegin block takes a single primitive type, so triangles and quads need a pass each. The
// caller must have checked hoverClipModel.
void drawClipFaces(int cornerCount, GLenum primitive) {
    const Model& clip = modelTable.models[hoverBench.hoverClipModel];
    glBegin(primitive);
    size_t faceIndex = 0;
    for (const ModelObject& object : clip.objects) {
        for (const Face& face : object.faces) {
            // The marks are empty until the first collision pass has run; the size test makes
            // every face white until then.
            const bool touched = faceIndex < hoverBench.faceTouched.size() && hoverBench.faceTouched[faceIndex];
            // Faces of the other corner count are counted too, since the marks cover all faces.
            ++faceIndex;
            if (face.cornerCount != cornerCount) continue;
            if (touched)
                glColor3f(0.0f, 0.0f, 1.0f);
            else
                glColor3f(1.0f, 1.0f, 1.0f);
            for (int k = 0; k < cornerCount; ++k) {
                const int n = face.normalIndex[k];
                if (n >= 0 && n < static_cast<int>(clip.normals.size())) glNormal3f(clip.normals[n].x, clip.normals[n].y, clip.normals[n].z);
                const int v = face.vertexIndex[k];
                if (v >= 0 && v < static_cast<int>(clip.vertices.size())) glVertex3f(clip.vertices[v].x, clip.vertices[v].y, clip.vertices[v].z);
            }
        }
    }
    glEnd();
}

}  // namespace

void loadHoverTestAssets() {
    HoverBench& b = hoverBench;
    loadBenchModels(b.hoverShipModel, b.hoverShipList, b.hoverSegmentModel, b.hoverSegmentList,
                    b.hoverSegmentWireList);
    b.hoverClipModel = loadModel("data\\tracks\\seg1clip.obj");
}

void drawHoverTest() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -40.0f);
    glRotatef(hoverBench.hoverViewPitch, 1.0f, 0.0f, 0.0f);
    glRotatef(hoverBench.hoverViewYaw, 0.0f, 1.0f, 0.0f);
    setLightVector(0, GL_POSITION, 0.0f, 10.0f, 0.0f);

    hoverSpringStep();

    // The colour is still that of the last collision face drawn in the previous frame, which may
    // be blue.
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_LIGHTING);
    glPushMatrix();
    glTranslatef(hoverBench.ship.position.x, hoverBench.ship.position.y, hoverBench.ship.position.z);
    glScalef(9.0f, 9.0f, 9.0f);
    glCallList(hoverBench.hoverShipList);
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    for (int i = 0; i < hoverBench.probes.count; ++i) {
        const Vec3f& d = hoverBench.probes.probe[i].direction;
        const float* p = hoverBench.probes.localPosition[i];
        // Same span as the collision rays, 0.2 to 1.0 of the probe's length with y flipped, so the
        // lines show what is tested.
        glVertex3f(p[0] + 0.2f * d.x, p[1] - 0.2f * d.y, p[2] + 0.2f * d.z);
        glVertex3f(p[0] + d.x, p[1] - d.y, p[2] + d.z);
    }
    glEnd();
    glPopMatrix();
    glEnable(GL_LIGHTING);

    // The pop above removed the ship's shift and scale, so the piece is placed in the view's
    // frame.
    glScalef(3.0f, 3.0f, 3.0f);
    glTranslatef(0.0f, 0.0f, 5.0f);
    glRotatef(5.0f * debugTweak[0], 0.0f, 0.0f, 1.0f);
    glRotatef(5.0f * debugTweak[2], 1.0f, 0.0f, 0.0f);
    glCallList(hoverBench.hoverSegmentList);
    glPolygonMode(GL_FRONT, GL_LINE);
    glCallList(hoverBench.hoverSegmentWireList);
    glPolygonMode(GL_FRONT, GL_FILL);
    if (validModel(hoverBench.hoverClipModel)) {
        drawClipFaces(3, GL_TRIANGLES);
        drawClipFaces(4, GL_QUADS);
    }

    // The rays and the collision are worked out on our own matrix stack,
    // with the same transforms as the picture.
    placeHoverProbeRays();
    hoverCollisionPass();

    glPopMatrix();
    glFlush();
}

void runHoverTest() {
    if (hoverBench.hoverTestLoaded == 0) {
        loadHoverTestAssets();
        hoverBench.hoverTestLoaded = 1;
    }
    // Unlike the assets, the probe layout is redone on every entry, which also puts the ship back
    // at height 3.5 and the pitch at 22.
    layOutHoverProbes();
    prepareBenchView();
    runModeLoop(hoverTestKeys, drawHoverTest);
}
