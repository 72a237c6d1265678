// HOST's child server: the arguments it is given, where it is looked for,
// and the child's life: started, seen to end, or stopped and reaped.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "net/hosted.h"

namespace {

TEST(HostedServer, ArgumentsNameTheTrackLapsRivalsLevelWeaponsAndPort) {
    EXPECT_EQ(hostedServerArguments(3, 5, 0, 1, 0, 41230),
              (std::vector<std::string>{"skarn-server", "--track", "3", "--laps", "5", "--rivals", "0", "--level",
                                        "normal", "--weapons", "off", "--port", "41230"}));
    EXPECT_EQ(hostedServerArguments(0, 1, 7, 2, 1, 5000),
              (std::vector<std::string>{"skarn-server", "--track", "0", "--laps", "1", "--rivals", "7", "--level",
                                        "hard", "--weapons", "all", "--port", "5000"}));
    EXPECT_EQ(hostedServerArguments(0, 1, 7, 0, 2, 5000)[8], "easy");
    EXPECT_EQ(hostedServerArguments(0, 1, 7, 0, 2, 5000)[10], "rockets");
    EXPECT_EQ(hostedServerArguments(0, 1, 7, 0, 3, 5000)[10], "mines");
    EXPECT_EQ(hostedServerArguments(0, 1, 7, 0, 9, 5000)[10], "off");
}

// HOST's lobby shows the addresses a friend on the LAN would type, with the port.
TEST(HostedServer, TheLobbyShowsTheLanAddressesAndThePort) {
    EXPECT_EQ(hostedAddressText({}, 41230), "127.0.0.1:41230");
    EXPECT_EQ(hostedAddressText({"192.168.1.20"}, 41230), "192.168.1.20:41230");
    EXPECT_EQ(hostedAddressText({"192.168.1.20", "10.0.0.7", "172.16.0.1"}, 5000), "192.168.1.20:5000  10.0.0.7:5000");
    for (const std::string& a : lanAddresses()) {
        EXPECT_NE(a.rfind("127.", 0), 0u) << a << ": the loopback tells a friend nothing";
        EXPECT_EQ(a.find_first_not_of("0123456789."), std::string::npos) << a;
    }
}

// The test program is built beside the game folder: the server beside it is
// the build folder's, not the game folder's or the working directory's.
TEST(HostedServer, LooksBesideTheRunningProgram) {
    const std::string game = GAME_DIR;
    const std::string build = game.substr(0, game.rfind('/'));
    EXPECT_EQ(serverBesideThisProgram(), build + "/skarn-server");
}

// A child that keeps running is ended with SIGTERM and reaped: no zombie
// is left, and its status says the signal.
TEST(HostedServer, StopEndsAndReapsTheChild) {
    HostedServer server;
    std::string problem;
    ASSERT_TRUE(server.start("/bin/sleep", {"sleep", "30"}, problem)) << problem;
    const pid_t pid = server.pid();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(server.running());
    server.stop();
    EXPECT_FALSE(server.running());
    EXPECT_EQ(server.exitStatus(), 128 + SIGTERM);
    errno = 0;
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1) << "the child was already reaped";
    EXPECT_EQ(errno, ECHILD);
    server.stop();  // nothing to stop twice
}

// A server that cannot open its port ends at once with status 1: the game
// sees it end and reads the status.
TEST(HostedServer, AChildThatEndsAtOnceIsSeenWithItsStatus) {
    HostedServer server;
    std::string problem;
    ASSERT_TRUE(server.start("/bin/sh", {"sh", "-c", "exit 1"}, problem)) << problem;
    bool ended = false;
    for (int i = 0; i < 300 && !ended; ++i) {
        ended = !server.running();
        if (!ended) usleep(10000);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(server.exitStatus(), 1);
    EXPECT_FALSE(server.started());
}

// A game that dies without a word (a crash, a kill) takes its server with it.
TEST(HostedServer, TheServerEndsWithTheGame) {
    char pattern[] = "/tmp/skarn-hosted-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string pidFile = std::string(pattern) + "/pid";
    const pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        HostedServer server;
        std::string problem;
        if (!server.start("/bin/sh", {"sh", "-c", "echo $$ > '" + pidFile + "'; exec sleep 30"}, problem)) _exit(2);
        for (int i = 0; i < 300 && access(pidFile.c_str(), F_OK) != 0; ++i) usleep(10000);
        usleep(50000);
        _exit(0);  // no stop, no exit handlers: as a crash leaves it
    }
    int raw = 0;
    ASSERT_EQ(waitpid(game, &raw, 0), game);
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    pid_t child = 0;
    if (FILE* f = std::fopen(pidFile.c_str(), "r")) {
        if (std::fscanf(f, "%d", &child) != 1) child = 0;
        std::fclose(f);
    }
    std::remove(pidFile.c_str());
    rmdir(pattern);
    ASSERT_GT(child, 0);
    // Gone, or a zombie waiting for whoever adopted it.
    auto alive = [child] {
        FILE* f = std::fopen(("/proc/" + std::to_string(child) + "/stat").c_str(), "r");
        if (!f) return false;
        int pid = 0;
        char name[64] = {}, state = 0;
        const int got = std::fscanf(f, "%d %63s %c", &pid, name, &state);
        std::fclose(f);
        return got == 3 && state != 'Z' && state != 'X';
    };
    bool lived = true;
    for (int i = 0; i < 300 && (lived = alive()); ++i) usleep(10000);
    if (lived) kill(child, SIGKILL);  // the test's own leftover
    EXPECT_FALSE(lived) << "the server outlived its game";
}

// The arguments reach the child as they are, with no shell between: a
// blank or a quote in one stays in that one argument.
TEST(HostedServer, ArgumentsArriveWithoutAShell) {
    HostedServer server;
    std::string problem;
    // sh -c 'test "$1" = "a b;c"' sh 'a b;c': status 0 only when $1 came whole.
    ASSERT_TRUE(server.start("/bin/sh", {"sh", "-c", "test \"$1\" = 'a b;c'", "sh", "a b;c"}, problem));
    for (int i = 0; i < 300 && server.running(); ++i) usleep(10000);
    EXPECT_EQ(server.exitStatus(), 0);
}

TEST(HostedServer, AMissingProgramIsOneLine) {
    HostedServer server;
    std::string problem;
    EXPECT_FALSE(server.start("/nonexistent/skarn-server", hostedServerArguments(0, 3, 0, 1, 0, 41230), problem));
    EXPECT_EQ(problem.rfind("/nonexistent/skarn-server: ", 0), 0u) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos);
    EXPECT_FALSE(server.started());
}

// A server that ignores SIGTERM is killed after its grace, still reaped.
TEST(HostedServer, AChildThatIgnoresTheSignalIsKilled) {
    HostedServer server;
    std::string problem;
    ASSERT_TRUE(server.start("/bin/sh", {"sh", "-c", "trap '' TERM; exec sleep 30"}, problem));
    usleep(200000);  // the trap is set before the signal comes
    server.stop();
    EXPECT_EQ(server.exitStatus(), 128 + SIGKILL);
}

}  // namespace
