// Small GL helpers shared by the race, the menu and the editor.
#pragma once
#include <GL/gl.h>

#include "app/display.h"  // setLightVector

void beginOverlay2D();
void endOverlay2D();
