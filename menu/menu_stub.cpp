// Windowless stand-in for the menu's drawing: the loop tests count frames.
#include "menu/menu.h"

int renderMenuStubCalls = 0;

void renderMenu() { ++renderMenuStubCalls; }
