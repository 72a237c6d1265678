// What a race is: its racers, the one they watch, the steady clock, the start
// and the race's part in the records. Plain records and functions over them:
// a step runs on any race, the game's or a copy.
#pragma once
#include <cstdint>

#include "session/lap.h"
#include "session/pilotname.h"
#include "session/racerecords.h"
#include "session/steady.h"
#include "session/weapons.h"
#include "ship/autopilot.h"
#include "ship/rivalpilot.h"
#include "ship/ship.h"
#include "track/track.h"

constexpr int kMaxRacers = 8;
static_assert(kMaxRacers <= kCombatRacers, "room for every racer's rockets and mines");
// Farther than this from its nearest node a ship is off the road, and the way
// back counts it lost (the road's half width is 0.12).
constexpr double kFarFromRoad = 0.18;

// The chase view behind the watched ship. It eases toward the ship's pose after
// each physics step, so it lags a little in bends and on bumps.
struct ChaseCamera {
    Vec3f position;
    float pitch = 0, heading = 0, roll = 0;
    float offsetY = 0, offsetZ = 0;  // the eye above and behind the followed point
    // With solid walls: the share of the way from the ship to the full
    // offsets' eye in use, less than 1 while a wall stands between the two.
    float reach = 1.0f;
};
// At rest on the ship, as a race starts.
void placeCameraOn(ChaseCamera& camera, const ShipState& ship);
void followShip(ChaseCamera& camera, const ShipState& ship);
// After followShip with solid walls: the eye pulled in along its line to the
// ship at once when a wall comes between, eased back out after.
void keepCameraOffWalls(ChaseCamera& camera, const ShipState& ship, const TrackView& track);
ChaseCamera interpolateCamera(const ChaseCamera& before, const ChaseCamera& after, double t);

// Where a recovery stands: the picture fades out, the ship is put back, the
// picture fades in.
enum class RecoveryPhase : int8_t { None = 0, FadingOut = 1, FadingIn = 2 };

struct Racer {
    ShipState ship;
    ProbeSet probes;
    LapTimer lap;
    ShipState before;      // the ship before the last step, for the picture between the two
    bool human = false;    // a person flies it: its clean laps may become records
    float wallPush = 0;    // the strongest wall push since the sound last took it
    int wallPushes = 0;    // wall pushes so far (solid walls' touches too), for tuning and tests
    char pilot[kPilotNameMax + 1] = {};  // the name on the results table

    // Contact with other ships: closing speeds in world units a step.
    float contactSpeed = 0;  // the strongest contact of the last step, 0 without one
    float contactThud = 0;   // the strongest since the sound last took it (it sets 0)
    int contacts = 0;        // steps with a contact so far, for tuning and tests

    // Recovery (option 14). The pilot or the keys set recoverAsked; the next
    // step takes it and puts the ship back at once.
    bool recoverAsked = false;
    RecoveryPhase recovery = RecoveryPhase::None;
    int32_t recoveryMs = 0;  // into the recovery's phase
    float fade = 0;          // 0 clear to 1 dark: how far the ship's picture has faded
    int32_t offRoadMs = 0;   // how long the road has been lost
    int32_t stuckMs = 0;     // how long the ship has thrust without moving
    Vec3f stepFrom;          // where the last step's physics began: how far the step moved it
    int recoveries = 0;

    // The race's progress: the node chain from the start node, with the grid's
    // place behind the line taken off in the first lap.
    int32_t startProgress = 0;
    // The clock when the racer first reached each progress (race distance in
    // nodes, wrapped to the node table); the gaps are read from it.
    int32_t progressTime[kNodeSlots] = {};
    int32_t lastProgress = 0;  // the race distance last noted
    int gridSlot = 0;          // its place on the grid, 0 at the front: the order before GO
    // The racer's laps to run: the race's, or at the player's finish the lap
    // it is on. Done: its standing is kept as it was then.
    int32_t lapsToRun = 0;
    bool done = false;
    int32_t doneLaps = 0;
    int32_t doneProgress = 0;
    float doneDistance = 0;
    int32_t doneTime = 0;  // its laps' total when it finished; later is behind
    int32_t doneBest = 0;  // its best lap then, 0 without one
    int32_t doneTotal = 0; // its counted laps' total then
    int32_t doneLapClock = 0;  // its lap clock then: the last lap's time when it ran its laps
    bool completed = false;  // it ran its laps (not ranked where it stood)
    RivalPilot rival;  // a computer rival's character and memory (rival.flies), else the autopilot flies
    RacerCombat combat;  // its shield, rockets and mines, and its hits

    // With solid walls: how long the ship has flown against the race, and
    // whether "WRONG WAY" shows (after a second, until it turns round).
    int32_t wrongWayMs = 0;
    bool wrongWay = false;
};

// How a race runs. The time trial from the options: no end, the countdown
// with option 13, recovery with option 14.
struct RaceRules {
    int laps = 0;           // laps to run; 0: no end
    bool countdown = false; // 3, 2, 1, GO before the controls and the lap clocks start
    bool recovery = false;  // lost and stuck ships are put back; the RECOVER request
    int rivalLevel = 1;     // 0 EASY, 1 NORMAL, 2 HARD, for the pilots
    int weapons = 0;        // WeaponsChoice: none in the time trial
    uint32_t seed = 0;      // the pads' draw
    bool solidWalls = false; // walls hold the ships, the camera keeps off them, WRONG WAY shows
};

// Where everyone stands, worked out after every step.
struct RaceStandings {
    int count = 0;
    int order[kMaxRacers] = {};  // racer indices, first place first
    int place[kMaxRacers] = {};  // each racer's place, from 1
    // Seconds to the racer just ahead and just behind, at the same progress;
    // -1 where there is none.
    float gapAhead[kMaxRacers] = {};
    float gapBehind[kMaxRacers] = {};
};

struct Race {
    Racer racers[kMaxRacers];
    int racerCount = 1;
    int viewed = 0;            // the racer the camera follows and the HUD shows
    ChaseCamera camera;
    ChaseCamera cameraBefore;  // before the last step
    SteadyClock clock;
    bool starting = false;     // the next step starts the lap clocks (race entry sets it)
    RaceRecords records;       // the player's part in the records
    Autopilot autopilot;       // the computer pilot, for the racers no person flies

    int player = 0;            // the player's racer: the finish, the records (if a person flies it)
    RaceRules rules;
    // Game time left before GO; the steps before it settle the ships but take
    // no controls and run no lap clocks.
    int32_t countdownMs = 0;
    // What the countdown shows: 3, 2, 1, 0 for "GO" (its first second), -1 nothing.
    int countdownShown = -1;
    int32_t goShownMs = 0;     // how long "GO" has shown
    int32_t now = 0;           // the last step's lap clock
    RaceStandings standings;
    // The player finished its last lap: the place then, and the clock.
    bool finished = false;
    int finishPlace = 0;
    int32_t finishedAt = 0;
    // Every racer is done (or the 15 s after the player's finish have run):
    // the results are final.
    bool over = false;
    RaceCombat combat;  // the pads, the rockets in flight, the mines lying, the bursts

    Racer& viewedRacer() { return racers[viewed]; }
    const Racer& viewedRacer() const { return racers[viewed]; }
};

// Where a lap update reads its clock: the game clock's time with steady game
// speed, else the platform's ticks, read when each lap update runs.
struct StepClock {
    int32_t fixedNow = 0;
    int32_t (*ticks)() = nullptr;
    int32_t now() const { return ticks ? ticks() : fixedNow; }
};

// What the physics half of a step leaves for the settling half.
struct RaceStepNote {
    int32_t now[kMaxRacers] = {};
    bool raceStart = false;
    bool countdown = false;  // a step before GO: no laps, no records
    int32_t stepMs = 0;      // the step's game time
    // With solid walls: where each ship stood after its physics, so the
    // settling holds it off the walls through the contacts' pushes too.
    Vec3f moved[kMaxRacers];
};

// Sets the rules for a race prepared on its grid: the countdown (or none), the
// racers' laps, finish and progress cleared, the standings in grid order.
void beginRaceRules(Race& race, const RaceRules& rules);
// The countdown's length: 3, 2, 1, a second each; "GO" shows a second more.
constexpr int32_t kCountdownMs = 3000;
constexpr int32_t kGoShownMs = 1000;
// The name on the racer's results row, cut to a pilot's length.
void setPilotName(Racer& racer, const char* name);
// Flown against the race this long, a ship is shown "WRONG WAY".
constexpr int32_t kWrongWayMs = 1000;
// The time trial's rules from the options (13 countdown, 14 recovery, 17 solid walls).
RaceRules timeTrialRules();
// A race against rivals: the countdown, laps (16), level (15), recovery (14),
// weapons (20).
RaceRules rivalRaceRules();
// The lap clocks run (GO has passed).
inline bool raceUnderway(const Race& race) { return race.countdownMs <= 0; }

// Every racer's physics with its own controls (controls[i] for racers[i]),
// the camera after the watched one, then every racer's lap progress.
RaceStepNote stepRacers(Race& race, const ShipControls* controls, const TrackView& track, double timeFactor,
                        const StepClock& clock);
// Ship against ship: the pass between the steps and the settling. Notes each
// racer's strongest contact (contactSpeed, contactThud).
void contactPass(Race& race);
// Every racer's probes, collision and hover, recovery (with the rules' on);
// then the player's lap for the records, the finish and the standings.
void settleRacers(Race& race, const TrackView& track, double timeFactor, const RaceStepNote& note);
// One racer's step at steady speed as the race's step runs it when no other
// ship touches it: physics (idle in the countdown), probes, collision, hover
// and the way back; no laps. A network client predicts its own ship with it.
void stepLoneRacer(Racer& racer, const ShipControls& controls, const TrackView& track, bool countdown, bool recovery,
                   bool solidWalls);
// Puts a lost ship back on the road behind it, fading in.
void putRacerBack(Racer& racer, const TrackView& track);
// A racer leaves the race (a network pilot gone): the ones after it move up
// a place in the table; the watched racer and the player follow theirs.
void removeRacer(Race& race, int index, const TrackView& track);
// The whole step: physics, contact, settling, laps and records.
void raceStep(Race& race, const ShipControls* controls, const TrackView& track, double timeFactor,
              const StepClock& clock);
// One frame of steady game speed: the steps real time asks for at a time
// factor of 1, each remembering the poses before it; returns the steps run.
int steadyRaceSteps(Race& race, const ShipControls* controls, const TrackView& track, int32_t realNow);
