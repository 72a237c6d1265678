// The start-up every program shares; each then enters its own mode.
#pragma once

#include "app/quit.h"

// Seeds the generator, empties the model table, allocates the probes,
// initialises, runs enterMode, then quits (status 1). A program that writes
// the player's files (keepsPlayerFiles) first takes the game folder for
// itself; when another copy has it, one line says so and it ends (status 1).
[[noreturn]] void startUp(void (*enterMode)(), bool keepsPlayerFiles = false);
void initialise();
// Everything start-up loads once the window exists: menu assets, fonts, track
// tables, the dome's list name and the sky and sprite textures (GL layer).
void loadSharedAssets();
