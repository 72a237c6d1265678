// The demo's arguments and its results line, apart from the window so the
// tests can read them.
#pragma once
#include <cstdint>
#include <string>

#include "session/race.h"
#include "ship/rivalpilot.h"

struct DemoOptions {
    std::string problem;  // empty when the arguments read well
    int rivals = 0;       // 0: a time trial
    int laps = 3;
    RivalLevel level = RivalLevel::Normal;
    int track = -1;       // -1: the default track
    uint32_t seed = 1;
    std::string join;     // --join: the server's address; empty flies alone
    std::string pilot = "AUTOPILOT";  // --name, the pilot's name on the server
    int weapons = 0;      // --weapons all|rockets|mines|off (WeaponsChoice); off unless asked
};

// --rivals N (1-7), --laps L (1-99), --level easy|normal|hard, --track T
// (0-99), --seed S, --weapons all|rockets|mines|off; or --join host[:port] with an optional --name PILOT,
// the server deciding the rest. Anything else, or a value out of range, is
// a problem.
DemoOptions parseDemoArguments(int argc, const char* const* argv, int defaultLaps);

// "results=1:PILOT:total_ms:best_ms,2:..." in finishing order: those who
// flew all laps by their time over them, then the rest by laps done and the
// way into their lap. ownName names the racers that are not rivals.
std::string raceResultsText(const Race& race, int laps, const std::string& ownName);
// "combat=PILOT:pickups:rockets:mines:hits_given:hits_taken:knockouts,..." in
// the same finishing order.
std::string raceCombatText(const Race& race, int laps, const std::string& ownName);
// The same from a network race's final table: "results=1:PILOT:total_ms:best_ms,...".
struct ResultsMsg;
std::string netResultsText(const ResultsMsg& results);
// "combat=PILOT:pickups:rockets:mines:hits_given:hits_taken:knockouts,..." from the server's figures.
std::string netCombatText(const ResultsMsg& results);
