#include "net/client.h"

#include "net/trackstore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/paths.h"
#include "maths/vecmath.h"
#include "race/enter.h"
#include "race/view.h"
#include "session/player.h"
#include "session/recordsfile.h"
#include "session/steady.h"
#include "track/track.h"

namespace {

constexpr int kCountdownSteps = kCountdownMs / kStepMs;
// At most this many steps are predicted in one poll: a long stall catches up over a few frames.
constexpr int kMostStepsPerPoll = 10;
// The server's clock as this client reads it may drift; the best estimate ages this fast (steps a second).
constexpr double kOffsetAgeing = 0.2;
// The lead over the server is the round trip, twice its spread and a margin
// the server's count of late steps moves: up by a step when it grows (once a
// round trip, since the count comes that late), down by one after each few
// calm seconds. The server keeps 64 steps of controls; the lead stays inside them.
constexpr int kMostLateMargin = 10;
constexpr int kFirstLateMargin = 2;
constexpr int kLeastLateMargin = 1;  // a step for the clocks' own granularity
constexpr int64_t kCalmBeforeShrinkMs = 4000;
constexpr double kMostLeadSteps = 56.0;
// In a race the server sends 20 snapshots a second: this long without a word, it is gone.
constexpr int64_t kServerSilenceMs = 5000;
// Something that takes the connection but never answers the hello is not a server of ours.
constexpr int64_t kWelcomeWaitMs = 15000;
// A track is a megabyte at most: one that has not come in this long will not.
constexpr int64_t kTrackWaitMs = 30000;
// A server that keeps sending what does not read is left.
constexpr int kMostMalformedFromServer = 20;
// A correction's jump is drawn away over the next steps: this much of it is left after each.
constexpr float kDrawOffsetKept = 0.8f;
constexpr double kMostDrawOffset = 0.05;
// The comparisons kept for the tests: the first this many of a race (reserved at its start).
constexpr size_t kMostSamples = 16384;
// A prediction further than this from the server's ship counts as a correction.
constexpr float kCorrectionUnits = 0.01f;

// The own ship's hit timers run on between the server's words, as its steps run them.
void tickOwnCombat(RacerCombat& c, uint32_t steps) {
    const int32_t ms = static_cast<int32_t>(std::min<uint32_t>(steps, 1000u)) * kStepMs;
    for (int32_t* t : {&c.wobbleMs, &c.knockedOutMs, &c.immuneMs, &c.flashMs, &c.launchGapMs})
        *t = std::max(*t - ms, 0);
}

// The server's pads, rockets, mines and bursts, into the race the view is made from.
void takeCombatObjects(RaceCombat& c, const SnapshotMsg& m) {
    for (int p = 0; p < kPadCount; ++p) c.pads[p].darkMs = (m.darkPads >> p) & 1u ? kPadDarkMs : 0;
    for (int k = 0; k < kRocketSlots; ++k) {
        Rocket& r = c.rockets[k];
        r.live = k < m.rocketCount;
        if (!r.live) continue;
        r.owner = static_cast<int8_t>(m.rockets[k].owner);
        r.position = m.rockets[k].position;
        r.before = m.rockets[k].before;
    }
    for (int k = 0; k < kMineSlots; ++k) {
        Mine& n = c.mines[k];
        n.live = k < m.mineCount;
        if (!n.live) continue;
        n.owner = static_cast<int8_t>(m.mines[k].owner);
        n.ageMs = m.mines[k].armed ? kMineArmMs : 0;
        n.position = m.mines[k].position;
    }
    for (int k = 0; k < kBurstSlots; ++k) {
        Burst& b = c.bursts[k];
        b.live = k < m.burstCount;
        if (!b.live) continue;
        b.kind = static_cast<int8_t>(m.bursts[k].kind);
        b.ageMs = m.bursts[k].ageMs;
        b.serial = static_cast<int32_t>(m.bursts[k].serial);
        b.position = m.bursts[k].position;
    }
}

// An exact comparison with no tolerance: a difference in one bit of the ship counts as a wrong
// prediction and starts a replay. The fields are those takeOwnState() copies; one added to either
// belongs in the other and in HistoryEntry too, or a correction would miss it.
bool sameOwnState(const Racer& a, const OwnShipState& b) {
    if (std::memcmp(&a.ship, &b.ship, sizeof(ShipState)) != 0) return false;
    for (int k = 0; k < b.probeCount && k < kProbeSlots; ++k)
        if (a.probes.probe[k].hitHeight != b.hitHeight[k]) return false;
    return a.recovery == b.recovery && a.recoveryMs == b.recoveryMs && a.offRoadMs == b.offRoadMs &&
           a.stuckMs == b.stuckMs && a.fade == b.fade;
}

// Overwrites just what the server sends for the own ship. The rest of the racer, such as its lap
// figures and the other probe data, stays as it was.
void takeOwnState(Racer& r, const OwnShipState& o) {
    r.ship = o.ship;
    for (int k = 0; k < o.probeCount && k < kProbeSlots; ++k) r.probes.probe[k].hitHeight = o.hitHeight[k];
    r.recovery = o.recovery;
    r.recoveryMs = o.recoveryMs;
    r.offRoadMs = o.offRoadMs;
    r.stuckMs = o.stuckMs;
    r.fade = o.fade;
}

// Builds a ship good enough to draw: what the pose lacks keeps ShipState's defaults, speed is
// worked out from the velocity, and the lagging roll is taken as already caught up.
ShipState shipFromPose(const NetShipPose& p) {
    ShipState s;
    s.position = p.position;
    s.velocity = p.velocity;
    s.pitch = p.pitch;
    s.heading = p.heading;
    s.roll = p.roll;
    s.rollLag = p.roll;
    s.enginePower = p.enginePower;
    s.thrustFraction = p.thrustFraction;
    const double vx = p.velocity.x, vy = p.velocity.y, vz = p.velocity.z;
    s.speed = static_cast<float>(std::sqrt(vx * vx + vy * vy + vz * vz));
    return s;
}

// a + (b - c) * k, worked in double.
Vec3f shifted(const Vec3f& a, const Vec3f& b, const Vec3f& c, double k) {
    // Serves three uses: adding a correction's jump to the draw offset (k = 1), shrinking that
    // offset (k = 0.8 with a and c zero), and moving a drawn ship by it.
    return {static_cast<float>(a.x + (double(b.x) - c.x) * k), static_cast<float>(a.y + (double(b.y) - c.y) * k),
            static_cast<float>(a.z + (double(b.z) - c.z) * k)};
}

double lengthOf(const Vec3f& v) { return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z); }

// Angles wrap: the short way round between two headings.
float mixAngle(float a, float b, double t) {
    // From 350 to 10 the difference is -340, which becomes +20, so halfway gives 360 and not 180.
    // The result is not brought back into 0 to 360.
    double d = std::fmod(static_cast<double>(b) - a, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d < -180.0) d += 360.0;
    return static_cast<float>(a + d * t);
}

}  // namespace

NetClient::~NetClient() { leave(); }

bool NetClient::connect(const std::string& address, const std::string& pilot, int64_t, std::string& problem,
                        const NetClientOptions& options) {
    options_ = options;
    std::string host;
    uint16_t port = kDefaultNetPort;
    if (!parseNetAddress(address, kDefaultNetPort, host, port, problem)) return false;
    if (!host_.connect(host, port, problem)) return false;
    host_.limitPacketBytes(kMostMessageBytes);
    address_ = host + ":" + std::to_string(port);
    pilot_ = pilot;
    state_ = NetClientState::Connecting;
    problem_.clear();
    return true;
}

// Refused and Lost outlive the call, so the reason stays readable through state() and problem();
// other states return to Idle.
void NetClient::leave() {
    if (host_.open()) host_.close(true);
    if (state_ != NetClientState::Refused && state_ != NetClientState::Lost) state_ = NetClientState::Idle;
}

// Closes the host, so code that runs after a handler has to check host_.open() or the state before
// it goes on.
void NetClient::fail(NetClientState state, const std::string& text) {
    state_ = state;
    problem_ = text;
    host_.close(state == NetClientState::Refused);
}

void NetClient::askStart() {
    if (state_ == NetClientState::Lobby && isHost())
        host_.send(host_.serverPeer(), kChannelEvents, true, encodeStartAsk());
}

void NetClient::poll(int64_t nowMs, const NetPilot& pilot) {
    if (!host_.open()) return;
    NetEvent event;
    while (host_.open() && host_.service(event)) {
        if (event.kind == NetEvent::Connected) {
            HelloMsg hello;
            hello.version = options_.protocolVersion;
            hello.pilot = pilot_;
            host_.send(host_.serverPeer(), kChannelEvents, true, encodeHello(hello));
            state_ = NetClientState::Joining;
            helloAt_ = nowMs;
        } else if (event.kind == NetEvent::Disconnected) {
            if (state_ == NetClientState::Connecting)
                fail(NetClientState::Lost, "no answer from a server at " + address_);
            else if (event.reason == static_cast<uint32_t>(DropReason::Silent))
                fail(NetClientState::Lost, "the server dropped this game (nothing came from it for 5 s)");
            else if (event.reason == static_cast<uint32_t>(DropReason::Unreadable))
                fail(NetClientState::Lost, "the server dropped this game (its packets did not read)");
            else
                fail(NetClientState::Lost, "the server at " + address_ + " is gone");
            return;
        } else if (event.kind == NetEvent::Received) {
            onReceive(event.bytes, nowMs);
        }
    }
    if (state_ == NetClientState::Joining && nowMs - helloAt_ > kWelcomeWaitMs) {
        fail(NetClientState::Lost, "no welcome from the server at " + address_);
        return;
    }
    if (state_ == NetClientState::FetchingTrack && nowMs - fetchAt_ > kTrackWaitMs) {
        fail(NetClientState::Lost, "the track from the server at " + address_ + " did not come");
        return;
    }
    // In the lobby the server says who is there every second; a track on its way may hold that up.
    const bool hearsOften = state_ == NetClientState::Racing || state_ == NetClientState::Lobby;
    if (hearsOften && nowMs - heardAt_ > kServerSilenceMs) {
        fail(NetClientState::Lost, "the server at " + address_ + " is gone");
        return;
    }
    if (state_ == NetClientState::Racing && pilot) predictSteps(nowMs, pilot);
    const bool waiting = state_ == NetClientState::Lobby ||
                         state_ == NetClientState::FetchingTrack ||
                         (state_ == NetClientState::Racing && ownRacer_ < 0);
    if (host_.open() && waiting && nowMs - aliveAt_ >= kAliveEveryMs) {
        host_.send(host_.serverPeer(), kChannelStream, false, encodeAlive());
        aliveAt_ = nowMs;
    }
    if (host_.open()) host_.flush();
}

void NetClient::onReceive(const std::vector<uint8_t>& bytes, int64_t nowMs) {
    heardAt_ = nowMs;
    NetMessage m;
    if (!decodeMessage(bytes.data(), bytes.size(), m)) {
        // Not ours to read, or beyond what a race can hold: dropped and counted.
        malformed_ += 1;
        if (malformed_ > kMostMalformedFromServer)
            fail(NetClientState::Lost, "the server at " + address_ + " keeps sending packets that do not read");
        return;
    }
    switch (m.type) {
    case NetMessageType::Welcome:
        onWelcome(m.welcome, nowMs);
        break;
    case NetMessageType::Refused: {
        const RefusedMsg& r = m.refused;
        std::string text;
        if (r.reason == RefuseReason::Version)
            text = "the server at " + address_ + " speaks network version " + std::to_string(r.serverVersion) +
                   ", this game speaks " + std::to_string(options_.protocolVersion);
        else if (r.reason == RefuseReason::Full)
            text = "the server at " + address_ + " is full";
        else if (r.reason == RefuseReason::Address)
            text = "the server at " + address_ + " takes no more pilots from this address";
        else if (r.reason == RefuseReason::BadName)
            text = "the server at " + address_ + " refused the pilot's name";
        else
            text = "the server at " + address_ + " refused to join";
        fail(NetClientState::Refused, text);
        break;
    }
    case NetMessageType::Lobby:
        lobby_ = m.lobby;
        if (m.lobby.phase == ServerPhase::Lobby) startPending_ = false;  // that race is over
        if (state_ == NetClientState::Racing && m.lobby.phase == ServerPhase::Lobby) state_ = NetClientState::Lobby;
        break;
    case NetMessageType::TrackData:
        onTrack(m.trackData);
        break;
    case NetMessageType::RaceStart:
        if (state_ == NetClientState::Lobby || state_ == NetClientState::Racing) {
            onRaceStart(m.raceStart);
        } else if (state_ == NetClientState::FetchingTrack) {
            pendingStart_ = m.raceStart;
            startPending_ = true;
        }
        break;
    case NetMessageType::Snapshot:
        if (state_ == NetClientState::Racing) onSnapshot(m.snapshot, nowMs);
        break;
    case NetMessageType::LapDone:
        if (state_ == NetClientState::Racing && m.lapDone.racer == ownId_) ownLaps_.push_back(m.lapDone.lapMs);
        break;
    case NetMessageType::Results:
        if (state_ == NetClientState::Racing) {
            results_ = m.results;
            haveResults_ = true;
        }
        break;
    default:
        break;
    }
}

bool NetClient::trackReady() {
    const std::string found = findTrackByHash(welcome_.trackHash);
    if (found.empty()) return false;
    trackPath_ = found;
    if (options_.loadTrack && !loadTrack(found.c_str())) {
        fail(NetClientState::Lost, found + ": the server's track would not load");
        return false;
    }
    return true;
}

void NetClient::onWelcome(const WelcomeMsg& m, int64_t nowMs) {
    if (state_ != NetClientState::Joining) return;
    welcome_ = m;
    if (trackReady()) {
        state_ = NetClientState::Lobby;
    } else if (state_ == NetClientState::Joining) {
        host_.send(host_.serverPeer(), kChannelEvents, true, encodeTrackAsk());
        state_ = NetClientState::FetchingTrack;
        fetchAt_ = nowMs;
    }
}

void NetClient::onTrack(const TrackDataMsg& m) {
    if (state_ != NetClientState::FetchingTrack) return;
    if (m.hash != welcome_.trackHash || trackHash(m.bytes) != m.hash) {
        fail(NetClientState::Lost, "the track from the server at " + address_ + " is not the one it named");
        return;
    }
    // Kept under a name of its own: a track of the player's is never written over.
    std::string path, problem;
    if (!keepReceivedTrack(m.bytes, path, problem)) {
        fail(NetClientState::Lost, problem);
        return;
    }
    if (!trackReady()) return;
    state_ = NetClientState::Lobby;
    if (startPending_) {
        startPending_ = false;
        onRaceStart(pendingStart_);
    }
}

void NetClient::onRaceStart(const RaceStartMsg& m) {
    const TrackView track = currentTrack();
    race_ = Race();
    infos_ = m.racers;
    startStep_ = m.startStep;
    ownId_ = m.yourRacer;
    race_.racerCount = static_cast<int>(m.racers.size());
    for (int i = 0; i < race_.racerCount; ++i) {
        Racer& r = race_.racers[i];
        setPilotName(r, m.racers[static_cast<size_t>(i)].name.c_str());
        r.rival.flies = m.racers[static_cast<size_t>(i)].livery > 0;
        r.rival.number = m.racers[static_cast<size_t>(i)].livery;
    }
    RaceRules rules;
    rules.laps = m.laps;
    rules.countdown = m.countdown;
    rules.recovery = m.recovery;
    rules.solidWalls = true;  // as the server's race has them
    rules.weapons = weaponsChoiceOf(m.weapons);
    rules.seed = m.seed;
    beginRaceRules(race_, rules);
    race_.autopilot.surveyTrack(track);
    // The pads lie where the server's do: worked out from the same track.
    if (race_.combat.weapons != kWeaponsNone) placePads(race_.combat, track);
    own_ = Racer();
    guessCount_ = 0;
    allocateProbes(own_.probes);
    setUpProbes(own_.probes, raceShipModelLoaded());
    ownRacer_ = m.yourRacer;
    race_.viewed = race_.player = std::max(0, ownRacer_);
    for (HistoryEntry& h : history_) h.valid = false;
    for (PoseFrame& f : poses_) f.count = 0;
    synced_ = false;
    drawOffset_ = Vec3f();
    newestSnapshot_ = 0;
    haveResults_ = false;
    results_ = ResultsMsg();
    ownLaps_.clear();
    samples_.clear();
    samples_.reserve(kMostSamples);
    lateMargin_ = kFirstLateMargin;
    lateSeen_ = 0;
    calmSince_ = marginGrewAt_ = 0;
    state_ = NetClientState::Racing;
}

double NetClient::serverStepAt(int64_t nowMs) const {
    // The estimate loses 0.2 steps a second: an offset of 300 counts as 299 after five seconds. A
    // slightly later snapshot can then replace it, so the estimate can follow a clock that drifts
    // either way.
    return static_cast<double>(nowMs) / kStepMs + stepOffset_ - kOffsetAgeing * (nowMs - offsetAt_) / 1000.0;
}

void NetClient::onSnapshot(const SnapshotMsg& m, int64_t nowMs) {
    if (m.step <= newestSnapshot_ && newestSnapshot_ != 0) return;
    newestSnapshot_ = m.step;
    // The round trip, from the controls' send time the server echoed.
    if (m.echoTime != 0) {
        const double sample = static_cast<double>(static_cast<uint32_t>(nowMs) - m.echoTime) - m.heldMs;
        if (sample >= 0 && sample < 10000) noteRoundTrip(sample);
    }
    // The least delayed snapshot tells the server's clock best.
    const double offset = m.step - static_cast<double>(nowMs) / kStepMs;
    if (!synced_ || offset > stepOffset_ - kOffsetAgeing * (nowMs - offsetAt_) / 1000.0) {
        stepOffset_ = offset;
        offsetAt_ = nowMs;
    }
    noteLateSteps(m.lateSteps, m.step > startStep_ + kCountdownSteps, nowMs);
    PoseFrame& frame = poses_[m.step % kPoseFrames];
    frame.step = m.step;
    frame.count = m.racerCount;
    for (int i = 0; i < m.racerCount; ++i) frame.racers[i] = m.racers[i];

    if (m.hasCombat) takeCombatObjects(race_.combat, m);
    // The figures of the race as the server has them.
    race_.racerCount = m.racerCount;
    for (int i = 0; i < m.racerCount; ++i) {
        const NetShipPose& p = m.racers[i];
        Racer& r = race_.racers[i];
        if (p.id < infos_.size()) {
            setPilotName(r, infos_[p.id].name.c_str());
            r.rival.flies = infos_[p.id].livery > 0;
            r.rival.number = infos_[p.id].livery;
        }
        r.lap.lapCount = p.lapCount;
        r.fade = p.fade;
        r.done = p.done;
        race_.standings.place[i] = std::clamp<int>(p.place, 1, m.racerCount);
    }
    race_.standings.count = m.racerCount;
    for (int i = 0; i < m.racerCount; ++i) race_.standings.order[race_.standings.place[i] - 1] = i;
    ownRacer_ = m.yourRacer;
    race_.viewed = race_.player = std::max(0, ownRacer_);
    race_.finished = m.finished;
    race_.finishPlace = m.finishPlace;
    if (ownRacer_ >= 0) {
        race_.standings.gapAhead[ownRacer_] = m.gapAheadMs < 0 ? -1.0f : static_cast<float>(m.gapAheadMs / 1000.0);
        race_.standings.gapBehind[ownRacer_] = m.gapBehindMs < 0 ? -1.0f : static_cast<float>(m.gapBehindMs / 1000.0);
        own_.lap.lapStartTick = m.lapStartMs;
        own_.lap.lapCount = m.racers[ownRacer_].lapCount;
        own_.lap.bestLapTime = m.bestLapMs;
        own_.lap.total = m.lapTotalMs;
    }
    if (!m.hasOwn) return;
    // The server's word on the own ship's shield, load and timers: the prediction
    // slows, wobbles and stops with it.
    if (m.hasCombat) {
        own_.combat = m.ownCombat;
        if (synced_ && predicted_ > m.step) tickOwnCombat(own_.combat, predicted_ - m.step);
        keepGuessesAfter(synced_ ? m.step : predicted_);
    }

    // Reconciliation: the server's ship for its step, then this client's own
    // controls again for every step it has predicted since.
    const uint32_t s = m.step;
    if (!synced_ || s > predicted_ || predicted_ - s >= kHistory) {
        takeOwnState(own_, m.own);
        viewBefore_ = own_.ship;
        predicted_ = s;
        synced_ = true;
        placeCameraOn(race_.camera, own_.ship);
        race_.cameraBefore = race_.camera;
        rememberStep(history_[s % kHistory], s, NetControls());
        return;
    }
    HistoryEntry& then = history_[s % kHistory];
    if (!then.valid || then.step != s) return;
    PredictionSample sample;
    sample.step = s;
    const double dx = double(then.ship.position.x) - m.own.ship.position.x,
                 dy = double(then.ship.position.y) - m.own.ship.position.y,
                 dz = double(then.ship.position.z) - m.own.ship.position.z;
    sample.error = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
    sample.contact = m.recentContact;
    if (samples_.size() < kMostSamples) samples_.push_back(sample);
    compared_ += 1;
    if (sample.error > kCorrectionUnits) corrections_ += 1;
    Racer replay = own_;
    // The history holds the predicted ship; the probes' hits are kept beside it.
    replay.ship = then.ship;
    for (int k = 0; k < kProbeSlots; ++k) replay.probes.probe[k].hitHeight = then.hitHeight[k];
    replay.recovery = then.recovery;
    replay.recoveryMs = then.recoveryMs;
    replay.offRoadMs = then.offRoadMs;
    replay.stuckMs = then.stuckMs;
    replay.fade = then.fade;
    if (sameOwnState(replay, m.own)) return;  // the prediction held: nothing to replay
    replays_ += 1;
    if (m.hasCombat) {
        // Stepped on again with the replay, its pickups foreseen afresh from the server's pads.
        own_.combat = m.ownCombat;
        guessCount_ = 0;
        takeCombatObjects(race_.combat, m);
    }
    const Vec3f wasDrawn = own_.ship.position;
    takeOwnState(own_, m.own);
    const TrackView track = currentTrack();
    then.ship = own_.ship;
    for (uint32_t k = s + 1; k <= predicted_; ++k) {
        HistoryEntry& h = history_[k % kHistory];
        const NetControls c = h.valid && h.step == k ? h.controls : NetControls();
        if (k == predicted_) viewBefore_ = own_.ship;
        own_.recoverAsked = c.recover;
        ShipControls replayed = controlsFromNet(c);
        combatControls(own_.combat, replayed);
        tickOwnCombat(own_.combat, 1);
        stepLoneRacer(own_, replayed, track, k - startStep_ < kCountdownSteps, race_.rules.recovery,
                      race_.rules.solidWalls);
        if (k - startStep_ >= kCountdownSteps) guessPickups(k);
        rememberStep(h, k, c);
    }
    // The picture moves to the corrected ship over a few steps instead of at once;
    // a ship put back on the road is shown there at once.
    drawOffset_ = shifted(drawOffset_, wasDrawn, own_.ship.position, 1.0);
    if (lengthOf(drawOffset_) > kMostDrawOffset) drawOffset_ = Vec3f();
}

void NetClient::guessPickups(uint32_t step) {
    RaceCombat& c = race_.combat;
    if (c.weapons == kWeaponsNone || !c.padsPlaced || own_.combat.knockedOutMs > 0) return;
    for (int p = 0; p < kPadCount && guessCount_ < kPadCount; ++p) {
        if (c.pads[p].darkMs > 0 || !overPad(own_.ship, c.pads[p])) continue;
        takePad(own_.combat, c, p, own_.lap.lapCount);
        c.pads[p].darkMs = kPadDarkMs;
        guesses_[guessCount_++] = {step, p};
    }
}

void NetClient::keepGuessesAfter(uint32_t step) {
    // The snapshot's own state and pads hold every pickup up to its step; the later ones go on top.
    int kept = 0;
    for (int g = 0; g < guessCount_; ++g) {
        if (guesses_[g].step <= step) continue;
        takePad(own_.combat, race_.combat, guesses_[g].pad, own_.lap.lapCount);
        race_.combat.pads[guesses_[g].pad].darkMs = kPadDarkMs;
        guesses_[kept++] = guesses_[g];
    }
    guessCount_ = kept;
}

// Call it after the step has been flown: it stores own_ as that step left it, together with the
// controls that led there.
void NetClient::rememberStep(HistoryEntry& h, uint32_t step, const NetControls& controls) {
    h.step = step;
    h.controls = controls;
    h.ship = own_.ship;
    for (int k = 0; k < kProbeSlots; ++k) h.hitHeight[k] = own_.probes.probe[k].hitHeight;
    h.recovery = own_.recovery;
    h.recoveryMs = own_.recoveryMs;
    h.offRoadMs = own_.offRoadMs;
    h.stuckMs = own_.stuckMs;
    h.fade = own_.fade;
    h.valid = true;
}

void NetClient::noteRoundTrip(double sampleMs) {
    if (rttMs_ <= 0) {
        rttMs_ = sampleMs;
        rttSpreadMs_ = sampleMs / 4.0;
        return;
    }
    rttSpreadMs_ += 0.25 * (std::fabs(sampleMs - rttMs_) - rttSpreadMs_);
    rttMs_ += 0.125 * (sampleMs - rttMs_);
}

void NetClient::noteLateSteps(uint8_t lateSteps, bool racing, int64_t nowMs) {
    if (lateSteps != lateSeen_) {
        lateSeen_ = lateSteps;
        calmSince_ = nowMs;
        // Controls sent in the countdown fly nothing; and a count that rose once is seen for a round trip.
        if (racing && nowMs - marginGrewAt_ >= static_cast<int64_t>(rttMs_)) {
            lateMargin_ = std::min(lateMargin_ + 1, kMostLateMargin);
            marginGrewAt_ = nowMs;
        }
    } else if (lateMargin_ > kLeastLateMargin && nowMs - calmSince_ >= kCalmBeforeShrinkMs) {
        lateMargin_ -= 1;
        calmSince_ = nowMs;
    }
}

double NetClient::leadSteps() const {
    return std::min((rttMs_ + 2.0 * rttSpreadMs_) / kStepMs + 1.0 + lateMargin_, kMostLeadSteps);
}

double NetClient::targetStep(int64_t nowMs) const { return serverStepAt(nowMs) + leadSteps(); }

void NetClient::predictSteps(int64_t nowMs, const NetPilot& pilot) {
    if (!synced_ || ownRacer_ < 0) return;
    const double target = targetStep(nowMs);
    const TrackView track = currentTrack();
    int stepped = 0;
    while (static_cast<double>(predicted_) + 1.0 <= target && stepped < kMostStepsPerPoll) {
        const uint32_t step = predicted_ + 1;
        const bool countdown = step - startStep_ < kCountdownSteps;
        bool recover = false;
        const ShipControls wanted = pilot(own_.ship, recover);
        const NetControls c = countdown ? NetControls() : netFromControls(wanted, recover && race_.rules.recovery);
        viewBefore_ = own_.ship;
        race_.cameraBefore = race_.camera;
        own_.recoverAsked = c.recover;
        ShipControls flown = controlsFromNet(c);
        combatControls(own_.combat, flown);
        tickOwnCombat(own_.combat, 1);
        stepLoneRacer(own_, flown, track, countdown, race_.rules.recovery, race_.rules.solidWalls);
        if (!countdown) guessPickups(step);
        followShip(race_.camera, own_.ship);
        if (race_.rules.solidWalls) keepCameraOffWalls(race_.camera, own_.ship, track);
        drawOffset_ = shifted(Vec3f(), drawOffset_, Vec3f(), kDrawOffsetKept);
        rememberStep(history_[step % kHistory], step, c);
        predicted_ = step;
        stepsPredicted_ += 1;
        ++stepped;
    }
    if (stepped > 0) sendInputs(nowMs);
}

void NetClient::sendInputs(int64_t nowMs) {
    InputMsg m;
    m.clientTime = static_cast<uint32_t>(nowMs) | 1u;  // never 0: 0 means none
    m.newestStep = predicted_;
    int n = 0;
    // Runs from the newest step backwards, repeating controls sent before, so a later packet can
    // make up for a lost one.
    for (; n < kInputsPerPacket; ++n) {
        const uint32_t step = predicted_ - static_cast<uint32_t>(n);
        const HistoryEntry& h = history_[step % kHistory];
        // Stops at the first gap, because the packet carries just the newest step and a count:
        // entry n has to belong to newestStep - n.
        if (!h.valid || h.step != step) break;
        m.controls[n] = h.controls;
    }
    if (n == 0) return;
    m.count = static_cast<uint8_t>(n);
    host_.send(host_.serverPeer(), kChannelStream, false, encodeInput(m));
}

void NetClient::makeView(RaceView& view, int64_t nowMs) {
    const double serverNow = serverStepAt(nowMs);
    // The others, between the two snapshots around the moment 100 ms ago.
    const double at = serverNow - static_cast<double>(kInterpolationDelayMs) / kStepMs;
    const PoseFrame* a = nullptr;
    const PoseFrame* b = nullptr;
    for (const PoseFrame& f : poses_) {
        if (f.count == 0 || f.step > newestSnapshot_ || newestSnapshot_ - f.step >= kPoseFrames) continue;
        if (f.step <= at && (!a || f.step > a->step)) a = &f;
        if (f.step >= at && (!b || f.step < b->step)) b = &f;
    }
    if (!a) a = b;
    if (!b) b = a;
    const PoseFrame* newest = &poses_[newestSnapshot_ % kPoseFrames];
    if (!a) a = b = newest;
    const double t = b->step > a->step ? std::clamp((at - a->step) / double(b->step - a->step), 0.0, 1.0) : 1.0;
    // The newest snapshot's racers are the ones drawn; a racer missing in the older one is drawn as it is.
    for (int i = 0; i < race_.racerCount && i < newest->count; ++i) {
        const uint8_t id = newest->racers[i].id;
        const NetShipPose* pb = nullptr;
        const NetShipPose* pa = nullptr;
        for (int k = 0; k < b->count; ++k)
            if (b->racers[k].id == id) pb = &b->racers[k];
        for (int k = 0; k < a->count; ++k)
            if (a->racers[k].id == id) pa = &a->racers[k];
        if (!pb) pb = &newest->racers[i];
        if (!pa) pa = pb;
        ShipState s = shipFromPose(*pb);
        const ShipState from = shipFromPose(*pa);
        s.position = mix(from.position, s.position, t);
        s.pitch = mixAngle(from.pitch, s.pitch, t);
        s.heading = mixAngle(from.heading, s.heading, t);
        s.roll = mixAngle(from.roll, s.roll, t);
        s.rollLag = s.roll;
        race_.racers[i].ship = race_.racers[i].before = s;
    }
    // Its own ship between its last two predicted steps.
    const double target = targetStep(nowMs);
    const double f = std::clamp(target - std::floor(target), 0.0, 1.0);
    if (ownRacer_ >= 0 && ownRacer_ < race_.racerCount) {
        Racer& mine = race_.racers[ownRacer_];
        mine.ship = own_.ship;
        mine.before = viewBefore_;
        mine.ship.position = shifted(mine.ship.position, drawOffset_, Vec3f(), 1.0);
        mine.before.position = shifted(mine.before.position, drawOffset_, Vec3f(), 1.0);
        mine.lap = own_.lap;  // the server's figures, taken at each snapshot
        mine.fade = own_.fade;
        mine.combat = own_.combat;  // the server's word with the pickups since foreseen
    }
    // The countdown, from the server's clock.
    const int64_t intoRace = static_cast<int64_t>(std::floor(serverNow)) - startStep_;
    const int64_t countdownMs = race_.rules.countdown ? kCountdownMs - intoRace * kStepMs : 0;
    if (countdownMs > 0)
        race_.countdownShown = static_cast<int>((countdownMs + 999) / 1000);
    else if (race_.rules.countdown && -countdownMs < kGoShownMs)
        race_.countdownShown = 0;
    else
        race_.countdownShown = -1;
    race_.countdownMs = static_cast<int32_t>(std::max<int64_t>(countdownMs, 0));
    race_.over = haveResults_;
    const int32_t clock = static_cast<int32_t>(std::max<int64_t>(0, intoRace * kStepMs));  // the server's lap clock counts from the grid
    // The own ship between its steps; the others are already placed.
    for (int i = 0; i < race_.racerCount; ++i)
        if (i != ownRacer_) race_.racers[i].before = race_.racers[i].ship;
    makeRaceView(view, race_, f, clock);
    if (haveResults_) {
        view.resultsShown = true;
        view.returnHint = false;  // the server ends the race, not Return
        view.raceRows = false;
        view.finished = false;
        view.resultCount = static_cast<int>(std::min<size_t>(results_.rows.size(), kMaxRacers));
        for (int i = 0; i < view.resultCount; ++i) {
            const NetResultRow& from = results_.rows[static_cast<size_t>(i)];
            ResultLine& to = view.results[i];
            to.place = from.place;
            std::memset(to.pilot, 0, sizeof to.pilot);
            std::strncpy(to.pilot, from.name.c_str(), sizeof to.pilot - 1);
            to.totalMs = from.totalMs;
            to.bestLapMs = from.bestLapMs;
            to.gapMs = std::max(from.gapMs, 0);
            to.player = ownId_ >= 0 && from.racer == ownId_;
            to.lapsDown = from.gapMs < 0 ? std::max<int32_t>(from.lapsDown, 1) : 0;
            to.hits = from.combat[3];  // the hits given, as the server counted them
        }
    }
}
