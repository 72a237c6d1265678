// Windowless stand-in for the options screen's GL calls: records what the
// line smoothing was last set to.
#include "menu/options.h"

int applyLineSmoothingStubCalls = 0;
bool lineSmoothingStubOn = false;

void applyLineSmoothing(bool on) {
    ++applyLineSmoothingStubCalls;
    lineSmoothingStubOn = on;
}
