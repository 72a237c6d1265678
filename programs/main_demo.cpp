// skarn-demo: the normal start-up and race entry, with the autopilot flying
// the race's ship in the real race loop, until Escape or the demo's lap count.
// At the end one summary line goes to stdout:
//   skarn-demo laps=3 lap_ms=39280,38760,38740 frames=5841 frame_mean_ms=52.31 frame_worst_ms=81 fps_mean=19.12 frame_p95_ms=60
// frame figures are "-" when no frame was drawn.
//   skarn-demo --laps L                 a time trial of L laps
//   skarn-demo --rivals N [--laps L] [--level easy|normal|hard] [--track T] [--seed S]
//              [--weapons all|rockets|mines|off]
// races the autopilot against N rivals and, after the summary, prints
//   skarn-demo results=1:PILOT:total_ms:best_ms,2:... in finishing order.
//   skarn-demo --join host[:port] [--name PILOT]
// flies the autopilot as a network client: it waits in the lobby until the
// server starts a race (a dedicated server's --autostart), races it, prints
// the summary and the server's results line and ends with status 0; a server
// that refuses or is lost gives its one line and status 1.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/display.h"
#include "app/frameclock.h"
#include "app/input.h"
#include "app/platform.h"
#include "menu/menu.h"
#include "menu/network.h"
#include "net/client.h"
#include "net/netloop.h"
#include "programs/demo.h"
#include "programs/startup.h"
#include "race/enter.h"
#include "race/loop.h"
#include "session/lap.h"
#include "ship/ship.h"

#ifndef SKARN_DEMO_LAPS
#define SKARN_DEMO_LAPS 3
#endif

namespace {

constexpr int kDemoLaps = SKARN_DEMO_LAPS;
// Rivals still running when the autopilot finishes get this long to finish.
constexpr int32_t kFinishGraceMs = 15000;
DemoOptions demoOptions;
int32_t ownFinishTick = -1;

struct FrameLog {
    int frames = 0;
    int32_t lastTick = 0;
    long long totalMs = 0;
    int32_t worstMs = 0;
    std::vector<int32_t> frameMs;  // every frame's time, for the 95th percentile
};
FrameLog frameLog;

void logFrame(FrameLog& log, int32_t ms) {
    log.frames += 1;
    log.totalMs += ms;
    log.worstMs = std::max(log.worstMs, ms);
    log.frameMs.push_back(ms);
}

// The time 95% of the frames took at most (nearest rank).
int32_t frameP95(std::vector<int32_t> ms) {
    const size_t rank = (ms.size() * 95 + 99) / 100;
    std::nth_element(ms.begin(), ms.begin() + static_cast<long>(rank - 1), ms.end());
    return ms[rank - 1];
}

// Called at every poll; it presses no key. A frame has ended when the frame
// clock has stepped since the last poll; its time is the clock's delta. The
// race's first poll starts the count from the tick race entry set.
void demoKeys(uint8_t*, int) {
    FrameLog& log = frameLog;
    if (gameRace.starting) {
        log = FrameLog();
        log.lastTick = frameClock.tick;
    } else if (frameClock.tick != log.lastTick) {
        log.lastTick = frameClock.tick;
        logFrame(log, frameClock.delta);
    }
    if (gameRace.starting) ownFinishTick = -1;
    const int laps = demoOptions.laps;
    if (gameRace.racers[0].lap.lapCount < laps) return;
    // A time trial ends with its laps; a race once every rival is in, or after the grace.
    bool everyoneIn = true;
    for (int i = 0; i < gameRace.racerCount; ++i) everyoneIn = everyoneIn && gameRace.racers[i].lap.lapCount >= laps;
    if (ownFinishTick < 0) ownFinishTick = frameClock.tick;
    if (everyoneIn || frameClock.tick - ownFinishTick >= kFinishGraceMs) loopExit = 1;  // this pass still runs to its end
}

std::string fixed2(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The summary: the lap count, the laps' times (those kept) and the frame figures.
std::string summaryLine(int lapCount, const int32_t* lapTimes, int timesKept) {
    const FrameLog& log = frameLog;
    std::string line = "skarn-demo laps=" + std::to_string(lapCount) + " lap_ms=";
    for (int i = 0; i < timesKept; ++i) line += (i > 0 ? "," : "") + std::to_string(lapTimes[i]);
    line += " frames=" + std::to_string(log.frames);
    if (log.frames > 0 && log.totalMs > 0) {
        const double mean = static_cast<double>(log.totalMs) / log.frames;
        line += " frame_mean_ms=" + fixed2(mean) + " frame_worst_ms=" + std::to_string(log.worstMs) +
                " fps_mean=" + fixed2(1000.0 / mean) + " frame_p95_ms=" + std::to_string(frameP95(log.frameMs));
    } else {
        line += " frame_mean_ms=- frame_worst_ms=- fps_mean=- frame_p95_ms=-";
    }
    return line;
}

void runDemo() {
    setControlKeySource(demoKeys);
    RaceSetup setup;
    setup.autopilotFlies = true;
    setup.rivals = demoOptions.rivals;
    setup.rivalLevel = demoOptions.level;
    setup.rivalSeed = demoOptions.seed;
    setup.laps = demoOptions.laps;
    setup.weapons = demoOptions.weapons;
    if (demoOptions.track >= 0)
        enterRaceOn(trackFilePath(demoOptions.track), setup);
    else
        enterRace(setup);
    setControlKeySource(nullptr);
    // A line of its own, below the console read-out's rows.
    const LapTimer& lap = gameRace.racers[0].lap;
    std::printf("\n%s\n", summaryLine(lap.lapCount, lap.lapTimes, std::min(lap.lapCount, kLapSlots)).c_str());
    if (demoOptions.rivals > 0)
        std::printf("skarn-demo %s\n", raceResultsText(gameRace, demoOptions.laps, "AUTOPILOT").c_str());
    if (demoOptions.rivals > 0 && demoOptions.weapons != kWeaponsNone)
        std::printf("skarn-demo %s\n", raceCombatText(gameRace, demoOptions.laps, "AUTOPILOT").c_str());
    std::fflush(stdout);
}

// The network race: the frames counted are the race's, from its first.
void countNetFrame() { logFrame(frameLog, frameClock.delta); }

std::string netSummaryLine(const NetClient& client) {
    const std::vector<int32_t>& laps = client.ownLapTimes();
    const int count = static_cast<int>(laps.size());
    return summaryLine(count, laps.data(), count) + " net_snapshots=" + std::to_string(client.snapshotsCompared()) +
           " net_replays=" + std::to_string(client.replays()) + " net_corrections=" + std::to_string(client.corrections());
}

[[noreturn]] void endJoin(const std::string& problem) {
    std::printf("\nskarn-demo: %s\n", problem.c_str());
    std::fflush(stdout);
    quitWithStatus(1);
}

// The lobby as the menu draws it while the server has not started; then the
// race through the game's own network loop, the autopilot at the controls.
void runJoin() {
    NetClient client;
    std::string problem;
    if (!client.connect(demoOptions.join, demoOptions.pilot, netClockMs(), problem)) endJoin(problem);
    Autopilot autopilot;
    NetRaceHooks hooks;
    hooks.pilot = [&autopilot](const ShipState& ship, bool& recover) {
        const TrackView track = currentTrack();
        if (!autopilot.surveyed) autopilot.surveyTrack(track);
        recover = false;
        return autopilot.controls(ship, track, 1.0);
    };
    hooks.stop = [](const NetClient& c) {
        countNetFrame();
        return c.raceOver();
    };
    const NetPilot idle = [](const ShipState&, bool& recover) {
        recover = false;
        return ShipControls();
    };
    setUpStatsScreen();  // the lobby's tunnel in its fog
    setViewportMode(0);
    for (;;) {
        pollInput();
        if (keyDown(kKeyEscape)) {
            client.leave();
            endJoin("left before the race");
        }
        client.poll(netClockMs(), idle);
        const NetClientState state = client.state();
        if (state == NetClientState::Refused || state == NetClientState::Lost) endJoin(client.problem());
        if (state == NetClientState::Racing) break;
        advanceMenuPhases();
        drawLobbyScreen(lobbyPicture(state, client.welcome(), client.lobby(), client.isHost(), demoOptions.join));
        platformSwapBuffers();
        platformPumpEvents();
        tickFrameClock();
        paceFrame();
    }
    frameLog = FrameLog();
    const NetRaceEnd end = runNetRace(client, hooks);
    if (end == NetRaceEnd::Lost) endJoin(client.problem());
    std::printf("\n%s\n", netSummaryLine(client).c_str());
    if (client.raceOver()) {
        std::printf("skarn-demo %s\n", netResultsText(client.results()).c_str());
        if (client.race().rules.weapons != kWeaponsNone)
            std::printf("skarn-demo %s\n", netCombatText(client.results()).c_str());
    }
    std::fflush(stdout);
    client.leave();
    quitWithStatus(client.raceOver() ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
    demoOptions = parseDemoArguments(argc, argv, kDemoLaps);
    if (!demoOptions.problem.empty()) {
        std::fprintf(stderr, "skarn-demo: %s\n", demoOptions.problem.c_str());
        std::fprintf(stderr,
                     "usage: skarn-demo [--laps L] [--rivals N [--level easy|normal|hard] [--track T] [--seed S]\n"
                     "                  [--weapons all|rockets|mines|off]]\n"
                     "       skarn-demo --join host[:port] [--name PILOT]\n");
        return 2;
    }
    startUp(demoOptions.join.empty() ? runDemo : runJoin);
}
