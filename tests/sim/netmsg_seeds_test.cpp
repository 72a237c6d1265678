// The decoder's fuzz seeds (fuzz/corpus/netmsg/) are made here, by the
// encoders, from one message of every type as a race sends them: the test
// fails when a seed no longer is what its encoder writes, so a change of the
// wire's layout asks for fresh seeds. To write them (into an empty folder,
// then copy them over the corpus):
//   SKARN_NETMSG_SEEDS=/tmp/seeds build/test_sim --gtest_filter='NetmsgSeeds.*'
#include <gtest/gtest.h>
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "net/protocol.h"

namespace {

// The two string literals are joined while compiling, so SOURCE_DIR has to be a macro that expands
// to a quoted string.
const std::string kCorpus = SOURCE_DIR "/fuzz/corpus/netmsg";

// Steer is written twice, as given on axis 2 and mirrored on the last axis: 128 gives 127 there,
// and 0 gives 255. The mirror stays within 0 to 255, so it fits a byte.
NetControls controls(uint8_t thrust, uint8_t steer, bool recover = false) {
    NetControls c;
    c.axis[0] = thrust;
    c.axis[2] = steer;
    c.axis[kShipControlAxes - 1] = 255 - steer;
    c.recover = recover;
    return c;
}

// Everything follows from the index, so each run makes the same bytes. pose(2) stands at (200,
// 2.5, -80) with heading 60, lap count 2 and place 3. Index 1 is done, 3 is half faded and 5 is
// gone, so a message needs six racers to hold a gone one.
NetShipPose pose(int i) {
    NetShipPose p;
    p.id = static_cast<uint8_t>(i);
    p.position = Vec3f{100.0f * i, 2.5f, -40.0f * i};
    p.velocity = Vec3f{0.5f, 0.0f, -1.25f};
    p.pitch = 1.5f;
    p.heading = 30.0f * i;
    p.roll = -4.0f;
    p.enginePower = 0.75f;
    p.thrustFraction = 0.5f;
    p.fade = i == 3 ? 0.5f : 1.0f;
    p.lapCount = static_cast<uint8_t>(i % 3);
    p.place = static_cast<uint8_t>(i + 1);
    p.gone = i == 5;
    p.done = i == 1;
    return p;
}

// One message of each kind (and a few of the larger ones twice, full and
// bare), as files named for what they hold.
std::map<std::string, NetBytes> seeds() {
    // The keys are also the file names in the corpus. They must differ, since a second message
    // under the same key would silently replace the first.
    std::map<std::string, NetBytes> out;

    HelloMsg hello;
    hello.pilot = "Mara 9";
    out["hello"] = encodeHello(hello);
    // The first test decodes this seed too, so the decoder has to let a foreign version through
    // for its caller to judge.
    HelloMsg oldHello;
    oldHello.version = 0x7FFF;  // another protocol's client
    oldHello.pilot = "OLVEK";
    out["hello-other-version"] = encodeHello(oldHello);

    WelcomeMsg welcome;
    welcome.pilotId = 3;
    // Only the two ends of the 32-byte hash are set, so a hash shifted or cut short on the wire
    // would change the seed.
    welcome.trackHash[0] = 0x01;
    welcome.trackHash[31] = 0xEF;
    welcome.trackName = "BRENLO";
    welcome.laps = 3;
    welcome.rivals = 2;
    welcome.maxPlayers = 8;
    welcome.pilot = "MARA 9";
    out["welcome"] = encodeWelcome(welcome);

    RefusedMsg refused;
    refused.reason = RefuseReason::Full;
    out["refused-full"] = encodeRefused(refused);
    refused.reason = RefuseReason::Version;
    out["refused-version"] = encodeRefused(refused);

    LobbyMsg lobby;
    lobby.phase = ServerPhase::Racing;
    lobby.hostId = 1;
    // Pilot 1's host flag agrees with hostId, and pilot 3 sits out while the phase is Racing, so
    // both values of each flag are covered.
    for (int i = 1; i <= 3; ++i) {
        LobbyPilot p;
        p.id = static_cast<uint8_t>(i);
        p.host = i == 1;
        p.racing = i != 3;
        p.name = i == 1 ? "OLVEK" : (i == 2 ? "ZED 9" : "MARA");
        lobby.pilots.push_back(p);
    }
    out["lobby"] = encodeLobby(lobby);
    out["lobby-empty"] = encodeLobby(LobbyMsg());

    out["start-ask"] = encodeStartAsk();
    out["track-ask"] = encodeTrackAsk();
    out["alive"] = encodeAlive();

    TrackDataMsg track;
    // The hash is made up, not computed from the bytes. The seed must decode all the same, so
    // comparing the two is left to whoever receives the track.
    track.hash[0] = 7;
    track.bytes = "32\r\n512\r\n5\r\n0\r\n0\r\n0\r\n0\r\n";
    out["track-data"] = encodeTrackData(track);

    RaceStartMsg start;
    start.startStep = 1234;
    start.laps = 2;
    start.countdown = true;
    start.recovery = true;
    start.yourRacer = 1;
    // Racers 0 and 1 carry pilot ids 1 and 2 and livery 0; racers 2 and 3 carry 255 and their own
    // index as livery. yourRacer 1 is therefore the entry of pilot 2, MARA.
    for (int i = 0; i < 4; ++i) {
        NetRacerInfo r;
        r.pilotId = i < 2 ? static_cast<uint8_t>(i + 1) : 255;
        r.livery = static_cast<uint8_t>(i < 2 ? 0 : i);
        r.name = i == 0 ? "OLVEK" : (i == 1 ? "MARA" : (i == 2 ? "VARGO" : "TESSLER"));
        start.racers.push_back(r);
    }
    // Encoded before weapons and seed are set, so the two race-start seeds differ in those fields
    // alone.
    out["race-start"] = encodeRaceStart(start);
    start.weapons = 1;  // rockets and mines
    start.seed = 0x5EED1234u;
    out["race-start-weapons"] = encodeRaceStart(start);

    InputMsg input;
    input.clientTime = 987654;
    input.newestStep = 1300;
    input.count = kInputsPerPacket;
    for (int k = 0; k < kInputsPerPacket; ++k) input.controls[k] = controls(static_cast<uint8_t>(40 * k), 128, k == 2);
    out["input"] = encodeInput(input);
    InputMsg one;
    one.newestStep = 1;
    one.count = 1;
    one.controls[0] = controls(255, 0);
    out["input-one"] = encodeInput(one);
    // Fire held over three steps, a mine on the last.
    for (int k = 0; k < kInputsPerPacket; ++k) input.controls[k].fire = k < 3;
    // Entries run from the newest step back: controls[0] belongs to step 1300 and controls[2] to
    // 1298, which makes this the last of the three firing steps.
    input.controls[0].mine = true;
    out["input-firing"] = encodeInput(input);

    SnapshotMsg snap;
    snap.step = 1301;
    snap.echoTime = 987654;
    snap.heldMs = 12;
    snap.lateSteps = 2;
    snap.yourRacer = 1;
    snap.recentContact = true;
    snap.lapStartMs = 40100;
    snap.bestLapMs = 39870;
    snap.lapTotalMs = 39870;
    snap.gapAheadMs = 420;
    snap.gapBehindMs = -1;
    snap.hasOwn = true;
    snap.own.ship.position = Vec3f{12.0f, 3.0f, -250.0f};
    snap.own.ship.velocity = Vec3f{0.0025f, 0.0f, -0.0125f};
    snap.own.ship.heading = 181.5f;
    snap.own.ship.currentNode = 300;
    snap.own.ship.previousNearest = 299;
    snap.own.ship.thrust1 = 1.0f;
    snap.own.ship.enginePower = 0.9f;
    snap.own.ship.speed = 0.0127f;
    snap.own.ship.hoverHeight = 1.2f;
    snap.own.probeCount = kProbeSlots;
    for (int p = 0; p < kProbeSlots; ++p) snap.own.hitHeight[p] = 0.1f * p;
    snap.own.recovery = RecoveryPhase::FadingIn;
    snap.own.recoveryMs = 250;
    snap.own.fade = 0.5f;
    snap.racerCount = 4;
    for (int i = 0; i < 4; ++i) snap.racers[i] = pose(i);
    // This has to come before hasCombat is set. The same message then grows into the combat seed,
    // which repeats all the fields above.
    out["snapshot"] = encodeSnapshot(snap);
    // The own ship hit: shield down, wobbling and immune, carrying some of each.
    snap.hasCombat = true;
    snap.ownCombat.energy = 60.0f;
    snap.ownCombat.rockets = 2;
    snap.ownCombat.mines = 5;
    snap.ownCombat.immuneMs = 1500;
    snap.ownCombat.wobbleMs = 500;
    snap.ownCombat.quietMs = 500;
    snap.ownCombat.flashMs = 100;
    snap.ownCombat.fireHeld = 1;
    snap.ownCombat.pickups = 3;
    snap.ownCombat.rocketsFired = 1;
    snap.ownCombat.hitsTaken = 2;
    // Bits 0, 2 and 11 are set, so both of the low bytes are non-zero.
    snap.darkPads = 0x0805;
    snap.rocketCount = 2;
    snap.rockets[0] = {0, Vec3f{12.0f, 3.1f, -251.0f}, Vec3f{12.0f, 3.1f, -250.95f}};
    // The two points lie 0.05 apart, as the first rocket's do: 0.03 in x and 0.04 in z.
    snap.rockets[1] = {3, Vec3f{-4.0f, 2.0f, 80.0f}, Vec3f{-4.03f, 2.0f, 80.04f}};
    snap.mineCount = 3;
    for (int k = 0; k < 3; ++k) snap.mines[k] = {static_cast<uint8_t>(k), k > 0, Vec3f{1.0f * k, 2.0f, -3.0f * k}};
    snap.burstCount = 1;
    snap.bursts[0] = {kBurstMine, 120, 17, Vec3f{5.0f, 2.0f, -6.0f}};
    out["snapshot-combat"] = encodeSnapshot(snap);
    // A fresh message, so nothing of the own ship or the combat carries over from snap. It fills
    // every racer slot.
    SnapshotMsg watching;
    watching.step = 9;
    watching.racerCount = kMaxRacers;
    for (int i = 0; i < kMaxRacers; ++i) watching.racers[i] = pose(i);
    out["snapshot-watching"] = encodeSnapshot(watching);
    SnapshotMsg over;
    over.step = 5000;
    over.yourRacer = 0;
    over.finished = true;
    over.over = true;
    over.finishPlace = 2;
    over.racerCount = 2;
    // Ids 1 and 2 sit in slots 0 and 1, so id and slot differ here. pose(1) has place 2, in step
    // with finishPlace for yourRacer 0.
    over.racers[0] = pose(1);
    over.racers[1] = pose(2);
    out["snapshot-over"] = encodeSnapshot(over);

    LapDoneMsg lap;
    lap.racer = 2;
    lap.lapCount = 1;
    lap.lapMs = 41000;
    out["lap-done"] = encodeLapDone(lap);

    FinishedMsg finished;
    finished.racer = 1;
    finished.place = 1;
    finished.totalMs = 80500;
    out["finished"] = encodeFinished(finished);

    ResultsMsg results;
    const char* names[] = {"MARA", "VARGO", "OLVEK", "TESSLER"};
    for (int i = 0; i < 4; ++i) {
        NetResultRow r;
        r.place = static_cast<uint8_t>(i + 1);
        // Gives racers 1, 2, 3, 0, so a row's racer never equals its index.
        r.racer = static_cast<uint8_t>((i + 1) % 4);
        r.name = names[i];
        r.completed = i < 3;
        r.totalMs = r.completed ? 80500 + 900 * i : 0;
        r.bestLapMs = 39870 + 100 * i;
        // The first row has no one ahead and holds -1. For the other completed rows the gap is the
        // total less the winner's: 81400 - 80500 = 900 in row 1.
        r.gapMs = i == 0 ? -1 : 900 * i;
        r.lapsDown = r.completed ? 0 : 1;
        for (int f = 0; f < kNetCombatFigures; ++f) r.combat[f] = static_cast<uint16_t>((i + f) % 4);
        results.rows.push_back(r);
    }
    out["results"] = encodeResults(results);
    return out;
}

std::vector<std::string> corpusFiles() {
    std::vector<std::string> names;
    // A folder that can't be opened gives an empty list, not an error; the missing seeds then show
    // up when they are compared.
    if (DIR* dir = opendir(kCorpus.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

// A missing file reads as no bytes. Every message has at least its type byte, so that can't pass
// for a match.
NetBytes readFile(const std::string& path) {
    NetBytes bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    // c is an int so that a 0xFF byte, common in these messages, isn't taken for EOF.
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return bytes;
}

TEST(NetmsgSeeds, EveryKindDecodesToItselfAndCoversEveryType) {
    bool typeSeen[256] = {};
    for (const auto& [name, bytes] : seeds()) {
        NetMessage m;
        ASSERT_TRUE(decodeMessage(bytes.data(), bytes.size(), m)) << name;
        // The first byte of a message is its type, and a byte always fits the 256 entries.
        typeSeen[bytes[0]] = true;
    }
    // This counts on the types being numbered without gaps from Hello to Alive. A type added after
    // Alive is checked only once the upper bound moves.
    for (int t = static_cast<int>(NetMessageType::Hello); t <= static_cast<int>(NetMessageType::Alive); ++t)
        EXPECT_TRUE(typeSeen[t]) << "no seed of message type " << t;
}

TEST(NetmsgSeeds, TheCorpusHoldsWhatTheEncodersWrite) {
    const std::map<std::string, NetBytes> made = seeds();
    // Writing doesn't skip the comparison: the checks below still read the corpus in the source
    // tree, so this run fails while that is stale. fopen makes no folders, so the target must
    // exist.
    if (const char* folder = std::getenv("SKARN_NETMSG_SEEDS")) {
        for (const auto& [name, bytes] : made) {
            FILE* f = std::fopen((std::string(folder) + "/" + name).c_str(), "wb");
            ASSERT_NE(f, nullptr) << folder;
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    for (const auto& [name, bytes] : made)
        EXPECT_EQ(readFile(kCorpus + "/" + name), bytes) << name << " is stale or missing; see this file's head";
    // The other direction: the loop above finds seeds that are missing or changed, this one finds
    // files left behind after a seed is renamed or dropped.
    for (const std::string& name : corpusFiles())
        EXPECT_EQ(made.count(name), 1u) << name << " in the corpus is made by nothing here";
}

}  // namespace
