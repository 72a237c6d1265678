// One 800x600 window with the game's GL state, opened once per test binary.
#pragma once
#include "app/config.h"
#include "app/display.h"

inline void ensureGameWindow() {
    static bool opened = false;
    if (opened) return;
    configVars = defaultConfig();
    initVideo();
    opened = true;
}
