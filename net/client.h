// A game's side of a network race: it joins a server, fetches the track if
// it lacks it, waits in the lobby, and in the race predicts its own ship from
// its own controls at once, replaying the steps the server has not yet
// answered whenever a snapshot comes. The other ships are shown about 100 ms
// in the past, between the two snapshots around that moment. Windowless:
// the game, the demo and the tests drive it with their clock, in ms.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/protocol.h"
#include "net/transport.h"
#include "session/race.h"

struct RaceView;

enum class NetClientState {
    Idle,          // not connected
    Connecting,    // the connection is under way
    Joining,       // hello sent, no answer yet
    FetchingTrack, // the server's track is on its way
    Lobby,         // waiting for a race
    Racing,        // a race is under way (or its results show)
    Refused,       // the server said no: problem() says why
    Lost,          // the server is gone: problem() says so
};

// The others are drawn this far in the past.
constexpr int32_t kInterpolationDelayMs = 100;

struct NetClientOptions {
    bool loadTrack = true;  // false: the track tables already hold the server's track (tests)
    uint16_t protocolVersion = kNetProtocolVersion;  // another only in the version test
};

// How the client's own ship is flown: the keys, or a computer pilot.
// Called once per predicted step with the predicted ship; recover asks for the way back.
using NetPilot = std::function<ShipControls(const ShipState& ship, bool& recover)>;

struct PredictionSample {
    uint32_t step = 0;
    float error = 0;       // distance between the predicted and the server's ship for the step
    bool contact = false;  // the server saw contact near that step
};

class NetClient {
public:
    NetClient() = default;
    ~NetClient();
    // Starts joining address ("host" or "host:port") as pilot.
    bool connect(const std::string& address, const std::string& pilot, int64_t nowMs, std::string& problem,
                 const NetClientOptions& options = NetClientOptions());
    // Takes what arrived; in a race, predicts the steps due with the pilot's controls and sends them.
    void poll(int64_t nowMs, const NetPilot& pilot);
    // The host asks the server to start the race.
    void askStart();
    // Leaves politely.
    void leave();

    NetClientState state() const { return state_; }
    // One line when refused or lost; empty else.
    const std::string& problem() const { return problem_; }
    const WelcomeMsg& welcome() const { return welcome_; }
    const LobbyMsg& lobby() const { return lobby_; }
    bool isHost() const { return state_ >= NetClientState::Lobby && lobby_.hostId == welcome_.pilotId; }
    // The race as this client sees it: its own ship predicted, the others as
    // last interpolated, the figures from the server.
    const Race& race() const { return race_; }
    // The own ship's shield, load and timers as its prediction has them.
    const RacerCombat& ownCombat() const { return own_.combat; }
    int ownRacer() const { return ownRacer_; }
    bool raceOver() const { return haveResults_; }
    const ResultsMsg& results() const { return results_; }
    // The client's own finished laps, as the server timed them.
    const std::vector<int32_t>& ownLapTimes() const { return ownLaps_; }
    // The picture at nowMs: own ship between its last two predicted steps,
    // the others interpolated in the past.
    void makeView(RaceView& view, int64_t nowMs);
    // The track's game path once known (received or found).
    const std::string& trackPath() const { return trackPath_; }

    // For the tests and the benches.
    const std::vector<PredictionSample>& predictionSamples() const { return samples_; }
    uint32_t predictedStep() const { return predicted_; }
    int32_t roundTripMs() const { return static_cast<int32_t>(rttMs_); }
    // How far ahead of the server's step it predicts, in steps.
    double lead() const { return leadSteps(); }
    const NetHost& host() const { return host_; }
    // Steps the pilot was asked for (the steps predicted).
    uint64_t stepsPredicted() const { return stepsPredicted_; }
    uint64_t replays() const { return replays_; }
    // Snapshots of its own ship compared with its prediction, and those more than 0.01 units off.
    uint64_t snapshotsCompared() const { return compared_; }
    uint64_t corrections() const { return corrections_; }
    // Packets from the server the decoder refused.
    uint64_t malformedCount() const { return malformed_; }

private:
    struct HistoryEntry {
        uint32_t step = 0;
        NetControls controls;
        // The ship after the step, and what else its next step reads.
        ShipState ship;
        float hitHeight[kProbeSlots] = {};
        RecoveryPhase recovery = RecoveryPhase::None;
        int32_t recoveryMs = 0, offRoadMs = 0, stuckMs = 0;
        float fade = 0;
        bool valid = false;
    };
    static constexpr int kHistory = 256;
    struct PoseFrame {
        uint32_t step = 0;
        int count = 0;
        NetShipPose racers[kMaxRacers];
    };
    static constexpr int kPoseFrames = 32;

    void onReceive(const std::vector<uint8_t>& bytes, int64_t nowMs);
    void onWelcome(const WelcomeMsg& m, int64_t nowMs);
    void onTrack(const TrackDataMsg& m);
    void onRaceStart(const RaceStartMsg& m);
    void onSnapshot(const SnapshotMsg& m, int64_t nowMs);
    void predictSteps(int64_t nowMs, const NetPilot& pilot);
    void predictOne(uint32_t step, const NetControls& controls);
    void sendInputs(int64_t nowMs);
    void rememberStep(HistoryEntry& entry, uint32_t step, const NetControls& controls);
    // The own ship's pickups foreseen (the draw is known) until a snapshot has them.
    void guessPickups(uint32_t step);
    void keepGuessesAfter(uint32_t step);
    // The step this client should have predicted by now: the server's as last
    // seen, plus the lead its controls need to arrive before the server steps.
    double targetStep(int64_t nowMs) const;
    double leadSteps() const;
    void noteRoundTrip(double sampleMs);
    void noteLateSteps(uint8_t lateSteps, bool racing, int64_t nowMs);
    double serverStepAt(int64_t nowMs) const;
    void fail(NetClientState state, const std::string& line);
    bool trackReady();

    NetClientOptions options_;
    NetHost host_;
    std::string address_;
    std::string pilot_;
    NetClientState state_ = NetClientState::Idle;
    std::string problem_;
    WelcomeMsg welcome_;
    LobbyMsg lobby_;
    std::string trackPath_;
    Race race_;
    int ownRacer_ = -1;      // its ship in the race's table now
    int ownId_ = -1;         // its racer's number in RaceStart
    std::vector<NetRacerInfo> infos_;
    Racer own_;              // the predicted ship
    uint32_t startStep_ = 0;
    bool countdownRule_ = true;
    bool synced_ = false;
    uint32_t predicted_ = 0;     // the newest step predicted
    int64_t predictedAt_ = 0;    // when it was
    HistoryEntry history_[kHistory];
    struct PickupGuess {
        uint32_t step = 0;
        int pad = 0;
    };
    PickupGuess guesses_[kPadCount];
    int guessCount_ = 0;
    PoseFrame poses_[kPoseFrames];
    uint32_t newestSnapshot_ = 0;
    double stepOffset_ = 0;      // server step = nowMs / 20 + offset, least delayed estimate
    int64_t offsetAt_ = 0;
    double rttMs_ = 0;
    double rttSpreadMs_ = 0;     // the round trip's mean deviation
    int lateMargin_ = 2;         // steps beyond the round trip, moved by the server's late count
    uint8_t lateSeen_ = 0;
    int64_t calmSince_ = 0;      // the late count last changed
    int64_t marginGrewAt_ = 0;
    int64_t aliveAt_ = 0;
    int64_t heardAt_ = 0;     // the last packet from the server
    int64_t helloAt_ = 0;
    // A race that started while the track was still on its way; joined once the track is in.
    RaceStartMsg pendingStart_;
    bool startPending_ = false;
    bool haveResults_ = false;
    ResultsMsg results_;
    std::vector<int32_t> ownLaps_;
    std::vector<PredictionSample> samples_;
    uint64_t stepsPredicted_ = 0;
    uint64_t replays_ = 0;
    uint64_t compared_ = 0;
    uint64_t corrections_ = 0;
    uint64_t malformed_ = 0;
    int64_t fetchAt_ = 0;     // when the track was asked for
    ShipState viewBefore_;       // the own ship before its newest predicted step
    Vec3f drawOffset_;           // what is left of the last corrections' jumps, drawn away
};
