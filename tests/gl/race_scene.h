// The default race scene loaded once in the test window, and frame capture
// helpers for the race picture tests.
#pragma once
#include <GL/gl.h>
#include <GL/glu.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "programs/startup.h"
#include "app/config.h"
#include "app/display.h"
#include "app/frameclock.h"
#include "app/platform.h"
#include "app/random.h"
#include "model/font.h"
#include "model/model.h"
#include "model/texture.h"
#include "race/effects.h"
#include "race/enter.h"
#include "session/lap.h"
#include "race/render.h"
#include "race/loop.h"
#include "ship/ship.h"
#include "race/view.h"
#include "tests/game_records.h"
#include "tests/gl/gl_fixture.h"
#include "tests/gl/model_gl_helpers.h"
#include "track/track.h"

// The game race's picture as it stands, at the lap clock's now.
inline const RaceView& sceneView() {
    static RaceView view;
    makeRaceView(view, gameRace, 1.0, raceClockNow(gameRace));
    return view;
}

namespace racescene {

// Runs in the game directory for the loads, then goes back.
class InGameDir {
public:
    InGameDir() {
        char cwd[4096];
        old_ = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
        ok_ = chdir(GAME_DIR) == 0;
    }
    ~InGameDir() {
        if (chdir(old_.c_str()) != 0) std::perror("chdir");
    }
    bool ok() const { return ok_; }

private:
    std::string old_;
    bool ok_ = false;
};

// The state start-up and race entry leave, for tests that share the window
// with others that may have changed it.
inline void resetRaceGlState() {
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(displayState.projectionMatrix);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_FOG);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLineWidth(static_cast<float>(displayState.width / 640.0f * 1.5f));
    glEnable(GL_POLYGON_OFFSET_LINE);
    glPolygonOffset(0.0f, -0.356f);
    glClearColor(0, 0, 0, 1);
    setViewportMode(1);
}

// What start-up and race entry do, without the loop. False when the game
// data is missing.
inline bool loadRaceScene() {
    static int state = 0;  // 0 not tried, 1 loaded, 2 failed
    if (state != 0) return state == 1;
    ensureGameWindow();
    InGameDir dir;
    state = 2;
    if (!dir.ok()) return false;
    std::printf("GL_RENDERER: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    loadSharedAssets();
    allocateProbes(shipProbes);
    loadRaceAssets();
    raceAssets.raceAssetsLoaded = 1;
    resetRaceGlState();
    if (!loadTrack()) return false;
    buildTrackLists();
    prepareRaceState(gameRace);
    buildDomeList();
    state = 1;
    return true;
}

// The ship on node `node`, settled by a few physics and hover steps with no
// key held, then given the engine state a picture needs.
inline void placeShipAt(int node, float enginePower, float thrustFraction) {
    const int start = trackInfo.startNode;
    trackInfo.startNode = node;
    prepareRaceState(gameRace);
    trackInfo.startNode = start;
    shipState.velocity = {};
    frameClock.timeFactor = 1.0;
    for (int i = 0; i < 20; ++i) settleRace(gameRace, raceFrameStep(gameRace));
    shipState.velocity = {};
    shipState.enginePower = enginePower;
    shipState.thrustFraction = thrustFraction;
    shipState.speed = 0.0123f;
    frameClock.fps = 50;
}

inline void setOptions(int wire, int flames, int dome, int objects, int glow) {
    configVars.option[kOptionTrackWireframe] = static_cast<int8_t>(wire);
    configVars.option[kOptionEngineFlames] = static_cast<int8_t>(flames);
    configVars.option[kOptionSkyDome] = static_cast<int8_t>(dome);
    configVars.option[kOptionSegmentObjects] = static_cast<int8_t>(objects);
    configVars.option[kOptionFlameGlow] = static_cast<int8_t>(glow);
}

// The whole window, bottom row first as GL gives it.
struct Frame {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    int brightness(int x, int y) const { return at(x, y)[0] + at(x, y)[1] + at(x, y)[2]; }
};

inline Frame readFrame() {
    Frame f;
    f.width = displayState.width;
    f.height = displayState.height;
    f.rgb.resize(static_cast<size_t>(f.width) * f.height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, f.width, f.height, GL_RGB, GL_UNSIGNED_BYTE, f.rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return f;
}

// One frame with a fixed random seed, read back.
inline Frame renderFrame(uint32_t seed = 1234) {
    seedRandom(seed);
    renderRaceFrame(sceneView());
    glFinish();
    return readFrame();
}

// Saves under the build directory, top row first.
inline void saveFrame(const Frame& f, const std::string& name) {
    std::vector<unsigned char> rows(f.rgb.size());
    const size_t stride = static_cast<size_t>(f.width) * 3;
    for (int y = 0; y < f.height; ++y)
        std::copy(f.rgb.begin() + (f.height - 1 - y) * stride, f.rgb.begin() + (f.height - y) * stride,
                  rows.begin() + y * stride);
    const std::string dir = std::string(GAME_DIR) + "/../screenshots";
    std::string command = "mkdir -p '" + dir + "'";
    if (std::system(command.c_str()) != 0) return;
    modeltest::writePng(dir + "/" + name + ".png", f.width, f.height, 2, rows);
}

// Overlay pixel (x right, y down from the viewport's top) to window pixel.
inline void overlayToWindow(double x, double y, int& wx, int& wy) {
    wx = static_cast<int>(x * displayState.width / (displayState.width - 1.0));
    const int vh = displayState.viewportHeight;
    wy = displayState.viewport[1] + static_cast<int>((vh - 1 - y) * vh / (vh - 1.0));
}

// The window pixel where a world point of the race view falls.
inline bool worldToWindow(const Vec3f& p, double& wx, double& wy) {
    pushRaceView(gameRace.camera, LightPlacement::WorldPoint);
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glPopMatrix();
    double wz;
    return gluProject(p.x, p.y, p.z, model, projection, viewport, &wx, &wy, &wz) == GL_TRUE && wz < 1;
}

}  // namespace racescene
