// One whole simulation frame on the default track: physics (with the lap
// update), probe rays, collision and hover, with the autopilot flying; and
// the race step for one racer and for eight.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "session/steady.h"
#include "tests/sim/flight_setup.h"

// Every allocation the program makes is counted, so a bench can say how many
// its loop made.
namespace {
long allocations = 0;
}
void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

void simulationFrame() { settleRace(gameRace, raceFrameStep(gameRace)); }

bool enterRace(benchmark::State& state) {
    const std::string problem = flight::enterRaceWithoutWindow(GAME_DIR);
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return false;
    }
    gameRace.racers[0].human = false;  // the autopilot flies
    return true;
}

void BM_SimulationFrame(benchmark::State& state) {
    if (!enterRace(state)) return;
    // Up to speed first, so the frames measured are race frames.
    for (int i = 0; i < 300; ++i) {
        simulationFrame();
        fakeConsoleText().clear();
    }
    int frames = 0;
    for (auto _ : state) {
        simulationFrame();
        if (++frames % 256 == 0) fakeConsoleText().clear();
    }
    state.counters["laps"] = lapTimer.lapCount;
}
BENCHMARK(BM_SimulationFrame)->Unit(benchmark::kMicrosecond);

// The race step alone (every racer's physics, settling, laps and records) at
// steady speed's time factor, for N racers spread along the track, with the
// walls as specified (0) or solid (1); the controls are fixed, so only the
// step is timed.
void BM_RaceStep(benchmark::State& state) {
    if (!enterRace(state)) return;
    Race race = gameRace;
    const int racers = static_cast<int>(state.range(0));
    race.racerCount = racers;
    race.rules.solidWalls = state.range(1) != 0;
    const TrackView track = currentTrack();
    for (int i = 1; i < racers; ++i) {
        race.racers[i] = race.racers[0];
        ShipState& s = race.racers[i].ship;
        s.currentNode = flight::wrapNode(s.currentNode - 40 * i);
        s.position = trackNodes[s.currentNode].position;
    }
    ShipControls controls[kMaxRacers];
    for (ShipControls& c : controls) c.axis[kAxisThrust1] = c.axis[kAxisThrust2] = 1.0f;
    int32_t now = 0;
    StepClock clock;
    // The records' lap poses grow to their size in the first laps: warm up first.
    for (int k = 0; k < 2000; ++k) {
        now += kStepMs;
        clock.fixedNow = now;
        raceStep(race, controls, track, 1.0, clock);
    }
    const long allocatedBefore = allocations;
    long steps = 0;
    for (auto _ : state) {
        // Back to the grid every few hundred steps, so the ships stay on the road.
        if (now % 4000 == 0)
            for (int i = 0; i < racers; ++i) race.racers[i].ship = gameRace.racers[0].ship;
        now += kStepMs;
        clock.fixedNow = now;
        raceStep(race, controls, track, 1.0, clock);
        ++steps;
    }
    state.counters["racers"] = racers;
    state.counters["solid_walls"] = race.rules.solidWalls ? 1 : 0;
    state.counters["allocs_per_step"] = steps ? static_cast<double>(allocations - allocatedBefore) / steps : 0.0;
}
BENCHMARK(BM_RaceStep)->Args({1, 0})->Args({1, 1})->Args({8, 0})->Args({8, 1})->Unit(benchmark::kMicrosecond);


// Steady game speed at 15 frames a second: each frame is 66 ms of real time,
// so 3 or 4 steps of 20 ms, and the view drawn between the last two.
void BM_SteadyFrameAt15Fps(benchmark::State& state) {
    if (!enterRace(state)) return;
    configVars.option[kOptionSteadyGameSpeed] = 1;
    auto frame = [] {
        fakeAdvanceTicks(66);
        steadyFrameSteps(gameRace);
        benchmark::DoNotOptimize(interpolateShip(gameRace.racers[0].before, shipState, stepFraction(gameRace.clock)));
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
