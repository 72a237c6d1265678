// The shared main of the GL benches: a --size=WIDTHxHEIGHT option, the
// game's console rows sent to /dev/null so they stay off the report, the
// scene loaded, then the benchmarks.
#pragma once
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/display.h"
#include "programs/startup.h"

// The start every bench scene shares: the default configuration at the
// asked size, the window, the game folder as working directory (false when
// it is missing) and the shared assets.
inline bool openBenchWindow(int width, int height) {
    configVars = defaultConfig();
    configVars.screenWidth = width;
    configVars.screenHeight = height;
    initVideo();
    if (chdir(GAME_DIR) != 0) return false;
    std::fprintf(stderr, "GL_RENDERER: %s, window %d x %d\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                 width, height);
    loadSharedAssets();
    return true;
}

inline int runGlBench(int argc, char** argv, bool (*load)(int width, int height),
                      benchmark::ConsoleReporter::OutputOptions options = benchmark::ConsoleReporter::OO_Defaults) {
    int width = 800, height = 600;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--size=", 7) == 0 && std::sscanf(argv[i] + 7, "%dx%d", &width, &height) == 2)
            continue;
        rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    const int report = dup(1);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    std::ofstream out("/proc/self/fd/" + std::to_string(report));
    if (!load(width, height)) {
        std::fprintf(stderr, "game data missing in %s\n", GAME_DIR);
        return 1;
    }
    benchmark::ConsoleReporter reporter(options);
    reporter.SetOutputStream(&out);
    reporter.SetErrorStream(&out);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
