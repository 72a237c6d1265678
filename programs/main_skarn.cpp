// skarn: straight into the race, as the start-up sequence has it. Its laps
// may become records, under the pilot the menu last named.
#include "app/paths.h"
#include "programs/startup.h"
#include "race/enter.h"
#include "session/player.h"

int main() {
    startUp([] {
        RaceSetup setup;
        setup.keepRecords = true;
        if (gameFileProblem(kPlayerFilePath).empty()) setup.pilot = readPlayerChoices().pilot;
        enterRace(setup);
    }, true);
}
