// Lap timing: a chain of visited nodes from the start node, no finish line.
#pragma once
#include <cstdint>
#include <string>

constexpr int kLapSlots = 100;

struct LapTimer {
    int32_t visited[512] = {};
    int32_t visitedCount = 0;
    int32_t lapStartTick = 0;
    int32_t lapTimes[kLapSlots] = {};
    int32_t lapCount = 0;
    int32_t bestLapIndex = 0;
    int32_t bestLapTime = 0;
    int32_t total = 0;
};
extern LapTimer lapTimer;

void updateLapProgress();
std::string formatLapTime(int32_t ms);
