/*
 * Turns the server's command line into a filled ServerArguments. Flags are read in pairs, name
 * then value, over options that start at their defaults, and the first pair that does not read
 * puts one line in problem and ends the loop. The check across options and the track path come
 * after the loop, so the order of the flags does not matter. Callers must look at problem first,
 * since after a failure the options are only partly filled.
 */
#include "net/serverargs.h"

#include <cstdlib>

#include "session/weapons.h"
#include "track/track.h"

namespace {

// A whole decimal number in [low, high], or false.
bool readNumber(const char* text, long low, long high, long& value) {
    // strtol by itself skips leading blanks and takes a sign, so the first character is tested
    // before the call. Null comes from a flag that ends the line.
    if (text == nullptr || *text < '0' || *text > '9') return false;  // no sign, no blank, no empty text
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // "12x" stops strtol at the x and is refused. On failure value is left as it was.
    if (*end != '\0' || v < low || v > high) return false;
    value = v;
    return true;
}

// A host name or a dotted address: printable, no blank, no port.
bool plausibleHost(const char* text) {
    if (text == nullptr || *text == '\0') return false;
    // Refusing the colon turns away "host:port", and IPv6 addresses with it. Bytes past ASCII fail
    // one test or the other, whether char is signed or not.
    for (const char* c = text; *c; ++c)
        if (*c <= ' ' || *c > '~' || *c == ':') return false;
    return true;
}

}  // namespace

ServerArguments parseServerArguments(int argc, const char* const* argv) {
    ServerArguments a;
    NetServerOptions& o = a.options;
    for (int i = 1; i < argc && a.problem.empty(); ++i) {
        const std::string name = argv[i];
        // Null when the flag is the last argument; each branch below has to cope with that.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long n = 0;
        if (name == "--port") {
            // The store below runs even after a failure, with n still 0, but the problem just set
            // ends the loop. In range, the cast to 16 bits loses nothing.
            if (!readNumber(value, 0, 65535, n)) a.problem = "--port takes a port number from 0 to 65535";
            o.port = static_cast<uint16_t>(n);
        } else if (name == "--track") {
            if (!readNumber(value, 0, 99, n)) a.problem = "--track takes a track number from 0 to 99";
            a.track = static_cast<int>(n);
        } else if (name == "--laps") {
            if (!readNumber(value, 1, 99, n)) a.problem = "--laps takes a number from 1 to 99";
            o.laps = static_cast<int>(n);
        } else if (name == "--rivals") {
            // One place of kMaxRacers is left for a pilot. The 7 in the message is written by hand
            // and must follow the constant.
            if (!readNumber(value, 0, kMaxRacers - 1, n)) a.problem = "--rivals takes a number from 0 to 7";
            o.rivals = static_cast<int>(n);
        } else if (name == "--max-players") {
            if (!readNumber(value, 1, kMostNetPlayers, n)) a.problem = "--max-players takes a number from 1 to 8";
            o.maxPlayers = static_cast<int>(n);
        } else if (name == "--max-per-address") {
            // The option itself takes 0 as no limit, but here the range starts at 1, so the
            // command line cannot ask for that.
            if (!readNumber(value, 1, kMostNetPlayers, n)) a.problem = "--max-per-address takes a number from 1 to 8";
            o.maxPerAddress = static_cast<int>(n);
        } else if (name == "--autostart") {
            if (!readNumber(value, 0, kMostNetPlayers, n)) a.problem = "--autostart takes a number from 0 to 8";
            o.autostart = static_cast<int>(n);
        } else if (name == "--bind") {
            if (!plausibleHost(value)) a.problem = "--bind takes an address of this machine, such as 127.0.0.1";
            else o.bindHost = value;
        } else if (name == "--level") {
            const std::string level = value ? value : "";
            if (level == "easy")
                o.rivalLevel = RivalLevel::Easy;
            else if (level == "normal")
                o.rivalLevel = RivalLevel::Normal;
            else if (level == "hard")
                o.rivalLevel = RivalLevel::Hard;
            else
                a.problem = "--level takes easy, normal or hard";
        } else if (name == "--weapons") {
            const int choice = weaponsChoiceNamed(value ? value : "");
            if (choice < 0)
                a.problem = "--weapons takes all, rockets, mines or off";
            else
                o.weapons = static_cast<decltype(o.weapons)>(choice);
        } else if (name == "--seed") {
            // The bound is the largest value a 32-bit long holds, so it also works where long is
            // that small.
            if (!readNumber(value, 0, 2147483647L, n)) a.problem = "--seed takes a whole number from 0";
            o.rivalSeed = static_cast<uint32_t>(n);
        } else {
            a.problem = "unknown argument " + name;
        }
        // With the loop's own step, names are read at 1, 3, 5 and so on. A flag given twice keeps
        // its later value.
        ++i;  // past the value
    }
    // A server waiting for more pilots than it takes would never start.
    if (a.problem.empty() && o.autostart > o.maxPlayers)
        a.problem = "--autostart cannot be more than --max-players (" + std::to_string(o.maxPlayers) + ")";
    o.trackPath = trackFilePath(a.track);
    return a;
}

const char* serverUsage() {
    return "usage: skarn-server [--port P] [--track T] [--laps L] [--rivals N] [--max-players M] "
           "[--max-per-address N] [--autostart N] [--bind ADDR] [--level easy|normal|hard] [--seed S] [--weapons all|rockets|mines|off]";
}
