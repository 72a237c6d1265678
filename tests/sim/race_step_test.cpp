// The race step on many racers, and the frame's view taken at one moment.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

#include "race/view.h"
#include "race/enter.h"
#include "race/loop.h"
#include "race/pause.h"
#include "app/platform_fake.h"
#include "session/race.h"
#include "session/standings.h"
#include "tests/sim/flight_setup.h"

namespace {

class RaceStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        previousDir_ = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
        ASSERT_EQ(flight::enterRaceWithoutWindow(GAME_DIR), "") << "build the gamedata target first";
    }
    void TearDown() override {
        configVars.option[kOptionSteadyGameSpeed] = 0;
        configVars.option[kOptionGhost] = 0;
        ASSERT_EQ(chdir(previousDir_.c_str()), 0);
    }

private:
    std::string previousDir_;
};

bool sameBytes(const ShipState& a, const ShipState& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Racer i's controls at step k: each racer flies its own pattern.
ShipControls controlsOf(int racer, int step) {
    ShipControls c;
    c.axis[kAxisThrust1] = 1.0f;
    c.axis[kAxisThrust2] = racer % 2 == 0 ? 1.0f : 0.5f;
    const int phase = (step / (20 + 7 * racer)) % 3;
    if (phase == 1) c.axis[kAxisSteerLeft] = 0.6f;
    if (phase == 2) c.axis[kAxisHalfSteerRight] = 1.0f;
    if (racer == 3 && step % 50 < 10) c.axis[kAxisBrake] = 1.0f;
    return c;
}

// Six racers stepped together by the race step fly exactly as each flies
// alone; the game's own race meanwhile holds a different ship, which a step
// reading anything but its parameters would pick up. They start far enough
// apart that none catches another, even held on the road by solid walls.
TEST_F(RaceStepTest, EveryRacerSteppedTogetherFliesAsItFliesAlone) {
    const TrackView track = currentTrack();
    constexpr int kRacers = 6, kSteps = 400;
    Race together = gameRace;
    together.racerCount = kRacers;
    for (int i = 0; i < kRacers; ++i) {
        Racer& r = together.racers[i];
        r = gameRace.racers[0];
        r.ship.currentNode = flight::wrapNode(track.startNode - 60 * i);
        r.ship.position = track.nodes[r.ship.currentNode].position;
        r.before = r.ship;
    }
    Race alone[kRacers];
    for (int i = 0; i < kRacers; ++i) {
        alone[i] = together;
        alone[i].racerCount = 1;
        alone[i].racers[0] = together.racers[i];
        alone[i].viewed = 0;
    }
    together.viewed = 2;
    // Each racer also stepped by hand, outside any race: physics, then the
    // settling (probes, collision, hover, the way back). A race that settled
    // anything but its own racers would match the copies above, since they
    // would all go unsettled alike, but not these.
    Racer byHand[kRacers];
    for (int i = 0; i < kRacers; ++i) byHand[i] = together.racers[i];
    together.rules.recovery = !gameRace.rules.recovery;
    for (Race& a : alone) a.rules.recovery = together.rules.recovery;
    // The game's race: somewhere else entirely, going fast the other way.
    shipState.currentNode = flight::wrapNode(track.startNode + 200);
    shipState.position = track.nodes[shipState.currentNode].position;
    shipState.velocity = {0.02f, 0, -0.02f};
    const ShipState decoy = shipState;

    ShipControls all[kMaxRacers];
    StepClock clock;
    for (int k = 0; k < kSteps; ++k) {
        clock.fixedNow = 20 * (k + 1);
        for (int i = 0; i < kRacers; ++i) all[i] = controlsOf(i, k);
        raceStep(together, all, track, 1.0, clock);
        for (int i = 0; i < kRacers; ++i) {
            const ShipControls mine = controlsOf(i, k);
            raceStep(alone[i], &mine, track, 1.0, clock);
            stepLoneRacer(byHand[i], mine, track, false, together.rules.recovery, together.rules.solidWalls);
        }
    }
    for (int i = 0; i < kRacers; ++i) {
        const Racer& a = together.racers[i];
        const Racer& b = alone[i].racers[0];
        EXPECT_TRUE(sameBytes(a.ship, b.ship)) << "racer " << i;
        EXPECT_EQ(std::memcmp(&a.lap, &b.lap, sizeof a.lap), 0) << "racer " << i;
        EXPECT_EQ(a.wallPushes, b.wallPushes) << "racer " << i;
        EXPECT_EQ(a.contacts, 0) << "racer " << i;
        EXPECT_EQ(a.probes.probe[0].hitHeight, b.probes.probe[0].hitHeight) << "racer " << i;
        EXPECT_TRUE(sameBytes(a.ship, byHand[i].ship)) << "racer " << i << " was not settled as its own step settles it";
        EXPECT_EQ(a.wallPushes, byHand[i].wallPushes) << "racer " << i;
        EXPECT_EQ(a.recoveries, byHand[i].recoveries) << "racer " << i;
    }
    // They did fly, apart from one another, and the game's ship was never touched.
    EXPECT_GT(together.racers[0].ship.speed, 0.0f);
    EXPECT_FALSE(sameBytes(together.racers[0].ship, together.racers[1].ship));
    EXPECT_TRUE(sameBytes(shipState, decoy));
    // The camera followed the watched racer only.
    EXPECT_LT(std::fabs(together.camera.position.x - together.racers[2].ship.position.x), 0.05f);
}

// With steady speed the ship is drawn between two steps. The ghost of the
// same lap, flown again, must stand exactly where the ship stands in every
// picture: both are taken at the moment drawn.
TEST_F(RaceStepTest, TheGhostOfTheSameLapIsDrawnWhereTheShipIs) {
    configVars.option[kOptionSteadyGameSpeed] = 1;
    configVars.option[kOptionGhost] = 1;
    const TrackView track = currentTrack();
    Race& race = gameRace;
    race.racers[0].human = true;
    beginRaceRecords(race.records, TrackRecordsRead(), 42, true, "TESTER", 20261216);
    prepareRaceState(race);
    const Race start = race;

    // Frames of 33 ms of real time: one or two steps each, and a carry that
    // moves through every share of a step.
    // Frames until the first lap is done.
    auto fly = [&](Race& r, auto perFrame) {
        int32_t now = 1000;
        ShipControls controls[kMaxRacers];
        for (int f = 0; f < 2600 && r.racers[0].lap.lapCount == 0; ++f) {
            now += 33;
            controls[0] = r.autopilot.controls(r.racers[0].ship, track, 1.0);
            steadyRaceSteps(r, controls, track, now);
            perFrame(r);
        }
    };
    fly(race, [](Race&) {});
    ASSERT_GE(race.racers[0].lap.lapCount, 1) << "the autopilot should finish a lap";
    ASSERT_FALSE(race.records.standing.ghost.empty());
    const std::vector<GhostPose> ghost = race.records.standing.ghost;

    Race again = start;
    again.records.standing.ghost = ghost;
    again.records.standing.laps = race.records.standing.laps;
    int compared = 0;
    double worst = 0;
    fly(again, [&](Race& r) {
        static RaceView view;
        makeSteadyRaceView(view, r);
        if (!view.ghostShown) return;
        const ShipState& s = view.ships[0];
        const double d = std::hypot(std::hypot(double(view.ghost.position.x) - s.position.x,
                                               double(view.ghost.position.y) - s.position.y),
                                    double(view.ghost.position.z) - s.position.z);
        worst = std::max(worst, d);
        EXPECT_NEAR(view.ghost.heading, s.heading, 1e-3);
        ++compared;
    });
    EXPECT_GT(compared, 1000);
    // A step at speed is about 0.01 units: the same moment, to a single's rounding.
    EXPECT_LT(worst, 1e-5);
}

}  // namespace

namespace {

// RECOVER asks for the way back on its press, once, and only where the race's
// rules have the way back.
TEST_F(RaceStepTest, TheRecoverKeyAsksOnceAPress) {
    configVars.binding[kAxisRecover] = 29 + ('r' - 'a');
    ShipControls controls[kMaxRacers];
    auto frame = [&](bool down) {
        fakeSetKey('r', down);
        pollInput();
        gameRace.racers[0].recoverAsked = false;
        readRaceControls(gameRace, controls, 1.0);
        return gameRace.racers[0].recoverAsked;
    };
    gameRace.rules.recovery = true;
    EXPECT_FALSE(frame(false));
    EXPECT_TRUE(frame(true));
    EXPECT_FALSE(frame(true)) << "held, it asks no more";
    EXPECT_FALSE(frame(false));
    EXPECT_TRUE(frame(true));
    gameRace.rules.recovery = false;
    EXPECT_FALSE(frame(false));
    EXPECT_FALSE(frame(true)) << "without the way back the key does nothing";
    fakeSetKey('r', false);
    configVars.binding[kAxisRecover] = 0;
}

}  // namespace

namespace {

int finishPolls = 0;

// A race of one lap against one rival, flown to its results through the race
// loop: the results come once both have finished, and Return leaves them.
TEST_F(RaceStepTest, ARaceRunsToItsResultsAndReturnLeavesThem) {
    configVars.option[kOptionSteadyGameSpeed] = 1;
    RaceSetup setup;
    setup.rivals = 1;
    setup.laps = 1;
    setup.rivalLevel = RivalLevel::Easy;
    setup.autopilotFlies = true;
    prepareRaceState(gameRace, setup);
    finishPolls = 0;
    fakeOnPoll([](int) {
        fakeAdvanceTicks(20);
        ++finishPolls;
        // Return held through the race does nothing; a fresh press on the results leaves them.
        fakeSetKey(kKeyReturn, gameRace.over ? finishPolls % 2 == 0 : finishPolls < 100);
        if (finishPolls > 12000) fakeSetKey(kKeyEscape, true);
    });
    raceLoop();
    fakeOnPoll(nullptr);
    fakeSetKey(kKeyReturn, false);
    fakeSetKey(kKeyEscape, false);
    EXPECT_LE(finishPolls, 12000) << "the race never reached its results";
    EXPECT_TRUE(gameRace.over);
    EXPECT_TRUE(gameRace.finished);
    RaceResults results;
    raceResults(gameRace, results);
    ASSERT_EQ(results.count, 2);
    EXPECT_EQ(results.rows[0].place, 1);
    EXPECT_EQ(results.rows[1].place, 2);
    EXPECT_TRUE(results.rows[0].player || results.rows[1].player);
}

}  // namespace

namespace {

// What the pause's script saw, by poll.
struct PauseSeen {
    int polls = 0;
    int32_t gameTimeAtPause = -1, gameTimeLatePause = -1, gameTimeAfterResume = -1;
    int32_t lapClockAtPause = -1, lapClockLatePause = -1, lapClockAfterResume = -1;
    float distanceBeforeRestart = 0, distanceAfterRestart = 0;
    bool startingAfterRestart = false;
    int lapsBeforeRestart = -1;
} pauseSeen;

float fromStart() {
    const TrackView track = currentTrack();
    const Vec3f& s = track.nodes[track.startNode].position;
    const Vec3f& p = gameRace.racers[0].ship.position;
    return static_cast<float>(std::hypot(double(p.x) - s.x, double(p.z) - s.z));
}

// Escape pauses and resumes, Down and Return choose on the panel: a
// script of key presses by poll, each key down one poll.
void pauseScript(int) {
    fakeAdvanceTicks(20);
    PauseSeen& s = pauseSeen;
    const int k = ++s.polls;
    const int escapes[] = {100, 200, 260, 400};
    const int downs[] = {262, 402, 404};
    const int returns[] = {264, 406};
    auto at = [k](const int* list, int n) {
        for (int i = 0; i < n; ++i)
            if (list[i] == k) return true;
        return false;
    };
    fakeSetKey(kKeyEscape, at(escapes, 4));
    fakeSetKey(kKeyDown, at(downs, 3));
    fakeSetKey(kKeyReturn, at(returns, 2));
    const int32_t lapClock = gameRace.now - gameRace.racers[0].lap.lapStartTick;
    if (k == 105) s.gameTimeAtPause = gameRace.clock.gameTime, s.lapClockAtPause = lapClock;
    if (k == 195) s.gameTimeLatePause = gameRace.clock.gameTime, s.lapClockLatePause = lapClock;
    if (k == 250) s.gameTimeAfterResume = gameRace.clock.gameTime, s.lapClockAfterResume = lapClock;
    if (k == 263) {
        s.distanceBeforeRestart = fromStart();
        s.lapsBeforeRestart = gameRace.racers[0].lap.visitedCount;
    }
    if (k == 265) {
        s.distanceAfterRestart = fromStart();
        s.startingAfterRestart = gameRace.racers[0].lap.visitedCount < s.lapsBeforeRestart;
    }
    if (k > 2000) fakeSetKey(kKeyEscape, k % 2 == 0);
}

}  // namespace

// With option 18 Escape pauses the race: no game time passes, Escape again
// resumes, RESTART begins it again from the grid, QUIT TO MENU ends it. With
// steady speed and frame by frame alike: the lap clock leaves the pause out.
TEST_F(RaceStepTest, EscapePausesAndThePanelResumesRestartsAndQuits) {
    for (int steady : {1, 0}) {
        SCOPED_TRACE(steady ? "steady speed" : "frame by frame");
        configVars.option[kOptionSteadyGameSpeed] = static_cast<int8_t>(steady);
        configVars.option[kOptionPause] = 1;
        RaceSetup setup;
        setup.autopilotFlies = true;
        prepareRaceState(gameRace, setup);
        pauseSeen = PauseSeen();
        fakeOnPoll(pauseScript);
        raceLoop(&setup);
        fakeOnPoll(nullptr);
        fakeSetKey(kKeyEscape, false);
        fakeSetKey(kKeyDown, false);
        fakeSetKey(kKeyReturn, false);
        configVars.option[kOptionPause] = 0;
        const PauseSeen& s = pauseSeen;
        EXPECT_LT(s.polls, 500) << "QUIT TO MENU did not end the race";
        if (steady) {
            EXPECT_GT(s.gameTimeAtPause, 0);
            EXPECT_EQ(s.gameTimeLatePause, s.gameTimeAtPause) << "game time passed in the pause";
            EXPECT_GT(s.gameTimeAfterResume, s.gameTimeLatePause + 800) << "Escape did not resume";
        }
        // 100 frames flown before the pause, 50 after it: half as far again
        // into the lap, not the 150 frames' more the pause lasted as well.
        EXPECT_EQ(s.lapClockLatePause, s.lapClockAtPause);
        EXPECT_GT(s.lapClockAtPause, 1000);
        EXPECT_NEAR(s.lapClockAfterResume, 1.5 * s.lapClockAtPause, 0.1 * s.lapClockAtPause)
            << "the pause's time reached the lap clock";
        EXPECT_GT(s.distanceBeforeRestart, 0.5f);
        EXPECT_LT(s.distanceAfterRestart, 0.05f) << "RESTART did not put the ship back on the start";
        EXPECT_TRUE(s.startingAfterRestart);
    }
}

// Without option 18 Escape ends the race at once, as it always has.
TEST_F(RaceStepTest, WithoutThePauseEscapeEndsTheRace) {
    configVars.option[kOptionSteadyGameSpeed] = 1;
    configVars.option[kOptionPause] = 0;
    RaceSetup setup;
    setup.autopilotFlies = true;
    prepareRaceState(gameRace, setup);
    pauseSeen = PauseSeen();
    fakeOnPoll(pauseScript);
    raceLoop(&setup);
    fakeOnPoll(nullptr);
    fakeSetKey(kKeyEscape, false);
    EXPECT_EQ(pauseSeen.polls, 100);
}

// The panel's keys act on their press: a table of key frames and what each
// panel does with them.
TEST(PausePanel, KeysOpenWalkChooseAndClose) {
    struct Frame {
        PanelKeys keys;
        PanelKind kind;
        int selected;
        PanelChoice choice;
    };
    const PanelKeys none, esc{true, false, false, false}, ret{false, true, false, false}, up{false, false, true, false},
        down{false, false, false, true};
    struct Case {
        const char* name;
        PanelKind opens;
        std::vector<Frame> frames;
    } cases[] = {
        {"Escape opens, Escape again resumes",
         PanelKind::Pause,
         {{esc, PanelKind::Pause, 0, PanelChoice::None},
          {esc, PanelKind::Pause, 0, PanelChoice::None},  // held: nothing
          {none, PanelKind::Pause, 0, PanelChoice::None},
          {esc, PanelKind::None, 0, PanelChoice::Resume}}},
        {"Down twice and Return quits; Up wraps",
         PanelKind::Pause,
         {{esc, PanelKind::Pause, 0, PanelChoice::None},
          {up, PanelKind::Pause, 2, PanelChoice::None},
          {none, PanelKind::Pause, 2, PanelChoice::None},
          {down, PanelKind::Pause, 0, PanelChoice::None},
          {none, PanelKind::Pause, 0, PanelChoice::None},
          {down, PanelKind::Pause, 1, PanelChoice::None},
          {ret, PanelKind::None, 0, PanelChoice::Restart}}},
        {"Return without a panel does nothing",
         PanelKind::Pause,
         {{ret, PanelKind::None, 0, PanelChoice::None}, {down, PanelKind::None, 0, PanelChoice::None}}},
        {"the network's question: STAY, LEAVE",
         PanelKind::Leave,
         {{esc, PanelKind::Leave, 0, PanelChoice::None},
          {down, PanelKind::Leave, 1, PanelChoice::None},
          {none, PanelKind::Leave, 1, PanelChoice::None},
          {down, PanelKind::Leave, 0, PanelChoice::None},
          {none, PanelKind::Leave, 0, PanelChoice::None},
          {up, PanelKind::Leave, 1, PanelChoice::None},
          {ret, PanelKind::None, 0, PanelChoice::Leave},
          {esc, PanelKind::Leave, 0, PanelChoice::None},
          {none, PanelKind::Leave, 0, PanelChoice::None},
          {esc, PanelKind::None, 0, PanelChoice::Stay}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PausePanel panel;
        for (size_t f = 0; f < c.frames.size(); ++f) {
            const Frame& fr = c.frames[f];
            const PanelChoice got = pausePanelStep(panel, c.opens, fr.keys);
            EXPECT_EQ(static_cast<int>(got), static_cast<int>(fr.choice)) << "frame " << f;
            EXPECT_EQ(static_cast<int>(panel.kind), static_cast<int>(fr.kind)) << "frame " << f;
            EXPECT_EQ(panel.selected, fr.selected) << "frame " << f;
        }
    }
    // An Escape already down when the race starts opens nothing.
    PausePanel held;
    seedPausePanel(held, esc);
    pausePanelStep(held, PanelKind::Pause, esc);
    EXPECT_EQ(held.kind, PanelKind::None);
    EXPECT_STREQ(panelEntryLabel(PanelKind::Pause, 2), "QUIT TO MENU");
    EXPECT_STREQ(panelTitle(PanelKind::Leave), "LEAVE RACE?");
}
