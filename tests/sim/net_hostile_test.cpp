// Hostile peers on 127.0.0.1: a server that lies to a game, and clients that
// try to wear a server down. Each ends in a refusal or a drop, the side under
// attack goes on, and a real pilot still joins within 5 s.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <sstream>

#include "net/trackstore.h"
#include "session/recordsfile.h"
#include "tests/sim/net_harness.h"

namespace {

using nettest::Harness;
namespace fs = std::filesystem;

constexpr int64_t kJoinWithinMs = 5000;

bool said(const Harness& h, const std::string& part) {
    for (const std::string& l : h.lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// A real pilot joins the harness's server and reaches its lobby in time.
::testing::AssertionResult pilotJoins(Harness& h, const std::string& name) {
    auto& c = h.join(name);
    if (h.runUntil([&] { return c.client.state() == NetClientState::Lobby; }, kJoinWithinMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " did not join within 5 s; " << h.describe();
}

// A raw connection that speaks only what each case makes it say.
struct RawPeer {
    NetHost host;
    bool connected = false;
    bool connect(uint16_t port) {
        std::string problem;
        return host.connect("127.0.0.1", port, problem);
    }
    void service() {
        NetEvent e;
        while (host.service(e))
            if (e.kind == NetEvent::Connected) connected = true;
        host.flush();
    }
    void send(const NetBytes& bytes) { host.send(host.serverPeer(), kChannelEvents, true, bytes); }
};

class HostileClients : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(h.begin(NetServerOptions()), ""); }
    Harness h;
};

TEST_F(HostileClients, AskingTheTrackAHundredTimesIsDisconnected) {
    RawPeer asker;
    ASSERT_TRUE(asker.connect(h.server.port()));
    ASSERT_TRUE(h.runUntil([&] {
        asker.service();
        return asker.connected;
    }, 2000));
    HelloMsg hello;
    hello.pilot = "GREED";
    asker.send(encodeHello(hello));
    for (int i = 0; i < 100; ++i) asker.send(encodeTrackAsk());
    asker.host.flush();
    // It never acknowledges again: every copy would stay queued for it.
    ASSERT_TRUE(h.runUntil([&] { return said(h, "asked for the track more than 3 times: disconnected"); }, 3000))
        << h.describe();
    EXPECT_EQ(h.server.pilotCount(), 0);
    EXPECT_LT(h.server.host().bytesSent(), 4u * kMostTrackBytes);
    EXPECT_TRUE(pilotJoins(h, "ARLO"));
}

TEST_F(HostileClients, AConnectionWithoutAHelloIsDroppedWhateverItSends) {
    RawPeer mute;
    ASSERT_TRUE(mute.connect(h.server.port()));
    ASSERT_TRUE(h.runUntil([&] {
        mute.service();
        return mute.connected && h.server.pilotCount() == 1;
    }, 2000));
    const int64_t openedAt = h.now;
    int64_t aliveAt = h.now;
    ASSERT_TRUE(h.runUntil([&] {
        mute.service();
        if (h.now - aliveAt >= 500) {  // "still here", as often as a waiting game says it
            mute.host.send(mute.host.serverPeer(), kChannelStream, false, encodeAlive());
            aliveAt = h.now;
        }
        return h.server.pilotCount() == 0;
    }, 8000)) << h.describe();
    EXPECT_GE(h.now - openedAt, kHelloWaitMs - 50);
    EXPECT_TRUE(said(h, "said no hello within 5 s: dropped")) << h.describe();
    EXPECT_TRUE(pilotJoins(h, "ARLO"));
}

TEST_F(HostileClients, FiftyHalfOpenConnectsLeaveRoomForAPilot) {
    std::vector<std::unique_ptr<RawPeer>> burst;
    for (int i = 0; i < 50; ++i) {
        burst.push_back(std::make_unique<RawPeer>());
        ASSERT_TRUE(burst.back()->connect(h.server.port()));
        burst.back()->host.flush();  // the connect goes out; its answer is never read
    }
    h.runUntil([] { return false; }, 20);
    EXPECT_TRUE(pilotJoins(h, "ARLO"));
    h.runUntil([] { return false; }, kHalfOpenMs + 100);
    EXPECT_TRUE(said(h, "left half-open given up")) << h.describe();
    EXPECT_EQ(h.server.pilotCount(), 1);
}

TEST(HostileClientsPerAddress, OneAddressGetsItsShareOfPlaces) {
    Harness h;
    NetServerOptions options;
    options.maxPerAddress = 2;
    ASSERT_EQ(h.begin(options), "");
    EXPECT_TRUE(pilotJoins(h, "ARLO"));
    EXPECT_TRUE(pilotJoins(h, "BETH"));
    auto& third = h.join("CASS");
    ASSERT_TRUE(h.runUntil([&] { return third.client.state() == NetClientState::Refused; }, 3000)) << h.describe();
    EXPECT_NE(third.client.problem().find("takes no more pilots from this address"), std::string::npos)
        << third.client.problem();
    EXPECT_TRUE(said(h, "was turned away: 2 pilots already join from that address")) << h.describe();
    int welcomed = 0;
    for (const ServerPilot& p : h.server.pilots()) welcomed += p.welcomed ? 1 : 0;
    EXPECT_EQ(welcomed, 2);
}

// A server of lies: it welcomes the game to a track of its choosing, sends
// those bytes when asked, and whatever else the case makes it send.
struct LyingServer {
    NetHost host;
    int peer = -1;
    NetBytes trackData;  // the whole TrackData message, as it chooses to write it
    TrackHash named = {};
    bool open() {
        std::string problem;
        return host.listen("127.0.0.1", 0, 4, problem);
    }
    void poll() {
        NetEvent e;
        while (host.service(e)) {
            if (e.kind == NetEvent::Connected) peer = e.peer;
            if (e.kind != NetEvent::Received) continue;
            NetMessage m;
            if (!decodeMessage(e.bytes.data(), e.bytes.size(), m)) continue;
            if (m.type == NetMessageType::Hello) {
                WelcomeMsg w;
                w.pilotId = 1;
                w.trackHash = named;
                w.trackName = "LIES";
                w.laps = 1;
                w.maxPlayers = 2;
                w.pilot = "ARLO";
                host.send(peer, kChannelEvents, true, encodeWelcome(w));
            } else if (m.type == NetMessageType::TrackAsk) {
                host.send(peer, kChannelEvents, true, trackData);
            }
        }
        host.flush();
    }
    void sendTrack(const std::string& bytes) {
        named = trackHash(bytes);
        TrackDataMsg data;
        data.hash = named;
        data.bytes = bytes;
        trackData = encodeTrackData(data);
    }
};

// The game under attack runs in a folder of its own holding the server's track 0.
class HostileServers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(h.begin(NetServerOptions()), "");
        ASSERT_TRUE(readTrackFileBytes(kTrackFilePath, track));
        ASSERT_NE(getcwd(gameDir, sizeof gameDir), nullptr);
        folder = fs::temp_directory_path() / ("skarn-hostile-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "data" / "tracks");
        fs::copy_file(fs::path(gameDir) / "data" / "tracks" / "0.trk", folder / "data" / "tracks" / "0.trk");
        ASSERT_EQ(chdir(folder.c_str()), 0);
        ASSERT_TRUE(liar.open());
    }
    void TearDown() override {
        EXPECT_EQ(chdir(gameDir), 0);
        fs::remove_all(folder);
    }
    // The game joins the liar until it gives up, within bounds.
    void joinTheLiar(NetClient& game, int64_t mostMs = 40000) {
        std::string problem;
        NetClientOptions o;
        o.loadTrack = false;
        ASSERT_TRUE(game.connect("127.0.0.1:" + std::to_string(liar.host.port()), "ARLO", h.now, problem, o));
        const NetPilot none;
        for (int64_t t = 0; t < mostMs && game.state() != NetClientState::Lost; ++t) {
            liar.poll();
            h.now += 1;
            game.poll(h.now, none);
        }
    }
    std::vector<std::string> keptTracks() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder / "data" / "tracks"))
            if (entry.path().filename() != "0.trk") names.push_back(entry.path().filename().string());
        return names;
    }
    // The track's text with one more object in segment 0, naming model.
    std::string trackNaming(const std::string& model) const {
        std::vector<std::string> lines;
        std::istringstream in(track);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        const size_t count = 6;  // segment 0's object count, after the counts, the start and its point
        lines[count] = std::to_string(std::stoi(lines[count]) + 1) + "\r";
        const std::vector<std::string> object = {"0\r", "0\r", "0\r", "1\r", model + "\r"};
        lines.insert(lines.begin() + count + 1, object.begin(), object.end());
        std::string out;
        for (const std::string& l : lines) out += l + "\n";
        return out;
    }
    Harness h;
    LyingServer liar;
    std::string track;
    char gameDir[4096] = {};
    fs::path folder;
};

TEST_F(HostileServers, ATrackThatDoesNotLoadIsRefusedAndNotKept) {
    std::mt19937 random(7);
    std::string junk(100000, '\0');
    for (char& c : junk) c = static_cast<char>(random());
    struct Case {
        const char* what;
        std::string bytes;
        const char* line;  // the part of the game's line that says why
    };
    const Case cases[] = {
        {"a model by an absolute path", trackNaming(std::string(gameDir) + "/data/tracks/seg1.obj"),
         "does not load as a track"},
        {"a model through \"..\"", trackNaming("data\\..\\data\\tracks\\seg1.obj"), "does not load as a track"},
        {"junk as a track", junk, "does not load as a track"},
    };
    for (const Case& c : cases) {
        liar.sendTrack(c.bytes);
        NetClient game;
        joinTheLiar(game);
        EXPECT_EQ(game.state(), NetClientState::Lost) << c.what;
        EXPECT_NE(game.problem().find(c.line), std::string::npos) << c.what << ": " << game.problem();
        EXPECT_TRUE(keptTracks().empty()) << c.what << " was kept";
        // The game goes on: a real server takes it at once.
        EXPECT_TRUE(pilotJoins(h, std::string("ARLO") + static_cast<char>('A' + (&c - cases))));
    }
}

TEST_F(HostileServers, ATrackPastTheLimitIsNeverTaken) {
    liar.sendTrack(track + "\r\n");  // a track the game lacks
    // The header claims more bytes than any track may have, and they follow.
    liar.trackData.resize(1 + kTrackHashBytes);
    const uint32_t size = kMostTrackBytes + 4096;
    for (int k = 0; k < 4; ++k) liar.trackData.push_back(static_cast<uint8_t>(size >> (8 * k)));
    liar.trackData.resize(liar.trackData.size() + size, 'x');
    NetClient game;
    joinTheLiar(game);
    EXPECT_EQ(game.state(), NetClientState::Lost) << game.problem();
    EXPECT_TRUE(keptTracks().empty());
    EXPECT_TRUE(pilotJoins(h, "ARLO"));
}

TEST_F(HostileServers, ASnapshotBeyondTheGamesReachIsRefusedAndCounted) {
    liar.named = trackHash(track);  // a track the game has: it waits in the lobby
    NetClient game;
    std::string problem;
    NetClientOptions o;
    o.loadTrack = false;
    ASSERT_TRUE(game.connect("127.0.0.1:" + std::to_string(liar.host.port()), "ARLO", h.now, problem, o));
    const NetPilot none;
    auto run = [&](int64_t ms, const std::function<bool()>& done) {
        for (int64_t t = 0; t < ms; ++t) {
            liar.poll();
            h.now += 1;
            game.poll(h.now, none);
            if (done()) return true;
        }
        return false;
    };
    ASSERT_TRUE(run(3000, [&] { return game.state() == NetClientState::Lobby; })) << game.problem();
    RaceStartMsg start;
    start.startStep = 100;
    start.laps = 1;
    start.yourRacer = 0;
    start.racers = {{1, 0, "ARLO"}};
    liar.host.send(liar.peer, kChannelEvents, true, encodeRaceStart(start));
    ASSERT_TRUE(run(3000, [&] { return game.state() == NetClientState::Racing; }));
    SnapshotMsg snap;
    snap.step = 500;
    snap.yourRacer = 0;
    snap.hasOwn = true;
    snap.own.ship.enginePower = 100000.0f;  // the flames would draw half a million sprites a trail
    snap.racerCount = 1;
    snap.racers[0].place = 1;
    liar.host.send(liar.peer, kChannelStream, false, encodeSnapshot(snap));
    ASSERT_TRUE(run(2000, [&] { return game.malformedCount() == 1; }));
    EXPECT_EQ(game.predictedStep(), 0u) << "the game took the ship";
    EXPECT_EQ(game.state(), NetClientState::Racing);
    // One that keeps lying is left, in one line.
    for (int i = 0; i < 30; ++i) {
        snap.step += 3;
        liar.host.send(liar.peer, kChannelEvents, true, encodeSnapshot(snap));
    }
    ASSERT_TRUE(run(3000, [&] { return game.state() == NetClientState::Lost; }));
    EXPECT_NE(game.problem().find("keeps sending packets that do not read"), std::string::npos) << game.problem();
    EXPECT_TRUE(pilotJoins(h, "BETH"));
}

}  // namespace
