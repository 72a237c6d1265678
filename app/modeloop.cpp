#include "app/modeloop.h"

#include "app/frameclock.h"
#include "app/input.h"
#include "app/platform.h"

void runModeLoop(void (*step)(), void (*draw)()) { runModeLoop(step, draw, nullptr, nullptr); }

void runModeLoop(void (*step)(), void (*draw)(), void (*lateStep)(), void (*lateDraw)()) {
    do {
        pollInput();
        if (!platformHasInputFocus()) {
            platformSleep(kUnfocusedWaitMs);
            continue;
        }
        step();
        draw();
        if (lateStep) lateStep();
        if (lateDraw) lateDraw();
        platformSwapBuffers();
        platformPumpEvents();
        tickFrameClock();
        paceFrame();
    } while (loopExit != 1);
    endModeLoop();
}
