/*
 * Turns a recorded lap's poses into the ghost's pose and the record's HUD rows. currentGhostPose
 * and recordHudText draw on race.standing; ghostPoseAt looks a pose up by lap time, recordGap by
 * progress. Both are binary searches, so neither value may fall from one pose to the next.
 */
#include "session/ghost.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/config.h"
#include "maths/vecmath.h"
#include "session/lap.h"

namespace {

// Headings are in degrees and may wrap: the short way round.
float mixAngle(float a, float b, double t) {
    double d = static_cast<double>(b) - a;
    // Brings d into -180 up to, but not including, 180. From 350 to 10, d is -340, the floor gives
    // -1 and d becomes 20; the result may pass 360.
    d -= 360.0 * std::floor((d + 180.0) / 360.0);
    return static_cast<float>(a + d * t);
}

}  // namespace

bool ghostPoseAt(const std::vector<GhostPose>& ghost, int32_t lapTime, GhostPose& out) {
    if (ghost.empty() || lapTime > ghost.back().lapTime) return false;
    if (lapTime <= ghost.front().lapTime) {
        out = ghost.front();
        return true;
    }
    // The first pose later than lapTime, and the one before it.
    const auto after = std::upper_bound(ghost.begin(), ghost.end(), lapTime,
                                        [](int32_t t, const GhostPose& p) { return t < p.lapTime; });
    // Only a lapTime equal to the last pose's gets here.
    if (after == ghost.end()) {
        out = ghost.back();
        return true;
    }
    const GhostPose& a = *(after - 1);
    const GhostPose& b = *after;
    // b is strictly later than a, so the divisor is never zero: 1005 between 1000 and 1020 gives
    // 0.25.
    const double t = static_cast<double>(lapTime - a.lapTime) / (static_cast<double>(b.lapTime) - a.lapTime);
    out = b;
    out.lapTime = lapTime;
    out.position = {mix(a.position.x, b.position.x, t), mix(a.position.y, b.position.y, t),
                    mix(a.position.z, b.position.z, t)};
    out.pitch = mixAngle(a.pitch, b.pitch, t);
    out.heading = mixAngle(a.heading, b.heading, t);
    out.roll = mixAngle(a.roll, b.roll, t);
    out.progress = a.progress;
    return true;
}

bool recordGap(const std::vector<GhostPose>& ghost, int32_t progress, int32_t lapTime, int32_t& gap) {
    const auto reached = std::lower_bound(ghost.begin(), ghost.end(), progress,
                                          [](const GhostPose& p, int32_t k) { return p.progress < k; });
    // The recorded lap has no pose this far along, so there is no gap to give.
    if (reached == ghost.end()) return false;
    gap = lapTime - reached->lapTime;
    return true;
}

bool ghostOn() { return optionOn(kOptionGhost); }

bool currentGhostPose(const RaceRecords& race, int32_t lapTime, GhostPose& out) {
    if (!ghostOn()) return false;
    return ghostPoseAt(race.standing.ghost, lapTime, out);
}

std::string formatGap(int32_t ms) {
    // The sign is set apart because formatLapTime gets the size alone: -520 gives "-00.00.52", and
    // zero counts as "+".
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
