#include <GL/gl.h>

#include "model/model.h"
#include "race/effects.h"
#include "race/glhelpers.h"
#include "ship/ship.h"
#include "testbench/testbench.h"

void loadFlameTestAssets() {
    FlameBench& b = flameBench;
    b.flameShipModel = loadModel("data\\ships\\pigeon4\\body.obj");
    centreModel(b.flameShipModel);
    normaliseModel(b.flameShipModel);
    b.flameShipList = glGenLists(1);
    buildModelList(b.flameShipModel, b.flameShipList);
    b.flameSegmentModel = loadModel("data\\tracks\\seg1.obj");
    b.flameSegmentList = glGenLists(1);
    buildModelList(b.flameSegmentModel, b.flameSegmentList);
    b.flameSegmentWireList = glGenLists(1);
    buildModelListHalfBright(b.flameSegmentModel, b.flameSegmentWireList);
}

void drawFlameTest() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -25.0f + debugTweak[6]);
    glRotatef(flameBench.flameViewPitch, 1.0f, 0.0f, 0.0f);
    glRotatef(flameBench.flameViewYaw, 0.0f, 1.0f, 0.0f);
    setLightVector(0, GL_POSITION, 0.0f, 10.0f, 0.0f);

    glPushMatrix();
    glScalef(3.0f, 3.0f, 3.0f);
    glTranslatef(0.0f, 0.0f, 5.0f);
    glCallList(flameBench.flameSegmentList);
    glPolygonMode(GL_FRONT, GL_LINE);
    glCallList(flameBench.flameSegmentWireList);
    glPolygonMode(GL_FRONT, GL_FILL);
    glPopMatrix();

    glTranslatef(0.0f, 3.0f, 10.0f + debugTweak[0]);
    glScalef(9.0f, 9.0f, 9.0f);
    glCallList(flameBench.flameShipList);

    glTranslatef(0.0f, 0.0f, -0.57f);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glScalef(0.023f, 0.023f, 0.023f);
    drawFlameTrailsAndBlades(FlameVariant::Bench);
    glEnable(GL_LIGHTING);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPopMatrix();
    glFlush();
}

void runFlameTest() {
    if (flameBench.flameTestLoaded == 0) {
        loadFlameTestAssets();
        flameBench.flameTestLoaded = 1;
    }
    flameBench.flameViewPitch = 8.0f;
    prepareBenchView();
    runBenchLoop(flameTestKeys, drawFlameTest);
}
