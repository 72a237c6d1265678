/*
 * Keeps each track's fastest laps and the poses of its best one, in memory during a race and in a
 * binary file between races. beginRaceRecords copies the track's standing records into a
 * RaceRecords; noteLapStep, run after the lap timer's update, gathers poses and ranks each
 * finished lap against that copy. finishRaceRecords then reads the file again, adds the race's new
 * laps and writes it back. Both rankings go through addRecordLap, so they follow the same rules.
 * Tracks are told apart by a hash of their file's bytes, and whatever is written has to pass the
 * reader's checks, since one bad value makes it refuse the whole file.
 */
#include "session/laprecords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/console.h"
#include "app/paths.h"
#include "session/lap.h"
#include "ship/ship.h"

bool keepLapRecords = false;

namespace {

// "SKRECORD", then the version. A file of another version is set aside
// like a bad one rather than read wrongly.
constexpr char kMagic[8] = {'S', 'K', 'R', 'E', 'C', 'O', 'R', 'D'};
// A change to the bytes recordsFileBytes writes needs a new number here, or files in the earlier
// layout would be read with their fields in the wrong places.
constexpr uint32_t kVersion = 1;
// An exclusive bound: a lap of exactly 6000000 ms is refused by both the reader and noteLapStep.
// It would show as 100 minutes, one digit too many.
constexpr int32_t kLongestLap = 100 * 60 * 1000;  // what the HUD can still show
constexpr int kPilotMax = 12;
// poseOf clamps progress to this and readTrack refuses more, so the two must share it.
constexpr int32_t kMostProgress = 512;

// Leaves the file open; closing it is the caller's part.
std::string readWholeFile(FILE* f) {
    std::string bytes;
    char buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
    return bytes;
}

// Little-endian, whatever the machine.
void putU32(std::string& out, uint32_t v) {
    // Lowest byte first: 0x01020304 goes out as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
void putU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
// Stores the float's own bits, so a value comes back exactly as it was, with no rounding through
// text.
void putFloat(std::string& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    putU32(out, bits);
}

// A cursor over the file's bytes. Each read goes through take, which checks the length first, so a
// short file ends in false and not in a read past the end. It holds a reference, so the string
// must outlive it.
class ByteSource {
public:
    explicit ByteSource(const std::string& bytes) : bytes_(bytes) {}
    bool take(size_t n, const unsigned char*& at) {
        // pos_ never passes the size, so the subtraction cannot wrap, while pos_ + n could for a
        // huge n.
        if (bytes_.size() - pos_ < n) return false;
        at = reinterpret_cast<const unsigned char*>(bytes_.data()) + pos_;
        pos_ += n;
        return true;
    }
    bool u8(uint32_t& v) {
        const unsigned char* p;
        if (!take(1, p)) return false;
        v = p[0];
        return true;
    }
    bool u32(uint32_t& v) {
        const unsigned char* p;
        if (!take(4, p)) return false;
        // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 128 or
        // more would not fit when shifted by 24.
        v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        return true;
    }
    bool i32(int32_t& v) {
        uint32_t u;
        if (!u32(u)) return false;
        std::memcpy(&v, &u, 4);
        return true;
    }
    bool u64(uint64_t& v) {
        uint32_t lo, hi;
        if (!u32(lo) || !u32(hi)) return false;
        v = uint64_t(lo) | uint64_t(hi) << 32;
        return true;
    }
    // Infinity and NaN count as a failed read, which keeps them out of the ghost's positions and
    // angles.
    bool single(float& f) {
        uint32_t u;
        if (!u32(u)) return false;
        std::memcpy(&f, &u, 4);
        return std::isfinite(f);
    }
    bool done() const { return pos_ == bytes_.size(); }
    size_t left() const { return bytes_.size() - pos_; }

private:
    const std::string& bytes_;
    size_t pos_ = 0;
};

// Accepts 1 to 12 characters, capitals, digits and spaces only, with at least one that is not a
// space. Applied both before a race's laps are kept and when the file is read, so a name that is
// kept can also be read back.
bool pilotNameUsable(const std::string& name) {
    if (name.empty() || name.size() > static_cast<size_t>(kPilotMax)) return false;
    bool letter = false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
        if (!ok) return false;
        // A digit sets this as well: "007" passes, three spaces do not.
        letter = letter || c != ' ';
    }
    return letter;
}

// 32 bytes: lap time, six floats and progress. It must agree with readPose and with the pose loop
// in recordsFileBytes.
constexpr size_t kPoseBytes = 4 + 6 * 4 + 4;

bool readPose(ByteSource& in, GhostPose& p) {
    return in.i32(p.lapTime) && in.single(p.position.x) && in.single(p.position.y) && in.single(p.position.z) &&
           in.single(p.pitch) && in.single(p.heading) && in.single(p.roll) && in.i32(p.progress);
}

// Returns false so that a check can set the message and leave in one statement.
bool fail(std::string& problem, const std::string& what) {
    problem = what;
    return false;
}

// Reads one track in the order recordsFileBytes writes it and checks each value as it comes. On
// failure t may be half filled; parseRecordsFile then drops it.
bool readTrack(ByteSource& in, TrackRecords& t, int index, std::string& problem) {
    const std::string which = "track " + std::to_string(index + 1);
    uint32_t lapCount = 0;
    if (!in.u64(t.key) || !in.u8(lapCount)) return fail(problem, "cut short in " + which);
    // The lower bound matters further down: the pose check uses t.laps.front(), which needs at
    // least one lap.
    if (lapCount < 1 || lapCount > static_cast<uint32_t>(kRecordLaps))
        return fail(problem, which + " holds " + std::to_string(lapCount) + " laps, not 1 to 5");
    for (uint32_t i = 0; i < lapCount; ++i) {
        RecordLap lap;
        uint32_t nameLength = 0;
        if (!in.i32(lap.time) || !in.i32(lap.date) || !in.u8(nameLength)) return fail(problem, "cut short in " + which);
        const unsigned char* name = nullptr;
        if (!in.take(nameLength, name)) return fail(problem, "cut short in " + which);
        lap.pilot.assign(reinterpret_cast<const char*>(name), nameLength);
        if (lap.time <= 0 || lap.time >= kLongestLap) return fail(problem, which + " has a lap time out of range");
        // Equal times may follow each other. The rising order is what makes the front lap the best
        // and lets addRecordLap search by halves.
        if (!t.laps.empty() && lap.time < t.laps.back().time) return fail(problem, which + "'s laps are out of order");
        if (!pilotNameUsable(lap.pilot)) return fail(problem, which + " has a pilot's name that is not usable");
        t.laps.push_back(lap);
    }
    uint32_t poses = 0;
    if (!in.u32(poses)) return fail(problem, "cut short in " + which);
    if (poses > static_cast<uint32_t>(kGhostPoseMax)) return fail(problem, which + " has too many ghost poses");
    // Tested before the resize, so a false count cannot ask for memory the file has no data for:
    // 100 poses need 3200 bytes still unread.
    if (poses * kPoseBytes > in.left()) return fail(problem, "cut short in " + which);
    t.ghost.resize(poses);
    for (uint32_t i = 0; i < poses; ++i) {
        GhostPose& p = t.ghost[i];
        if (!readPose(in, p)) return fail(problem, which + " has a ghost pose that is not a number");
        // Pose times start at 0 or later, never fall and never pass the best lap's time;
        // ghostPoseAt's search depends on that order.
        const int32_t before = i == 0 ? 0 : t.ghost[i - 1].lapTime;
        if (p.lapTime < before || p.lapTime > t.laps.front().time || p.progress < 0 || p.progress > kMostProgress)
            return fail(problem, which + " has a ghost pose out of order");
    }
    return true;
}

float mix(float a, float b, double t) { return static_cast<float>(a + (static_cast<double>(b) - a) * t); }

// Headings are in degrees and may wrap: the short way round.
float mixAngle(float a, float b, double t) {
    double d = static_cast<double>(b) - a;
    // Leaves d in -180 up to, but not including, 180: from 10 to 350, d is 340, the floor gives 1
    // and d becomes -20.
    d -= 360.0 * std::floor((d + 180.0) / 360.0);
    return static_cast<float>(a + d * t);
}

GhostPose poseOf(const ShipState& ship, int32_t lapTime, int32_t progress) {
    GhostPose p;
    p.lapTime = lapTime;
    p.position = ship.position;
    p.pitch = ship.pitch;
    p.heading = ship.heading;
    p.roll = ship.roll;
    p.progress = std::min(std::max(progress, 0), kMostProgress);
    return p;
}

}  // namespace

// The key depends on the bytes alone: a renamed track keeps its records, and an edited one in
// practice starts new ones.
uint64_t trackKey(const std::string& fileBytes) {
    // FNV-1a, 64 bits.
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : fileBytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

uint64_t trackFileKey(const std::string& gamePath) {
    FILE* f = openGameFileForReading(gamePath);
    // 0 stands for no key; beginRaceRecords keeps no records under it.
    if (!f) return 0;
    const std::string bytes = readWholeFile(f);
    std::fclose(f);
    return trackKey(bytes);
}

// The writing half of parseRecordsFile and readTrack: the order and width of the fields must match
// there. Lap count and name length take one byte each, enough for the few laps and the 12
// characters the reader allows.
std::string recordsFileBytes(const RecordsFile& records) {
    std::string out(kMagic, sizeof kMagic);
    putU32(out, kVersion);
    putU32(out, static_cast<uint32_t>(records.tracks.size()));
    for (const TrackRecords& t : records.tracks) {
        putU64(out, t.key);
        out += static_cast<char>(t.laps.size());
        for (const RecordLap& lap : t.laps) {
            putU32(out, static_cast<uint32_t>(lap.time));
            putU32(out, static_cast<uint32_t>(lap.date));
            out += static_cast<char>(lap.pilot.size());
            out += lap.pilot;
        }
        putU32(out, static_cast<uint32_t>(t.ghost.size()));
        for (const GhostPose& p : t.ghost) {
            putU32(out, static_cast<uint32_t>(p.lapTime));
            putFloat(out, p.position.x);
            putFloat(out, p.position.y);
            putFloat(out, p.position.z);
            putFloat(out, p.pitch);
            putFloat(out, p.heading);
            putFloat(out, p.roll);
            putU32(out, static_cast<uint32_t>(p.progress));
        }
    }
    return out;
}

// All or nothing: out is emptied first and filled only once the whole file has passed, so a
// failure leaves it empty with the reason in problem.
bool parseRecordsFile(const std::string& bytes, RecordsFile& out, std::string& problem) {
    out = RecordsFile();
    ByteSource in(bytes);
    const unsigned char* magic = nullptr;
    if (!in.take(sizeof kMagic, magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0)
        return fail(problem, "not a records file");
    uint32_t version = 0, count = 0;
    if (!in.u32(version)) return fail(problem, "cut short");
    if (version != kVersion) return fail(problem, "version " + std::to_string(version) + " is not known");
    if (!in.u32(count)) return fail(problem, "cut short");
    if (count > static_cast<uint32_t>(kRecordTracksMax)) return fail(problem, "too many tracks");
    RecordsFile read;
    for (uint32_t i = 0; i < count; ++i) {
        TrackRecords t;
        if (!readTrack(in, t, static_cast<int>(i), problem)) return false;
        // findTrackRecords returns the first match, so a second entry with the same key could
        // never be reached.
        if (findTrackRecords(read, t.key)) return fail(problem, "track " + std::to_string(i + 1) + " is there twice");
        read.tracks.push_back(std::move(t));
    }
    if (!in.done()) return fail(problem, "has bytes after its last track");
    out = std::move(read);
    return true;
}

// The caller gets a usable value in every case: a missing or refused file gives empty records.
RecordsFile readRecordsFile() {
    std::string why;
    FILE* f = openGameFileForReading(kRecordsFilePath, &why);
    if (!f) {
        // No file yet is the usual start; something else in its place is not.
        if (why == "not a regular file")
            reportProblem(kRecordsFilePath, "not a regular file; the records of this run are not kept");
        return RecordsFile();
    }
    const std::string bytes = readWholeFile(f);
    std::fclose(f);
    RecordsFile records;
    std::string problem;
    if (parseRecordsFile(bytes, records, problem)) return records;
    // Moved away before new records are written, because the next write goes to this same path.
    const std::string aside = setGameFileAside(kRecordsFilePath);
    reportProblem(kRecordsFilePath, problem + (aside.empty() ? "; it could not be set aside, new records start"
                                                             : "; set aside as " + aside + ", new records start"));
    return RecordsFile();
}

// Counts successful writes only.
int recordsWrites = 0;

bool writeRecordsFile(const RecordsFile& records) {
    if (writeGameFileAtomically(kRecordsFilePath, recordsFileBytes(records))) {
        ++recordsWrites;
        return true;
    }
    reportProblem(kRecordsFilePath, "could not be written; this race's records are lost");
    return false;
}

// The pointer leads into records.tracks and goes stale once that vector grows or is replaced.
const TrackRecords* findTrackRecords(const RecordsFile& records, uint64_t key) {
    for (const TrackRecords& t : records.tracks)
        if (t.key == key) return &t;
    return nullptr;
}

// Returns the lap's place from 0, or -1 if it is too slow for the list or the file has no room for
// another track. A track added here always gets the lap at place 0, so it is never left without
// laps.
int addRecordLap(RecordsFile& records, uint64_t key, const RecordLap& lap, const std::vector<GhostPose>& poses) {
    auto it = std::find_if(records.tracks.begin(), records.tracks.end(),
                           [key](const TrackRecords& t) { return t.key == key; });
    if (it == records.tracks.end()) {
        // A full file takes no new track.
        if (records.tracks.size() >= static_cast<size_t>(kRecordTracksMax)) return -1;
        records.tracks.push_back(TrackRecords());
        // push_back may move the vector's storage, so the iterator is taken anew.
        it = records.tracks.end() - 1;
        it->key = key;
    }
    TrackRecords& t = *it;
    // A tie goes behind the older lap: 61000 added to 61000 and 62000 gets place 1, and the older
    // lap keeps first place and its ghost.
    const auto place = std::upper_bound(t.laps.begin(), t.laps.end(), lap.time,
                                        [](int32_t time, const RecordLap& l) { return time < l.time; });
    const size_t index = static_cast<size_t>(place - t.laps.begin());
    if (index >= static_cast<size_t>(kRecordLaps)) return -1;
    t.laps.insert(place, lap);
    // The insertion can make the list one too long; the slowest lap drops off.
    if (t.laps.size() > static_cast<size_t>(kRecordLaps)) t.laps.resize(kRecordLaps);
    // The ghost always belongs to the front lap. Empty poses replace it too, since the old ones
    // would show a lap no longer in front.
    if (index == 0) t.ghost = poses;
    return static_cast<int>(index);
}

// Times before the first pose give that pose, times after the last give false, and those between
// are blended from their two neighbours.
bool ghostPoseAt(const std::vector<GhostPose>& ghost, int32_t lapTime, GhostPose& out) {
    if (ghost.empty() || lapTime > ghost.back().lapTime) return false;
    if (lapTime <= ghost.front().lapTime) {
        out = ghost.front();
        return true;
    }
    // The first pose later than lapTime, and the one before it.
    const auto after = std::upper_bound(ghost.begin(), ghost.end(), lapTime,
                                        [](int32_t t, const GhostPose& p) { return t < p.lapTime; });
    if (after == ghost.end()) {
        out = ghost.back();
        return true;
    }
    const GhostPose& a = *(after - 1);
    const GhostPose& b = *after;
    // after is strictly later than lapTime and a is not, so the divisor is above zero: 2015
    // between 2000 and 2020 gives 0.75.
    const double t = static_cast<double>(lapTime - a.lapTime) / (static_cast<double>(b.lapTime) - a.lapTime);
    out = b;
    out.lapTime = lapTime;
    out.position = {mix(a.position.x, b.position.x, t), mix(a.position.y, b.position.y, t),
                    mix(a.position.z, b.position.z, t)};
    out.pitch = mixAngle(a.pitch, b.pitch, t);
    out.heading = mixAngle(a.heading, b.heading, t);
    out.roll = mixAngle(a.roll, b.roll, t);
    // Progress is a count and is not blended; it stays at the last pose reached.
    out.progress = a.progress;
    return true;
}

// Finds the first pose at least as far along. If the record got there at 30000 and lapTime is
// 29500, the gap is -500: ahead.
bool recordGap(const std::vector<GhostPose>& ghost, int32_t progress, int32_t lapTime, int32_t& gap) {
    const auto reached = std::lower_bound(ghost.begin(), ghost.end(), progress,
                                          [](const GhostPose& p, int32_t k) { return p.progress < k; });
    if (reached == ghost.end()) return false;
    gap = lapTime - reached->lapTime;
    return true;
}

void beginRaceRecords(RaceRecords& race, const RecordsFile& file, uint64_t key, bool keep, const std::string& pilot,
                      int32_t date) {
    race = RaceRecords();
    // A name the file could not hold back would spoil the whole file.
    race.keep = keep && key != 0 && pilotNameUsable(pilot);
    race.trackKey = key;
    race.pilot = pilot;
    race.date = date;
    if (const TrackRecords* t = findTrackRecords(file, key)) race.standing = *t;
    // Needed when the file has no entry for the track: noteLapStep has addRecordLap look standing
    // up by this key.
    race.standing.key = key;
}

namespace {

// A lap's poses start with the ship on the line at lap time 0.
void beginLapPoses(RaceRecords& race, const LapTimer& timer, const ShipState& ship, bool clean) {
    race.lapPoses.clear();
    // Room for the longest lap kept, so a race grows no memory step by step.
    if (race.keep) race.lapPoses.reserve(kGhostPoseMax);
    race.lapPoses.push_back(poseOf(ship, 0, timer.visitedCount));
    race.lapClean = clean;
    race.lapCountSeen = timer.lapCount;
    race.lapStartSeen = timer.lapStartTick;
}

}  // namespace

// Notices a finished lap by timer.lapCount differing from the count seen at the lap's start, so it
// has to run after updateLapProgress in the same step. At raceStart 1 it only begins a new lap.
LapStepResult noteLapStep(RaceRecords& race, const LapTimer& timer, const ShipState& ship, int32_t now,
                          int32_t raceStart, bool human) {
    LapStepResult result;
    if (raceStart == 1) {
        // The lap clock starts here, with the ship on the line.
        beginLapPoses(race, timer, ship, true);
        return result;
    }
    // Comes before the finish test, so a last step not flown by a human also spoils the lap.
    if (!human) race.lapClean = false;
    if (timer.lapCount != race.lapCountSeen) {
        result.lapDone = true;
        // The timer has already moved lapStartTick to the finish, so the difference is the
        // finished lap: from 5000 to 67000 is 62000.
        const int32_t lapTime = timer.lapStartTick - race.lapStartSeen;
        // The timer has also set visitedCount back by now. Taking the progress of the pose before
        // keeps it from falling at the end, which recordGap's search relies on.
        const int32_t lastProgress = race.lapPoses.empty() ? 0 : race.lapPoses.back().progress;
        race.lapPoses.push_back(poseOf(ship, lapTime, lastProgress));
        // The count must have risen by exactly one, as the gathered poses cover a single lap. The
        // size test includes the closing pose just added, so a full list before it rules the lap
        // out.
        const bool counts = race.keep && race.lapClean && timer.lapCount == race.lapCountSeen + 1 && lapTime > 0 &&
                            lapTime < kLongestLap && static_cast<int>(race.lapPoses.size()) <= kGhostPoseMax;
        if (counts) {
            const RecordLap lap{lapTime, race.pilot, race.date};
            RecordsFile mine;
            // Wraps the standing records in a file of one track so that addRecordLap can rank the
            // lap; the updated track is copied back below.
            mine.tracks.push_back(race.standing);
            const int place = addRecordLap(mine, race.trackKey, lap, race.lapPoses);
            const bool best = place == 0;
            race.standing = mine.tracks.front();
            if (place >= 0) race.newLaps.push_back(lap);
            if (best) {
                // Overwritten by each faster lap, so at the race's end it holds the last one that
                // took first place.
                race.newGhost = race.lapPoses;
                race.newRecord = true;
                race.newRecordAt = now;
                result.newRecord = true;
            } else {
                race.newRecord = false;
            }
        } else {
            race.newRecord = false;
        }
        // The step that ended the lap also opens the next, so whether a human flew it decides if
        // that lap starts out clean.
        beginLapPoses(race, timer, ship, human);
        return result;
    }
    if (!race.keep) return result;  // no record can come of this lap: its poses are not needed
    if (static_cast<int>(race.lapPoses.size()) < kGhostPoseMax)
        race.lapPoses.push_back(poseOf(ship, now - timer.lapStartTick, timer.visitedCount));
    else
        race.lapClean = false;  // too long a lap to keep its poses
    return result;
}

// Merges the new laps into the file as it stands now, not into the copy from the race's start, and
// so keeps what was written since. Without new laps the file is not touched.
void finishRaceRecords(RaceRecords& race) {
    if (!race.keep || race.newLaps.empty()) return;
    RecordsFile file = readRecordsFile();
    for (const RecordLap& lap : race.newLaps) {
        // Only the race's best lap carries its poses; it is the last of the
        // new laps that was best when it was flown.
        const bool isBest = !race.newGhost.empty() && lap.time == race.newGhost.back().lapTime;
        addRecordLap(file, race.trackKey, lap, isBest ? race.newGhost : std::vector<GhostPose>());
    }
    writeRecordsFile(file);
    // A second call then finds nothing to add, so no lap is entered twice.
    race.newLaps.clear();
}

int32_t todaysDate() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    // Year, month and day sit in separate decimal places, so later days are larger numbers.
    // tm_year counts from 1900 and tm_mon from 0.
    return (parts.tm_year + 1900) * 10000 + (parts.tm_mon + 1) * 100 + parts.tm_mday;
}

std::string formatRecordDate(int32_t date) {
    char text[32];
    // Takes the decimal places apart again: for 70615, dividing by 100 gives 706, and its
    // remainder by 100 is month 6.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date / 10000, date / 100 % 100, date % 100);
    return text;
}
