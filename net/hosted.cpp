/*
 * Runs a race server as a child process of the game and finds the addresses other players can join
 * it at. The argument list built here goes to start, which forks, executes the binary and keeps
 * the read end of a pipe carrying the child's output. After that, running is meant to be called
 * repeatedly: it passes the output on to stdout, remembers the last line and notices when the
 * child has ended. Stopping, whether by call, destructor or program exit, ends the child and
 * collects its status.
 */
#include "net/hosted.h"
#include "session/weapons.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kMostLine = 200;

// Folds both ways of ending into one number, as shells do: exit code 3 stays 3, while death by
// SIGKILL (9) gives 137.
int statusOf(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

void sleepMs(int ms) {
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

}  // namespace

std::string serverBesideThisProgram() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    // readlink writes no terminating zero, so the length must come from its result.
    std::string self(path, static_cast<size_t>(n));
    const size_t slash = self.rfind('/');
    if (slash == std::string::npos) return "";
    return self.substr(0, slash + 1) + "skarn-server";
}

std::vector<std::string> hostedServerArguments(int track, int laps, int rivals, int level, int weapons, int port) {
    const char* const levels[] = {"easy", "normal", "hard"};
    // A level outside 0 to 2 falls back to normal instead of reading past the table.
    const char* named = level >= 0 && level <= 2 ? levels[level] : "normal";
    const char* armed = weaponsChoiceName(weapons);
    return {"skarn-server", "--track", std::to_string(track), "--laps",    std::to_string(laps),
            "--rivals",     std::to_string(rivals), "--level", named, "--weapons", armed,
            "--port",       std::to_string(port)};
}

std::vector<std::string> lanAddresses() {
    std::vector<std::string> found;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return found;
    for (const ifaddrs* a = list; a && found.size() < 4; a = a->ifa_next) {
        // An interface may have no address at all, so the null test must come before the family is
        // read.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        if ((a->ifa_flags & IFF_UP) == 0 || (a->ifa_flags & IFF_LOOPBACK) != 0) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) found.push_back(text);
    }
    freeifaddrs(list);
    return found;
}

std::string hostedAddressText(const std::vector<std::string>& lan, int port) {
    const std::string tail = ":" + std::to_string(port);
    if (lan.empty()) return "127.0.0.1" + tail;
    std::string text = lan[0] + tail;
    if (lan.size() > 1) text += "  " + lan[1] + tail;
    return text;
}

HostedServer::~HostedServer() { stop(); }

bool HostedServer::start(const std::string& binary, const std::vector<std::string>& arguments,
                         std::string& problem) {
    // One object holds one child, so an earlier server is ended before its pid and pipe are
    // overwritten.
    stop();
    status_ = -1;
    if (access(binary.c_str(), X_OK) != 0) {
        problem = binary + ": " + std::strerror(errno) + "; no server to host the race";
        return false;
    }
    // Everything the child needs is made before the fork: after it, only exec.
    std::vector<char*> argv;
    // These pointers borrow the strings in arguments, which must stay unchanged until the fork has
    // copied them.
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The child's output comes through a pipe, so a server that ends at once can
    // be quoted. Both ends never block: a game busy racing lets the server's
    // lines drop rather than stall it.
    int pipeEnds[2] = {-1, -1};
    // Close-on-exec drops the pipe's own descriptors in the server, but the dup2 copies lose that
    // flag and survive as its stdout and stderr. If no pipe can be made, the server still starts
    // and writes to the game's own output.
    const bool piped = pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) == 0;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        problem = std::string("could not start skarn-server: ") + std::strerror(errno);
        if (piped) ::close(pipeEnds[0]), ::close(pipeEnds[1]);
        return false;
    }
    if (pid == 0) {
        // A game that dies without a word takes its server with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Had the parent died before prctl took effect, no signal would ever come; a changed
        // parent pid reveals that.
        if (getppid() != parent) _exit(1);
        if (piped) {
            dup2(pipeEnds[1], STDOUT_FILENO);
            dup2(pipeEnds[1], STDERR_FILENO);
        }
        execv(binary.c_str(), argv.data());
        // Reached only if execv failed. _exit skips the exit handlers and stdio buffers inherited
        // from the game.
        _exit(127);
    }
    pid_ = pid;
    partLine_.clear();
    lastLine_.clear();
    if (piped) {
        ::close(pipeEnds[1]);
        output_ = pipeEnds[0];
    }
    return true;
}

void HostedServer::drainOutput() {
    if (output_ < 0) return;
    char buffer[4096];
    // The bound keeps a talkative server from holding up the caller: at most 64 reads of 4096
    // bytes, 256 KiB per call.
    for (int reads = 0; reads < 64; ++reads) {
        const ssize_t got = read(output_, buffer, sizeof buffer);
        if (got <= 0) {
            // Zero means every write end is closed; EAGAIN only means nothing is waiting now, so
            // the pipe stays open.
            if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                ::close(output_);
                output_ = -1;
            }
            return;
        }
        std::fwrite(buffer, 1, static_cast<size_t>(got), stdout);
        for (ssize_t i = 0; i < got; ++i) {
            const char c = buffer[i];
            if (c == '\n') {
                // Blank lines don't replace the last line worth quoting.
                if (!partLine_.empty()) lastLine_ = partLine_;
                partLine_.clear();
            } else if (c != '\r' && partLine_.size() < kMostLine) {
                partLine_ += static_cast<unsigned char>(c) < 32 ? ' ' : c;
            }
        }
    }
    std::fflush(stdout);
}

bool HostedServer::running() {
    drainOutput();
    if (pid_ <= 0) return false;
    int raw = 0;
    const pid_t r = waitpid(pid_, &raw, WNOHANG);
    if (r == 0) return true;
    // The status is collected once; later calls return early on the cleared pid and leave it as it
    // is.
    status_ = r == pid_ ? statusOf(raw) : -1;
    pid_ = -1;
    drainOutput();  // what it printed last, now all in the pipe
    if (!partLine_.empty()) lastLine_ = partLine_;
    return false;
}

void HostedServer::stop() {
    drainOutput();
    if (pid_ <= 0) {
        if (output_ >= 0) ::close(output_);
        output_ = -1;
        return;
    }
    kill(pid_, SIGTERM);
    // Blocks the caller for up to about 1.5 seconds, polling every 10 ms.
    int raw = 0;
    // The server ends cleanly on SIGTERM; one that hangs is killed.
    for (int waited = 0; waited < 1500; waited += 10) {
        const pid_t r = waitpid(pid_, &raw, WNOHANG);
        if (r == pid_ || r < 0) {
            status_ = r == pid_ ? statusOf(raw) : -1;
            pid_ = -1;
            if (output_ >= 0) ::close(output_);
            output_ = -1;
            return;
        }
        sleepMs(10);
    }
    kill(pid_, SIGKILL);
    // SIGKILL can't be caught, so this wait may block; it also keeps the child from remaining as a
    // zombie.
    if (waitpid(pid_, &raw, 0) == pid_) status_ = statusOf(raw);
    pid_ = -1;
    if (output_ >= 0) ::close(output_);
    output_ = -1;
}

namespace {
void stopHostedAtExit() { hostedServer().stop(); }
}  // namespace

HostedServer& hostedServer() {
    static HostedServer* server = [] {
        std::atexit(stopHostedAtExit);
        return new HostedServer;  // left to the exit: the handler above still needs it
    }();
    return *server;
}
