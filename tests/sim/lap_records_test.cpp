// Lap records and the ghost's lap: a track's records file read and written,
// a bad file set aside and one that will not open left alone, the old
// records.dat split, records only with option 11, the best five kept per
// track, laps weighed as they are flown, and a lap flown, saved and played
// back at the poses it was flown at.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/console.h"
#include "app/platform_fake.h"
#include "app/config.h"
#include "session/ghost.h"
#include "session/lap.h"
#include "menu/choices.h"
#include "session/racerecords.h"
#include "session/steady.h"
#include "tests/game_records.h"
#include "tests/sim/flight_setup.h"
#include "tests/sim/scratch_dir.h"

namespace {

std::string fileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return "<none>";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

GhostPose pose(int32_t t, float x, float heading, int32_t progress) {
    GhostPose p;
    p.lapTime = t;
    p.position = {x, 2.0f * x, -x};
    p.pitch = 1.5f;
    p.heading = heading;
    p.roll = -3.0f;
    p.progress = progress;
    return p;
}

// Two tracks: one with three laps and a ghost of four poses, one with a lap
// and no poses.
RecordsFile sampleRecords() {
    RecordsFile r;
    TrackRecords a;
    a.key = 0x0123456789abcdefull;
    a.laps = {{41000, "OLVEK", 20261216}, {41000, "ZED 9", 20261215}, {45250, "MARA", 20250101}};
    a.ghost = {pose(0, 0, 10, 0), pose(20, 1, 20, 1), pose(40, 2, 30, 2), pose(41000, 3, 40, 300)};
    TrackRecords b;
    b.key = 7;
    b.laps = {{99999, "A", 20200229}};
    r.tracks = {a, b};
    return r;
}

bool samePose(const GhostPose& a, const GhostPose& b) {
    return a.lapTime == b.lapTime && a.position.x == b.position.x && a.position.y == b.position.y &&
           a.position.z == b.position.z && a.pitch == b.pitch && a.heading == b.heading && a.roll == b.roll &&
           a.progress == b.progress;
}

TEST(RecordsFileFormat, WrittenBytesReadBackAsTheyWere) {
    const RecordsFile r = sampleRecords();
    const std::string bytes = recordsFileBytes(r);
    // 8 + 4 + 4 header; track a: 8 + 1 + 3 laps (4 + 4 + 1 + name) + 4 + 4 poses of 32.
    const size_t lapsA = (9 + 5) + (9 + 5) + (9 + 4);
    const size_t trackA = 8 + 1 + lapsA + 4 + 4 * 32;
    const size_t trackB = 8 + 1 + (9 + 1) + 4;
    EXPECT_EQ(bytes.size(), 16 + trackA + trackB);
    EXPECT_EQ(bytes.substr(0, 8), "SKRECORD");

    RecordsFile back;
    std::string problem;
    ASSERT_TRUE(parseRecordsFile(bytes, back, problem)) << problem;
    ASSERT_EQ(back.tracks.size(), 2u);
    for (size_t t = 0; t < 2; ++t) {
        const TrackRecords &x = r.tracks[t], &y = back.tracks[t];
        EXPECT_EQ(x.key, y.key);
        ASSERT_EQ(x.laps.size(), y.laps.size());
        for (size_t i = 0; i < x.laps.size(); ++i) {
            EXPECT_EQ(x.laps[i].time, y.laps[i].time);
            EXPECT_EQ(x.laps[i].pilot, y.laps[i].pilot);
            EXPECT_EQ(x.laps[i].date, y.laps[i].date);
        }
        ASSERT_EQ(x.ghost.size(), y.ghost.size());
        for (size_t i = 0; i < x.ghost.size(); ++i) EXPECT_TRUE(samePose(x.ghost[i], y.ghost[i])) << i;
    }
}

// Each case spoils the good bytes one way; the reader must refuse them and say why.
TEST(RecordsFileFormat, SpoiledBytesAreRefusedWithTheReason) {
    const std::string good = recordsFileBytes(sampleRecords());
    // Offsets in the good file: header 16; track a's key at 16, lap count at 24,
    // first lap's time at 25, its date at 29, its name's length at 33, name at 34.
    const size_t firstPose = 16 + 8 + 1 + 14 + 14 + 13 + 4;
    struct Case {
        const char* name;
        std::string bytes;
        const char* problem;
    };
    auto with = [&](size_t at, const std::string& put) {
        std::string b = good;
        b.replace(at, put.size(), put);
        return b;
    };
    float nan = std::nanf("");
    std::string nanBytes(4, '\0');
    std::memcpy(&nanBytes[0], &nan, 4);
    const Case cases[] = {
        {"empty", "", "not a records file"},
        {"another file", "player\n0\n", "not a records file"},
        {"header only", good.substr(0, 10), "cut short"},
        {"a later version", with(8, std::string("\x02\0\0\0", 4)), "version 2 is not known"},
        {"cut in the poses", good.substr(0, good.size() - 40), "cut short in track 1"},
        {"a byte too many", good + "x", "has bytes after its last track"},
        {"no laps", with(24, std::string(1, '\0')), "track 1 holds 0 laps, not 1 to 5"},
        {"six laps", with(24, "\x06"), "track 1 holds 6 laps, not 1 to 5"},
        {"a lap of no time", with(25, std::string(4, '\0')), "track 1 has a lap time out of range"},
        {"a lowercase pilot", with(34, "olvek"), "track 1 has a pilot's name that is not usable"},
        {"laps out of order", with(25, std::string("\xff\xff\0\0", 4)), "track 1's laps are out of order"},
        {"a pose that is not a number", with(firstPose + 4, nanBytes), "track 1 has a ghost pose that is not a number"},
        {"poses going back in time", with(firstPose + 32, std::string("\x50\0\0\0", 4)),
         "track 1 has a ghost pose out of order"},
        {"a track twice", [&] {
             RecordsFile r = sampleRecords();
             r.tracks[1].key = r.tracks[0].key;
             return recordsFileBytes(r);
         }(),
         "track 2 is there twice"},
    };
    for (const Case& c : cases) {
        RecordsFile out = sampleRecords();
        std::string problem;
        EXPECT_FALSE(parseRecordsFile(c.bytes, out, problem)) << c.name;
        EXPECT_EQ(problem, c.problem) << c.name;
        EXPECT_TRUE(out.tracks.empty()) << c.name;
    }
}

// A track's own file is the old file's bytes with a count of one, and it is
// taken only as that track's.
TEST(RecordsFileFormat, ATracksFileHoldsThatTrackAlone) {
    const RecordsFile r = sampleRecords();
    // "SKRECORD", version 1, one track; key 7; one lap: 99999 ms, 2020-02-29, "A"; no poses.
    const std::string expected = std::string("SKRECORD\x01\0\0\0\x01\0\0\0", 16) + std::string("\x07\0\0\0\0\0\0\0", 8) +
                                 "\x01" + std::string("\x9f\x86\x01\0", 4) + std::string("\x25\x3b\x34\x01", 4) +
                                 "\x01" "A" + std::string(4, '\0');
    EXPECT_EQ(trackRecordsBytes(r.tracks[1]), expected);
    TrackRecords back;
    std::string problem;
    ASSERT_TRUE(parseTrackRecords(expected, 7, back, problem)) << problem;
    ASSERT_EQ(back.laps.size(), 1u);
    EXPECT_EQ(back.laps[0].pilot, "A");
    EXPECT_EQ(back.laps[0].date, 20200229);

    struct Case {
        const char* name;
        std::string bytes;
        uint64_t key;
        const char* problem;
    };
    const Case cases[] = {
        {"two tracks", recordsFileBytes(r), 7, "holds 2 tracks, not 1"},
        {"no track", recordsFileBytes(RecordsFile()), 7, "holds 0 tracks, not 1"},
        {"another track's file", expected, 8, "holds another track's records"},
        {"cut short", expected.substr(0, 30), 7, "cut short in track 1"},
    };
    for (const Case& c : cases) {
        TrackRecords out = r.tracks[0];
        EXPECT_FALSE(parseTrackRecords(c.bytes, c.key, out, problem)) << c.name;
        EXPECT_EQ(problem, c.problem) << c.name;
        EXPECT_TRUE(out.laps.empty() && out.ghost.empty()) << c.name;
    }
    EXPECT_EQ(trackRecordsPath(0x0123456789abcdefull), "records\\0123456789abcdef.rec");
    EXPECT_EQ(trackRecordsPath(42), "records\\000000000000002a.rec");
}

// What is in a folder, names and kinds, links with their targets, files
// with their bytes: the same text means nothing was written or renamed.
std::string treeOf(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (!d) return "";
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) {
        const std::string path = dir + "/" + name;
        struct stat info;
        if (lstat(path.c_str(), &info) != 0) continue;
        text += path;
        if (S_ISLNK(info.st_mode)) {
            char target[4096];
            const ssize_t n = readlink(path.c_str(), target, sizeof target);
            text += " -> " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0) + "\n";
        } else if (S_ISDIR(info.st_mode)) {
            text += "/\n" + treeOf(path);
        } else if (S_ISFIFO(info.st_mode)) {
            text += " (fifo)\n";
        } else {
            text += ": " + fileBytes(path) + "\n";
        }
    }
    return text;
}

constexpr uint64_t kKey = 42;
const char* const kRecPath = "records/000000000000002a.rec";
const std::string kRecGamePath = "records\\000000000000002a.rec";

class RecordsOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        fakeReset();
        oldRecordsSplitFailed = false;
    }
    void TearDown() override { oldRecordsSplitFailed = false; }
    ScratchDir dir_;
};

TEST_F(RecordsOnDisk, MissingFileIsAnEmptyStartWithoutALine) {
    const int lines = reportedLineCount();
    const TrackRecordsRead read = readTrackRecords(kKey);
    EXPECT_EQ(read.state, RecordsRead::kNone);
    EXPECT_EQ(read.records.key, kKey);
    EXPECT_TRUE(read.records.laps.empty());
    EXPECT_EQ(reportedLineCount(), lines);
    EXPECT_EQ(treeOf("."), "") << "reading makes nothing";
}

TEST_F(RecordsOnDisk, BadFilesAreSetAsideNeverOverEachOtherAndSayOneLineEach) {
    ASSERT_EQ(mkdir("records", 0755), 0);
    ScratchDir::write(kRecPath, "first bad");
    int lines = reportedLineCount();
    EXPECT_EQ(readTrackRecords(kKey).state, RecordsRead::kSetAside);
    EXPECT_EQ(reportedLineCount(), lines + 1);
    EXPECT_EQ(lastReportedLine(), kRecGamePath + ": not a records file; set aside as " + kRecGamePath +
                                      ".bad, new records start");
    EXPECT_EQ(fileBytes(kRecPath), "<none>");
    EXPECT_EQ(fileBytes(kRecPath + std::string(".bad")), "first bad");

    ScratchDir::write(kRecPath, "SKRECORD\x01");
    lines = reportedLineCount();
    EXPECT_EQ(readTrackRecords(kKey).state, RecordsRead::kSetAside);
    EXPECT_EQ(reportedLineCount(), lines + 1);
    EXPECT_EQ(lastReportedLine(), kRecGamePath + ": cut short; set aside as " + kRecGamePath + ".bad2, new records start");
    EXPECT_EQ(fileBytes(kRecPath + std::string(".bad")), "first bad");
    EXPECT_EQ(fileBytes(kRecPath + std::string(".bad2")), "SKRECORD\x01");

    // Another track's file under this track's name.
    ScratchDir::write(kRecPath, trackRecordsBytes(sampleRecords().tracks[1]));
    EXPECT_EQ(readTrackRecords(kKey).state, RecordsRead::kSetAside);
    EXPECT_EQ(lastReportedLine(), kRecGamePath + ": holds another track's records; set aside as " + kRecGamePath +
                                      ".bad3, new records start");

    // A new file starts and reads back.
    TrackRecords mine = sampleRecords().tracks[0];
    mine.key = kKey;
    ASSERT_TRUE(writeTrackRecords(mine));
    const TrackRecordsRead read = readTrackRecords(kKey);
    EXPECT_EQ(read.state, RecordsRead::kFound);
    EXPECT_EQ(read.records.laps.size(), 3u);
    EXPECT_EQ(read.records.ghost.size(), 4u);
}

TEST_F(RecordsOnDisk, AWriteThatFailsKeepsTheOldFileAndSaysSo) {
    TrackRecords mine = sampleRecords().tracks[0];
    mine.key = kKey;
    ASSERT_TRUE(writeTrackRecords(mine));
    const std::string before = fileBytes(kRecPath);
    ASSERT_EQ(mkdir((kRecPath + std::string(".tmp")).c_str(), 0755), 0);
    const int lines = reportedLineCount();
    EXPECT_FALSE(writeTrackRecords(TrackRecords{kKey, {}, {}}));
    EXPECT_EQ(reportedLineCount(), lines + 1);
    EXPECT_EQ(lastReportedLine(), kRecGamePath + ": could not be written; this race's records are lost");
    EXPECT_EQ(fileBytes(kRecPath), before);
}

// The old single file goes into one file per track, joined to what a
// track's own file holds already (a lap both hold kept once), and is
// removed once every track's file is written.
TEST_F(RecordsOnDisk, TheOldFileIsSplitIntoOneFilePerTrackThenRemoved) {
    const RecordsFile old = sampleRecords();
    ScratchDir::write("records.dat", recordsFileBytes(old));
    TrackRecords mine;
    mine.key = old.tracks[0].key;
    mine.laps = {{40000, "NEW", 20270101}, {45250, "MARA", 20250101}};
    mine.ghost = {pose(0, 5, 0, 0), pose(40000, 6, 0, 300)};
    ASSERT_TRUE(writeTrackRecords(mine));
    const int lines = reportedLineCount();

    const TrackRecordsRead b = readTrackRecords(7);
    EXPECT_EQ(reportedLineCount(), lines);
    ASSERT_EQ(b.state, RecordsRead::kFound);
    ASSERT_EQ(b.records.laps.size(), 1u);
    EXPECT_EQ(b.records.laps[0].time, 99999);
    EXPECT_EQ(fileBytes("records.dat"), "<none>");

    const TrackRecordsRead a = readTrackRecords(old.tracks[0].key);
    ASSERT_EQ(a.state, RecordsRead::kFound);
    std::string order;
    for (const RecordLap& lap : a.records.laps) order += lap.pilot + ",";
    EXPECT_EQ(order, "NEW,OLVEK,ZED 9,MARA,");
    ASSERT_EQ(a.records.ghost.size(), 2u);  // the new best's poses, not the old file's
    EXPECT_EQ(a.records.ghost.back().lapTime, 40000);
    EXPECT_EQ(treeOf("records"),
              "records/0000000000000007.rec: " + trackRecordsBytes(b.records) + "\n" +
                  "records/0123456789abcdef.rec: " + trackRecordsBytes(a.records) + "\n");
}

// A track's file that cannot be written stops the split after the ones
// before it: the old file stays, with every lap it holds, and says so once.
TEST_F(RecordsOnDisk, AnOldFileStaysWhenOneTracksWriteFails) {
    const RecordsFile old = sampleRecords();
    ASSERT_EQ(old.tracks.size(), 2u);
    const std::string bytes = recordsFileBytes(old);
    ScratchDir::write("records.dat", bytes);
    ASSERT_EQ(mkdir("records", 0755), 0);
    // The last track's temporary file cannot be made: its write fails, the read before it does not.
    const std::string last = trackRecordsPath(old.tracks.back().key);
    const std::string blocked = "records/" + last.substr(last.find('\\') + 1) + ".tmp";
    ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((blocked + "/keep").c_str(), 0755), 0);
    const int lines = reportedLineCount();
    readTrackRecords(old.tracks.front().key);
    EXPECT_EQ(reportedLineCount(), lines + 1);
    EXPECT_EQ(lastReportedLine(), "records.dat: not split, " + last + " could not be written; kept until it can be");
    EXPECT_EQ(fileBytes("records.dat"), bytes) << "the old file went with a track's records unwritten";

    // Once it can be written, the next start finishes the split, no lap twice.
    ASSERT_EQ(rmdir((blocked + "/keep").c_str()), 0);
    ASSERT_EQ(rmdir(blocked.c_str()), 0);
    oldRecordsSplitFailed = false;
    EXPECT_EQ(readTrackRecords(old.tracks.back().key).records.laps.size(), old.tracks.back().laps.size());
    EXPECT_EQ(readTrackRecords(old.tracks.front().key).records.laps.size(), old.tracks.front().laps.size());
    EXPECT_EQ(fileBytes("records.dat"), "<none>");
}

// A track's file in the way stops the split before anything is written:
// the old file stays as it was, is not tried again this run, and splits at
// a later start once the way is clear. A bad old file is set aside.
TEST_F(RecordsOnDisk, AnOldFileThatCannotBeSplitIsKeptUntilItCanBe) {
    const RecordsFile old = sampleRecords();
    const std::string bytes = recordsFileBytes(old);
    ScratchDir::write("records.dat", bytes);
    ASSERT_EQ(mkdir("records", 0755), 0);
    ASSERT_EQ(mkdir("records/0123456789abcdef.rec", 0755), 0);
    int lines = reportedLineCount();
    EXPECT_EQ(readTrackRecords(7).state, RecordsRead::kNone);
    EXPECT_EQ(reportedLineCount(), lines + 1);
    EXPECT_EQ(lastReportedLine(), "records.dat: not split, records\\0123456789abcdef.rec is in the way; kept until it can be");
    EXPECT_EQ(fileBytes("records.dat"), bytes);
    EXPECT_EQ(treeOf("records"), "records/0123456789abcdef.rec/\n") << "no track's file was written";

    lines = reportedLineCount();
    readTrackRecords(7);
    EXPECT_EQ(reportedLineCount(), lines) << "tried once a run";

    // The next start, the way clear.
    ASSERT_EQ(rmdir("records/0123456789abcdef.rec"), 0);
    oldRecordsSplitFailed = false;
    EXPECT_EQ(readTrackRecords(7).state, RecordsRead::kFound);
    EXPECT_EQ(fileBytes("records.dat"), "<none>");
    const TrackRecordsRead a = readTrackRecords(old.tracks[0].key);
    EXPECT_EQ(a.state, RecordsRead::kFound);
    EXPECT_EQ(a.records.laps.size(), 3u);
    EXPECT_EQ(a.records.ghost.size(), 4u);

    // A split that stopped after some files is run again without doubling their laps.
    ScratchDir::write("records.dat", bytes);
    readTrackRecords(7);
    EXPECT_EQ(readTrackRecords(old.tracks[0].key).records.laps.size(), 3u);
    EXPECT_EQ(readTrackRecords(7).records.laps.size(), 1u);

    ScratchDir::write("records.dat", "first bad");
    lines = reportedLineCount();
    readTrackRecords(7);
    EXPECT_EQ(reportedLineCount(), lines + 1);
    EXPECT_EQ(lastReportedLine(), "records.dat: not a records file; set aside as records.dat.bad, new records start");
    EXPECT_EQ(fileBytes("records.dat.bad"), "first bad");
}

TEST(RecordsKeeping, TheFiveBestStayInOrderAndOnlyANewBestBringsItsPoses) {
    TrackRecords r;
    r.key = 5;
    struct Step {
        int32_t time;
        const char* pilot;
        int place;
    };
    // Times in the order flown, and the place each must take.
    const Step steps[] = {{50000, "A", 0}, {48000, "B", 0}, {52000, "C", 2}, {48000, "D", 1},
                          {60000, "E", 4}, {70000, "F", -1}, {40000, "G", 0}, {61000, "H", -1}};
    for (const Step& s : steps) {
        const std::vector<GhostPose> poses = {pose(0, 0, 0, 0), pose(s.time, 1, 0, 300)};
        EXPECT_EQ(addRecordLap(r, {s.time, s.pilot, 20260101}, poses), s.place) << s.pilot;
    }
    std::string order;
    for (const RecordLap& lap : r.laps) order += lap.pilot;
    EXPECT_EQ(order, "GBDAC");
    ASSERT_EQ(r.ghost.size(), 2u);
    EXPECT_EQ(r.ghost.back().lapTime, 40000);
}

TEST(RecordsKeeping, AnEditedTrackHasAKeyOfItsOwn) {
    ScratchDir dir;
    ScratchDir::write("a.trk", "32\r\n512\r\n0\r\n1.5\r\n");
    ScratchDir::write("b.trk", "32\r\n512\r\n0\r\n1.6\r\n");
    const uint64_t a = trackFileKey("a.trk"), b = trackFileKey("b.trk");
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, trackKey("32\r\n512\r\n0\r\n1.5\r\n"));
    EXPECT_EQ(trackFileKey("missing.trk"), 0u);
    // A race on a track that cannot be read keeps nothing.
    RaceRecords race;
    beginRaceRecords(race, TrackRecordsRead(), 0, true, "OLVEK", 20260101);
    EXPECT_FALSE(race.keep);
    // Nor one under a name the file could not hold.
    beginRaceRecords(race, TrackRecordsRead(), a, true, "olvek!", 20260101);
    EXPECT_FALSE(race.keep);
    beginRaceRecords(race, TrackRecordsRead(), a, true, "OLVEK", 20260101);
    EXPECT_TRUE(race.keep);
}

TEST(GhostPlayback, PosesBetweenTheRecordedOnesAreMixedAndTheLapEnds) {
    const std::vector<GhostPose> ghost = {pose(0, 0, 350, 0), pose(20, 1, 10, 1), pose(40, 3, 30, 1),
                                          pose(60, 4, 40, 2)};
    GhostPose p;
    ASSERT_TRUE(ghostPoseAt(ghost, 20, p));
    EXPECT_TRUE(samePose(p, ghost[1]));
    ASSERT_TRUE(ghostPoseAt(ghost, 30, p));
    EXPECT_FLOAT_EQ(p.position.x, 2.0f);
    EXPECT_FLOAT_EQ(p.position.y, 4.0f);
    EXPECT_FLOAT_EQ(p.heading, 20.0f);
    // Across north: 350 to 10 passes 0, not 180.
    ASSERT_TRUE(ghostPoseAt(ghost, 10, p));
    EXPECT_NEAR(std::fmod(p.heading + 360.0f, 360.0f), 0.0f, 1e-4);
    ASSERT_TRUE(ghostPoseAt(ghost, 60, p));
    EXPECT_TRUE(samePose(p, ghost[3]));
    EXPECT_FALSE(ghostPoseAt(ghost, 61, p));
    EXPECT_FALSE(ghostPoseAt({}, 0, p));
}

TEST(GhostPlayback, TheGapIsTheLapTimeLessTheRecordsTimeAtTheSameProgress) {
    const std::vector<GhostPose> ghost = {pose(0, 0, 0, 0), pose(20, 0, 0, 1), pose(40, 0, 0, 1),
                                          pose(60, 0, 0, 2), pose(80, 0, 0, 5)};
    struct Case {
        int32_t progress, lapTime, gap;
    };
    // The record reached 1 at 20, 2 at 60 and 3 (and 5) at 80.
    const Case cases[] = {{0, 15, 15}, {1, 10, -10}, {2, 75, 15}, {3, 80, 0}, {5, 70, -10}};
    for (const Case& c : cases) {
        int32_t gap = 12345;
        ASSERT_TRUE(recordGap(ghost, c.progress, c.lapTime, gap)) << c.progress;
        EXPECT_EQ(gap, c.gap) << c.progress;
    }
    int32_t gap = 0;
    EXPECT_FALSE(recordGap(ghost, 6, 100, gap));
    EXPECT_EQ(formatGap(-520), "-00.00.52");
    EXPECT_EQ(formatGap(61230), "+01.01.23");
}

// The lap timer and the ship as a race would leave them after each step:
// steps of 20 ms, the ship moving one unit a step, a lap every lapSteps steps.
class LapSteps : public ::testing::Test {
protected:
    void SetUp() override {
        race_ = RaceRecords();
        timer_ = LapTimer();
    }
    // Runs `steps` steps; human says who flew them.
    void fly(int steps, bool human, int lapSteps) {
        for (int i = 0; i < steps; ++i) {
            const int32_t now = step_ * 20;
            const int32_t raceStart = step_ == 0 ? 1 : 0;
            if (raceStart) timer_.lapStartTick = now;
            if (step_ > 0 && step_ - lapStartStep_ == lapSteps) {
                timer_.lapTimes[timer_.lapCount] = now - timer_.lapStartTick;
                timer_.lapCount += 1;
                timer_.lapStartTick = now;
                lapStartStep_ = step_;
            }
            timer_.visitedCount = (step_ - lapStartStep_) * 3;
            ship_.position = {static_cast<float>(step_), 0.5f, -static_cast<float>(step_)};
            ship_.heading = static_cast<float>(step_ % 360);
            const LapStepResult r = noteLapStep(race_, timer_, ship_, now, raceStart, human);
            if (r.newRecord) newRecords_ += 1;
            ++step_;
        }
    }
    RaceRecords race_;
    LapTimer timer_;
    ShipState ship_;
    int step_ = 0;
    int lapStartStep_ = 0;
    int newRecords_ = 0;
};

TEST_F(LapSteps, AKeptRaceRecordsItsLapsAndTheBestLapsPoses) {
    beginRaceRecords(race_, TrackRecordsRead(), 42, true, "OLVEK", 20261216);
    fly(1 + 2 * 100, true, 100);  // two laps of 2000 ms
    ASSERT_EQ(race_.standing.laps.size(), 2u);
    EXPECT_EQ(race_.standing.laps[0].time, 2000);
    EXPECT_EQ(race_.standing.laps[0].pilot, "OLVEK");
    EXPECT_EQ(race_.newLaps.size(), 2u);
    EXPECT_EQ(newRecords_, 1) << "the second lap only ties the first";
    EXPECT_FALSE(race_.newRecord);
    // The first lap's poses: from the start (step 0) to its crossing (step 100).
    const std::vector<GhostPose>& g = race_.standing.ghost;
    ASSERT_EQ(g.size(), 101u);
    for (int k = 0; k <= 100; ++k) {
        EXPECT_EQ(g[static_cast<size_t>(k)].lapTime, 20 * k);
        EXPECT_EQ(g[static_cast<size_t>(k)].position.x, static_cast<float>(k));
    }
}

TEST_F(LapSteps, ALapNotFlownByThePlayerOrInARaceNotKeptIsNoRecord) {
    beginRaceRecords(race_, TrackRecordsRead(), 42, true, "OLVEK", 20261216);
    fly(50, true, 100);
    fly(1, false, 100);  // one step from another source spoils this lap
    fly(50, true, 100);
    EXPECT_TRUE(race_.standing.laps.empty());
    fly(100, true, 100);  // the next lap is the player's own again
    EXPECT_EQ(race_.standing.laps.size(), 1u);

    LapSteps::SetUp();
    step_ = 0;
    lapStartStep_ = 0;
    beginRaceRecords(race_, TrackRecordsRead(), 42, false, "OLVEK", 20261216);
    fly(301, true, 100);
    EXPECT_TRUE(race_.standing.laps.empty());
    EXPECT_TRUE(race_.newLaps.empty());
}

TEST_F(LapSteps, AFasterLapIsANewRecordAndItsPosesBecomeTheGhost) {
    TrackRecordsRead file;
    file.state = RecordsRead::kFound;
    file.records.key = 42;
    addRecordLap(file.records, {1500, "ZED", 20250101}, {pose(0, 9, 0, 0), pose(1500, 9, 0, 299)});
    beginRaceRecords(race_, file, 42, true, "OLVEK", 20261216);
    fly(1 + 100, true, 100);  // 2000 ms: second place
    EXPECT_EQ(newRecords_, 0);
    EXPECT_EQ(race_.standing.laps[0].pilot, "ZED");
    EXPECT_EQ(race_.standing.ghost.size(), 2u);
    fly(70, true, 70);  // a lap of 1400 ms (steps 100 to 170)
    EXPECT_EQ(newRecords_, 1);
    EXPECT_TRUE(race_.newRecord);
    EXPECT_EQ(race_.newRecordAt, 170 * 20);
    EXPECT_EQ(race_.standing.laps[0].time, 1400);
    ASSERT_EQ(race_.standing.ghost.size(), 71u);
    EXPECT_EQ(race_.standing.ghost.front().position.x, 100.0f);
    EXPECT_EQ(race_.standing.ghost.back().position.x, 170.0f);
}

TEST_F(LapSteps, TheRaceEndMergesItsLapsIntoTheFileAsItIsNow) {
    ScratchDir dir;
    beginRaceRecords(race_, TrackRecordsRead(), 42, true, "OLVEK", 20261216);
    fly(1 + 100, true, 100);
    // Meanwhile another race wrote a slower lap on the same track and one elsewhere.
    ASSERT_TRUE(writeTrackRecords(TrackRecords{42, {{2500, "MARA", 20261215}}, {}}));
    ASSERT_TRUE(writeTrackRecords(TrackRecords{43, {{9000, "MARA", 20261215}}, {}}));
    const std::string elsewhere = fileBytes("records/000000000000002b.rec");
    finishRaceRecords(race_);
    const TrackRecordsRead after = readTrackRecords(42);
    ASSERT_EQ(after.state, RecordsRead::kFound);
    const TrackRecords* t = &after.records;
    ASSERT_EQ(t->laps.size(), 2u);
    EXPECT_EQ(t->laps[0].pilot, "OLVEK");
    EXPECT_EQ(t->laps[1].pilot, "MARA");
    EXPECT_EQ(t->ghost.size(), 101u);
    EXPECT_EQ(fileBytes("records/000000000000002b.rec"), elsewhere);
    // Nothing more to write: a second end leaves the file alone.
    std::remove(kRecPath);
    finishRaceRecords(race_);
    EXPECT_EQ(fileBytes(kRecPath), "<none>");
}

// Something at the track's records path that will not open (a link that
// loops, a folder, a FIFO, a plain file where the records folder goes) says
// so once and stays as it was: the race keeps no records, so its end cannot
// write over it. Only nothing there is a start.
TEST_F(LapSteps, ARecordsFileThatWillNotOpenIsLeftAloneAndTheRaceKeepsNone) {
    const ConfigVars saved = configVars;
    configVars.option[kOptionGhost] = 1;
    struct Case {
        const char* what;
        void (*make)();
        const char* line;
    };
    const Case cases[] = {
        {"a link to itself",
         [] {
             mkdir("records", 0755);
             if (symlink("000000000000002a.rec", kRecPath) != 0) std::abort();
         },
         "records\\000000000000002a.rec: cannot be opened; left as it is, the records of this run are not kept"},
        {"a folder",
         [] {
             mkdir("records", 0755);
             mkdir(kRecPath, 0755);
         },
         "records\\000000000000002a.rec: not a regular file; left as it is, the records of this run are not kept"},
        {"a FIFO",
         [] {
             mkdir("records", 0755);
             if (mkfifo(kRecPath, 0644) != 0) std::abort();
         },
         "records\\000000000000002a.rec: not a regular file; left as it is, the records of this run are not kept"},
        {"a file where the folder goes", [] { ScratchDir::write("records", "not a folder"); },
         "records\\000000000000002a.rec: cannot be opened; left as it is, the records of this run are not kept"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        c.make();
        const std::string before = treeOf(".");
        SetUp();
        step_ = lapStartStep_ = newRecords_ = 0;
        const int lines = reportedLineCount();
        const TrackRecordsRead read = readRaceRecords(kKey);
        EXPECT_EQ(read.state, RecordsRead::kUnreadable) << c.what;
        EXPECT_EQ(lastReportedLine(), c.line) << c.what;
        beginRaceRecords(race_, read, kKey, true, "OLVEK", 20261216);
        EXPECT_FALSE(race_.keep) << c.what;
        fly(1 + 2 * 100, true, 100);
        finishRaceRecords(race_);
        EXPECT_EQ(reportedLineCount(), lines + 1) << c.what;
        EXPECT_EQ(treeOf("."), before) << c.what;
    }
    configVars = saved;
}

// Records follow option 11: off, as without configVars.dat, no records file
// is read, split, set aside or written, by the race or the menu.
TEST_F(LapSteps, WithOption11OffNoRecordsFileIsWrittenOrRenamed) {
    const ConfigVars saved = configVars;
    configVars = defaultConfig();
    ASSERT_FALSE(optionOn(kOptionGhost)) << "without configVars.dat the option is off";
    ScratchDir dir;
    fakeReset();
    oldRecordsSplitFailed = false;
    ScratchDir::write("records.dat", recordsFileBytes(sampleRecords()));  // would be split
    ASSERT_EQ(mkdir("records", 0755), 0);
    ScratchDir::write(kRecPath, "bad");  // would be set aside
    ASSERT_EQ(mkdir("data", 0755), 0);
    ASSERT_EQ(mkdir("data/tracks", 0755), 0);
    ScratchDir::write("data/tracks/0.trk", "a track\r\n");
    const std::string before = treeOf(".");
    const int lines = reportedLineCount();

    const TrackRecordsRead read = readRaceRecords(kKey);
    EXPECT_EQ(read.state, RecordsRead::kOff);
    beginRaceRecords(race_, read, kKey, true, "OLVEK", 20261216);
    EXPECT_FALSE(race_.keep);
    fly(1 + 2 * 100, true, 100);
    EXPECT_TRUE(race_.standing.laps.empty());
    finishRaceRecords(race_);
    loadPlayerChoices();
    EXPECT_EQ(menuTrackRecord(0), nullptr);
    EXPECT_EQ(treeOf("."), before);
    EXPECT_EQ(reportedLineCount(), lines);

    // On, the same reading splits the old file and sets the bad one aside.
    configVars.option[kOptionGhost] = 1;
    EXPECT_EQ(readRaceRecords(kKey).state, RecordsRead::kSetAside);
    EXPECT_NE(treeOf("."), before);
    configVars = saved;
    oldRecordsSplitFailed = false;
}

// The player's keys pressed by the autopilot through the keyboard, so the
// laps count as the player's; records switched on for this race only.
struct RecordedFrame {
    int32_t lapTime;
    int32_t lapCount;
    ShipState ship;
};
std::vector<RecordedFrame>* framesSeen = nullptr;
int lapsWanted = 2;
int32_t clockAtLastPoll = 0;
int32_t lapsAtLastPoll = 0;

// At each poll the ship is as the last frame's step left it, settled. With
// steady speed that step ran up to the lap clock's now; frame by frame it
// ran at the last poll's clock.
void keyboardPilot(int pollCount) {
    const int32_t lapClock = raceClockNow(gameRace) - lapTimer.lapStartTick;
    if (pollCount > 1) {
        if (steadyGameSpeed())
            framesSeen->push_back({lapClock, lapTimer.lapCount, shipState});
        else
            framesSeen->push_back({clockAtLastPoll, lapsAtLastPoll, shipState});
    }
    clockAtLastPoll = lapClock;
    lapsAtLastPoll = lapTimer.lapCount;
    std::vector<uint8_t> keys(kKeyStateSize, 0);
    gameRace.autopilot.drive(keys.data(), shipState, currentTrack(), steadyGameSpeed() ? 1.0 : frameClock.timeFactor);
    for (int code = 0; code < kKeyStateSize; ++code) fakeSetKey(code, keys[static_cast<size_t>(code)] != 0);
    if (lapTimer.lapCount >= lapsWanted) fakeSetKey(kKeyEscape, true);
}

class RecordedFlight : public ::testing::TestWithParam<int> {};

TEST_P(RecordedFlight, ASavedLapPlaysBackAtThePosesItWasFlownAt) {
    char cwd[4096];
    const std::string previousDir = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
    ASSERT_EQ(flight::enterRaceWithoutWindow(GAME_DIR), "") << "build the gamedata target first";
    const bool steady = GetParam() == 1;
    configVars.option[kOptionSteadyGameSpeed] = steady ? 1 : 0;
    configVars.option[kOptionGhost] = 1;
    beginRaceRecords(raceRecords, TrackRecordsRead(), trackFileKey(kTrackFilePath), true, "TESTER", 20261216);
    std::vector<RecordedFrame> frames;
    framesSeen = &frames;
    fakeOnPoll(keyboardPilot);
    raceLoop();
    fakeOnPoll(nullptr);
    framesSeen = nullptr;
    for (int code = 0; code < kKeyStateSize; ++code) fakeSetKey(code, false);
    ASSERT_EQ(chdir(previousDir.c_str()), 0);

    ASSERT_GE(lapTimer.lapCount, 2);
    ASSERT_FALSE(raceRecords.standing.laps.empty());
    EXPECT_EQ(raceRecords.standing.laps[0].time, std::min(lapTimer.lapTimes[0], lapTimer.lapTimes[1]));

    // Saved, read back and played: at every frame of the best lap the ghost
    // stands where the ship stood at that lap time.
    ScratchDir dir;
    finishRaceRecords(raceRecords);
    const TrackRecordsRead file = readTrackRecords(raceRecords.trackKey);
    ASSERT_EQ(file.state, RecordsRead::kFound);
    const TrackRecords* t = &file.records;
    ASSERT_EQ(t->laps.size(), 2u);
    const int bestLap = lapTimer.lapTimes[1] < lapTimer.lapTimes[0] ? 1 : 0;
    RaceRecords played;
    played.standing = *t;
    int checked = 0;
    for (const RecordedFrame& f : frames) {
        if (f.lapCount != bestLap) continue;
        GhostPose p;
        ASSERT_TRUE(currentGhostPose(played, f.lapTime, p)) << f.lapTime;
        EXPECT_EQ(p.position.x, f.ship.position.x) << f.lapTime;
        EXPECT_EQ(p.position.y, f.ship.position.y) << f.lapTime;
        EXPECT_EQ(p.position.z, f.ship.position.z) << f.lapTime;
        EXPECT_EQ(p.heading, f.ship.heading) << f.lapTime;
        EXPECT_EQ(p.pitch, f.ship.pitch) << f.lapTime;
        EXPECT_EQ(p.roll, f.ship.roll) << f.lapTime;
        ++checked;
    }
    EXPECT_GT(checked, 500);
    // With steady speed one pose a game step: 50 a second.
    if (steady) {
        EXPECT_EQ(static_cast<int32_t>(t->ghost.size()), t->laps[0].time / kStepMs + 1);
    }
    // Option 11 at 0: no ghost.
    configVars.option[kOptionGhost] = 0;
    GhostPose p;
    EXPECT_FALSE(currentGhostPose(played, 1000, p));
}

INSTANTIATE_TEST_SUITE_P(SteadySpeed, RecordedFlight, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param ? "On" : "Off");
                         });

}  // namespace

namespace {

// What the HUD's record rows say: nothing without a record; the record and
// the gap with one; "new record" for three seconds after a lap beat it.
TEST(RecordHud, RowsSayTheRecordAndTheGapOrTheNews) {
    RaceRecords race;
    EXPECT_EQ(recordHudText(race, 1000, 10, 5000).recordTime, "");
    race.standing.laps = {{41230, "OLVEK", 20261216}};
    race.standing.ghost = {pose(0, 0, 0, 0), pose(1000, 0, 0, 10), pose(41230, 0, 0, 300)};
    RecordHudText t = recordHudText(race, 1520, 10, 5000);
    EXPECT_EQ(t.recordTime, "00.41.23");
    EXPECT_EQ(t.recordPilot, "OLVEK");
    EXPECT_EQ(t.second, "+00.00.52");
    race.newRecord = true;
    race.newRecordAt = 4000;
    EXPECT_EQ(recordHudText(race, 1520, 10, 4000 + kNewRecordShowMs - 1).second, "new record");
    EXPECT_EQ(recordHudText(race, 1520, 10, 4000 + kNewRecordShowMs).second, "+00.00.52");
    // A record without poses has no gap to give.
    race.newRecord = false;
    race.standing.ghost.clear();
    EXPECT_EQ(recordHudText(race, 1520, 10, 5000).second, "");
}

}  // namespace

namespace {

void escapeAfterALap(int) {
    if (lapTimer.lapCount >= 1) fakeSetKey(kKeyEscape, true);
}

// The demo flies through the control key source: its laps never become
// records, even in a race that keeps them.
TEST(AutopilotLaps, KeysFromTheControlKeySourceSetNoRecord) {
    char cwd[4096];
    const std::string previousDir = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
    ASSERT_EQ(flight::enterRaceWithoutWindow(GAME_DIR), "") << "build the gamedata target first";
    beginRaceRecords(raceRecords, TrackRecordsRead(), trackFileKey(kTrackFilePath), true, "TESTER", 20261216);
    gameRace.racers[0].human = false;  // the autopilot flies
    fakeOnPoll(escapeAfterALap);
    raceLoop();
    fakeOnPoll(nullptr);
    setControlKeySource(nullptr);
    fakeSetKey(kKeyEscape, false);
    ASSERT_EQ(chdir(previousDir.c_str()), 0);
    EXPECT_GE(lapTimer.lapCount, 1);
    EXPECT_TRUE(raceRecords.standing.laps.empty());
    EXPECT_TRUE(raceRecords.newLaps.empty());
}

}  // namespace
