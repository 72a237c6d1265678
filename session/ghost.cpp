#include "session/ghost.h"

#include <cstdlib>

#include "app/config.h"
#include "session/lap.h"

bool ghostOn() { return optionOn(kOptionGhost); }

bool currentGhostPose(const RaceRecords& race, int32_t lapTime, GhostPose& out) {
    if (!ghostOn()) return false;
    return ghostPoseAt(race.standing.ghost, lapTime, out);
}

std::string formatGap(int32_t ms) {
    return (ms < 0 ? "-" : "+") + formatLapTime(std::abs(ms));
}

RecordHudText recordHudText(const RaceRecords& race, int32_t lapTime, int32_t progress, int32_t now) {
    RecordHudText text;
    if (race.standing.laps.empty()) return text;
    const RecordLap& best = race.standing.laps.front();
    text.recordTime = formatLapTime(best.time);
    text.recordPilot = best.pilot;
    int32_t gap = 0;
    if (race.newRecord && now - race.newRecordAt < kNewRecordShowMs)
        text.second = "new record";
    else if (recordGap(race.standing.ghost, progress, lapTime, gap))
        text.second = formatGap(gap);
    return text;
}
