// What a race is: its racers, the one they watch, the steady clock, the start
// and the race's part in the records. Plain records and functions over them:
// a step runs on any race, the game's or a copy.
#pragma once
#include <cstdint>

#include "session/lap.h"
#include "session/racerecords.h"
#include "session/steady.h"
#include "ship/autopilot.h"
#include "ship/rivalpilot.h"
#include "ship/ship.h"
#include "track/track.h"

constexpr int kMaxRacers = 8;

// The chase view behind the watched ship. It eases toward the ship's pose after
// each physics step, so it lags a little in bends and on bumps.
struct ChaseCamera {
    Vec3f position;
    float pitch = 0, heading = 0, roll = 0;
    float offsetY = 0, offsetZ = 0;  // the eye above and behind the followed point
};
// At rest on the ship, as a race starts.
void placeCameraOn(ChaseCamera& camera, const ShipState& ship);
void followShip(ChaseCamera& camera, const ShipState& ship);
ChaseCamera interpolateCamera(const ChaseCamera& before, const ChaseCamera& after, double t);

struct Racer {
    ShipState ship;
    ProbeSet probes;
    LapTimer lap;
    ShipState before;      // the ship before the last step, for the picture between the two
    bool human = false;    // a person flies it: its clean laps may become records
    float wallPush = 0;    // the strongest wall push since the sound last took it
    int wallPushes = 0;    // wall pushes so far, for tuning and tests
    RivalPilot rival;      // a computer rival's character and memory (rival.flies), else the autopilot flies
};

struct Race {
    Racer racers[kMaxRacers];
    int racerCount = 1;
    int viewed = 0;            // the racer the camera follows and the HUD shows
    ChaseCamera camera;
    ChaseCamera cameraBefore;  // before the last step
    SteadyClock clock;
    bool starting = false;     // the next step starts the lap clocks (race entry sets it)
    RaceRecords records;       // the viewed racer's part in the records
    Autopilot autopilot;       // the computer pilot, for the racers no person flies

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
};

// Every racer's physics with its own controls (controls[i] for racers[i]),
// the camera after the watched one, then every racer's lap progress.
RaceStepNote stepRacers(Race& race, const ShipControls* controls, const TrackView& track, double timeFactor,
                        const StepClock& clock);
// Ship against ship: the pass between the steps and the settling (none yet).
void contactPass(Race& race);
// Every racer's probes, collision and hover; then the watched racer's lap
// for the records.
void settleRacers(Race& race, const TrackView& track, double timeFactor, const RaceStepNote& note);
// The whole step: physics, contact, settling, laps and records.
void raceStep(Race& race, const ShipControls* controls, const TrackView& track, double timeFactor,
              const StepClock& clock);
// One frame of steady game speed: the steps real time asks for at a time
// factor of 1, each remembering the poses before it; returns the steps run.
int steadyRaceSteps(Race& race, const ShipControls* controls, const TrackView& track, int32_t realNow);
