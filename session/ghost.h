// The ghost of the record's lap (option 11) and the record's line in the HUD.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "session/racerecords.h"

// How much of the ghost shows over what is behind it.
constexpr float kGhostOpacity = 0.4f;
// How long "new record" stays up after the lap that set it, in lap-clock ms.
constexpr int32_t kNewRecordShowMs = 3000;

// Option 11 is 1: the time trial's display, the ghost and the record's rows
// in the race and the menu; records are read and kept only then.
bool ghostOn();
// The ghost's pose at a time into the lap, between the two poses around it;
// false past the recorded lap's end (or with no poses).
bool ghostPoseAt(const std::vector<GhostPose>& ghost, int32_t lapTime, GhostPose& out);
// The current lap's gap to the record's lap, in milliseconds (negative is
// ahead): its time now less the record's time when it had come as far.
bool recordGap(const std::vector<GhostPose>& ghost, int32_t progress, int32_t lapTime, int32_t& gap);
// The ghost's pose at the current lap's clock: the record's lap, started
// again with each lap. False with the option off, no recorded lap, or the
// recorded lap already over.
bool currentGhostPose(const RaceRecords& race, int32_t lapTime, GhostPose& out);

// The HUD's record rows: the record (time and pilot) and, under it, the
// current lap's gap to the record's lap or the news of a new record; empty
// texts where a row has nothing to show.
struct RecordHudText {
    std::string recordTime, recordPilot;
    std::string second;  // "+00.01.23", "-00.00.52" or "new record"
};
RecordHudText recordHudText(const RaceRecords& race, int32_t lapTime, int32_t progress, int32_t now);
std::string formatGap(int32_t ms);
