// Windowless builds compile no display lists.
#include "track/track.h"

void buildTrackLists() {}
void buildObjectList(int, uint32_t) {}
