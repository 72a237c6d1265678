// skarn: straight into the race, as the start-up sequence has it. Its laps
// may become records, under the pilot the menu last named.
#include "app/paths.h"
#include "session/player.h"
#include "programs/startup.h"
#include "race/enter.h"
#include "session/racerecords.h"

int main() {
    startUp([] {
        keepLapRecords = true;
        if (gameFileProblem(kPlayerFilePath).empty()) playerChoices.pilot = readPlayerChoices().pilot;
        enterRace();
    }, true);
}
