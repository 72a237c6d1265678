// The editor regenerates the nodes every frame; every race entry reads the
// track file. Both run here on the standard 32-segment, 512-node track.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "tests/sim/track_meshes.h"
#include "track/track.h"

namespace {

uint32_t listCounter = 0;
uint32_t countingListName() { return ++listCounter; }

// A wavy loop with hills, so every node has a real turn and bank.
void shapeTrack() {
    for (int s = 0; s < 32; ++s) {
        const double a = s * 2 * M_PI / 32;
        const double r = 20 + 4 * std::sin(3 * a);
        trackSegments[s].position = {static_cast<float>(r * std::cos(a)), static_cast<float>(2 * std::sin(2 * a)),
                                     static_cast<float>(r * std::sin(a))};
    }
}

// Once per process: a scratch game directory holding the style meshes and a
// saved standard track (7308 lines, no scenery), with the meshes already loaded.
void prepare() {
    static bool done = false;
    if (done) return;
    char pattern[] = "/tmp/skarn-bench-track-XXXXXX";
    if (!mkdtemp(pattern) || chdir(pattern) != 0) std::abort();
    trackfixture::writeTrackData();
    initTrackTables(countingListName);
    resetTrack();
    shapeTrack();
    buildTrackNodes();
    if (!saveTrack()) std::abort();
    if (!loadTrack()) std::abort();
    done = true;
}

void BM_BuildTrackNodes(benchmark::State& state) {
    prepare();
    shapeTrack();
    for (auto _ : state) {
        buildTrackNodes();
        benchmark::DoNotOptimize(trackNodes[511].bank);
    }
}
BENCHMARK(BM_BuildTrackNodes)->Unit(benchmark::kMicrosecond);

void BM_LoadTrack(benchmark::State& state) {
    prepare();
    const std::string text = trackFileText();
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    state.counters["lines"] = static_cast<double>(lines);
    for (auto _ : state) {
        bool ok = loadTrack();
        benchmark::DoNotOptimize(ok);
    }
    state.counters["models"] = static_cast<double>(modelTable.models.size());  // stays at the three style meshes
}
BENCHMARK(BM_LoadTrack)->Unit(benchmark::kMicrosecond);

void BM_TrackFileText(benchmark::State& state) {
    prepare();
    for (auto _ : state) benchmark::DoNotOptimize(trackFileText());
}
BENCHMARK(BM_TrackFileText)->Unit(benchmark::kMicrosecond);

void BM_BendNodeStep(benchmark::State& state) {
    prepare();
    // One node step of a collision mesh: a few hundred corners.
    Vec3f sum{};
    for (auto _ : state) {
        for (int i = 0; i < 300; ++i) {
            Vec3f p = bendPoint(i % 512, {float(i % 100) - 50, float(i % 7), -float(i % 11)});
            sum.x += p.x;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BendNodeStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
