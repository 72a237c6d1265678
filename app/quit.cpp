#include "app/quit.h"

#include "app/platform.h"

namespace {
void (*quitCleanup)() = nullptr;
}

void setQuitCleanup(void (*cleanup)()) { quitCleanup = cleanup; }

// Every way out of the game ends here, with status 1.
void quit() {
    platformShutdown();
    if (quitCleanup) quitCleanup();
    platformExit(1);
}
