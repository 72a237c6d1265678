// Windowless stand-in for race entry: tests count the calls.
#include "race/enter.h"

int enterRaceStubCalls = 0;

void enterRace() { ++enterRaceStubCalls; }
