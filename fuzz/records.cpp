// Any bytes as a track's records file (records\<key>.rec, the key taken from
// where the bytes would hold it) and as the old records.dat. The readers take
// a file only whole and sound (five laps at most, in order, usable names,
// poses in time order within the best lap; one track, the file's own, in a
// track's file) and then write back the very same bytes; anything else they
// refuse, set aside and start empty. An old file taken splits into one file
// per track holding the same records. The ghost and the gap then play any
// lap taken without leaving the poses.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/paths.h"
#include "fuzz/fuzz_scratch.h"
#include "session/ghost.h"
#include "session/recordsfile.h"

namespace {

void checkTrack(const TrackRecords& t) {
    check(!t.laps.empty() && t.laps.size() <= static_cast<size_t>(kRecordLaps));
    for (size_t i = 1; i < t.laps.size(); ++i) check(t.laps[i - 1].time <= t.laps[i].time);
    check(t.ghost.size() <= static_cast<size_t>(kGhostPoseMax));
    const int32_t end = t.laps.front().time;
    for (int32_t at : {-5, 0, 1, end / 3, end / 2, end - 1, end, end + 1}) {
        GhostPose p;
        if (ghostPoseAt(t.ghost, at, p))
            check(std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.position.z) &&
                  std::isfinite(p.heading) && std::isfinite(p.pitch) && std::isfinite(p.roll));
        int32_t gap = 0;
        for (int32_t progress : {0, 1, 100, 512}) recordGap(t.ghost, progress, at, gap);
    }
}

bool sameTrack(const TrackRecords& a, const TrackRecords& b) { return trackRecordsBytes(a) == trackRecordsBytes(b); }

void removeTrackFiles(uint64_t key) {
    const std::string path = toFsPath(trackRecordsPath(key));
    std::remove(path.c_str());
    std::remove((path + ".bad").c_str());
}

// Where a track's file keeps its key: after the 16 bytes of the header.
uint64_t keyIn(const std::string& bytes) {
    uint64_t key = 0;
    if (bytes.size() >= 24)
        for (int i = 7; i >= 0; --i) key = key << 8 | static_cast<unsigned char>(bytes[16 + static_cast<size_t>(i)]);
    return key;
}

}  // namespace

void fuzzSetUp() {
    makeGameFolder(kRecordsFolder);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // As one track's file.
    const uint64_t key = keyIn(bytes);
    TrackRecords one;
    std::string problem;
    const bool taken = parseTrackRecords(bytes, key, one, problem);
    if (taken) {
        checkTrack(one);
        check(trackRecordsBytes(one) == bytes);
    } else {
        check(one.laps.empty() && one.ghost.empty() && one.key == key && !problem.empty());
    }
    writeScratchFile(toFsPath(trackRecordsPath(key)), bytes);
    const TrackRecordsRead read = readTrackRecords(key);
    check(read.state == (taken ? RecordsRead::kFound : RecordsRead::kSetAside));
    check(!taken || sameTrack(read.records, one));
    removeTrackFiles(key);

    // As the old file of every track.
    RecordsFile parsed;
    const bool takenOld = parseRecordsFile(bytes, parsed, problem);
    if (takenOld) {
        check(parsed.tracks.size() <= static_cast<size_t>(kRecordTracksMax));
        for (const TrackRecords& t : parsed.tracks) checkTrack(t);
        check(recordsFileBytes(parsed) == bytes);
    } else {
        check(parsed.tracks.empty() && !problem.empty());
    }
    writeScratchFile("records.dat", bytes);
    oldRecordsSplitFailed = false;
    splitOldRecordsFile();
    check(!oldRecordsSplitFailed);
    check(gameFileAbsent("records.dat"));
    check(takenOld == gameFileAbsent("records.dat.bad"));
    for (const TrackRecords& t : parsed.tracks) {
        const TrackRecordsRead back = readTrackRecords(t.key);
        check(back.state == RecordsRead::kFound && sameTrack(back.records, t));
        removeTrackFiles(t.key);
    }
    std::remove("records.dat.bad");
    return 0;
}
