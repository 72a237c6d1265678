// skarn-gears: the menu's gear scene, with its intro, ship view and quit entry.
#include "menu/menu.h"
#include "programs/startup.h"

int main() {
    startUp([] { runMenu(kMenuGearList); });
}
