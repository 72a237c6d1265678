// Rivals flown on the game's three tracks at steady speed (20 ms steps,
// windowless, as fast as the machine runs them): seven rivals and the
// autopilot from the grid, three laps, with the shipped config's recovery,
// walls on and off. For every seed of a table, at every level: clean laps,
// the level's pace against the autopilot flying alone, a spread field, and
// ships that pass rather than lean on one another.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "race/enter.h"
#include "race/loop.h"
#include "tests/sim/flight_setup.h"

namespace {

constexpr int kLaps = 3;

// Seeds flown with the shipped config; the first four also with walls off.
// The sanitizer build flies those four only: the table is the plain build's.
#if defined(__SANITIZE_ADDRESS__)
#define SKARN_FEWER_SEEDS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SKARN_FEWER_SEEDS 1
#endif
#endif
const std::vector<uint32_t> kAllSeeds = {1,  5,  99, 4242, 2,  3,  4,  6,  7,  8,  9,  10,
                                         11, 12, 13, 14,   15, 16, 17, 18, 19, 20, 2026};
constexpr size_t kWallsOffSeeds = 4;

struct RacerLog {
    int frames = 0;         // steps flown after GO until its last lap was done
    int pushFrames = 0;     // of those, steps with a wall push
    int contactFrames = 0;  // of those, steps touching another ship
    double farthest = 0;    // the farthest it was from its nearest node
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

// Flies the race, every racer by its computer pilot, until each has done
// kLaps laps (or the steps run out).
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
        if (!raceUnderway(race)) continue;
        bool allDone = true;
        for (int i = 0; i < race.racerCount; ++i) {
            const Racer& r = race.racers[i];
            RacerLog& l = log.racer[i];
            if (l.laps >= kLaps) continue;
            l.frames += 1;
            if (r.wallPushes != seen[i]) l.pushFrames += 1;
            seen[i] = r.wallPushes;
            if (r.contactSpeed > 0.0f) l.contactFrames += 1;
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

// The race's options as the shipped config has them, walls as asked.
std::string enterTrack(int track, bool walls) {
    const std::string problem = flight::enterRaceWithoutWindow(GAME_DIR, trackFilePath(track));
    configVars.option[kOptionRecovery] = 1;
    configVars.option[kOptionSolidWalls] = walls ? 1 : 0;
    return problem;
}

// The autopilot alone on the track: its best of three laps.
int32_t autopilotBest(int track, bool walls) {
    static std::map<std::pair<int, bool>, int32_t> known;
    auto found = known.find({track, walls});
    if (found != known.end()) return found->second;
    if (!enterTrack(track, walls).empty()) return 0;
    RaceSetup setup;
    setup.autopilotFlies = true;
    prepareRaceState(gameRace, setup);
    const FieldLog log = flyRace(gameRace);
    return known[{track, walls}] = log.racer[0].laps >= kLaps ? log.racer[0].best : 0;
}

const char* levelName(RivalLevel level) {
    return level == RivalLevel::Easy ? "EASY" : (level == RivalLevel::Hard ? "HARD" : "NORMAL");
}

using FieldCase = std::tuple<int, RivalLevel, bool>;

class RivalField : public ::testing::TestWithParam<FieldCase> {
protected:
    void SetUp() override {
        char cwd[4096];
        previousDir_ = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
    }
    void TearDown() override { ASSERT_EQ(chdir(previousDir_.c_str()), 0); }

private:
    std::string previousDir_;
};

// Every rival keeps off the walls in all but 2 % of its steps and never
// leaves the road; every ship touches another in under 2 % of its steps; the
// level's pace holds against the autopilot alone (HARD's quickest within 3 %
// either way, EASY's field 8 to 15 % slower), and the field spreads by 1 %.
TEST_P(RivalField, SevenRivalsFlyThreeCleanLapsAtTheLevelsPace) {
    const int track = std::get<0>(GetParam());
    const RivalLevel level = std::get<1>(GetParam());
    const bool walls = std::get<2>(GetParam());
    const int32_t reference = autopilotBest(track, walls);
    ASSERT_GT(reference, 0) << "the autopilot alone did not fly three laps; build the gamedata target first";
    size_t seeds = walls ? kAllSeeds.size() : kWallsOffSeeds;
#ifdef SKARN_FEWER_SEEDS
    seeds = kWallsOffSeeds;
#endif
    std::printf("track %d %s walls %s: autopilot alone %d ms\n", track, levelName(level), walls ? "on" : "off",
                reference);
    for (size_t s = 0; s < seeds; ++s) {
        const uint32_t seed = kAllSeeds[s];
        ASSERT_EQ(enterTrack(track, walls), "");
        RaceSetup setup;
        setup.autopilotFlies = true;
        setup.rivals = 7;
        setup.rivalLevel = level;
        setup.rivalSeed = seed;
        prepareRaceState(gameRace, setup);
        ASSERT_EQ(gameRace.racerCount, 8);
        const FieldLog log = flyRace(gameRace);

        int32_t fastest = 1 << 30, slowest = 0;
        int mostContact = 0;
        for (int i = 0; i < log.racers; ++i) {
            const RacerLog& l = log.racer[i];
            SCOPED_TRACE("seed " + std::to_string(seed) + " racer " + std::to_string(i));
            EXPECT_LT(l.contactFrames * 50, l.frames) << "in contact in " << l.contactFrames << " steps";
            mostContact = std::max(mostContact, l.contactFrames);
            if (i == 0) continue;  // the autopilot: the reference, not a rival
            EXPECT_GE(l.laps, kLaps);
            EXPECT_LE(l.pushFrames * 50, l.frames) << "wall pushes in " << l.pushFrames << " steps";
            // Never so far off the road that the way back would count it lost;
            // ships that touch may push one another a little past its edge (0.12).
            EXPECT_LT(l.farthest, kFarFromRoad);
            fastest = std::min(fastest, l.best);
            slowest = std::max(slowest, l.best);
        }
        const double fastestShare = double(fastest) / reference, slowestShare = double(slowest) / reference;
        std::printf("  seed %4u: fastest %+5.1f%%, slowest %+5.1f%%, spread %.1f%%, most contact %d steps\n", seed,
                    100.0 * (fastestShare - 1.0), 100.0 * (slowestShare - 1.0),
                    100.0 * (double(slowest) / fastest - 1.0), mostContact);
        EXPECT_GE(slowest, fastest * 1.01) << "seed " << seed << ": the field flies as a procession";
        if (level == RivalLevel::Hard) {
            EXPECT_LE(std::fabs(fastestShare - 1.0), 0.03) << "seed " << seed;
        }
        if (level == RivalLevel::Easy) {
            EXPECT_GE(fastestShare, 1.08) << "seed " << seed;
            EXPECT_LE(slowestShare, 1.15) << "seed " << seed;
        }
    }
}

std::string fieldCaseName(const ::testing::TestParamInfo<FieldCase>& info) {
    return "Track" + std::to_string(std::get<0>(info.param)) + levelName(std::get<1>(info.param)) +
           (std::get<2>(info.param) ? "" : "WallsOff");
}

INSTANTIATE_TEST_SUITE_P(Levels, RivalField,
                         ::testing::Combine(::testing::Values(0, 1, 2),
                                            ::testing::Values(RivalLevel::Easy, RivalLevel::Normal, RivalLevel::Hard),
                                            ::testing::Bool()),
                         fieldCaseName);

}  // namespace
