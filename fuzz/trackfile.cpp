// Any bytes as the track file: loadTrack must read them without touching
// memory outside the tables, and either take a whole track or leave the old one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "app/paths.h"
#include "track/track.h"

namespace {
uint32_t listCounter = 0;
uint32_t countingListName() { return ++listCounter; }

void prepareOnce() {
    static bool done = false;
    if (done) return;
    char pattern[] = "/tmp/skarn-fuzz-track-XXXXXX";
    if (!mkdtemp(pattern) || chdir(pattern) != 0) std::abort();
    if (std::system("mkdir -p data/tracks") != 0) std::abort();
    initTrackTables(countingListName);
    done = true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepareOnce();
    const std::string before = trackFileText();
    if (!writeGameFileAtomically(kTrackFilePath, std::string(reinterpret_cast<const char*>(data), size))) return 0;
    const bool loaded = loadTrack();
    if (!loaded && trackFileText() != before) std::abort();  // a refused file changed the tables
    if (loaded && (segmentCount != 32 || nodeCount != 512 || trackInfo.startNode < 0 || trackInfo.startNode >= 512))
        std::abort();
    for (int n = 0; n < 512; ++n)
        if (trackNodes[n].styleIndex < 0 || trackNodes[n].styleIndex >= styleCount) {
            if (loaded) std::abort();
        }
    return 0;
}
