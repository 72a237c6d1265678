/*
 * Prepares what both benches share: the frame clock, the wireframe line state and full viewport,
 * and the ship and track piece as models with display lists. Both functions issue GL calls, so a
 * GL context must be current.
 */
#include <GL/gl.h>

#include "app/display.h"
#include "app/frameclock.h"
#include "app/platform.h"
#include "model/model.h"
#include "testbench/testbench.h"

void prepareBenchView() {
    // Both benches load before calling this, so the tick is stamped after any loading.
    frameClock.tick = static_cast<int32_t>(platformTicks());
    // Line width and the line offset that keeps wireframes off the surfaces, as in the race.
    glLineWidth(static_cast<float>(displayState.width / 640.0f * 1.5f));
    glEnable(GL_POLYGON_OFFSET_LINE);
    glPolygonOffset(0.0f, -0.356f);
    setViewportMode(0);
}


void loadBenchModels(int32_t& ship, uint32_t& shipList, int32_t& segment, uint32_t& segmentList,
                     uint32_t& segmentWireList) {
    ship = loadModel("data\\ships\\pigeon4\\body.obj");
    centreModel(ship);
    normaliseModel(ship);
    shipList = glGenLists(1);
    buildModelList(ship, shipList);
    segment = loadModel("data\\tracks\\seg1.obj");
    segmentList = glGenLists(1);
    buildModelList(segment, segmentList);
    segmentWireList = glGenLists(1);
    buildModelListHalfBright(segment, segmentWireList);
}
