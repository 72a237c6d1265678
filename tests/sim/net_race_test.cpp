// Races over the network, server and clients in one process on 127.0.0.1.
#include <gtest/gtest.h>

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
    }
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
    for (int i = 0; i < pilots; ++i) h.join(names[i]);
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
    ASSERT_TRUE(relay.open(h.server.port(), nettest::RelayRules(), 2026));
    h.relay = &relay;
    h.join("ARLO", relay.port());
    h.join("BETH", relay.port());
    const bool finished = h.runUntil(
        [&] {
            for (auto& c : h.clients)
                if (!c->client.raceOver()) return false;
            return true;
        },
        240000);
    ASSERT_TRUE(finished) << "the race did not finish through the lossy relay";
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
        ASSERT_GT(counted, 1000) << c->name;
        EXPECT_GE(close, counted * 95 / 100) << c->name << ": " << close << " of " << counted;
        // The round trip the client measured is the relay's 200 ms, give or take its lateness.
        EXPECT_NEAR(c->client.roundTripMs(), 200, 40) << c->name;
    }
}

}  // namespace
