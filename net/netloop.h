// The network race as the game plays it: the client's race drawn and heard
// as race/loop.cpp draws and hears the one on this machine, flown with the
// keys (or a computer pilot), until the server goes back to its lobby,
// Escape leaves, or the server is lost. No file is written and no lap
// becomes a record: the race is the server's.
#pragma once
#include <cstdint>
#include <functional>

#include "net/client.h"
#include "net/protocol.h"

enum class NetRaceEnd {
    Lobby,    // the results have shown and the server's lobby is back
    Left,     // Escape: the client has left the server
    Lost,     // refused or lost: client.problem() says why
    Stopped,  // the hooks' stop said so (the demo, once the results are in)
};

struct NetRaceHooks {
    NetPilot pilot;  // empty: the player's keys
    // Asked after every frame; true ends the loop.
    std::function<bool(const NetClient&)> stop;
};

// Builds the track's lists for client.trackPath()'s track (the client has
// loaded it), then one pass per frame until it ends (GL layer).
NetRaceEnd runNetRace(NetClient& client, const NetRaceHooks& hooks = NetRaceHooks());

// The windowless pieces.
// The clock every network call takes: the platform's ticks, which never go back.
int64_t netClockMs();
// The player's keys as a pilot: the controls as readShipControls reads them;
// RECOVER asks once on its press, like the race on this machine. press() is
// called once a frame before the client's poll, with the recovery rule.
class KeysPilot {
public:
    void frame(bool recoveryAllowed);
    ShipControls controls(const ShipState& ship, bool& recover);
    NetPilot pilot();

private:
    bool wasDown_ = false;
    bool pending_ = false;
};
// Where the loop stands after the client's poll: a reason to end, or none.
bool netRaceEnds(NetClientState state, NetRaceEnd& end);
