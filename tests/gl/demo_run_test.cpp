// The autopilot demo as a player starts it: a child process under the test's
// X display, in a game folder of its own, flying one lap of the default track.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/config.h"

namespace {

struct DemoRun {
    int status = -1;
    std::string output;
    // When each race frame began, in ms on the test's own clock: every pass
    // of the race loop starts its console read-out with a move to row 1,
    // column 1, and the console flushes at each line's end.
    std::vector<double> frameStarts;
};

DemoRun runDemo(const std::string& dir, int seconds) {
    const std::string command = "cd '" + dir + "' && SDL_AUDIODRIVER=dummy timeout " + std::to_string(seconds) +
                                " '" + std::string(DEMO_ONE_LAP) + "' 2>/dev/null";
    DemoRun run;
    FILE* pipe = popen(command.c_str(), "r");
    const auto begin = std::chrono::steady_clock::now();
    const std::string rowOne = "\x1b[1;1H";
    size_t scanned = 0;
    char buffer[4096];
    ssize_t got = 0;
    // Plain reads: each piece is stamped as it arrives.
    while ((got = read(fileno(pipe), buffer, sizeof buffer)) > 0) {
        const double now =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        run.output.append(buffer, static_cast<size_t>(got));
        for (size_t at; (at = run.output.find(rowOne, scanned)) != std::string::npos; scanned = at + rowOne.size())
            run.frameStarts.push_back(now);
        // A move cut by the end of this piece is found with the next one.
        if (run.output.size() + 1 > scanned + rowOne.size()) scanned = run.output.size() + 1 - rowOne.size();
    }
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// The summary line's fields, name to text; empty when there is no such line.
std::map<std::string, std::string> summaryFields(const std::string& output) {
    std::map<std::string, std::string> fields;
    const size_t start = output.rfind("skarn-demo ");
    if (start == std::string::npos) return fields;
    const size_t end = output.find('\n', start);
    std::istringstream words(output.substr(start, end == std::string::npos ? std::string::npos : end - start));
    std::string word;
    words >> word;  // the program's name
    while (words >> word) {
        const size_t eq = word.find('=');
        if (eq != std::string::npos) fields[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return fields;
}

double number(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return (text.empty() || *end != '\0') ? std::nan("") : value;
}

// A game folder sharing the built data, with a small window and the costly
// passes off, so a lap takes well under a minute on a software renderer.
std::string smallGameDir(bool withData) {
    char pattern[] = "/tmp/skarn-demo-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    if (withData) {
        EXPECT_EQ(symlink((std::string(GAME_DIR) + "/data").c_str(), (dir + "/data").c_str()), 0);
    } else {
        EXPECT_EQ(std::system(("mkdir -p '" + dir + "/data'").c_str()), 0);
    }
    ConfigVars config = defaultConfig();
    config.screenWidth = 320;
    config.screenHeight = 200;
    for (int8_t& option : config.option) option = 0;
    std::ofstream(dir + "/configVars.dat", std::ios::binary) << configFileText(config);
    return dir;
}

TEST(Demo, FliesOneLapOfTheDefaultTrackAndSumsItUp) {
    const std::string dir = smallGameDir(true);
    const DemoRun run = runDemo(dir, 400);
    EXPECT_EQ(run.status, 1);  // every way out of the game ends with status 1
    const auto fields = summaryFields(run.output);
    ASSERT_FALSE(fields.empty()) << "no summary line; output ends:\n"
                                 << run.output.substr(run.output.size() > 400 ? run.output.size() - 400 : 0);
    ASSERT_EQ(fields.count("laps"), 1u);
    EXPECT_EQ(number(fields.at("laps")), 1.0);
    const double lapMs = number(fields.at("lap_ms"));  // one lap: one figure, no comma
    const double frames = number(fields.at("frames"));
    const double meanMs = number(fields.at("frame_mean_ms"));
    const double worstMs = number(fields.at("frame_worst_ms"));
    const double fps = number(fields.at("fps_mean"));
    const double p95Ms = number(fields.at("frame_p95_ms"));
    for (double value : {lapMs, frames, meanMs, worstMs, fps, p95Ms}) EXPECT_TRUE(std::isfinite(value)) << run.output;
    // The race loop sleeps 20 ms a frame, so no frame is shorter.
    EXPECT_GE(meanMs, 20.0);
    EXPECT_GE(worstMs, meanMs);
    EXPECT_GE(p95Ms, 20.0);
    EXPECT_LE(p95Ms, worstMs);
    EXPECT_NEAR(fps * meanMs, 1000.0, 1.0);

    // The figures against the test's own count and clock. Every pass the race
    // loop ran began a read-out; the summary times each frame when the next
    // one begins, so the pass that ends the demo is drawn but not counted.
    const std::vector<double>& starts = run.frameStarts;
    ASSERT_GT(starts.size(), 2u);
    EXPECT_EQ(frames, starts.size() - 1.0);
    // The counted frames span the first pass's start to the last one's. Allow
    // two of the longest frames and a quarter second for this process being
    // woken late to read.
    const double spanMs = starts.back() - starts.front();
    const double counted = starts.size() - 1.0;
    EXPECT_NEAR(meanMs * frames, spanMs, 2 * worstMs + 250) << "the test's clock saw " << spanMs << " ms";
    EXPECT_NEAR(fps, 1000.0 * counted / spanMs, fps * 0.02);
    double longest = 0;
    for (size_t i = 1; i < starts.size(); ++i) longest = std::max(longest, starts[i] - starts[i - 1]);
    EXPECT_NEAR(worstMs, longest, 60) << "the longest gap between two frames' starts here";
    // A lap of the default track is well over a thousand frames. The lap runs
    // from the first frame's physics step to the last one's, so its time is the
    // frames' time less parts of two frames (the mean is given to 0.01 ms).
    EXPECT_GT(frames, 1000.0);
    const double framesMs = frames * meanMs, rounding = frames * 0.005 + 1.0;
    EXPECT_LE(lapMs, framesMs + rounding);
    EXPECT_GE(lapMs, framesMs - 2 * worstMs - rounding);
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

// Without a track there is no race to fly: the demo still ends and says so in
// its summary line, with no frame figures to give.
TEST(Demo, WithoutATrackEndsAtOnceWithAnEmptySummary) {
    const std::string dir = smallGameDir(false);
    const DemoRun run = runDemo(dir, 30);
    EXPECT_EQ(run.status, 1);
    const auto fields = summaryFields(run.output);
    ASSERT_FALSE(fields.empty()) << run.output;
    EXPECT_EQ(fields.at("laps"), "0");
    EXPECT_EQ(fields.at("lap_ms"), "");
    EXPECT_EQ(fields.at("frames"), "0");
    EXPECT_EQ(fields.at("frame_mean_ms"), "-");
    EXPECT_EQ(fields.at("fps_mean"), "-");
    EXPECT_EQ(fields.at("frame_p95_ms"), "-");
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

}  // namespace
