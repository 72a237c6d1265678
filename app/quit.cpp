#include "app/platform.h"
#include "app/startup.h"
#include "model/model.h"

// Every way out of the game ends here, with status 1.
void quit() {
    platformShutdown();
    freeAllModels();
    platformExit(1);
}
