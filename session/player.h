// The player's choices on the statistics screen: the track and the pilot's
// name, the race's mode and the last network address joined, kept in
// "player.dat" beside configVars.dat so they survive a restart.
#pragma once
#include <string>
#include <vector>

#include "session/pilotname.h"

constexpr const char* kPlayerFilePath = "player.dat";
constexpr int kTrackSearchLimit = 100;  // "data\tracks\0.trk" to "99.trk"

struct PlayerChoices {
    int track = 0;                // the file number n of "data\tracks\n.trk"
    std::string pilot = "OLVEK";  // upper case, 1 to 12 of A-Z, 0-9 and space
    int rivals = 0;               // 0 the time trial, 1 to 7 a race against that many rivals
    std::string netAddress;       // the last server joined, "host" or "host:port"; empty never
};
constexpr int kMostRivals = 7;
// An address as typed and kept: 1 to 63 of letters, digits, '.', ':' and '-'.
constexpr int kNetAddressMax = 63;
bool netAddressCharacter(char c);
bool netAddressTextOk(const std::string& text);

// Looks for the track files.
std::vector<int> findTrackFiles();
// Reads player.dat, each line on its own: a bad line gives its default and
// keeps the other. No file is a first start and says nothing; a bad one, or
// one that will not open, gives one reported line.
PlayerChoices readPlayerChoices();
// Replaces player.dat with the choices; false when it fails. The failure is
// said once, not at every change after it, until a write succeeds again:
// `failureSaid` remembers it between writes.
bool writePlayerChoices(const PlayerChoices& choices, bool& failureSaid);
