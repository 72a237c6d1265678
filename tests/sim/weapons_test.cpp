// Combat on the game's own track, windowless: pads, rockets, mines and the
// shield, stepped by the race's own step.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

#include "race/enter.h"
#include "race/loop.h"
#include "session/grid.h"
#include "session/race.h"
#include "session/weapons.h"
#include "tests/sim/flight_setup.h"

namespace {

// Enters the game's race once per test, then lets each test work on its own copy of that race,
// made by parked and moved on only by step. Tests can therefore set positions, counts and timers
// by hand between steps.
class WeaponsTest : public ::testing::Test {
protected:
    // The old directory is stored before anything can fail, because TearDown runs even after a
    // failed assertion here and needs a place to go back to. An empty string from
    // enterRaceWithoutWindow means success.
    void SetUp() override {
        char cwd[4096];
        previousDir_ = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
        ASSERT_EQ(flight::enterRaceWithoutWindow(GAME_DIR), "") << "build the gamedata target first";
        track_ = currentTrack();
    }
    void TearDown() override {
        // The option is global and one test below changes it, so it is put back to 0 for the next.
        configVars.option[kOptionWeapons] = 0;
        ASSERT_EQ(chdir(previousDir_.c_str()), 0);
    }

    // count ships at rest on the centre line, racer i `at[i]` nodes ahead of the
    // start (the racing direction runs toward lower nodes), armed with `weapons`.
    Race parked(int count, const int* at, int weapons = kWeaponsAll) {
        // The at array needs at least count entries. The copy leaves gameRace as it was, so a test
        // may call this once for each of its cases.
        Race race = gameRace;
        race.racerCount = count;
        for (int i = 0; i < count; ++i) {
            Racer& r = race.racers[i];
            // Every racer starts as a copy of racer 0, so they differ only in where they stand.
            r = gameRace.racers[0];
            // Ahead means a lower node: at[i] = 8 gives startNode - 8, and -6 gives startNode + 6,
            // behind the start.
            placeShipOnNode(r.ship, track_, track_.startNode - at[i]);
            // Keeps no trace of the place the copied racer had before it was moved.
            r.before = r.ship;
        }
        RaceRules rules;
        rules.weapons = weapons;
        // A fixed seed makes the pads' draws the same in every run.
        rules.seed = 7;
        beginRaceRules(race, rules);
        // Cleared after the rules are set, so the race is under way from its first step.
        race.starting = false;
        return race;
    }

    // One race step at 20 ms with these controls (the rest idle).
    void step(Race& race, const ShipControls* controls = nullptr) {
        ShipControls idle[kMaxRacers];
        // The clock belongs to the fixture, so time runs on through all the steps of a test. It
        // moves before the race does.
        clock_.fixedNow += kStepMs;
        raceStep(race, controls ? controls : idle, track_, 1.0, clock_);
    }
    void steps(Race& race, int n) {
        for (int k = 0; k < n; ++k) step(race);
    }
    // Racer i presses FIRE (or MINE) for one step.
    void press(Race& race, int i, bool mine = false) {
        // The controls live for this one step only; the next plain step is idle, which releases
        // the key.
        ShipControls c[kMaxRacers];
        (mine ? c[i].mine : c[i].fire) = 1.0f;
        step(race, c);
    }

    // Taken once in SetUp. A test that loads another track must take a view of its own.
    TrackView track_;
    StepClock clock_;

private:
    std::string previousDir_;
};

int liveBursts(const RaceCombat& combat, BurstKind kind) {
    // Bursts sit in fixed entries with a live flag, so spent ones have to be left out of the
    // count.
    int n = 0;
    for (const Burst& b : combat.bursts) n += b.live && b.kind == kind ? 1 : 0;
    return n;
}

// Who a rocket fired from racer 0 strikes, by where the others stand (nodes
// ahead of the start; racer 0 at 0). The nodes are about 0.06 apart.
struct RocketCase {
    const char* name;
    int count;
    // Entry 0 is the shooter, and entries from count on are not used.
    int at[4];
    int struck;  // -1: nobody
    float nudge[4];  // world units more along the racing direction: a step's flight is about 0.04
};

void nudgeAhead(ShipState& ship, float by) {
    // Heading is in degrees and 90 points along +x: at heading 90 a nudge of 0.014 adds 0.014 to x
    // and nothing to z. Height is left alone.
    const double h = (static_cast<double>(ship.heading) - 90.0) * 3.14159265358979323846 / 180.0;
    ship.position.x = static_cast<float>(ship.position.x + std::cos(h) * by);
    ship.position.z = static_cast<float>(ship.position.z + std::sin(h) * by);
}

TEST_F(WeaponsTest, ARocketMeetsTheFirstShipInItsPathAndNoOneBehind) {
    const RocketCase cases[] = {
        {"one ahead", 2, {0, 8}, 1},
        {"the nearer of two ahead", 3, {0, 8, 16}, 1},
        {"the nearer listed last", 3, {0, 16, 8}, 2},
        {"one behind only", 2, {0, -6}, -1},
        {"behind and ahead", 3, {0, -4, 10}, 2},
        // Both within the first step's flight: the one it meets first, whichever is listed first.
        {"two in one step, the nearer listed last", 3, {0, 0, 0}, 2, {0, 0.032f, 0.014f}},
        {"two in one step, the nearer listed first", 3, {0, 0, 0}, 1, {0, 0.014f, 0.032f}},
    };
    for (const RocketCase& c : cases) {
        Race race = parked(c.count, c.at);
        // Starts at 1, so the shooter stays put. Cases that list no nudge get zeros and do not
        // move.
        for (int i = 1; i < c.count; ++i) nudgeAhead(race.racers[i].ship, c.nudge[i]);
        race.racers[0].combat.rockets = 1;
        press(race, 0);
        EXPECT_EQ(race.racers[0].combat.rockets, 0) << c.name;
        // A rocket's whole life in steps and two more, so that one which meets nobody is gone as
        // well.
        steps(race, kRocketLifeMs / kStepMs + 2);
        EXPECT_EQ(rocketsInFlight(race.combat), 0) << c.name << ": the rocket is spent";
        for (int i = 1; i < c.count; ++i) {
            const RacerCombat& rc = race.racers[i].combat;
            EXPECT_EQ(rc.hitsTaken, i == c.struck ? 1 : 0) << c.name << ": racer " << i;
            // One rocket hit takes 25 of the 100.
            EXPECT_FLOAT_EQ(rc.energy, i == c.struck ? 75.0f : 100.0f) << c.name << ": racer " << i;
        }
        EXPECT_EQ(race.racers[0].combat.hitsGiven, c.struck >= 0 ? 1 : 0) << c.name;
        EXPECT_EQ(race.racers[0].combat.hitsTaken, 0) << c.name << ": never its own";
    }
}

TEST_F(WeaponsTest, ARocketFlownAtAnAngleBurstsOnTheWall) {
    const int at[] = {0, 40};
    Race race = parked(2, at);
    race.racers[0].ship.heading += 12.0f;  // nosed toward one wall
    race.racers[0].combat.rockets = 1;
    press(race, 0);
    int wall = 0, ms = 0;
    // Bursts are looked for after every step, since one may be over before the rocket's full life
    // has passed. A burst that lasts several steps is counted several times, which is why only
    // more than zero is asked for.
    for (; ms < kRocketLifeMs && rocketsInFlight(race.combat) > 0; ms += kStepMs) {
        step(race);
        wall += liveBursts(race.combat, kBurstWall);
    }
    EXPECT_GT(wall, 0) << "no burst on the wall";
    // The loop ends early only when the rocket is gone, so ms short of the full life means
    // something stopped it.
    EXPECT_LT(ms, kRocketLifeMs) << "it flew its whole life";
    EXPECT_EQ(race.racers[1].combat.hitsTaken, 0);
}

TEST_F(WeaponsTest, ARocketHoldsItsHeightOverTheRoadAndDiesAfterThreeSeconds) {
    const int at[] = {0};
    Race race = parked(1, at);
    race.racers[0].combat.rockets = 1;
    // Read before the shot, as the height the rocket has to keep over the road.
    const float above = race.racers[0].ship.position.y - track_.nodes[race.racers[0].ship.currentNode].position.y;
    press(race, 0);
    // Starts at 1 for the step of the press. The limit of 1000 in the loop only stops a rocket
    // that never dies from hanging the test.
    int steps = 1;
    double farthest = 0;
    while (rocketsInFlight(race.combat) > 0 && steps < 1000) {
        for (const Rocket& k : race.combat.rockets)
            if (k.live) {
                // The point on the road under the rocket: same node, along and lateral, but height
                // 0. Comparing with this rather than with a fixed y lets the road rise and fall.
                const Vec3f road = rocketPoint(track_, k.node, k.along, k.lateral, 0.0);
                farthest = std::max(farthest, std::fabs(static_cast<double>(k.position.y - road.y) - above));
            }
        step(race);
        ++steps;
    }
    EXPECT_EQ(steps, kRocketLifeMs / kStepMs) << "the step it leaves is its first";
    EXPECT_LT(farthest, 0.0004) << "it left its height over the road";
    // With nobody hit and no wall met, it still ends in one burst of its own kind.
    EXPECT_EQ(liveBursts(race.combat, kBurstRocket), 1);
}

TEST_F(WeaponsTest, AMineIsHarmlessForHalfASecondThenStrikesTheFirstToTouchItItsDropperToo) {
    const int at[] = {0, 30};
    Race race = parked(2, at);
    race.racers[0].combat.mines = 2;
    press(race, 0, true);
    ASSERT_EQ(minesLying(race.combat), 1);
    Vec3f spot;
    for (const Mine& m : race.combat.mines)
        if (m.live) spot = m.position;
    // Racer 1 parked on the mine: nothing while it arms, a hit the step it is armed.
    race.racers[1].ship.position = spot;
    int armedAt = 0;
    // The step of the drop already used one kStepMs, so the time since the drop is ms + kStepMs.
    // With 20 ms steps and 500 ms to arm, the hit must come where ms is 480.
    for (int ms = kStepMs; ms <= 2 * kMineArmMs && !armedAt; ms += kStepMs) {
        step(race);
        if (race.racers[1].combat.hitsTaken > 0) armedAt = ms + kStepMs;
    }
    EXPECT_EQ(armedAt, kMineArmMs) << "struck too soon or never";
    // A mine costs 15: 100 - 15 = 85.
    EXPECT_FLOAT_EQ(race.racers[1].combat.energy, 85.0f);
    EXPECT_EQ(race.racers[0].combat.hitsGiven, 1);
    EXPECT_EQ(minesLying(race.combat), 0);
    EXPECT_EQ(liveBursts(race.combat, kBurstMine), 1);

    // Its own second mine, once armed, strikes its dropper; a hit on itself gives nothing.
    press(race, 0, true);
    // The first mine is spent, so the only live one is the one just dropped.
    for (const Mine& m : race.combat.mines)
        if (m.live) spot = m.position;
    // The dropper is moved onto its mine only after the arming time, so the hit comes from the
    // single step that follows.
    steps(race, kMineArmMs / kStepMs);
    race.racers[0].ship.position = spot;
    step(race);
    EXPECT_EQ(race.racers[0].combat.hitsTaken, 1);
    EXPECT_EQ(race.racers[0].combat.hitsGiven, 1);
}

TEST_F(WeaponsTest, AMineLiesThirtySeconds) {
    const int at[] = {0};
    Race race = parked(1, at);
    race.racers[0].combat.mines = 1;
    race.racers[0].ship.position.x += 0.5f;  // well away from it afterwards
    press(race, 0, true);
    race.racers[0].ship.position.x += 0.5f;
    // The drop itself was one step. For a life of 30000 ms, or 1500 steps, this makes 1499 in all
    // and the mine still lies; two more make 1501 and it must be gone.
    steps(race, kMineLifeMs / kStepMs - 2);
    EXPECT_EQ(minesLying(race.combat), 1);
    steps(race, 2);
    EXPECT_EQ(minesLying(race.combat), 0);
}

TEST_F(WeaponsTest, AHitShipCannotBeHitAgainForTwoSeconds) {
    const int at[] = {0, 8};
    Race race = parked(2, at);
    race.racers[0].combat.rockets = 9;
    // Hit directly rather than by a rocket, so the grace starts at a known moment, ms = 0.
    hitRacer(race, 1, 0, kRocketCost);
    // Every quarter second a rocket: those that reach it within 2 s pass through.
    int secondHitMs = 0;
    for (int ms = 0; ms < 3000 && !secondHitMs; ms += kStepMs) {
        ShipControls c[kMaxRacers];
        // The key goes down on even steps and up on odd ones, so each press is a new one and not a
        // key held down.
        c[0].fire = (ms / kStepMs) % 2 == 0 ? 1.0f : 0.0f;
        step(race, c);
        if (race.racers[1].combat.hitsTaken > 1) secondHitMs = ms + kStepMs;
    }
    EXPECT_GE(secondHitMs, kImmuneMs);
    // The 400 ms leave room for the next shot after the grace and its flight over 8 nodes.
    EXPECT_LE(secondHitMs, kImmuneMs + 400);
    // Two rocket hits: 100 - 25 - 25 = 50, with too little quiet time for any to come back.
    EXPECT_FLOAT_EQ(race.racers[1].combat.energy, 50.0f);
}

TEST_F(WeaponsTest, EnergyAtZeroKnocksOutForThreeSecondsThenPutsBackOnTheRoadWithFifty) {
    const int at[] = {0, 10};
    Race race = parked(2, at);
    Racer& r = race.racers[1];
    // Three hits leave 75, 50 and 25, all above zero, so no knockout may be counted yet.
    for (int k = 0; k < 3; ++k) {
        hitRacer(race, 1, 0, kRocketCost);
        EXPECT_GT(r.combat.energy, 0.0f);
        // Ends the grace by hand; otherwise the next hit would fall within it.
        r.combat.immuneMs = 0;
    }
    EXPECT_EQ(r.combat.knockouts, 0);
    hitRacer(race, 1, 0, kRocketCost);
    EXPECT_FLOAT_EQ(r.combat.energy, 0.0f);
    EXPECT_EQ(r.combat.knockouts, 1);
    EXPECT_EQ(race.racers[0].combat.hitsGiven, 4);
    // Off the line and across the road as it comes to rest: full thrust moves nothing.
    r.ship.position.x += 0.05f;
    ShipControls c[kMaxRacers];
    c[1].axis[kAxisThrust1] = c[1].axis[kAxisThrust2] = 1.0f;
    // Runs one step short of the knockout time. For 3000 ms that is 149 steps, and the single step
    // after the loop is the 150th, which must bring the ship back.
    for (int ms = kStepMs; ms < kKnockOutMs; ms += kStepMs) {
        step(race, c);
        ASSERT_LT(r.ship.thrust1 + r.ship.thrust2, 1e-6f) << "engines on at " << ms << " ms";
        ASSERT_FALSE(hittable(r.combat));
    }
    step(race, c);
    EXPECT_FLOAT_EQ(r.combat.energy, kBackEnergy);
    EXPECT_LT(distanceToNode(r.ship, track_, r.ship.currentNode), 0.01) << "not put back on the road";
    EXPECT_FALSE(hittable(r.combat)) << "put back, then two seconds' grace";
    // The grace counts from the moment the ship is put back, not from the hit that knocked it out.
    steps(race, kImmuneMs / kStepMs);
    EXPECT_TRUE(hittable(r.combat));
}

TEST_F(WeaponsTest, EnergyComesBackAtTwoASecondAfterFiveQuietSeconds) {
    const int at[] = {0, 10};
    Race race = parked(2, at);
    hitRacer(race, 1, 0, kMineCost);
    // Nothing returns up to 5000 ms, then 2 a second: 85 + 2 x 1 = 87 at 6000 and 85 + 2 x 5 = 95
    // at 10000. At 20000 it would be 115, so that mark checks the cap at 100.
    const struct {
        int ms;
        float energy;
    } marks[] = {{1000, 85}, {4980, 85}, {5000, 85}, {6000, 87}, {10000, 95}, {20000, 100}};
    int ms = 0;
    for (const auto& m : marks) {
        // ms is not reset between marks, so each mark is a time since the hit.
        for (; ms < m.ms; ms += kStepMs) step(race);
        EXPECT_NEAR(race.racers[1].combat.energy, m.energy, 1e-3) << "at " << m.ms << " ms";
    }
}

TEST_F(WeaponsTest, AHitCostsMostOfTheSpeedAndWobblesTheSteeringForASecond) {
    const int at[] = {0, 10};
    Race race = parked(2, at);
    Racer& r = race.racers[1];
    // A parked ship has no speed to lose, so it is given some by hand. The hit must take more than
    // half of it.
    r.ship.velocity = {0.01f, 0.0f, 0.0f};
    r.ship.speed = 0.01f;
    hitRacer(race, 1, 0, kRocketCost);
    EXPECT_LT(r.ship.speed, 0.005f);
    ShipControls straight;
    straight.axis[kAxisThrust1] = 1.0f;
    int turnsLeft = 0, turnsRight = 0;
    for (int ms = 0; ms < kWobbleMs; ms += kStepMs) {
        ShipControls c = straight;
        // Works on a fresh copy of the straight controls, so what is counted is the wobble alone.
        // The step below runs on idle controls and only moves the timers on.
        combatControls(r.combat, c);
        turnsLeft += c.axis[kAxisHalfSteerLeft] > 0 ? 1 : 0;
        turnsRight += c.axis[kAxisHalfSteerRight] > 0 ? 1 : 0;
        EXPECT_EQ(c.axis[kAxisThrust1], 1.0f) << "a hit takes no thrust";
        step(race);
    }
    EXPECT_GT(turnsLeft, 0);
    EXPECT_GT(turnsRight, 0);
    ShipControls c = straight;
    combatControls(r.combat, c);
    // Once the wobble is over the controls must pass through unchanged, byte for byte.
    EXPECT_EQ(std::memcmp(&c, &straight, sizeof c), 0) << "still wobbling after a second";
}

// Pads: the track's own nodes give four rows of three, on straights, spread round the lap.
TEST_F(WeaponsTest, EveryTrackHasFourRowsOfThreePadsOnStraightsSpreadRoundTheLap) {
    for (int t = 0; t < 3; ++t) {
        // Loading replaces the current track, so the view is taken again for each one and track_
        // is not used here.
        ASSERT_TRUE(loadTrack(trackFilePath(t).c_str())) << t;
        const TrackView track = currentTrack();
        RaceCombat combat;
        placePads(combat, track);
        const int n = usableNodeCount(track);
        int placeNode[kPadPlaces];
        for (int p = 0; p < kPadPlaces; ++p) {
            // Pads are stored row after row: with three to a row, place 1 starts at entry 3. The
            // first pad's node stands for the row, and the loop below checks that the others share
            // it.
            placeNode[p] = combat.pads[p * kPadsPerPlace].node;
            const TrackNode& node = track.nodes[placeNode[p]];
            for (int j = 0; j < kPadsPerPlace; ++j) {
                const WeaponPad& pad = combat.pads[p * kPadsPerPlace + j];
                EXPECT_EQ(pad.node, placeNode[p]);
                const double dx = pad.position.x - node.position.x, dz = pad.position.z - node.position.z;
                // Pad 1 of a row lies on the node itself and the other two kPadLateral away from
                // it. Height is left out of the distance.
                EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), j == 1 ? 0.0 : kPadLateral, 1e-3) << t << " pad " << j;
            }
            // A straight: the road turns little over the sixteen nodes round it.
            const Vec3f& a = track.nodes[flight::wrapNode(placeNode[p] + 8)].position;
            const Vec3f& m = node.position;
            const Vec3f& b = track.nodes[flight::wrapNode(placeNode[p] - 8)].position;
            // Both vectors run in the racing direction, from 8 nodes before the place to it and
            // from it to 8 nodes after. On a perfect straight the cosine is 1; 0.97 allows a turn
            // of about 14 degrees.
            const double ux = m.x - a.x, uz = m.z - a.z, vx = b.x - m.x, vz = b.z - m.z;
            const double cosine = (ux * vx + uz * vz) / std::sqrt((ux * ux + uz * uz) * (vx * vx + vz * vz));
            EXPECT_GT(cosine, 0.97) << "track " << t << " place " << p << " lies in a bend";
        }
        for (int p = 0; p < kPadPlaces; ++p) {
            // The modulo closes the lap, so the gap from the last place back to the first is
            // checked too. Four even gaps would be a quarter of the lap each; half of that is the
            // least allowed.
            const int gap = nodesAhead(placeNode[p], placeNode[(p + 1) % kPadPlaces], track);
            EXPECT_GE(gap, n / 8) << "track " << t << ": places " << p << " and " << p + 1 << " crowd";
        }
    }
}

TEST_F(WeaponsTest, ATakenPadIsDarkForThreeSecondsForEveryone) {
    const int at[] = {0, 60, 60};
    Race race = parked(3, at, kWeaponsRockets);
    step(race);  // the pads are placed on the first step
    // A copy, because the pad's own entry changes when it is taken. Entry 4 is the middle pad of
    // the second row.
    const WeaponPad pad = race.combat.pads[4];
    race.racers[1].ship.position = pad.position;
    step(race);
    EXPECT_EQ(race.racers[1].combat.rockets, kPickupRockets);
    EXPECT_EQ(race.racers[1].combat.pickups, 1);
    // Moved well away, so that racer 1 cannot take the pad again before racer 2.
    race.racers[1].ship.position.x += 1.0f;
    // Racer 2 waits on it: nothing till the pad is lit again.
    race.racers[2].ship.position = pad.position;
    int litAgainMs = 0;
    for (int ms = kStepMs; ms <= kPadDarkMs + 100 && !litAgainMs; ms += kStepMs) {
        step(race);
        // Put back after every step, in case the step moved the ship off the pad.
        race.racers[2].ship.position = pad.position;
        if (race.racers[2].combat.pickups > 0) litAgainMs = ms;
    }
    EXPECT_EQ(litAgainMs, kPadDarkMs);
    // Racer 2's pickup was in the last step run, so the dark time has just begun again in full.
    EXPECT_EQ(race.combat.pads[4].darkMs, kPadDarkMs);
    EXPECT_EQ(race.racers[0].combat.pickups, 0);
}

TEST_F(WeaponsTest, CountsAreCappedAtNine) {
    // A pad gives 3 rockets or 5 mines, so 7 rockets end at 9 and not 10, and 5 mines at 9 and not
    // 10. The kind not given must stay as it was.
    const struct {
        int weapons;
        int rockets, mines;  // carried before
        int rocketsAfter, minesAfter;
    } cases[] = {
        {kWeaponsRockets, 0, 0, 3, 0},
        {kWeaponsRockets, 7, 0, 9, 0},
        {kWeaponsRockets, 9, 4, 9, 4},
        {kWeaponsMines, 0, 0, 0, 5},
        {kWeaponsMines, 3, 5, 3, 9},
        {kWeaponsMines, 0, 9, 0, 9},
    };
    for (const auto& c : cases) {
        const int at[] = {60};
        Race race = parked(1, at, c.weapons);
        // The pads have no positions until the first step has placed them. The counts are set
        // after it, so it cannot change them.
        step(race);
        race.racers[0].combat.rockets = c.rockets;
        race.racers[0].combat.mines = c.mines;
        race.racers[0].ship.position = race.combat.pads[0].position;
        step(race);
        EXPECT_EQ(race.racers[0].combat.rockets, c.rocketsAfter) << c.weapons << " " << c.rockets;
        EXPECT_EQ(race.racers[0].combat.mines, c.minesAfter) << c.weapons << " " << c.mines;
    }
}

TEST_F(WeaponsTest, ThePadsDrawIsTheSameForTheSamePadLapAndSeed) {
    int rockets = 0, differsBySeed = 0, differsByLap = 0, differsByPad = 0;
    for (uint32_t seed : {1u, 2u, 77u, 123456u}) {
        for (int pad = 0; pad < kPadCount; ++pad) {
            for (int lap = 0; lap < 9; ++lap) {
                const bool r = padGivesRockets(seed, pad, lap, kWeaponsAll);
                EXPECT_EQ(r, padGivesRockets(seed, pad, lap, kWeaponsAll));
                rockets += r ? 1 : 0;
                // Compared with the very next seed, so neighbouring seeds must already give
                // different draws; lap and pad are treated the same way below.
                differsBySeed += r != padGivesRockets(seed + 1, pad, lap, kWeaponsAll) ? 1 : 0;
                differsByLap += r != padGivesRockets(seed, pad, lap + 1, kWeaponsAll) ? 1 : 0;
                differsByPad += r != padGivesRockets(seed, (pad + 1) % kPadCount, lap, kWeaponsAll) ? 1 : 0;
                // With only one kind allowed the draw has no say.
                EXPECT_TRUE(padGivesRockets(seed, pad, lap, kWeaponsRockets));
                EXPECT_FALSE(padGivesRockets(seed, pad, lap, kWeaponsMines));
            }
        }
    }
    // Four seeds, every pad and nine laps: with 12 pads, 432 draws. Rockets must then come up more
    // than 108 and fewer than 324 times.
    const int draws = 4 * kPadCount * 9;
    // Both kinds come up, and each of seed, lap and pad changes the draw.
    EXPECT_GT(rockets, draws / 4);
    EXPECT_LT(rockets, 3 * draws / 4);
    EXPECT_GT(differsBySeed, draws / 4);
    EXPECT_GT(differsByLap, draws / 4);
    EXPECT_GT(differsByPad, draws / 4);
}

TEST_F(WeaponsTest, OptionTwentyArmsOnlyRacesAgainstRivals) {
    const struct {
        int option;
        // Values outside 1 to 3, including a negative one, mean no weapons, and a time trial has
        // none whatever the option says.
        int rivals, timeTrial;
    } cases[] = {{0, kWeaponsNone, kWeaponsNone}, {1, kWeaponsAll, kWeaponsNone}, {2, kWeaponsRockets, kWeaponsNone},
                 {3, kWeaponsMines, kWeaponsNone}, {4, kWeaponsNone, kWeaponsNone}, {-1, kWeaponsNone, kWeaponsNone}};
    for (const auto& c : cases) {
        configVars.option[kOptionWeapons] = static_cast<int8_t>(c.option);
        EXPECT_EQ(rivalRaceRules().weapons, c.rivals) << c.option;
        EXPECT_EQ(timeTrialRules().weapons, c.timeTrial) << c.option;
    }
}

// Racer i's controls at step k: each flies its own pattern and fires and drops now and then.
ShipControls armedControls(int racer, int step) {
    // Depends on nothing but racer and step, so two flights get exactly the same keys.
    ShipControls c;
    c.axis[kAxisThrust1] = 1.0f;
    c.axis[kAxisThrust2] = racer % 2 == 0 ? 1.0f : 0.7f;
    // Racer 0 flies straight for 30 steps, left for 30, straight for 30, right for 30 and starts
    // again. Each later racer's stretches are 7 steps longer, so the ships drift out of step with
    // each other.
    const int phase = (step / (30 + 7 * racer)) % 4;
    if (phase == 1) c.axis[kAxisHalfSteerLeft] = 1.0f;
    if (phase == 3) c.axis[kAxisHalfSteerRight] = 1.0f;
    // Held for 2 steps in every 40 and shifted by racer: racer 0 fires at steps 0 and 1, racer 1
    // at 27 and 28.
    c.fire = (step + 13 * racer) % 40 < 2 ? 1.0f : 0.0f;
    c.mine = (step + 17 * racer) % 70 < 2 ? 1.0f : 0.0f;
    return c;
}

// The race comes in by value and the clock is new, so the same start can be flown again from
// exactly the same state.
Race flownArmed(Race race, int steps, int weapons) {
    const TrackView track = currentTrack();
    StepClock clock;
    race.combat.weapons = static_cast<int8_t>(weapons);
    for (int i = 0; i < race.racerCount; ++i) race.racers[i].combat.rockets = race.racers[i].combat.mines = 9;
    ShipControls c[kMaxRacers];
    for (int k = 0; k < steps; ++k) {
        for (int i = 0; i < race.racerCount; ++i) c[i] = armedControls(i, k);
        clock.fixedNow += kStepMs;
        raceStep(race, c, track, 1.0, clock);
    }
    return race;
}

TEST_F(WeaponsTest, ASeededRaceWithWeaponsFlownTwiceIsByteIdentical) {
    const int at[] = {0, 3, 6, 9, 12, 15};
    const Race start = parked(6, at);
    const Race a = flownArmed(start, 1500, kWeaponsAll);
    const Race b = flownArmed(start, 1500, kWeaponsAll);
    int hits = 0, fired = 0;
    for (int i = 0; i < a.racerCount; ++i) {
        // Bytes are compared, not rounded values, so a difference in the last bit of one float
        // fails the test.
        EXPECT_EQ(std::memcmp(&a.racers[i].ship, &b.racers[i].ship, sizeof(ShipState)), 0) << i;
        EXPECT_EQ(std::memcmp(&a.racers[i].combat, &b.racers[i].combat, sizeof(RacerCombat)), 0) << i;
        hits += a.racers[i].combat.hitsTaken;
        fired += a.racers[i].combat.rocketsFired;
    }
    EXPECT_EQ(std::memcmp(&a.combat, &b.combat, sizeof(RaceCombat)), 0);
    // Two flights in which nothing was fired would match just as well, so shots and hits are
    // required.
    EXPECT_GT(fired, 0);
    EXPECT_GT(hits, 0) << "a race that never hits shows nothing";
}

TEST_F(WeaponsTest, WithoutWeaponsTheKeysChangeNothing) {
    const int at[] = {0, 3, 6, 9};
    const Race start = parked(4, at, kWeaponsNone);
    // Racers carry nine of each weapon and press the keys, so only the race's weapons setting can
    // hold them back.
    const Race armedKeys = flownArmed(start, 800, kWeaponsNone);
    // The same flight with the weapon keys never pressed.
    Race plain = start;
    const TrackView track = currentTrack();
    StepClock clock;
    // Written out instead of calling flownArmed, which would press the weapon keys. The counts
    // must be the same nine, and steering and thrust stay as they were.
    for (int i = 0; i < plain.racerCount; ++i) plain.racers[i].combat.rockets = plain.racers[i].combat.mines = 9;
    ShipControls c[kMaxRacers];
    for (int k = 0; k < 800; ++k) {
        for (int i = 0; i < plain.racerCount; ++i) {
            c[i] = armedControls(i, k);
            c[i].fire = c[i].mine = 0.0f;
        }
        clock.fixedNow += kStepMs;
        raceStep(plain, c, track, 1.0, clock);
    }
    for (int i = 0; i < plain.racerCount; ++i) {
        EXPECT_EQ(std::memcmp(&plain.racers[i].ship, &armedKeys.racers[i].ship, sizeof(ShipState)), 0) << i;
        EXPECT_EQ(armedKeys.racers[i].combat.rocketsFired, 0);
    }
    EXPECT_EQ(rocketsInFlight(armedKeys.combat) + minesLying(armedKeys.combat), 0);
}

// A rival with rockets behind another rival parked on its line: it fires at
// it at every level, and not while the one ahead cannot be hit, was just hit,
// or was hit twice in the last 10 s.
TEST_F(WeaponsTest, RivalsFireAtRivalsAndNeverAtAShipThatCannotBeHit) {
    const struct {
        const char* name;
        RivalLevel level;
        // The four timers of the rival ahead. quietMs is the time since its last hit and
        // earlierHitMs the time since the one before: 6000 with 10000 leaves one hit in the last
        // 10 s, so it is fired at; 6000 with 9000 makes two, so it is not.
        int32_t immuneMs, knockedOutMs, quietMs, earlierHitMs;
        bool fires;
    } cases[] = {
        {"EASY at an open rival", RivalLevel::Easy, 0, 0, 10000, 10000, true},
        {"NORMAL at an open rival", RivalLevel::Normal, 0, 0, 10000, 10000, true},
        {"HARD at an open rival", RivalLevel::Hard, 0, 0, 10000, 10000, true},
        {"HARD at an immune rival", RivalLevel::Hard, 100000, 0, 10000, 10000, false},
        {"HARD at a knocked-out rival", RivalLevel::Hard, 0, 100000, 10000, 10000, false},
        {"HARD at one just hit", RivalLevel::Hard, 0, 0, 0, 10000, false},
        {"HARD at one hit once 6 s ago", RivalLevel::Hard, 0, 0, 6000, 10000, true},
        {"HARD at one hit twice in the last 9 s", RivalLevel::Hard, 0, 0, 6000, 9000, false},
    };
    for (const auto& c : cases) {
        const int at[] = {0, 14};
        Race race = parked(2, at, kWeaponsRockets);
        for (int i = 0; i < 2; ++i) {
            race.racers[i].human = false;
            race.racers[i].rival = makeRivalPilot(40 + i, c.level, i + 1);
        }
        race.racers[0].combat.rockets = 3;
        ShipControls controls[kMaxRacers];
        int firstShotMs = 0;
        for (int ms = kStepMs; ms <= 3000 && !firstShotMs; ms += kStepMs) {
            // The one ahead held in its state the whole time.
            RacerCombat& ahead = race.racers[1].combat;
            // Written again before every step, because a step moves these timers on and the case
            // would drift away from its own description.
            ahead.immuneMs = c.immuneMs;
            ahead.knockedOutMs = c.knockedOutMs;
            ahead.quietMs = c.quietMs;
            ahead.earlierHitMs = static_cast<int16_t>(c.earlierHitMs);
            readRaceControls(race, controls, 1.0);
            // Must come after readRaceControls, which fills in this racer's controls too.
            controls[1] = ShipControls();  // the one ahead stays put
            step(race, controls);
            if (race.racers[0].combat.rocketsFired > 0) firstShotMs = ms;
        }
        fakeConsoleText().clear();
        EXPECT_EQ(firstShotMs > 0, c.fires) << c.name << ": first shot at " << firstShotMs << " ms";
    }
}

// The warning: a rocket not its own, behind the ship and flying at it, that
// reaches it within a second; not one farther back, its own, or one ahead.
TEST_F(WeaponsTest, TheWarningIsForARocketFromBehindWithinASecond) {
    const struct {
        const char* name;
        // The ship stands at 20, so 10 is ten nodes behind it, -40 is sixty behind and 30 is ten
        // ahead.
        int rocketAt;  // nodes ahead of the start (the ship at 20)
        int owner;
        bool warned;
    } cases[] = {
        {"10 nodes behind", 10, 1, true},
        {"far behind", -40, 1, false},
        {"its own", 10, 0, false},
        {"ahead of it", 30, 1, false},
    };
    for (const auto& c : cases) {
        const int at[] = {20, -80};
        Race race = parked(2, at);
        // The rocket is written straight into an entry and no step is run, so every field the
        // warning reads has to be set here.
        Rocket& r = race.combat.rockets[0];
        r.live = 1;
        r.owner = static_cast<int8_t>(c.owner);
        // Wrapped, since startNode less the offset can fall outside the track's nodes.
        r.node = flight::wrapNode(track_.startNode - c.rocketAt);
        r.height = 0.0015f;
        r.position = rocketPoint(track_, r.node, 0.0, 0.0, r.height);
        // Its last step's flight, along the racing direction.
        r.before = rocketPoint(track_, flight::wrapNode(r.node + 1), 0.0, 0.0, r.height);
        // One node a step from before to position: at 20 ms a step, 10 nodes take 0.2 s and 60
        // nodes 1.2 s, which is past the second.
        EXPECT_EQ(rocketComing(race, 0), c.warned) << c.name;
    }
}

}  // namespace
