// One 800x600 window with the game's GL state, opened once per test binary.
#pragma once
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "app/config.h"
#include "app/display.h"

namespace glfixture {
inline bool opened = false;
// initVideo ends the process quietly when SDL fails; say why in test logs.
inline void explainFailedSetUp() {
    if (!opened) std::fprintf(stderr, "GL test window could not be opened: %s\n", SDL_GetError());
}
}  // namespace glfixture

inline void ensureGameWindow() {
    if (glfixture::opened) return;
    std::atexit(glfixture::explainFailedSetUp);
    configVars = defaultConfig();
    initVideo();
    glfixture::opened = true;
}
