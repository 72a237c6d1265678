/*
 * Takes the program from its start to its exit: startUp seeds the random numbers, resets shared
 * state, lets initialise read the settings, open the video and load the assets, then runs the
 * chosen mode and quits. The modes share all of this and part only in enterMode.
 */
#include "app/startup.h"

#include <GL/gl.h>

#include <ctime>

#include "app/config.h"
#include "app/display.h"
#include "app/random.h"
#include "editor/editor.h"
#include "menu/menu.h"
#include "model/font.h"
#include "model/model.h"
#include "model/texture.h"
#include "race/effects.h"
#include "race/enter.h"
#include "ship/ship.h"
#include "testbench/testbench.h"
#include "track/track.h"

namespace {
uint32_t generateList() { return glGenLists(1); }

void enterMode(StartMode mode) {
    switch (mode) {
        case StartMode::Race:
            enterRace();
            return;
        case StartMode::Editor:
            enterEditor();
            return;
        case StartMode::HoverBench:
            runHoverTest();
            return;
        case StartMode::Menu:
            runMenu(10);
            return;
        case StartMode::FlameBench:
            runFlameTest();
            return;
    }
}
}  // namespace

void initialise() {
    readConfig();
    // The window comes before the assets, since glGenLists needs a current OpenGL context.
    initVideo();
    loadSharedAssets();
}

void loadSharedAssets() {
    loadMenuAssets();
    displayState.degToRad = kDegToRad;
    blockFont = BlockFont();
    loadBlockFont();
    loadTextureFont("vera");
    textureFont.scaleX = 0.75f;
    textureFont.scaleY = 0.75f;
    textureFont.spacing = 0;
    initTrackTables(generateList);
    segmentStyles.clear();
    styleCount = 0;
    domeList = glGenLists(1);
    loadTextureRgb("data\\envMap\\sky.png", skyTexture);
    loadTextureRgba("data\\metaBall.png", metaBallTexture);
}

void startUp(StartMode mode) {
    seedRandom(static_cast<uint32_t>(std::time(nullptr)));
    modelTable = ModelTable();
    gravity = 9.8f;
    allocateProbes();
    initialise();
    enterMode(mode);
    // quit does not return, which keeps startUp's own [[noreturn]] promise once a mode comes back.
    quit();
}
