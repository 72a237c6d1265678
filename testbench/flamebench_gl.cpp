/*
 * Draws the ship with its engine flames and one track piece, in a view the arrow keys turn. Entry
 * loads the assets once, sets the view and hands the key and draw functions to the mode loop; the
 * two meet in the global flameBench, where keys write the angles and drawing reads them.
 */
#include <GL/gl.h>

#include "app/display.h"
#include "app/modeloop.h"
#include "model/model.h"
#include "race/effects.h"
#include "ship/ship.h"
#include "testbench/testbench.h"

void loadFlameTestAssets() {
    FlameBench& b = flameBench;
    loadBenchModels(b.flameShipModel, b.flameShipList, b.flameSegmentModel, b.flameSegmentList,
                    b.flameSegmentWireList);
}

void drawFlameTest() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -25.0f + debugTweak[6]);
    glRotatef(flameBench.flameViewPitch, 1.0f, 0.0f, 0.0f);
    glRotatef(flameBench.flameViewYaw, 0.0f, 1.0f, 0.0f);
    setLightVector(0, GL_POSITION, 0.0f, 10.0f, 0.0f);

    // The piece gets its own matrix level, so its scale of 3 does not multiply the ship's 9.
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

    drawFlamesAtNozzles(FlameVariant::Bench, 3.0);
    glPopMatrix();
    glFlush();
}

void runFlameTest() {
    if (flameBench.flameTestLoaded == 0) {
        loadFlameTestAssets();
        flameBench.flameTestLoaded = 1;
    }
    // Pitch returns to 8 degrees on each entry, while yaw stays where the last visit left it.
    flameBench.flameViewPitch = 8.0f;
    prepareBenchView();
    runModeLoop(flameTestKeys, drawFlameTest);
}
