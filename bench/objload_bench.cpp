// Loading a large OBJ in our dialect: our two-pass loader against
// tinyobjloader's single pass over the same file, one after the other and
// in turn.
#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <time.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "model/model.h"

namespace {

const char* const kPath = "/tmp/skarn-bench-objload.obj";
constexpr int kVertices = 200000;
constexpr int kQuads = 200000;
constexpr int kTexCoords = 100000;
constexpr int kNormals = 100000;

// Set as the last step of writing, so a nonzero value means the file is complete. The throughput
// benchmarks multiply it by their iterations.
size_t fileBytes = 0;

// 200k vertices, 200k quads in 50 objects, with texture coordinates and normals.
void writeBenchFile() {
    // The library may call a benchmark function several times while it settles the iteration
    // count, and a filter may leave out any of them, so each one asks for the file and only the
    // first call writes it.
    if (fileBytes) return;
    FILE* f = std::fopen(kPath, "wb");
    if (!f) std::abort();
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    auto coordinate = [&next] { return (static_cast<int>(next() % 200000) - 100000) / 1000.0; };
    std::fprintf(f, "# bench model\n");
    for (int i = 0; i < kVertices; ++i) std::fprintf(f, "v %.4f %.4f %.4f\n", coordinate(), coordinate(), coordinate());
    for (int i = 0; i < kTexCoords; ++i) std::fprintf(f, "vt %.4f %.4f\n", next() % 10000 / 10000.0, next() % 10000 / 10000.0);
    // Dividing by 100 brings the components into -1 to 1, but the vectors are not scaled to unit
    // length.
    for (int i = 0; i < kNormals; ++i) std::fprintf(f, "vn %.4f %.4f %.4f\n", coordinate() / 100, coordinate() / 100, coordinate() / 100);
    for (int i = 0; i < kQuads; ++i) {
        if (i % (kQuads / 50) == 0) std::fprintf(f, "o part%d\nusemtl steel\n", i / (kQuads / 50));
        std::fprintf(f, "f");
        for (int k = 0; k < 4; ++k)
            std::fprintf(f, " %u/%u/%u", next() % kVertices + 1, next() % kTexCoords + 1, next() % kNormals + 1);
        std::fprintf(f, "\n");
    }
    fileBytes = static_cast<size_t>(std::ftell(f));
    std::fclose(f);
}

// One full load and release, shared by the throughput benchmark and the interleaved one so that
// both measure the same work. loadModel's result indexes modelTable, so the vertices must be
// touched before freeAllModels.
void loadOnce() {
    int m = loadModel(kPath);
    benchmark::DoNotOptimize(modelTable.models[static_cast<size_t>(m)].vertices.data());
    freeAllModels();
}

// The counterpart of loadOnce: the containers are local, so their destruction on return counts
// towards the load, just as freeAllModels does there.
void loadOnceWithTinyObj() {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    bool ok = tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, kPath, "/tmp/", false);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(attrib.vertices.data());
}

void BM_LoadModel(benchmark::State& state) {
    writeBenchFile();
    for (auto _ : state) loadOnce();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fileBytes));
}
BENCHMARK(BM_LoadModel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LoadTinyObj(benchmark::State& state) {
    writeBenchFile();
    for (auto _ : state) loadOnceWithTinyObj();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fileBytes));
}
BENCHMARK(BM_LoadTinyObj)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The two loaders in turn within each iteration, each timed on this thread's
// CPU clock, so a busy machine slows both alike; who goes first alternates.
double threadCpuMs() {
    // Only differences between two readings matter. Time spent by other threads or waiting for the
    // processor is not counted. 2 s and 500000000 ns give 2500 ms.
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void BM_Interleaved(benchmark::State& state) {
    writeBenchFile();
    double ours = 0, theirs = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            // With oursFirst true, turn 0 gives true and turn 1 false; with it false, the two
            // swap. Either way each loader runs once per iteration, and the same flag picks the
            // sum its time goes to.
            const bool oursNow = (turn == 0) == oursFirst;
            const double start = threadCpuMs();
            if (oursNow) loadOnce();
            else loadOnceWithTinyObj();
            (oursNow ? ours : theirs) += threadCpuMs() - start;
        }
        // Swapping the order shares out whatever the first load leaves behind for the second, such
        // as a warm cache.
        oursFirst = !oursFirst;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / n;
    state.counters["tinyobj_ms"] = theirs / n;
    // Times are divided the other way round from the throughputs in Finalize, so above 1 means
    // ours is faster in both: 30 ms against 90 ms gives 3.
    state.counters["ratio"] = ours > 0 ? theirs / ours : 0;
}
// Five repetitions give five rows in the closing table, which shows how much the ratio varies.
BENCHMARK(BM_Interleaved)->Unit(benchmark::kMillisecond)->MinTime(3.0)->Repetitions(5);

// Prints the two throughputs side by side and their ratio after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end() && run.run_type == Run::RT_Iteration)
                rates_[run.benchmark_name()] = it->second.value / 1e6;
            // Only BM_Interleaved sets this counter, and it sets ours_ms and tinyobj_ms along with
            // it, so the at() lookups below find their entries. It reports no bytes, so it adds
            // nothing to rates_.
            auto ratio = run.counters.find("ratio");
            if (ratio != run.counters.end() && run.run_type == Run::RT_Iteration) {
                char line[96];
                std::snprintf(line, sizeof line, "%8.1f ms %8.1f ms %6.2f", run.counters.at("ours_ms").value,
                              run.counters.at("tinyobj_ms").value, ratio->second.value);
                turns_.push_back(line);
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // The keys must match the registered names, MinTime suffix included. If a filter drops
        // either benchmark, the ratio is left out and the remaining rate still prints.
        auto ours = rates_.find("BM_LoadModel/min_time:2.000"), theirs = rates_.find("BM_LoadTinyObj/min_time:2.000");
        std::printf("file %.1f MB\n", fileBytes / 1e6);
        for (auto& [name, rate] : rates_) std::printf("%-32s %8.1f MB/s\n", name.c_str(), rate);
        if (ours != rates_.end() && theirs != rates_.end() && theirs->second > 0)
            std::printf("ours / tinyobjloader = %.2f\n", ours->second / theirs->second);
        if (!turns_.empty()) std::printf("in turn, CPU per load:\n     ours  tinyobjloader  ratio\n");
        for (const std::string& line : turns_) std::printf("%s\n", line.c_str());
    }

private:
    // Keyed by name, so a repeated benchmark keeps its last rate, while turns_ keeps a row for
    // each repetition in the order reported.
    std::map<std::string, double> rates_;
    std::vector<std::string> turns_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::remove(kPath);
    return 0;
}
