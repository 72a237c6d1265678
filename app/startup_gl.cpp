#include "app/startup.h"

#include <GL/gl.h>

#include <ctime>

#include "app/config.h"
#include "app/display.h"
#include "app/frameclock.h"
#include "app/platform.h"
#include "app/random.h"

float gravity = 0.0f;

void initialise() {
    readConfig();
    initVideo();
    displayState.degToRad = kDegToRad;
}

void startUp(StartMode mode) {
    seedRandom(static_cast<uint32_t>(std::time(nullptr)));
    gravity = 9.8f;
    initialise();
    switch (mode) {
        case StartMode::Race:
        case StartMode::Menu:
        case StartMode::Editor:
        case StartMode::HoverBench:
        case StartMode::FlameBench:
            raceLoop();
            break;
    }
    quit();
}
