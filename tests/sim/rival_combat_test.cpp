// Seeded fields of 7 rivals with weapons, flown windowless to the end of 3
// laps: every rival gets to use what it carries, and no ship is hit more
// than 3 times in any 10 s.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "race/enter.h"
#include "race/loop.h"
#include "session/grid.h"
#include "session/race.h"
#include "session/weapons.h"
#include "tests/sim/flight_setup.h"

namespace {

// The sanitizer build flies a few of the seeds: ten times slower, it would
// hold the suite up for minutes.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSeeds = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kSeeds = 4;
#else
constexpr int kSeeds = 20;
#endif
#else
constexpr int kSeeds = 20;
#endif

struct Field {
    int rivals = 0;
    int quiet = 0;          // rivals that never fired a rocket nor dropped a mine
    int quietPickedUp = 0;  // of those, ones that took a pad and still never used it
    int finished = 0;
    int mostHitsIn10s = 0;  // on any one ship
};

Field flyField(int trackIndex, uint32_t seed) {
    Field out;
    if (!flight::enterRaceWithoutWindow(GAME_DIR, trackFilePath(trackIndex)).empty()) return out;
    RaceSetup setup;
    setup.autopilotFlies = true;
    setup.rivals = 7;
    setup.rivalLevel = RivalLevel::Normal;
    setup.rivalSeed = seed;
    setup.laps = 3;
    setup.weapons = kWeaponsAll;
    prepareRaceState(gameRace, setup);
    Race& race = gameRace;
    const TrackView track = currentTrack();
    ShipControls controls[kMaxRacers];
    StepClock clock;
    // Each ship's hits, by the step they came at.
    int hitSteps[kMaxRacers][64];
    int hitCount[kMaxRacers] = {};
    int seen[kMaxRacers] = {};
    for (int step = 0; step < 3 * 3 * 2600; ++step) {
        readRaceControls(race, controls, 1.0);
        clock.fixedNow = kStepMs * (step + 1);
        raceStep(race, controls, track, 1.0, clock);
        if (step % 256 == 0) fakeConsoleText().clear();
        bool allIn = true;
        for (int i = 0; i < race.racerCount; ++i) {
            for (; seen[i] < race.racers[i].combat.hitsTaken; ++seen[i])
                if (hitCount[i] < 64) hitSteps[i][hitCount[i]++] = step;
            allIn = allIn && race.racers[i].lap.lapCount >= 3;
        }
        if (allIn) break;
    }
    for (int i = 0; i < race.racerCount; ++i)
        for (int a = 0; a < hitCount[i]; ++a) {
            int within = 0;
            for (int b = a; b < hitCount[i] && hitSteps[i][b] - hitSteps[i][a] < 10000 / kStepMs; ++b) ++within;
            out.mostHitsIn10s = std::max(out.mostHitsIn10s, within);
        }
    fakeConsoleText().clear();
    for (int i = 0; i < race.racerCount; ++i) {
        const Racer& r = race.racers[i];
        if (!r.rival.flies) continue;
        out.rivals += 1;
        out.finished += r.lap.lapCount >= 3 ? 1 : 0;
        if (r.combat.rocketsFired + r.combat.minesDropped == 0) {
            out.quiet += 1;
            out.quietPickedUp += r.combat.pickups > 0 ? 1 : 0;
        }
    }
    return out;
}

class RivalCombatTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        char cwd[4096];
        previousDir_ = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
    }
    void TearDown() override { ASSERT_EQ(chdir(previousDir_.c_str()), 0); }
    std::string previousDir_;
};

// Seeds as the combat bench draws them: twenty a track, about 13 s each on one core.
TEST_P(RivalCombatTest, RivalsUseWhatTheyCarryOverSeededRacesOnNormal) {
    const int trackIndex = GetParam();
    int quiet = 0, quietPickedUp = 0, racesWithQuiet = 0, mostHits = 0;
    for (int s = 0; s < kSeeds; ++s) {
        const uint32_t seed = 1000u + static_cast<uint32_t>(s) * 7919u;
        const Field f = flyField(trackIndex, seed);
        ASSERT_EQ(f.rivals, 7) << "track " << trackIndex;
        EXPECT_EQ(f.finished, 7) << "track " << trackIndex << " seed " << seed;
        quiet += f.quiet;
        quietPickedUp += f.quietPickedUp;
        racesWithQuiet += f.quiet > 0 ? 1 : 0;
        mostHits = std::max(mostHits, f.mostHitsIn10s);
        EXPECT_LE(f.mostHitsIn10s, 3) << "track " << trackIndex << " seed " << seed;
    }
    std::printf("track %d: %d of %d rivals never fired (%d of them took a pad), in %d of %d races; "
                "most hits on one ship in 10 s %d\n",
                trackIndex, quiet, 7 * kSeeds, quietPickedUp, racesWithQuiet, kSeeds, mostHits);
    // Not yet every rival: the odd one that never reaches a lit pad, takes
    // one in the last seconds, or leads alone carrying rockets.
    EXPECT_LE(quiet, 3) << "track " << trackIndex;
}

INSTANTIATE_TEST_SUITE_P(Tracks, RivalCombatTest, ::testing::Values(0, 1, 2));

}  // namespace
