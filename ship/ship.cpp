#include "ship/ship.h"

ShipState shipState;
int previousNearest = 0;

HoverProbe hoverProbes[kProbeSlots];
int probeCount = 0;
float probeLocalPosition[13][3] = {};

float debugTweak[7] = {0, 0, 0, 0, 0, 0, 0};

void allocateProbes() {
    for (HoverProbe& probe : hoverProbes) probe = HoverProbe();
    for (auto& row : probeLocalPosition) row[0] = row[1] = row[2] = 0.0f;
    probeCount = kProbeSlots;
}
