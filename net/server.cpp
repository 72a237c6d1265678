/*
 * Runs the server's side of a network race: it admits pilots, steps the race on a fixed clock and
 * tells the clients what happened. After start() succeeds, poll() drives it: packets are handled
 * first, then quiet or unwelcome connections go, then the steps now due are run. The phase goes
 * from Lobby to Racing in startRace, to Results in finishRace and back in backToLobby; a race
 * whose last pilot leaves skips Results. pilots_ holds the connections and race_ the ships, joined
 * by each pilot's racer index. That index shifts when somebody leaves, so clients are told the
 * lasting number in slotId_ instead.
 */
#include "net/server.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "net/trackstore.h"
#include "race/enter.h"
#include "session/grid.h"
#include "session/pilotname.h"
#include "session/recordsfile.h"
#include "track/track.h"

namespace {

// Has to equal kNetRivalPilotId, the number the protocol sets aside for a racer flown by the
// computer.
constexpr uint8_t kRivalPilotId = 255;
// The server's own clock may run behind (a stall): it catches up this many steps at most at once.
constexpr uint32_t kMostCatchUpSteps = 10;
// A contact this recent makes the receiver's prediction miss for a while.
constexpr uint32_t kContactRecentSteps = 25;

// Dividing by 1000.0 keeps the fraction: 83456 gives "83.456 s".
std::string seconds3(int32_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", ms / 1000.0);
    return text;
}

// "data\tracks\<n>.trk" gives n, else -1.
int trackNumberOf(const std::string& path) {
    const std::string head = "data\\tracks\\";
    // Five characters is the shortest tail that can match: one digit and ".trk".
    if (path.compare(0, head.size(), head) != 0 || path.size() < head.size() + 5) return -1;
    const std::string tail = path.substr(head.size());
    if (tail.size() < 5 || tail.compare(tail.size() - 4, 4, ".trk") != 0) return -1;
    const std::string digits = tail.substr(0, tail.size() - 4);
    // One or two digits and nothing else, so stoi can neither throw nor overflow. "7.trk" gives 7,
    // while "100.trk" and "a1.trk" give -1.
    if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(digits);
}

}  // namespace

// The race time at which runStep ends a race that still goes on. A negative firstFinishMs means
// nobody has finished, and only the laps count: three laps give kCountdownMs + 3 *
// kRaceLapLimitMs. After a first finish the limit can only come nearer, never move out. The sums
// are done in 64 bits and cut to INT32_MAX at the end, so a long race cannot wrap to a negative
// limit.
int32_t raceTimeLimitMs(int laps, int32_t firstFinishMs) {
    const int64_t byLaps = kCountdownMs + static_cast<int64_t>(std::max(laps, 1)) * kRaceLapLimitMs;
    const int64_t limit = firstFinishMs < 0 ? byLaps : std::min<int64_t>(byLaps, int64_t(firstFinishMs) + kRaceAfterFirstFinishMs);
    return static_cast<int32_t>(std::min<int64_t>(limit, INT32_MAX));
}

NetServer::~NetServer() { stop(); }

void NetServer::announce(const std::string& text) {
    if (say) say(text);
}

// Listening comes last of the steps that can fail, so a bad track file is reported in problem
// before any client can connect.
bool NetServer::start(const NetServerOptions& options, int64_t nowMs, std::string& problem) {
    options_ = options;
    // Laps, rivals and players each travel as one byte in Welcome, and 99 is the protocol's
    // kNetMostLaps. Rivals stop at kMaxRacers - 1 to leave a place for at least one pilot.
    options_.laps = std::clamp(options_.laps, 1, 99);
    options_.rivals = std::clamp(options_.rivals, 0, kMaxRacers - 1);
    options_.maxPlayers = std::clamp(options_.maxPlayers, 1, kMostNetPlayers);
    if (!readTrackFileBytes(options_.trackPath, trackBytes_)) {
        problem = options_.trackPath + ": cannot read the track file";
        return false;
    }
    if (trackBytes_.size() > kMostTrackBytes) {
        problem = options_.trackPath + ": the track file is too big to send (more than 1 MB)";
        return false;
    }
    if (options_.loadTrack && !loadTrack(options_.trackPath.c_str())) {
        problem = options_.trackPath + ": the track file would not load";
        return false;
    }
    // The hash is taken of the same bytes onTrackAsk sends, so a client can check its copy against
    // the Welcome.
    trackHash_ = trackHash(trackBytes_);
    const int number = trackNumberOf(options_.trackPath);
    trackName_ = number >= 0 ? trackName(number) : options_.trackPath;
    if (static_cast<int>(trackName_.size()) > kNetTrackNameMax) trackName_.resize(kNetTrackNameMax);
    raceShipModelLoaded();  // the track's scenery may already fill the model table
    race_.autopilot.surveyTrack(currentTrack());
    // Spare places beyond the pilots, so a burst of half-open connects cannot fill them all.
    if (!host_.listen(options_.bindHost, options_.port, 4 * options_.maxPlayers + 16, problem)) return false;
    host_.limitPacketBytes(kMostMessageBytes);
    // step_ counts steps of kStepMs from clockStart_, so the two are set together. With only one
    // of them reset, poll would see a false lag or wait for the clock to catch up.
    clockStart_ = nowMs;
    step_ = 0;
    phase_ = ServerPhase::Lobby;
    return true;
}

// The destructor calls this too; once the host is closed a further call does nothing.
void NetServer::stop(bool polite) {
    if (!host_.open()) return;
    host_.close(polite);
    pilots_.clear();
}

// The pointer leads into pilots_ and holds only until an entry is added or erased, so it must not
// be used after onLeave.
ServerPilot* NetServer::pilotOf(int peer) {
    for (ServerPilot& p : pilots_)
        if (p.peer == peer) return &p;
    return nullptr;
}

void NetServer::sendTo(const ServerPilot& pilot, uint8_t channel, bool reliable, const NetBytes& bytes) {
    host_.send(pilot.peer, channel, reliable, bytes);
}

void NetServer::broadcast(uint8_t channel, bool reliable, const NetBytes& bytes) {
    for (const ServerPilot& p : pilots_)
        if (p.welcomed) sendTo(p, channel, reliable, bytes);
}

// The host is not stored anywhere: it is the first welcomed entry of pilots_, which stays in order
// of connection. If A has said no hello yet and B and C are welcomed, B is the host; when B
// leaves, C takes over by itself. The StartAsk case in onReceive picks the host by the same rule,
// and the two must stay alike.
LobbyMsg NetServer::lobbyMessage() const {
    LobbyMsg m;
    m.phase = phase_;
    for (const ServerPilot& p : pilots_) {
        if (!p.welcomed) continue;
        if (m.pilots.empty()) m.hostId = p.id;
        LobbyPilot lp;
        lp.id = p.id;
        lp.host = m.pilots.empty();
        lp.racing = p.racer >= 0;
        lp.name = p.name;
        m.pilots.push_back(lp);
    }
    return m;
}

void NetServer::sendLobby() { broadcast(kChannelEvents, true, encodeLobby(lobbyMessage())); }

// The pilots not in the race hear from the server only when the lobby
// changes: this keeps them sure it is there.
void NetServer::sendLobbyToWaiting(int64_t nowMs) {
    // Set even when nobody waits, so the next look is a full kLobbyEveryMs away and not at the
    // next poll.
    lobbyAt_ = nowMs;
    bool anyone = false;
    for (const ServerPilot& p : pilots_) anyone = anyone || (p.welcomed && p.racer < 0);
    if (!anyone) return;
    const NetBytes bytes = encodeLobby(lobbyMessage());
    for (const ServerPilot& p : pilots_)
        if (p.welcomed && p.racer < 0) sendTo(p, kChannelEvents, true, bytes);
}

// The order matters: packets are read before the steps run, so controls that have just come still
// count for them, and the flush follows once the steps have queued their messages.
void NetServer::poll(int64_t nowMs) {
    if (!host_.open()) return;
    NetEvent event;
    while (host_.service(event)) {
        if (event.kind == NetEvent::Connected) {
            if (!pilotOf(event.peer)) {
                ServerPilot p;
                p.peer = event.peer;
                // Both times start at now, or the silence check further down could drop the
                // newcomer at once. lastHeard moves with each packet; connectedAt stays, and
                // dropUnwelcome measures from it.
                p.lastHeard = p.connectedAt = nowMs;
                pilots_.push_back(p);
            }
        } else if (event.kind == NetEvent::Received) {
            onReceive(event.peer, event.bytes, nowMs);
        } else if (event.kind == NetEvent::Disconnected) {
            // A peer the server dropped itself is already out of pilots_; onLeave then finds
            // nothing and does nothing.
            onLeave(event.peer, "left");
        }
    }
    if (const int given = host_.giveUpHalfOpen(nowMs, kHalfOpenMs, options_.maxPerAddress))
        announce(std::to_string(given) + (given == 1 ? " connection" : " connections") +
                 " left half-open given up");
    dropUnwelcome(nowMs);
    // A client not heard from is gone, whatever ENet still thinks. One that
    // has not yet answered its welcome gets longer: after a loss the welcome
    // may be on its way again.
    for (size_t i = 0; i < pilots_.size();) {
        const int64_t limit = pilots_[i].answered ? kClientSilenceMs : kAnswerWaitMs;
        if (nowMs - pilots_[i].lastHeard > limit) {
            // Copied because onLeave erases the entry. The index stays put afterwards, as the next
            // pilot has moved into its place.
            const int peer = pilots_[i].peer;
            host_.dropSaying(peer, static_cast<uint32_t>(DropReason::Silent));
            onLeave(peer, "vanished");
            continue;
        }
        ++i;
    }
    if (nowMs - lobbyAt_ >= kLobbyEveryMs) sendLobbyToWaiting(nowMs);
    // Looked at on each poll in the lobby, so with enough pilots a new race follows the results
    // without anyone asking. Zero turns it off.
    if (phase_ == ServerPhase::Lobby && options_.autostart > 0) {
        int waiting = 0;
        for (const ServerPilot& p : pilots_) waiting += p.welcomed ? 1 : 0;
        if (waiting >= options_.autostart) startRace(nowMs);
    }
    // How many steps should have run by now. With 20 ms steps, one second after clockStart_ gives
    // 50.
    const int64_t due = (nowMs - clockStart_) / kStepMs;
    // After a stall the steps beyond the last ten are skipped, not run late. With step_ at 100 and
    // 150 due, step_ jumps to 140 and 141 to 150 are run. The race's time is worked out from
    // step_, so it jumps along.
    if (due > static_cast<int64_t>(step_) + kMostCatchUpSteps) step_ = static_cast<uint32_t>(due - kMostCatchUpSteps);
    while (static_cast<int64_t>(step_) < due) {
        // Counted in the lobby as well, so step numbers keep growing from race to race. In Results
        // the race is still stepped, and its snapshots go on while the table is shown.
        ++step_;
        if (phase_ != ServerPhase::Lobby) runStep(nowMs);
    }
    if (phase_ == ServerPhase::Results && nowMs - resultsAt_ >= kResultsShownMs) backToLobby();
    host_.flush();
}

void NetServer::onReceive(int peer, const std::vector<uint8_t>& bytes, int64_t nowMs) {
    ServerPilot* pilot = pilotOf(peer);
    if (!pilot) return;
    // Any packet counts as a sign of life, even one that will not decode.
    pilot->lastHeard = nowMs;
    // The first packet that is not a Hello shows the welcome arrived; a repeated Hello does not.
    // From then on poll holds the pilot to kClientSilenceMs in place of kAnswerWaitMs.
    if (pilot->welcomed && helloVersion(bytes.data(), bytes.size()) == 0) pilot->answered = true;
    // Another version's hello: its layout may differ past the version, so it is read first.
    const uint16_t version = helloVersion(bytes.data(), bytes.size());
    if (version != 0 && version != kNetProtocolVersion && !pilot->welcomed) {
        RefusedMsg refused;
        refused.reason = RefuseReason::Version;
        sendTo(*pilot, kChannelEvents, true, encodeRefused(refused));
        announce("a client speaking network version " + std::to_string(version) + " was refused: this server speaks " +
             std::to_string(kNetProtocolVersion));
        // The entry stays in pilots_ for now; the Disconnected event removes it, or dropUnwelcome
        // once its hello time is up.
        host_.disconnect(peer);
        return;
    }
    NetMessage m;
    if (!decodeMessage(bytes.data(), bytes.size(), m)) {
        malformed_ += 1;
        pilot->malformed += 1;
        // A few unreadable packets are put up with, and the count is per connection. The name is
        // copied out first because onLeave erases the pilot; its null reason keeps the leaving
        // from being announced twice.
        if (pilot->malformed > kMostMalformedPerClient) {
            const std::string who = pilot->welcomed ? pilot->name : "a client";
            announce(who + " keeps sending packets that do not read: disconnected");
            host_.dropSaying(peer, static_cast<uint32_t>(DropReason::Unreadable));
            onLeave(peer, nullptr);
        }
        return;
    }
    switch (m.type) {
    case NetMessageType::Hello:
        if (!pilot->welcomed) onHello(peer, m.hello, nowMs);
        break;
    case NetMessageType::StartAsk:
        if (pilot->welcomed && phase_ == ServerPhase::Lobby) {
            const ServerPilot* host = nullptr;
            for (const ServerPilot& p : pilots_)
                if (p.welcomed && !host) host = &p;
            if (host == pilot) startRace(nowMs);
        }
        break;
    case NetMessageType::TrackAsk:
        // onTrackAsk may erase this pilot, so nothing after the switch may touch it.
        if (pilot->welcomed) onTrackAsk(*pilot);
        break;
    case NetMessageType::Input:
        if (pilot->welcomed) onInput(*pilot, m.input, nowMs);
        break;
    case NetMessageType::Alive:
        break;
    default:
        // What only a server sends is not a client's to send.
        malformed_ += 1;
        pilot->malformed += 1;
        break;
    }
}

// A connection that never says a valid hello is dropped, whatever else it sends.
void NetServer::dropUnwelcome(int64_t nowMs) {
    for (size_t i = 0; i < pilots_.size();) {
        if (pilots_[i].welcomed || nowMs - pilots_[i].connectedAt <= kHelloWaitMs) {
            ++i;
            continue;
        }
        const int peer = pilots_[i].peer;
        announce("a connection from " + host_.addressOf(peer) + " said no hello within " +
                 std::to_string(kHelloWaitMs / 1000) + " s: dropped");
        host_.drop(peer);
        // An unwelcomed entry is simply erased, with no lobby message, since the others never saw
        // it. The index stays where it is because the next entry has moved into it.
        onLeave(peer, nullptr);
    }
}

// One copy of the track on its way at a time, and a few in all: each is a
// megabyte at most that the server would hold until the client has it.
void NetServer::onTrackAsk(ServerPilot& pilot) {
    // Asks are counted, including those ignored below because a copy is still on its way. A client
    // that keeps asking therefore reaches the limit even if it was sent only one copy.
    pilot.trackAsks += 1;
    if (pilot.trackAsks > kMostTrackSends) {
        const int peer = pilot.peer;
        announce(pilot.name + " asked for the track more than " + std::to_string(kMostTrackSends) +
                 " times: disconnected");
        host_.drop(peer);
        onLeave(peer, nullptr);
        return;
    }
    if (host_.tracked(pilot.peer) > 0) return;  // the last copy is still on its way
    TrackDataMsg data;
    data.hash = trackHash_;
    data.bytes = trackBytes_;
    host_.send(pilot.peer, kChannelEvents, true, encodeTrackData(data), true);
}

// Tests in turn for a full server, too many pilots from one address and an unusable name, and
// answers with the first that applies. A pilot let in gets its final name and id here, and is
// counted from then on.
void NetServer::onHello(int peer, const HelloMsg& hello, int64_t) {
    ServerPilot* pilot = pilotOf(peer);
    RefusedMsg refused;
    int welcomed = 0, fromThere = 0;
    for (const ServerPilot& p : pilots_) {
        welcomed += p.welcomed ? 1 : 0;
        // The newcomer is not welcomed yet and so not in either count. With maxPerAddress at 2 and
        // two pilots already in from there, this one is refused; zero sets no limit.
        fromThere += p.welcomed && host_.hostOf(p.peer) == host_.hostOf(peer) ? 1 : 0;
    }
    // Blanks at either end would make two names look alike that the check tells apart.
    const size_t first = hello.pilot.find_first_not_of(' ');
    const size_t last = hello.pilot.find_last_not_of(' ');
    // "  Ann " is read as "Ann"; a name of blanks alone becomes empty and is refused below.
    std::string name = first == std::string::npos ? "" : pilotNameFrom(hello.pilot.substr(first, last - first + 1));
    if (welcomed >= options_.maxPlayers) {
        refused.reason = RefuseReason::Full;
        announce("a pilot was turned away: the server is full (" + std::to_string(options_.maxPlayers) + " pilots)");
    } else if (options_.maxPerAddress > 0 && fromThere >= options_.maxPerAddress) {
        refused.reason = RefuseReason::Address;
        const std::string address = host_.addressOf(peer);
        announce("a pilot from " + address.substr(0, address.find(':')) + " was turned away: " +
                 std::to_string(fromThere) + (fromThere == 1 ? " pilot already joins" : " pilots already join") +
                 " from that address");
    } else if (name.empty()) {
        refused.reason = RefuseReason::BadName;
        announce("a pilot was turned away: no usable name");
    } else {
        // BadHello stands for "nothing to refuse" here; the test that follows relies on no branch
        // above giving it as a reason.
        refused.reason = RefuseReason::BadHello;
    }
    if (refused.reason != RefuseReason::BadHello) {
        sendTo(*pilot, kChannelEvents, true, encodeRefused(refused));
        host_.disconnect(peer);
        return;
    }
    // Two pilots of one name get a number after it.
    auto taken = [&](const std::string& n) {
        for (const ServerPilot& p : pilots_)
            if (p.welcomed && p.name == n) return true;
        return false;
    };
    const std::string base = name;
    // The number is put after the base name each time, not after the last try: "Ann", "Ann 2",
    // "Ann 3". The base is cut to make room, so the result stays within kPilotNameMax.
    for (int k = 2; taken(name) && k < 100; ++k) {
        const std::string tail = " " + std::to_string(k);
        name = base.substr(0, kPilotNameMax - tail.size()) + tail;
    }
    pilot->name = name;
    pilot->welcomed = true;
    pilot->id = nextId_;
    // After 250 the ids start again at 1, which keeps them off 0, the value of an unset id, and
    // off 255, the computer rivals' mark.
    nextId_ = static_cast<uint8_t>(nextId_ >= 250 ? 1 : nextId_ + 1);
    WelcomeMsg w;
    w.pilotId = pilot->id;
    w.trackHash = trackHash_;
    w.trackName = trackName_;
    w.laps = static_cast<uint8_t>(options_.laps);
    w.rivals = static_cast<uint8_t>(options_.rivals);
    w.maxPlayers = static_cast<uint8_t>(options_.maxPlayers);
    w.pilot = name;
    // Sent before the lobby list on the same ordered channel, so the client knows its own id when
    // it reads the list.
    sendTo(*pilot, kChannelEvents, true, encodeWelcome(w));
    announce(name + " joins (" + std::to_string(welcomed + 1) + " of " + std::to_string(options_.maxPlayers) +
         " pilots)");
    sendLobby();
}

void NetServer::onInput(ServerPilot& pilot, const InputMsg& input, int64_t nowMs) {
    // A late packet must not turn the echo back to an older time. One with the same newest step
    // may still refresh it, as its clientTime is newer or equal in order of arrival.
    if (input.newestStep >= pilot.newestInput) {
        pilot.newestInput = input.newestStep;
        pilot.echoTime = input.clientTime;
        pilot.echoHeldSince = nowMs;
    }
    // Each packet repeats earlier steps, so most of it is often known already. With step_ at 100,
    // newestStep at 103 and six controls, 101 to 103 are stored and 98 to 100 are passed over as
    // already run. Looking less than kInputRing steps ahead keeps two waiting steps from sharing a
    // slot. If newestStep - k goes below zero it wraps to a huge number, which the upper bound
    // refuses.
    for (int k = 0; k < input.count; ++k) {
        const uint32_t s = input.newestStep - static_cast<uint32_t>(k);
        if (s <= step_ || s > step_ + ServerPilot::kInputRing - 1) continue;
        const int slot = static_cast<int>(s % ServerPilot::kInputRing);
        pilot.inputs[slot] = input.controls[k];
        pilot.inputStep[slot] = s;
        pilot.inputHeld[slot] = true;
    }
}

// Forgets a connection and, if it was flying, takes its ship out of the race. A null why means the
// caller has announced it already or there is nothing to tell.
void NetServer::onLeave(int peer, const char* why) {
    for (size_t i = 0; i < pilots_.size(); ++i) {
        ServerPilot& p = pilots_[i];
        if (p.peer != peer) continue;
        // What is needed later is copied first, as p no longer names this pilot after the erase.
        const bool welcomed = p.welcomed;
        const std::string name = p.name;
        const int racer = p.racer;
        pilots_.erase(pilots_.begin() + static_cast<long>(i));
        if (!welcomed) return;
        if (why) announce(name + " " + why);
        if (racer >= 0 && phase_ != ServerPhase::Lobby) {
            // Its ship leaves the track; the racers after it move up a place.
            removeRacer(race_, racer, currentTrack());
            // These arrays run alongside race_.racers and must shift with it. If racer 1 of four
            // leaves, slotId_ goes from 0, 1, 2, 3 to 0, 2, 3: the pilot at index 2 is now at 1,
            // but its ship still travels as number 2, as RaceStart named it.
            for (int k = racer; k + 1 < kMaxRacers; ++k) {
                slotId_[k] = slotId_[k + 1];
                lastContact_[k] = lastContact_[k + 1];
                lapsSeen_[k] = lapsSeen_[k + 1];
                doneSeen_[k] = doneSeen_[k + 1];
            }
            for (ServerPilot& q : pilots_)
                if (q.racer > racer) q.racer -= 1;
            bool anyPilot = false;
            for (const ServerPilot& q : pilots_) anyPilot = anyPilot || q.racer >= 0;
            // Computer rivals alone do not keep a race going. Once the results are up the table
            // stays for its full time. backToLobby sends the lobby itself, hence the return.
            if (!anyPilot && phase_ == ServerPhase::Racing) {
                announce("race called off: no pilot is left in it");
                backToLobby();
                return;
            }
        }
        sendLobby();
        return;
    }
}

// Sets up the grid with the welcomed pilots first, in the order of pilots_, and the rivals after
// them; a pilot's place in racing is thus its racer index. racing points into pilots_, so nothing
// may join or leave before this is done.
bool NetServer::startRace(int64_t) {
    if (phase_ != ServerPhase::Lobby) return false;
    std::vector<ServerPilot*> racing;
    for (ServerPilot& p : pilots_)
        if (p.welcomed && static_cast<int>(racing.size()) < kMaxRacers) racing.push_back(&p);
    if (racing.empty()) return false;
    const TrackView track = currentTrack();
    race_.racerCount = static_cast<int>(racing.size());
    // Pilots come first and rivals take what is left: on a grid of 8, three pilots and six rivals
    // asked for give five rivals.
    const int rivals = std::min(options_.rivals, kMaxRacers - race_.racerCount);
    race_.racerCount += rivals;
    race_.viewed = 0;
    race_.player = 0;
    RaceStartMsg start;
    for (int i = 0; i < race_.racerCount; ++i) {
        Racer& r = race_.racers[i];
        // Clears whatever the last race left in this place; the probes are set up after it, or
        // they would be wiped.
        r = Racer();
        allocateProbes(r.probes);
        setUpProbes(r.probes, raceShipModel());
        NetRacerInfo info;
        if (i < static_cast<int>(racing.size())) {
            info.pilotId = racing[static_cast<size_t>(i)]->id;
            info.name = racing[static_cast<size_t>(i)]->name;
        } else {
            const int k = i - static_cast<int>(racing.size()) + 1;
            r.rival = makeRivalPilot(options_.rivalSeed * 7919u + static_cast<uint32_t>(k), options_.rivalLevel, k);
            // Rivals take consecutive names, so no two share one while there are no more of them
            // than kRivalNameCount. Seed 5 gives names 5, 6 and so on, wrapping at the count.
            r.rival.name = static_cast<int>((options_.rivalSeed + static_cast<uint32_t>(k) - 1u) % kRivalNameCount);
            info.pilotId = kRivalPilotId;
            info.livery = static_cast<uint8_t>(std::clamp(r.rival.number, 1, kLiveryCount - 1));
            info.name = rivalName(r.rival);
        }
        setPilotName(r, info.name.c_str());
        start.racers.push_back(info);
        slotId_[i] = static_cast<uint8_t>(i);
        // Zero means no contact yet; sendSnapshots tests for it.
        lastContact_[i] = 0;
        lapsSeen_[i] = 0;
        doneSeen_[i] = false;
    }
    firstFinishMs_ = -1;
    placeGrid(race_, track, 0);
    RaceRules rules;
    rules.laps = options_.laps;
    rules.countdown = true;
    rules.recovery = options_.recovery;
    rules.rivalLevel = static_cast<int>(options_.rivalLevel);
    rules.solidWalls = true;  // a network race always has them: its clients predict with the same
    rules.weapons = weaponsChoiceOf(options_.weapons);
    // racesFinished_ changes the seed from one finished race to the next; a race called off leaves
    // it as it was. Clients get the same value in RaceStart.
    rules.seed = options_.rivalSeed * 2654435761u + static_cast<uint32_t>(racesFinished_);
    beginRaceRules(race_, rules);
    race_.starting = true;
    race_.clock = SteadyClock();
    placeCameraOn(race_.camera, race_.racers[0].ship);
    race_.cameraBefore = race_.camera;
    // step_ has already been run, so the race's first step is the next one: from 500, step 501 is
    // at 20 ms on the race's clock.
    startStep_ = step_;
    start.startStep = startStep_;
    start.laps = static_cast<uint8_t>(rules.laps);
    start.countdown = true;
    start.recovery = rules.recovery;
    start.weapons = static_cast<uint8_t>(rules.weapons);
    start.seed = rules.seed;
    for (int i = 0; i < static_cast<int>(racing.size()); ++i) {
        ServerPilot& p = *racing[static_cast<size_t>(i)];
        p.racer = i;
        // Controls left from an earlier race are thrown away, and the ship starts with nothing
        // pressed until its pilot's first input comes.
        for (bool& held : p.inputHeld) held = false;
        p.lastUsed = NetControls();
        p.lateSteps = 0;
    }
    phase_ = ServerPhase::Racing;
    results_ = ResultsMsg();
    for (ServerPilot& p : pilots_) {
        if (!p.welcomed) continue;
        // One message serves all; only yourRacer differs, and a pilot with no ship in the race
        // gets -1.
        start.yourRacer = static_cast<int8_t>(p.racer);
        sendTo(p, kChannelEvents, true, encodeRaceStart(start));
    }
    std::string who;
    for (const NetRacerInfo& i : start.racers)
        if (i.pilotId != kRivalPilotId) who += (who.empty() ? "" : ", ") + i.name;
    announce("race starts on " + trackName_ + ", " + std::to_string(rules.laps) + (rules.laps == 1 ? " lap: " : " laps: ") +
         who + (rivals > 0 ? " and " + std::to_string(rivals) + (rivals == 1 ? " rival" : " rivals") : ""));
    sendLobby();
    return true;
}

// Runs step step_: gathers the controls of each racer, moves the race on, then reports laps,
// finishes, the results and a snapshot. Controls are gathered before any ship moves, so rivals
// decide on the same positions whatever their index.
void NetServer::runStep(int64_t nowMs) {
    const TrackView track = currentTrack();
    Race& race = race_;
    // The finish waits on the leading pilot, as a race against rivals waits on the player.
    for (int p = 0; p < race.standings.count && p < race.racerCount; ++p) {
        const int i = race.standings.order[p];
        if (i >= 0 && i < race.racerCount && !race.racers[i].rival.flies) {
            if (!race.finished) race.player = i;
            break;
        }
    }
    for (int i = 0; i < race.racerCount; ++i) {
        Racer& r = race.racers[i];
        if (r.rival.flies) {
            RivalTraffic traffic;
            for (int j = 0; j < race.racerCount; ++j)
                if (j != i) traffic.add(race.racers[j].ship);
            controls_[i] = rivalControls(r.rival, race.autopilot, r.ship, track, traffic, 1.0);
            continue;
        }
        controls_[i] = ShipControls();
        for (ServerPilot& p : pilots_) {
            if (p.racer != i) continue;
            const int slot = static_cast<int>(step_ % ServerPilot::kInputRing);
            // The stored step number is checked as well, since the same slot serves every
            // kInputRing-th step. When nothing came, lastUsed flies the ship on and the step
            // counts as late, except on the first step, right after RaceStart went out.
            if (p.inputHeld[slot] && p.inputStep[slot] == step_) {
                p.lastUsed = p.inputs[slot];
                p.inputHeld[slot] = false;
                if (p.inputs[slot].recover) r.recoverAsked = true;
            } else if (step_ > startStep_ + 1) {
                p.lateSteps += 1;  // the last known controls stand in
            }
            NetControls held = p.lastUsed;
            // Recovery is asked for once, above, from an input that did arrive. Left in, it would
            // be repeated by controls that only stand in; fire and mine are keys held down, so
            // they do carry over.
            held.recover = false;
            controls_[i] = controlsFromNet(held);
        }
    }
    StepClock clock;
    // Time comes from the step count and not from nowMs, so steps run in a burst after a stall are
    // still 20 ms apart. Fifty steps after the start it is 1000 ms.
    clock.fixedNow = static_cast<int32_t>((step_ - startStep_) * kStepMs);
    race.clock.gameTime = clock.fixedNow;
    for (int i = 0; i < race.racerCount; ++i) race.racers[i].before = race.racers[i].ship;
    raceStep(race, controls_, track, 1.0, clock);
    for (int i = 0; i < race.racerCount; ++i) {
        Racer& r = race.racers[i];
        r.wallPush = r.contactThud = 0.0f;  // nobody listens here
        if (r.contactSpeed > 0.0f) lastContact_[i] = step_;
        if (r.lap.lapCount > lapsSeen_[i]) {
            lapsSeen_[i] = r.lap.lapCount;
            LapDoneMsg lap;
            lap.racer = slotId_[i];
            lap.lapCount = static_cast<uint8_t>(std::min(r.lap.lapCount, 255));
            // Lap n is in slot n - 1 as long as there is a slot; past kLapSlots the best lap is
            // sent.
            lap.lapMs = r.lap.lapCount <= kLapSlots ? r.lap.lapTimes[r.lap.lapCount - 1] : r.lap.bestLapTime;
            broadcast(kChannelEvents, true, encodeLapDone(lap));
        }
        if (r.done && !doneSeen_[i]) {
            doneSeen_[i] = true;
            // A racer can be done without having flown all its laps. It gets no Finished message
            // and shows up in the results only.
            if (r.completed && r.doneLaps >= race.rules.laps) {
                FinishedMsg fin;
                fin.racer = slotId_[i];
                fin.place = static_cast<uint8_t>(race.standings.place[i]);
                fin.totalMs = r.doneTotal;
                broadcast(kChannelEvents, true, encodeFinished(fin));
                // The first racer home, pilot or rival, starts the shorter time limit for the
                // rest.
                if (firstFinishMs_ < 0) firstFinishMs_ = race.now;
                announce(std::string(r.pilot) + " finishes in place " + std::to_string(fin.place) + ", " +
                     seconds3(r.doneTotal));
            }
        }
    }
    // Checked after the finishes, so a first finish in this very step already counts, and before
    // race.over is looked at, so a race ended here can give its results at once.
    if (!race.over && race.now >= raceTimeLimitMs(race.rules.laps, firstFinishMs_)) {
        announce("time is up: the pilots still racing are ranked where they stand");
        endRaceWhereTheyStand(race, track);
    }
    // finishRace changes the phase, so this happens once though over stays set.
    if (race.over && phase_ == ServerPhase::Racing) finishRace(nowMs);
    if (snapshotDue(step_)) sendSnapshots(nowMs);
}

// What every client draws of combat, the same for each of them.
void netCombatObjects(const RaceCombat& c, SnapshotMsg& m) {
    m.darkPads = 0;
    m.rocketCount = m.mineCount = m.burstCount = 0;
    if (c.weapons == kWeaponsNone) return;
    // One bit a pad: pads 0 and 3 dark give 1 + 8 = 9.
    for (int p = 0; p < kPadCount; ++p)
        if (c.pads[p].darkMs > 0) m.darkPads = static_cast<uint16_t>(m.darkPads | (1u << p));
    // Live objects are packed to the front, because the wire carries a count and not the gaps
    // between slots.
    for (const Rocket& r : c.rockets)
        if (r.live && m.rocketCount < kRocketSlots) m.rockets[m.rocketCount++] = {static_cast<uint8_t>(r.owner), r.position, r.before};
    for (const Mine& k : c.mines)
        if (k.live && m.mineCount < kMineSlots)
            m.mines[m.mineCount++] = {static_cast<uint8_t>(k.owner), k.ageMs >= kMineArmMs, k.position};
    for (const Burst& b : c.bursts)
        if (b.live && m.burstCount < kBurstSlots)
            m.bursts[m.burstCount++] = {static_cast<uint8_t>(b.kind), static_cast<uint16_t>(std::clamp(b.ageMs, 0, 1000)),
                                        static_cast<uint32_t>(std::max(b.serial, 0)), b.position};
}

// Fills in what all receivers share once, then goes through the pilots and writes each one's own
// part into the same message. A field set for one pilot stays until the next overwrites it, so
// anything personal added here has to be set for each of them.
void NetServer::sendSnapshots(int64_t nowMs) {
    const Race& race = race_;
    SnapshotMsg m;
    m.step = step_;
    m.over = race.over;
    netCombatObjects(race.combat, m);
    m.racerCount = static_cast<uint8_t>(race.racerCount);
    for (int i = 0; i < race.racerCount; ++i) {
        const Racer& r = race.racers[i];
        NetShipPose& p = m.racers[i];
        p.id = slotId_[i];
        p.position = r.ship.position;
        p.velocity = r.ship.velocity;
        p.pitch = r.ship.pitch;
        p.heading = r.ship.heading;
        p.roll = r.ship.roll;
        p.enginePower = r.ship.enginePower;
        p.thrustFraction = r.ship.thrustFraction;
        p.fade = r.fade;
        p.lapCount = static_cast<uint8_t>(std::clamp(r.lap.lapCount, 0, 255));
        p.place = static_cast<uint8_t>(race.standings.place[i]);
        p.done = r.done;
    }
    for (ServerPilot& pilot : pilots_) {
        if (!pilot.welcomed || pilot.racer < 0) continue;  // one waiting for the next race needs none
        m.echoTime = pilot.echoTime;
        // Lets the client take the server's waiting time off its round trip: an input that came at
        // 1000 ms and a snapshot at 1030 give 30. The clamp keeps a long silence from wrapping in
        // 16 bits.
        m.heldMs = static_cast<uint16_t>(std::clamp<int64_t>(nowMs - pilot.echoHeldSince, 0, 65535));
        m.lateSteps = static_cast<uint8_t>(pilot.lateSteps & 0xFF);
        const int i = pilot.racer;
        m.yourRacer = static_cast<int8_t>(i);
        m.hasOwn = i >= 0 && i < race.racerCount;
        if (m.hasOwn) {
            const Racer& r = race.racers[i];
            m.finished = r.done;
            m.finishPlace = static_cast<uint8_t>(race.standings.place[i]);
            // After a contact at step 100, step 124 still counts as recent and 125 no longer does.
            m.recentContact = lastContact_[i] != 0 && step_ - lastContact_[i] < kContactRecentSteps;
            m.lapStartMs = r.lap.lapStartTick;
            m.bestLapMs = r.lap.lapCount > 0 ? r.lap.bestLapTime : 0;
            m.lapTotalMs = r.lap.total;
            // A negative gap means there is none and becomes exactly -1, not a scaled negative;
            // 1.25 s becomes 1250.
            auto ms = [](float gap) { return gap < 0 ? -1 : static_cast<int32_t>(std::lround(gap * 1000.0)); };
            m.gapAheadMs = ms(race.standings.gapAhead[i]);
            m.gapBehindMs = ms(race.standings.gapBehind[i]);
            OwnShipState& o = m.own;
            o.ship = r.ship;
            o.probeCount = static_cast<uint8_t>(r.probes.active());
            for (int k = 0; k < o.probeCount; ++k) o.hitHeight[k] = r.probes.probe[k].hitHeight;
            o.recovery = r.recovery;
            o.recoveryMs = r.recoveryMs;
            o.offRoadMs = r.offRoadMs;
            o.stuckMs = r.stuckMs;
            o.fade = r.fade;
            m.hasCombat = race.combat.weapons != kWeaponsNone;
            m.ownCombat = r.combat;
        } else {
            m.hasCombat = race.combat.weapons != kWeaponsNone;
            m.ownCombat = RacerCombat();
            m.anchor = race.racerCount > 0 ? race.racers[0].ship.position : Vec3f();
            m.yourRacer = -1;
            m.finished = m.recentContact = false;
        }
        // Unreliable on purpose of the stream channel: a lost snapshot is made good by the next,
        // not sent again.
        sendTo(pilot, kChannelStream, false, encodeSnapshot(m));
    }
}

void NetServer::finishRace(int64_t nowMs) {
    RaceResults table;
    raceResults(race_, table);
    results_ = ResultsMsg();
    std::string text;
    for (int p = 0; p < table.count; ++p) {
        const ResultRow& row = table.rows[p];
        NetResultRow out;
        out.place = static_cast<uint8_t>(row.place);
        // Rows name racers by their present index; clients know them by their number in RaceStart.
        out.racer = slotId_[row.racer];
        out.name = row.pilot;
        out.totalMs = row.totalMs;
        out.bestLapMs = row.bestLapMs;
        out.gapMs = row.gapMs;
        out.lapsDown = static_cast<uint8_t>(std::clamp(row.lapsDown, 0, 255));
        out.completed = row.completed;
        const RacerCombat& c = race_.racers[row.racer].combat;
        int f = 0;
        // The order is the one NetResultRow lists and must match it, with exactly
        // kNetCombatFigures entries, or figures would be shown under the wrong heading or written
        // past the array.
        for (int32_t figure : {c.pickups, c.rocketsFired, c.minesDropped, c.hitsGiven, c.hitsTaken, c.knockouts})
            out.combat[f++] = static_cast<uint16_t>(std::clamp<int32_t>(figure, 0, kNetMostCombatFigure));
        results_.rows.push_back(out);
        text += (text.empty() ? "" : ", ") + std::to_string(row.place) + " " + row.pilot + " " +
                (row.completed ? seconds3(row.totalMs) : "+" + std::to_string(std::max(row.lapsDown, 1)) + " lap");
    }
    broadcast(kChannelEvents, true, encodeResults(results_));
    announce("results: " + text);
    phase_ = ServerPhase::Results;
    resultsAt_ = nowMs;
    // Goes into the seed of the next race in startRace.
    racesFinished_ += 1;
    sendLobby();
}

void NetServer::backToLobby() {
    phase_ = ServerPhase::Lobby;
    // Done before the lobby is sent, or it would still list these pilots as racing.
    for (ServerPilot& p : pilots_) p.racer = -1;
    race_.racerCount = 0;
    sendLobby();
}
