#include "app/platform.h"
#include "app/startup.h"

// Every way out of the game ends here, with status 1.
void quit() {
    platformShutdown();
    platformExit(1);
}
