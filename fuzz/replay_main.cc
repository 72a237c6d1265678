// Plain-program driver for the fuzz harnesses: feeds each file named on the
// command line (or each file in a named folder) to LLVMFuzzerTestOneInput
// once. Built with -fsanitize=fuzzer instead, libFuzzer provides its own main
// and this file is left out.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
bool readInput(const std::string& path, std::vector<uint8_t>& data) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) data.insert(data.end(), chunk, chunk + n);
    std::fclose(f);
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    // Makes the paths absolute and enters the harness's scratch folder.
    LLVMFuzzerInitialize(&argc, &argv);
    int failures = 0;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.size() > 1 && arg[0] == '-') continue;  // libFuzzer flags mean nothing here
        struct stat info;
        if (stat(arg.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            std::vector<std::string> inFolder;
            if (DIR* dir = opendir(arg.c_str())) {
                while (dirent* entry = readdir(dir))
                    if (entry->d_name[0] != '.') inFolder.push_back(arg + "/" + entry->d_name);
                closedir(dir);
            }
            std::sort(inFolder.begin(), inFolder.end());
            files.insert(files.end(), inFolder.begin(), inFolder.end());
        } else {
            files.push_back(arg);
        }
    }
    for (const std::string& path : files) {
        std::vector<uint8_t> data;
        if (!readInput(path, data)) {
            std::fprintf(stderr, "cannot open %s\n", path.c_str());
            ++failures;
            continue;
        }
        LLVMFuzzerTestOneInput(data.data(), data.size());
        std::printf("ran %zu bytes of %s\n", data.size(), path.c_str());
    }
    return failures ? 1 : 0;
}
