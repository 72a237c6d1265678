// Program entry shared by every executable; each then enters its own mode.
#pragma once

enum class StartMode { Race, Menu, Editor, HoverBench, FlameBench };

[[noreturn]] void startUp(StartMode mode);
void initialise();
// Everything start-up loads once the window exists: menu assets, fonts, track
// tables, the dome's list name and the sky and sprite textures (GL layer).
void loadSharedAssets();
[[noreturn]] void quit();
