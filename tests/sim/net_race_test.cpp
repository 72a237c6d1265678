// Races over the network, server and clients in one process on 127.0.0.1.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "race/view.h"
#include "tests/sim/net_harness.h"

namespace {

using nettest::Harness;

void expectSameResults(const ResultsMsg& server, const ResultsMsg& client, const std::string& who) {
    ASSERT_EQ(server.rows.size(), client.rows.size()) << who;
    for (size_t i = 0; i < server.rows.size(); ++i) {
        const NetResultRow& a = server.rows[i];
        const NetResultRow& b = client.rows[i];
        EXPECT_EQ(a.place, b.place) << who << " row " << i;
        EXPECT_EQ(a.racer, b.racer) << who << " row " << i;
        EXPECT_EQ(a.name, b.name) << who << " row " << i;
        EXPECT_EQ(a.totalMs, b.totalMs) << who << " row " << i;
        EXPECT_EQ(a.bestLapMs, b.bestLapMs) << who << " row " << i;
        EXPECT_EQ(a.completed, b.completed) << who << " row " << i;
        for (int f = 0; f < kNetCombatFigures; ++f) EXPECT_EQ(a.combat[f], b.combat[f]) << who << " row " << i << " figure " << f;
    }
}

// Every file under the game folder with its size and time: a race that writes nothing leaves it as it was.
std::set<std::string> folderState() {
    std::set<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(".")) {
        if (!e.is_regular_file()) continue;
        files.insert(e.path().string() + " " + std::to_string(e.file_size()) + " " +
                     std::to_string(e.last_write_time().time_since_epoch().count()));
    }
    return files;
}

class NetRace : public ::testing::TestWithParam<int> {};

TEST_P(NetRace, EveryClientsResultsAreTheServers) {
    const int pilots = GetParam();
    Harness h;
    NetServerOptions options;
    options.laps = 2;
    options.autostart = pilots;
    ASSERT_EQ(h.begin(options), "");
    const char* names[] = {"ARLO", "BETH", "CASS", "DREW"};
    // The clients play from a game folder of their own, which other tests leave alone.
    const std::filesystem::path game = std::filesystem::current_path();
    const std::filesystem::path own = std::filesystem::temp_directory_path() / ("skarn-netrace-" + std::to_string(getpid()));
    std::filesystem::remove_all(own);
    std::filesystem::create_directories(own / "data" / "tracks");
    std::filesystem::copy_file(game / "data" / "tracks" / "0.trk", own / "data" / "tracks" / "0.trk");
    std::filesystem::copy_file(game / "configVars.dat", own / "configVars.dat");
    ASSERT_EQ(chdir(own.c_str()), 0);
    struct Back {
        std::filesystem::path game, own;
        ~Back() {
            if (chdir(game.c_str()) != 0) std::perror("chdir");
            std::filesystem::remove_all(own);
        }
    } back{game, own};
    for (int i = 0; i < pilots; ++i) h.join(names[i]);
    const std::set<std::string> before = folderState();
    ASSERT_TRUE(h.runUntil([&] { return h.server.phase() == ServerPhase::Racing; }, 5000))
        << "the race never started";
    ASSERT_TRUE(h.runUntil(
        [&] {
            for (auto& c : h.clients)
                if (!c->client.raceOver()) return false;
            return true;
        },
        200000))
        << "not every client saw the results";
    ASSERT_EQ(h.server.racesFinished(), 1);
    const ResultsMsg& results = h.server.lastResults();
    ASSERT_EQ(static_cast<int>(results.rows.size()), pilots);
    for (const NetResultRow& row : results.rows) EXPECT_TRUE(row.completed) << row.name;
    for (auto& c : h.clients) {
        expectSameResults(results, c->client.results(), c->name);
        EXPECT_EQ(c->client.ownLapTimes().size(), 2u) << c->name;
    }
    // No records, no choices, nothing: the game folder is as it was.
    EXPECT_EQ(folderState(), before);
}

// Rivals run on the server, in their liveries, and are on the results table.
TEST(NetRaceRivals, RivalsRaceOnTheServer) {
    Harness h;
    NetServerOptions options;
    options.laps = 1;
    options.rivals = 2;
    options.autostart = 1;
    ASSERT_EQ(h.begin(options), "");
    auto& c = h.join("ARLO");
    ASSERT_TRUE(h.runUntil([&] { return c.client.state() == NetClientState::Racing; }, 5000));
    ASSERT_EQ(h.server.race().racerCount, 3);
    h.runUntil([] { return false; }, 1000);
    RaceView view;
    c.client.makeView(view, h.now);
    ASSERT_EQ(view.shipCount, 3);
    EXPECT_EQ(view.livery[c.client.ownRacer()], 0);
    for (int i = 0; i < 3; ++i)
        if (i != c.client.ownRacer()) {
            EXPECT_GE(view.livery[i], 1) << i;
        }
    ASSERT_TRUE(h.runUntil([&] { return c.client.raceOver(); }, 120000));
    const ResultsMsg& results = c.client.results();
    ASSERT_EQ(results.rows.size(), 3u);
    int rivals = 0;
    for (const NetResultRow& row : results.rows)
        for (const char* name : kRivalNames) rivals += row.name == name ? 1 : 0;
    EXPECT_EQ(rivals, 2);
}

INSTANTIATE_TEST_SUITE_P(Pilots, NetRace, ::testing::Values(2, 4));

}  // namespace

namespace {

// 5% loss and 100 ms each way, some datagrams overtaking others: the race
// still runs to its end, and a client's own ship, predicted at once from its
// keys, is where the server puts it for that step nearly always.
TEST(NetRaceThroughLoss, RaceCompletesAndPredictionHolds) {
    Harness h;
    NetServerOptions options;
    options.laps = 2;
    options.autostart = 2;
    ASSERT_EQ(h.begin(options), "");
    nettest::LossyRelay relay;
    nettest::RelayRules rules;
    rules.loss = 0;  // until the race is under way
    ASSERT_TRUE(relay.open(h.server.port(), rules, 2026));
    h.relay = &relay;
    h.join("ARLO", relay.port());
    h.join("BETH", relay.port());
    ASSERT_TRUE(h.runUntil(
        [&] {
            for (auto& c : h.clients)
                if (c->client.state() != NetClientState::Racing) return false;
            return true;
        },
        10000))
        << h.describe();
    relay.setLoss(0.05);
    const bool finished = h.runUntil(
        [&] {
            for (auto& c : h.clients)
                if (!c->client.raceOver()) return false;
            return true;
        },
        240000);
    ASSERT_TRUE(finished) << "the race did not finish through the lossy relay, " << h.describe();
    EXPECT_GT(relay.lost(), 100);
    const ResultsMsg& results = h.server.lastResults();
    ASSERT_EQ(results.rows.size(), 2u);
    for (auto& c : h.clients) {
        expectSameResults(results, c->client.results(), c->name);
        int counted = 0, close = 0;
        for (const PredictionSample& s : c->client.predictionSamples()) {
            if (s.contact) continue;
            counted += 1;
            close += s.error <= 0.01f ? 1 : 0;
        }
        ASSERT_GT(counted, 1000) << c->name << ": " << c->client.predictionSamples().size() << " snapshots compared, " << h.describe();
        EXPECT_GE(close, counted * 95 / 100) << c->name << ": " << close << " of " << counted;
        // The round trip the client measured is the relay's 200 ms, give or take its lateness.
        EXPECT_NEAR(c->client.roundTripMs(), 200, 40) << c->name;
    }
}

}  // namespace

#include <cmath>
#include <map>

namespace {

// The picture a client draws: its own ship a few steps ahead of the server
// (predicted from its own controls), the other ship 100 ms (5 steps) behind.
TEST(NetRaceView, OwnShipAheadOthersAHundredMsBehind) {
    Harness h;
    NetServerOptions options;
    options.laps = 1;
    options.autostart = 2;
    ASSERT_EQ(h.begin(options), "");
    auto& a = h.join("ARLO");
    h.join("BETH");
    ASSERT_TRUE(h.runUntil([&] { return h.server.phase() == ServerPhase::Racing; }, 5000));
    // Where the server has each ship, step by step.
    std::map<uint32_t, Vec3f> path[2];
    auto note = [&] {
        for (int i = 0; i < 2; ++i) path[i][h.server.step()] = h.server.race().racers[i].ship.position;
    };
    // Well after GO, both ships at speed, and between two steps.
    const uint32_t at = h.server.raceStartStep() + 150 + 500;
    ASSERT_TRUE(h.runUntil([&] { note(); return h.server.step() >= at; }, 20000));
    h.runUntil([&] { note(); return false; }, 7);
    RaceView view;
    a.client.makeView(view, h.now);
    const uint32_t drawnAt = h.server.step();
    h.runUntil([&] { note(); return h.server.step() >= drawnAt + 20; }, 2000);
    const int own = a.client.ownRacer();
    const int other = 1 - own;
    ASSERT_EQ(view.shipCount, 2);
    EXPECT_EQ(view.viewed, own);
    auto nearestStep = [](const std::map<uint32_t, Vec3f>& steps, const Vec3f& p) {
        uint32_t best = 0;
        double bestDistance = 1e9;
        for (const auto& [step, q] : steps) {
            const double d = std::hypot(double(q.x) - p.x, double(q.y) - p.y, double(q.z) - p.z);
            if (d < bestDistance) bestDistance = d, best = step;
        }
        return best;
    };
    const int ownLead = static_cast<int>(nearestStep(path[own], view.ships[own].position)) - static_cast<int>(drawnAt);
    const int otherLag = static_cast<int>(drawnAt) - static_cast<int>(nearestStep(path[other], view.ships[other].position));
    EXPECT_GE(ownLead, 1) << "the own ship is drawn ahead of the server";
    EXPECT_LE(ownLead, 6);
    EXPECT_GE(otherLag, 4) << "the other ship is drawn about 100 ms back";
    EXPECT_LE(otherLag, 7);
}

}  // namespace

namespace {

// One autopilot's lap on the server, straight or through a relay; 0 when the race did not end.
int32_t autopilotLap(const nettest::RelayRules* rules, std::string& told) {
    Harness h;
    NetServerOptions options;
    options.laps = 1;
    options.autostart = 1;
    if (!h.begin(options).empty()) return 0;
    nettest::LossyRelay relay;
    uint16_t port = 0;
    if (rules) {
        nettest::RelayRules quiet = *rules;
        quiet.loss = 0;  // until the race is under way: ENet resends on the real clock
        if (!relay.open(h.server.port(), quiet, 2027)) return 0;
        h.relay = &relay;
        port = relay.port();
    }
    auto& c = h.join("ARLO", port);
    if (!h.runUntil([&] { return c.client.state() == NetClientState::Racing; }, 10000)) return 0;
    if (rules) relay.setLoss(rules->loss);
    const bool over = h.runUntil([&] { return c.client.raceOver(); }, 240000);
    told = h.describe() + "\n  round trip " + std::to_string(c.client.roundTripMs()) + " ms, late steps " +
           std::to_string(h.server.pilots().empty() ? 0 : h.server.pilots()[0].lateSteps);
    if (!over || c.client.ownLapTimes().size() != 1) return 0;
    return c.client.ownLapTimes()[0];
}

// 250 ms each way and 5% loss: the client runs far enough ahead that its
// controls reach the server in time, so the lap is the one flown on a clean link.
TEST(NetRaceThroughLag, AQuarterSecondEachWayStillRacesTheSameLap) {
    std::string told;
    const int32_t clean = autopilotLap(nullptr, told);
    ASSERT_GT(clean, 0) << told;
    nettest::RelayRules far;
    far.delayMs = 250;
    far.loss = 0.05;
    const int32_t laggy = autopilotLap(&far, told);
    ASSERT_GT(laggy, 0) << "the race through 250 ms each way did not end, " << told;
    EXPECT_NEAR(laggy, clean, clean / 100.0) << told;
}

// The lead follows the link both ways: far ahead on a long one, and back
// near the server's step once the link is short again.
TEST(NetRaceThroughLag, TheLeadFollowsTheLinkUpAndDown) {
    Harness h;
    NetServerOptions options;
    options.laps = 1;
    options.autostart = 1;
    ASSERT_EQ(h.begin(options), "");
    nettest::LossyRelay relay;
    nettest::RelayRules rules;
    rules.delayMs = 250;
    rules.loss = 0;
    ASSERT_TRUE(relay.open(h.server.port(), rules, 2028));
    h.relay = &relay;
    auto& c = h.join("ARLO", relay.port());
    ASSERT_TRUE(h.runUntil([&] { return c.client.state() == NetClientState::Racing; }, 10000)) << h.describe();
    h.runUntil([] { return false; }, 10000);
    // 500 ms there and back are 25 steps.
    EXPECT_GE(c.client.lead(), 25.0);
    EXPECT_LE(c.client.lead(), 32.0);
    relay.setDelay(10);
    h.runUntil([] { return false; }, 20000);
    EXPECT_LE(c.client.lead(), 5.0) << "round trip " << c.client.roundTripMs();
    EXPECT_GE(c.client.lead(), 2.0);
    EXPECT_LE(h.server.pilots()[0].lateSteps, 100u) << "controls came late while the lead shrank";
}

}  // namespace

namespace {

// The own ship's prediction is the server's step bit for bit on a clean
// link: a race without contact replays at most one snapshot in a hundred,
// even when the race starts in a game whose ship model is still the menu's.
TEST(NetRacePrediction, AgreesWithTheServerBitForBit) {
    Harness h;
    NetServerOptions options;
    options.laps = 1;
    options.autostart = 1;
    ASSERT_EQ(h.begin(options), "");
    auto& c = h.join("ARLO");
    // As in the menu: the race's assets not yet in, model 0 the menu's own ship, unscaled.
    const RaceAssets kept = raceAssets;
    const int menuShip = loadModel("data\\ships\\pigeon4\\body.obj");
    struct Back {
        RaceAssets kept;
        ~Back() { raceAssets = kept; }
    } back{kept};
    bool swapped = false;
    const int64_t end = h.now + 120000;
    while (h.now < end && !c.client.raceOver()) {
        h.now += 1;
        h.server.poll(h.now);
        if (!swapped && h.server.phase() == ServerPhase::Racing) {
            // The server has laid out its probes; the client's are laid out when the start reaches it.
            raceAssets.raceAssetsLoaded = 0;
            raceAssets.shipModelLoaded = 0;
            raceAssets.shipModel = menuShip;
            swapped = true;
        }
        c.client.poll(h.now, c.pilot());
    }
    ASSERT_TRUE(c.client.raceOver()) << h.describe();
    const size_t snapshots = c.client.predictionSamples().size();
    ASSERT_GT(snapshots, 500u);
    EXPECT_LE(c.client.replays(), snapshots / 100) << c.client.replays() << " replays in " << snapshots << " snapshots";
}

}  // namespace

namespace {

// Weapons through 5% loss and 100 ms each way: the server decides every
// pickup, launch and hit from the keys that reach it, and every client's
// table, figures and all, is the server's.
TEST(NetRaceWeapons, EveryClientsFiguresAreTheServersThroughLoss) {
    Harness h;
    NetServerOptions options;
    options.laps = 1;
    options.rivals = 2;
    options.autostart = 2;
    options.weapons = kWeaponsAll;
    ASSERT_EQ(h.begin(options), "");
    nettest::LossyRelay relay;
    nettest::RelayRules rules;
    rules.loss = 0;  // until the race is under way
    ASSERT_TRUE(relay.open(h.server.port(), rules, 2031));
    h.relay = &relay;
    h.join("ARLO", relay.port()).trigger = true;
    h.join("BETH", relay.port()).trigger = true;
    ASSERT_TRUE(h.runUntil(
        [&] {
            for (auto& c : h.clients)
                if (c->client.state() != NetClientState::Racing) return false;
            return true;
        },
        10000))
        << h.describe();
    for (auto& c : h.clients) EXPECT_EQ(c->client.race().rules.weapons, kWeaponsAll) << c->name;
    EXPECT_EQ(h.server.race().combat.weapons, kWeaponsAll);
    relay.setLoss(0.05);
    // What a client draws of combat comes from the snapshots: rockets, mines, dark pads.
    int rocketsDrawn = 0, minesDrawn = 0, darkPadsDrawn = 0;
    const uint32_t halfway = h.server.raceStartStep() + 150 + 1000;
    int64_t firstOwn[2] = {-1, -1}, firstServer[2] = {-1, -1};
    const bool finished = h.runUntil(
        [&] {
            // A client foresees its own pickups: it has each one no later than the server.
            for (size_t k = 0; k < h.clients.size(); ++k) {
                const NetClient& c = h.clients[k]->client;
                if (c.ownRacer() < 0) continue;
                if (firstOwn[k] < 0 && c.ownCombat().pickups > 0) firstOwn[k] = h.now;
                if (firstServer[k] < 0 && h.server.race().racers[c.ownRacer()].combat.pickups > 0) firstServer[k] = h.now;
            }
            if (h.server.step() == halfway) {
                // Each client's own shield and load are what the server holds, a snapshot or so behind.
                for (auto& c : h.clients) {
                    const RacerCombat& server = h.server.race().racers[c->client.ownRacer()].combat;
                    const RacerCombat& client = c->client.ownCombat();
                    EXPECT_NEAR(client.energy, server.energy, 25.0f) << c->name;
                    EXPECT_LE(std::abs(client.pickups - server.pickups), 1) << c->name;
                }
            }
            if (h.now % 10 == 0) {
                RaceView view;
                h.clients[0]->client.makeView(view, h.now);
                EXPECT_TRUE(view.combat.armed);
                EXPECT_EQ(view.combat.padCount, kPadCount);
                rocketsDrawn = std::max(rocketsDrawn, view.combat.rocketCount);
                minesDrawn = std::max(minesDrawn, view.combat.mineCount);
                for (int p = 0; p < view.combat.padCount; ++p) darkPadsDrawn += view.combat.padLit[p] ? 0 : 1;
            }
            for (auto& c : h.clients)
                if (!c->client.raceOver()) return false;
            return true;
        },
        240000);
    ASSERT_TRUE(finished) << "the race did not finish through the lossy relay, " << h.describe();
    EXPECT_GT(relay.lost(), 20);
    for (auto& c : h.clients) EXPECT_EQ(c->client.malformedCount(), 0u) << c->name;
    ASSERT_GE(firstServer[0], 0) << "ARLO took no pad";
    for (int k = 0; k < 2; ++k)
        if (firstServer[k] >= 0) {
            EXPECT_GE(firstOwn[k], 0) << h.clients[k]->name;
            EXPECT_LE(firstOwn[k], firstServer[k]) << h.clients[k]->name << " saw its first pickup after the server";
        }
    EXPECT_GT(rocketsDrawn, 0);
    EXPECT_GT(minesDrawn, 0);
    EXPECT_GT(darkPadsDrawn, 0);
    const ResultsMsg& results = h.server.lastResults();
    ASSERT_EQ(results.rows.size(), 4u);
    int pickups = 0, launched = 0;
    for (const NetResultRow& row : results.rows) {
        const bool pilot = row.name == "ARLO" || row.name == "BETH";
        if (pilot) pickups += row.combat[0], launched += row.combat[1] + row.combat[2];
    }
    EXPECT_GT(pickups, 0) << "the pilots took no pad";
    EXPECT_GT(launched, 0) << "no pilot's fire or mine reached the server";
    for (auto& c : h.clients) expectSameResults(results, c->client.results(), c->name);
}

}  // namespace
