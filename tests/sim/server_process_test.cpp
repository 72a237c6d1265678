// The real skarn-server program, started in the built game folder without a
// display: it names the port it took, holds it, and ends cleanly on SIGTERM
// or SIGINT; bad arguments end it with status 2. Only 127.0.0.1, and every
// wait is bounded.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "tests/sim/scratch_dir.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(15);

// One run of the program with its stdout and stderr on pipes.
class ServerRun {
public:
    ServerRun(const std::vector<std::string>& args, const std::string& folder) {
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) return;
        // No display at all: the server must not need one.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);
        std::vector<std::string> argv{SKARN_SERVER};
        argv.insert(argv.end(), args.begin(), args.end());
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            dup2(err[1], 2);
            close(out[0]);
            close(err[0]);
            if (chdir(folder.c_str()) != 0) _exit(126);
            std::vector<char*> a, e;
            for (std::string& s : argv) a.push_back(s.data());
            for (std::string& s : env) e.push_back(s.data());
            a.push_back(nullptr);
            e.push_back(nullptr);
            execve(a[0], a.data(), e.data());
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
        fcntl(out_, F_SETFL, O_NONBLOCK);
        fcntl(err_, F_SETFL, O_NONBLOCK);
    }
    ~ServerRun() {
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
        if (err_ >= 0) close(err_);
    }

    // The next whole line of stdout, or false when none came in time (or the output ended).
    bool nextLine(std::string& line) {
        const auto deadline = Clock::now() + kPatience;
        for (;;) {
            const size_t end = out_text_.find('\n', taken_);
            if (end != std::string::npos) {
                line = out_text_.substr(taken_, end - taken_);
                taken_ = end + 1;
                return true;
            }
            if (outClosed_ || Clock::now() > deadline) return false;
            pump(50);
        }
    }

    // Waits for the exit, reading everything it wrote; the status, or -1 if it kept running.
    int finish() {
        const auto deadline = Clock::now() + kPatience;
        while (status_ < 0 && Clock::now() < deadline) {
            pump(20);
            int raw = 0;
            if (waitpid(pid_, &raw, WNOHANG) == pid_) status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        }
        while (status_ >= 0 && !(outClosed_ && errClosed_) && Clock::now() < deadline) pump(20);
        return status_;
    }

    pid_t pid() const { return pid_; }
    const std::string& out() const { return out_text_; }
    const std::string& err() const { return err_text_; }

private:
    void pump(int waitMs) {
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        poll(fds, 2, waitMs);
        drain(out_, out_text_, outClosed_);
        drain(err_, err_text_, errClosed_);
    }
    static void drain(int fd, std::string& text, bool& closed) {
        char chunk[4096];
        for (;;) {
            const ssize_t n = read(fd, chunk, sizeof chunk);
            if (n > 0) {
                text.append(chunk, static_cast<size_t>(n));
                continue;
            }
            if (n == 0) closed = true;
            return;
        }
    }

    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    int status_ = -1;
    std::string out_text_, err_text_;
    size_t taken_ = 0;
    bool outClosed_ = false, errClosed_ = false;
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// True when a UDP socket cannot take 127.0.0.1:port, because something holds it.
bool udpPortTaken(uint16_t port) {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool taken = bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno == EADDRINUSE;
    close(s);
    return taken;
}

class ServerProcess : public ::testing::TestWithParam<int> {};

// Port 0 takes a free port, and the first line names the real one.
TEST_P(ServerProcess, NamesItsPortAndEndsCleanlyOnTheSignal) {
    const int signal = GetParam();
    ServerRun run({"--bind", "127.0.0.1", "--port", "0", "--track", "1", "--laps", "2"}, GAME_DIR);
    ASSERT_GT(run.pid(), 0);
    std::string first;
    ASSERT_TRUE(run.nextLine(first)) << "no first line; stderr: " << run.err();
    std::smatch found;
    ASSERT_TRUE(std::regex_search(first, found, std::regex("UDP port ([0-9]+)"))) << first;
    const long port = std::stol(found[1]);
    EXPECT_GT(port, 0) << first;
    EXPECT_LE(port, 65535) << first;
    EXPECT_TRUE(udpPortTaken(static_cast<uint16_t>(port))) << "nothing holds the port the first line names: " << first;
    EXPECT_NE(first.find("track 1"), std::string::npos) << first;
    EXPECT_NE(first.find("2 laps"), std::string::npos) << first;

    ASSERT_EQ(kill(run.pid(), signal), 0);
    EXPECT_EQ(run.finish(), 0) << "stdout: " << run.out() << "stderr: " << run.err();
    const std::vector<std::string> lines = linesOf(run.out());
    ASSERT_GE(lines.size(), 2u) << run.out();
    EXPECT_NE(lines.back().find(signal == SIGINT ? "SIGINT" : "SIGTERM"), std::string::npos) << lines.back();
    EXPECT_FALSE(udpPortTaken(static_cast<uint16_t>(port))) << "the port is still held after the exit";
}

INSTANTIATE_TEST_SUITE_P(Signals, ServerProcess, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGINT ? "Sigint" : "Sigterm");
                         });

TEST(ServerProcessArgs, ABadArgumentEndsWithStatusTwoAndTheUsage) {
    ServerRun run({"--bind", "127.0.0.1", "--port", "0", "--laps", "0"}, GAME_DIR);
    ASSERT_GT(run.pid(), 0);
    EXPECT_EQ(run.finish(), 2);
    EXPECT_EQ(run.out(), "");
    EXPECT_NE(run.err().find("--laps"), std::string::npos) << run.err();
    EXPECT_NE(run.err().find("usage: skarn-server"), std::string::npos) << run.err();
}

// A folder without the game's data: one line on stderr, status 1, nothing on stdout.
TEST(ServerProcessArgs, AFolderWithoutTheTrackEndsWithStatusOne) {
    ScratchDir empty;
    ServerRun run({"--bind", "127.0.0.1", "--port", "0"}, empty.path());
    ASSERT_GT(run.pid(), 0);
    EXPECT_EQ(run.finish(), 1);
    EXPECT_EQ(run.out(), "");
    EXPECT_NE(run.err().find("skarn-server: "), std::string::npos) << run.err();
}

// Headless by construction: nothing of the window or GL is linked (OpenAL
// comes with the simulation library, but the server opens no device).
TEST(ServerProcessArgs, LinksNoWindowGlOrSoundLibrary) {
    FILE* ldd = popen("ldd '" SKARN_SERVER "' 2>&1", "r");
    ASSERT_NE(ldd, nullptr);
    std::string libraries;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, ldd)) > 0;) libraries.append(chunk, n);
    ASSERT_EQ(pclose(ldd), 0) << libraries;
    ASSERT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
    for (const char* library : {"libSDL", "libGL.", "libGLU", "libGLX", "libX11"})
        EXPECT_EQ(libraries.find(library), std::string::npos) << library << " in\n" << libraries;
}

}  // namespace
