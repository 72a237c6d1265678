// The race mode's loop and the game's one race.
#pragma once
#include <cstdint>

#include "session/race.h"

// The race the game runs: race entry sets it up, the loop steps and draws it.
extern Race gameRace;

// One pass per frame until loopExit; then the key guard is set ahead.
// With option 18 Escape pauses it; RESTART begins the race `restart` sets
// up again (without one, RESTART resumes).
struct RaceSetup;
void raceLoop(const RaceSetup* restart = nullptr);

// The pieces of one frame, shared with benches and tests.
// Every racer's controls for the coming steps: the keyboard or joystick for
// the racers a person flies (read once), the autopilot for the others;
// console row 4 shows the watched racer's thrust.
void readRaceControls(Race& race, ShipControls* controls, double timeFactor);
// The frame-by-frame race's step before drawing: controls, physics, laps
// on the platform's ticks; console row 5.
RaceStepNote raceFrameStep(Race& race);
// Steady game speed's steps of one frame: controls, the steps the real time
// since the last frame asks for; console row 5.
void steadyFrameSteps(Race& race);
// After drawing: probes, collision, hover, the records.
void settleRace(Race& race, const RaceStepNote& note);
// Console row 5: the watched racer's chained nodes.
void printLapRow(const Race& race);
// The lap clock now: game time in steady mode, else the platform's ticks.
int32_t raceClockNow(const Race& race);
