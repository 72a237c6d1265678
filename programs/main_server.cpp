// skarn-server: the network race's dedicated server. Headless: it is linked
// with the windowless platform, so it opens no window, no GL and no sound. It
// runs in a game folder (the working directory holds data/), reads the track
// and the ship model from it and writes nothing.
//   skarn-server [--port P] [--track T] [--laps L] [--rivals N] [--max-players M]
//                [--autostart N] [--bind ADDR] [--level easy|normal|hard] [--seed S]
// Its first line names the port it listens on (the real one when --port 0)
// and the track; then one line per event. SIGINT or SIGTERM ends it: the
// pilots are told, a last line follows, and the status is 0. Bad arguments
// end it with status 2, a server that cannot start with status 1.
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/platform_fake.h"
#include "net/server.h"
#include "net/serverargs.h"
#include "track/track.h"

namespace {

volatile sig_atomic_t stopSignal = 0;

void onStopSignal(int signal) { stopSignal = signal; }

int64_t monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void sayLine(const std::string& text) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

// No SA_RESTART: the signal cuts the loop's sleep short.
void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // Each event line reaches a pipe or a log at once.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const ServerArguments args = parseServerArguments(argc, argv);
    if (!args.problem.empty()) {
        std::fprintf(stderr, "skarn-server: %s\n%s\n", args.problem.c_str(), serverUsage());
        return 2;
    }
    catchStopSignals();

    NetServer server;
    server.say = sayLine;
    std::string problem;
    if (!server.start(args.options, monotonicMs(), problem)) {
        std::fprintf(stderr, "skarn-server: %s\n", problem.empty() ? "the server could not start" : problem.c_str());
        return 1;
    }
    const NetServerOptions& o = args.options;
    sayLine("skarn-server: listening on UDP port " + std::to_string(server.port()) +
            (o.bindHost.empty() ? std::string() : " of " + o.bindHost) + ", track " + std::to_string(args.track) +
            " (" + trackName(args.track) + "), " + std::to_string(o.laps) + (o.laps == 1 ? " lap" : " laps") +
            ", up to " + std::to_string(o.maxPlayers) + (o.maxPlayers == 1 ? " pilot" : " pilots"));

    // The race steps every 20 ms: the server sleeps until the next step is
    // due, and what arrived meanwhile is taken just before it runs.
    while (stopSignal == 0) {
        server.poll(monotonicMs());
        // The windowless platform keeps what goes to the console for the
        // tests; a server runs for days, so nothing is kept.
        fakeConsoleText().clear();
        fakeReportText().clear();
        const int64_t wait = std::clamp<int64_t>(server.msToNextStep(monotonicMs()), 1, kStepMs);
        const timespec nap{0, static_cast<long>(wait * 1000000)};
        nanosleep(&nap, nullptr);
    }
    server.stop();
    sayLine(std::string("skarn-server: stopped on ") + (stopSignal == SIGINT ? "SIGINT" : "SIGTERM"));
    return 0;
}
