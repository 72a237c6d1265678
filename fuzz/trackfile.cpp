// Any bytes as the track file: loadTrack must read them without touching
// memory outside the tables, and either take a whole track or leave the old
// one. A taken track loads its scenery and style meshes by the names it holds
// (three small styles are on disk); the editor's node regeneration and the
// collision step then run on it.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "app/frameclock.h"
#include "fuzz/fuzz_scratch.h"
#include "race/enter.h"
#include "ship/ship.h"
#include "track/track.h"

// The harness flies a ship of its own.
static ShipState shipState;
static ProbeSet shipProbes = freshProbes();

namespace {
uint32_t listCounter = 0;
uint32_t countingListName() { return ++listCounter; }

// One node step of road with a wall, and its material library.
const char* const kStyleObj =
    "mtllib seg.mtl\no road\nv -50 0 0\nv 50 0 0\nv 50 10 0\nv -50 10 0\nv 50 0 20\nv 50 10 20\n"
    "vn 0 0 1\nusemtl road\nf 1//1 2//1 3//1 4//1\nf 2//1 5//1 6//1 3//1\n";
const char* const kStyleMtl = "newmtl road\nKd 0.4 0.6 0.8\nd 1\nNs 512\n";

// The tables grow with every new model name; start over now and then.
void startOver() {
    freeAllModels();
    initTrackTables(countingListName);
}
}  // namespace

void fuzzSetUp() {
    if (mkdir("data", 0700) != 0 || mkdir("data/tracks", 0700) != 0) std::abort();
    writeScratchFile("data/tracks/seg.mtl", kStyleMtl);
    for (const char* style : {"seg1", "seg2", "seg3"})
        for (const char* suffix : {".obj", "clip.obj", "clip_temp.obj"})
            writeScratchFile(std::string("data/tracks/") + style + suffix, kStyleObj);
    allocateProbes(shipProbes);
    startOver();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (modelTable.models.size() > 64) startOver();
    const std::string before = trackFileText();
    writeScratchFile("data/tracks/0.trk", std::string(reinterpret_cast<const char*>(data), size));
    const bool loaded = loadTrack();
    if (!loaded) {
        check(trackFileText() == before);  // a refused file changed the tables
        return 0;
    }
    check(segmentCount == 32 && nodeCount == 512 && trackInfo.startNode >= 0 && trackInfo.startNode < 512);
    for (int n = 0; n < 512; ++n) check(trackNodes[n].styleIndex >= 0 && trackNodes[n].styleIndex < static_cast<int>(segmentStyles.size()));

    // The track's own nodes first, as the race uses them, then regenerated.
    for (int pass = 0; pass < 2; ++pass) {
        shipState = ShipState();
        shipState.position = trackNodes[trackInfo.startNode].position;
        shipState.currentNode = trackInfo.startNode;
        shipState.speed = 0.01f;
        shipState.trackAlignment = 1.0f;
        frameClock = FrameClock();
        frameClock.timeFactor = 1.0;
        setUpProbes(shipProbes, raceShipModel());
        placeProbeRays(shipProbes, shipState);
        collideWithTrack(shipState, shipProbes, currentTrack(), frameClock.timeFactor);
        for (int p = 0; p < shipProbes.count; ++p) check(!std::isnan(shipProbes.probe[p].hitHeight));
        buildTrackNodes();
    }
    return 0;
}
