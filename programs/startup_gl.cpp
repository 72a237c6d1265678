/*
 * Carries a program from launch into its mode and out again. startUp settles the game folder,
 * resets shared state and calls initialise, which reads the configuration, opens the window and
 * only then loads assets, since lists and textures need a GL context. Once the mode returns, quit
 * ends the run.
 */
#include "programs/startup.h"

#include <GL/gl.h>

#include <ctime>

#include "app/config.h"
#include "app/console.h"
#include "app/display.h"
#include "app/gamelock.h"
#include "app/platform.h"
#include "app/random.h"
#include "menu/menu.h"
#include "model/font.h"
#include "model/model.h"
#include "model/texture.h"
#include "race/effects.h"
#include "race/loop.h"
#include "session/racerecords.h"
#include "ship/ship.h"
#include "testbench/testbench.h"  // gravity
#include "track/track.h"

namespace {
uint32_t generateList() { return glGenLists(1); }

// Closing the window in a race still keeps its laps.
void quitCleanup() {
    finishRaceRecords(gameRace.records);
    freeAllModels();
}

}  // namespace

void initialise() {
    readConfig();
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
    domeList = glGenLists(1);
    loadTextureRgb("data\\envMap\\sky.png", skyTexture);
    loadTextureRgba("data\\metaBall.png", metaBallTexture);
}

void startUp(void (*enterMode)(), bool keepsPlayerFiles) {
    // Before the window: the second copy stays on the terminal.
    if (keepsPlayerFiles && lockGameFolder() == GameFolderLock::Busy) {
        reportLine(gameFolderBusyLine());
        platformExit(1);
    }
    // A read-only folder is only reported; the run goes on.
    if (keepsPlayerFiles && !gameFolderWritable()) reportLine(gameFolderReadOnlyLine());
    // Whole seconds, so two starts within the same second share a seed.
    seedRandom(static_cast<uint32_t>(std::time(nullptr)));
    modelTable = ModelTable();
    // Registered before initialise, so it is already in place while assets load and the mode runs.
    setQuitCleanup(quitCleanup);
    gravity = 9.8f;
    initialise();
    enterMode();
    quit();
}
