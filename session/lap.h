// Lap timing: a chain of visited nodes from the start node, no finish line.
#pragma once
#include <cstdint>
#include <string>

#include "track/track.h"

struct ShipState;
struct TrackView;

constexpr int kLapSlots = 100;

struct LapTimer {
    int32_t visited[kNodeSlots] = {};
    int32_t visitedCount = 0;
    int32_t lapStartTick = 0;
    // The first kLapSlots laps; later laps still count in lapCount, total and
    // the best lap, but have no row of their own.
    int32_t lapTimes[kLapSlots] = {};
    int32_t lapCount = 0;
    // Lap number (from 0) of the best lap and its time; past the table only
    // bestLapTime holds the time.
    int32_t bestLapIndex = 0;
    int32_t bestLapTime = 0;
    int32_t total = 0;
    // Earliest lap holding the fastest time: an earlier tied lap takes the
    // best back as soon as a slower lap follows.
    int32_t earliestBestIndex = 0;
    // Previous candidate of the last update, -1 before the first; a fast ship
    // can pass the start node between two updates.
    int32_t lastPrevious = -1;
};

// Follows the ship's nodes after a physics step. raceStart 1 restarts the
// timer at now; the lap clock is whatever now counts (milliseconds).
void updateLapProgress(LapTimer& timer, const ShipState& ship, const TrackView& track, int32_t now,
                       int32_t raceStart);
std::string formatLapTime(int32_t ms);
