#include "menu/choices.h"

#include "app/config.h"
#include "session/recordsfile.h"
#include "track/track.h"

PlayerChoices playerChoices;
std::vector<int> foundTracks;

namespace {
// The names file is read when the choice changes, not every frame.
int namedTrack = -1;
std::string namedTrackName;
}  // namespace

std::string menuTrackName(int track) {
    if (track != namedTrack) {
        namedTrack = track;
        namedTrackName = trackName(track);
    }
    return namedTrackName;
}

namespace {
int recordTrack = -1;
int recordWrites = -1;
bool recordKnown = false;
RecordLap trackRecord;
}  // namespace

const RecordLap* menuTrackRecord(int track) {
    // Records come with option 11: off, no records file is read, split or set aside.
    if (!optionOn(kOptionGhost)) return nullptr;
    if (track != recordTrack || recordsWrites != recordWrites) {
        // Only this track's file: the others are not read however many there are.
        const uint64_t key = trackFileKey(trackFilePath(track));
        const TrackRecordsRead read = key != 0 ? readTrackRecords(key) : TrackRecordsRead();
        // Noted after the read, whose split of an old file counts as writes.
        recordTrack = track;
        recordWrites = recordsWrites;
        recordKnown = read.state == RecordsRead::kFound && !read.records.laps.empty();
        if (recordKnown) trackRecord = read.records.laps.front();
    }
    return recordKnown ? &trackRecord : nullptr;
}

void loadPlayerChoices() {
    namedTrack = -1;
    recordTrack = -1;
    foundTracks = findTrackFiles();
    playerChoices = readPlayerChoices();
}
