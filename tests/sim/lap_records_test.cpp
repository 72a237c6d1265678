// Lap records and the ghost's lap: records.dat read and written, a bad file
// set aside, the best five kept per track, laps weighed as they are flown,
// and a lap flown, saved and played back at the poses it was flown at.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/console.h"
#include "app/platform_fake.h"
#include "session/ghost.h"
#include "session/lap.h"
#include "session/laprecords.h"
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

class RecordsOnDisk : public ::testing::Test {
protected:
    void SetUp() override { fakeReset(); }
    ScratchDir dir_;
};

TEST_F(RecordsOnDisk, MissingFileIsAnEmptyStartWithoutALine) {
    const int lines = reportedLineCount();
    EXPECT_TRUE(readRecordsFile().tracks.empty());
    EXPECT_EQ(reportedLineCount(), lines);
}

TEST_F(RecordsOnDisk, BadFilesAreSetAsideNeverOverEachOtherAndSayOneLineEach) {
    ScratchDir::write("records.dat", "first bad");
    int lines = reportedLineCount();
    EXPECT_TRUE(readRecordsFile().tracks.empty());
    EXPECT_EQ(reportedLineCount(), lines + 1);
    EXPECT_EQ(lastReportedLine(), "records.dat: not a records file; set aside as records.dat.bad, new records start");
    EXPECT_EQ(fileBytes("records.dat"), "<none>");
    EXPECT_EQ(fileBytes("records.dat.bad"), "first bad");

    ScratchDir::write("records.dat", "SKRECORD\x01");
    lines = reportedLineCount();
    EXPECT_TRUE(readRecordsFile().tracks.empty());
    EXPECT_EQ(reportedLineCount(), lines + 1);
    EXPECT_EQ(lastReportedLine(), "records.dat: cut short; set aside as records.dat.bad2, new records start");
    EXPECT_EQ(fileBytes("records.dat.bad"), "first bad");
    EXPECT_EQ(fileBytes("records.dat.bad2"), "SKRECORD\x01");

    // A new file starts and reads back.
    ASSERT_TRUE(writeRecordsFile(sampleRecords()));
    EXPECT_EQ(readRecordsFile().tracks.size(), 2u);
}

TEST_F(RecordsOnDisk, AWriteThatFailsKeepsTheOldFileAndSaysSo) {
    ASSERT_TRUE(writeRecordsFile(sampleRecords()));
    const std::string before = fileBytes("records.dat");
    ASSERT_EQ(mkdir("records.dat.tmp", 0755), 0);
    const int lines = reportedLineCount();
    EXPECT_FALSE(writeRecordsFile(RecordsFile()));
    EXPECT_EQ(reportedLineCount(), lines + 1);
    EXPECT_EQ(lastReportedLine(), "records.dat: could not be written; this race's records are lost");
    EXPECT_EQ(fileBytes("records.dat"), before);
}

TEST(RecordsKeeping, TheFiveBestStayInOrderAndOnlyANewBestBringsItsPoses) {
    RecordsFile r;
    const std::vector<GhostPose> posesOf40 = {pose(0, 0, 0, 0), pose(40000, 1, 0, 300)};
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
        EXPECT_EQ(addRecordLap(r, 5, {s.time, s.pilot, 20260101}, poses), s.place) << s.pilot;
    }
    ASSERT_EQ(r.tracks.size(), 1u);
    std::string order;
    for (const RecordLap& lap : r.tracks[0].laps) order += lap.pilot;
    EXPECT_EQ(order, "GBDAC");
    ASSERT_EQ(r.tracks[0].ghost.size(), 2u);
    EXPECT_EQ(r.tracks[0].ghost.back().lapTime, 40000);

    // Another track's laps stand apart.
    EXPECT_EQ(addRecordLap(r, 6, {90000, "Z", 20260101}, posesOf40), 0);
    EXPECT_EQ(findTrackRecords(r, 5)->laps.front().pilot, "G");
    EXPECT_EQ(findTrackRecords(r, 6)->laps.front().pilot, "Z");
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
    beginRaceRecords(race, RecordsFile(), 0, true, "OLVEK", 20260101);
    EXPECT_FALSE(race.keep);
    // Nor one under a name the file could not hold.
    beginRaceRecords(race, RecordsFile(), a, true, "olvek!", 20260101);
    EXPECT_FALSE(race.keep);
    beginRaceRecords(race, RecordsFile(), a, true, "OLVEK", 20260101);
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
    beginRaceRecords(race_, RecordsFile(), 42, true, "OLVEK", 20261216);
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
    beginRaceRecords(race_, RecordsFile(), 42, true, "OLVEK", 20261216);
    fly(50, true, 100);
    fly(1, false, 100);  // one step from another source spoils this lap
    fly(50, true, 100);
    EXPECT_TRUE(race_.standing.laps.empty());
    fly(100, true, 100);  // the next lap is the player's own again
    EXPECT_EQ(race_.standing.laps.size(), 1u);

    LapSteps::SetUp();
    step_ = 0;
    lapStartStep_ = 0;
    beginRaceRecords(race_, RecordsFile(), 42, false, "OLVEK", 20261216);
    fly(301, true, 100);
    EXPECT_TRUE(race_.standing.laps.empty());
    EXPECT_TRUE(race_.newLaps.empty());
}

TEST_F(LapSteps, AFasterLapIsANewRecordAndItsPosesBecomeTheGhost) {
    RecordsFile file;
    addRecordLap(file, 42, {1500, "ZED", 20250101}, {pose(0, 9, 0, 0), pose(1500, 9, 0, 299)});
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
    beginRaceRecords(race_, RecordsFile(), 42, true, "OLVEK", 20261216);
    fly(1 + 100, true, 100);
    // Meanwhile another race wrote a slower lap on the same track and one elsewhere.
    RecordsFile other;
    addRecordLap(other, 42, {2500, "MARA", 20261215}, {});
    addRecordLap(other, 43, {9000, "MARA", 20261215}, {});
    ASSERT_TRUE(writeRecordsFile(other));
    finishRaceRecords(race_);
    const RecordsFile after = readRecordsFile();
    ASSERT_EQ(after.tracks.size(), 2u);
    const TrackRecords* t = findTrackRecords(after, 42);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->laps.size(), 2u);
    EXPECT_EQ(t->laps[0].pilot, "OLVEK");
    EXPECT_EQ(t->laps[1].pilot, "MARA");
    EXPECT_EQ(t->ghost.size(), 101u);
    // Nothing more to write: a second end leaves the file alone.
    std::remove("records.dat");
    finishRaceRecords(race_);
    EXPECT_EQ(fileBytes("records.dat"), "<none>");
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
    beginRaceRecords(raceRecords, RecordsFile(), trackFileKey(kTrackFilePath), true, "TESTER", 20261216);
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
    const RecordsFile file = readRecordsFile();
    const TrackRecords* t = findTrackRecords(file, raceRecords.trackKey);
    ASSERT_NE(t, nullptr);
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
    beginRaceRecords(raceRecords, RecordsFile(), trackFileKey(kTrackFilePath), true, "TESTER", 20261216);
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
