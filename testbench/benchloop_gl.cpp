#include <GL/gl.h>

#include "app/display.h"
#include "app/frameclock.h"
#include "app/input.h"
#include "app/platform.h"
#include "testbench/testbench.h"

void prepareBenchView() {
    frameClock.tick = static_cast<int32_t>(platformTicks());
    // Line width and the line offset that keeps wireframes off the surfaces, as in the race.
    glLineWidth(static_cast<float>(displayState.width / 640.0f * 1.5f));
    glEnable(GL_POLYGON_OFFSET_LINE);
    glPolygonOffset(0.0f, -0.356f);
    setViewportMode(0);
}

void runBenchLoop(void (*keys)(), void (*draw)()) {
    do {
        pollInput();
        if (!platformHasInputFocus()) continue;
        keys();
        draw();
        platformSwapBuffers();
        platformPumpEvents();
        tickFrameClock();
        platformSleep(20);
    } while (loopExit != 1);
    loopExit = 0;
    frameClock.keyGuardTick = frameClock.tick + 150;
}
