#include "app/modeloop.h"

#include "app/frameclock.h"
#include "app/input.h"
#include "app/platform.h"

void runModeLoop(void (*step)(), void (*draw)()) {
    do {
        pollInput();
        if (!platformHasInputFocus()) continue;
        step();
        draw();
        platformSwapBuffers();
        platformPumpEvents();
        tickFrameClock();
        platformSleep(20);
    } while (loopExit != 1);
    loopExit = 0;
    frameClock.keyGuardTick = frameClock.tick + 150;
}
