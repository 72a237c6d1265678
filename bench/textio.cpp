// Throughput of the shared text item reader, the base of every loader.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "app/textio.h"

namespace {

// Measures how fast TextReader works through a file of about 12 MB, once turning every item into a
// double and once taking it as text, so the difference shows the cost of number parsing. Both
// benchmarks share the file at this path, and it is written before the timed loop starts.
const char* kPath = "/tmp/skarn-bench-numbers.txt";

size_t makeNumberFile() {
    static size_t size = 0;
    // A nonzero size marks the file as written, so the second benchmark in the same process reuses
    // it.
    if (size) return size;
    FILE* f = std::fopen(kPath, "wb");
    // About 12 MB of singles and integers, one item per line and some comma rows.
    for (int i = 0; i < 1200000; ++i) {
        char line[64];
        // For i = 4 the line holds the single item 4; for i = 1 it holds two, 0.001234 and
        // -3.5e-05.
        int n = (i % 4 == 0) ? std::snprintf(line, sizeof line, " %d\r\n", i)
                             : std::snprintf(line, sizeof line, "% .7g,% .7g\r\n", i * 0.001234, -i * 3.5e-5);
        std::fwrite(line, 1, static_cast<size_t>(n), f);
        size += static_cast<size_t>(n);
    }
    std::fclose(f);
    return size;
}

void BM_ReadNumberItems(benchmark::State& state) {
    const size_t bytes = makeNumberFile();
    for (auto _ : state) {
        TextReader reader(kPath);
        double sum = 0;
        while (!reader.atEnd()) sum += reader.readDouble();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReadNumberItems)->Unit(benchmark::kMillisecond);

void BM_ReadTextItems(benchmark::State& state) {
    const size_t bytes = makeNumberFile();
    for (auto _ : state) {
        TextReader reader(kPath);
        size_t total = 0;
        while (!reader.atEnd()) total += reader.readText().size();
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReadTextItems)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
