// The menu's choices as they stand: the track, the pilot and the mode the
// player last chose (kept in player.dat), and the tracks there are.
#pragma once
#include <string>
#include <vector>

#include "session/player.h"

extern PlayerChoices playerChoices;
// The track files that exist, by file number in rising order.
extern std::vector<int> foundTracks;

// The name the menu shows for track n, from the tracks' names file.
std::string menuTrackName(int track);
// Track n's best lap, from that track's records file as it was when the
// choice or the records last changed; null when the track has none.
struct RecordLap;
const RecordLap* menuTrackRecord(int track);
// Menu start: the track files found and the choices read.
void loadPlayerChoices();
