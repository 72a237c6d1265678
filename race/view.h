// What one race frame shows, made once per frame from the race: the camera,
// every ship's pose, the ghost, the HUD's figures and the clock, all taken at
// the same moment. Drawing reads only this.
#pragma once
#include <cstdint>

#include "session/ghost.h"
#include "session/race.h"

struct RaceView {
    ChaseCamera camera;
    ShipState ships[kMaxRacers];
    int shipCount = 0;
    int viewed = 0;            // the ship the HUD shows
    int32_t clock = 0;         // the lap clock's now at the moment drawn
    // The viewed racer's lap figures for the HUD.
    int32_t lapTime = 0;       // into the current lap, never below 0
    int32_t lapCount = 0;
    int32_t bestLap = 0;       // the best lap's time, 0 before the first lap
    int32_t bestLapIndex = 0;
    int32_t lapTotal = 0;      // the completed laps' sum
    bool ghostShown = false;
    GhostPose ghost;
    bool recordShown = false;  // the record's rows (option 11 and a record)
    RecordHudText record;

    const ShipState& viewedShip() const { return ships[viewed]; }
};

// The picture at share `fraction` of the way from the poses before the last
// step to the ships now (1: the ships as they are), at lap clock `clock`.
void makeRaceView(RaceView& view, const Race& race, double fraction, int32_t clock);
// With steady game speed: the moment between the last two steps that the
// carried time reaches, for the ships, the ghost and the lap clock alike.
void makeSteadyRaceView(RaceView& view, const Race& race);
