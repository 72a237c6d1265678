/*
 * Defines the globals the race shares and resets probe sets with every slot active.
 */
#include "ship/ship.h"

RaceAssets raceAssets;

float debugTweak[7] = {0, 0, 0, 0, 0, 0, 0};

ProbeSet freshProbes() {
    ProbeSet probes;
    probes.count = kProbeSlots;
    return probes;
}

void allocateProbes(ProbeSet& probes) { probes = freshProbes(); }
