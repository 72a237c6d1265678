// skarn-demo: the normal start-up and race entry, with the autopilot flying
// the race's ship in the real race loop, until Escape or the demo's lap count.
// At the end one summary line goes to stdout:
//   skarn-demo laps=3 lap_ms=39280,38760,38740 frames=5841 frame_mean_ms=52.31 frame_worst_ms=81 fps_mean=19.12
// frame figures are "-" when no frame was drawn.
//   skarn-demo --laps L                 a time trial of L laps
//   skarn-demo --rivals N [--laps L] [--level easy|normal|hard] [--track T] [--seed S]
// races the autopilot against N rivals and, after the summary, prints
//   skarn-demo results=1:PILOT:total_ms:best_ms,2:... in finishing order.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/config.h"
#include "app/frameclock.h"
#include "app/input.h"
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
};
FrameLog frameLog;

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
        log.frames += 1;
        log.totalMs += frameClock.delta;
        log.worstMs = std::max(log.worstMs, frameClock.delta);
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

std::string summaryLine() {
    const FrameLog& log = frameLog;
    const LapTimer& lapTimer = gameRace.racers[0].lap;
    std::string line = "skarn-demo laps=" + std::to_string(lapTimer.lapCount) + " lap_ms=";
    for (int i = 0; i < lapTimer.lapCount && i < kLapSlots; ++i) {
        if (i > 0) line += ",";
        line += std::to_string(lapTimer.lapTimes[i]);
    }
    line += " frames=" + std::to_string(log.frames);
    if (log.frames > 0 && log.totalMs > 0) {
        const double mean = static_cast<double>(log.totalMs) / log.frames;
        line += " frame_mean_ms=" + fixed2(mean) + " frame_worst_ms=" + std::to_string(log.worstMs) +
                " fps_mean=" + fixed2(1000.0 / mean);
    } else {
        line += " frame_mean_ms=- frame_worst_ms=- fps_mean=-";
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
    if (demoOptions.track >= 0)
        enterRaceOn(trackFilePath(demoOptions.track), setup);
    else
        enterRace(setup);
    setControlKeySource(nullptr);
    // A line of its own, below the console read-out's rows.
    std::printf("\n%s\n", summaryLine().c_str());
    if (demoOptions.rivals > 0)
        std::printf("skarn-demo %s\n", raceResultsText(gameRace, demoOptions.laps, "AUTOPILOT").c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    demoOptions = parseDemoArguments(argc, argv, kDemoLaps);
    if (!demoOptions.problem.empty()) {
        std::fprintf(stderr, "skarn-demo: %s\n", demoOptions.problem.c_str());
        std::fprintf(stderr,
                     "usage: skarn-demo [--laps L] [--rivals N [--level easy|normal|hard] [--track T] [--seed S]]\n");
        return 2;
    }
    startUp(runDemo);
}
