// Seeded fields of 7 rivals with weapons, flown windowless to the end of 3
// laps: every rival gets to use what it carries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "race/enter.h"
#include "race/loop.h"
#include "session/grid.h"
#include "session/race.h"
#include "session/weapons.h"
#include "tests/sim/flight_setup.h"

namespace {

struct Field {
    int rivals = 0;
    int quiet = 0;          // rivals that never fired a rocket nor dropped a mine
    int quietPickedUp = 0;  // of those, ones that took a pad and still never used it
    int finished = 0;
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
    for (int step = 0; step < 3 * 3 * 2600; ++step) {
        readRaceControls(race, controls, 1.0);
        clock.fixedNow = kStepMs * (step + 1);
        raceStep(race, controls, track, 1.0, clock);
        if (step % 256 == 0) fakeConsoleText().clear();
        bool allIn = true;
        for (int i = 0; i < race.racerCount; ++i) allIn = allIn && race.racers[i].lap.lapCount >= 3;
        if (allIn) break;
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
    int quiet = 0, quietPickedUp = 0, racesWithQuiet = 0;
    for (int s = 0; s < 20; ++s) {
        const uint32_t seed = 1000u + static_cast<uint32_t>(s) * 7919u;
        const Field f = flyField(trackIndex, seed);
        ASSERT_EQ(f.rivals, 7) << "track " << trackIndex;
        EXPECT_EQ(f.finished, 7) << "track " << trackIndex << " seed " << seed;
        quiet += f.quiet;
        quietPickedUp += f.quietPickedUp;
        racesWithQuiet += f.quiet > 0 ? 1 : 0;
    }
    std::printf("track %d: %d of 140 rivals never fired (%d of them took a pad), in %d of 20 races\n", trackIndex,
                quiet, quietPickedUp, racesWithQuiet);
    // Not yet every rival: the odd one that never reaches a lit pad, or
    // takes one in the last seconds.
    EXPECT_LE(quiet, 8) << "track " << trackIndex;
}

INSTANTIATE_TEST_SUITE_P(Tracks, RivalCombatTest, ::testing::Values(0, 1, 2));

}  // namespace
