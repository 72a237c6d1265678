// The real executables, started the way a player starts them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct ProgramRun {
    int status = -1;
    std::string errors;
};

// Runs a game program in dir with a time limit; stderr is collected.
ProgramRun runProgram(const std::string& dir, const std::string& program, int seconds) {
    std::string command = "cd '" + dir + "' && SDL_AUDIODRIVER=dummy timeout " + std::to_string(seconds) + " '" +
                          std::string(GAME_DIR) + "/" + program + "' 2>&1 >/dev/null";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) run.errors += buffer;
    int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

TEST(StartUp, EmptyDataFolderGivesOneLinePerMissingFileAndStatusOne) {
    char pattern[] = "/tmp/skarn-empty-XXXXXX";
    std::string dir = mkdtemp(pattern);
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "/data'").c_str()), 0);
    ProgramRun run = runProgram(dir, "skarn", 20);
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_NE(run.errors.find("configVars.dat"), std::string::npos);
    EXPECT_NE(run.errors.find("data\\tracks\\0.trk"), std::string::npos);
    EXPECT_NE(run.errors.find("data\\envMap\\sky.png"), std::string::npos);
    // Each line names one file.
    size_t lines = 0;
    for (char c : run.errors) lines += c == '\n';
    EXPECT_GE(lines, 20u);
    EXPECT_EQ(run.errors.find("Segmentation"), std::string::npos);
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

TEST(StartUp, AWindowThatCannotOpenIsSaidInOneLineWithSdlsReason) {
    char pattern[] = "/tmp/skarn-video-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    struct Case {
        int width, height, depth, multisample;
        const char* window;
    } cases[] = {
        {99999999, 99999999, 32, 0, "99999999x99999999 at 32 bits"},
        {-800, -800, 32, 0, "-800x-800 at 32 bits"},
        {800, 600, 127, 0, "800x600 at 127 bits"},
        {800, 600, 32, 99, "800x600 at 32 bits, 2147483647 samples"},  // 2^99 is held at the largest integer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        // The first three items, the calibration, and option 7 as item 36.
        std::string config = std::to_string(c.width) + "\n" + std::to_string(c.height) + "\n" +
                             std::to_string(c.depth) + "\n0\n0\n";
        for (int i = 6; i <= 35; ++i) config += (i <= 17 ? "1\n" : "0\n");
        config += std::to_string(c.multisample) + "\n";
        FILE* f = std::fopen((dir + "/configVars.dat").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(config.c_str(), f);
        std::fclose(f);
        const ProgramRun run = runProgram(dir, "skarn", 20);
        EXPECT_EQ(run.status, 1);
        const std::string head = std::string("Unable to open a window of ") + c.window + " (configVars.dat): ";
        ASSERT_EQ(run.errors.rfind(head, 0), 0u) << run.errors;
        // One line, ending in SDL's own reason.
        EXPECT_GT(run.errors.size(), head.size() + 2) << run.errors;
        EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
    }
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

TEST(StartUp, AnEmptyConfigGetsTheWindowSdlOpened) {
    // Every item of an empty file reads 0; SDL opens the screen's size for 0 x 0.
    char pattern[] = "/tmp/skarn-empty-config-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    ASSERT_EQ(std::system(("ln -s '" + std::string(GAME_DIR) + "/data' '" + dir + "/data' && : > '" + dir +
                           "/configVars.dat'")
                              .c_str()),
              0);
    const ProgramRun run = runProgram(dir, "skarn", 6);  // the race runs until the time limit
    EXPECT_EQ(run.status, 124) << run.errors;
    EXPECT_NE(run.errors.find("configVars.dat: a window of 0x0 was asked for; SDL opened "), std::string::npos)
        << run.errors;
    EXPECT_EQ(run.errors.find("x0 was asked for; SDL opened 0x0"), std::string::npos);
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

}  // namespace
