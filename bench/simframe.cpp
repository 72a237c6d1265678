// One whole simulation frame on the default track: physics (with the lap
// update), probe rays, collision and hover, with the pilot at the keys.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "race/steady.h"
#include "tests/sim/flight_setup.h"

namespace {

void simulationFrame() {
    raceShipStep();
    settleShip();
}

void BM_SimulationFrame(benchmark::State& state) {
    const std::string problem = flight::enterRaceWithoutWindow(GAME_DIR);
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    // The pilot's keys straight into the snapshot, without a poll per frame.
    static uint8_t keys[kKeyStateSize] = {};
    inputState.keyState = keys;
    autopilot.surveyTrack();
    auto drive = [] { autopilot.drive(keys, kKeyStateSize); };
    // Up to speed first, so the frames measured are race frames.
    for (int i = 0; i < 300; ++i) {
        drive();
        simulationFrame();
        fakeConsoleText().clear();
    }
    int frames = 0;
    for (auto _ : state) {
        drive();
        simulationFrame();
        if (++frames % 256 == 0) fakeConsoleText().clear();
    }
    state.counters["laps"] = lapTimer.lapCount;
}
BENCHMARK(BM_SimulationFrame)->Unit(benchmark::kMicrosecond);

// Steady game speed at 15 frames a second: each frame is 66 ms of real time,
// so 3 or 4 steps of 20 ms, and the pose drawn between the last two.
void BM_SteadyFrameAt15Fps(benchmark::State& state) {
    const std::string problem = flight::enterRaceWithoutWindow(GAME_DIR);
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    configVars.option[kOptionSteadyGameSpeed] = 1;
    static uint8_t keys[kKeyStateSize] = {};
    inputState.keyState = keys;
    autopilot.surveyTrack();
    auto frame = [] {
        autopilot.drive(keys, kKeyStateSize);
        fakeAdvanceTicks(66);
        steadyShipSteps();
        benchmark::DoNotOptimize(steadyDrawnShip());
    };
    for (int i = 0; i < 100; ++i) {
        frame();
        fakeConsoleText().clear();
    }
    int frames = 0;
    for (auto _ : state) {
        frame();
        if (++frames % 256 == 0) fakeConsoleText().clear();
    }
    state.counters["laps"] = lapTimer.lapCount;
}
BENCHMARK(BM_SteadyFrameAt15Fps)->Unit(benchmark::kMicrosecond);

void BM_CollisionOnly(benchmark::State& state) {
    const std::string problem = flight::enterRaceWithoutWindow(GAME_DIR);
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    placeProbeRays(shipProbes, shipState);
    const TrackView track = currentTrack();
    for (auto _ : state) collideWithTrack(shipState, shipProbes, track, frameClock.timeFactor);
}
BENCHMARK(BM_CollisionOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
