// Lap records on disk: one file per track, "records\<key>.rec" in the game
// folder, with the track's five best laps (time, pilot, date) and the poses
// of the best one, the ghost's lap. A track change or a race reads only its
// own track's file, however many tracks a player has flown. The old single
// "records.dat" of every track is split into those files the first time
// records are read, and kept until the split has worked.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "maths/vec3.h"
#include "track/track.h"

constexpr const char* kRecordsFolder = "records";
constexpr const char* kOldRecordsFilePath = "records.dat";
constexpr int kRecordLaps = 5;
// Three minutes at 50 poses a second; a longer lap keeps no pose and no record.
constexpr int kGhostPoseMax = 9000;
// A lap time the HUD can still show, and the most of a lap's chained nodes.
constexpr int32_t kLongestLap = 100 * 60 * 1000;
constexpr int32_t kMostProgress = kNodeSlots;
// The old file's limit on tracks; a track's own file holds one.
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

// Records of several tracks, as the old single file held them.
struct RecordsFile {
    std::vector<TrackRecords> tracks;
};

// A track is its file as it is: an edited track gets a key, and records, of its own.
uint64_t trackKey(const std::string& fileBytes);
// A track file's bytes by its game path; false when it cannot be read.
bool readTrackFileBytes(const std::string& gamePath, std::string& bytes);
// The key of a track file by its game path; 0 when it cannot be read.
uint64_t trackFileKey(const std::string& gamePath);
// The game path of a track's records: "records\0123456789abcdef.rec".
std::string trackRecordsPath(uint64_t key);

// The bytes: "SKRECORD", version 1, the count of tracks, then each track. A
// track's own file is the same with a count of 1. Reading accepts only what
// writing makes; on anything else it says what is wrong and leaves out empty.
std::string recordsFileBytes(const RecordsFile& records);
bool parseRecordsFile(const std::string& bytes, RecordsFile& out, std::string& problem);
std::string trackRecordsBytes(const TrackRecords& records);
// Also refuses a file of more than one track, or of another track than key.
bool parseTrackRecords(const std::string& bytes, uint64_t key, TrackRecords& out, std::string& problem);

enum class RecordsRead {
    kFound,       // read whole and sound
    kNone,        // no file yet, the usual start
    kSetAside,    // it could not be used: set aside, new records start
    kUnreadable,  // something is there that will not open: left as it is, nothing may be written
    kOff,         // records are off: nothing was read and nothing may be written
};
struct TrackRecordsRead {
    RecordsRead state = RecordsRead::kNone;
    TrackRecords records;  // empty but for the key unless found
};
// A track's file, after the old file's split. A bad file gives one reported
// line and is set aside; one that will not open gives one line and stays.
TrackRecordsRead readTrackRecords(uint64_t key);
// Replaces the track's file; false (and one reported line) when it fails.
bool writeTrackRecords(const TrackRecords& records);
// Counts the writes, so a reader knows when what it read is old.
extern int recordsWrites;

// records.dat, when there: read and split into the tracks' files, merged
// with any a track has already; removed only when every track's file is
// written. A bad one is set aside; one that will not split stays, and is
// not tried again this run (oldRecordsSplitFailed).
void splitOldRecordsFile();
extern bool oldRecordsSplitFailed;

const TrackRecords* findTrackRecords(const RecordsFile& records, uint64_t key);
// Puts a lap among the track's best five; an earlier equal time stays ahead.
// The poses become the ghost when the lap is the new best. Returns the lap's
// place, 0 for the new best, or -1 when it is not among the five.
int addRecordLap(TrackRecords& records, const RecordLap& lap, const std::vector<GhostPose>& poses);
