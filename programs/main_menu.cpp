// skarn-menu, the front door: the statistics screen, whose "START RACE" runs
// the race and comes back, and whose "LEAVE MENU" ends the program. Its
// races' laps may become records.
#include "menu/menu.h"
#include "programs/startup.h"

int main() {
    startUp([] { runMenu(kMenuStats); }, true);
}
