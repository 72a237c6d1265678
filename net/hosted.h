// HOST's own server: skarn-server from beside the running program, started
// as a child process of the game (an argument vector, never a shell) and
// ended with SIGTERM and reaped when the player leaves or the game ends.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// skarn-server beside the running executable (read through /proc/self/exe);
// empty when that cannot be read.
std::string serverBesideThisProgram();
// The server's arguments for a hosted race (the program's name first); level
// is the rivals' (0 EASY, 1 NORMAL, 2 HARD, as option 15).
std::vector<std::string> hostedServerArguments(int track, int laps, int rivals, int level, int weapons, int port);

// This machine's own IPv4 addresses on its networks (no loopback), as a
// friend on the LAN would type them; at most four.
std::vector<std::string> lanAddresses();
// What HOST's lobby shows a friend: each LAN address (two at most) with the
// port, or 127.0.0.1 when the machine has none.
std::string hostedAddressText(const std::vector<std::string>& lan, int port);

class HostedServer {
public:
    HostedServer() = default;
    ~HostedServer();
    HostedServer(const HostedServer&) = delete;
    HostedServer& operator=(const HostedServer&) = delete;

    // Forks and executes binary with the arguments in the same working
    // directory; false and one line in problem when it cannot.
    bool start(const std::string& binary, const std::vector<std::string>& arguments, std::string& problem);
    // Whether the child still runs; once it has ended, exitStatus() says how
    // (the exit status, or 128 + the signal) and the child is reaped.
    bool running();
    int exitStatus() const { return status_; }
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // SIGTERM, then waits for it (SIGKILL after a second and a half); nothing without a child.
    void stop();
    // The last line the child printed (its output and errors, passed on to
    // the game's own output as they come), at most 200 characters.
    const std::string& lastLine() const { return lastLine_; }

private:
    // Takes what the child printed so far; never waits.
    void drainOutput();

    pid_t pid_ = -1;
    int status_ = -1;
    int output_ = -1;        // the read end of the child's output, non-blocking
    std::string partLine_;   // the child's line not yet ended
    std::string lastLine_;
};

// The one server the game hosts; stopped at the program's exit too.
HostedServer& hostedServer();
