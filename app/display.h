// The window, its viewport and the matrices read back at set-up.
#pragma once

struct DisplayState {
    int width = 0;
    int height = 0;
    int depth = 0;
    bool surface = false;  // the window exists
    int viewport[4] = {0, 0, 0, 0};
    int viewportHeight = 0;
    int viewportMode = 0;  // 0 full window, 1 letterbox 1680:1050
    double projectionMatrix[16] = {};
    double baseModelview[16] = {};
    float degToRad = 0.0f;
};
extern DisplayState displayState;

// The single-precision degrees-to-radians factor; also stored in displayState.
constexpr float kDegToRad = static_cast<float>(0.017453292222222219);
// The game's own five-figure pi: going back from radians, and wherever its
// angles have always been worked with it.
constexpr double kGamePi = 3.14159;
constexpr double kRadToDeg = 180.0 / kGamePi;

// Letterbox geometry, shared by setViewportMode and its tests.
struct ViewportRect {
    int x, y, width, height;
};
ViewportRect letterboxRect(int width, int height);

// GL layer: applies the viewport for mode 0 or 1 and reads it back.
void setViewportMode(int mode);
void initVideo();
// Sets (x, y, z, 1) on GL_LIGHT0 + light for a light parameter (a GLenum);
// a position is always positional.
void setLightVector(int light, unsigned int parameter, float x, float y, float z);
// The viewport, perspective and fixed GL state that initVideo sets once the
// window is open; on its own so tests can show it sets them.
void setUpView();
