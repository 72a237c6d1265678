#include "net/netloop.h"

#include <algorithm>
#include <cstring>

#include "app/config.h"
#include "app/platform.h"
#include "race/view.h"
#include "ship/ship.h"

int64_t netClockMs() { return static_cast<int64_t>(platformTicks()); }

void KeysPilot::frame(bool recoveryAllowed) {
    const bool down = recoveryAllowed && controlAxis(kAxisRecover) > 0.5f;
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

void showNetResults(RaceView& view, const ResultsMsg& results, int ownRacer) {
    const int count = std::min(static_cast<int>(results.rows.size()), kMaxRacers);
    view.resultCount = count;
    view.resultsShown = count > 0;
    for (int i = 0; i < count; ++i) {
        const NetResultRow& row = results.rows[static_cast<size_t>(i)];
        ResultLine& line = view.results[i];
        line = ResultLine();
        line.place = row.place;
        std::strncpy(line.pilot, row.name.c_str(), sizeof line.pilot - 1);
        line.pilot[sizeof line.pilot - 1] = '\0';
        line.totalMs = row.totalMs;
        line.bestLapMs = row.bestLapMs;
        line.gapMs = row.gapMs;
        line.player = ownRacer >= 0 && row.racer == ownRacer;
        line.lapsDown = row.completed ? 0 : row.lapsDown;
    }
}
