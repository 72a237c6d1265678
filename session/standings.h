// Who leads: places, the gaps between neighbours, the finish and the results.
// Nothing here allocates: the standings run after every step.
#pragma once
#include <cstdint>

#include "session/race.h"

// After the player's finish, rivals still running have this long to finish
// the lap they are on; then they are ranked where they are.
constexpr int32_t kFinishWaitMs = 15000;
// "FINISHED" and the place show at least this long before the results.
constexpr int32_t kFinishShownMs = 2000;

// What a racer's place is made of: laps done, then progress along the node
// chain, then distance to the next node; among racers done at the same
// point, the earlier finish.
struct Standing {
    int32_t laps = 0;
    int32_t progress = 0;
    float distance = 0;
    int32_t time = INT32_MAX;
};
Standing racerStanding(const Racer& racer, const TrackView& track);
// a (racer ia) stands ahead of b (racer ib); equal standings keep the racers' order.
bool standsAhead(const Standing& a, int ia, const Standing& b, int ib);
// The racer's race distance in nodes: laps times the node count plus its progress.
int32_t raceDistance(const Racer& racer, const TrackView& track);
// After the lap update of a step: the clock at each progress newly reached.
void noteProgress(Racer& racer, const TrackView& track, int32_t now);
// At GO: the grid's place behind the line is taken off the first lap's
// progress, and every progress so far reads as reached at GO.
void startProgress(Racer& racer, const TrackView& track, int32_t now);
// Seconds since the racer ahead passed the progress the one behind has
// reached, at lap clock now: it grows while the one behind stands still.
float gapSeconds(const Racer& ahead, const Racer& behind, const TrackView& track, int32_t now);
// Order, places and gaps, into race.standings; before GO the grid's order.
void updateStandings(Race& race, const TrackView& track);
// Racers that ran their laps are done; the player's finish; the 15 s rule;
// the end. The standings follow (updateStandings).
void updateFinish(Race& race, const TrackView& track);
// Time is up: every racer still running is ranked where it stands, and the race is over.
void endRaceWhereTheyStand(Race& race, const TrackView& track);

struct ResultRow {
    int place = 0;
    int racer = 0;
    char pilot[kPilotNameMax + 1] = {};
    int32_t totalMs = 0;   // its counted laps' total
    int32_t bestLapMs = 0; // 0 without a lap
    int32_t gapMs = -1;    // behind the winner; -1 when it did not run every lap
    int32_t lapsDown = 0;  // laps short of the race's when it did not
    bool player = false;   // the player's row
    bool completed = false;
};
struct RaceResults {
    int count = 0;
    ResultRow rows[kMaxRacers];
};
// The results are final and have had the finish shown before them: the
// table shows, and Return leaves it.
bool raceResultsShown(const Race& race);
// The results table in place order, from the race's standings.
void raceResults(const Race& race, RaceResults& results);
