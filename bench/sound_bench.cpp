// The race's sound per frame, on the loopback device: the game thread's share
// (the mix levels from the ship, the voices set) and the whole cost with the
// mixing of a 20 ms frame of 44.1 kHz stereo, which on a real device OpenAL's
// own thread does. The share of a core is the time over the 20 ms a frame
// plays for; allocs_per_frame counts every operator new in the timed frames.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "app/audio.h"
#include "app/sound.h"
#include "race/racesound.h"
#include "tests/sim/flight_setup.h"

// GCC cannot see that these new and delete are a matched pair of our own.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kRate = 44100;
constexpr int kFrameSamples = kRate / 50;

// A race at speed with every voice busy: both engines, the rush and the scrape.
bool setUpRace(benchmark::State& state) {
    const std::string problem = flight::enterRaceWithoutWindow(GAME_DIR);
    if (!problem.empty() || !soundStartLoopback(kRate)) {
        state.SkipWithError(problem.empty() ? "no loopback device" : problem.c_str());
        return false;
    }
    raceSoundBegin();
    shipState.thrust1 = shipState.thrust2 = 20.0f;
    shipState.speed = kTopShipSpeed;
    return true;
}

void soundFrame(int frame) {
    const float push = (frame & 1) ? 0.05f * kTopShipSpeed : 0.03f * kTopShipSpeed;
    raceSoundFrame(shipState, lapTimer, 0.02, false, push);
}

void BM_RaceSoundFrame(benchmark::State& state) {
    if (!setUpRace(state)) return;
    int frame = 0;
    const long before = allocations.load();
    for (auto _ : state) soundFrame(++frame);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
    soundShutdown();
}
BENCHMARK(BM_RaceSoundFrame)->Unit(benchmark::kMicrosecond);

void BM_RaceSoundFrameWithMixing(benchmark::State& state) {
    if (!setUpRace(state)) return;
    std::vector<float> out(2 * kFrameSamples);
    int frame = 0;
    const long before = allocations.load();
    for (auto _ : state) {
        soundFrame(++frame);
        audioRender(out.data(), kFrameSamples);
        benchmark::DoNotOptimize(out.data());
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations.load() - before) / frames);
    soundShutdown();
}
BENCHMARK(BM_RaceSoundFrameWithMixing)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
