// One race's part in the lap records: the track's records read at entry,
// each step's pose noted, a completed clean lap weighed against the five
// best, and the race's new laps written to the track's file when it ends.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "session/recordsfile.h"

struct LapTimer;
struct ShipState;

// What one step did to the lap.
struct LapStepResult {
    bool lapDone = false;
    bool newRecord = false;  // the lap just done beat the record
};

struct RaceRecords {
    bool keep = false;                 // this race's laps may become records
    uint64_t trackKey = 0;
    TrackRecords standing;             // the track's records, with this race's laps added
    std::string pilot;
    int32_t date = 0;
    std::vector<GhostPose> lapPoses;   // the lap being flown, from its start
    bool lapClean = false;             // the lap began at the race's start or at the line
    int32_t lapCountSeen = 0;
    int32_t lapStartSeen = 0;
    std::vector<RecordLap> newLaps;    // this race's laps that made the track's five
    std::vector<GhostPose> newGhost;   // the poses of the race's best of them
    // The last completed lap beat the record (or set the first); sound and
    // the HUD read it. newRecordAt is the lap clock's time it happened.
    bool newRecord = false;
    int32_t newRecordAt = 0;
    LapStepResult lastStep;            // what the last step noted did
};

// What race entry reads: the track's file with option 11 on; with it off (or
// no configVars.dat) nothing, so no records file is written or renamed.
TrackRecordsRead readRaceRecords(uint64_t key);
// Race entry, from what was read. Only a race whose track's file was read,
// or was not there yet, keeps records: one that would not open stays as it is.
void beginRaceRecords(RaceRecords& race, const TrackRecordsRead& read, uint64_t key, bool keep,
                      const std::string& pilot, int32_t date);
// After every step, the ship settled: notes the ship's pose for the lap's poses
// and, when a lap was completed, weighs it against the records. raceStart is
// the step's flag (the lap timer restarted); human is false when anything but
// the player's keys flew the step.
LapStepResult noteLapStep(RaceRecords& race, const LapTimer& timer, const ShipState& ship, int32_t now,
                          int32_t raceStart, bool human);
// The race's new laps merged into the track's file as it is now, and the file written.
void finishRaceRecords(RaceRecords& race);

// Today's date as year * 10000 + month * 100 + day.
int32_t todaysDate();
std::string formatRecordDate(int32_t date);  // 2026-12-16
