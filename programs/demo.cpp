/*
 * Turns the demo's command line into DemoOptions, and a race into one-line results and combat
 * texts. parseDemoArguments reads pairs of option and value, stops at the first problem and then
 * checks which options may go together. The local texts rank the racers through finishingOrder, so
 * both lines list them alike; the network texts keep the rows in the order they were received.
 * Nothing here prints or exits, so the caller must look at problem before using the other options.
 */
#include "programs/demo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "net/protocol.h"
#include "race/enter.h"
#include "session/player.h"

namespace {

// A whole decimal number in [low, high], or false.
bool readNumber(const char* text, long low, long high, long& value) {
    // text is null when the option was the last argument. On false, value is left alone, so the
    // parser's n stays 0.
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // end must reach the terminator, so "5x" fails. strtol itself accepts leading spaces and a
    // sign, so "+5" reads as 5.
    if (*end != '\0' || v < low || v > high) return false;
    value = v;
    return true;
}

struct Standing {
    int racer = 0;
    bool finished = false;
    int laps = 0;
    int progress = 0;
    int32_t total = 0;
    int32_t best = 0;
};

}  // namespace

DemoOptions parseDemoArguments(int argc, const char* const* argv, int defaultLaps) {
    DemoOptions o;
    o.laps = defaultLaps;
    // Flags are needed because the stored values cannot tell whether an option was given: --laps
    // may repeat the default, and pilot starts out as AUTOPILOT.
    bool raceShaped = false, named = false;
    for (int i = 1; i < argc && o.problem.empty(); ++i) {
        const std::string name = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long n = 0;
        if (name == "--rivals") {
            // One of the kMaxRacers places is left for the autopilot's own ship.
            if (!readNumber(value, 1, kMaxRacers - 1, n)) o.problem = "--rivals takes a number from 1 to 7";
            o.rivals = static_cast<int>(n);
        } else if (name == "--laps") {
            if (!readNumber(value, 1, 99, n)) o.problem = "--laps takes a number from 1 to 99";
            o.laps = static_cast<int>(n);
        } else if (name == "--track") {
            if (!readNumber(value, 0, 99, n)) o.problem = "--track takes a track number from 0 to 99";
            o.track = static_cast<int>(n);
        } else if (name == "--seed") {
            // The upper limit is the largest value a 32-bit long holds, so the range is the same
            // where long has 64 bits.
            if (!readNumber(value, 0, 2147483647L, n)) o.problem = "--seed takes a whole number from 0";
            o.seed = static_cast<uint32_t>(n);
        } else if (name == "--level") {
            const std::string level = value ? value : "";
            if (level == "easy")
                o.level = RivalLevel::Easy;
            else if (level == "normal")
                o.level = RivalLevel::Normal;
            else if (level == "hard")
                o.level = RivalLevel::Hard;
            else
                o.problem = "--level takes easy, normal or hard";
        } else if (name == "--weapons") {
            const int choice = weaponsChoiceNamed(value ? value : "");
            if (choice < 0)
                o.problem = "--weapons takes all, rockets, mines or off";
            else
                o.weapons = choice;
        } else if (name == "--join") {
            if (!value || !netAddressTextOk(value)) o.problem = "--join takes an address, host or host:port";
            else o.join = value;
        } else if (name == "--name") {
            const std::string pilot = value ? pilotNameFrom(value) : std::string();
            if (pilot.empty()) o.problem = "--name takes a pilot's name of 1 to 12 letters, digits or spaces";
            o.pilot = pilot;
            named = true;
        } else {
            o.problem = "unknown argument " + name;
        }
        raceShaped = raceShaped || name == "--rivals" || name == "--laps" || name == "--track" || name == "--seed" ||
                     name == "--level" || name == "--weapons";
        ++i;  // past the value
    }
    // The server decides the track, the laps and the rivals of a network race.
    if (o.problem.empty() && !o.join.empty() && raceShaped)
        o.problem = "--join races the server's track, laps and rivals; it takes only --name";
    // These combination checks wait for the end of the loop so that options may come in any order,
    // and run only while problem is empty so that the first message stands.
    if (o.problem.empty() && o.join.empty() && named) o.problem = "--name goes with --join";
    return o;
}

std::string netResultsText(const ResultsMsg& results) {
    std::string text = "results=";
    // Each row brings its own place and nothing is sorted here; an empty table gives just
    // "results=".
    for (size_t i = 0; i < results.rows.size(); ++i) {
        const NetResultRow& row = results.rows[i];
        if (i > 0) text += ",";
        text += std::to_string(row.place) + ":" + row.name + ":" + std::to_string(row.totalMs) + ":" +
                std::to_string(row.bestLapMs);
    }
    return text;
}

std::string netCombatText(const ResultsMsg& results) {
    std::string text = "combat=";
    for (size_t i = 0; i < results.rows.size(); ++i) {
        const NetResultRow& row = results.rows[i];
        if (i > 0) text += ",";
        text += row.name;
        for (uint16_t figure : row.combat) text += ":" + std::to_string(figure);
    }
    return text;
}

namespace {

// The racers in finishing order: those who flew all laps by their time over
// them, then the rest by laps done and the way into their lap.
int finishingOrder(const Race& race, int laps, Standing* rows) {
    // rows must hold kMaxRacers freshly constructed entries, because total is added to below
    // without being cleared.
    const int count = std::max(0, std::min(race.racerCount, kMaxRacers));
    for (int i = 0; i < count; ++i) {
        const LapTimer& t = race.racers[i].lap;
        Standing& s = rows[i];
        s.racer = i;
        // Laps flown past the limit do not count: with laps 3 and lapCount 4, only the first three
        // times are used.
        s.laps = std::min(t.lapCount, laps);
        s.finished = t.lapCount >= laps;
        s.progress = t.visitedCount;
        for (int k = 0; k < s.laps && k < kLapSlots; ++k) {
            s.total += t.lapTimes[k];
            // The first lap seeds best, whose initial 0 would otherwise beat every time. Laps of
            // 41000, 39000 and 40000 give total 120000 and best 39000; with no full lap both stay
            // 0.
            if (k == 0 || t.lapTimes[k] < s.best) s.best = t.lapTimes[k];
        }
    }
    // Times decide only between finishers: in a race of three laps, two laps in 80000 rank below
    // three in 120000. The stable sort leaves full ties in racer order.
    std::stable_sort(rows, rows + count, [](const Standing& a, const Standing& b) {
        if (a.finished != b.finished) return a.finished;
        if (a.finished) return a.total < b.total;
        if (a.laps != b.laps) return a.laps > b.laps;
        return a.progress > b.progress;
    });
    return count;
}

}  // namespace

std::string raceResultsText(const Race& race, int laps, const std::string& ownName) {
    Standing rows[kMaxRacers];
    const int count = finishingOrder(race, laps, rows);
    std::string text = "results=";
    for (int p = 0; p < count; ++p) {
        const Standing& s = rows[p];
        if (p > 0) text += ",";
        // The place is the position in the sorted rows, so tied racers still get successive
        // numbers.
        text += std::to_string(p + 1) + ":" + racerName(race.racers[s.racer], ownName) + ":" +
                std::to_string(s.total) + ":" + std::to_string(s.best);
    }
    return text;
}

std::string raceCombatText(const Race& race, int laps, const std::string& ownName) {
    Standing rows[kMaxRacers];
    const int count = finishingOrder(race, laps, rows);
    std::string text = "combat=";
    for (int p = 0; p < count; ++p) {
        const Racer& r = race.racers[rows[p].racer];
        const RacerCombat& c = r.combat;
        if (p > 0) text += ",";
        text += racerName(r, ownName);
        // The order of this list is the order of the printed fields, so changing it changes the
        // line's format.
        for (int figure : {c.pickups, c.rocketsFired, c.minesDropped, c.hitsGiven, c.hitsTaken, c.knockouts})
            text += ":" + std::to_string(figure);
    }
    return text;
}
