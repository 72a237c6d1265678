// Lap timing: the node chain, lap completion, the best lap and the lap-time text.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "app/platform.h"
#include "app/platform_fake.h"
#include "session/lap.h"
#include "ship/ship.h"
#include "tests/game_records.h"
#include "track/track.h"

namespace {

class LapTiming : public ::testing::Test {
protected:
    static constexpr int kStart = 100;

    void SetUp() override {
        fakeReset();
        resetGameRecords();
        nodeCount = 512;
        trackInfo = TrackInfo();
        trackInfo.startNode = kStart;
    }
    // One lap update with nearest node n and previous candidate p.
    void at(int n, int p, bool raceStart = false) {
        shipState.currentNode = n;
        shipState.previousNearest = p;
        updateLapProgress(lapTimer, shipState, currentTrack(), static_cast<int32_t>(platformTicks()),
                          raceStart ? 1 : 0);
    }
    void startRace() { at(kStart, kStart - 1, true); }
    // A lap of the given length, ended by coming back to the start.
    void lapOf(int32_t ms) {
        lapTimer.visitedCount = 300;
        fakeAdvanceTicks(static_cast<uint32_t>(ms));
        at(kStart + 1, kStart);
    }
};

TEST_F(LapTiming, ResetAwayFromTheStartChainsTheNodeItself) {
    fakeSetTicks(5000);
    lapTimer.lapCount = 7;
    lapTimer.visited[3] = 1;
    at(40, 39, true);
    EXPECT_EQ(lapTimer.visitedCount, 1);
    EXPECT_EQ(lapTimer.visited[40], 1);
    EXPECT_EQ(lapTimer.visited[3], 0);
    EXPECT_EQ(lapTimer.visited[kStart], 1);
    EXPECT_EQ(lapTimer.lapCount, 0);
    EXPECT_EQ(lapTimer.lapStartTick, 5000);
}

TEST_F(LapTiming, ChainGrowsOnlyTowardLowerNodes) {
    startRace();
    EXPECT_EQ(lapTimer.visitedCount, 0);
    // Upward from the start nothing is within eight nodes after.
    for (int n = kStart + 1; n < kStart + 30; ++n) at(n, n - 1);
    EXPECT_EQ(lapTimer.visitedCount, 0);
    // Skipping more than eight nodes breaks the chain; eight is still linked.
    at(kStart - 9, kStart - 10);
    EXPECT_EQ(lapTimer.visitedCount, 0);
    at(kStart - 8, kStart - 9);
    EXPECT_EQ(lapTimer.visitedCount, 1);
    at(kStart - 16, kStart - 17);
    EXPECT_EQ(lapTimer.visitedCount, 2);
    at(kStart - 16, kStart - 17);  // a node counts once
    EXPECT_EQ(lapTimer.visitedCount, 2);
}

TEST_F(LapTiming, FullLapDownwardAcrossTheWrap) {
    fakeSetTicks(1000);
    startRace();
    int n = kStart;
    for (int i = 0; i < 511; ++i) {
        n = n == 0 ? 511 : n - 1;
        fakeAdvanceTicks(20);
        at(n, n == 0 ? 511 : n - 1);
    }
    EXPECT_EQ(n, kStart + 1);
    EXPECT_EQ(lapTimer.lapCount, 1);
    EXPECT_EQ(lapTimer.lapTimes[0], 511 * 20);
    EXPECT_EQ(lapTimer.lapStartTick, 1000 + 511 * 20);
    EXPECT_EQ(lapTimer.visitedCount, 0);
}

TEST_F(LapTiming, MoreThanHalfTheNodesMustBeChained) {
    startRace();
    lapTimer.visitedCount = 256;
    at(kStart + 1, kStart);
    EXPECT_EQ(lapTimer.lapCount, 0);
    lapTimer.visitedCount = 257;
    lapTimer.visited[20] = 1;
    at(kStart + 1, kStart);
    EXPECT_EQ(lapTimer.lapCount, 1);
    EXPECT_EQ(lapTimer.visited[20], 0);
    EXPECT_EQ(lapTimer.visited[kStart], 1);
}

// A fast ship can step over the start node between two updates; the lap still
// ends there. Moving up over it, or jumping farther than flight can, does not.
TEST_F(LapTiming, StepOverTheStartNode) {
    struct Case {
        int fromP, toP, laps;
    } const cases[] = {
        {kStart + 2, kStart - 1, 1},   // skipped the start by one node
        {kStart + 1, kStart - 3, 1},
        {kStart + 6, kStart + 1, 0},   // not there yet
        {kStart, kStart - 2, 0},       // already left it (counted on arrival)
        {kStart - 1, kStart + 2, 0},   // moving up
        {kStart + 40, kStart - 40, 0}, // a teleport, not flight
    };
    for (const Case& c : cases) {
        SetUp();
        startRace();
        at(c.fromP + 1, c.fromP);
        lapTimer.visitedCount = 300;
        at(c.toP + 1, c.toP);
        EXPECT_EQ(lapTimer.lapCount, c.laps) << c.fromP << " -> " << c.toP;
    }

    // Across the wrap: start at node 0, from 1 to 510.
    SetUp();
    trackInfo.startNode = 0;
    at(0, 511, true);
    at(2, 1);
    lapTimer.visitedCount = 300;
    at(511, 510);
    EXPECT_EQ(lapTimer.lapCount, 1);
}

// Whole laps at one to two nodes a frame: every lap is counted.
TEST_F(LapTiming, FastLapsAreAllCounted) {
    startRace();
    int n = kStart;
    for (int frame = 0; frame < 1716; ++frame) {
        n = ((n - 1 - frame % 2) % 512 + 512) % 512;
        at(n, n == 0 ? 511 : n - 1);
    }
    // 1716 frames at 1.5 nodes each are 2574 nodes; the candidate starts one
    // below the start and passes it after 511, 1023, 1535, 2047 and 2559.
    EXPECT_EQ(lapTimer.lapCount, 5);
}

// The best-lap rule as written for the game: the new lap first, then any
// strictly faster earlier lap in order.
int referenceBest(const std::vector<int32_t>& laps) {
    const int last = static_cast<int>(laps.size()) - 1;
    int best = last;
    int32_t bestTime = laps[static_cast<size_t>(last)];
    for (int i = 0; i < last; ++i) {
        if (laps[static_cast<size_t>(i)] < bestTime) {
            bestTime = laps[static_cast<size_t>(i)];
            best = i;
        }
    }
    return best;
}

TEST_F(LapTiming, BestLapTies) {
    struct Case {
        std::vector<int32_t> laps;
        std::vector<int> bestAfterEach;
    };
    const Case cases[] = {
        {{500, 400, 450}, {0, 1, 1}},
        {{400, 400}, {0, 1}},            // a new lap wins a tie
        {{400, 400, 450}, {0, 1, 0}},    // then the earlier tied lap takes it back
        {{400, 450, 400, 420}, {0, 0, 2, 0}},
    };
    for (const Case& c : cases) {
        SetUp();
        startRace();
        for (size_t i = 0; i < c.laps.size(); ++i) {
            lapOf(c.laps[i]);
            EXPECT_EQ(lapTimer.bestLapIndex, c.bestAfterEach[i]) << "after lap " << i;
            EXPECT_EQ(lapTimer.bestLapTime, c.laps[static_cast<size_t>(c.bestAfterEach[i])]);
        }
    }

    // And against the written rule over many laps with many ties.
    SetUp();
    startRace();
    std::mt19937 random(7);
    std::vector<int32_t> laps;
    for (int i = 0; i < 100; ++i) {
        laps.push_back(static_cast<int32_t>(400 + random() % 5));
        lapOf(laps.back());
        ASSERT_EQ(lapTimer.bestLapIndex, referenceBest(laps)) << "after lap " << i;
    }
}

TEST_F(LapTiming, LapsPastTheTableKeepCountingWithoutWritingPastIt) {
    // The fields after the table would be the first to suffer from a write past it.
    startRace();
    std::vector<int32_t> laps;
    int64_t total = 0;
    for (int i = 0; i < 150; ++i) {
        const int32_t ms = (i == 120) ? 300 : 500 + (i % 7) * 10;
        laps.push_back(ms);
        total += ms;
        lapOf(ms);
    }
    EXPECT_EQ(lapTimer.lapCount, 150);
    EXPECT_EQ(lapTimer.total, total);
    EXPECT_EQ(lapTimer.bestLapIndex, 120);
    EXPECT_EQ(lapTimer.bestLapTime, 300);
    for (int i = 0; i < kLapSlots; ++i) EXPECT_EQ(lapTimer.lapTimes[i], laps[static_cast<size_t>(i)]);

    lapOf(600);  // a slower lap hands the best back to lap 121, past the table
    EXPECT_EQ(lapTimer.bestLapIndex, 120);
    EXPECT_EQ(lapTimer.bestLapTime, 300);
    EXPECT_EQ(lapTimer.lapCount, 151);
}

TEST(LapTimeText, Examples) {
    const struct {
        int32_t ms;
        const char* text;
    } cases[] = {
        {65230, "01.05.23"}, {59999, "00.59.99"}, {60000, "01.00.00"},  {5, "00.00.00"},
        {0, "00.00.00"},     {3599999, "59.59.99"}, {6000000, "100.00.00"}, {1010, "00.01.01"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatLapTime(c.ms), c.text) << c.ms;
}

}  // namespace
