// Windowless stand-in for race entry: tests count the calls and see the track.
#include "race/enter.h"

#include "track/track.h"

int enterRaceStubCalls = 0;
std::string enterRaceStubTrack;
int enterRaceStubRivals = 0;

void enterRace(const RaceSetup& setup) { enterRaceOn(kTrackFilePath, setup); }

void enterRaceOn(const std::string& trackPath, const RaceSetup& setup) {
    ++enterRaceStubCalls;
    enterRaceStubTrack = trackPath;
    enterRaceStubRivals = setup.rivals;
}
