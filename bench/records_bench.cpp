// A track change in the menu with 100 tracks' records on disk: it hashes the
// chosen track's file and reads that track's records file alone. Beside it,
// the records file read on its own, and what one file of every track cost
// each change before (the same records as one file, read and parsed whole).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/config.h"
#include "app/paths.h"
#include "menu/choices.h"
#include "session/recordsfile.h"
#include "track/track.h"

namespace {

constexpr int kTracks = 100;
// A 60 s lap at 50 poses a second: the ghost a played track has.
constexpr int kPoses = 3000;

std::string fileText(const std::string& path) {
    std::string bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    char block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0) bytes.append(block, got);
    std::fclose(f);
    return bytes;
}

TrackRecords fullRecords(uint64_t key) {
    TrackRecords t;
    t.key = key;
    for (int i = 0; i < kRecordLaps; ++i) t.laps.push_back({60000 + 250 * i, "PILOT " + std::to_string(i), 20261216});
    for (int i = 0; i < kPoses; ++i) {
        GhostPose p;
        p.lapTime = i * 20;
        p.position = {i * 0.1f, 1.0f, -i * 0.2f};
        p.heading = static_cast<float>(i % 360);
        p.progress = i * 512 / kPoses;
        t.ghost.push_back(p);
    }
    return t;
}

// A scratch game folder: 100 track files (the generated track, each made
// its own by a last line) and a full records file for each; the same
// records also as one old-style file.
class GameFolder {
public:
    GameFolder() {
        char pattern[] = "/tmp/skarn-bench-records-XXXXXX";
        path_ = mkdtemp(pattern);
        char cwd[4096];
        old_ = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
        if (chdir(path_.c_str()) != 0) std::abort();
        std::string track = fileText(std::string(GAME_DIR) + "/data/tracks/0.trk");
        if (track.empty()) track.assign(100000, '7');  // about the generated track's size
        mkdir("data", 0755);
        mkdir("data/tracks", 0755);
        RecordsFile all;
        for (int n = 0; n < kTracks; ++n) {
            const std::string bytes = track + std::to_string(n) + "\r\n";
            FILE* f = std::fopen(("data/tracks/" + std::to_string(n) + ".trk").c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
            all.tracks.push_back(fullRecords(trackKey(bytes)));
            writeTrackRecords(all.tracks.back());
        }
        oldFile_ = recordsFileBytes(all);
        FILE* f = std::fopen("old-records.dat", "wb");
        std::fwrite(oldFile_.data(), 1, oldFile_.size(), f);
        std::fclose(f);
        configVars.option[kOptionGhost] = 1;
        loadPlayerChoices();
    }
    ~GameFolder() {
        if (chdir(old_.c_str()) != 0) std::abort();
        if (std::system(("rm -rf '" + path_ + "'").c_str()) != 0) std::perror("rm");
    }
    size_t oldFileSize() const { return oldFile_.size(); }

private:
    std::string path_, old_, oldFile_;
};

GameFolder& folder() {
    static GameFolder f;
    return f;
}

// The menu's own call, a new track each time so nothing is cached.
void BM_TrackChangeInTheMenu(benchmark::State& state) {
    folder();
    int track = 0;
    for (auto _ : state) {
        track = (track + 37) % kTracks;
        const RecordLap* record = menuTrackRecord(track);
        if (!record) state.SkipWithError("no record read");
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(BM_TrackChangeInTheMenu)->Unit(benchmark::kMicrosecond);

// One track's records file alone, without the track file's hash.
void BM_OneTracksRecordsFile(benchmark::State& state) {
    folder();
    const uint64_t key = trackFileKey(trackFilePath(42));
    for (auto _ : state) {
        const TrackRecordsRead read = readTrackRecords(key);
        if (read.state != RecordsRead::kFound) state.SkipWithError("not read");
        benchmark::DoNotOptimize(read.records.ghost.data());
    }
}
BENCHMARK(BM_OneTracksRecordsFile)->Unit(benchmark::kMicrosecond);

// The same records as one file of every track, as each change read them before.
void BM_AllTracksInOneFile(benchmark::State& state) {
    const size_t bytes = folder().oldFileSize();
    for (auto _ : state) {
        RecordsFile all;
        std::string problem;
        if (!parseRecordsFile(fileText("old-records.dat"), all, problem)) state.SkipWithError(problem.c_str());
        benchmark::DoNotOptimize(all.tracks.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_AllTracksInOneFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
