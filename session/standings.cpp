/*
 * Ranks the racers by what each has flown and decides when a race is over. A racer's standing
 * comes live from its lap timer and its distance to the next node until it is done, and from
 * frozen values after that. noteProgress fills a table of clock times, from which gapSeconds works
 * out the time between neighbours. It skips racers that are done, so it has to run before
 * updateFinish in a step; updateStandings then sorts, and raceResults reads the order that left
 * behind.
 */
#include "session/standings.h"

#include <algorithm>
#include <cmath>

#include "session/grid.h"

namespace {

// The grid's offset counts only in the first lap, so progress can be below zero there: with
// startProgress 4 and nothing visited yet it is -4.
int32_t liveProgress(const Racer& r) {
    return r.lap.visitedCount - (r.lap.lapCount == 0 ? r.startProgress : 0);
}

// Freezes the racer's result. The standing has to be read before done is set, since racerStanding
// gives back the done fields from then on. A racer stopped on the way gets INT32_MAX as its time,
// so at an equal point it ranks behind a finisher.
void markDone(Racer& r, const TrackView& track, bool completed, int32_t now) {
    const Standing s = racerStanding(r, track);
    r.done = true;
    r.completed = completed;
    r.doneLaps = completed ? r.lapsToRun : s.laps;
    r.doneProgress = completed ? 0 : s.progress;
    r.doneDistance = completed ? 0.0f : s.distance;
    r.doneTime = completed ? r.lap.total : INT32_MAX;
    r.doneBest = r.lap.lapCount > 0 ? r.lap.bestLapTime : 0;
    r.doneTotal = r.lap.total;
    const int32_t last = r.lap.lapCount - 1;
    // A finisher keeps its last lap's time, or its best when that lap lies past the slots; a
    // stopped racer keeps the time into its open lap.
    r.doneLapClock = completed ? (last >= 0 && last < kLapSlots ? r.lap.lapTimes[last] : r.lap.bestLapTime)
                               : std::max(now - r.lap.lapStartTick, 0);
}

}  // namespace

Standing racerStanding(const Racer& r, const TrackView& track) {
    Standing s;
    if (r.done) {
        s.laps = r.doneLaps;
        s.progress = r.doneProgress;
        s.distance = r.doneDistance;
        s.time = r.doneTime;
        return s;
    }
    s.laps = r.lap.lapCount;
    s.progress = liveProgress(r);
    // The next node is the one below the nearest, in the racing direction.
    s.distance = static_cast<float>(distanceToNode(r.ship, track, r.ship.currentNode - 1));
    return s;
}

bool standsAhead(const Standing& a, int ia, const Standing& b, int ib) {
    if (a.laps != b.laps) return a.laps > b.laps;
    if (a.progress != b.progress) return a.progress > b.progress;
    if (a.distance != b.distance) return a.distance < b.distance;
    if (a.time != b.time) return a.time < b.time;
    return ia < ib;
}

int32_t raceDistance(const Racer& r, const TrackView& track) {
    if (r.done) return r.doneLaps * usableNodeCount(track) + r.doneProgress;
    // With 100 nodes, 2 laps and progress 30 make 230.
    return r.lap.lapCount * usableNodeCount(track) + liveProgress(r);
}

void noteProgress(Racer& r, const TrackView& track, int32_t now) {
    if (r.done) return;
    const int32_t d = raceDistance(r, track);
    const int n = usableNodeCount(track);
    // A jump of more than a lap is not flight: only the last lap's worth is noted.
    int32_t from = r.lastProgress + 1;
    // With 100 nodes, lastProgress 10 and a distance of 250, from moves from 11 to 151, so each
    // slot is written once.
    if (d - from >= n) from = d - n + 1;
    for (int32_t k = from; k <= d; ++k) r.progressTime[wrappedNode(k, track)] = now;
    // It only rises here, so flying back and forth over the same nodes does not overwrite the
    // times of the first pass.
    if (d > r.lastProgress) r.lastProgress = d;
}

void startProgress(Racer& r, const TrackView& track, int32_t now) {
    const int n = usableNodeCount(track);
    // Racing runs toward lower nodes, so a number above the start's is behind the line. With 100
    // nodes and the start at 10, node 14 is 4 behind; node 9 gives 99, more than half a lap, and
    // counts as past it.
    int behind = ((r.ship.currentNode - track.startNode) % n + n) % n;
    if (behind > n / 2) behind = 0;  // past the line already: no grid to take off
    r.startProgress = r.lap.visitedCount + (behind > 0 ? behind - 1 : 0);
    for (int32_t& t : r.progressTime) t = now;
    r.lastProgress = raceDistance(r, track);
}

float gapSeconds(const Racer& ahead, const Racer& behind, const TrackView& track, int32_t now) {
    const int n = usableNodeCount(track);
    // When the one ahead passed race distance k: its table keeps the latest
    // pass of each slot, so whole laps since then are taken off at its best.
    auto aheadAt = [&](int32_t k) {
        int32_t t = ahead.progressTime[wrappedNode(k, track)];
        // With 100 nodes, lastProgress 250 and k 130, the slot holds the pass at 230, so one best
        // lap comes off.
        const int32_t laps = (ahead.lastProgress - k) / n;
        if (laps > 0) t -= laps * ahead.lap.bestLapTime;
        return t;
    };
    const int32_t d = behind.lastProgress;
    int32_t ms = behind.progressTime[wrappedNode(d, track)] - aheadAt(d);
    // The one behind is short of its next node; the one ahead passed it this
    // long ago, so the gap is at least that, and grows while it stands still.
    if (!behind.done && ahead.lastProgress > d) ms = std::max(ms, now - aheadAt(d + 1));
    return ms > 0 ? static_cast<float>(ms / 1000.0) : 0.0f;
}

void updateStandings(Race& race, const TrackView& track) {
    RaceStandings& st = race.standings;
    const int count = race.racerCount;
    Standing of[kMaxRacers];
    // Before GO nobody has made progress: the grid's order is the race's.
    const bool onGrid = !raceUnderway(race) || race.starting;
    for (int i = 0; i < count; ++i) {
        of[i] = racerStanding(race.racers[i], track);
        st.order[i] = i;
    }
    auto ahead = [&](int a, int b) {
        if (onGrid) return race.racers[a].gridSlot != race.racers[b].gridSlot
                               ? race.racers[a].gridSlot < race.racers[b].gridSlot
                               : a < b;
        return standsAhead(of[a], a, of[b], b);
    };
    // An insertion sort within st.order. Equal racers fall back to their index, so the order does
    // not flicker between steps.
    for (int i = 1; i < count; ++i) {
        const int k = st.order[i];
        int j = i;
        for (; j > 0 && ahead(k, st.order[j - 1]); --j) st.order[j] = st.order[j - 1];
        st.order[j] = k;
    }
    st.count = count;
    // Gaps compare neighbours in the sorted order, so this waits for the sort; -1 stands for no
    // gap, as ahead of the leader.
    for (int p = 0; p < count; ++p) {
        const int i = st.order[p];
        st.place[i] = p + 1;
        const Racer& r = race.racers[i];
        // No gaps before GO: nobody has passed anywhere yet.
        st.gapAhead[i] = p > 0 && !onGrid ? gapSeconds(race.racers[st.order[p - 1]], r, track, race.now) : -1.0f;
        st.gapBehind[i] =
            p + 1 < count && !onGrid ? gapSeconds(r, race.racers[st.order[p + 1]], track, race.now) : -1.0f;
    }
}

void updateFinish(Race& race, const TrackView& track) {
    if (race.rules.laps <= 0 || race.over || !raceUnderway(race)) return;
    bool playerFinished = false;
    for (int i = 0; i < race.racerCount; ++i) {
        Racer& r = race.racers[i];
        if (r.done || r.lap.lapCount < r.lapsToRun) continue;
        markDone(r, track, true, race.now);
        if (i == race.player) playerFinished = true;
    }
    // Rivals that ran the full distance in this same step are already done and keep it. In a race
    // of 5 laps a rival with 2 laps now runs to 3; it then counts as completed with doneLaps 3,
    // and raceResults shows it 2 laps down.
    if (playerFinished && !race.finished) {
        race.finished = true;
        race.finishedAt = race.now;
        // The others finish the lap they are on.
        for (int i = 0; i < race.racerCount; ++i) {
            Racer& r = race.racers[i];
            if (!r.done && r.lap.lapCount + 1 < r.lapsToRun) r.lapsToRun = r.lap.lapCount + 1;
        }
    }
    if (race.finished && race.now - race.finishedAt >= kFinishWaitMs)
        for (int i = 0; i < race.racerCount; ++i)
            if (!race.racers[i].done) markDone(race.racers[i], track, false, race.now);
    bool all = true;
    for (int i = 0; i < race.racerCount; ++i) all = all && race.racers[i].done;
    if (all) race.over = true;
}

void endRaceWhereTheyStand(Race& race, const TrackView& track) {
    // Finishers keep their frozen results; the rest are frozen now, before the final sort.
    for (int i = 0; i < race.racerCount; ++i)
        if (!race.racers[i].done) markDone(race.racers[i], track, false, race.now);
    race.over = true;
    updateStandings(race, track);
}

bool raceResultsShown(const Race& race) {
    return race.over && race.finished && race.now - race.finishedAt >= kFinishShownMs;
}

void raceResults(const Race& race, RaceResults& results) {
    const RaceStandings& st = race.standings;
    results.count = st.count;
    int32_t winnerTotal = -1;
    for (int p = 0; p < st.count; ++p) {
        const int i = st.order[p];
        const Racer& r = race.racers[i];
        ResultRow& row = results.rows[p];
        row = ResultRow();
        row.place = p + 1;
        row.racer = i;
        // The row was just cleared and holds one char more than kPilotNameMax, so even a name of
        // full length ends in a zero.
        for (int c = 0; c < kPilotNameMax && r.pilot[c]; ++c) row.pilot[c] = r.pilot[c];
        row.player = i == race.player;
        const bool full = r.done && r.completed && r.doneLaps >= race.rules.laps;
        row.completed = full;
        row.totalMs = r.done ? r.doneTotal : r.lap.total;
        row.bestLapMs = r.done ? r.doneBest : (r.lap.lapCount > 0 ? r.lap.bestLapTime : 0);
        if (full) {
            // Gaps are measured from the first row, and only if it ran every lap: totals of 180000
            // and 183500 give the second row 3500.
            if (p == 0) winnerTotal = row.totalMs;
            row.gapMs = winnerTotal >= 0 ? row.totalMs - winnerTotal : -1;
        } else {
            const int32_t laps = r.done ? r.doneLaps : r.lap.lapCount;
            row.lapsDown = race.rules.laps > laps ? race.rules.laps - laps : 0;
        }
    }
}
