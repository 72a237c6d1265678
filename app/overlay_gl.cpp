/*
 * Switches OpenGL to flat pixel drawing and back; the two calls must be paired, since one pushes
 * the projection matrix that the other pops.
 */
#include "app/overlay.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "app/display.h"

void beginOverlay2D() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glLoadIdentity();
    // The ortho goes onto the modelview; the projection stays the identity.
    gluOrtho2D(0, displayState.width - 1, displayState.viewportHeight - 1, 0);
}

void endOverlay2D() {
    if (displayState.viewportMode == 0) setViewportMode(0);
    if (displayState.viewportMode == 1) setViewportMode(1);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    // The modelview was never saved, so it is left as the identity rather than what the caller
    // had.
    glLoadIdentity();
}
