// Program entry shared by every executable; each then enters its own mode.
#pragma once

enum class StartMode { Race, Menu, Editor, HoverBench, FlameBench };

[[noreturn]] void startUp(StartMode mode);
void initialise();
[[noreturn]] void quit();
