// Small GL helpers shared by the race, the menu and the editor.
#pragma once
#include <GL/gl.h>

// Sets (x, y, z, 1) on GL_LIGHT0 + light; a position is always positional.
void setLightVector(int light, GLenum parameter, float x, float y, float z);
void beginOverlay2D();
void endOverlay2D();
