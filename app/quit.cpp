#include "app/quit.h"

#include "app/platform.h"
#include "app/sound.h"

namespace {
void (*quitCleanup)() = nullptr;
}

void setQuitCleanup(void (*cleanup)()) { quitCleanup = cleanup; }

// Every way out of the game ends here, with status 1.
void quit() { quitWithStatus(1); }

void quitWithStatus(int status) {
    soundShutdown();  // the device closed, not left to the library's exit
    platformShutdown();
    if (quitCleanup) quitCleanup();
    platformExit(status);
}
