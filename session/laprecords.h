// Lap records kept between runs: per track the five best laps, each with its
// pilot and date, and the poses of the best one (the ghost's lap). They live
// in "records.dat" beside configVars.dat and are written when a race ends.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "maths/vec3.h"

struct LapTimer;
struct ShipState;

constexpr const char* kRecordsFilePath = "records.dat";
constexpr int kRecordLaps = 5;
// Three minutes at 50 poses a second; a longer lap keeps no pose and no record.
constexpr int kGhostPoseMax = 9000;
constexpr int kRecordTracksMax = 256;

// Where the ship was at a time into the lap, and how far along the lap it had
// come (the lap timer's chained nodes), for the gap to the record.
struct GhostPose {
    int32_t lapTime = 0;
    Vec3f position;
    float pitch = 0, heading = 0, roll = 0;
    int32_t progress = 0;
};

struct RecordLap {
    int32_t time = 0;   // milliseconds
    std::string pilot;  // as player.dat keeps it
    int32_t date = 0;   // year * 10000 + month * 100 + day
};

struct TrackRecords {
    uint64_t key = 0;               // trackKey of the track file's bytes
    std::vector<RecordLap> laps;    // fastest first, at most kRecordLaps
    std::vector<GhostPose> ghost;   // the poses of laps[0]
};

struct RecordsFile {
    std::vector<TrackRecords> tracks;
};

// A track is its file as it is: an edited track gets a key, and records, of its own.
uint64_t trackKey(const std::string& fileBytes);
// The key of a track file by its game path; 0 when it cannot be read.
uint64_t trackFileKey(const std::string& gamePath);

// The file's bytes, and back. Reading accepts only what writing makes; on
// anything else it says what is wrong and leaves out empty.
std::string recordsFileBytes(const RecordsFile& records);
bool parseRecordsFile(const std::string& bytes, RecordsFile& out, std::string& problem);
// records.dat: nothing when missing; a file that cannot be read gives one
// reported line, is set aside and the records start empty.
RecordsFile readRecordsFile();
// Replaces records.dat; false (and one reported line) when it fails.
bool writeRecordsFile(const RecordsFile& records);
// Counts the writes, so a reader knows when what it read is old.
extern int recordsWrites;

const TrackRecords* findTrackRecords(const RecordsFile& records, uint64_t key);
// Puts a lap among the track's best five; an earlier equal time stays ahead.
// The poses become the ghost when the lap is the new best. Returns the lap's
// place, 0 for the new best, or -1 when it is not among the five.
int addRecordLap(RecordsFile& records, uint64_t key, const RecordLap& lap, const std::vector<GhostPose>& poses);

// The ghost's pose at a time into the lap, between the two poses around it;
// false past the recorded lap's end (or with no poses).
bool ghostPoseAt(const std::vector<GhostPose>& ghost, int32_t lapTime, GhostPose& out);
// The current lap's gap to the record's lap, in milliseconds (negative is
// ahead): its time now less the record's time when it had come as far.
bool recordGap(const std::vector<GhostPose>& ghost, int32_t progress, int32_t lapTime, int32_t& gap);

// What one step did to the lap.
struct LapStepResult {
    bool lapDone = false;
    bool newRecord = false;  // the lap just done beat the record
};

// One race's part in the records.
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
    // The step waiting for the ship to settle before it is noted.
    bool stepPending = false;
    int32_t stepNow = 0;
    int32_t stepRaceStart = 0;
    bool stepHuman = false;
};
// Programs whose races may set records switch this on (the game and the
// menu); the demo, the benches and the tests leave it off.
extern bool keepLapRecords;

// Race entry: the track's records from the file.
void beginRaceRecords(RaceRecords& race, const RecordsFile& file, uint64_t key, bool keep,
                      const std::string& pilot, int32_t date);
// After every step, the ship settled: notes the ship's pose for the lap's poses
// and, when a lap was completed, weighs it against the records. raceStart is
// the step's flag (the lap timer restarted); human is false when anything but
// the player's keys flew the step.
LapStepResult noteLapStep(RaceRecords& race, const LapTimer& timer, const ShipState& ship, int32_t now,
                          int32_t raceStart, bool human);
// The race's new laps merged into the file as it is now, and the file written.
void finishRaceRecords(RaceRecords& race);

// Today's date as year * 10000 + month * 100 + day.
int32_t todaysDate();
std::string formatRecordDate(int32_t date);  // 2026-12-16
