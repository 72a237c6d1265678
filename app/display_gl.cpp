/*
 * Opens the game's window and puts OpenGL into the fixed state that drawing starts from. initVideo
 * takes the wanted size from configVars, corrects displayState to the window it got and then calls
 * setUpView, which needs that size and a current GL context. setUpView saves the projection and
 * the base modelview in displayState, and setViewportMode later switches between the full window
 * and the letterbox, recording the result there too.
 */
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "app/config.h"
#include "app/console.h"
#include "app/display.h"
#include "app/numfmt.h"
#include "app/platform.h"

// configVars must be loaded first: the size, depth, sound and multisample settings are all read
// from it here.
void initVideo() {
    // Start-up failures end the run with status 1, but never silently.
    const std::string noWindow = platformDisplayProblem();
    if (!noWindow.empty()) {
        reportLine(noWindow);
        platformExit(1);
    }
    // With the game's own sound on, SDL's audio would only probe the sound
    // card a second time (and print ALSA's complaints when there is none).
    if (!platformInitSubsystems(!optionOn(kOptionSound))) {
        reportLine(platformInitProblem());
        platformExit(1);
    }

    displayState.width = configVars.screenWidth;
    displayState.height = configVars.screenHeight;
    displayState.depth = configVars.colourDepth;

    VideoRequest request;
    request.width = displayState.width;
    request.height = displayState.height;
    request.depth = displayState.depth;
    request.fullScreen = configVars.fullScreen != 0;
    const int multisampleLevel = configVars.option[kOptionMultisampleLevel];
    // The option is an exponent: level 2 asks for 4 samples. At 0 or below the request keeps its
    // own default.
    if (multisampleLevel > 0) request.multisampleSamples = roundEven(std::pow(2.0, multisampleLevel));
    request.caption = "Skarn - Brenlo - by Olvek";
    if (!platformOpenWindow(request)) {
        std::string what = "Unable to open a window of " + std::to_string(request.width) + "x" +
                           std::to_string(request.height) + " at " + std::to_string(request.depth) + " bits";
        if (request.fullScreen) what += ", full screen";
        if (request.multisampleSamples > 0) what += ", " + std::to_string(request.multisampleSamples) + " samples";
        // The error text is fetched before platformShutdown, while it still describes the failed
        // window.
        reportLine(what + " (configVars.dat): " + platformLastError());
        platformShutdown();
        platformExit(1);
    }
    displayState.surface = true;
    // A short or empty config asks for 0 x 0, and SDL opens the screen's size:
    // draw into the window there is, not into a viewport of nothing.
    int openedWidth = displayState.width, openedHeight = displayState.height;
    platformWindowSize(openedWidth, openedHeight);
    if (openedWidth != displayState.width || openedHeight != displayState.height) {
        reportLine("configVars.dat: a window of " + std::to_string(displayState.width) + "x" +
                   std::to_string(displayState.height) + " was asked for; SDL opened " + std::to_string(openedWidth) +
                   "x" + std::to_string(openedHeight) + ", which is used");
        // This has to be stored before setUpView, which takes the viewport from it and divides by
        // the height for the aspect ratio.
        displayState.width = openedWidth;
        displayState.height = openedHeight;
    }
    platformShowCursor(false);
    setUpView();
}

void setUpView() {
    glViewport(0, 0, displayState.width, displayState.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The division is done in double and then narrowed: 800 x 600 gives about 1.3333.
    const float aspect = static_cast<float>(static_cast<double>(displayState.width) / displayState.height);
    const float nearPlane = 0.001f;
    gluPerspective(40, aspect, nearPlane, 1000);
    glGetDoublev(GL_PROJECTION_MATRIX, displayState.projectionMatrix);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glShadeModel(GL_SMOOTH);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    // Equal depth passes, so a further pass over the same geometry is not rejected by the first
    // one's depth.
    glDepthFunc(GL_LEQUAL);
    // With colour material on, glColor drives the ambient and diffuse material, so setting those
    // two through glMaterial has no lasting effect.
    glEnable(GL_COLOR_MATERIAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    setLightVector(0, GL_AMBIENT, 0.1f, 0.1f, 0.1f);
    setLightVector(0, GL_DIFFUSE, 0.9f, 0.9f, 1.0f);
    setLightVector(0, GL_SPECULAR, 0.9f, 0.9f, 1.0f);
    // GL transforms a light position by the modelview current at this call. That is the identity
    // here, so (3, 3, 3) is in eye space, and the light stays fixed to the camera until the
    // position is set again.
    setLightVector(0, GL_POSITION, 3, 3, 3);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    // Corrects normals for uniform scaling only; a model scaled unevenly would need GL_NORMALIZE.
    glEnable(GL_RESCALE_NORMAL);
    glPolygonMode(GL_FRONT, GL_FILL);
    if (configVars.option[kOptionMultisampleLevel] > 0) glEnable(GL_MULTISAMPLE);
    // Any non-zero value counts here, unlike optionOn, which accepts exactly 1.
    if (configVars.option[kOptionLineSmoothing] != 0) glEnable(GL_LINE_SMOOTH);

    glLoadIdentity();
    glGetDoublev(GL_MODELVIEW_MATRIX, displayState.baseModelview);
}

// For 800 x 600, mode 1 gives a box 800 * 1050 / 1680 = 500 high, starting at y = 50. Any other
// mode than 0 or 1 is recorded but leaves the viewport as it was. setUpView sets the GL viewport
// without filling displayState.viewport, which is done here.
void setViewportMode(int mode) {
    if (mode == 1) {
        ViewportRect box = letterboxRect(displayState.width, displayState.height);
        glViewport(box.x, box.y, box.width, box.height);
        glGetIntegerv(GL_VIEWPORT, displayState.viewport);
        displayState.viewportHeight = box.height;
    } else if (mode == 0) {
        glViewport(0, 0, displayState.width, displayState.height);
        glGetIntegerv(GL_VIEWPORT, displayState.viewport);
        displayState.viewportHeight = displayState.height;
    }
    displayState.viewportMode = mode;
}

// The fixed fourth component is the alpha of a colour and the w of a position.
void setLightVector(int light, unsigned int parameter, float x, float y, float z) {
    const GLfloat v[4] = {x, y, z, 1.0f};
    glLightfv(static_cast<GLenum>(GL_LIGHT0 + light), static_cast<GLenum>(parameter), v);
}
