#include "session/lap.h"

#include <cmath>

#include "ship/ship.h"
#include "track/track.h"


namespace {

// The flag table is sized for the node table; a bad count never indexes past it.
int clampedNodeCount(int count) { return count < 1 ? 1 : (count > kNodeSlots ? kNodeSlots : count); }

bool inTable(int node) { return node >= 0 && node < kNodeSlots; }

void clearVisitedFlags(LapTimer& t) {
    for (int32_t& flag : t.visited) flag = 0;
}

// A new lap is best when no earlier lap is strictly faster; otherwise the best
// goes to the earliest of the fastest earlier laps. The fastest time is kept
// beside the table so laps past the hundredth still count.
void recordLap(LapTimer& t, int32_t lapTime) {
    const bool first = t.lapCount == 0;
    const int32_t earlierBest = t.bestLapTime;
    if (first || lapTime <= earlierBest) {
        if (first || lapTime < earlierBest) t.earliestBestIndex = t.lapCount;
        t.bestLapTime = lapTime;
        t.bestLapIndex = t.lapCount;
    } else {
        t.bestLapIndex = t.earliestBestIndex;
    }
    if (t.lapCount < kLapSlots) t.lapTimes[t.lapCount] = lapTime;
    t.total += lapTime;
    t.lapCount += 1;
}

// Farther than the nearest-node search can move in one step: a jump this big
// is not flight.
constexpr int kMaxStep = 16;

// Whether the previous candidate went down over the start node since the last
// update, landing on it or past it. Moving up never crosses.
bool crossedStart(int before, int now, int start, int nodes) {
    if (before < 0 || !inTable(start)) return false;
    const int step = ((before - now) % nodes + nodes) % nodes;
    const int aboveStart = ((before - start) % nodes + nodes) % nodes;
    return step >= 1 && step <= kMaxStep && aboveStart >= 1 && aboveStart <= step;
}

}  // namespace

void updateLapProgress(LapTimer& t, const ShipState& ship, const TrackView& track, int32_t now,
                       int32_t raceStart) {
    const int nodes = clampedNodeCount(track.nodeCount);
    const int start = track.startNode;
    const int n = ship.currentNode;
    const int p = ship.previousNearest;

    if (raceStart == 1) {
        t.lapStartTick = now;
        clearVisitedFlags(t);
        if (inTable(start)) t.visited[start] = 1;
        t.visitedCount = 0;
        t.lapCount = 0;
        t.total = 0;
        t.bestLapIndex = 0;
        t.bestLapTime = 0;
        t.earliestBestIndex = 0;
        t.lastPrevious = -1;
    }

    // The start node itself, or a step that skipped over it.
    const bool atStart = p == start || crossedStart(t.lastPrevious, p, start, nodes);
    t.lastPrevious = p;
    if (atStart && static_cast<double>(t.visitedCount) / nodes > 0.5) {
        t.visitedCount = 0;
        clearVisitedFlags(t);
        if (inTable(start)) t.visited[start] = 1;
        recordLap(t, now - t.lapStartTick);
        t.lapStartTick = now;
    }

    // A node joins the chain only next to the chain: one of the eight after it.
    if (inTable(n) && t.visited[n] == 0) {
        if (raceStart != 0) t.visited[n] = 1;
        bool linked = false;
        for (int k = 0; k <= 8 && !linked; ++k) {
            int m = n + k;
            if (m >= nodes) m -= nodes;
            if (inTable(m) && t.visited[m] != 0) linked = true;
        }
        if (linked) {
            t.visitedCount += 1;
            t.visited[n] = 1;
        }
    }
}

std::string formatLapTime(int32_t ms) {
    const double t = ms;
    const double minutes = std::floor(t / 1000.0 / 60.0);
    const double seconds = std::floor(t / 1000.0 - std::floor(t / 1000.0 / 60.0) * 60.0);
    const double hundredths = std::floor((t - std::floor(t / 1000.0) * 1000.0) / 10.0);
    auto twoDigits = [](double value) {
        std::string text = std::to_string(static_cast<long long>(value));
        return text.size() < 2 ? "0" + text : text;
    };
    return twoDigits(minutes) + "." + twoDigits(seconds) + "." + twoDigits(hundredths);
}
