// The wire: every message reads back as written, and the one decoder turns
// away anything cut short, padded, out of range or not a number.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "net/protocol.h"

namespace {

SnapshotMsg sampleSnapshot() {
    SnapshotMsg m;
    m.step = 123456;
    m.echoTime = 99;
    m.heldMs = 7;
    m.lateSteps = 3;
    m.yourRacer = 1;
    m.finished = true;
    m.recentContact = true;
    m.finishPlace = 2;
    m.lapStartMs = 41000;
    m.bestLapMs = 39280;
    m.lapTotalMs = 80000;
    m.gapAheadMs = 250;
    m.gapBehindMs = -1;
    m.hasOwn = true;
    m.own.ship.position = {1.5f, -0.25f, 3.0f};
    m.own.ship.velocity = {0.001f, 0.0f, -0.002f};
    m.own.ship.heading = 271.5f;
    m.own.ship.currentNode = 511;
    m.own.ship.previousNearest = 4;
    m.own.ship.hoverHeight = 0.0015f;
    m.own.probeCount = 5;
    for (int k = 0; k < 5; ++k) m.own.hitHeight[k] = 0.1f * k;
    m.own.recovery = RecoveryPhase::FadingIn;
    m.own.recoveryMs = 120;
    m.own.fade = 0.5f;
    m.racerCount = 2;
    for (int i = 0; i < 2; ++i) {
        NetShipPose& p = m.racers[i];
        p.id = static_cast<uint8_t>(i + 3);
        p.position = {0.5f * i, 0.1f, -1.0f};
        p.velocity = {0.0123f, -0.0004f, 0.0f};
        p.pitch = -2.5f;
        p.heading = 359.9375f;  // wraps to just below 0
        p.roll = 30.0625f;
        p.enginePower = 1.0f;
        p.thrustFraction = 0.0f;
        p.lapCount = 2;
        p.place = static_cast<uint8_t>(2 - i);
        p.done = i == 1;
    }
    return m;
}

// One encoded message of every type, with fields away from their defaults.
std::vector<NetBytes> everyMessage() {
    HelloMsg hello;
    hello.pilot = "TESS RYN";
    WelcomeMsg welcome;
    welcome.pilotId = 7;
    welcome.trackHash[0] = 0x01;
    welcome.trackHash[31] = 0xEF;
    welcome.trackName = "BRENLO";
    welcome.laps = 3;
    welcome.rivals = 2;
    welcome.maxPlayers = 8;
    welcome.pilot = "TESS RYN 2";
    RefusedMsg refused;
    refused.reason = RefuseReason::Full;
    LobbyMsg lobby;
    lobby.phase = ServerPhase::Racing;
    lobby.hostId = 4;
    lobby.pilots = {{4, true, true, "ARLO"}, {9, false, false, "BETH"}};
    TrackDataMsg track;
    track.hash[5] = 42;
    track.bytes = std::string("track\0bytes", 11);
    RaceStartMsg start;
    start.startStep = 5000;
    start.laps = 2;
    start.yourRacer = 1;
    start.racers = {{4, 0, "ARLO"}, {255, 3, "VOSK"}};
    InputMsg input;
    input.clientTime = 777;
    input.newestStep = 5010;
    input.count = 4;
    input.controls[0].axis[0] = 255;
    input.controls[1].axis[0] = 255;  // the same as the one before: one bit on the wire
    input.controls[2].axis[3] = 128;
    input.controls[2].recover = true;
    LapDoneMsg lap{1, 2, 39280};
    FinishedMsg fin{1, 2, 80000};
    ResultsMsg results;
    results.rows = {{1, 0, "ARLO", 79100, 39000, 0, 0, true}, {2, 1, "VOSK", 40000, 40000, -1, 1, false}};
    return {encodeHello(hello),     encodeWelcome(welcome),   encodeRefused(refused),   encodeLobby(lobby),
            encodeStartAsk(),       encodeTrackAsk(),         encodeTrackData(track),   encodeRaceStart(start),
            encodeInput(input),     encodeSnapshot(sampleSnapshot()), encodeLapDone(lap), encodeFinished(fin),
            encodeResults(results), encodeAlive()};
}

TEST(NetProtocol, EveryMessageReadsBackAsWritten) {
    for (const NetBytes& bytes : everyMessage()) {
        NetMessage m;
        ASSERT_TRUE(decodeMessage(bytes.data(), bytes.size(), m)) << "type " << int(bytes[0]);
        EXPECT_EQ(static_cast<int>(m.type), bytes[0]);
    }
    // Field by field for the two that carry the race.
    const NetBytes in = everyMessage()[8];
    NetMessage m;
    ASSERT_TRUE(decodeMessage(in.data(), in.size(), m));
    EXPECT_EQ(m.input.newestStep, 5010u);
    ASSERT_EQ(m.input.count, 4);
    EXPECT_EQ(m.input.controls[1].axis[0], 255);
    EXPECT_EQ(m.input.controls[2].axis[3], 128);
    EXPECT_EQ(m.input.controls[2].axis[0], 0);
    EXPECT_TRUE(m.input.controls[2].recover);
    EXPECT_FALSE(m.input.controls[3].recover);
    EXPECT_EQ(in.size(), 1u + 4 + 4 + 1 + 4 + 3 * kShipControlAxes);  // entry 1 repeats entry 0

    const NetBytes snap = encodeSnapshot(sampleSnapshot());
    ASSERT_TRUE(decodeMessage(snap.data(), snap.size(), m));
    const SnapshotMsg& s = m.snapshot;
    EXPECT_EQ(s.step, 123456u);
    EXPECT_TRUE(s.finished && s.recentContact && s.hasOwn && !s.over);
    EXPECT_EQ(s.gapAheadMs, 250);
    EXPECT_EQ(s.gapBehindMs, -1);
    // The own ship travels whole: a replay starts from exactly the server's ship.
    const SnapshotMsg sent = sampleSnapshot();
    EXPECT_EQ(std::memcmp(&s.own.ship, &sent.own.ship, sizeof(ShipState)), 0);
    EXPECT_EQ(s.own.recovery, RecoveryPhase::FadingIn);
    EXPECT_FLOAT_EQ(s.own.hitHeight[4], 0.4f);
    // The others travel packed: angles to a sixteenth of a degree, speeds to a millionth of a unit a step.
    EXPECT_EQ(s.racers[1].id, 4);
    EXPECT_FLOAT_EQ(s.racers[1].position.x, 0.5f);
    EXPECT_NEAR(s.racers[1].heading, -0.0625f, 1e-6);
    EXPECT_NEAR(s.racers[1].roll, 30.0625f, 1e-6);
    EXPECT_NEAR(s.racers[1].velocity.x, 0.0123f, 1e-6);
    EXPECT_NEAR(s.racers[1].enginePower, 1.0f, 1e-6);
    EXPECT_TRUE(s.racers[1].done);
}

TEST(NetProtocol, CutShortOrPaddedIsRefused) {
    for (const NetBytes& bytes : everyMessage()) {
        NetMessage m;
        // Messages of no fields are whole at one byte; every other is refused cut anywhere.
        for (size_t n = 0; n < bytes.size(); ++n)
            EXPECT_FALSE(decodeMessage(bytes.data(), n, m)) << "type " << int(bytes[0]) << " cut to " << n;
        NetBytes longer = bytes;
        longer.push_back(0);
        EXPECT_FALSE(decodeMessage(longer.data(), longer.size(), m)) << "type " << int(bytes[0]) << " padded";
    }
}

TEST(NetProtocol, FieldsOutOfRangeAreRefused) {
    struct Case {
        const char* what;
        NetBytes bytes;
    };
    NetBytes snap = encodeSnapshot(sampleSnapshot());
    // The own ship's x is the first float after the 34-byte head (type to gaps and the own-ship flag).
    const size_t ownX = 1 + 4 + 4 + 2 + 1 + 1 + 1 + 1 + 5 * 4;
    NetBytes nan = snap;
    const float qnan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(&nan[ownX], &qnan, 4);
    NetBytes inf = snap;
    const float infinity = std::numeric_limits<float>::infinity();
    std::memcpy(&inf[ownX], &infinity, 4);
    NetBytes node = snap;
    const int32_t farNode = kNodeSlots;
    std::memcpy(&node[ownX + 6 * 4 + 4 * 4], &farNode, 4);  // currentNode, after position, velocity and four angles
    NetBytes badFlags = snap;
    badFlags[1 + 4 + 4 + 2 + 1 + 1] = 0x20;
    RaceStartMsg start;
    start.laps = 2;
    start.racers = {{1, 0, "ARLO"}};
    start.yourRacer = 1;  // past the one racer
    LobbyMsg lobby;
    lobby.pilots = {{1, false, false, "BAD\x01"}};
    TrackDataMsg track;
    NetBytes hugeTrack = encodeTrackData(track);
    const uint32_t tooMany = kMostTrackBytes + 1;
    std::memcpy(&hugeTrack[1 + kTrackHashBytes], &tooMany, 4);
    InputMsg input;
    input.count = 1;
    NetBytes inputSameFirst = encodeInput(input);
    inputSameFirst[10] = 1;  // "the same as the step before" on the first step
    InputMsg twice;
    twice.count = 2;
    twice.controls[0].axis[0] = twice.controls[1].axis[0] = 9;
    NetBytes inputRepeatInFull = encodeInput(twice);
    inputRepeatInFull[10] = 0;  // the repeat's bit cleared, and the step written out after the first
    inputRepeatInFull.insert(inputRepeatInFull.end(), twice.controls[1].axis, twice.controls[1].axis + kShipControlAxes);
    NetBytes inputZero = encodeInput(input);
    inputZero[9] = 0;
    SnapshotMsg oneShip;
    oneShip.racerCount = 1;
    NetBytes wildAngle = encodeSnapshot(oneShip);
    // After the head and the count: id, position, velocity, then the pitch.
    const size_t pitch = 35 + 1 + 1 + 12 + 6;
    wildAngle[pitch] = 0x00;
    wildAngle[pitch + 1] = 0x80;  // -2048 degrees: no packed angle is past a half turn
    HelloMsg hello;
    NetBytes wrongMagic = encodeHello(hello);
    wrongMagic[1] ^= 0xFF;
    const Case cases[] = {
        {"NaN in the own ship", nan},
        {"infinity in the own ship", inf},
        {"a node past the table", node},
        {"unknown snapshot flags", badFlags},
        {"own racer past the racers", encodeRaceStart(start)},
        {"a control character in a name", encodeLobby(lobby)},
        {"a track's length past its bytes", hugeTrack},
        {"a first step the same as none", inputSameFirst},
        {"no steps of controls", inputZero},
        {"a repeated step written out in full", inputRepeatInFull},
        {"a hello without the magic", wrongMagic},
        {"an angle past a half turn", wildAngle},
        {"an unknown type", NetBytes{99}},
        {"nothing", NetBytes{}},
    };
    for (const Case& c : cases) {
        NetMessage m;
        EXPECT_FALSE(decodeMessage(c.bytes.data(), c.bytes.size(), m)) << c.what;
    }
}

// Each limit is checked against a message written whole, one past the
// limit: refused for the limit itself, not as cut short.
TEST(NetProtocol, OnePastEachLimitIsRefusedAndTheLimitItselfTaken) {
    auto decodes = [](const NetBytes& bytes) {
        NetMessage m;
        return decodeMessage(bytes.data(), bytes.size(), m);
    };
    // A track of exactly the limit, and one byte more.
    for (const uint32_t size : {kMostTrackBytes, kMostTrackBytes + 1}) {
        TrackDataMsg track;
        NetBytes bytes = encodeTrackData(track);
        std::memcpy(&bytes[1 + kTrackHashBytes], &size, 4);
        bytes.resize(bytes.size() + size, 'x');
        EXPECT_EQ(decodes(bytes), size == kMostTrackBytes) << size << " bytes of track";
    }
    // A lobby pilot's name of the longest length, and one character more.
    for (const size_t length : {size_t(kPilotNameMax), size_t(kPilotNameMax) + 1}) {
        LobbyMsg lobby;
        lobby.pilots = {{1, true, false, std::string(kPilotNameMax, 'A')}};
        NetBytes bytes = encodeLobby(lobby);
        const size_t lengthAt = 1 + 1 + 1 + 1 + 1 + 1;  // type, phase, host, count, id, flags
        ASSERT_EQ(bytes[lengthAt], kPilotNameMax);
        bytes[lengthAt] = static_cast<uint8_t>(length);
        bytes.resize(lengthAt + 1 + length, 'A');
        EXPECT_EQ(decodes(bytes), length == size_t(kPilotNameMax)) << "a name of " << length;
    }
    // A hello's name may be twice as long (the server cuts it), not more.
    for (const size_t length : {size_t(2 * kPilotNameMax), size_t(2 * kPilotNameMax) + 1}) {
        HelloMsg hello;
        NetBytes bytes = encodeHello(hello);
        bytes.back() = static_cast<uint8_t>(length);
        bytes.resize(bytes.size() + length, 'B');
        EXPECT_EQ(decodes(bytes), length == size_t(2 * kPilotNameMax)) << "a hello name of " << length;
    }
    // A lobby of every pilot a server holds, and one more.
    for (const int count : {kMostNetPlayers, kMostNetPlayers + 1}) {
        LobbyMsg lobby;
        NetBytes bytes = encodeLobby(lobby);
        bytes[3] = static_cast<uint8_t>(count);
        for (int i = 0; i < count; ++i) {
            const NetBytes pilot = {static_cast<uint8_t>(i + 1), 0, 1, 'P'};
            bytes.insert(bytes.end(), pilot.begin(), pilot.end());
        }
        EXPECT_EQ(decodes(bytes), count == kMostNetPlayers) << count << " pilots";
    }
}

// The own ship travels as raw floats: each is held to what the game's own
// step can make of it, at the edge and past it.
TEST(NetProtocol, AShipBeyondTheGamesReachIsRefused) {
    struct Case {
        const char* what;
        void (*set)(SnapshotMsg&);
        bool taken;
    };
    const Case cases[] = {
        {"full engine power", [](SnapshotMsg& m) { m.own.ship.enginePower = 2.5f; }, true},
        {"an engine power of 100000", [](SnapshotMsg& m) { m.own.ship.enginePower = 100000.0f; }, false},
        {"an engine power past full", [](SnapshotMsg& m) { m.own.ship.enginePower = 2.6f; }, false},
        {"a negative engine power", [](SnapshotMsg& m) { m.own.ship.enginePower = -0.1f; }, false},
        {"full thrust", [](SnapshotMsg& m) { m.own.ship.thrust1 = m.own.ship.thrust2 = 20.0f; }, true},
        {"thrust past full", [](SnapshotMsg& m) { m.own.ship.thrust2 = 20.5f; }, false},
        {"full left steer", [](SnapshotMsg& m) { m.own.ship.steerLeft = -60.0f; }, true},
        {"steer past full", [](SnapshotMsg& m) { m.own.ship.steerRight = 61.0f; }, false},
        {"a brake past full", [](SnapshotMsg& m) { m.own.ship.brake = 46.0f; }, false},
        {"a thrust fraction over 1", [](SnapshotMsg& m) { m.own.ship.thrustFraction = 1.5f; }, false},
        {"a velocity of 2 units a step", [](SnapshotMsg& m) { m.own.ship.velocity.z = -2.0f; }, false},
        {"a speed of 5 units a step", [](SnapshotMsg& m) { m.own.ship.speed = 5.0f; }, false},
        {"a position far off any track", [](SnapshotMsg& m) { m.own.ship.position.x = 2.0e5f; }, false},
        {"a heading of 4e8 degrees", [](SnapshotMsg& m) { m.own.ship.heading = 4.0e8f; }, false},
        {"a heading after many turns", [](SnapshotMsg& m) { m.own.ship.heading = -54000.0f; }, true},
        {"a hover height of 1000", [](SnapshotMsg& m) { m.own.ship.hoverHeight = 1000.0f; }, false},
        {"a probe hit far below", [](SnapshotMsg& m) { m.own.hitHeight[2] = -1.0e9f; }, false},
        {"a probe that never hit", [](SnapshotMsg& m) { m.own.hitHeight[2] = kNoHit; }, true},
        {"a fade over 1", [](SnapshotMsg& m) { m.own.fade = 3.0f; }, false},
        {"a negative recovery clock", [](SnapshotMsg& m) { m.own.recoveryMs = -20; }, false},
        {"a lap started before the race", [](SnapshotMsg& m) { m.lapStartMs = -1; }, false},
        {"a gap of -2 ms", [](SnapshotMsg& m) { m.gapAheadMs = -2; }, false},
        {"a finish place past the racers", [](SnapshotMsg& m) { m.finishPlace = kMaxRacers + 1; }, false},
        {"another ship far off any track", [](SnapshotMsg& m) { m.racers[0].position.y = -1.0e6f; }, false},
        {"another ship's place past the racers", [](SnapshotMsg& m) { m.racers[1].place = 200; }, false},
    };
    for (const Case& c : cases) {
        SnapshotMsg m = sampleSnapshot();
        c.set(m);
        const NetBytes bytes = encodeSnapshot(m);
        NetMessage out;
        EXPECT_EQ(decodeMessage(bytes.data(), bytes.size(), out), c.taken) << c.what;
    }
}

// The events' fields too: ids, times and counts no server of ours sends.
TEST(NetProtocol, EventsBeyondTheGamesReachAreRefused) {
    WelcomeMsg welcome;
    welcome.laps = 3;
    welcome.maxPlayers = 8;
    welcome.pilotId = 0;
    LobbyMsg lobby;
    lobby.pilots = {{251, false, false, "ARLO"}};
    RaceStartMsg start;
    start.laps = 2;
    start.racers = {{0, 0, "ARLO"}};
    LapDoneMsg lap{1, 2, -5};
    FinishedMsg fin{1, 2, -1};
    ResultsMsg laps;
    laps.rows = {{1, 0, "ARLO", 79100, 39000, 0, 100, false}};
    ResultsMsg gap;
    gap.rows = {{1, 0, "ARLO", 79100, 39000, -2, 0, true}};
    const std::pair<const char*, NetBytes> cases[] = {
        {"a welcome to pilot 0", encodeWelcome(welcome)},
        {"a lobby pilot past the ids", encodeLobby(lobby)},
        {"a racer flown by pilot 0", encodeRaceStart(start)},
        {"a negative lap time", encodeLapDone(lap)},
        {"a negative race time", encodeFinished(fin)},
        {"100 laps down", encodeResults(laps)},
        {"a gap of -2 ms", encodeResults(gap)},
    };
    for (const auto& [what, bytes] : cases) {
        NetMessage m;
        EXPECT_FALSE(decodeMessage(bytes.data(), bytes.size(), m)) << what;
    }
}

TEST(NetProtocol, HelloVersionIsReadFromAnyVersionsHello) {
    HelloMsg hello;
    hello.version = 7;
    hello.pilot = "ARLO";
    NetBytes bytes = encodeHello(hello);
    bytes.push_back(1);  // a later version may carry more
    EXPECT_EQ(helloVersion(bytes.data(), bytes.size()), 7);
    EXPECT_EQ(helloVersion(bytes.data(), 6), 0);
    const NetBytes other = encodeStartAsk();
    EXPECT_EQ(helloVersion(other.data(), other.size()), 0);
}

TEST(NetProtocol, SnapshotsComeTwentyTimesASecond) {
    int due = 0;
    for (uint32_t step = 1; step <= 500; ++step) due += snapshotDue(step) ? 1 : 0;
    EXPECT_EQ(due, 200);  // 10 s of 20 ms steps
    for (uint32_t step = 1; step < 500; ++step) EXPECT_FALSE(snapshotDue(step) && snapshotDue(step + 1)) << step;
}

TEST(NetProtocol, ControlsTravelAsBytes) {
    ShipControls c;
    c.axis[0] = 1.0f;
    c.axis[1] = 0.5f;
    c.axis[2] = 2.0f;   // held to 1
    c.axis[3] = -1.0f;  // held to 0
    const NetControls n = netFromControls(c, true);
    EXPECT_EQ(n.axis[0], 255);
    EXPECT_EQ(n.axis[1], 128);
    EXPECT_EQ(n.axis[2], 255);
    EXPECT_EQ(n.axis[3], 0);
    EXPECT_TRUE(n.recover);
    EXPECT_FLOAT_EQ(controlsFromNet(n).axis[0], 1.0f);
    EXPECT_NEAR(controlsFromNet(n).axis[1], 128.0 / 255.0, 1e-7);
}

// A heading a hair under a half turn rounds to the half turn: it still reads,
// as the half turn the other way, so the snapshot holding it is not lost.
// Far from the origin a float cannot hold every step of an object's offset:
// every place the writer sends reads back to the very same bytes, and an
// offset a step off either reads as a place of its own or is refused, so no
// two packets mean one snapshot.
TEST(NetProtocol, FarPlacesHaveOnePacketEach) {
    SnapshotMsg far;
    far.hasCombat = true;
    far.anchor = Vec3f{9000.25f, -40.5f, -61000.75f};
    far.mineCount = 1;
    int refused = 0;
    for (int k = 0; k < 200; ++k) {
        far.mines[0] = {1, false, Vec3f{far.anchor.x + 0.0137f * k, far.anchor.y + 0.5f, far.anchor.z - 0.0071f * k}};
        const NetBytes bytes = encodeSnapshot(far);
        NetMessage m;
        ASSERT_TRUE(decodeMessage(bytes.data(), bytes.size(), m)) << k;
        EXPECT_EQ(encodeSnapshot(m.snapshot), bytes) << k;
        // The mine's z offset stands just before the bursts' and racers' counts.
        for (int step : {-1, 1}) {
            NetBytes bumped = bytes;
            const size_t at = bumped.size() - 4;
            const uint16_t z = static_cast<uint16_t>(bumped[at] | bumped[at + 1] << 8) + step;
            bumped[at] = static_cast<uint8_t>(z), bumped[at + 1] = static_cast<uint8_t>(z >> 8);
            NetMessage b;
            if (!decodeMessage(bumped.data(), bumped.size(), b)) {
                ++refused;
                continue;
            }
            EXPECT_EQ(encodeSnapshot(b.snapshot), bumped) << k << " " << step;
        }
    }
    EXPECT_GT(refused, 100);  // at z = -61000 a float steps 8 of the wire's

    // Near the origin every step is a place; the writer sends nothing beyond
    // 15.99 units (32747 steps), and the reader takes nothing beyond either.
    SnapshotMsg near;
    near.hasCombat = true;
    near.mineCount = 1;
    near.mines[0] = {1, false, Vec3f{0, 0, 15.98f}};
    NetBytes bytes = encodeSnapshot(near);
    for (int z : {32747, 32748, -32747, -32748, 32767}) {
        const size_t at = bytes.size() - 4;
        bytes[at] = static_cast<uint8_t>(z), bytes[at + 1] = static_cast<uint8_t>(z >> 8);
        NetMessage m;
        EXPECT_EQ(decodeMessage(bytes.data(), bytes.size(), m), std::abs(z) <= 32747) << z;
    }
}

TEST(NetProtocol, AnglesNextToAHalfTurnReadBack) {
    for (const float heading : {179.97f, 179.999f, 180.0f, -179.97f, 539.99f}) {
        SnapshotMsg s;
        s.racerCount = 1;
        s.racers[0].heading = heading;
        const NetBytes bytes = encodeSnapshot(s);
        NetMessage m;
        ASSERT_TRUE(decodeMessage(bytes.data(), bytes.size(), m)) << heading;
        const double turned = std::remainder(double(m.snapshot.racers[0].heading) - heading, 360.0);
        EXPECT_NEAR(turned, 0.0, 1.0 / 32) << heading;
    }
}

// Combat on the wire: the race's weapons and the pads' seed at the start, the
// fire and mine keys with each step, the own ship's shield and timers in the
// snapshot, the figures in the results; each field held to what a race reaches.
TEST(NetProtocol, CombatTravelsWholeAndWithinWhatARaceReaches) {
    auto decodes = [](const NetBytes& bytes, NetMessage& m) { return decodeMessage(bytes.data(), bytes.size(), m); };
    NetMessage m;

    RaceStartMsg start;
    start.laps = 2;
    start.weapons = kWeaponsMines;
    start.seed = 0xDEADBEEFu;
    start.racers = {{1, 0, "ARLO"}};
    ASSERT_TRUE(decodes(encodeRaceStart(start), m));
    EXPECT_EQ(m.raceStart.weapons, kWeaponsMines);
    EXPECT_EQ(m.raceStart.seed, 0xDEADBEEFu);

    InputMsg input;
    input.count = 3;
    input.controls[0].fire = true;
    input.controls[1].mine = true;  // its axes as the step before's: the keys still travel
    input.controls[2].fire = input.controls[2].mine = true;
    input.controls[2].axis[0] = 7;
    ASSERT_TRUE(decodes(encodeInput(input), m));
    EXPECT_TRUE(m.input.controls[0].fire && !m.input.controls[0].mine);
    EXPECT_TRUE(!m.input.controls[1].fire && m.input.controls[1].mine);
    EXPECT_TRUE(m.input.controls[2].fire && m.input.controls[2].mine);
    const ShipControls pressed = controlsFromNet(m.input.controls[2]);
    EXPECT_EQ(pressed.fire, 1.0f);
    EXPECT_EQ(pressed.mine, 1.0f);
    EXPECT_FALSE(netFromControls(ShipControls(), false).fire);

    SnapshotMsg snap;
    snap.hasCombat = true;
    RacerCombat& c = snap.ownCombat;
    c.energy = 37.5f;
    c.rockets = 9;
    c.mines = 4;
    c.immuneMs = 1980;
    c.wobbleMs = 960;
    c.knockedOutMs = 3000;
    c.flashMs = 390;  // travels in whole steps, rounded up
    c.pickups = 12;
    c.minesDropped = 300;  // the sounds follow changes: the low byte is enough
    ASSERT_TRUE(decodes(encodeSnapshot(snap), m));
    const RacerCombat& got = m.snapshot.ownCombat;
    ASSERT_TRUE(m.snapshot.hasCombat);
    EXPECT_FLOAT_EQ(got.energy, 37.5f);
    EXPECT_EQ(got.rockets, 9);
    EXPECT_EQ(got.mines, 4);
    EXPECT_EQ(got.immuneMs, 1980);
    EXPECT_EQ(got.wobbleMs, 960);
    EXPECT_EQ(got.knockedOutMs, 3000);
    EXPECT_EQ(got.flashMs, 400);
    EXPECT_EQ(got.pickups, 12);
    EXPECT_EQ(got.minesDropped, 300 - 256);

    ResultsMsg results;
    NetResultRow row{1, 0, "A", 1000, 900, 0, 0, true};
    for (int f = 0; f < kNetCombatFigures; ++f) row.combat[f] = static_cast<uint16_t>(f + 1);
    results.rows = {row};
    ASSERT_TRUE(decodes(encodeResults(results), m));
    for (int f = 0; f < kNetCombatFigures; ++f) EXPECT_EQ(m.results.rows[0].combat[f], f + 1);

    // One past each limit: the limit itself taken, one more refused.
    struct Limit {
        const char* what;
        NetBytes bytes;
        size_t at;       // the field's first byte
        int bytesWide;   // 1 or 2
        uint32_t most;
    };
    const size_t combatAt = 35;  // after a snapshot's head, with no own ship
    const size_t figuresAt = 1 + 1 + 1 + 1 + 2 + 3 * 4 + 1 + 1;  // type, count, place, racer, "A", times, laps down, completed
    const Limit limits[] = {
        {"weapons", encodeRaceStart(start), 1 + 4 + 1 + 1 + 1, 1, kWeaponsMines},
        {"energy", encodeSnapshot(snap), combatAt, 2, 10000},
        {"rockets carried", encodeSnapshot(snap), combatAt + 2, 1, kCarryMax},
        {"mines carried", encodeSnapshot(snap), combatAt + 3, 1, kCarryMax},
        {"immunity", encodeSnapshot(snap), combatAt + 4, 1, kKnockOutMs / kStepMs},
        {"knock-out", encodeSnapshot(snap), combatAt + 6, 1, kKnockOutMs / kStepMs},
        {"the flash", encodeSnapshot(snap), combatAt + 7, 1, kKnockOutMs / kStepMs},
        {"a figure in the results", encodeResults(results), figuresAt + 2 * 3, 2, kNetMostCombatFigure},
    };
    for (const Limit& l : limits) {
        for (const uint32_t v : {l.most, l.most + 1}) {
            NetBytes bytes = l.bytes;
            bytes[l.at] = static_cast<uint8_t>(v & 0xFF);
            if (l.bytesWide == 2) bytes[l.at + 1] = static_cast<uint8_t>(v >> 8);
            EXPECT_EQ(decodes(bytes, m), v == l.most) << l.what << " at " << v;
        }
    }
    // The rockets, mines and bursts every ship sees: counts to the fixed
    // arrays' sizes, owners to the racers, each field to what a race makes.
    SnapshotMsg objects;
    objects.hasCombat = true;
    objects.darkPads = (1u << kPadCount) - 1u;
    objects.rocketCount = 1;
    objects.rockets[0] = {7, Vec3f{1, 2, 3}, Vec3f{1.0f - kNetMostRocketStep, 2, 3}};
    objects.mineCount = 1;
    objects.mines[0] = {7, true, Vec3f{4, 5, 6}};
    objects.burstCount = 1;
    objects.bursts[0] = {kBurstWall, kNetMostBurstMs, 5, Vec3f{7, 8, 9}};
    ASSERT_TRUE(decodes(encodeSnapshot(objects), m));
    EXPECT_EQ(m.snapshot.darkPads, (1u << kPadCount) - 1u);
    EXPECT_EQ(m.snapshot.rockets[0].owner, 7);
    EXPECT_NEAR(m.snapshot.rockets[0].before.x, 1.0f - kNetMostRocketStep, 1e-5);
    EXPECT_TRUE(m.snapshot.mines[0].armed);
    EXPECT_EQ(m.snapshot.mines[0].owner, 7);
    EXPECT_EQ(m.snapshot.bursts[0].kind, kBurstWall);
    EXPECT_EQ(m.snapshot.bursts[0].serial, 5u);
    // After the own state and the pads, the point the places are written from (12 bytes), then the objects.
    const size_t padsAt = combatAt + 11, rocketAt = padsAt + 2 + 12 + 1, mineAt = rocketAt + 1 + 12 + 1,
                 burstAt = mineAt + 7 + 1;
    const int mostStep = static_cast<int>(kNetMostRocketStep * 1e5);
    const Limit objectLimits[] = {
        {"dark pads", encodeSnapshot(objects), padsAt, 2, (1u << kPadCount) - 1u},
        {"a rocket's owner", encodeSnapshot(objects), rocketAt, 1, kMaxRacers - 1},
        {"a rocket's step", encodeSnapshot(objects), rocketAt + 7, 2, static_cast<uint32_t>(mostStep)},
        {"a mine's owner", encodeSnapshot(objects), mineAt, 1, 0x80u | (kMaxRacers - 1)},
        {"a burst's kind", encodeSnapshot(objects), burstAt, 1, kBurstWall},
        {"a burst's age", encodeSnapshot(objects), burstAt + 1, 2, kNetMostBurstMs},
    };
    for (const Limit& l : objectLimits) {
        for (const uint32_t v : {l.most, l.most + 1}) {
            NetBytes bytes = l.bytes;
            bytes[l.at] = static_cast<uint8_t>(v & 0xFF);
            if (l.bytesWide == 2) bytes[l.at + 1] = static_cast<uint8_t>(v >> 8);
            EXPECT_EQ(decodes(bytes, m), v == l.most) << l.what << " at " << v;
        }
    }
    // Counts: the fixed arrays' sizes, and one more.
    const std::pair<const char*, int> counts[] = {{"rockets", kRocketSlots}, {"mines", kMineSlots}, {"bursts", kBurstSlots}};
    for (const auto& [what, most] : counts) {
        for (const int n : {most, most + 1}) {
            SnapshotMsg full;
            full.hasCombat = true;
            const std::string kind = what;
            NetBytes bytes = encodeSnapshot(full);
            // Each object of zeros reads, so only the count can refuse it.
            const size_t countAt = padsAt + 2 + 12 + (kind == "rockets" ? 0 : kind == "mines" ? 1 : 2);
            const size_t each = kind == "rockets" ? 13 : kind == "mines" ? 7 : 13;
            bytes[countAt] = static_cast<uint8_t>(n);
            bytes.insert(bytes.begin() + static_cast<long>(countAt) + 1, size_t(n) * each, uint8_t(0));
            EXPECT_EQ(decodes(bytes, m), n == most) << n << " " << what;
        }
    }
    // A fire or mine key for a step the packet does not hold.
    InputMsg one;
    one.count = 1;
    for (const size_t keys : {size_t(1 + 4 + 4 + 1 + 2), size_t(1 + 4 + 4 + 1 + 3)}) {
        NetBytes bytes = encodeInput(one);
        bytes[keys] = 1;
        EXPECT_TRUE(decodes(bytes, m)) << "its one step's key";
        bytes[keys] = 2;
        EXPECT_FALSE(decodes(bytes, m)) << "a key past its steps at " << keys;
    }
}

}  // namespace
