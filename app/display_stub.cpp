// Windowless stand-in for the viewport switch: records the mode only.
#include "app/display.h"

void setViewportMode(int mode) { displayState.viewportMode = mode; }
