// What one race frame shows, made once per frame from the race: the camera,
// every ship's pose, the ghost, the HUD's figures and the clock, all taken at
// the same moment. Drawing reads only this.
#pragma once
#include <cstdint>

#include "race/pause.h"
#include "session/ghost.h"
#include "session/race.h"

// One row of a race's results table.
struct ResultLine {
    int place;
    char pilot[16];
    int32_t totalMs;
    int32_t bestLapMs;
    int32_t gapMs;  // behind the winner; 0 for the winner
    bool player;
    int32_t lapsDown;  // laps short of the race's, for one ranked where it stood
    int32_t hits;      // hits given, with weapons
};

// What a frame draws of combat, at the moment drawn.
struct CombatView {
    bool armed = false;     // the race has weapons: counts, energy, the objects
    int rockets = 0, mines = 0;  // the watched ship's
    float energy = 0;       // its shield, 0 to 100
    float flash = 0;        // 1 just hit, fading to 0: the screen's edge
    bool warning = false;   // a rocket from behind within a second
    bool knockedOut = false;
    // Counters the sound follows: the watched ship's pickups, launches, drops
    // and armed mines, and the race's bursts (burstSerial[k] for burst k).
    int32_t pickups = 0, fired = 0, dropped = 0, ownArmed = 0;
    int32_t burstSerial[kBurstSlots] = {};
    int padCount = 0;
    Vec3f pads[kPadCount];
    bool padLit[kPadCount] = {};
    int rocketCount = 0;
    Vec3f rocketAt[kRocketSlots];
    Vec3f rocketFrom[kRocketSlots];  // a trail's length behind it
    int mineCount = 0;
    Vec3f mineAt[kMineSlots];
    bool mineArmed[kMineSlots] = {};
    int burstCount = 0;
    Vec3f burstAt[kBurstSlots];
    float burstAge[kBurstSlots] = {};  // 0 new to 1 gone
    int8_t burstKind[kBurstSlots] = {};
};

struct RaceView {
    ChaseCamera camera;
    ShipState ships[kMaxRacers];
    // Each ship's paint: 0 the player's own ship, 1 to 7 a rival's livery.
    int livery[kMaxRacers] = {};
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

    // A race against rivals; all of it is left as it is in the time trial.
    bool raceRows = false;  // the place, lap and gap rows show
    int place = 0, placeOf = 0;  // "3/6"
    int lap = 0, laps = 0;       // "LAP 2/3"
    bool gapAheadShown = false, gapBehindShown = false;
    int32_t gapAheadMs = 0, gapBehindMs = 0;  // to the ships just ahead and behind
    int countdown = -1;                       // 3, 2, 1, 0 for GO; -1 none
    bool finished = false;                    // "FINISHED" and the place
    int finishPlace = 0;
    float fade = 0;  // 0 none to 1 black: the way back to the track
    bool wrongWay = false;  // "WRONG WAY" over the track (solid walls, the time trial too)
    bool resultsShown = false;
    bool returnHint = false;  // the line under the table: Return leaves it
    ResultLine results[kMaxRacers] = {};
    int resultCount = 0;
    // The strongest closing speed of the frame's contacts, for the thud.
    float contactSpeed = 0;
    // The pause's panel or the network race's leave question, from the loop.
    PanelKind panel = PanelKind::None;
    int panelSelected = 0;
    CombatView combat;

    const ShipState& viewedShip() const { return ships[viewed]; }
};

// The picture at share `fraction` of the way from the poses before the last
// step to the ships now (1: the ships as they are), at lap clock `clock`.
void makeRaceView(RaceView& view, const Race& race, double fraction, int32_t clock);
// With steady game speed: the moment between the last two steps that the
// carried time reaches, for the ships, the ghost and the lap clock alike.
void makeSteadyRaceView(RaceView& view, const Race& race);
