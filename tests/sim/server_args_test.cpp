// skarn-server's command line: every option's range, its defaults, and what
// is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/serverargs.h"
#include "session/weapons.h"

namespace {

// Runs the real parser on a command line laid out as main receives it: the program's name goes in
// front because argv[0] is not an argument, so {"--laps", "5"} is handed over with a count of 3.
// Unlike main's argv, this array has no null pointer after its last entry, so the parser must stop
// by the count.
ServerArguments parse(const std::vector<const char*>& args) {
    std::vector<const char*> argv{"skarn-server"};
    argv.insert(argv.end(), args.begin(), args.end());
    return parseServerArguments(static_cast<int>(argv.size()), argv.data());
}

// Rebuilds the command line for failure messages. An empty argument shows only as a trailing
// space: {"--port", ""} gives "skarn-server --port ".
std::string shown(const std::vector<const char*>& args) {
    std::string text = "skarn-server";
    for (const char* a : args) text += std::string(" ") + a;
    return text;
}

TEST(ServerArgs, NoArgumentsServeTrackZeroOnTheDefaultPortToEveryAddress) {
    const ServerArguments a = parse({});
    ASSERT_EQ(a.problem, "");
    EXPECT_EQ(a.options.port, 41230);
    // The path is built from the track's number. The backslashes are doubled only for the C++
    // literal; the string holds single ones.
    EXPECT_EQ(a.options.trackPath, "data\\tracks\\0.trk");
    EXPECT_EQ(a.options.bindHost, "");
    EXPECT_EQ(a.options.laps, 3);
    EXPECT_EQ(a.options.rivals, 0);
    EXPECT_EQ(a.options.maxPlayers, 8);
    EXPECT_EQ(a.options.autostart, 0);
    EXPECT_EQ(a.options.maxPerAddress, 4);
    EXPECT_EQ(a.options.rivalLevel, RivalLevel::Normal);
    EXPECT_EQ(a.options.rivalSeed, 1u);
}

TEST(ServerArgs, EveryOptionTakesItsRangeEnds) {
    // Each row gives the whole expected result, so an option the row leaves out is also checked to
    // stay at its default.
    struct Case {
        std::vector<const char*> args;
        int port, laps, rivals, maxPlayers, autostart;
        const char* trackPath;
    };
    // Autostart's upper end moves with the player limit: 1 with 1 player and 8 with 8 are the
    // highest values that fit.
    const Case cases[] = {
        {{"--port", "0"}, 0, 3, 0, 8, 0, "data\\tracks\\0.trk"},
        {{"--port", "65535", "--track", "99"}, 65535, 3, 0, 8, 0, "data\\tracks\\99.trk"},
        {{"--track", "2", "--laps", "1", "--rivals", "7"}, 41230, 1, 7, 8, 0, "data\\tracks\\2.trk"},
        {{"--laps", "99", "--max-players", "1", "--autostart", "1"}, 41230, 99, 0, 1, 1, "data\\tracks\\0.trk"},
        {{"--autostart", "8", "--max-players", "8"}, 41230, 3, 0, 8, 8, "data\\tracks\\0.trk"},
        {{"--max-players", "4", "--autostart", "0", "--port", "41231"}, 41231, 3, 0, 4, 0, "data\\tracks\\0.trk"},
        // The last of a repeated option stands.
        {{"--laps", "5", "--laps", "2"}, 41230, 2, 0, 8, 0, "data\\tracks\\0.trk"},
    };
    for (const Case& c : cases) {
        const ServerArguments a = parse(c.args);
        // A refused row ends the test here, before its options are compared; the checks below let
        // the other rows run on.
        ASSERT_EQ(a.problem, "") << shown(c.args);
        EXPECT_EQ(a.options.port, c.port) << shown(c.args);
        EXPECT_EQ(a.options.laps, c.laps) << shown(c.args);
        EXPECT_EQ(a.options.rivals, c.rivals) << shown(c.args);
        EXPECT_EQ(a.options.maxPlayers, c.maxPlayers) << shown(c.args);
        EXPECT_EQ(a.options.autostart, c.autostart) << shown(c.args);
        EXPECT_EQ(a.options.trackPath, c.trackPath) << shown(c.args);
    }
}

TEST(ServerArgs, BindLevelAndSeedAreKept) {
    // 2147483647 is 2^31 - 1, the largest seed accepted, although the option is compared as
    // unsigned; one more is refused further down.
    const ServerArguments a = parse({"--bind", "127.0.0.1", "--level", "hard", "--seed", "2147483647"});
    ASSERT_EQ(a.problem, "");
    EXPECT_EQ(a.options.bindHost, "127.0.0.1");
    EXPECT_EQ(a.options.rivalLevel, RivalLevel::Hard);
    EXPECT_EQ(a.options.rivalSeed, 2147483647u);
    EXPECT_EQ(parse({"--level", "easy"}).options.rivalLevel, RivalLevel::Easy);
    // Normal is also the default, so hard goes first: the result then shows that the later value
    // replaced it.
    EXPECT_EQ(parse({"--level", "hard", "--level", "normal"}).options.rivalLevel, RivalLevel::Normal);
    EXPECT_EQ(parse({"--bind", "racing.example.org"}).options.bindHost, "racing.example.org");
    EXPECT_EQ(parse({"--max-per-address", "1"}).options.maxPerAddress, 1);
    EXPECT_EQ(parse({"--max-per-address", "8"}).options.maxPerAddress, 8);
}

TEST(ServerArgs, WeaponsByNameOffUnlessAsked) {
    EXPECT_EQ(parse({}).options.weapons, kWeaponsNone);
    const std::pair<const char*, int> names[] = {
        {"all", kWeaponsAll}, {"rockets", kWeaponsRockets}, {"mines", kWeaponsMines}, {"off", kWeaponsNone}};
    for (const auto& [name, choice] : names) {
        // Mines come first so that each name has to overwrite a choice already made. Alone, "off"
        // would give the same result as the default even if it were never read.
        const ServerArguments a = parse({"--weapons", "mines", "--weapons", name});
        ASSERT_EQ(a.problem, "") << name;
        EXPECT_EQ(a.options.weapons, choice) << name;
    }
}

// Each refusal names the option at fault.
TEST(ServerArgs, OutOfRangeMissingOrUnknownIsAProblem) {
    struct Case {
        std::vector<const char*> args;
        const char* named;  // what the problem must mention
    };
    // Numbers must be plain digits: "-0", "+2", " 80" and "41230x" are refused, though strtol
    // would read a number from each. Autostart 3 is in range by itself and fails only against 2
    // players; both orders are listed, so the comparison can't depend on which option is read
    // first.
    const Case cases[] = {
        {{"--port", "65536"}, "--port"},
        {{"--port", "-1"}, "--port"},
        {{"--port"}, "--port"},
        {{"--port", "41230x"}, "--port"},
        {{"--port", ""}, "--port"},
        {{"--port", " 80"}, "--port"},
        {{"--track", "100"}, "--track"},
        {{"--track", "-0"}, "--track"},
        {{"--track", "3.trk"}, "--track"},
        {{"--laps", "0"}, "--laps"},
        {{"--laps", "100"}, "--laps"},
        {{"--laps", "+2"}, "--laps"},
        {{"--rivals", "8"}, "--rivals"},
        {{"--max-players", "0"}, "--max-players"},
        {{"--max-players", "9"}, "--max-players"},
        {{"--autostart", "9"}, "--autostart"},
        {{"--max-per-address", "0"}, "--max-per-address"},
        {{"--max-per-address", "9"}, "--max-per-address"},
        {{"--max-per-address"}, "--max-per-address"},
        {{"--autostart", "3", "--max-players", "2"}, "--autostart"},
        {{"--max-players", "2", "--autostart", "3"}, "--autostart"},
        {{"--bind"}, "--bind"},
        {{"--bind", ""}, "--bind"},
        {{"--bind", "127.0.0.1:41230"}, "--bind"},
        {{"--bind", "two words"}, "--bind"},
        {{"--level", "insane"}, "--level"},
        {{"--level"}, "--level"},
        {{"--seed", "2147483648"}, "--seed"},
        {{"--seed", "-3"}, "--seed"},
        {{"--weapons"}, "--weapons"},
        {{"--weapons", "1"}, "--weapons"},
        {{"--weapons", "ALL"}, "--weapons"},
        {{"--players", "4"}, "--players"},
        {{"41230"}, "41230"},
        {{"--laps", "2", "--help"}, "--help"},
    };
    for (const Case& c : cases) {
        const ServerArguments a = parse(c.args);
        // An accepted command line fails here too, because an empty problem contains no option's
        // name.
        EXPECT_NE(a.problem.find(c.named), std::string::npos) << shown(c.args) << " gave \"" << a.problem << "\"";
    }
}

TEST(ServerArgs, UsageNamesEveryOption) {
    const std::string usage = serverUsage();
    // This list is kept by hand, so a new option is checked against the usage text only once it is
    // added here.
    for (const char* option : {"--port", "--track", "--laps", "--rivals", "--max-players", "--max-per-address", "--autostart", "--bind",
                               "--level", "--seed", "--weapons"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
