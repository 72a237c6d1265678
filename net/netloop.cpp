/*
 * Turns the player's keys into a pilot the network client can ask for controls, and maps client
 * states to a race's end.
 */
#include "net/netloop.h"

#include "app/config.h"
#include "app/platform.h"
#include "ship/ship.h"

int64_t netClockMs() { return static_cast<int64_t>(platformTicks()); }

void KeysPilot::frame(bool recoveryAllowed) {
    const bool down = recoveryAllowed && controlAxis(kAxisRecover) > 0.5f;
    // The press waits here until a step collects it, so a frame that predicts none does not lose
    // it.
    if (down && !wasDown_) pending_ = true;
    wasDown_ = down;
}

ShipControls KeysPilot::controls(const ShipState&, bool& recover) {
    // One press asks once, however many steps the frame predicts.
    recover = pending_;
    pending_ = false;
    return readShipControls();
}

NetPilot KeysPilot::pilot() {
    // The returned pilot points at this object and must not outlive it.
    return [this](const ShipState& ship, bool& recover) { return controls(ship, recover); };
}

bool netRaceEnds(NetClientState state, NetRaceEnd& end) {
    switch (state) {
        case NetClientState::Lobby: end = NetRaceEnd::Lobby; return true;
        case NetClientState::Refused:
        case NetClientState::Lost:
        case NetClientState::Idle: end = NetRaceEnd::Lost; return true;
        default: return false;
    }
}
