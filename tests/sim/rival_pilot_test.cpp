// The rival pilot's character and passing, the race set-up with rivals, and
// the demo's arguments and results line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "net/protocol.h"
#include "programs/demo.h"
#include "race/enter.h"
#include "race/loop.h"
#include "session/contact.h"
#include "session/grid.h"
#include "ship/rivalpilot.h"
#include "tests/sim/flight_setup.h"

namespace {

bool sameCharacter(const RivalCharacter& a, const RivalCharacter& b) {
    return a.level == b.level && a.inside == b.inside && a.apexDelay == b.apexDelay && a.entryWide == b.entryWide &&
           a.margin == b.margin && a.slowing == b.slowing && a.pace == b.pace && a.reactionSteps == b.reactionSteps &&
           a.mistakesPerLap == b.mistakesPerLap;
}

TEST(RivalCharacter, TheSameSeedGivesTheSameCharacterAndSeedsGiveEveryLine) {
    EXPECT_TRUE(sameCharacter(rivalCharacter(77, RivalLevel::Hard, 1), rivalCharacter(77, RivalLevel::Hard, 1)));
    EXPECT_FALSE(sameCharacter(rivalCharacter(77, RivalLevel::Hard, 1), rivalCharacter(78, RivalLevel::Hard, 1)));
    int inside = 0, outside = 0, lateApex = 0;
    std::set<int> reactions;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        const RivalCharacter c = rivalCharacter(seed, RivalLevel::Normal, 1 + seed % 7);
        if (c.apexDelay > 0)
            ++lateApex;
        else if (c.inside > 0)
            ++inside;
        else if (c.inside < 0)
            ++outside;
        reactions.insert(c.reactionSteps);
        EXPECT_GE(c.reactionSteps, 0);
        EXPECT_LT(c.reactionSteps, kRivalMaxDelay);
        EXPECT_GT(c.pace, 0.5);
        EXPECT_LE(c.pace, 1.0);  // never beyond what the ship gives
    }
    EXPECT_GT(inside, 4);
    EXPECT_GT(outside, 4);
    EXPECT_GT(lateApex, 4);
    EXPECT_GT(reactions.size(), 1u);
    // A harder level is the better pilot at every seed: more margin, more pace, quicker.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        const RivalCharacter easy = rivalCharacter(seed, RivalLevel::Easy, 1 + seed % 7);
        const RivalCharacter hard = rivalCharacter(seed, RivalLevel::Hard, 1 + seed % 7);
        EXPECT_GT(hard.pace, easy.pace) << seed;
        EXPECT_GT(hard.margin, easy.margin) << seed;
        EXPECT_LT(hard.reactionSteps, easy.reactionSteps) << seed;
    }
}

// Whatever the seed, a field's quick third (rivals 1, 4, 7) flies the
// straights faster than its middle (2, 5), and the middle faster than its
// slow third (3, 6), at every level; so any field of two or more is spread.
TEST(RivalCharacter, EachThirdOfAFieldKeepsToItsPaceWhateverTheSeed) {
    for (RivalLevel level : {RivalLevel::Easy, RivalLevel::Normal, RivalLevel::Hard}) {
        double slowestOf[3] = {2.0, 2.0, 2.0}, fastestOf[3] = {0.0, 0.0, 0.0};
        for (uint32_t seed = 0; seed < 4000; ++seed) {
            for (int number = 1; number <= 7; ++number) {
                const RivalCharacter c = rivalCharacter(seed * 7919u + number, level, number);
                const int third = (number - 1) % 3;
                slowestOf[third] = std::min(slowestOf[third], c.pace);
                fastestOf[third] = std::max(fastestOf[third], c.pace);
                EXPECT_GT(c.margin, 0.4);
                EXPECT_LT(c.margin, 0.8);
            }
        }
        EXPECT_LT(fastestOf[1], slowestOf[0]) << "level " << static_cast<int>(level);
        EXPECT_LT(fastestOf[2], slowestOf[1]) << "level " << static_cast<int>(level);
    }
}

class RivalRaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        previousDir_ = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
        ASSERT_EQ(flight::enterRaceWithoutWindow(GAME_DIR), "") << "build the gamedata target first";
    }
    void TearDown() override {
        fakeConsoleText().clear();
        ASSERT_EQ(chdir(previousDir_.c_str()), 0);
    }

private:
    std::string previousDir_;
};

double horizontalGap(const ShipState& a, const ShipState& b) {
    const double dx = double(a.position.x) - b.position.x, dz = double(a.position.z) - b.position.z;
    return std::sqrt(dx * dx + dz * dz);
}

// A slow ship on the centre line ahead of a rival on the centre line: the
// rival passes it with room to spare. Blind to it, the same rival flies
// straight through where it is.
TEST_F(RivalRaceTest, ARivalPassesASlowShipAheadInsteadOfRammingIt) {
    const TrackView track = currentTrack();
    auto flyPast = [&](bool sees, double& closest, bool& passed) {
        Race race = gameRace;
        race.racerCount = 2;
        race.racers[1] = race.racers[0];
        Racer& slow = race.racers[0];
        Racer& rival = race.racers[1];
        TrackView at = track;
        at.startNode = flight::wrapNode(track.startNode + 30);
        placeShipOnStart(rival.ship, at);
        rival.rival = makeRivalPilot(5, RivalLevel::Hard, 1);
        RivalCharacter& c = rival.rival.character;
        c.inside = 0;  // the centre line, as the slow ship flies
        c.entryWide = 0;
        c.mistakesPerLap = 0;
        closest = 1e9;
        passed = false;
        StepClock clock;
        ShipControls controls[kMaxRacers];
        for (int step = 0; step < 1500 && !passed; ++step) {
            controls[0] = race.autopilot.controls(slow.ship, track, 1.0);
            controls[0].axis[kAxisThrust1] *= 0.35f;  // a ship at a third of the pace
            controls[0].axis[kAxisThrust2] = 0.0f;
            RivalTraffic traffic;
            if (sees) traffic.add(slow.ship);
            controls[1] = rivalControls(rival.rival, race.autopilot, rival.ship, track, traffic, 1.0);
            clock.fixedNow = kStepMs * (step + 1);
            raceStep(race, controls, track, 1.0, clock);
            closest = std::min(closest, horizontalGap(slow.ship, rival.ship));
            const int ahead = nodesAhead(slow.ship.currentNode, rival.ship.currentNode, track);
            passed = ahead >= 8 && ahead < 100;  // the rival is well past
        }
    };
    double closest = 0;
    bool passed = false;
    flyPast(true, closest, passed);
    EXPECT_TRUE(passed);
    // Two ships of radius 0.006 touch at 0.012 apart.
    EXPECT_GT(closest, 0.02);
    flyPast(false, closest, passed);
    EXPECT_LT(closest, 0.012) << "the blind rival should have met the slow ship";
}

// A rival wanting the centre line starts just clear of a ship on it, abreast
// and as fast: it keeps its side with air between. Blind to it, the same
// rival leans on it.
TEST_F(RivalRaceTest, ARivalBesideAShipKeepsItsSideInsteadOfLeaningOnIt) {
    const TrackView track = currentTrack();
    auto flyBeside = [&](bool sees) {
        Race race = gameRace;
        race.racerCount = 2;
        race.racers[1] = race.racers[0];
        Racer& other = race.racers[0];
        Racer& rival = race.racers[1];
        placeShipBehindStart(other.ship, track, 0.05, 0.0);
        placeShipBehindStart(rival.ship, track, 0.05, 1.2 * 2.0 * kShipContactRadius);
        other.before = other.ship;
        rival.before = rival.ship;
        rival.rival = makeRivalPilot(5, RivalLevel::Hard, 1);
        RivalCharacter& c = rival.rival.character;
        c.inside = c.entryWide = c.apexDelay = 0;  // the centre line, as the other flies
        c.margin = race.autopilot.cornerMargin;
        c.pace = 1.0;
        c.reactionSteps = 0;
        c.mistakesPerLap = 0;
        double closest = 1e9;
        StepClock clock;
        ShipControls controls[kMaxRacers];
        for (int step = 0; step < 600; ++step) {
            controls[0] = race.autopilot.controls(other.ship, track, 1.0);
            RivalTraffic traffic;
            if (sees) traffic.add(other.ship);
            controls[1] = rivalControls(rival.rival, race.autopilot, rival.ship, track, traffic, 1.0);
            clock.fixedNow = kStepMs * (step + 1);
            raceStep(race, controls, track, 1.0, clock);
            closest = std::min(closest, horizontalGap(other.ship, rival.ship));
        }
        return closest;
    };
    EXPECT_GT(flyBeside(true), 2.0 * kShipContactRadius + 0.001);  // it started 0.0019 clear
    EXPECT_LE(flyBeside(false), 2.0 * kShipContactRadius + 1e-4) << "the blind rival should have leaned on it";
}

// With a seed, the same race flown twice is the same to the byte.
TEST_F(RivalRaceTest, ASeededRaceFlownTwiceIsTheSame) {
    RaceSetup setup;
    setup.autopilotFlies = true;
    setup.rivals = 4;
    setup.rivalSeed = 99;
    setup.rivalLevel = RivalLevel::Easy;  // the most slips and delays
    auto fly = [&]() {
        prepareRaceState(gameRace, setup);
        ShipControls controls[kMaxRacers];
        StepClock clock;
        for (int step = 0; step < 1500; ++step) {
            readRaceControls(gameRace, controls, 1.0);
            clock.fixedNow = kStepMs * (step + 1);
            raceStep(gameRace, controls, currentTrack(), 1.0, clock);
            if (step % 256 == 0) fakeConsoleText().clear();
        }
        std::vector<ShipState> ships;
        for (int i = 0; i < gameRace.racerCount; ++i) ships.push_back(gameRace.racers[i].ship);
        return ships;
    };
    const std::vector<ShipState> first = fly();
    const std::vector<ShipState> second = fly();
    ASSERT_EQ(first.size(), 5u);
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(std::memcmp(&first[i], &second[i], sizeof(ShipState)), 0) << "racer " << i;
    // Different characters fly differently: no two rivals end in one place.
    for (size_t i = 1; i < first.size(); ++i)
        for (size_t j = i + 1; j < first.size(); ++j) EXPECT_GT(horizontalGap(first[i], first[j]), 0.001);
}

// Seven rivals in a column behind the start, six nodes apart; the race's own
// ship at the back on HARD, in the middle on NORMAL, in front on EASY.
TEST_F(RivalRaceTest, RivalsStartOnTheGridWithTheOwnShipPlacedByLevel) {
    const TrackView track = currentTrack();
    struct Case {
        RivalLevel level;
        int ahead;  // ships nearer the line than the player's: the front on EASY, the back on HARD
    };
    for (const Case& c : {Case{RivalLevel::Hard, 7}, Case{RivalLevel::Normal, 4}, Case{RivalLevel::Easy, 0}}) {
        RaceSetup setup;
        setup.rivals = 7;
        setup.rivalLevel = c.level;
        setup.rivalSeed = 3;
        prepareRaceState(gameRace, setup);
        ASSERT_EQ(gameRace.racerCount, 8);
        EXPECT_TRUE(gameRace.racers[0].human);
        EXPECT_FALSE(gameRace.racers[0].rival.flies);
        // Distance behind the start node, along the start node's forward direction.
        const TrackNode& start = track.nodes[track.startNode];
        auto behindLine = [&](const ShipState& s) {
            return (double(s.position.x) - start.position.x) * start.forward.x +
                   (double(s.position.z) - start.position.z) * start.forward.z;
        };
        int ahead = 0;
        std::set<std::string> names;
        for (int i = 0; i < 8; ++i) {
            const Racer& r = gameRace.racers[i];
            for (int j = 0; j < i; ++j) {
                const Vec3f& p = r.ship.position;
                const Vec3f& q = gameRace.racers[j].ship.position;
                EXPECT_GT(std::hypot(double(p.x) - q.x, double(p.z) - q.z), 2.0 * kShipContactRadius)
                    << "racers " << j << " and " << i << " overlap on the grid";
            }
            if (i == 0) continue;
            if (behindLine(r.ship) < behindLine(gameRace.racers[0].ship)) ++ahead;
            EXPECT_TRUE(r.rival.flies);
            EXPECT_FALSE(r.human);
            EXPECT_EQ(r.rival.character.level, c.level);
            const std::string name = racerName(r, "PLAYER");
            names.insert(name);
            EXPECT_LE(name.size(), 12u);
            for (char ch : name) EXPECT_TRUE((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ') << name;
        }
        EXPECT_EQ(ahead, c.ahead);
        EXPECT_EQ(names.size(), 7u);
        EXPECT_EQ(racerName(gameRace.racers[0], "PLAYER"), "PLAYER");
    }
    // Without rivals the race is the one ship on the start node, as before.
    prepareRaceState(gameRace);
    EXPECT_EQ(gameRace.racerCount, 1);
    EXPECT_EQ(gameRace.racers[0].ship.currentNode, track.startNode);
}

TEST(DemoArguments, ReadTheRaceOrSayWhatIsWrong) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
        int rivals, laps, track;
        RivalLevel level;
        uint32_t seed;
    };
    const Case cases[] = {
        {{}, true, 0, 3, -1, RivalLevel::Normal, 1},
        {{"--laps", "5"}, true, 0, 5, -1, RivalLevel::Normal, 1},
        {{"--rivals", "7", "--level", "hard", "--track", "2", "--seed", "42"}, true, 7, 3, 2, RivalLevel::Hard, 42},
        {{"--rivals", "1", "--laps", "1", "--level", "easy"}, true, 1, 1, -1, RivalLevel::Easy, 1},
        {{"--rivals", "0"}, false, 0, 3, -1, RivalLevel::Normal, 1},
        {{"--rivals", "8"}, false, 0, 3, -1, RivalLevel::Normal, 1},
        {{"--rivals"}, false, 0, 3, -1, RivalLevel::Normal, 1},
        {{"--rivals", "3x"}, false, 0, 3, -1, RivalLevel::Normal, 1},
        {{"--laps", "0"}, false, 0, 3, -1, RivalLevel::Normal, 1},
        {{"--level", "insane"}, false, 0, 3, -1, RivalLevel::Normal, 1},
        {{"--seed", "-4"}, false, 0, 3, -1, RivalLevel::Normal, 1},
        {{"--fast"}, false, 0, 3, -1, RivalLevel::Normal, 1},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"skarn-demo"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string shown;
        for (const char* a : argv) shown += std::string(a) + " ";
        const DemoOptions o = parseDemoArguments(static_cast<int>(argv.size()), argv.data(), 3);
        EXPECT_EQ(o.problem.empty(), c.ok) << shown << o.problem;
        if (!c.ok) continue;
        EXPECT_EQ(o.rivals, c.rivals) << shown;
        EXPECT_EQ(o.laps, c.laps) << shown;
        EXPECT_EQ(o.track, c.track) << shown;
        EXPECT_EQ(o.level, c.level) << shown;
        EXPECT_EQ(o.seed, c.seed) << shown;
    }
}

// --join takes the server's address and an optional --name; the server
// decides the race, so the race's own arguments do not go with it.
TEST(DemoArguments, JoinTakesAnAddressAndAName) {
    struct Case {
        std::vector<const char*> args;
        const char* join;  // null: a problem
        const char* pilot;
    };
    const Case cases[] = {
        {{"--join", "127.0.0.1:41230"}, "127.0.0.1:41230", "AUTOPILOT"},
        {{"--join", "racehost", "--name", "mira 2"}, "racehost", "MIRA 2"},
        {{"--name", "zed", "--join", "10.1.2.3"}, "10.1.2.3", "ZED"},
        {{"--join"}, nullptr, ""},
        {{"--join", "host name"}, nullptr, ""},
        {{"--join", "h;rm -rf"}, nullptr, ""},
        {{"--join", "h", "--name", "A.B"}, nullptr, ""},
        {{"--join", "h", "--name", "ABCDEFGHIJKLM"}, nullptr, ""},
        {{"--join", "h", "--laps", "2"}, nullptr, ""},
        {{"--rivals", "2", "--join", "h"}, nullptr, ""},
        {{"--name", "ZED"}, nullptr, ""},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"skarn-demo"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string shown;
        for (const char* a : argv) shown += std::string(a) + " ";
        const DemoOptions o = parseDemoArguments(static_cast<int>(argv.size()), argv.data(), 3);
        EXPECT_EQ(o.problem.empty(), c.join != nullptr) << shown << o.problem;
        if (!c.join) continue;
        EXPECT_EQ(o.join, c.join) << shown;
        EXPECT_EQ(o.pilot, c.pilot) << shown;
    }
}

// The network race's table as the server sent it, in its order.
TEST(DemoResults, NetworkTableAsSent) {
    ResultsMsg results;
    EXPECT_EQ(netResultsText(results), "results=");
    NetResultRow a;
    a.place = 1;
    a.name = "MIRA";
    a.totalMs = 81234;
    a.bestLapMs = 40100;
    NetResultRow b;
    b.place = 2;
    b.name = "AUTOPILOT";
    b.totalMs = 82000;
    b.bestLapMs = 39990;
    results.rows = {a, b};
    EXPECT_EQ(netResultsText(results), "results=1:MIRA:81234:40100,2:AUTOPILOT:82000:39990");
}

void setLaps(Racer& r, std::vector<int32_t> laps, int visited = 0) {
    r.lap = LapTimer();
    for (size_t i = 0; i < laps.size(); ++i) r.lap.lapTimes[i] = laps[i];
    r.lap.lapCount = static_cast<int32_t>(laps.size());
    r.lap.visitedCount = visited;
}

// Finishers by their time over the race's laps (a tie keeps the racers'
// order); then the rest by laps done, then how far into their lap.
TEST(DemoResults, FinishingOrderTotalsAndBestLaps) {
    Race race;
    race.racerCount = 5;
    for (int i = 1; i < 5; ++i) race.racers[i].rival.flies = true;
    for (int i = 1; i < 5; ++i) race.racers[i].rival.name = i - 1;  // VARGO, TESSLER, OKONDU, BRANNIK
    setLaps(race.racers[0], {40000, 39000});                       // finished, 79000
    setLaps(race.racers[1], {41000, 38500, 50000});                 // a third lap does not count
    setLaps(race.racers[2], {45000}, 300);                          // one lap, far into the second
    setLaps(race.racers[3], {39500, 39500});                        // finished, 79000: tie with racer 0
    setLaps(race.racers[4], {44000}, 120);                          // one lap, less far
    EXPECT_EQ(raceResultsText(race, 2, "AUTOPILOT"),
              "results=1:AUTOPILOT:79000:39000,2:OKONDU:79000:39500,3:VARGO:79500:38500,"
              "4:TESSLER:45000:45000,5:BRANNIK:44000:44000");
}

// The combat line follows the results' order, each pilot's six figures.
TEST(DemoResults, CombatLineInFinishingOrder) {
    Race race;
    race.racerCount = 3;
    for (int i = 1; i < 3; ++i) race.racers[i].rival.flies = true;
    race.racers[1].rival.name = 0;  // VARGO
    race.racers[2].rival.name = 1;  // TESSLER
    setLaps(race.racers[0], {42000});
    setLaps(race.racers[1], {40000});
    setLaps(race.racers[2], {}, 200);
    RacerCombat& v = race.racers[1].combat;
    v.pickups = 4, v.rocketsFired = 3, v.minesDropped = 2, v.hitsGiven = 2, v.hitsTaken = 1, v.knockouts = 0;
    RacerCombat& t = race.racers[2].combat;
    t.pickups = 1, t.rocketsFired = 0, t.minesDropped = 5, t.hitsGiven = 0, t.hitsTaken = 4, t.knockouts = 1;
    EXPECT_EQ(raceCombatText(race, 1, "AUTOPILOT"), "combat=VARGO:4:3:2:2:1:0,AUTOPILOT:0:0:0:0:0:0,TESSLER:1:0:5:0:4:1");
}

// --weapons names the race's weapons; anything else is a problem, and --join takes none.
TEST(DemoArguments, WeaponsByName) {
    const struct {
        std::vector<const char*> args;
        bool ok;
        int weapons;
    } cases[] = {
        {{"--rivals", "3"}, true, kWeaponsNone},
        {{"--rivals", "3", "--weapons", "all"}, true, kWeaponsAll},
        {{"--rivals", "3", "--weapons", "rockets"}, true, kWeaponsRockets},
        {{"--weapons", "mines", "--rivals", "2"}, true, kWeaponsMines},
        {{"--rivals", "3", "--weapons", "off"}, true, kWeaponsNone},
        {{"--rivals", "3", "--weapons", "ALL"}, false, 0},
        {{"--rivals", "3", "--weapons"}, false, 0},
        {{"--join", "127.0.0.1", "--weapons", "all"}, false, 0},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"skarn-demo"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const DemoOptions o = parseDemoArguments(static_cast<int>(argv.size()), argv.data(), 3);
        EXPECT_EQ(o.problem.empty(), c.ok) << o.problem;
        if (c.ok) EXPECT_EQ(o.weapons, c.weapons);
    }
}

}  // namespace
