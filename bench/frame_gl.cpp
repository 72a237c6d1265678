// Race frames without the 20 ms sleep: start, mid-lap and a corner, with the
// glow off, on as specified, and on with the fast glow of option 9.
//
//   xvfb-run -a -s "-screen 0 1920x1200x24" ./bench_frame_gl [--size=1680x1050]
//
// Frame/...   work per frame: physics, drawing, collision and hover, glFinish
// Passes/...  the same frame with glFinish after every step; ms and share per step
// OwnCpu/...  the same frame with the GL calls short-circuited: our own CPU time
// Coverage/...  fragments each step writes (after the depth test), in screens
//             of the letterbox: where the fill goes
// Lap/...     whole laps flown by the autopilot: mean, 95th
//             percentile and worst frame work, pass shares at the worst frame
// LapInTurns  one lap's states drawn with each glow setting in turn
// LapPasses   mean ms per step over one lap, glow off and fast
// GhostPass/...  the ghost's pass alone after a finished frame (0: the finish alone)
// GhostCost/...  the same frame without and with the ghost in turn: the difference
// FrameWithGhost/...  whole frames without and with the ghost, fast glow
// FrameWithRivals/...  whole frames of the time trial's one ship, then of
//             eight: on the grid just ahead (every flame near), or strung out
//             along the track ahead (the far ones without flames), with
//             the race's rows (and once with every overlay); the rivals'
//             own physics is not in it, only their drawing; allocations
//             in the drawing
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "programs/startup.h"
#include "app/config.h"
#include "bench/gl_bench_main.h"
#include "app/display.h"
#include "app/frameclock.h"
#include "app/input.h"
#include "app/platform.h"
#include "app/random.h"
#include "model/font.h"
#include "model/model.h"
#include "model/texture.h"
#include "race/effects.h"
#include "race/enter.h"
#include "session/ghost.h"
#include "session/lap.h"
#include "session/racerecords.h"
#include "race/render.h"
#include "race/loop.h"
#include "ship/ship.h"
#include "maths/vecmath.h"
#include "race/view.h"
#include "tests/game_records.h"
#include "track/track.h"

// --- Short-circuited GL. Every GL call our frame makes (and the fonts and
// GLU make for it) goes through these; with nullGl set they return at once,
// so what remains is our own work. Queries always reach the driver.
namespace {
bool nullGl = false;
}

// Heap allocations, counted while a frame runs in OwnCpu.
namespace {
long allocations = 0;
}
void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The replaced new takes its memory from malloc, so free is the right release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

#define SKARN_GL_WRAP(name, params, args)                                                    \
    extern "C" void GLAPIENTRY name params {                                                 \
        using Fn = void(GLAPIENTRY*) params;                                                 \
        static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, #name));                \
        if (!nullGl) real args;                                                              \
    }
SKARN_GL_WRAP(glEnable, (GLenum a), (a))
SKARN_GL_WRAP(glDisable, (GLenum a), (a))
SKARN_GL_WRAP(glBegin, (GLenum a), (a))
SKARN_GL_WRAP(glEnd, (), ())
SKARN_GL_WRAP(glTexCoord2f, (GLfloat a, GLfloat b), (a, b))
SKARN_GL_WRAP(glVertex2f, (GLfloat a, GLfloat b), (a, b))
SKARN_GL_WRAP(glVertex2d, (GLdouble a, GLdouble b), (a, b))
SKARN_GL_WRAP(glVertex3f, (GLfloat a, GLfloat b, GLfloat c), (a, b, c))
SKARN_GL_WRAP(glVertex3d, (GLdouble a, GLdouble b, GLdouble c), (a, b, c))
SKARN_GL_WRAP(glColor3f, (GLfloat a, GLfloat b, GLfloat c), (a, b, c))
SKARN_GL_WRAP(glColor4f, (GLfloat a, GLfloat b, GLfloat c, GLfloat d), (a, b, c, d))
SKARN_GL_WRAP(glColor4d, (GLdouble a, GLdouble b, GLdouble c, GLdouble d), (a, b, c, d))
SKARN_GL_WRAP(glTranslatef, (GLfloat a, GLfloat b, GLfloat c), (a, b, c))
SKARN_GL_WRAP(glTranslated, (GLdouble a, GLdouble b, GLdouble c), (a, b, c))
SKARN_GL_WRAP(glRotatef, (GLfloat a, GLfloat b, GLfloat c, GLfloat d), (a, b, c, d))
SKARN_GL_WRAP(glScalef, (GLfloat a, GLfloat b, GLfloat c), (a, b, c))
SKARN_GL_WRAP(glPushMatrix, (), ())
SKARN_GL_WRAP(glPopMatrix, (), ())
SKARN_GL_WRAP(glLoadIdentity, (), ())
SKARN_GL_WRAP(glMatrixMode, (GLenum a), (a))
SKARN_GL_WRAP(glOrtho, (GLdouble a, GLdouble b, GLdouble c, GLdouble d, GLdouble e, GLdouble f), (a, b, c, d, e, f))
SKARN_GL_WRAP(glBlendFunc, (GLenum a, GLenum b), (a, b))
SKARN_GL_WRAP(glBindTexture, (GLenum a, GLuint b), (a, b))
SKARN_GL_WRAP(glTexParameteri, (GLenum a, GLenum b, GLint c), (a, b, c))
SKARN_GL_WRAP(glCopyTexImage2D, (GLenum a, GLint b, GLenum c, GLint d, GLint e, GLsizei f, GLsizei g, GLint h),
              (a, b, c, d, e, f, g, h))
SKARN_GL_WRAP(glCopyTexSubImage2D, (GLenum a, GLint b, GLint c, GLint d, GLint e, GLint f, GLsizei g, GLsizei h),
              (a, b, c, d, e, f, g, h))
SKARN_GL_WRAP(glViewport, (GLint a, GLint b, GLsizei c, GLsizei d), (a, b, c, d))
SKARN_GL_WRAP(glScissor, (GLint a, GLint b, GLsizei c, GLsizei d), (a, b, c, d))
SKARN_GL_WRAP(glPolygonMode, (GLenum a, GLenum b), (a, b))
SKARN_GL_WRAP(glDepthMask, (GLboolean a), (a))
SKARN_GL_WRAP(glCallList, (GLuint a), (a))
SKARN_GL_WRAP(glClear, (GLbitfield a), (a))
SKARN_GL_WRAP(glLightfv, (GLenum a, GLenum b, const GLfloat* c), (a, b, c))
SKARN_GL_WRAP(glFlush, (), ())
SKARN_GL_WRAP(glFinish, (), ())

namespace {

// The frame-by-frame step's note, for the settling after the picture.
RaceStepNote lastNote;

const RaceView& sceneView() {
    static RaceView view;
    makeRaceView(view, gameRace, 1.0, raceClockNow(gameRace));
    return view;
}

bool loadScene(int width, int height) {
    if (!openBenchWindow(width, height)) return false;
    loadRaceAssets();
    raceAssets.raceAssetsLoaded = 1;
    setViewportMode(1);
    glLineWidth(static_cast<float>(displayState.width / 640.0f * 1.5f));
    glEnable(GL_POLYGON_OFFSET_LINE);
    glPolygonOffset(0.0f, -0.356f);
    if (!loadTrack()) return false;
    buildTrackLists();
    prepareRaceState(gameRace);
    buildDomeList();
    return true;
}

// The collision and hover half of the frame, without the sleep.
void endOfFrameWork() {
    settleRace(gameRace, lastNote);
    tickFrameClock();
}

// Ship states of three moments, settled on their node with the engines running.
std::vector<ShipState> moments;

void prepareMoments() {
    const int start = trackInfo.startNode;
    const int nodes[3] = {start, (start + nodeCount / 2) % nodeCount, sharpestBendNode()};
    for (int node : nodes) {
        trackInfo.startNode = node;
        prepareRaceState(gameRace);
        frameClock.timeFactor = 1.0;
        gameRace.starting = true;
        for (int i = 0; i < 20; ++i) {
            lastNote = raceFrameStep(gameRace);
            endOfFrameWork();
        }
        shipState.enginePower = 1.0f;
        shipState.thrustFraction = 0.8f;
        moments.push_back(shipState);
    }
    trackInfo.startNode = start;
}

const char* const kMomentNames[3] = {"start", "midlap", "corner"};
const char* const kGlowNames[3] = {"glow off", "glow on", "fast glow"};

// Glow 0 off, 1 the specified composite, 2 the fast glow of option 9.
void useGlow(int glow) {
    configVars.option[kOptionFlameGlow] = glow > 0 ? 1 : 0;
    configVars.option[kOptionFastGlow] = glow == 2 ? 1 : 0;
}

// Every race pass as shipped, without the wireframe, and the given glow.
void useRaceOptions(int glow) {
    configVars.option[kOptionTrackWireframe] = 0;
    configVars.option[kOptionEngineFlames] = 1;
    configVars.option[kOptionSkyDome] = 1;
    configVars.option[kOptionSegmentObjects] = 1;
    useGlow(glow);
}

void setUpRun(benchmark::State& state) {
    const int moment = static_cast<int>(state.range(0));
    const int glow = static_cast<int>(state.range(1));
    shipState = moments[moment];
    useRaceOptions(glow);
    seedRandom(5);
    state.SetLabel(std::string(kMomentNames[moment]) + ", " + kGlowNames[glow] + ", " +
                   std::to_string(displayState.width) + "x" + std::to_string(displayState.height));
}

void frameWork() {
    lastNote = raceFrameStep(gameRace);
    renderRaceFrame(sceneView());
    endOfFrameWork();
    glFinish();
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void Frame(benchmark::State& state) {
    setUpRun(state);
    const ShipState start = shipState;
    const long faultsBefore = minorFaults();
    for (auto _ : state) {
        shipState = start;  // every frame from the same moment
        frameWork();
    }
    // Memory the process had to fault in again: buffers handed back to the
    // kernel and asked for anew every frame.
    state.counters["faults_per_frame"] =
        static_cast<double>(minorFaults() - faultsBefore) / static_cast<double>(state.iterations());
}

void momentsAndGlow(benchmark::internal::Benchmark* b) {
    for (int moment = 0; moment < 3; ++moment)
        for (int glow = 0; glow < 3; ++glow) b->Args({moment, glow});
}


// A ghost lap that holds the ship's pose a little ahead of it, in full view,
// for an hour.
std::vector<GhostPose> ghostAhead(const ShipState& start) {
    const int here = std::clamp(start.currentNode, 0, nodeCount - 1);
    const int next = (here - 1 + nodeCount) % nodeCount;  // the way the ship flies
    const double dx = trackNodes[next].position.x - trackNodes[here].position.x;
    const double dz = trackNodes[next].position.z - trackNodes[here].position.z;
    const double k = 0.035 / std::max(std::sqrt(dx * dx + dz * dz), 1e-9);
    GhostPose pose;
    pose.position = {static_cast<float>(start.position.x + dx * k), start.position.y + 0.002f,
                     static_cast<float>(start.position.z + dz * k)};
    pose.heading = start.heading;
    GhostPose end = pose;
    end.lapTime = 3600000;
    return {pose, end};
}

// A moment of the lap with the fast glow and a record whose ghost flies a
// little ahead of the ship; the game's records come back as they were.
struct GhostAheadScene {
    explicit GhostAheadScene(int moment) {
        shipState = moments[moment];
        useRaceOptions(2);
        start = shipState;
        raceRecords = RaceRecords();
        raceRecords.standing.ghost = ghostAhead(start);
        lapTimer.lapStartTick = static_cast<int32_t>(platformTicks());
    }
    ~GhostAheadScene() {
        raceRecords = saved;
        configVars.option[kOptionGhost] = 0;
    }
    const RaceRecords saved = raceRecords;
    ShipState start;
};

// The ghost of option 11 (arg 1: 0 off, 1 on) at each moment, with the fast
// glow a software renderer runs: its cost is the difference. The ghost flies a
// little ahead of the ship, in full view, for the whole lap.
void FrameWithGhost(benchmark::State& state) {
    const int moment = static_cast<int>(state.range(0));
    const bool ghost = state.range(1) == 1;
    const GhostAheadScene scene(moment);
    configVars.option[kOptionGhost] = ghost ? 1 : 0;
    seedRandom(5);
    const ShipState start = scene.start;
    for (auto _ : state) {
        shipState = start;
        frameWork();
    }
    state.SetLabel(std::string(kMomentNames[moment]) + (ghost ? ", ghost" : ", no ghost") + ", fast glow, " +
                   std::to_string(displayState.width) + "x" + std::to_string(displayState.height));
}
// The ghost's pass alone, timed from a finished frame to its own finish (arg 1
// 0: nothing drawn, the finish alone).
void GhostPass(benchmark::State& state) {
    const int moment = static_cast<int>(state.range(0));
    const GhostAheadScene scene(moment);
    const ShipState start = scene.start;
    for (auto _ : state) {
        shipState = start;
        configVars.option[kOptionGhost] = 0;
        renderRaceFrame(sceneView());
        glFinish();
        configVars.option[kOptionGhost] = static_cast<int8_t>(state.range(1));
        const auto t0 = std::chrono::steady_clock::now();
        drawGhostShip(sceneView());
        glFinish();
        state.SetIterationTime(seconds(t0, std::chrono::steady_clock::now()));
    }
    state.SetLabel(std::string(kMomentNames[moment]) + (state.range(1) ? ", ghost" : ", finish only") + ", " +
                   std::to_string(displayState.width) + "x" + std::to_string(displayState.height));
}
BENCHMARK(GhostPass)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(300);

// The ghost's cost inside the frame: each iteration draws the same moment
// without and then with the ghost, each to its finish, and the counters give
// the difference (mean and median over the iterations); drift in the
// machine's load falls on both halves alike.
void GhostCost(benchmark::State& state) {
    const int moment = static_cast<int>(state.range(0));
    const GhostAheadScene scene(moment);
    const ShipState start = scene.start;
    std::vector<double> differences;
    for (auto _ : state) {
        double took[2] = {};
        for (int ghost = 0; ghost < 2; ++ghost) {
            shipState = start;
            configVars.option[kOptionGhost] = static_cast<int8_t>(ghost);
            seedRandom(5);
            const auto t0 = std::chrono::steady_clock::now();
            renderRaceFrame(sceneView());
            glFinish();
            took[ghost] = seconds(t0, std::chrono::steady_clock::now());
        }
        differences.push_back((took[1] - took[0]) * 1000.0);
    }
    std::sort(differences.begin(), differences.end());
    double sum = 0;
    for (double d : differences) sum += d;
    state.counters["ghost_ms_mean"] = sum / static_cast<double>(differences.size());
    state.counters["ghost_ms_median"] = differences[differences.size() / 2];
    state.SetLabel(std::string(kMomentNames[moment]) + ", fast glow, " + std::to_string(displayState.width) + "x" +
                   std::to_string(displayState.height));
}
// Seven rivals ahead of the ship, in their liveries: formation 1 two abreast
// a ship and a half apart, as on the grid; 2 strung out along the track up
// to some 0.7 units ahead, where most are past the flame distance.
void placeRivals(RaceView& view, const ShipState& ship, int formation) {
    const int here = std::clamp(ship.currentNode, 0, nodeCount - 1);
    view.shipCount = 8;
    for (int i = 1; i < 8; ++i) {
        const double ahead = formation == 1 ? 0.02 + 0.018 * ((i + 1) / 2) : 0.06 + 0.1 * (i - 1);
        // Along the nodes the ship flies toward, some 0.035 units apart.
        const int steps = static_cast<int>(ahead / 0.035);
        const TrackNode& a = trackNodes[(here - steps + nodeCount) % nodeCount];
        const TrackNode& b = trackNodes[(here - steps - 1 + 2 * nodeCount) % nodeCount];
        const double dx = b.position.x - a.position.x, dz = b.position.z - a.position.z;
        const double k = 1.0 / std::max(std::sqrt(dx * dx + dz * dz), 1e-9);
        const double side = (i % 2 ? 1 : -1) * (formation == 1 ? 0.007 : 0.004 * (i % 3));
        ShipState& s = view.ships[i];
        s = ship;
        s.position = {static_cast<float>(a.position.x - dz * k * side), ship.position.y,
                      static_cast<float>(a.position.z + dx * k * side)};
        s.heading = static_cast<float>(std::atan2(dz, dx) * 180 / M_PI - 90);
        view.livery[i] = i;
    }
}

// The rows a race shows in every frame; with everything, also what it shows
// only at times, all at once: the countdown, "FINISHED" and a full results table.
void showRaceRows(RaceView& view, bool everything) {
    view.raceRows = true, view.place = 5, view.placeOf = 8, view.lap = 2, view.laps = 3;
    view.gapAheadShown = view.gapBehindShown = true, view.gapAheadMs = 1230, view.gapBehindMs = 870;
    if (!everything) return;
    view.countdown = 1;
    view.finished = true, view.finishPlace = 5;
    view.resultsShown = true;
    view.resultCount = 8;
    for (int i = 0; i < 8; ++i) {
        ResultLine& row = view.results[i];
        row = ResultLine{i + 1, "PILOT", 180000 + 1000 * i, 60000 + 100 * i, 1000 * i, i == 4, 0};
    }
}

// The time trial's frame (0), and with seven rivals (1 on the grid, 2 strung
// out, 3 strung out with every piece of the race's overlay at once), at the
// glow the arg names.
void FrameWithRivals(benchmark::State& state) {
    const int formation = static_cast<int>(state.range(0));
    const int glow = static_cast<int>(state.range(1));
    shipState = moments[0];
    useRaceOptions(glow);
    seedRandom(5);
    const ShipState start = shipState;
    static RaceView view;
    int flames = 0;
    long drawingAllocations = 0;
    for (auto _ : state) {
        shipState = start;
        lastNote = raceFrameStep(gameRace);
        makeRaceView(view, gameRace, 1.0, raceClockNow(gameRace));
        if (formation > 0) {
            placeRivals(view, gameRace.racers[0].ship, formation == 3 ? 2 : formation);
            showRaceRows(view, formation == 3);
        }
        const long before = allocations;
        renderRaceFrame(view);
        drawingAllocations += allocations - before;
        endOfFrameWork();
        glFinish();
        flames = 0;
        for (int i = 0; i < view.shipCount; ++i) flames += flamesDrawn(view, i);
    }
    view = RaceView();
    state.counters["ships"] = formation > 0 ? 8 : 1;
    state.counters["flames"] = flames;
    // The frame's drawing, the race's rows and results table with it (the
    // frame rate's text is the time trial's own).
    state.counters["allocs_per_frame"] = static_cast<double>(drawingAllocations) / static_cast<double>(state.iterations());
    const char* names[4] = {"time trial", "8 ships on the grid", "8 ships strung out", "8 strung out, all overlays"};
    state.SetLabel(std::string(names[formation]) + ", " + kGlowNames[glow] + ", " + std::to_string(displayState.width) +
                   "x" + std::to_string(displayState.height));
}
BENCHMARK(FrameWithRivals)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

BENCHMARK(GhostCost)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

BENCHMARK(FrameWithGhost)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Every list the frame calls, compiled again under the current plainLists.
void rebuildRaceLists() {
    buildTrackLists();
    buildDomeList();
    for (int s = 0; s < segmentCount; ++s)
        for (const SegmentObject& o : trackSegments[s].objects) buildObjectList(o.model, static_cast<uint32_t>(o.list));
}

// Plain and fast lists in turns, each frame's work timed on this thread's
// CPU clock: run with LP_NUM_THREADS=0 so llvmpipe rasterises on this
// thread too, and other programs on the machine do not enter the figure.
double threadCpuMs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void ListsInTurns(benchmark::State& state) {
    setUpRun(state);
    const ShipState start = shipState;
    double spent[2] = {0, 0};
    int frames[2] = {0, 0};
    int turn = 0;
    for (auto _ : state) {
        const int plain = turn++ & 1;
        state.PauseTiming();
        plainLists = plain == 1;
        rebuildRaceLists();
        shipState = start;
        frameWork();  // a frame to settle the new lists
        state.ResumeTiming();
        for (int i = 0; i < 5; ++i) {
            shipState = start;
            const double t0 = threadCpuMs();
            frameWork();
            spent[plain] += threadCpuMs() - t0;
            ++frames[plain];
        }
    }
    plainLists = false;
    rebuildRaceLists();
    state.counters["fast_cpu_ms"] = frames[0] ? spent[0] / frames[0] : 0;
    state.counters["plain_cpu_ms"] = frames[1] ? spent[1] / frames[1] : 0;
}
BENCHMARK(ListsInTurns)->Apply(momentsAndGlow)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame with lists that blend every face, for the side-by-side.
void FramePlainLists(benchmark::State& state) {
    plainLists = true;
    rebuildRaceLists();
    Frame(state);
    plainLists = false;
    rebuildRaceLists();
}

// Per step of the frame, with glFinish between steps so each one's GL work
// lands in its own slot.
constexpr int kSteps = static_cast<int>(FrameStep::Finish) + 1;
double stepTime[kSteps];
std::chrono::steady_clock::time_point stepStart;

void markStep(FrameStep step) {
    glFinish();
    const auto now = std::chrono::steady_clock::now();
    stepTime[static_cast<int>(step)] += seconds(stepStart, now);
    stepStart = now;
}

void Passes(benchmark::State& state) {
    setUpRun(state);
    const ShipState start = shipState;
    std::fill(std::begin(stepTime), std::end(stepTime), 0.0);
    double physics = 0, endWork = 0;
    framePassMark = markStep;
    for (auto _ : state) {
        shipState = start;
        auto t0 = std::chrono::steady_clock::now();
        lastNote = raceFrameStep(gameRace);
        stepStart = std::chrono::steady_clock::now();
        physics += seconds(t0, stepStart);
        renderRaceFrame(sceneView());
        t0 = std::chrono::steady_clock::now();
        endOfFrameWork();
        endWork += seconds(t0, std::chrono::steady_clock::now());
    }
    framePassMark = nullptr;
    static const char* const names[kSteps] = {"clear",  "glowCapture",   "dome", "objects", "ship", "track",
                                              "flames", "glowComposite", "fps",  "hud",     "flush"};
    double total = physics + endWork;
    for (double t : stepTime) total += t;
    const double n = static_cast<double>(state.iterations());
    for (int i = 0; i < kSteps; ++i) {
        state.counters[std::string(names[i]) + "_ms"] = stepTime[i] / n * 1000;
        state.counters[std::string(names[i]) + "_%"] = stepTime[i] / total * 100;
    }
    state.counters["physics_ms"] = physics / n * 1000;
    state.counters["collideHover_ms"] = endWork / n * 1000;
    state.counters["frame_ms"] = total / n * 1000;
}

void OwnCpu(benchmark::State& state) {
    setUpRun(state);
    const ShipState start = shipState;
    nullGl = true;
    const long allocationsBefore = allocations;
    for (auto _ : state) {
        shipState = start;
        frameWork();
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations - allocationsBefore) / static_cast<double>(state.iterations());
    nullGl = false;
}

// Fragments that pass the depth test in each step, counted by an occlusion
// query that the step marks end and restart.
GLuint coverageQuery = 0;
double stepFragments[kSteps];

void markCoverage(FrameStep step) {
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint samples = 0;
    glGetQueryObjectuiv(coverageQuery, GL_QUERY_RESULT, &samples);
    stepFragments[static_cast<int>(step)] += samples;
    glBeginQuery(GL_SAMPLES_PASSED, coverageQuery);
}

void Coverage(benchmark::State& state) {
    setUpRun(state);
    const ShipState start = shipState;
    if (coverageQuery == 0) glGenQueries(1, &coverageQuery);
    std::fill(std::begin(stepFragments), std::end(stepFragments), 0.0);
    framePassMark = markCoverage;
    for (auto _ : state) {
        shipState = start;
        lastNote = raceFrameStep(gameRace);
        glBeginQuery(GL_SAMPLES_PASSED, coverageQuery);
        renderRaceFrame(sceneView());
        glEndQuery(GL_SAMPLES_PASSED);
        endOfFrameWork();
    }
    framePassMark = nullptr;
    static const char* const names[kSteps] = {"clear",  "glowCapture",   "dome", "objects", "ship", "track",
                                              "flames", "glowComposite", "fps",  "hud",     "flush"};
    const double screen = static_cast<double>(displayState.width) * displayState.viewportHeight *
                          static_cast<double>(state.iterations());
    double total = 0;
    for (int i = 0; i < kSteps; ++i) {
        if (stepFragments[i] == 0) continue;
        state.counters[std::string(names[i]) + "_screens"] = stepFragments[i] / screen;
        total += stepFragments[i];
    }
    state.counters["frame_screens"] = total / screen;
}
BENCHMARK(Coverage)->Apply(momentsAndGlow)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- Whole laps, flown by the demo's autopilot through a key array of the
// bench's own; the clock's time factor stays 1, so every glow setting flies
// the same lap.
uint8_t pilotKeys[kKeyStateSize];

double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t at = static_cast<size_t>(std::ceil(share * values.size())) - 1;
    return values[std::min(at, values.size() - 1)];
}

// The ship on the start node, driven by the autopilot through the bench's
// own keys, with a fresh lap clock.
void startPilotLap() {
    std::fill(std::begin(pilotKeys), std::end(pilotKeys), 0);
    inputState.keyState = pilotKeys;
    prepareRaceState(gameRace);
    gameRace.racers[0].human = false;  // the autopilot flies
    lapTimer = LapTimer{};
    gameRace.starting = true;
}

// One lap from the start node per run; range(0) is the glow as in setUpRun.
void Lap(benchmark::State& state) {
    const int glow = static_cast<int>(state.range(0));
    state.SetLabel(std::string(kGlowNames[glow]) + ", " + std::to_string(displayState.width) + "x" +
                   std::to_string(displayState.height));
    useRaceOptions(glow);
    std::vector<double> times, cpuTimes;
    ShipState worstState;
    double worst = -1;
    int laps = 0;
    for (auto _ : state) {
        startPilotLap();
        seedRandom(5);
        const int lapsBefore = 0;
        for (int frame = 0; frame < 20000 && lapTimer.lapCount == lapsBefore; ++frame) {
            frameClock.timeFactor = 1.0;
            const ShipState before = shipState;
            const auto t0 = std::chrono::steady_clock::now();
            const double cpu0 = threadCpuMs();
            frameWork();
            const double ms = seconds(t0, std::chrono::steady_clock::now()) * 1000;
            cpuTimes.push_back(threadCpuMs() - cpu0);
            times.push_back(ms);
            if (ms > worst) worst = ms, worstState = before;
        }
        laps += lapTimer.lapCount;
    }
    frameClock.timeFactor = 1.0;
    inputState.keyState = nullptr;
    state.counters["laps"] = laps;
    state.counters["frames"] = static_cast<double>(times.size());
    double sum = 0;
    for (double t : times) sum += t;
    state.counters["mean_ms"] = times.empty() ? 0 : sum / times.size();
    state.counters["p95_ms"] = percentile(times, 0.95);
    state.counters["worst_ms"] = worst;
    // This thread's CPU time: with LP_NUM_THREADS=0 the whole frame's work,
    // and steady while other programs share the machine.
    double cpuSum = 0;
    for (double t : cpuTimes) cpuSum += t;
    state.counters["cpu_mean_ms"] = cpuTimes.empty() ? 0 : cpuSum / cpuTimes.size();
    state.counters["cpu_p95_ms"] = percentile(cpuTimes, 0.95);

    // The worst frame again, ten times, with the passes timed apart.
    std::fill(std::begin(stepTime), std::end(stepTime), 0.0);
    framePassMark = markStep;
    for (int i = 0; i < 10; ++i) {
        shipState = worstState;
        lastNote = raceFrameStep(gameRace);
        stepStart = std::chrono::steady_clock::now();
        renderRaceFrame(sceneView());
    }
    framePassMark = nullptr;
    static const char* const names[kSteps] = {"clear",  "glowCapture",   "dome", "objects", "ship", "track",
                                              "flames", "glowComposite", "fps",  "hud",     "flush"};
    double total = 0;
    for (double t : stepTime) total += t;
    for (int i = 0; i < kSteps; ++i)
        if (stepTime[i] / total >= 0.02) state.counters["worst_" + std::string(names[i]) + "_%"] = stepTime[i] / total * 100;
    state.counters["worst_node"] = worstState.currentNode;
}

// The ship states of one lap from the start node, flown by the autopilot
// without drawing.
std::vector<ShipState> lapStates() {
    std::vector<ShipState> states;
    startPilotLap();
    configVars.option[kOptionFlameGlow] = 0;
    for (int frame = 0; frame < 20000 && lapTimer.lapCount == 0; ++frame) {
        frameClock.timeFactor = 1.0;
        states.push_back(shipState);
        lastNote = raceFrameStep(gameRace);
        endOfFrameWork();
    }
    inputState.keyState = nullptr;
    return states;
}

// One lap's ship states, flown once by the autopilot, then every other state
// drawn with the glow off, on, and fast in turn: the three settings are
// compared frame by frame, so a busy machine slows all of them alike.
void LapInTurns(benchmark::State& state) {
    const std::vector<ShipState> states = lapStates();
    state.SetLabel(std::to_string(displayState.width) + "x" + std::to_string(displayState.height));
    std::vector<double> times[3];
    for (auto _ : state) {
        for (size_t f = 0; f < states.size(); f += 2)
            for (int glow = 0; glow < 3; ++glow) {
                useGlow(glow);
                shipState = states[f];
                frameClock.timeFactor = 1.0;
                const auto t0 = std::chrono::steady_clock::now();
                frameWork();
                times[glow].push_back(seconds(t0, std::chrono::steady_clock::now()) * 1000);
            }
    }
    static const char* const keys[3] = {"off", "on", "fast"};
    double mean[3];
    for (int glow = 0; glow < 3; ++glow) {
        double sum = 0;
        for (double t : times[glow]) sum += t;
        mean[glow] = sum / static_cast<double>(times[glow].size());
        state.counters[std::string(keys[glow]) + "_mean_ms"] = mean[glow];
        state.counters[std::string(keys[glow]) + "_p95_ms"] = percentile(times[glow], 0.95);
    }
    state.counters["fast_over_off"] = mean[2] / mean[0];
    state.counters["fast_over_off_p95"] = percentile(times[2], 0.95) / percentile(times[0], 0.95);
}
// Every fourth state of one lap with each step finished apart: the mean ms
// per step over the lap, glow off and fast.
void LapPasses(benchmark::State& state) {
    const std::vector<ShipState> states = lapStates();
    static const char* const names[kSteps] = {"clear",  "glowCapture",   "dome", "objects", "ship", "track",
                                              "flames", "glowComposite", "fps",  "hud",     "flush"};
    for (auto _ : state) {
        for (int glow : {0, 2}) {
            useGlow(glow);
            std::fill(std::begin(stepTime), std::end(stepTime), 0.0);
            framePassMark = markStep;
            int n = 0;
            for (size_t f = 0; f < states.size(); f += 4, ++n) {
                shipState = states[f];
                lastNote = raceFrameStep(gameRace);
                stepStart = std::chrono::steady_clock::now();
                renderRaceFrame(sceneView());
            }
            framePassMark = nullptr;
            for (int i = 0; i < kSteps; ++i)
                state.counters[std::string(glow ? "fast_" : "off_") + names[i]] = stepTime[i] / n * 1000;
        }
    }
}
BENCHMARK(LapPasses)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LapInTurns)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(Frame)->Apply(momentsAndGlow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(FramePlainLists)->Apply(momentsAndGlow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(Passes)->Apply(momentsAndGlow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(OwnCpu)->Apply(momentsAndGlow)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(Lap)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The moments are settled once the scene is in.
bool loadSceneAndMoments(int width, int height) {
    if (!loadScene(width, height)) return false;
    prepareMoments();
    return true;
}

int main(int argc, char** argv) {
    return runGlBench(argc, argv, loadSceneAndMoments, benchmark::ConsoleReporter::OO_Tabular);
}
