// The race server: a lobby, a countdown, the race, the results, the lobby
// again. It owns the race and steps it every 20 ms of its clock with the
// controls each client sent for that step. Windowless: the same code runs in
// skarn-server and in the tests. Every call takes the clock, in ms.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/protocol.h"
#include "net/transport.h"
#include "session/race.h"
#include "session/standings.h"
#include "ship/rivalpilot.h"

// Pilots one address may have in the server by default (a LAN party behind one router asks for more).
constexpr int kDefaultMostPerAddress = 4;

struct NetServerOptions {
    std::string bindHost;           // empty: every address
    uint16_t port = kDefaultNetPort;  // 0: any free port (tests)
    std::string trackPath;          // a game path, "data\tracks\0.trk"
    int laps = 3;                   // 1 to 99
    int rivals = 0;                 // computer rivals beside the pilots, while places remain
    RivalLevel rivalLevel = RivalLevel::Normal;
    uint32_t rivalSeed = 1;
    int maxPlayers = kMostNetPlayers;  // 1 to 8
    int autostart = 0;              // start the countdown once this many pilots wait; 0 never
    int maxPerAddress = kDefaultMostPerAddress;  // pilots welcomed from one address; 0 no limit
    bool recovery = true;           // lost and stuck ships are put back
    int weapons = 0;                // a WeaponsChoice: 0 none (the default), 1 all, 2 rockets, 3 mines
    bool loadTrack = true;          // false: the track tables already hold the track (tests)
};

// The pads, rockets, mines and bursts of a race as its snapshots carry them.
void netCombatObjects(const RaceCombat& combat, SnapshotMsg& m);

// A client that keeps sending what the decoder refuses is disconnected.
constexpr int kMostMalformedPerClient = 20;
// A client not heard from for this long is dropped.
constexpr int64_t kClientSilenceMs = 5000;
// A connection that has not said a valid hello this long after it opened is dropped, whatever it sends.
constexpr int64_t kHelloWaitMs = 5000;
// One welcomed but silent since may be waiting for a welcome lost on the way: it gets longer.
constexpr int64_t kAnswerWaitMs = 15000;
// A handshake not finished this long after it began is given up.
constexpr int64_t kHalfOpenMs = 5000;
// Track copies one connection may ask for; one more and it is disconnected.
constexpr int kMostTrackSends = 3;
// A race ends at the latest this long after the first finish, or after this
// long a lap when nobody finishes: a pilot whose ship never moves, or a link
// too slow to race, cannot keep the server waiting.
constexpr int32_t kRaceAfterFirstFinishMs = 60000;
constexpr int32_t kRaceLapLimitMs = 180000;
// The race's clock (from the grid) at which it ends whatever the pilots do.
int32_t raceTimeLimitMs(int laps, int32_t firstFinishMs);

// The results show this long before the lobby comes back.
constexpr int64_t kResultsShownMs = 8000;

struct ServerPilot {
    int peer = -1;
    uint8_t id = 0;
    std::string name;
    bool welcomed = false;
    bool answered = false;     // it has sent something since its welcome: it has the welcome
    int racer = -1;            // its racer in the race under way, -1 none
    int malformed = 0;
    int64_t lastHeard = 0;
    int64_t connectedAt = 0;
    int trackAsks = 0;
    // Controls by step, newest kept; the last used stands in for a missing one.
    static constexpr int kInputRing = 64;
    NetControls inputs[kInputRing];
    uint32_t inputStep[kInputRing] = {};
    bool inputHeld[kInputRing] = {};
    NetControls lastUsed;
    uint32_t newestInput = 0;
    uint32_t echoTime = 0;
    int64_t echoHeldSince = 0;
    uint32_t lateSteps = 0;
};

class NetServer {
public:
    NetServer() = default;
    ~NetServer();
    // Loads the track and the ship model, and opens the port; false and one line in problem else.
    bool start(const NetServerOptions& options, int64_t nowMs, std::string& problem);
    // Takes what arrived, runs the steps due, sends snapshots and events.
    void poll(int64_t nowMs);
    // Tells every client and closes; without polite, goes at once without a word (as a crash would).
    void stop(bool polite = true);

    // One line per event (a join, a leave, a start, a finish, the results).
    std::function<void(const std::string&)> say;

    uint16_t port() const { return host_.port(); }
    ServerPhase phase() const { return phase_; }
    const Race& race() const { return race_; }
    uint32_t step() const { return step_; }
    // Until the next step is due: what arrives before then waits for it anyway.
    int64_t msToNextStep(int64_t nowMs) const { return clockStart_ + (static_cast<int64_t>(step_) + 1) * kStepMs - nowMs; }
    uint32_t raceStartStep() const { return startStep_; }
    int pilotCount() const { return static_cast<int>(pilots_.size()); }
    const std::vector<ServerPilot>& pilots() const { return pilots_; }
    // The last race's final table; its number counts races run to their results.
    const ResultsMsg& lastResults() const { return results_; }
    int racesFinished() const { return racesFinished_; }
    uint64_t malformedCount() const { return malformed_; }
    // The last step any racer touched another, by racer.
    uint32_t lastContactStep(int racer) const { return lastContact_[racer]; }
    const NetHost& host() const { return host_; }
    // The host starts the race (the first pilot in the lobby), as a StartAsk does.
    bool startRace(int64_t nowMs);

private:
    void onReceive(int peer, const std::vector<uint8_t>& bytes, int64_t nowMs);
    void onHello(int peer, const HelloMsg& hello, int64_t nowMs);
    void onInput(ServerPilot& pilot, const InputMsg& input, int64_t nowMs);
    void onLeave(int peer, const char* why);
    void onTrackAsk(ServerPilot& pilot);
    void dropUnwelcome(int64_t nowMs);
    void runStep(int64_t nowMs);
    void sendSnapshots(int64_t nowMs);
    void sendLobby();
    void sendLobbyToWaiting(int64_t nowMs);
    LobbyMsg lobbyMessage() const;
    void finishRace(int64_t nowMs);
    void backToLobby();
    ServerPilot* pilotOf(int peer);
    void sendTo(const ServerPilot& pilot, uint8_t channel, bool reliable, const NetBytes& bytes);
    void broadcast(uint8_t channel, bool reliable, const NetBytes& bytes);
    void announce(const std::string& text);

    NetServerOptions options_;
    NetHost host_;
    std::string trackBytes_;
    TrackHash trackHash_ = {};
    std::string trackName_;
    ServerPhase phase_ = ServerPhase::Lobby;
    std::vector<ServerPilot> pilots_;
    uint8_t nextId_ = 1;
    Race race_;
    ShipControls controls_[kMaxRacers];
    uint8_t slotId_[kMaxRacers] = {};   // each racer's number in RaceStart
    uint32_t lastContact_[kMaxRacers] = {};
    int lapsSeen_[kMaxRacers] = {};
    bool doneSeen_[kMaxRacers] = {};
    int32_t firstFinishMs_ = -1;  // the race's clock at its first finish, -1 before
    int64_t clockStart_ = 0;
    uint32_t step_ = 0;
    uint32_t startStep_ = 0;
    int64_t resultsAt_ = 0;
    int64_t lobbyAt_ = 0;      // the waiting pilots last heard the lobby
    ResultsMsg results_;
    int racesFinished_ = 0;
    uint64_t malformed_ = 0;
};
