// Loading a large OBJ in our dialect: our two-pass loader against
// tinyobjloader's single pass over the same file.
#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <cstdio>
#include <map>
#include <string>

#include "model/model.h"

namespace {

// Each benchmark has writeBenchFile fill this path before its timed loop, both loaders then parse
// it, and main removes it after the last run.
const char* const kPath = "/tmp/skarn-bench-objload.obj";
constexpr int kVertices = 200000;
constexpr int kQuads = 200000;
constexpr int kTexCoords = 100000;
constexpr int kNormals = 100000;

// Zero until the file is completely written, then its size: both the flag that stops a second
// write and the byte count behind the MB/s figures.
size_t fileBytes = 0;

// 200k vertices, 200k quads in 50 objects, with texture coordinates and normals.
void writeBenchFile() {
    if (fileBytes) return;
    FILE* f = std::fopen(kPath, "wb");
    if (!f) std::abort();
    uint32_t seed = 12345;
    auto next = [&seed] {
        // The product wraps modulo 2^32. The shift drops the low bits, the least random ones in a
        // generator of this kind, and leaves 24.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    // The remainder, 0 to 199999, turns signed before the subtraction, as an unsigned one would
    // wrap below zero. The range is -100.000 to 99.999.
    auto coordinate = [&next] { return (static_cast<int>(next() % 200000) - 100000) / 1000.0; };
    std::fprintf(f, "# bench model\n");
    for (int i = 0; i < kVertices; ++i) std::fprintf(f, "v %.4f %.4f %.4f\n", coordinate(), coordinate(), coordinate());
    for (int i = 0; i < kTexCoords; ++i) std::fprintf(f, "vt %.4f %.4f\n", next() % 10000 / 10000.0, next() % 10000 / 10000.0);
    for (int i = 0; i < kNormals; ++i) std::fprintf(f, "vn %.4f %.4f %.4f\n", coordinate() / 100, coordinate() / 100, coordinate() / 100);
    for (int i = 0; i < kQuads; ++i) {
        // 200000 / 50 is 4000, so quad 0 opens part0, quad 4000 part1, and quad 196000 part49.
        if (i % (kQuads / 50) == 0) std::fprintf(f, "o part%d\nusemtl steel\n", i / (kQuads / 50));
        std::fprintf(f, "f");
        for (int k = 0; k < 4; ++k)
            std::fprintf(f, " %u/%u/%u", next() % kVertices + 1, next() % kTexCoords + 1, next() % kNormals + 1);
        std::fprintf(f, "\n");
    }
    fileBytes = static_cast<size_t>(std::ftell(f));
    std::fclose(f);
}

void BM_LoadModel(benchmark::State& state) {
    writeBenchFile();
    for (auto _ : state) {
        int m = loadModel(kPath);
        benchmark::DoNotOptimize(modelTable.models[static_cast<size_t>(m)].vertices.data());
        // Freed within the iteration, so models don't pile up. The release is timed, as is that of
        // tinyobjloader's containers, which are destroyed inside its own loop.
        freeAllModels();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fileBytes));
}
BENCHMARK(BM_LoadModel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LoadTinyObj(benchmark::State& state) {
    writeBenchFile();
    for (auto _ : state) {
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warn, err;
        // The last argument turns triangulation off, so the quads stay faces of four corners.
        bool ok = tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, kPath, "/tmp/", false);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(attrib.vertices.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fileBytes));
}
BENCHMARK(BM_LoadTinyObj)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints the two throughputs side by side and their ratio after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto it = run.counters.find("bytes_per_second");
            // Repeated runs also bring aggregate rows such as the mean; only real iterations may
            // set a rate.
            if (it != run.counters.end() && run.run_type == Run::RT_Iteration)
                rates_[run.benchmark_name()] = it->second.value / 1e6;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // MinTime(2.0) puts the suffix into the registered names, so a change there must be made
        // here too, or the ratio line vanishes.
        auto ours = rates_.find("BM_LoadModel/min_time:2.000"), theirs = rates_.find("BM_LoadTinyObj/min_time:2.000");
        std::printf("file %.1f MB\n", fileBytes / 1e6);
        for (auto& [name, rate] : rates_) std::printf("%-32s %8.1f MB/s\n", name.c_str(), rate);
        if (ours != rates_.end() && theirs != rates_.end() && theirs->second > 0)
            std::printf("ours / tinyobjloader = %.2f\n", ours->second / theirs->second);
    }

private:
    std::map<std::string, double> rates_;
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
