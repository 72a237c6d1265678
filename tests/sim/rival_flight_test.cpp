// Rivals flown on the game's three tracks at steady speed (20 ms steps,
// windowless): clean laps at every level, and the levels' pace against the
// autopilot flying alone. The racers start in a column a few nodes apart:
// there is no contact between ships yet, so a tight grid would let them fly
// through one another.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>

#include "race/enter.h"
#include "race/loop.h"
#include "tests/sim/flight_setup.h"

namespace {

constexpr int kLaps = 3;

struct RacerLog {
    int frames = 0;      // steps flown before its last lap was done
    int pushFrames = 0;  // of those, steps with a wall push
    double farthest = 0;  // the farthest it was from its nearest node
    int laps = 0;
    int32_t best = 0;
};

struct FieldLog {
    int racers = 0;
    RacerLog racer[kMaxRacers];
};

double nearestNodeDistance(const ShipState& ship, const TrackView& track) {
    double best = 1e30;
    for (int n = 0; n < kNodeSlots; ++n) {
        const Vec3f& q = track.nodes[n].position;
        const double dx = q.x - ship.position.x, dy = q.y - ship.position.y, dz = q.z - ship.position.z;
        best = std::min(best, dx * dx + dy * dy + dz * dz);
    }
    return std::sqrt(best);
}

// Flies the race gameRace holds, every racer by its computer pilot, until
// each has done kLaps laps (or the steps run out).
FieldLog flyRace(Race& race) {
    const TrackView track = currentTrack();
    FieldLog log;
    log.racers = race.racerCount;
    int seen[kMaxRacers] = {};
    ShipControls controls[kMaxRacers];
    StepClock clock;
    for (int step = 0; step < 3 * kLaps * 2600; ++step) {
        readRaceControls(race, controls, 1.0);
        clock.fixedNow = kStepMs * (step + 1);
        raceStep(race, controls, track, 1.0, clock);
        if (step % 256 == 0) fakeConsoleText().clear();
        bool allDone = true;
        for (int i = 0; i < race.racerCount; ++i) {
            const Racer& r = race.racers[i];
            RacerLog& l = log.racer[i];
            if (l.laps >= kLaps) continue;
            l.frames += 1;
            if (r.wallPushes != seen[i]) l.pushFrames += 1;
            seen[i] = r.wallPushes;
            l.farthest = std::max(l.farthest, nearestNodeDistance(r.ship, track));
            l.laps = r.lap.lapCount;
            l.best = r.lap.bestLapTime;
            allDone = allDone && l.laps >= kLaps;
        }
        if (allDone) break;
    }
    fakeConsoleText().clear();
    return log;
}

// The autopilot alone on the track: its best of three laps, once per track.
int32_t autopilotBest(int track) {
    static std::map<int, int32_t> known;
    auto found = known.find(track);
    if (found != known.end()) return found->second;
    if (!flight::enterRaceWithoutWindow(GAME_DIR, trackFilePath(track)).empty()) return 0;
    RaceSetup setup;
    setup.autopilotFlies = true;
    prepareRaceState(gameRace, setup);
    const FieldLog log = flyRace(gameRace);
    known[track] = log.racer[0].laps >= kLaps ? log.racer[0].best : 0;
    return known[track];
}

const char* levelName(RivalLevel level) {
    return level == RivalLevel::Easy ? "EASY" : (level == RivalLevel::Hard ? "HARD" : "NORMAL");
}

class RivalField : public ::testing::TestWithParam<std::tuple<int, RivalLevel>> {
protected:
    void SetUp() override {
        char cwd[4096];
        previousDir_ = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
    }
    void TearDown() override { ASSERT_EQ(chdir(previousDir_.c_str()), 0); }

private:
    std::string previousDir_;
};

// Seven rivals and the autopilot, three laps: every rival keeps off the walls
// in all but 2 % of its steps and never leaves the road; the level's pace
// holds against the autopilot alone, and the field is spread.
TEST_P(RivalField, SevenRivalsFlyThreeCleanLapsAtTheLevelsPace) {
    const int track = std::get<0>(GetParam());
    const RivalLevel level = std::get<1>(GetParam());
    const int32_t reference = autopilotBest(track);
    ASSERT_GT(reference, 0) << "the autopilot alone did not fly three laps; build the gamedata target first";
    ASSERT_EQ(flight::enterRaceWithoutWindow(GAME_DIR, trackFilePath(track)), "");
    RaceSetup setup;
    setup.autopilotFlies = true;
    setup.rivals = 7;
    setup.rivalLevel = level;
    setup.rivalSeed = 2026;
    prepareRaceState(gameRace, setup);
    ASSERT_EQ(gameRace.racerCount, 8);
    const FieldLog log = flyRace(gameRace);

    int32_t fastest = 1 << 30, slowest = 0;
    std::printf("track %d %s: autopilot alone %d ms\n", track, levelName(level), reference);
    for (int i = 1; i < log.racers; ++i) {
        const RacerLog& l = log.racer[i];
        const RivalCharacter& c = gameRace.racers[i].rival.character;
        std::printf("  rival %d: best %d ms (%+.1f%%), pushes in %d of %d steps, farthest %.3f; margin %.3f slowing "
                    "%.4f react %d slips %.2f pace %.3f inside %.2f apex %.1f wide %.2f\n",
                    i, l.best, 100.0 * (l.best - reference) / reference, l.pushFrames, l.frames, l.farthest, c.margin,
                    c.slowing, c.reactionSteps, c.mistakesPerLap, c.pace, c.inside, c.apexDelay, c.entryWide);
        EXPECT_GE(l.laps, kLaps) << "rival " << i;
        EXPECT_LE(l.pushFrames * 50, l.frames) << "rival " << i;  // at most 2 %
        // Never so far off the road that the way back would count it lost; ships
        // that touch may push one another a little past its edge (0.12).
        EXPECT_LT(l.farthest, kFarFromRoad) << "rival " << i;
        fastest = std::min(fastest, l.best);
        slowest = std::max(slowest, l.best);
    }
    const double fastestShare = double(fastest) / reference, slowestShare = double(slowest) / reference;
    std::printf("  fastest %+.1f%%, slowest %+.1f%%, spread %.1f%%\n", 100.0 * (fastestShare - 1.0),
                100.0 * (slowestShare - 1.0), 100.0 * (double(slowest) / fastest - 1.0));
    EXPECT_GE(slowest, fastest * 1.01) << "the field flies as a procession";
    if (level == RivalLevel::Hard) {
        EXPECT_LE(std::fabs(fastestShare - 1.0), 0.03);
    }
    if (level == RivalLevel::Easy) {
        EXPECT_GE(fastestShare, 1.08);
        EXPECT_LE(slowestShare, 1.15);
    }
}

std::string fieldCaseName(const ::testing::TestParamInfo<std::tuple<int, RivalLevel>>& info) {
    return "Track" + std::to_string(std::get<0>(info.param)) + levelName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Levels, RivalField,
                         ::testing::Combine(::testing::Values(0, 1, 2),
                                            ::testing::Values(RivalLevel::Easy, RivalLevel::Normal, RivalLevel::Hard)),
                         fieldCaseName);

}  // namespace
