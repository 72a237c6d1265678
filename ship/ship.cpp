#include "ship/ship.h"

ShipState shipState;
RaceAssets raceAssets;
ProbeSet shipProbes;

float debugTweak[7] = {0, 0, 0, 0, 0, 0, 0};

void allocateProbes() {
    shipProbes = ProbeSet();
    shipProbes.count = kProbeSlots;
}
