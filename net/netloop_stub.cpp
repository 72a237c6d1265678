// Windowless stand-in for the network race's loop: the menu's tests count
// the races it would run and say how each one ends.
#include "net/netloop.h"

int runNetRaceStubCalls = 0;
NetRaceEnd runNetRaceStubEnd = NetRaceEnd::Lobby;

NetRaceEnd runNetRace(NetClient&, const NetRaceHooks&) {
    ++runNetRaceStubCalls;
    return runNetRaceStubEnd;
}
