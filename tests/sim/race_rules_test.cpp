// A race of several racers on the game's own track: the grid, the countdown,
// recovery, the records' racer and a race flown twice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

#include "session/contact.h"
#include "session/grid.h"
#include "session/race.h"
#include "session/standings.h"
#include "race/view.h"
#include "tests/sim/flight_setup.h"

namespace {

// Each test enters the game's race afresh and keeps its track in track_. gridRace then makes a
// separate race to fly, fly advances it, and the measuring helpers judge ships against the track's
// nodes.
class RaceRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The working directory is noted before the race is entered, so that TearDown can return
        // to it; /tmp stands in if it cannot be read.
        char cwd[4096];
        previousDir_ = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
        ASSERT_EQ(flight::enterRaceWithoutWindow(GAME_DIR), "") << "build the gamedata target first";
        track_ = currentTrack();
    }
    void TearDown() override { ASSERT_EQ(chdir(previousDir_.c_str()), 0); }

    // count racers on the grid, the player (racer 0) in slot, with rules.
    Race gridRace(int count, int slot, const RaceRules& rules) {
        // A copy is raced, so gameRace keeps its state and one test can build several races.
        Race race = gameRace;
        race.racerCount = count;
        // The other racers start as copies of racer 0, and only then do the human flags and grid
        // places set them apart.
        for (int i = 1; i < count; ++i) race.racers[i] = race.racers[0];
        race.racers[0].human = true;
        for (int i = 1; i < count; ++i) race.racers[i].human = false;
        race.player = 0;
        placeGrid(race, track_, slot);
        race.starting = true;
        beginRaceRules(race, rules);
        return race;
    }
    // Steps at steady speed's time factor, each racer flown by the autopilot
    // (or full thrust straight on); k counts steps from the race's start.
    void fly(Race& race, int steps, bool autopilot = true) {
        ShipControls controls[kMaxRacers];
        for (int k = 0; k < steps; ++k) {
            // All controls are worked out before the step, so each autopilot steers by the state
            // the previous step left, whatever its index.
            for (int i = 0; i < race.racerCount; ++i) {
                if (autopilot) {
                    controls[i] = race.autopilot.controls(race.racers[i].ship, track_, 1.0);
                } else {
                    controls[i] = ShipControls();
                    controls[i].axis[kAxisThrust1] = controls[i].axis[kAxisThrust2] = 1.0f;
                }
            }
            StepClock clock;
            // Time comes from the race itself and not from a wall clock, which makes a flight
            // repeatable. A step is 20 ms, so 50 steps are one second.
            clock.fixedNow = race.now + kStepMs;
            raceStep(race, controls, track_, 1.0, clock);
        }
    }
    // The racing direction at a node: toward the next lower node.
    void racingDirection(int node, double& x, double& z) const {
        const Vec3f& p = track_.nodes[flight::wrapNode(node)].position;
        const Vec3f& q = track_.nodes[flight::wrapNode(node - 1)].position;
        // The cast makes the subtraction run in double; the vector is then scaled to length 1, so
        // products with it are plain distances. The two nodes must not coincide, or the division
        // is by zero.
        x = static_cast<double>(q.x) - p.x;
        z = static_cast<double>(q.z) - p.z;
        const double len = std::sqrt(x * x + z * z);
        x /= len;
        z /= len;
    }
    // How far the ship's nose points from the racing direction, in degrees.
    double headingError(const ShipState& s) const {
        double x, z;
        racingDirection(s.currentNode, x, z);
        // Heading 90 points along +x and heading 180 along +z, hence the quarter turn taken off
        // before the cosine and sine.
        const double h = (s.heading - 90.0) * kGamePi / 180.0;
        const double dot = std::cos(h) * x + std::sin(h) * z;
        // Rounding can carry the product of two unit vectors a hair past 1, where acos would give
        // NaN, so it is clamped first.
        return std::acos(std::max(-1.0, std::min(1.0, dot))) * 180.0 / kGamePi;
    }
    // Horizontal distance from the centre line through the ship's node.
    double offCentre(const ShipState& s) const {
        double x, z;
        racingDirection(s.currentNode, x, z);
        const Vec3f& p = track_.nodes[s.currentNode].position;
        // The cross product with the unit direction drops the part along the road. With the
        // direction (1, 0) it leaves just the z difference.
        return std::fabs((static_cast<double>(s.position.x) - p.x) * z - (static_cast<double>(s.position.z) - p.z) * x);
    }

    TrackView track_;

private:
    std::string previousDir_;
};

RaceRules raceRules(int laps, bool countdown, bool recovery) {
    RaceRules r;
    r.laps = laps;
    r.countdown = countdown;
    r.recovery = recovery;
    return r;
}

TEST(RaceOptions, LapsAndLevelReadInRangeOrTheirDefaults) {
    // configVars is shared by the whole program, so it is put back at the end; EXPECT lets a
    // failed case still reach that line.
    const ConfigVars saved = configVars;
    struct Case {
        // One value goes into both options. Laps outside 1 to 9 read as 3 and levels outside 0 to
        // 2 read as 1, so 0 gives 3 laps but is itself a valid level.
        int value, laps, level;
    } cases[] = {{0, 3, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 1}, {9, 9, 1}, {10, 3, 1}, {-1, 3, 1}, {127, 3, 1}};
    for (const Case& c : cases) {
        configVars.option[kOptionRaceLaps] = static_cast<int8_t>(c.value);
        configVars.option[kOptionRivalLevel] = static_cast<int8_t>(c.value);
        EXPECT_EQ(raceLapsOption(), c.laps) << c.value;
        EXPECT_EQ(rivalLevelOption(), c.level) << c.value;
    }
    configVars = saved;
}

TEST(RaceGrid, PlayerSlotFollowsTheLevel) {
    // Level 0 starts in front, level 1 at half the count (6 gives 3, 8 gives 4) and level 2 last.
    // A lone racer gets slot 0 even at level 2.
    EXPECT_EQ(playerGridSlot(0, 6), 0);
    EXPECT_EQ(playerGridSlot(1, 6), 3);
    EXPECT_EQ(playerGridSlot(2, 6), 5);
    EXPECT_EQ(playerGridSlot(2, 1), 0);
    EXPECT_EQ(playerGridSlot(1, 8), 4);
}

TEST_F(RaceRulesTest, TheGridIsStaggeredBehindTheLineFacingTheRace) {
    for (int slot : {0, 3, 7}) {
        SCOPED_TRACE(slot);
        Race race = gridRace(8, slot, raceRules(3, true, false));
        const Vec3f& start = track_.nodes[track_.startNode].position;
        double fx, fz;
        racingDirection(track_.startNode, fx, fz);
        double ahead[kMaxRacers];
        for (int i = 0; i < 8; ++i) {
            const ShipState& s = race.racers[i].ship;
            ahead[i] = (s.position.x - start.x) * fx + (s.position.z - start.z) * fz;
            EXPECT_LT(ahead[i], -kShipScale) << "racer " << i << " is not behind the line";
            EXPECT_LT(headingError(s), 3.0) << "racer " << i;
            EXPECT_EQ(s.speed, 0.0f);
            EXPECT_NEAR(s.position.y - track_.nodes[s.currentNode].position.y, kRestingHover, 0.002);
            EXPECT_LT(offCentre(s), 0.02);
            for (int j = 0; j < i; ++j) {
                const double dx = race.racers[j].ship.position.x - s.position.x;
                const double dz = race.racers[j].ship.position.z - s.position.z;
                EXPECT_GT(std::sqrt(dx * dx + dz * dz), 2.0 * kShipContactRadius) << i << " and " << j;
            }
        }
        // The player's place on the grid: count the racers ahead of it.
        int before = 0;
        for (int i = 1; i < 8; ++i) before += ahead[i] > ahead[0];
        EXPECT_EQ(before, slot);
        // Two abreast, a ship and a half apart: neighbours across the road
        // 0.018 apart, each row 0.036 behind the last one of its side.
        double first = -1e9, second = -1e9;
        for (int i = 0; i < 8; ++i) first = std::max(first, ahead[i]);
        for (int i = 0; i < 8; ++i)
            if (ahead[i] < first - 1e-6) second = std::max(second, ahead[i]);
        EXPECT_NEAR(first - second, 1.5 * 2 * kShipScale, 0.003);
        // Left alone through the countdown, they settle where they stand;
        // the places shown are the grid's, the player's its slot's.
        fly(race, 100);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(race.racers[i].contacts, 0);
            EXPECT_LT(race.racers[i].ship.speed, 1e-4f);
            int nearer = 0;
            for (int j = 0; j < 8; ++j) nearer += ahead[j] > ahead[i];
            EXPECT_EQ(race.standings.place[i], nearer + 1) << "racer " << i << " before GO";
        }
        EXPECT_EQ(race.standings.place[0], slot + 1);
    }
}

TEST_F(RaceRulesTest, ControlsDoNothingBeforeGoAndTheLapClocksStartAtGo) {
    Race race = gridRace(3, 2, raceRules(3, true, false));
    // Kept unflown, to compare the headings with.
    const Race grid = race;
    int shown[200];
    for (int k = 1; k <= 200; ++k) {
        // Full thrust is asked for from the first step, so a control that leaked through the
        // countdown would show at once.
        fly(race, 1, false);
        shown[k - 1] = race.countdownShown;
        if (k < 150) {
            ASSERT_GT(race.countdownMs, 0) << k;
            for (int i = 0; i < 3; ++i) {
                ASSERT_EQ(race.racers[i].ship.thrust1, 0.0f) << k;
                // Thrust and heading must match exactly, but speed gets a small margin.
                ASSERT_LT(race.racers[i].ship.speed, 1e-5f) << k;
                ASSERT_EQ(race.racers[i].ship.heading, grid.racers[i].ship.heading) << k;
                ASSERT_EQ(race.racers[i].lap.lapStartTick, race.now) << "the lap clock reads 0 before GO";
                ASSERT_EQ(race.racers[i].lap.visitedCount, 0);
            }
        }
        // 150 steps of 20 ms make 3000 ms, and that same step must already give thrust.
        if (k == 150) {
            // GO: three seconds of countdown, then the first step that flies.
            EXPECT_EQ(race.now, 3000);
            EXPECT_EQ(race.countdownMs, 0);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(race.racers[i].lap.lapStartTick, 3000);
                EXPECT_GT(race.racers[i].ship.thrust1, 0.0f);
            }
        }
    }
    // Entry k - 1 is the figure after k steps, the seconds left rounded up: 2020 ms left at entry
    // 48 shows 3, 2000 ms at entry 49 shows 2. GO is 0 and has given way to -1 by entry 199, a
    // second later.
    EXPECT_EQ(shown[0], 3);
    EXPECT_EQ(shown[48], 3);   // 1000 ms: still the first second
    EXPECT_EQ(shown[49], 2);   // 1000 ms left
    EXPECT_EQ(shown[99], 1);
    EXPECT_EQ(shown[148], 1);
    EXPECT_EQ(shown[149], 0);  // GO
    EXPECT_EQ(shown[197], 0);
    EXPECT_EQ(shown[199], -1);
    EXPECT_GT(race.racers[0].ship.speed, 0.005f);
}

TEST_F(RaceRulesTest, TheTimeTrialWithoutTheOptionStartsAtTheFirstStep) {
    // prepareRaceState takes the countdown from the option when it is called, so the option is set
    // before each call and cleared again at the end.
    configVars.option[kOptionCountdown] = 0;
    prepareRaceState(gameRace);
    EXPECT_EQ(gameRace.countdownMs, 0);
    EXPECT_EQ(gameRace.countdownShown, -1);
    configVars.option[kOptionCountdown] = 1;
    prepareRaceState(gameRace);
    EXPECT_EQ(gameRace.countdownMs, kCountdownMs);
    EXPECT_EQ(gameRace.countdownShown, 3);
    configVars.option[kOptionCountdown] = 0;
}

// A ship well off the road: a fifth of a unit beside its node.
void pushOffTheRoad(ShipState& s, const TrackView& track, int node) {
    // Placing the ship comes first, as the shift is measured from the node: 0.35 on both axes is
    // about 0.49 in all. The velocity points the same way, so the ship is still moving outward.
    placeShipOnNode(s, track, node);
    s.position.x += 0.35f;
    s.position.z += 0.35f;
    s.velocity = {0.004f, 0, 0.004f};
}

TEST_F(RaceRulesTest, ALostShipIsBackOnTheCentreLineFacingForwardWithinThreeSeconds) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "recovery on" : "recovery off");
        Race race = gridRace(2, 0, raceRules(3, false, on));
        fly(race, 100, true);
        // Noted before the push, to tell later how far from here the ship was put back.
        const int node = race.racers[1].ship.currentNode;
        pushOffTheRoad(race.racers[1].ship, track_, node);
        int backAt = -1;
        // Stops at the first recovery or after 150 steps, which is 3 s. With the 2000 ms floor
        // below, the ship must come back between steps 100 and 150.
        for (int k = 1; k <= 150 && backAt < 0; ++k) {
            const ShipState was = race.racers[1].ship;
            fly(race, 1, true);
            if (race.racers[1].recoveries > 0) backAt = k;
            (void)was;
        }
        if (!on) {
            // Without recovery the ship must also still be off the road, or the other pass could
            // owe its result to the autopilot's own steering.
            EXPECT_EQ(backAt, -1);
            EXPECT_GT(distanceToNode(race.racers[1].ship, track_, race.racers[1].ship.currentNode), 0.12)
                << "it came back to the road by itself";
            continue;
        }
        ASSERT_GT(backAt, 0) << "not put back within 3 s";
        EXPECT_GE(backAt * kStepMs, 2000) << "put back before it had been lost 2 s";
        const ShipState& s = race.racers[1].ship;
        EXPECT_LT(offCentre(s), 1e-3);
        EXPECT_LT(headingError(s), 3.0);
        EXPECT_LT(s.speed, 1e-3f);
        EXPECT_GT(race.racers[1].fade, 0.9f);
        EXPECT_EQ(race.racers[0].recoveries, 0) << "the other ship was not lost";
        // It is put back near where it left the road, and flies on from there.
        const int moved = flight::wrapNode(s.currentNode - node + 256) - 256;
        // Node numbers fall in the racing direction, so the difference may have either sign; up to
        // 12 nodes are allowed.
        EXPECT_LE(std::abs(moved), 12);
        // Another 2 s lets the fade run out and shows that the recovered ship is not taken for
        // lost a second time.
        fly(race, 100, true);
        EXPECT_EQ(race.racers[1].fade, 0.0f);
        EXPECT_GT(race.racers[1].ship.speed, 0.005f);
        EXPECT_EQ(race.racers[1].recoveries, 1);
    }
}

TEST_F(RaceRulesTest, TheRecoverRequestPutsTheShipBackAtOnceOnlyWithTheOption) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "recovery on" : "recovery off");
        Race race = gridRace(1, 0, raceRules(0, false, on));
        fly(race, 60, true);
        const int node = race.racers[0].ship.currentNode;
        pushOffTheRoad(race.racers[0].ship, track_, node);
        race.racers[0].recoverAsked = true;
        // A single step is enough here, far short of the 2 s wait of the automatic recovery.
        fly(race, 1, true);
        const ShipState& s = race.racers[0].ship;
        EXPECT_FALSE(race.racers[0].recoverAsked) << "the step takes the request";
        if (on) {
            EXPECT_EQ(race.racers[0].recoveries, 1);
            EXPECT_LT(offCentre(s), 1e-3);
            EXPECT_LT(headingError(s), 3.0);
        } else {
            // The request is used up but moves nothing, so the ship is still out where it was
            // pushed.
            EXPECT_EQ(race.racers[0].recoveries, 0);
            EXPECT_GT(offCentre(s), 0.3);
        }
    }
}

// RECOVER puts the ship on the node at or behind it, never the one ahead:
// a ship at rest part of the way from one node to the next goes back to the
// first, whichever share of the way.
TEST_F(RaceRulesTest, TheWayBackIsToTheNodeBehind) {
    for (double share : {0.1, 0.5, 0.9}) {
        SCOPED_TRACE(share);
        Race race = gridRace(1, 0, raceRules(0, false, true));
        fly(race, 300, true);
        ShipState& ship = race.racers[0].ship;
        const int node = flight::wrapNode(ship.currentNode + 3);
        const Vec3f& a = track_.nodes[node].position;
        const Vec3f& b = track_.nodes[flight::wrapNode(node - 1)].position;  // the next in the racing direction
        placeShipOnNode(ship, track_, node);
        ship.position.x = static_cast<float>(a.x + (b.x - a.x) * share);
        ship.position.z = static_cast<float>(a.z + (b.z - a.z) * share);
        ship.currentNode = share < 0.5 ? node : flight::wrapNode(node - 1);
        race.racers[0].recoverAsked = true;
        const ShipControls idle[kMaxRacers];
        StepClock clock;
        clock.fixedNow = race.now + kStepMs;
        raceStep(race, idle, track_, 1.0, clock);
        ASSERT_EQ(race.racers[0].recoveries, 1);
        EXPECT_EQ(ship.currentNode, node);
        EXPECT_NEAR(ship.position.x, a.x, 1e-4);
        EXPECT_NEAR(ship.position.z, a.z, 1e-4);
    }
}

// A ship held where it is with its engines full (by a wall, by another
// ship) is stuck: after 3 s of it the picture fades and it is put back. At
// rest with the engines off, or flying on, it is left alone.
TEST_F(RaceRulesTest, AShipThatThrustsWithoutMovingFor3SIsPutBack) {
    enum Hold { kHeld, kIdle, kFree };
    const struct {
        const char* name;
        Hold hold;
        bool putBack;
    } cases[] = {{"full thrust, held in place", kHeld, true},
                 {"engines off, at rest", kIdle, false},
                 {"full thrust, flying on", kFree, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Race race = gridRace(1, 0, raceRules(0, false, true));
        fly(race, 200, true);
        Racer& r = race.racers[0];
        placeShipOnNode(r.ship, track_, r.ship.currentNode);
        int fadingAt = -1;
        for (int k = 1; k <= 400 && r.recoveries == 0; ++k) {
            ShipControls controls[kMaxRacers];
            if (c.hold != kIdle) controls[0].axis[kAxisThrust1] = controls[0].axis[kAxisThrust2] = 1.0f;
            if (c.hold == kFree) controls[0] = race.autopilot.controls(r.ship, track_, 1.0);
            StepClock clock;
            clock.fixedNow = race.now + kStepMs;
            // The step's two halves, with the ship held between them where it began.
            const RaceStepNote note = stepRacers(race, controls, track_, 1.0, clock);
            if (c.hold == kHeld) {
                r.ship.position = r.stepFrom;
                r.ship.velocity = Vec3f();
            }
            contactPass(race);
            settleRacers(race, track_, 1.0, note);
            if (fadingAt < 0 && r.recovery == RecoveryPhase::FadingOut) fadingAt = k;
        }
        if (!c.putBack) {
            EXPECT_EQ(fadingAt, -1);
            EXPECT_EQ(r.recoveries, 0);
            continue;
        }
        ASSERT_GT(fadingAt, 0) << "never counted stuck";
        // 3 s once the engines are past a quarter, which they reach in a few steps.
        EXPECT_GE(fadingAt * kStepMs, 3000);
        EXPECT_LE(fadingAt * kStepMs, 3200);
        EXPECT_EQ(r.recoveries, 1);
    }
}

// The records follow the player's racer, not the one the camera watches.
TEST_F(RaceRulesTest, OnlyThePlayersLapsReachTheRecords) {
    // The player is racer 0 and the view is on racer 1, so records that followed the camera would
    // hold the wrong ship.
    Race race = gridRace(3, 2, raceRules(2, false, false));
    race.viewed = 1;
    beginRaceRecords(race.records, TrackRecordsRead(), 42, true, "TESTER", 20261216);
    fly(race, 200, true);
    // ASSERT stops the test here because back() on an empty vector is undefined.
    ASSERT_FALSE(race.records.lapPoses.empty());
    const GhostPose& last = race.records.lapPoses.back();
    EXPECT_EQ(std::memcmp(&last.position, &race.racers[0].ship.position, sizeof last.position), 0);
    // Also checks that the two ships stand in different places; otherwise the match above would
    // prove nothing.
    EXPECT_NE(std::memcmp(&last.position, &race.racers[1].ship.position, sizeof last.position), 0);
    // With the first 200 steps this makes 3000, one minute, for the player to complete a lap.
    fly(race, 2800, true);
    ASSERT_GE(race.racers[0].lap.lapCount, 1);
    EXPECT_EQ(race.records.lapCountSeen, race.racers[0].lap.lapCount);
    EXPECT_FALSE(race.records.newLaps.empty()) << "the player's clean lap is a record on a fresh track";
    // With the player a computer's racer, no lap is weighed as a record.
    Race demo = gridRace(2, 0, raceRules(1, false, false));
    // gridRace marks racer 0 as human, so the flag is cleared after it and before the records
    // begin.
    demo.racers[0].human = false;
    beginRaceRecords(demo.records, TrackRecordsRead(), 42, true, "TESTER", 20261216);
    fly(demo, 2500, true);
    // A lap must have been finished, or an empty list of new laps would say nothing.
    ASSERT_GE(demo.racers[0].lap.lapCount, 1);
    EXPECT_TRUE(demo.records.newLaps.empty());
}

// A lap with a way back in it, asked for or not, counts in the race but is
// never a record; the clean lap after it is.
TEST_F(RaceRulesTest, ALapWithARecoveryInItIsNeverARecord) {
    for (bool asked : {true, false}) {
        SCOPED_TRACE(asked ? "RECOVER" : "lost and put back");
        Race race = gridRace(1, 0, raceRules(0, false, true));
        beginRaceRecords(race.records, TrackRecordsRead(), 42, true, "TESTER", 20261216);
        fly(race, 600, true);
        if (asked) {
            race.racers[0].recoverAsked = true;
            fly(race, 1, true);
        } else {
            pushOffTheRoad(race.racers[0].ship, track_, race.racers[0].ship.currentNode);
            for (int k = 0; k < 200 && race.racers[0].recoveries == 0; ++k) fly(race, 1, false);
        }
        ASSERT_EQ(race.racers[0].recoveries, 1);
        for (int k = 0; k < 6000 && race.racers[0].lap.lapCount < 1; ++k) fly(race, 1, true);
        ASSERT_EQ(race.racers[0].lap.lapCount, 1) << "the lap counts in the race";
        EXPECT_TRUE(race.records.newLaps.empty());
        EXPECT_TRUE(race.records.newGhost.empty());
        EXPECT_FALSE(race.records.lastStep.newRecord);
        for (int k = 0; k < 6000 && race.racers[0].lap.lapCount < 2; ++k) fly(race, 1, true);
        ASSERT_EQ(race.racers[0].lap.lapCount, 2);
        EXPECT_EQ(race.racers[0].recoveries, 1);
        EXPECT_EQ(race.records.newLaps.size(), 1u) << "the clean lap after it is a record";
    }
}

// At the player's finish its race stops: the lap figures, the records and
// the ghost take nothing of what its ship does after, and "FINISHED" shows
// 2 s before the results, however soon the others are done.
TEST_F(RaceRulesTest, ThePlayersRaceStopsAtTheFinish) {
    Race race = gridRace(2, 1, raceRules(1, false, false));
    beginRaceRecords(race.records, TrackRecordsRead(), 42, true, "TESTER", 20261216);
    for (int k = 0; k < 8000 && !race.finished; ++k) fly(race, 1, true);
    ASSERT_TRUE(race.finished);
    // The other one is done at once: the results are final.
    race.racers[1].lapsToRun = race.racers[1].lap.lapCount;
    fly(race, 1, true);
    ASSERT_TRUE(race.over);
    const LapTimer lap = race.racers[0].lap;
    const size_t records = race.records.newLaps.size(), poses = race.records.lapPoses.size();
    const int32_t lastLap = lap.lapTimes[0];
    RaceView view;
    int finishedSteps = 0;
    for (int k = 0; k < 3000; ++k) {
        fly(race, 1, true);
        makeRaceView(view, race, 1.0, race.now);
        if (view.finished) {
            ++finishedSteps;
            EXPECT_FALSE(view.resultsShown);
        }
        if (k == 50) EXPECT_TRUE(view.finished) << "FINISHED went at once";
        if (race.now - race.finishedAt < kFinishShownMs) ASSERT_FALSE(view.resultsShown) << k;
        ASSERT_EQ(view.lapTime, lastLap) << k;
        ASSERT_FALSE(view.ghostShown);
    }
    EXPECT_GE(finishedSteps * kStepMs, kFinishShownMs - 2 * kStepMs);
    EXPECT_TRUE(view.resultsShown);
    EXPECT_TRUE(view.returnHint);
    EXPECT_EQ(std::memcmp(&race.racers[0].lap, &lap, sizeof lap), 0) << "a lap after the finish reached the clock";
    EXPECT_EQ(race.records.newLaps.size(), records);
    EXPECT_EQ(race.records.lapPoses.size(), poses);
    EXPECT_EQ(view.lapCount, 1);
    EXPECT_EQ(view.bestLap, lastLap);
    // A view made again shows no panel until the loop puts its own in.
    view.panel = PanelKind::Pause;
    view.panelSelected = 1;
    makeRaceView(view, race, 1.0, race.now);
    EXPECT_EQ(view.panel, PanelKind::None) << "a closed panel stays in the picture";
    EXPECT_EQ(view.panelSelected, 0);
}

// Autopilots on a grid, contact, the countdown and recovery: flown twice
// from the same start, byte for byte the same race.
TEST_F(RaceRulesTest, ARaceFlownTwiceIsTheSameByteForByte) {
    const Race start = gridRace(6, 3, raceRules(2, true, true));
    // Both flights start from copies of one grid, so any difference must arise while flying.
    Race first = start, second = start;
    fly(first, 4500, true);
    fly(second, 4500, true);
    int contacts = 0;
    for (int i = 0; i < 6; ++i) {
        const Racer& a = first.racers[i];
        const Racer& b = second.racers[i];
        // memcmp compares the stored bits, which is stricter than ==: even 0.0 against -0.0 would
        // fail.
        EXPECT_EQ(std::memcmp(&a.ship, &b.ship, sizeof a.ship), 0) << i;
        EXPECT_EQ(std::memcmp(&a.lap, &b.lap, sizeof a.lap), 0) << i;
        EXPECT_EQ(std::memcmp(a.progressTime, b.progressTime, sizeof a.progressTime), 0) << i;
        EXPECT_EQ(a.contacts, b.contacts);
        // Each racer must have completed a lap, so the comparison covers lap counting as well as
        // flight.
        EXPECT_GE(a.lap.lapCount, 1) << i;
        contacts += a.contacts;
    }
    EXPECT_EQ(std::memcmp(&first.standings, &second.standings, sizeof first.standings), 0);
    // Without a contact the run would leave the collision code out of the comparison.
    EXPECT_GT(contacts, 0) << "six autopilots on one line never touched";
    // Never two ships in one another after a step.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < i; ++j) {
            const double dx = first.racers[i].ship.position.x - first.racers[j].ship.position.x;
            const double dz = first.racers[i].ship.position.z - first.racers[j].ship.position.z;
            // The 0.999 leaves room for rounding in ships just pushed apart to the limit. Checking
            // the first race is enough, since the second has the same ship bytes.
            EXPECT_GE(std::sqrt(dx * dx + dz * dz), 2.0 * kShipContactRadius * 0.999);
        }
    std::printf("race flown twice: %d contacts, laps %d %d %d %d %d %d, places %d %d %d %d %d %d\n", contacts,
                first.racers[0].lap.lapCount, first.racers[1].lap.lapCount, first.racers[2].lap.lapCount,
                first.racers[3].lap.lapCount, first.racers[4].lap.lapCount, first.racers[5].lap.lapCount,
                first.standings.place[0], first.standings.place[1], first.standings.place[2],
                first.standings.place[3], first.standings.place[4], first.standings.place[5]);
}

}  // namespace
