// One rival pilot's decision for a step, with seven other ships in view, on
// the default track: what a racer flown by the computer costs beyond its
// physics.
#include <benchmark/benchmark.h>

#include "race/enter.h"
#include "tests/sim/flight_setup.h"

namespace {

void BM_RivalPilotStep(benchmark::State& state) {
    const std::string problem = flight::enterRaceWithoutWindow(GAME_DIR);
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    RaceSetup setup;
    setup.autopilotFlies = true;
    setup.rivals = 7;
    setup.rivalLevel = RivalLevel::Hard;
    prepareRaceState(gameRace, setup);
    const TrackView track = currentTrack();
    // Into the race first, so the ships are spread and moving.
    ShipControls controls[kMaxRacers];
    StepClock clock;
    for (int step = 0; step < 400; ++step) {
        readRaceControls(gameRace, controls, 1.0);
        clock.fixedNow = kStepMs * (step + 1);
        raceStep(gameRace, controls, track, 1.0, clock);
        fakeConsoleText().clear();
    }
    Racer& r = gameRace.racers[1];
    RivalTraffic traffic;
    for (int j = 0; j < gameRace.racerCount; ++j)
        if (j != 1) traffic.add(gameRace.racers[j].ship);
    for (auto _ : state) {
        const ShipControls c = rivalControls(r.rival, gameRace.autopilot, r.ship, track, traffic, 1.0);
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_RivalPilotStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
