// skarn-server's arguments, apart from the program so the tests can read them.
#pragma once
#include <string>

#include "net/server.h"

struct ServerArguments {
    std::string problem;  // empty when the arguments read well
    NetServerOptions options;
    int track = 0;        // the track number the options' path names
};

// --port P (0-65535; 0 takes any free port), --track T (0-99), --laps L
// (1-99), --rivals N (0-7), --max-players M (1-8), --autostart N (0-8, at
// most M), --bind ADDR, --level easy|normal|hard, --seed S, --weapons
// all|rockets|mines|off (default off). Anything else, a
// missing value, or a value out of range, is a problem.
ServerArguments parseServerArguments(int argc, const char* const* argv);

// The usage line, for stderr after a problem.
const char* serverUsage();
