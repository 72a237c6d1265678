// Places, gaps, the finish and the results from hand-made racer states on a
// hand-made straight track (node n at x = -0.05 n: the race runs toward +x).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "session/standings.h"

namespace {

class StandingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        nodes_.resize(kNodeSlots);
        for (int n = 0; n < kNodeSlots; ++n) nodes_[n].position = {-0.05f * n, 0, 0};
        track_.nodes = nodes_.data();
        track_.nodeCount = kNodeSlots;
        track_.startNode = 0;
    }
    // A racer on lap `laps` with `chain` nodes chained, at node `node`, `past`
    // world units beyond it toward the next.
    Racer racer(int laps, int chain, int node, float past) {
        Racer r;
        r.lap.lapCount = laps;
        r.lap.visitedCount = chain;
        r.ship.currentNode = node;
        r.ship.position = {-0.05f * node + past, 0, 0};
        return r;
    }
    Race race(const std::vector<Racer>& racers) {
        Race r;
        r.racerCount = static_cast<int>(racers.size());
        for (int i = 0; i < r.racerCount; ++i) r.racers[i] = racers[i];
        return r;
    }
    std::vector<int> order(Race& r) {
        updateStandings(r, track_);
        return std::vector<int>(r.standings.order, r.standings.order + r.standings.count);
    }

    std::vector<TrackNode> nodes_;
    TrackView track_;
};

TEST_F(StandingsTest, LapsThenProgressThenDistanceThenTheRacersOrder) {
    struct Case {
        std::string name;
        std::vector<Racer> racers;
        std::vector<int> order;
    } cases[] = {
        {"a lap beats any progress", {racer(1, 500, 12, 0), racer(2, 3, 509, 0)}, {1, 0}},
        {"more nodes chained leads", {racer(1, 100, 412, 0), racer(1, 120, 392, 0)}, {1, 0}},
        {"same chain: nearer the next node leads", {racer(1, 100, 412, 0.01f), racer(1, 100, 412, 0.03f)}, {1, 0}},
        {"a full tie keeps the racers' order", {racer(1, 100, 412, 0.02f), racer(1, 100, 412, 0.02f)}, {0, 1}},
        {"three tied, one ahead",
         {racer(0, 7, 505, 0), racer(0, 7, 505, 0), racer(0, 8, 504, 0), racer(0, 7, 505, 0)},
         {2, 0, 1, 3}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Race r = race(c.racers);
        EXPECT_EQ(order(r), c.order);
        for (int p = 0; p < r.racerCount; ++p) EXPECT_EQ(r.standings.place[c.order[p]], p + 1);
    }
}

// In the first lap the nodes chained behind the line are the grid's, not progress.
TEST_F(StandingsTest, TheGridsPlaceBehindTheLineIsNotProgress) {
    Racer front = racer(0, 0, 1, 0), back = racer(0, 0, 9, 0);
    front.lap.visitedCount = 1;
    back.lap.visitedCount = 1;
    startProgress(front, track_, 3000);
    startProgress(back, track_, 3000);
    EXPECT_EQ(raceDistance(front, track_), 0);
    EXPECT_EQ(raceDistance(back, track_), -8);
    // Both fly 4 nodes: the chain grows alike; the front one is still ahead.
    front.lap.visitedCount += 4;
    back.lap.visitedCount += 4;
    Race r = race({back, front});
    EXPECT_EQ(order(r), (std::vector<int>{1, 0}));
}

// Gaps are when each reached the same progress: worked by hand from the clocks noted.
TEST_F(StandingsTest, GapsAreTheTimesEachReachedTheSameProgress) {
    Racer a = racer(1, 0, 0, 0), b = racer(1, 0, 0, 0), c = racer(1, 0, 0, 0);
    for (Racer* r : {&a, &b, &c}) {
        r->lap.visitedCount = 0;
        startProgress(*r, track_, 0);
    }
    // a reaches progress 50 at 10.0 s, b at 11.5 s, c at 14.25 s; a has flown on.
    auto reach = [&](Racer& r, int chain, int32_t at) {
        r.lap.visitedCount = chain;
        r.ship.currentNode = 512 - chain;
        r.ship.position = {-0.05f * r.ship.currentNode, 0, 0};
        noteProgress(r, track_, at);
    };
    reach(a, 50, 10000);
    reach(a, 52, 10400);
    reach(a, 70, 13000);
    reach(b, 50, 11500);
    reach(b, 52, 12000);
    reach(c, 50, 14250);
    Race r = race({c, a, b});
    EXPECT_EQ(order(r), (std::vector<int>{1, 2, 0}));
    EXPECT_FLOAT_EQ(r.standings.gapAhead[1], -1.0f);
    EXPECT_NEAR(r.standings.gapBehind[1], 1.6, 1e-6);  // b reached 52 at 12.0 s, a at 10.4 s
    EXPECT_NEAR(r.standings.gapAhead[2], r.standings.gapBehind[1], 1e-6);
    EXPECT_NEAR(r.standings.gapAhead[0], 14.25 - 11.5, 1e-6);
    EXPECT_FLOAT_EQ(r.standings.gapBehind[0], -1.0f);
    // Nobody moves on: the gaps grow with the clock. At 20 s, b passed 51
    // (c's next node) 8 s ago, a passed 53 (b's next) 7 s ago.
    r.now = 20000;
    updateStandings(r, track_);
    EXPECT_NEAR(r.standings.gapAhead[0], 8.0, 1e-6);
    EXPECT_NEAR(r.standings.gapAhead[2], 7.0, 1e-6);
    EXPECT_NEAR(r.standings.gapBehind[1], 7.0, 1e-6);
}

// Before GO nobody has progress: the places are the grid's, whatever the
// ships' nodes say, and no gap shows.
TEST_F(StandingsTest, BeforeGoThePlacesAreTheGridsOrder) {
    // Racer 0 nearest its next node, racer 2 farthest; the grid says 2, 0, 1.
    Race r = race({racer(0, 0, 3, 0.04f), racer(0, 0, 5, 0.0f), racer(0, 0, 9, 0.0f)});
    r.racers[0].gridSlot = 1;
    r.racers[1].gridSlot = 2;
    r.racers[2].gridSlot = 0;
    RaceRules rules;
    rules.laps = 3;
    rules.countdown = true;
    r.starting = true;
    beginRaceRules(r, rules);
    EXPECT_EQ(order(r), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(r.standings.place[2], 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.standings.gapAhead[i], -1.0f) << i;
        EXPECT_EQ(r.standings.gapBehind[i], -1.0f) << i;
    }
    // At GO the race's own order takes over.
    r.countdownMs = 0;
    r.starting = false;
    EXPECT_NE(order(r), (std::vector<int>{2, 0, 1}));
}

TEST_F(StandingsTest, TheFinishTheFifteenSecondsAndTheResults) {
    // Three laps. The player (racer 1) is on its last lap; racer 0 finished
    // first; racer 2 is a lap down, racer 3 two laps down.
    Race r = race({racer(2, 300, 212, 0), racer(2, 400, 112, 0), racer(1, 200, 312, 0), racer(0, 10, 502, 0)});
    r.player = 1;
    RaceRules rules;
    rules.laps = 3;
    beginRaceRules(r, rules);
    const char* names[] = {"ANNA", "PLAYER", "CLOE", "DIRK"};
    for (int i = 0; i < 4; ++i) setPilotName(r.racers[i], names[i]);
    r.racers[0].lap = LapTimer();
    r.racers[0].lap.lapCount = 3;
    r.racers[0].lap.total = 91000;
    r.racers[0].lap.bestLapTime = 30000;
    r.now = 100000;
    updateFinish(r, track_);
    EXPECT_TRUE(r.racers[0].done);
    EXPECT_FALSE(r.finished);
    // The player completes its third lap.
    r.racers[1].lap.lapCount = 3;
    r.racers[1].lap.visitedCount = 0;
    r.racers[1].lap.total = 95500;
    r.racers[1].lap.bestLapTime = 31000;
    r.now = 104000;
    updateFinish(r, track_);
    updateStandings(r, track_);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.standings.place[1], 2);
    EXPECT_EQ(r.racers[2].lapsToRun, 2) << "the rivals finish the lap they are on";
    EXPECT_EQ(r.racers[3].lapsToRun, 1);
    EXPECT_FALSE(r.over);
    // Racer 2 finishes its lap; racer 3 does not within 15 s.
    r.racers[2].lap.lapCount = 2;
    r.racers[2].lap.visitedCount = 3;
    r.racers[2].lap.total = 70000;
    r.racers[2].lap.bestLapTime = 34000;
    r.now = 110000;
    updateFinish(r, track_);
    EXPECT_TRUE(r.racers[2].done);
    EXPECT_FALSE(r.racers[3].done);
    r.racers[3].lap.visitedCount = 450;
    r.racers[3].lap.total = 0;
    r.now = 104000 + kFinishWaitMs - 20;
    updateFinish(r, track_);
    EXPECT_FALSE(r.over);
    r.now += 20;
    updateFinish(r, track_);
    EXPECT_TRUE(r.over);
    // Later laps change nothing now.
    r.racers[2].lap.lapCount = 3;
    r.racers[2].lap.total = 99000;
    updateFinish(r, track_);
    updateStandings(r, track_);

    RaceResults results;
    raceResults(r, results);
    ASSERT_EQ(results.count, 4);
    struct Row {
        const char* pilot;
        int32_t total, best, gap, lapsDown;
        bool player, completed;
    } expected[] = {
        {"ANNA", 91000, 30000, 0, 0, false, true},
        {"PLAYER", 95500, 31000, 4500, 0, true, true},
        {"CLOE", 70000, 34000, -1, 1, false, false},
        {"DIRK", 0, 0, -1, 3, false, false},
    };
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        const ResultRow& row = results.rows[p];
        EXPECT_EQ(row.place, p + 1);
        EXPECT_STREQ(row.pilot, expected[p].pilot);
        EXPECT_EQ(row.totalMs, expected[p].total);
        EXPECT_EQ(row.bestLapMs, expected[p].best);
        EXPECT_EQ(row.gapMs, expected[p].gap);
        EXPECT_EQ(row.lapsDown, expected[p].lapsDown);
        EXPECT_EQ(row.player, expected[p].player);
        EXPECT_EQ(row.completed, expected[p].completed);
    }
}

// Two finishing on the same step are ranked by their totals, whatever their order.
TEST_F(StandingsTest, TwoFinishingTogetherAreRankedByTheirTimes) {
    for (int first : {0, 1}) {
        Race r = race({racer(1, 400, 112, 0), racer(1, 400, 112, 0)});
        RaceRules rules;
        rules.laps = 2;
        beginRaceRules(r, rules);
        r.racers[first].lap.lapCount = 2;
        r.racers[first].lap.total = 60020;
        r.racers[1 - first].lap.lapCount = 2;
        r.racers[1 - first].lap.total = 60000;
        updateFinish(r, track_);
        updateStandings(r, track_);
        EXPECT_EQ(r.standings.order[0], 1 - first);
        EXPECT_TRUE(r.over);
    }
}

}  // namespace
