// The acceptance flight: the default track and ship from the game directory,
// flown by the game's autopilot through the real race loop on the fake
// platform, at the time factors a steady frame and a software renderer give.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/sim/flight_setup.h"
#include "race/loop.h"

namespace {

struct LapRecord {
    int frames = 0;
    int pushFrames = 0;
};

// The time factor of each frame: fixed, or changing from frame to frame.
using TimeFactorOfFrame = double (*)(int frame);

struct FlightLog {
    TimeFactorOfFrame timeFactorOf = nullptr;
    int lapsWanted = 3;
    int frameLimit = 20000;  // at long frames drag holds the ship to a fraction of its speed
    int frames = 0;
    int worstNodeGap = 0;
    int framesWithoutFloor = 0;
    int framesWithNaN = 0;
    double lowestAboveFloor = 1e9;
    double highestAboveFloor = -1e9;
    int pushFrames = 0;
    int pushesSeen = 0;
    LapRecord currentLap;
    std::vector<LapRecord> laps;
    std::string firstProblem;
};
FlightLog* flightLog = nullptr;

bool finite(const Vec3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool shipStateFinite() {
    const ShipState& s = shipState;
    const ChaseCamera& c = gameRace.camera;
    const float singles[] = {s.pitch,          s.heading,       s.roll,          c.pitch,
                             c.heading,        c.roll,          s.thrust1,       s.thrust2,
                             s.brake,          s.steerLeft,     s.steerRight,    s.halfSteerLeft,
                             s.halfSteerRight, s.thrustFraction, s.trackAlignment, s.enginePower,
                             s.speed,          s.hoverHeight,   c.offsetY,       c.offsetZ,
                             s.rollLag,        raceAssets.hudOpacity};
    for (float value : singles)
        if (!std::isfinite(value)) return false;
    return finite(s.position) && finite(s.velocity) && finite(c.position);
}

int nearestNodeOverAll() {
    int best = 0;
    double bestDistance = 1e30;
    for (int n = 0; n < kNodeSlots; ++n) {
        const Vec3f& q = trackNodes[n].position;
        const double dx = q.x - shipState.position.x, dy = q.y - shipState.position.y,
                     dz = q.z - shipState.position.z;
        const double d = dx * dx + dy * dy + dz * dz;
        if (d < bestDistance) {
            bestDistance = d;
            best = n;
        }
    }
    return best;
}

// Height of the road floor straight under the ship, from the collision meshes
// of the steps around it (upward-facing faces only); false over no floor.
// Bent quads are not flat, so they are measured as two triangles each, which
// leaves no crack along the seams between steps.
bool floorUnderShip(double& height) {
    const Vec3f& p = shipState.position;
    const Vec3f top{p.x, p.y + 0.05f, p.z}, bottom{p.x, p.y - 0.05f, p.z};
    bool found = false;
    auto tryTriangle = [&](const Vec3f& a, const Vec3f& b, const Vec3f& c) {
        ClipPolygon triangle;
        triangle.cornerCount = 3;
        triangle.corner[0] = a;
        triangle.corner[1] = b;
        triangle.corner[2] = c;
        const Vec3f normal = faceNormal(a, b, c);
        if (!(normal.y > 0.7f)) return;
        const float h = rayPolygonHeight(triangle, top, bottom);
        if (h == kNoHit) return;
        if (!found || h > height) height = h;
        found = true;
    };
    for (int k = -3; k <= 3; ++k) {
        const int n = flight::wrapNode(shipState.currentNode + k);
        fitClipMesh(currentTrack(), n);
        const SegmentStyle& style = segmentStyles[static_cast<size_t>(trackNodes[n].styleIndex)];
        const Model& mesh = modelTable.models[static_cast<size_t>(style.clipScratchModel)];
        for (const ModelObject& object : mesh.objects) {
            for (const Face& face : object.faces) {
                Vec3f c[4];
                for (int i = 0; i < face.cornerCount; ++i) c[i] = mesh.vertices[static_cast<size_t>(face.vertexIndex[i])];
                tryTriangle(c[0], c[1], c[2]);
                if (face.cornerCount == 4) tryTriangle(c[0], c[2], c[3]);
            }
        }
    }
    return found;
}

// Climbing, the hover step's easing lets the ship trail the rising floor by a
// little; this much below it is that lag, not a fall through.
constexpr double kClimbLag = 0.002;

void noteProblem(FlightLog& log, const std::string& what) {
    if (log.firstProblem.empty()) log.firstProblem = "frame " + std::to_string(log.frames) + ": " + what;
}

// Looks at the state a finished frame left behind.
void checkFrame(FlightLog& log) {
    log.frames += 1;
    log.currentLap.frames += 1;
    if (!shipStateFinite()) {
        log.framesWithNaN += 1;
        noteProblem(log, "not-a-number in the ship state");
        return;
    }
    const int global = nearestNodeOverAll();
    int gap = std::abs(global - shipState.currentNode);
    gap = std::min(gap, 512 - gap);
    if (gap > log.worstNodeGap) log.worstNodeGap = gap;
    if (gap > 3) noteProblem(log, "tracking node " + std::to_string(shipState.currentNode) + ", nearest is " +
                                      std::to_string(global));

    double floor = 0.0;
    if (floorUnderShip(floor)) {
        const double above = shipState.position.y - floor;
        log.lowestAboveFloor = std::min(log.lowestAboveFloor, above);
        log.highestAboveFloor = std::max(log.highestAboveFloor, above);
        if (above < -kClimbLag || above > 0.01) noteProblem(log, "height above the floor " + std::to_string(above));
    } else {
        log.framesWithoutFloor += 1;
        noteProblem(log, "no floor under the ship at node " + std::to_string(shipState.currentNode));
    }

    if (gameRace.racers[0].wallPushes != log.pushesSeen) {
        log.pushesSeen = gameRace.racers[0].wallPushes;
        log.pushFrames += 1;
        log.currentLap.pushFrames += 1;
    }
    // SKARN_FLIGHT_TRACE in the environment prints every frame, for tuning the pilot.
    if (std::getenv("SKARN_FLIGHT_TRACE"))
        std::printf("%5d node %3d pos %.4f %.4f %.4f head %.2f err %.2f v %.5f allowed %.5f above %.5f push %d\n",
                    log.frames, shipState.currentNode, shipState.position.x, shipState.position.y,
                    shipState.position.z, shipState.heading,
                    gameRace.autopilot.headingError(shipState, currentTrack(), shipState.currentNode - gameRace.autopilot.lookAhead), shipState.speed,
                    gameRace.autopilot.allowedSpeed(shipState, currentTrack(), frameClock.timeFactor), shipState.position.y - floor, gameRace.racers[0].wallPushes);
    if (lapTimer.lapCount > static_cast<int>(log.laps.size())) {
        log.laps.push_back(log.currentLap);
        log.currentLap = LapRecord();
    }
}

// Called at every event poll, that is once at the start of every race frame,
// before the keys are read: the autopilot's keys come in through the control
// key source, Escape from the (fake) keyboard.
void onPoll(int pollCount) {
    FlightLog& log = *flightLog;
    if (pollCount > 1) checkFrame(log);
    fakeConsoleText().clear();
    // The frame clock as a renderer of this pace would leave it; the fake
    // clock's ticks follow, so lap times read in game time.
    const double tf = log.timeFactorOf(log.frames);
    frameClock.timeFactor = tf;
    fakeAdvanceTicks(static_cast<uint32_t>(std::lround(std::max(tf - 1.0, 0.0) * 20.0)));
    if (lapTimer.lapCount >= log.lapsWanted || log.frames >= log.frameLimit) {
        setControlKeySource(nullptr);
        fakeSetKey(kKeyEscape, true);
    }
}

// Flies the race that is set up until the laps are done or the frames run out,
// then prints the laps.
FlightLog fly(const std::string& title, TimeFactorOfFrame timeFactorOf) {
    FlightLog log;
    log.timeFactorOf = timeFactorOf;
    flightLog = &log;
    gameRace.racers[0].wallPushes = 0;
    gameRace.racers[0].human = false;  // the autopilot flies
    fakeOnPoll(onPoll);
    raceLoop();
    fakeOnPoll(nullptr);
    setControlKeySource(nullptr);
    checkFrame(log);  // the last pass ran to its end
    flightLog = nullptr;
    fakeSetKey(kKeyEscape, false);

    std::printf("%s: %d frames, %d laps\n", title.c_str(), log.frames, lapTimer.lapCount);
    for (int i = 0; i < lapTimer.lapCount && i < kLapSlots; ++i) {
        const LapRecord lap = i < static_cast<int>(log.laps.size()) ? log.laps[static_cast<size_t>(i)] : LapRecord();
            std::printf("  lap %d: %d frames (%s), wall pushes in %d frames\n", i + 1, lap.frames,
                    formatLapTime(lapTimer.lapTimes[i]).c_str(), lap.pushFrames);
    }
    std::printf("  height above the floor %.5f to %.5f, node gap at most %d\n", log.lowestAboveFloor,
                log.highestAboveFloor, log.worstNodeGap);
    return log;
}

void expectCleanLaps(const FlightLog& log) {
    EXPECT_GE(lapTimer.lapCount, 3) << "after " << log.frames << " frames";
    for (int i = 0; i < lapTimer.lapCount && i < kLapSlots; ++i) EXPECT_GT(lapTimer.lapTimes[i], 0);
    EXPECT_EQ(log.firstProblem, "");
    EXPECT_EQ(log.framesWithNaN, 0);
    EXPECT_LE(log.worstNodeGap, 3);
    EXPECT_EQ(log.framesWithoutFloor, 0);
    EXPECT_GE(log.lowestAboveFloor, -kClimbLag);
    EXPECT_LE(log.highestAboveFloor, 0.01);
    // A well-driven lap keeps off the walls nearly all the time.
    for (size_t i = 0; i < log.laps.size(); ++i)
        EXPECT_LE(log.laps[i].pushFrames * 50, log.laps[i].frames) << "lap " << i + 1;  // at most 2 %
}

class Flight : public ::testing::TestWithParam<double> {
protected:
    void SetUp() override {
        char cwd[4096];
        previousDir_ = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
    }
    void TearDown() override { ASSERT_EQ(chdir(previousDir_.c_str()), 0); }

private:
    std::string previousDir_;
};

// Fixed time factors: 1 is a steady 20 ms frame; 2.5 to 4.5 are the 11 to 19
// frames a second of a software renderer, where the ship moves per frame;
// 6 to 15 a busy machine's 3 to 8. Drag takes 0.04 x timeFactor of the speed
// each frame, so the ship slows as frames grow and stands still from 25 on.
double fixedTimeFactor = 1.0;
double fixedFactor(int) { return fixedTimeFactor; }

// A frame rate that wanders between 11 and 19 frames a second, with a hitch now
// and then, as the frame clock's average of a busy software renderer does.
double wanderingFactor(int frame) {
    const double base = 3.5 + std::sin(frame * 0.013) + 0.4 * std::sin(frame * 0.31);
    return frame % 97 == 0 ? base + 1.0 : base;
}

std::string caseName(const ::testing::TestParamInfo<double>& info) {
    std::string name = "TimeFactor" + std::to_string(static_cast<int>(std::lround(info.param * 10)));
    return name;
}

TEST_P(Flight, AutopilotFliesThreeCleanLapsOnTheDefaultTrack) {
    ASSERT_EQ(flight::enterRaceWithoutWindow(GAME_DIR), "") << "build the gamedata target first";
    fixedTimeFactor = GetParam();
    expectCleanLaps(fly("default track at " + std::to_string(GetParam()), fixedFactor));
}

// The same flight on the start-up circle, bent from the default style meshes:
// a loop of radius 1 that a ship at full speed can only just follow.
TEST_P(Flight, AutopilotFliesThreeCleanLapsOnTheStartUpCircle) {
    ASSERT_EQ(flight::enterRaceWithoutWindow(GAME_DIR), "") << "build the gamedata target first";
    for (int s = 0; s < kSegmentSlots; ++s) trackSegments[s].position = startCirclePoint(s);
    resetTrack();
    buildTrackNodes();
    prepareRaceState(gameRace);
    gameRace.starting = true;
    fixedTimeFactor = GetParam();
    expectCleanLaps(fly("start-up circle at " + std::to_string(GetParam()), fixedFactor));
}

INSTANTIATE_TEST_SUITE_P(PerFrameTime, Flight, ::testing::Values(1.0, 2.5, 3.0, 3.5, 4.5, 6.0, 8.0, 10.0, 12.5, 15.0), caseName);

TEST(FlightWandering, AutopilotFliesThreeCleanLapsWhileTheFrameRateWanders) {
    char cwd[4096];
    const std::string previousDir = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
    ASSERT_EQ(flight::enterRaceWithoutWindow(GAME_DIR), "") << "build the gamedata target first";
    expectCleanLaps(fly("default track, wandering frame rate", wanderingFactor));
    ASSERT_EQ(chdir(previousDir.c_str()), 0);
}

// Every circuit the generator makes, at a steady 20 ms frame, at 60 ms frames
// (time factor 3), and with steady game speed at 20 and 66 ms frames.
struct Pace {
    const char* name;
    double timeFactor;
    bool steady;
};
const Pace kPaces[] = {{"TimeFactor1", 1.0, false}, {"TimeFactor3", 3.0, false}, {"Steady20ms", 1.0, true},
                       {"Steady66ms", 3.3, true}};

void PrintTo(const Pace& pace, std::ostream* out) { *out << pace.name; }

class EveryTrack : public ::testing::TestWithParam<std::tuple<int, Pace>> {};

TEST_P(EveryTrack, AutopilotFliesThreeCleanLaps) {
    char cwd[4096];
    const std::string previousDir = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
    const int track = std::get<0>(GetParam());
    const Pace pace = std::get<1>(GetParam());
    ASSERT_EQ(flight::enterRaceWithoutWindow(GAME_DIR, trackFilePath(track)), "") << "build the gamedata target first";
    configVars.option[kOptionSteadyGameSpeed] = pace.steady ? 1 : 0;
    fixedTimeFactor = pace.timeFactor;
    const FlightLog log = fly("track " + std::to_string(track) + ", " + pace.name, fixedFactor);
    ASSERT_EQ(chdir(previousDir.c_str()), 0);
    expectCleanLaps(log);
}

std::string trackCaseName(const ::testing::TestParamInfo<std::tuple<int, Pace>>& info) {
    return "Track" + std::to_string(std::get<0>(info.param)) + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Circuits, EveryTrack, ::testing::Combine(::testing::Values(0, 1, 2), ::testing::ValuesIn(kPaces)),
                         trackCaseName);

}  // namespace

namespace {

// Steady game speed: the same three laps flown at frame times of 20, 27, 40
// and 66 ms (15 frames a second) read the same in game time, and so do they
// paced at 60 frames a second (frames of 16 and 17 ms).
TEST(SteadyFlight, LapTimesAgreeAtEveryFrameTime) {
    char cwd[4096];
    const std::string previousDir = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
    const struct {
        int ms, rate;
    } paces[] = {{20, 0}, {27, 0}, {40, 0}, {66, 0}, {20, 60}};
    int frameTimes[5];
    std::vector<std::vector<int32_t>> laps;
    for (const auto& pace : paces) {
        ASSERT_EQ(flight::enterRaceWithoutWindow(GAME_DIR), "") << "build the gamedata target first";
        configVars.option[kOptionSteadyGameSpeed] = 1;
        configVars.option[kOptionFrameRate] = static_cast<int8_t>(pace.rate);
        fixedTimeFactor = pace.ms / 20.0;  // no time fed beyond the sleep at 20 ms
        const int shown = pace.rate ? 1000 / pace.rate : pace.ms;
        frameTimes[laps.size()] = shown;
        const FlightLog log = fly("steady speed, " + std::to_string(shown) + " ms frames", fixedFactor);
        expectCleanLaps(log);
        laps.emplace_back(lapTimer.lapTimes, lapTimer.lapTimes + std::min(lapTimer.lapCount, 3));
    }
    ASSERT_EQ(chdir(previousDir.c_str()), 0);
    ASSERT_EQ(laps[0].size(), 3u);
    for (size_t f = 1; f < laps.size(); ++f) {
        ASSERT_EQ(laps[f].size(), 3u) << frameTimes[f] << " ms";
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(laps[f][i], laps[0][i], 0.01 * laps[0][i]) << "lap " << i + 1 << " at " << frameTimes[f] << " ms";
    }
}

}  // namespace
