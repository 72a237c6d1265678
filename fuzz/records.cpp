// Any bytes as records.dat: the reader takes a file only whole and sound
// (five laps at most, in order, usable names, poses in time order within the
// best lap) and then writes back the very same bytes; anything else it
// refuses, sets aside and starts empty. The ghost and the gap then play any
// lap it took without leaving the poses.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "session/laprecords.h"

namespace {

void checkTaken(const RecordsFile& r) {
    check(r.tracks.size() <= static_cast<size_t>(kRecordTracksMax));
    for (const TrackRecords& t : r.tracks) {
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
}

}  // namespace

void fuzzSetUp() {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    RecordsFile parsed;
    std::string problem;
    if (parseRecordsFile(bytes, parsed, problem)) {
        checkTaken(parsed);
        check(recordsFileBytes(parsed) == bytes);
    } else {
        check(parsed.tracks.empty() && !problem.empty());
    }
    // The same bytes through the file: taken alike, or set aside.
    writeScratchFile("records.dat", bytes);
    const RecordsFile read = readRecordsFile();
    check(read.tracks.size() == parsed.tracks.size());
    std::remove("records.dat");
    std::remove("records.dat.bad");
    return 0;
}
