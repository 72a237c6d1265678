// Joining, leaving and bad input around a network race, on 127.0.0.1.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "net/trackstore.h"
#include "session/recordsfile.h"
#include "tests/sim/net_harness.h"

namespace {

using nettest::Harness;

bool allOver(Harness& h) {
    for (auto& c : h.clients)
        if (c->active && !c->client.raceOver()) return false;
    return true;
}

bool saidLine(const Harness& h, const std::string& part) {
    for (const std::string& l : h.lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// A pilot joins while the others wait, the host starts; in the race one
// pilot leaves and another's game vanishes without a word. The race goes on
// and its results list the two who finished.
TEST(NetSession, JoinInTheLobbyLeaveAndVanishInTheRace) {
    Harness h;
    NetServerOptions options;
    options.laps = 1;
    ASSERT_EQ(h.begin(options), "");
    auto& host = h.join("ARLO");
    auto& leaver = h.join("BETH");
    ASSERT_TRUE(h.runUntil([&] { return h.server.pilotCount() == 2 && host.client.state() == NetClientState::Lobby; },
                           3000));
    auto& late = h.join("CASS");
    auto& vanisher = h.join("DREW");
    ASSERT_TRUE(h.runUntil([&] { return late.client.state() == NetClientState::Lobby &&
                                        vanisher.client.state() == NetClientState::Lobby; }, 3000));
    EXPECT_EQ(late.client.lobby().pilots.size(), 4u);
    EXPECT_TRUE(host.client.isHost());
    EXPECT_FALSE(late.client.isHost());
    late.client.askStart();  // only the host may start
    h.runUntil([] { return false; }, 500);
    EXPECT_EQ(h.server.phase(), ServerPhase::Lobby);
    host.client.askStart();
    ASSERT_TRUE(h.runUntil([&] { return h.server.phase() == ServerPhase::Racing; }, 3000));
    ASSERT_EQ(h.server.race().racerCount, 4);

    h.runUntil([] { return false; }, 15000);
    leaver.client.leave();
    leaver.active = false;
    ASSERT_TRUE(h.runUntil([&] { return h.server.race().racerCount == 3; }, 2000)) << "the leaver's ship stayed";
    h.runUntil([] { return false; }, 5000);
    vanisher.active = false;  // its game stops: no more packets, no goodbye
    const int64_t vanishedAt = h.now;
    ASSERT_TRUE(h.runUntil([&] { return h.server.race().racerCount == 2; }, 6000))
        << "a silent client was not dropped";
    EXPECT_LE(h.now - vanishedAt, 5100);
    EXPECT_TRUE(saidLine(h, "BETH left"));
    EXPECT_TRUE(saidLine(h, "DREW vanished"));

    ASSERT_TRUE(h.runUntil([&] { return allOver(h); }, 120000)) << "the race did not end";
    const ResultsMsg& results = h.server.lastResults();
    ASSERT_EQ(results.rows.size(), 2u);
    for (const NetResultRow& row : results.rows) {
        EXPECT_TRUE(row.completed) << row.name;
        EXPECT_TRUE(row.name == "ARLO" || row.name == "CASS") << row.name;
    }
    EXPECT_EQ(host.client.results().rows.size(), 2u);
    EXPECT_EQ(late.client.results().rows.size(), 2u);
    // The results show, then everyone is back in the lobby for the next race.
    ASSERT_TRUE(h.runUntil([&] { return host.client.state() == NetClientState::Lobby; }, kResultsShownMs + 2000));
    EXPECT_EQ(h.server.phase(), ServerPhase::Lobby);
}

// Junk from a socket of its own, 10,000 datagrams over a race: the server
// runs on and the race ends as the same race without them.
TEST(NetSession, RandomDatagramsChangeNothing) {
    auto race = [](bool junk) {
        Harness h;
        NetServerOptions options;
        options.laps = 1;
        options.autostart = 2;
        EXPECT_EQ(h.begin(options), "");
        h.join("ARLO");
        h.join("BETH");
        const int s = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(h.server.port());
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::mt19937 random(7);
        int sent = 0;
        std::vector<uint8_t> bytes;
        h.runUntil(
            [&] {
                // Once every 4 ms from the first step: about 45 s of race takes 10,000.
                if (junk && h.server.phase() == ServerPhase::Racing && h.now % 4 == 0 && sent < 10000) {
                    bytes.resize(1 + random() % 600);
                    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
                    // Some look like ENet's own header, to reach further in.
                    if (sent % 3 == 0 && bytes.size() > 4) bytes[0] = bytes[1] = 0;
                    sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
                    sent += 1;
                }
                return allOver(h);
            },
            150000);
        close(s);
        if (junk) {
            EXPECT_EQ(sent, 10000);
        }
        return h.server.lastResults();
    };
    const ResultsMsg clean = race(false);
    const ResultsMsg junked = race(true);
    ASSERT_EQ(clean.rows.size(), 2u);
    ASSERT_EQ(junked.rows.size(), clean.rows.size());
    for (size_t i = 0; i < clean.rows.size(); ++i) {
        EXPECT_EQ(junked.rows[i].name, clean.rows[i].name);
        EXPECT_EQ(junked.rows[i].totalMs, clean.rows[i].totalMs);
        EXPECT_EQ(junked.rows[i].bestLapMs, clean.rows[i].bestLapMs);
    }
}

// Refusals say why in one line on each side: another protocol version, a full server.
TEST(NetSession, RefusalsSayWhyOnBothSides) {
    Harness h;
    NetServerOptions options;
    options.maxPlayers = 1;
    ASSERT_EQ(h.begin(options), "");
    NetClientOptions future;
    future.protocolVersion = kNetProtocolVersion + 1;
    auto& other = h.join("ARLO", 0, future);
    ASSERT_TRUE(h.runUntil([&] { return other.client.state() == NetClientState::Refused; }, 3000));
    // Whole lines: a lone digit would also be found in the address or the port.
    const std::string mine = std::to_string(kNetProtocolVersion), theirs = std::to_string(kNetProtocolVersion + 1);
    EXPECT_EQ(other.client.problem(), "the server at 127.0.0.1:" + std::to_string(h.server.port()) +
                                          " speaks network version " + mine + ", this game speaks " + theirs);
    ASSERT_EQ(h.lines.size(), 1u);
    EXPECT_EQ(h.lines[0], "a client speaking network version " + theirs + " was refused: this server speaks " + mine);

    auto& first = h.join("BETH");
    ASSERT_TRUE(h.runUntil([&] { return first.client.state() == NetClientState::Lobby; }, 3000));
    auto& second = h.join("CASS");
    ASSERT_TRUE(h.runUntil([&] { return second.client.state() == NetClientState::Refused; }, 3000));
    EXPECT_NE(second.client.problem().find("full"), std::string::npos) << second.client.problem();
    EXPECT_TRUE(saidLine(h, "full"));
}

// Names follow the menu's rule; a second pilot of one name gets a number.
TEST(NetSession, PilotNamesAreTheMenusAndUnique) {
    Harness h;
    NetServerOptions options;
    options.maxPerAddress = 8;  // six pilots from one address
    ASSERT_EQ(h.begin(options), "");
    auto& a = h.join("tess ryn");
    auto& b = h.join("TESS RYN");
    auto& bad = h.join("%%%");
    // Blanks at the ends are not part of a name: these two would look alike.
    auto& c = h.join("ARLO");
    auto& d = h.join(" ARLO ");
    auto& blank = h.join("   ");
    ASSERT_TRUE(h.runUntil([&] { return b.client.state() == NetClientState::Lobby &&
                                        bad.client.state() == NetClientState::Refused &&
                                        blank.client.state() == NetClientState::Refused; }, 3000));
    ASSERT_TRUE(h.runUntil([&] { return a.client.state() == NetClientState::Lobby && c.client.state() == NetClientState::Lobby &&
                                        d.client.state() == NetClientState::Lobby; }, 1000));
    std::vector<std::string> names{a.client.welcome().pilot, b.client.welcome().pilot};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names[0], "TESS RYN");
    EXPECT_EQ(names[1], "TESS RYN 2");
    std::vector<std::string> arlos{c.client.welcome().pilot, d.client.welcome().pilot};
    std::sort(arlos.begin(), arlos.end());
    EXPECT_EQ(arlos[0], "ARLO");
    EXPECT_EQ(arlos[1], "ARLO 2");
}

// A client that keeps sending what does not read is let go; a few bad packets are only counted.
TEST(NetSession, AClientThatKeepsSendingJunkIsDisconnected) {
    Harness h;
    ASSERT_EQ(h.begin(NetServerOptions()), "");
    NetHost raw;
    std::string problem;
    ASSERT_TRUE(raw.connect("127.0.0.1", h.server.port(), problem)) << problem;
    bool connected = false, dropped = false;
    int sent = 0;
    h.runUntil(
        [&] {
            NetEvent e;
            while (raw.service(e)) {
                connected = connected || e.kind == NetEvent::Connected;
                dropped = dropped || e.kind == NetEvent::Disconnected;
            }
            if (connected && !dropped && sent < 100 && h.now % 5 == 0) {
                raw.send(raw.serverPeer(), kChannelEvents, true, {0xEE, 1, 2, 3});
                sent += 1;
            }
            raw.flush();
            return h.server.pilotCount() == 0 && sent > 0;
        },
        5000);
    EXPECT_GT(h.server.malformedCount(), static_cast<uint64_t>(kMostMalformedPerClient));
    EXPECT_LE(sent, kMostMalformedPerClient + 10);
    EXPECT_EQ(h.server.pilotCount(), 0);
    EXPECT_TRUE(saidLine(h, "do not read"));
}

// A server that goes without a word: the racing client says so in one line, within 5 s.
TEST(NetSession, AServerThatVanishesIsNoticed) {
    Harness h;
    NetServerOptions options;
    options.autostart = 1;
    ASSERT_EQ(h.begin(options), "");
    auto& c = h.join("ARLO");
    ASSERT_TRUE(h.runUntil([&] { return c.client.state() == NetClientState::Racing; }, 3000));
    h.runUntil([] { return false; }, 4000);
    h.server.stop(false);
    const int64_t goneAt = h.now;
    ASSERT_TRUE(h.runUntil([&] { return c.client.state() == NetClientState::Lost; }, 6000));
    EXPECT_LE(h.now - goneAt, 5100);
    EXPECT_NE(c.client.problem().find("is gone"), std::string::npos) << c.client.problem();
}

// A server that goes without a word while its pilots wait in the lobby: they notice within 5 s too.
TEST(NetSession, AServerThatVanishesIsNoticedInTheLobby) {
    Harness h;
    ASSERT_EQ(h.begin(NetServerOptions()), "");
    auto& c = h.join("ARLO");
    ASSERT_TRUE(h.runUntil([&] { return c.client.state() == NetClientState::Lobby; }, 3000));
    // Long past anything the join said: the lobby's own word keeps it in.
    h.runUntil([] { return false; }, 12000);
    ASSERT_EQ(c.client.state(), NetClientState::Lobby) << c.client.problem();
    h.server.stop(false);
    const int64_t goneAt = h.now;
    ASSERT_TRUE(h.runUntil([&] { return c.client.state() == NetClientState::Lost; }, 9000));
    EXPECT_LE(h.now - goneAt, 5100);
    EXPECT_NE(c.client.problem().find("is gone"), std::string::npos) << c.client.problem();
}

// A game the server dropped for its silence is told why, and says so.
TEST(NetSession, AGameTheServerDroppedSaysWhy) {
    Harness h;
    ASSERT_EQ(h.begin(NetServerOptions()), "");
    auto& c = h.join("ARLO");
    ASSERT_TRUE(h.runUntil([&] { return c.client.state() == NetClientState::Lobby; }, 3000));
    c.active = false;  // a game that stops talking, as one stalled would
    ASSERT_TRUE(h.runUntil([&] { return h.server.pilotCount() == 0; }, 7000));
    EXPECT_TRUE(saidLine(h, "ARLO vanished"));
    c.active = true;
    ASSERT_TRUE(h.runUntil([&] { return c.client.state() == NetClientState::Lost; }, 1000));
    EXPECT_EQ(c.client.problem(), "the server dropped this game (nothing came from it for 5 s)");
}

// A game without the server's track gets it, keeps it under a name of its
// own, and leaves the player's own tracks as they were.
TEST(NetSession, AMissingTrackIsSentAndKeptApart) {
    Harness h;
    NetServerOptions options;
    options.trackPath = trackFilePath(2);
    ASSERT_EQ(h.begin(options), "");
    std::string serverTrack;
    ASSERT_TRUE(readTrackFileBytes(trackFilePath(2), serverTrack));
    // Another game folder, whose track 0 is a track of the player's own.
    const std::filesystem::path game = std::filesystem::current_path();
    const std::filesystem::path other = std::filesystem::temp_directory_path() / ("skarn-net-" + std::to_string(getpid()));
    std::filesystem::remove_all(other);
    std::filesystem::create_directories(other / "data" / "tracks");
    std::filesystem::copy_file(game / "data" / "tracks" / "1.trk", other / "data" / "tracks" / "0.trk");
    ASSERT_EQ(chdir(other.c_str()), 0);
    auto& c = h.join("ARLO");
    const bool joined = h.runUntil([&] { return c.client.state() == NetClientState::Lobby; }, 5000);
    const std::string path = c.client.trackPath();
    std::string kept, own, original;
    readTrackFileBytes(path, kept);
    readTrackFileBytes("data\\tracks\\0.trk", own);
    ASSERT_EQ(chdir(game.c_str()), 0);
    readTrackFileBytes(trackFilePath(1), original);
    std::filesystem::remove_all(other);
    ASSERT_TRUE(joined) << "state " << static_cast<int>(c.client.state()) << ": " << c.client.problem();
    EXPECT_EQ(path, receivedTrackPath(trackHash(serverTrack)));
    EXPECT_EQ(path.rfind("data\\tracks\\net-", 0), 0u) << path;
    EXPECT_TRUE(kept == serverTrack);
    EXPECT_TRUE(own == original) << "the player's track was written over";
}

// A pilot whose game must fetch the track, counted by --autostart before the
// track is in: it still races, and sees the results.
TEST(NetSession, APilotFetchingTheTrackStillRaces) {
    Harness h;
    NetServerOptions options;
    options.trackPath = trackFilePath(2);
    options.laps = 1;
    options.autostart = 1;
    ASSERT_EQ(h.begin(options), "");
    const std::filesystem::path game = std::filesystem::current_path();
    const std::filesystem::path other = std::filesystem::temp_directory_path() / ("skarn-netfetch-" + std::to_string(getpid()));
    std::filesystem::remove_all(other);
    std::filesystem::create_directories(other / "data" / "tracks");
    ASSERT_EQ(chdir(other.c_str()), 0);
    auto& c = h.join("ARLO");
    bool fetched = false;
    const bool over = h.runUntil(
        [&] {
            fetched = fetched || c.client.state() == NetClientState::FetchingTrack;
            return c.client.raceOver();
        },
        120000);
    ASSERT_EQ(chdir(game.c_str()), 0);
    std::filesystem::remove_all(other);
    EXPECT_TRUE(fetched);
    ASSERT_TRUE(over) << h.describe();
    ASSERT_EQ(c.client.results().rows.size(), 1u);
    EXPECT_TRUE(c.client.results().rows[0].completed);
    EXPECT_EQ(c.client.ownLapTimes().size(), 1u);
}

// The race's time limit: after the first finish, or a long time a lap when nobody finishes.
TEST(NetRaceTimeLimit, EndsAMinuteAfterTheFirstFinishOrThreeMinutesALap) {
    struct Case {
        int laps;
        int32_t firstFinish;
        int32_t limit;
    } cases[] = {
        {1, -1, 3000 + 180000},
        {3, -1, 3000 + 540000},
        {3, 100000, 160000},
        {1, 170000, 183000},  // the laps' limit still holds after a late finish
        {0, -1, 183000},
    };
    for (const Case& c : cases) EXPECT_EQ(raceTimeLimitMs(c.laps, c.firstFinish), c.limit) << c.laps << " " << c.firstFinish;
}

// A pilot that never moves cannot keep the server in its race: time runs out,
// it is ranked where it stands, and the results come to everyone.
TEST(NetRaceTimeLimit, APilotWhoNeverMovesIsRankedAtTheLimit) {
    Harness h;
    NetServerOptions options;
    options.laps = 1;
    options.autostart = 1;
    ASSERT_EQ(h.begin(options), "");
    auto& c = h.join("ARLO");
    c.idle = true;
    ASSERT_TRUE(h.runUntil([&] { return h.server.phase() == ServerPhase::Racing; }, 5000));
    const uint32_t start = h.server.raceStartStep();
    ASSERT_TRUE(h.runUntil([&] { return c.client.raceOver(); }, 200000)) << h.describe();
    const int64_t ranAt = static_cast<int64_t>(h.server.step() - start) * kStepMs;
    EXPECT_NEAR(static_cast<double>(ranAt), 183000.0, 1000.0);
    ASSERT_EQ(h.server.racesFinished(), 1);
    ASSERT_EQ(c.client.results().rows.size(), 1u);
    EXPECT_FALSE(c.client.results().rows[0].completed);
    EXPECT_TRUE(saidLine(h, "time is up"));
}

}  // namespace

namespace {

// Something that takes the connection and never answers the hello is given up on in one line.
TEST(NetSession, NoWelcomeIsGivenUpOn) {
    std::string problem = flight::enterRaceWithoutWindow(GAME_DIR);
    ASSERT_EQ(problem, "");
    NetHost silent;
    ASSERT_TRUE(silent.listen("127.0.0.1", 0, 2, problem)) << problem;
    NetClient client;
    int64_t now = 1000;
    ASSERT_TRUE(client.connect("127.0.0.1:" + std::to_string(silent.port()), "ARLO", now, problem)) << problem;
    const NetPilot none;
    for (int i = 0; i < 20000 && client.state() != NetClientState::Lost; ++i) {
        now += 1;
        NetEvent e;
        while (silent.service(e)) {
        }
        silent.flush();
        client.poll(now, none);
    }
    ASSERT_EQ(client.state(), NetClientState::Lost);
    EXPECT_NE(client.problem().find("no welcome"), std::string::npos) << client.problem();
}

}  // namespace

#include <chrono>
#include <thread>

namespace {

// Joining goes through loss too. ENet resends what was lost on the real
// clock, so this one runs on it: three pilots join through 100 ms each way
// and a fifth of the datagrams lost (mostly in a second or two; ENet backs
// off, so now and then in ten).
TEST(NetSession, JoiningThroughLossOnTheRealClock) {
    Harness h;
    ASSERT_EQ(h.begin(NetServerOptions()), "");
    nettest::LossyRelay relay;
    nettest::RelayRules rules;
    rules.loss = 0.2;
    ASSERT_TRUE(relay.open(h.server.port(), rules, 5));
    h.relay = &relay;
    const auto start = std::chrono::steady_clock::now();
    auto realNow = [&] {
        return 1000 + std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                          .count();
    };
    for (const char* name : {"ARLO", "BETH", "CASS"}) h.join(name, relay.port());
    bool joined = false;
    while (!joined && realNow() < 31000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        h.now = realNow() - 1;
        h.tick();
        joined = true;
        for (auto& c : h.clients) joined = joined && c->client.state() == NetClientState::Lobby;
    }
    ASSERT_TRUE(joined) << h.describe();
    EXPECT_GT(relay.lost(), 0);
    EXPECT_EQ(h.server.pilotCount(), 3);
}

}  // namespace
