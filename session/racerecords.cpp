#include "session/racerecords.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "app/config.h"
#include "session/lap.h"
#include "session/pilotname.h"
#include "ship/ship.h"


namespace {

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

TrackRecordsRead readRaceRecords(uint64_t key) {
    // Records come with option 11, as the ghost and the record's rows do.
    if (!optionOn(kOptionGhost) || key == 0) {
        TrackRecordsRead off;
        off.state = RecordsRead::kOff;
        off.records.key = key;
        return off;
    }
    return readTrackRecords(key);
}

void beginRaceRecords(RaceRecords& race, const TrackRecordsRead& read, uint64_t key, bool keep,
                      const std::string& pilot, int32_t date) {
    race = RaceRecords();
    const bool writable = read.state == RecordsRead::kFound || read.state == RecordsRead::kNone ||
                          read.state == RecordsRead::kSetAside;
    // A name the file could not hold back would spoil the whole file.
    race.keep = keep && writable && key != 0 && pilotNameUsable(pilot);
    race.trackKey = key;
    race.pilot = pilot;
    race.date = date;
    if (read.state == RecordsRead::kFound && read.records.key == key) race.standing = read.records;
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

LapStepResult noteLapStep(RaceRecords& race, const LapTimer& timer, const ShipState& ship, int32_t now,
                          int32_t raceStart, bool human) {
    LapStepResult result;
    if (raceStart == 1) {
        // The lap clock starts here, with the ship on the line.
        beginLapPoses(race, timer, ship, true);
        return result;
    }
    if (!human) race.lapClean = false;
    if (timer.lapCount != race.lapCountSeen) {
        result.lapDone = true;
        const int32_t lapTime = timer.lapStartTick - race.lapStartSeen;
        const int32_t lastProgress = race.lapPoses.empty() ? 0 : race.lapPoses.back().progress;
        race.lapPoses.push_back(poseOf(ship, lapTime, lastProgress));
        const bool counts = race.keep && race.lapClean && timer.lapCount == race.lapCountSeen + 1 && lapTime > 0 &&
                            lapTime < kLongestLap && static_cast<int>(race.lapPoses.size()) <= kGhostPoseMax;
        if (counts) {
            const RecordLap lap{lapTime, race.pilot, race.date};
            const int place = addRecordLap(race.standing, lap, race.lapPoses);
            const bool best = place == 0;
            if (place >= 0) race.newLaps.push_back(lap);
            if (best) {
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

void finishRaceRecords(RaceRecords& race) {
    if (!race.keep || race.newLaps.empty()) return;
    // The file as it is now: another program may have written it meanwhile.
    TrackRecordsRead now = readTrackRecords(race.trackKey);
    if (now.state == RecordsRead::kUnreadable) return;  // it has said so; what is there stays
    for (const RecordLap& lap : race.newLaps) {
        // Only the race's best lap carries its poses; it is the last of the
        // new laps that was best when it was flown.
        const bool isBest = !race.newGhost.empty() && lap.time == race.newGhost.back().lapTime;
        addRecordLap(now.records, lap, isBest ? race.newGhost : std::vector<GhostPose>());
    }
    writeTrackRecords(now.records);
    race.newLaps.clear();
}

int32_t todaysDate() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return (parts.tm_year + 1900) * 10000 + (parts.tm_mon + 1) * 100 + parts.tm_mday;
}

std::string formatRecordDate(int32_t date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date / 10000, date / 100 % 100, date % 100);
    return text;
}
