// The start-up every program shares; each then enters its own mode.
#pragma once

#include "app/quit.h"

// Seeds the generator, empties the model table, allocates the probes,
// initialises, runs enterMode, then quits (status 1).
[[noreturn]] void startUp(void (*enterMode)());
void initialise();
// Everything start-up loads once the window exists: menu assets, fonts, track
// tables, the dome's list name and the sky and sprite textures (GL layer).
void loadSharedAssets();
