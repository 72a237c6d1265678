/*
 * Turns lap records into bytes and back, and keeps them in one file per track. A read first splits
 * the old shared file, then loads the track's file whole, parses it with bounds checks and returns
 * a state that tells the caller whether it may write. Both kinds of file share one format, so the
 * single-track functions wrap a list of one track. Merged laps go in through addRecordLap, while
 * the parser appends laps itself and checks their order. Two globals outlast the calls: a count of
 * writes and a flag that stops a failed split from being tried again.
 */
#include "session/recordsfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/console.h"
#include "app/paths.h"
#include "session/pilotname.h"

// Goes up only when a write has worked, the split's writes included.
int recordsWrites = 0;
// Set through oldFileStays, even when every track was written and only the removal failed; nothing
// here clears it.
bool oldRecordsSplitFailed = false;

namespace {

// "SKRECORD", then the version. A file of another version is set aside
// like a bad one rather than read wrongly.
constexpr char kMagic[8] = {'S', 'K', 'R', 'E', 'C', 'O', 'R', 'D'};
// The parser wants exactly this number, so a change to the byte layout needs a new one, and files
// of the old layout are then set aside.
constexpr uint32_t kVersion = 1;

// Reads to the end and closes; false on a read error.
bool readWholeFile(FILE* f, std::string& bytes) {
    bytes.clear();
    char buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
    // fread gives 0 both at the end and on an error, so the stream is asked which it was, before
    // fclose makes it unusable.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Little-endian, whatever the machine.
void putU32(std::string& out, uint32_t v) {
    // Lowest byte first: 0x00000102 goes out as 02 01 00 00.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
void putU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
// Stores the float's bit pattern, so a value comes back exactly as it was, with no rounding
// through text.
void putFloat(std::string& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    putU32(out, bits);
}

// Reads front to back through a string it only refers to, which must outlive it. A read past the
// end returns false; callers stop at the first false, since u64 may have used up its lower half by
// then.
class ByteSource {
public:
    explicit ByteSource(const std::string& bytes) : bytes_(bytes) {}
    bool take(size_t n, const unsigned char*& at) {
        // pos_ never passes the size, so the subtraction cannot wrap, whereas pos_ + n could for a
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
        // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would
        // run into the sign bit.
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
    bool single(float& f) {
        uint32_t u;
        if (!u32(u)) return false;
        std::memcpy(&f, &u, 4);
        // Infinity and NaN count as a failed read although their bytes were there, so no such
        // value reaches a ghost pose.
        return std::isfinite(f);
    }
    bool done() const { return pos_ == bytes_.size(); }
    size_t left() const { return bytes_.size() - pos_; }

private:
    const std::string& bytes_;
    size_t pos_ = 0;
};

// Lap time, six floats and progress: 4 + 24 + 4 = 32 bytes. It must match readPose and the pose
// loop in recordsFileBytes.
constexpr size_t kPoseBytes = 4 + 6 * 4 + 4;

bool readPose(ByteSource& in, GhostPose& p) {
    return in.i32(p.lapTime) && in.single(p.position.x) && in.single(p.position.y) && in.single(p.position.z) &&
           in.single(p.pitch) && in.single(p.heading) && in.single(p.roll) && in.i32(p.progress);
}

// The result is false in every case, so a caller can set the message and give up in one statement.
bool fail(std::string& problem, const std::string& what) {
    problem = what;
    return false;
}

// Expects a fresh t, as laps are appended and compared with the last one there. On failure t is
// left half filled, and parseRecordsFile drops it.
bool readTrack(ByteSource& in, TrackRecords& t, int index, std::string& problem) {
    const std::string which = "track " + std::to_string(index + 1);
    uint32_t lapCount = 0;
    if (!in.u64(t.key) || !in.u8(lapCount)) return fail(problem, "cut short in " + which);
    // Refusing a count of 0 also makes sure that t.laps.front() exists for the pose check below.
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
        // Equal times pass: 61000 after 61000 is fine, 60999 after 61000 is refused.
        // addRecordLap's search relies on this order.
        if (!t.laps.empty() && lap.time < t.laps.back().time) return fail(problem, which + "'s laps are out of order");
        if (!pilotNameUsable(lap.pilot)) return fail(problem, which + " has a pilot's name that is not usable");
        t.laps.push_back(lap);
    }
    uint32_t poses = 0;
    if (!in.u32(poses)) return fail(problem, "cut short in " + which);
    if (poses > static_cast<uint32_t>(kGhostPoseMax)) return fail(problem, which + " has too many ghost poses");
    // The count is checked against the bytes really left before resize, so a short file with a
    // large count costs no memory. The limit above keeps the product at 9000 * 32 = 288000 or
    // less.
    if (poses * kPoseBytes > in.left()) return fail(problem, "cut short in " + which);
    t.ghost.resize(poses);
    for (uint32_t i = 0; i < poses; ++i) {
        GhostPose& p = t.ghost[i];
        if (!readPose(in, p)) return fail(problem, which + " has a ghost pose that is not a number");
        // The first pose is held against 0, which rules out negative times. With a best lap of
        // 60000, poses at 0, 20, 20 and 60000 pass, and one at 60001 fails.
        const int32_t before = i == 0 ? 0 : t.ghost[i - 1].lapTime;
        if (p.lapTime < before || p.lapTime > t.laps.front().time || p.progress < 0 || p.progress > kMostProgress)
            return fail(problem, which + " has a ghost pose out of order");
    }
    return true;
}

}  // namespace

uint64_t trackKey(const std::string& fileBytes) {
    // FNV-1a, 64 bits.
    uint64_t h = 14695981039346656037ull;
    // The byte must be unsigned: a negative char would widen with its upper bits set and give
    // another key for the same file.
    for (unsigned char c : fileBytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

bool readTrackFileBytes(const std::string& gamePath, std::string& bytes) {
    FILE* f = openGameFileForReading(gamePath);
    return f && readWholeFile(f, bytes);
}

uint64_t trackFileKey(const std::string& gamePath) {
    std::string bytes;
    // Race entry takes a key of 0 as no track, so no records are read or kept for it.
    if (!readTrackFileBytes(gamePath, bytes)) return 0;
    return trackKey(bytes);
}

// Writes without checking. Lap count and name length get one byte each, so neither may pass 255,
// and the order of fields must stay the one readTrack expects.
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

// Tracks gather in a local and move to out only after the last check, so a failure halfway leaves
// out empty.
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
        // findTrackRecords returns the first match, so a second entry for the same key would never
        // be found.
        if (findTrackRecords(read, t.key)) return fail(problem, "track " + std::to_string(i + 1) + " is there twice");
        read.tracks.push_back(std::move(t));
    }
    if (!in.done()) return fail(problem, "has bytes after its last track");
    out = std::move(read);
    return true;
}


std::string trackRecordsPath(uint64_t key) {
    // The name takes 7 + 1 + 16 + 4 characters and the closing zero, 29 of the 40.
    char name[40];
    std::snprintf(name, sizeof name, "%s\\%016llx.rec", kRecordsFolder, static_cast<unsigned long long>(key));
    return name;
}

std::string trackRecordsBytes(const TrackRecords& records) {
    RecordsFile one;
    one.tracks.push_back(records);
    return recordsFileBytes(one);
}

bool parseTrackRecords(const std::string& bytes, uint64_t key, TrackRecords& out, std::string& problem) {
    out = TrackRecords();
    // Set before parsing, so after a failure out is still a usable empty start for this track.
    out.key = key;
    RecordsFile file;
    if (!parseRecordsFile(bytes, file, problem)) return false;
    // A file of 0 tracks parses without complaint, so it has to be stopped before front() is used.
    if (file.tracks.size() != 1) return fail(problem, "holds " + std::to_string(file.tracks.size()) + " tracks, not 1");
    // A file copied to another track's name would show a record the track never had.
    if (file.tracks.front().key != key) return fail(problem, "holds another track's records");
    out = std::move(file.tracks.front());
    return true;
}

namespace {

std::string openProblem(const std::string& why) {
    return why == "not a regular file" ? "not a regular file" : "cannot be opened";
}

// One track's file, as it is on disk now. The split says itself what stands
// in its way, so a file that will not open is not told twice.
TrackRecordsRead readTrackFile(uint64_t key, bool sayUnopened = true) {
    TrackRecordsRead result;
    result.records.key = key;
    const std::string path = trackRecordsPath(key);
    std::string why, bytes;
    FILE* f = openGameFileForReading(path, &why);
    // A null f means the open failed, a non-null one that the read did; the message below is
    // picked by that.
    if (!f || !readWholeFile(f, bytes)) {
        // Only nothing there is a start; whatever is there is never written over.
        if (!f && gameFileAbsent(path)) return result;
        result.state = RecordsRead::kUnreadable;
        if (sayUnopened)
            reportProblem(path, (f ? std::string("cannot be read") : openProblem(why)) +
                                    "; left as it is, the records of this run are not kept");
        return result;
    }
    std::string problem;
    if (parseTrackRecords(bytes, key, result.records, problem)) {
        result.state = RecordsRead::kFound;
        return result;
    }
    // The bad file has to be out of the way before the state allows writing, or the next write
    // would replace it.
    const std::string aside = setGameFileAside(path);
    if (aside.empty()) {
        result.state = RecordsRead::kUnreadable;
        reportProblem(path, problem + "; it could not be set aside, the records of this run are not kept");
        return result;
    }
    result.state = RecordsRead::kSetAside;
    reportProblem(path, problem + "; set aside as " + aside + ", new records start");
    return result;
}

// Reports nothing itself, as the split and writeTrackRecords each word the failure their own way.
bool writeTrackFile(const TrackRecords& records) {
    if (!makeGameFolder(kRecordsFolder) ||
        !writeGameFileAtomically(trackRecordsPath(records.key), trackRecordsBytes(records)))
        return false;
    ++recordsWrites;
    return true;
}

bool sameLap(const RecordLap& a, const RecordLap& b) {
    return a.time == b.time && a.date == b.date && a.pilot == b.pilot;
}

// The old file's laps joined to a track's own. Laps the track's file holds
// already (a split that stopped half-way) are not added again: of laps alike
// in time, pilot and date only as many as the old file has more.
void mergeOldTrack(TrackRecords& into, const TrackRecords& old) {
    // A copy from before the merge, because addRecordLap changes into.laps and added laps must not
    // count as held already.
    const std::vector<RecordLap> had = into.laps;
    for (size_t i = 0; i < old.laps.size(); ++i) {
        const RecordLap& lap = old.laps[i];
        auto alike = [&lap](const RecordLap& l) { return sameLap(l, lap); };
        const auto before = std::count_if(old.laps.begin(), old.laps.begin() + static_cast<std::ptrdiff_t>(i), alike);
        // Say the old file has two laps alike and the track's file one: the first has 0 before it,
        // 0 < 1, and is skipped; the second has 1 before it and is added, which makes two.
        if (before < std::count_if(had.begin(), had.end(), alike)) continue;
        // Only the old file's fastest lap has poses. A later one cannot take first place, since a
        // lap at least as fast is already in, so its empty poses never replace the ghost.
        addRecordLap(into, lap, i == 0 ? old.ghost : std::vector<GhostPose>());
    }
}

void oldFileStays(const std::string& why) {
    oldRecordsSplitFailed = true;
    reportProblem(kOldRecordsFilePath, why);
}

}  // namespace

void splitOldRecordsFile() {
    // The flag is tested first, so a split that failed is neither retried nor reported again at
    // each read.
    if (oldRecordsSplitFailed || gameFileAbsent(kOldRecordsFilePath)) return;
    std::string why, bytes;
    FILE* f = openGameFileForReading(kOldRecordsFilePath, &why);
    if (!f || !readWholeFile(f, bytes))
        return oldFileStays((f ? std::string("cannot be read") : openProblem(why)) +
                            "; left as it is, its records are not read");
    RecordsFile old;
    std::string problem;
    if (!parseRecordsFile(bytes, old, problem)) {
        // Once set aside, the old path is empty and later calls end at the check above, so this
        // way out needs no flag.
        const std::string aside = setGameFileAside(kOldRecordsFilePath);
        if (aside.empty()) return oldFileStays(problem + "; it could not be set aside, its records are not read");
        reportProblem(kOldRecordsFilePath, problem + "; set aside as " + aside + ", new records start");
        return;
    }
    // Every track's file is read before any is written: one that is in the
    // way stops the split with nothing changed.
    std::vector<TrackRecords> split;
    for (const TrackRecords& t : old.tracks) {
        // A track with no file, or with one just set aside, comes back empty but for its key, and
        // the old laps simply fill it.
        TrackRecordsRead now = readTrackFile(t.key, false);
        if (now.state == RecordsRead::kUnreadable)
            return oldFileStays("not split, " + trackRecordsPath(t.key) + " is in the way; kept until it can be");
        mergeOldTrack(now.records, t);
        split.push_back(std::move(now.records));
    }
    // If a write fails midway, the tracks before it are already on disk. The old file stays, and a
    // later run's merge skips the laps they hold.
    for (const TrackRecords& t : split)
        if (!writeTrackFile(t))
            return oldFileStays("not split, " + trackRecordsPath(t.key) + " could not be written; kept until it can be");
    if (std::remove(toFsPath(kOldRecordsFilePath).c_str()) != 0)
        oldFileStays("split into the records folder, but could not be removed");
}

TrackRecordsRead readTrackRecords(uint64_t key) {
    // Must come first, so that laps from the old file are in the track's own file before it is
    // read.
    splitOldRecordsFile();
    return readTrackFile(key);
}

bool writeTrackRecords(const TrackRecords& records) {
    if (writeTrackFile(records)) return true;
    reportProblem(trackRecordsPath(records.key), "could not be written; this race's records are lost");
    return false;
}

// The pointer goes into records.tracks, so it holds only until that vector changes.
const TrackRecords* findTrackRecords(const RecordsFile& records, uint64_t key) {
    for (const TrackRecords& t : records.tracks)
        if (t.key == key) return &t;
    return nullptr;
}

// Needs t.laps sorted fastest first, and keeps it so.
int addRecordLap(TrackRecords& t, const RecordLap& lap, const std::vector<GhostPose>& poses) {
    // Finds the first lap slower than the new one: with 60000, 61000 and 61000 held, a new 61000
    // gets index 3 and a 59000 index 0.
    const auto place = std::upper_bound(t.laps.begin(), t.laps.end(), lap.time,
                                        [](int32_t time, const RecordLap& l) { return time < l.time; });
    const size_t index = static_cast<size_t>(place - t.laps.begin());
    // Five laps held and none slower gives index 5: the lap is turned away with nothing changed.
    if (index >= static_cast<size_t>(kRecordLaps)) return -1;
    t.laps.insert(place, lap);
    if (t.laps.size() > static_cast<size_t>(kRecordLaps)) t.laps.resize(kRecordLaps);
    // Replaced even when poses is empty, so the ghost never belongs to a lap that has been beaten.
    if (index == 0) t.ghost = poses;
    return static_cast<int>(index);
}
