// Plain-program driver for the fuzz harnesses: feeds each file named on the
// command line to LLVMFuzzerTestOneInput once. Built with -fsanitize=fuzzer
// instead, libFuzzer provides its own main and this file is left out.
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    // Every file is read first: a harness may change the working directory.
    int failures = 0;
    std::vector<std::vector<uint8_t>> inputs;
    for (int i = 1; i < argc; ++i) {
        FILE* f = std::fopen(argv[i], "rb");
        if (!f) {
            std::fprintf(stderr, "cannot open %s\n", argv[i]);
            ++failures;
            continue;
        }
        std::vector<uint8_t> data;
        uint8_t chunk[65536];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) data.insert(data.end(), chunk, chunk + n);
        std::fclose(f);
        inputs.push_back(std::move(data));
    }
    for (const std::vector<uint8_t>& data : inputs) {
        LLVMFuzzerTestOneInput(data.data(), data.size());
        std::printf("ran %zu bytes\n", data.size());
    }
    return failures ? 1 : 0;
}
