// Windowless builds compile no display lists.
#include "track/track.h"

void buildTrackLists() {}
std::vector<int> refreshTrackLists() { return {}; }
void buildObjectList(int, uint32_t) {}
