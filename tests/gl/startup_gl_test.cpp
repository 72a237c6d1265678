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

}  // namespace
