/*
 * Runs one mode until loopExit is 1; the shorter overloads pass null for the optional callbacks. A
 * step that sets loopExit still gets its frame drawn and swapped.
 */
#include "app/modeloop.h"

#include "app/frameclock.h"
#include "app/input.h"
#include "app/platform.h"

void runModeLoop(void (*step)(), void (*draw)()) { runModeLoop(step, draw, nullptr, nullptr); }

void runModeLoop(void (*step)(), void (*draw)(), void (*lateStep)(), void (*lateDraw)()) {
    runModeLoop(step, draw, lateStep, lateDraw, nullptr);
}

void runModeLoop(void (*step)(), void (*draw)(), void (*lateStep)(), void (*lateDraw)(), void (*unfocusedStep)()) {
    do {
        pollInput();
        if (!platformHasInputFocus()) {
            if (unfocusedStep) unfocusedStep();
            platformSleep(kUnfocusedWaitMs);
            // This jumps to the loop condition, so unfocusedStep can end the mode too. The frame
            // clock is not ticked meanwhile.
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
