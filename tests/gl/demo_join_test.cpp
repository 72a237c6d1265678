// skarn-demo --join as a child process against a server run in the test on
// 127.0.0.1: the autopilot races the server's lap through the game's network
// race loop and prints the server's results; a full server refuses it in one
// line. The server is polled on the real clock while the child runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/config.h"
#include "net/client.h"
#include "net/server.h"
#include "tests/gl/gl_fixture.h"

namespace {

int64_t clockMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

struct JoinRun {
    int status = -1;
    std::string output;
};

// The demo in a small game folder sharing the built data; the server (and a
// client of the test's, when given) polled until the demo ends.
JoinRun runJoin(NetServer& server, NetClient* other, int seconds) {
    char pattern[] = "/tmp/skarn-join-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    EXPECT_EQ(symlink((std::string(GAME_DIR) + "/data").c_str(), (dir + "/data").c_str()), 0);
    ConfigVars config = defaultConfig();
    config.screenWidth = 320;
    config.screenHeight = 200;
    for (int8_t& option : config.option) option = 0;
    std::ofstream(dir + "/configVars.dat", std::ios::binary) << configFileText(config);

    const std::string command = "cd '" + dir + "' && SDL_AUDIODRIVER=dummy timeout " + std::to_string(seconds) +
                                " '" + std::string(DEMO_ONE_LAP) + "' --join 127.0.0.1:" +
                                std::to_string(server.port()) + " --name TESTER 2>/dev/null";
    JoinRun run;
    FILE* pipe = popen(command.c_str(), "r");
    const int fd = fileno(pipe);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const NetPilot idle = [](const ShipState&, bool& recover) {
        recover = false;
        return ShipControls();
    };
    char buffer[4096];
    for (;;) {
        server.poll(clockMs());
        if (other) other->poll(clockMs(), idle);
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got > 0) run.output.append(buffer, static_cast<size_t>(got));
        usleep(2000);
    }
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
    return run;
}

std::string lineStarting(const std::string& output, const std::string& start) {
    const size_t at = output.find("\n" + start);
    if (at == std::string::npos) return "";
    const size_t end = output.find('\n', at + 1);
    return output.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

class DemoJoin : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        cwd_ = cwd;
        ASSERT_EQ(chdir(GAME_DIR), 0);  // the server reads the game's track
        ensureGameWindow();  // this binary's model loader makes textures: the server's ship model needs a context
    }
    void TearDown() override { EXPECT_EQ(chdir(cwd_.c_str()), 0); }
    std::string cwd_;
};

TEST_F(DemoJoin, RacesTheServersLapAndPrintsItsResults) {
    NetServer server;
    NetServerOptions options;
    options.bindHost = "127.0.0.1";
    options.port = 0;
    options.trackPath = "data\\tracks\\0.trk";
    options.laps = 1;
    options.autostart = 1;
    std::string problem;
    ASSERT_TRUE(server.start(options, clockMs(), problem)) << problem;
    const JoinRun run = runJoin(server, nullptr, 240);
    server.stop();

    EXPECT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(server.racesFinished(), 1) << run.output;
    const ResultsMsg& results = server.lastResults();
    ASSERT_EQ(results.rows.size(), 1u);
    const NetResultRow& row = results.rows[0];
    EXPECT_EQ(row.name, "TESTER");
    EXPECT_GT(row.totalMs, 20000);  // a lap of the default track is over half a minute
    // One lap: its time is the race's total, on the summary and in the table.
    const std::string summary = lineStarting(run.output, "skarn-demo laps=");
    EXPECT_EQ(summary.rfind("skarn-demo laps=1 lap_ms=" + std::to_string(row.totalMs) + " frames=", 0), 0u)
        << run.output;
    EXPECT_EQ(lineStarting(run.output, "skarn-demo results="),
              "skarn-demo results=1:TESTER:" + std::to_string(row.totalMs) + ":" + std::to_string(row.bestLapMs));
    EXPECT_EQ(lineStarting(run.output, "skarn-demo combat="), "") << "a race without weapons has no combat line";
    // A race of one has no contact: the prediction is the server's step, so hardly a snapshot replays.
    unsigned long snapshots = 0, replays = 0, corrections = 0;
    const size_t at = summary.find(" net_snapshots=");
    ASSERT_NE(at, std::string::npos) << summary;
    ASSERT_EQ(std::sscanf(summary.c_str() + at, " net_snapshots=%lu net_replays=%lu net_corrections=%lu", &snapshots,
                          &replays, &corrections),
              3)
        << summary;
    EXPECT_GT(snapshots, 500u) << summary;
    EXPECT_LE(replays, snapshots / 100) << summary;
    EXPECT_LE(corrections, replays) << summary;
}

// With weapons the server's figures follow the table, in its order.
TEST_F(DemoJoin, PrintsTheServersCombatFigures) {
    NetServer server;
    NetServerOptions options;
    options.bindHost = "127.0.0.1";
    options.port = 0;
    options.trackPath = "data\\tracks\\0.trk";
    options.laps = 1;
    options.rivals = 2;
    options.autostart = 1;
    options.weapons = 1;  // rockets and mines
    std::string problem;
    ASSERT_TRUE(server.start(options, clockMs(), problem)) << problem;
    const JoinRun run = runJoin(server, nullptr, 240);
    server.stop();

    EXPECT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(server.racesFinished(), 1) << run.output;
    const ResultsMsg& results = server.lastResults();
    ASSERT_EQ(results.rows.size(), 3u);
    std::string expected = "skarn-demo combat=";
    int figures = 0;
    for (size_t i = 0; i < results.rows.size(); ++i) {
        const NetResultRow& row = results.rows[i];
        expected += (i ? "," : "") + row.name;
        for (uint16_t f : row.combat) expected += ":" + std::to_string(f), figures += f;
    }
    EXPECT_GT(figures, 0) << "nobody took a pad: " << expected;
    EXPECT_EQ(lineStarting(run.output, "skarn-demo combat="), expected) << run.output;
}

TEST_F(DemoJoin, AFullServerRefusesItInOneLine) {
    NetServer server;
    NetServerOptions options;
    options.bindHost = "127.0.0.1";
    options.port = 0;
    options.trackPath = "data\\tracks\\0.trk";
    options.maxPlayers = 1;
    std::string problem;
    ASSERT_TRUE(server.start(options, clockMs(), problem)) << problem;
    NetClient first;
    NetClientOptions clientOptions;
    clientOptions.loadTrack = false;
    ASSERT_TRUE(first.connect("127.0.0.1:" + std::to_string(server.port()), "FIRST", clockMs(), problem,
                              clientOptions));
    for (int i = 0; i < 2500 && first.state() != NetClientState::Lobby; ++i) {
        server.poll(clockMs());
        first.poll(clockMs(), [](const ShipState&, bool& recover) {
            recover = false;
            return ShipControls();
        });
        usleep(2000);
    }
    ASSERT_EQ(first.state(), NetClientState::Lobby);
    const uint16_t port = server.port();
    const JoinRun run = runJoin(server, &first, 60);
    first.leave();
    server.stop();

    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(lineStarting(run.output, "skarn-demo: "),
              "skarn-demo: the server at 127.0.0.1:" + std::to_string(port) + " is full");
    EXPECT_EQ(lineStarting(run.output, "skarn-demo results="), "");
}

}  // namespace
