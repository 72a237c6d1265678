// Solid walls: ships driven into every style's walls at every angle and pace
// never end beyond them and slide on; the chase camera keeps to the road's
// side of them; "WRONG WAY" after a second against the race.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/config.h"
#include "race/view.h"
#include "session/race.h"
#include "session/soundmix.h"
#include "ship/walls.h"
#include "tests/sim/flight_setup.h"
#include "track/track.h"

namespace {

// A straight road along -z from node 0 (the race runs toward +z, lower
// nodes), side along +x and up along +y, each 0.1 long as the generator's
// frames are: the walls at mesh x = +-60 stand at world x = +-0.12.
constexpr double kWallX = 0.12;
constexpr double kNodeStep = 0.08;

void step(Race& race, const TrackView& track, double timeFactor, const ShipControls& controls) {
    StepClock clock;
    clock.fixedNow = race.now + kStepMs;
    raceStep(race, &controls, track, timeFactor, clock);
}

class StraightRoad : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        previousDir_ = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
        ASSERT_EQ(flight::enterRaceWithoutWindow(GAME_DIR), "") << "build the gamedata target first";
        nodes_.assign(kNodeSlots, TrackNode());
        for (int n = 0; n < kNodeSlots; ++n) {
            TrackNode& node = nodes_[static_cast<size_t>(n)];
            node.position = {0.0f, 0.0f, static_cast<float>(-kNodeStep * n)};
            node.forward = {0.0f, 0.0f, static_cast<float>(-kNodeStep)};
            node.side = {0.1f, 0.0f, 0.0f};
            node.up = {0.0f, 0.1f, 0.0f};
        }
        for (int style = 1; style <= 5; ++style) {
            SegmentStyle s;
            const std::string base = "data\\tracks\\seg" + std::to_string(style);
            s.name.assign(base);
            s.meshModel = loadModel(base + ".obj");
            s.clipModel = loadModel(base + "clip.obj");
            s.clipScratchModel = loadModel(base + "clip_temp.obj");
            styles_.push_back(s);
        }
    }
    void TearDown() override { ASSERT_EQ(chdir(previousDir_.c_str()), 0); }

    TrackView road(int style) {
        for (TrackNode& node : nodes_) node.styleIndex = style - 1;
        TrackView view;
        view.nodes = nodes_.data();
        view.nodeCount = kNodeSlots;
        view.startNode = 0;
        view.styles = &styles_;
        view.models = &modelTable;
        return view;
    }

    // One racer at node 40 with its probes on the ship's footprint, hovering.
    Race oneShipRace(bool solidWalls) {
        Race race;
        race.racerCount = 1;
        Racer& r = race.racers[0];
        allocateProbes(r.probes);
        setUpProbes(r.probes, raceShipModel());
        r.ship.currentNode = 40;
        r.ship.position = {0.0f, 0.0015f, static_cast<float>(-kNodeStep * 40)};
        r.ship.heading = 180.0f;  // along +z, the way of the race
        RaceRules rules;
        rules.solidWalls = solidWalls;
        beginRaceRules(race, rules);
        placeCameraOn(race.camera, r.ship);
        return race;
    }

private:
    std::string previousDir_;
    std::vector<TrackNode> nodes_;
    std::vector<SegmentStyle> styles_;
};

// Flying at `degrees` off the road's line toward the right wall (side +1) or
// the left (-1): heading 180 is straight down the road (+z).
void aimShip(ShipState& ship, double degrees, int side, double speed) {
    const double a = degrees * std::acos(-1.0) / 180.0;
    ship.heading = static_cast<float>(180.0 - side * degrees);
    ship.velocity = {static_cast<float>(side * speed * std::sin(a)), 0.0f, static_cast<float>(speed * std::cos(a))};
    ship.speed = static_cast<float>(speed);
}

struct Approach {
    double share = 1;  // of the speed after the touching step, against the same step without walls
    bool touched = false;
    float scrape = 0;     // the push the sound hears, at the touch
    double farthest = 0;  // the largest |x| after any step
};

// Coasts (or thrusts) into a wall from just short of it, steps until the
// touch and ten steps more.
Approach approach(Race race, const TrackView& track, double degrees, int side, double speed, double timeFactor,
                  bool thrust) {
    Approach result;
    ShipState& ship = race.racers[0].ship;
    aimShip(ship, degrees, side, speed);
    const double a = degrees * std::acos(-1.0) / 180.0;
    // Short of the gap by a tenth of the first step's move across: it touches in that step,
    // most of the move beyond the wall.
    const double firstMove = speed * (1.0 - std::min(1.0, 0.04 * timeFactor));
    ship.position.x = static_cast<float>(side * (kWallX - kWallGap - 0.1 * firstMove * std::sin(a)));
    ShipControls controls;
    if (thrust) controls.axis[kAxisThrust1] = controls.axis[kAxisThrust2] = 1.0f;
    int after = -1;
    for (int k = 0; k < 200 && after < 10; ++k) {
        ShipState free = ship;
        shipPhysicsStep(free, controls, track, timeFactor);
        const int pushes = race.racers[0].wallPushes;
        step(race, track, timeFactor, controls);
        result.farthest = std::max(result.farthest, std::fabs(static_cast<double>(ship.position.x)));
        if (after >= 0) {
            ++after;
        } else if (race.racers[0].wallPushes > pushes) {
            result.touched = true;
            result.share = free.speed > 0 ? ship.speed / free.speed : 1.0;
            result.scrape = race.racers[0].wallPush;
            after = 0;
        }
    }
    return result;
}

class WallStyles : public StraightRoad, public ::testing::WithParamInterface<int> {};

// 5 to 90 degrees, a quarter of the top speed to all of it, at a 20 ms step
// and at timeFactor 5 and 12.5: the frame-by-frame race takes the frame
// clock's factor as it comes, with no cap (from 25 on drag stops the ship
// outright); steady speed's longest frame is five 20 ms steps.
TEST_P(WallStyles, NeverBeyondTheWallAndGlancingKeepsMoreSpeedThanHeadOn) {
    const TrackView track = road(GetParam());
    const Race start = oneShipRace(true);
    const double angles[] = {5, 10, 20, 30, 45, 60, 75, 90};
    for (double timeFactor : {1.0, 5.0, 12.5})
        for (double speedShare : {0.25, 0.5, 1.0})
            for (int side : {1, -1})
                for (bool thrust : {false, true}) {
                    double previous = 2.0;
                    for (double degrees : angles) {
                        const double speed = speedShare * kTopShipSpeed;
                        const Approach got = approach(start, track, degrees, side, speed, timeFactor, thrust);
                        SCOPED_TRACE(testing::Message() << degrees << " degrees at " << speedShare << " of top speed, tf "
                                                        << timeFactor << (side > 0 ? ", right" : ", left")
                                                        << (thrust ? ", thrusting" : ", coasting"));
                        ASSERT_TRUE(got.touched);
                        EXPECT_GT(got.scrape, 0.0f);
                        EXPECT_LT(got.farthest, kWallX);
                        EXPECT_LE(got.share, previous + 1e-6);
                        previous = got.share;
                        if (degrees == 5) EXPECT_GT(got.share, 0.9);
                        if (degrees == 90) EXPECT_LT(got.share, 0.35);
                    }
                }
}

INSTANTIATE_TEST_SUITE_P(EveryStyle, WallStyles, ::testing::Values(1, 2, 3, 4, 5),
                         [](const ::testing::TestParamInfo<int>& info) { return "seg" + std::to_string(info.param); });

TEST_F(StraightRoad, WithoutTheOptionTheWallOnlyPushes) {
    const Approach got = approach(oneShipRace(false), road(1), 30, 1, kTopShipSpeed, 1.0, true);
    EXPECT_GT(got.farthest, kWallX);
}

TEST_F(StraightRoad, ShipsPushedByOthersAreHeldOffTheWallToo) {
    Race race = oneShipRace(true);
    race.racerCount = 3;
    race.racers[1] = race.racers[2] = race.racers[0];
    // Abreast, the first hugging the wall; the third rams the other two into it.
    for (int i = 0; i < 3; ++i)
        race.racers[i].ship.position.x = static_cast<float>(kWallX - kWallGap - 0.0001 - 0.0085 * i);
    aimShip(race.racers[2].ship, 80, 1, kTopShipSpeed);
    const ShipControls idle[3];
    StepClock clock;
    for (int k = 0; k < 10; ++k) {
        clock.fixedNow += kStepMs;
        raceStep(race, idle, road(2), 1.0, clock);
        for (int i = 0; i < 3; ++i) EXPECT_LT(race.racers[i].ship.position.x, kWallX) << "racer " << i << " step " << k;
    }
    EXPECT_GT(race.racers[0].contacts, 0);
}

// The chase camera's eye as the view's turn and shift put it: the followed
// point, then the offsets turned back by the heading.
Vec3f eyeOf(const ChaseCamera& c) {
    const double h = c.heading * std::acos(-1.0) / 180.0;
    return {static_cast<float>(c.position.x + c.offsetZ * std::sin(h)), c.position.y - c.offsetY,
            static_cast<float>(c.position.z - c.offsetZ * std::cos(h))};
}

TEST_F(StraightRoad, TheCameraIsPulledInWhenAWallComesBetweenAndEasesBackOut) {
    const TrackView track = road(3);
    const ShipControls idle;
    for (bool solid : {false, true}) {
        SCOPED_TRACE(solid ? "solid walls" : "as specified");
        Race race = oneShipRace(solid);
        ShipState& ship = race.racers[0].ship;
        // Against the right wall, turned 40 degrees away from it: the eye
        // behind the ship would stand inside the wall.
        ship.position.x = static_cast<float>(kWallX - kWallGap);
        ship.heading = 220.0f;
        placeCameraOn(race.camera, ship);
        for (int k = 0; k < 5; ++k) step(race, track, 1.0, idle);
        const float fullBehind = race.camera.offsetZ / race.camera.reach;
        if (!solid) {
            EXPECT_GT(eyeOf(race.camera).x, kWallX);
            EXPECT_EQ(race.camera.reach, 1.0f);
            continue;
        }
        EXPECT_LT(eyeOf(race.camera).x, kWallX - kCameraWallGap + 1e-5);
        EXPECT_LT(race.camera.reach, 0.7f);
        EXPECT_GT(race.camera.reach, 0.0f);
        // Turned straight down the road in the middle: the eye goes back out
        // over some steps, not at once.
        ship.position.x = 0.0f;
        ship.heading = 180.0f;
        step(race, track, 1.0, idle);
        const float first = race.camera.reach;
        EXPECT_LT(first, 0.9f);
        for (int k = 0; k < 100; ++k) step(race, track, 1.0, idle);
        EXPECT_GT(race.camera.reach, 0.99f);
        EXPECT_NEAR(race.camera.offsetZ, fullBehind * race.camera.reach, 1e-7);
    }
}

// Sliding along a wall, turned off it: the followed point trails the ship
// along the wall, and the eye pulled in on its line to the ship keeps the
// ship before it.
TEST_F(StraightRoad, APulledInCameraKeepsTheShipInView) {
    const TrackView track = road(2);
    Race race = oneShipRace(true);
    ShipState& ship = race.racers[0].ship;
    ship.position.x = static_cast<float>(kWallX - kWallGap);
    ship.heading = 215.0f;
    ship.velocity = {0.0f, 0.0f, kTopShipSpeed};
    placeCameraOn(race.camera, ship);
    double widest = 0;
    for (int k = 0; k < 8; ++k) {
        step(race, track, 1.0, ShipControls());
        const ChaseCamera& c = race.camera;
        const Vec3f eye = eyeOf(c);
        const double h = c.heading * std::acos(-1.0) / 180.0;
        const double fx = std::sin(h), fz = -std::cos(h);
        const double tx = ship.position.x - eye.x, tz = ship.position.z - eye.z;
        const double off = std::acos((fx * tx + fz * tz) / std::sqrt(tx * tx + tz * tz)) * 180.0 / std::acos(-1.0);
        widest = std::max(widest, off);
        EXPECT_LT(eye.x, kWallX - kCameraWallGap + 1e-5) << "step " << k;
    }
    EXPECT_LT(race.camera.reach, 1.0f);
    // The trailing point alone puts a ship sliding so some 15 degrees off the
    // line of sight, as on an open road; the view is some 52 degrees across.
    EXPECT_LT(widest, 20.0);
}

TEST_F(StraightRoad, WrongWayShowsAfterASecondAgainstTheRaceUntilTurnedRound) {
    const TrackView track = road(1);
    ShipControls thrust;
    thrust.axis[kAxisThrust1] = thrust.axis[kAxisThrust2] = 1.0f;
    for (bool solid : {false, true}) {
        SCOPED_TRACE(solid ? "solid walls" : "as specified");
        Race race = oneShipRace(solid);
        Racer& r = race.racers[0];
        aimShip(r.ship, 180, 1, 0.5 * kTopShipSpeed);  // straight back up the road
        for (int k = 1; k <= 50; ++k) step(race, track, 1.0, thrust);
        EXPECT_FALSE(r.wrongWay) << "after 1000 ms";
        step(race, track, 1.0, thrust);
        EXPECT_EQ(r.wrongWay, solid) << "after 1020 ms";
        RaceView view;
        makeRaceView(view, race, 1.0, race.now);
        EXPECT_EQ(view.wrongWay, solid);
        if (!solid) continue;
        // Stopped, still facing back: it stays.
        r.ship.velocity = Vec3f();
        for (int k = 0; k < 20; ++k) step(race, track, 1.0, ShipControls());
        EXPECT_TRUE(r.wrongWay);
        // Turned round: gone at the next step, and a second again before it comes back.
        aimShip(r.ship, 0, 1, 0.5 * kTopShipSpeed);
        step(race, track, 1.0, thrust);
        EXPECT_FALSE(r.wrongWay);
        aimShip(r.ship, 180, 1, 0.5 * kTopShipSpeed);
        for (int k = 0; k < 50; ++k) step(race, track, 1.0, thrust);
        EXPECT_FALSE(r.wrongWay);
    }
}

TEST_F(StraightRoad, ASegmentIsToldWhereItCrossesAWall) {
    const TrackView track = road(2);
    const float z = static_cast<float>(-kNodeStep * 40);
    const struct {
        const char* what;
        Vec3f a, b;
        bool crossed;
        double share;
    } cases[] = {
        {"along the road", {0, 0.002f, z}, {0, 0.002f, z + 0.05f}, false, 1},
        {"out through the right wall", {0.1f, 0.002f, z}, {0.14f, 0.002f, z}, true, 0.5},
        {"in through the left wall from outside", {-0.16f, 0.002f, z}, {-0.08f, 0.002f, z}, true, 0.5},
        {"over the walls' top", {0.1f, 0.2f, z}, {0.14f, 0.2f, z}, false, 1},
        {"across the road from wall to wall", {-0.13f, 0.002f, z}, {0.13f, 0.002f, z}, true, 0.01 / 0.26},
    };
    for (const auto& c : cases) {
        const WallCrossing got = firstWallCrossing(track, 40, c.a, c.b);
        EXPECT_EQ(got.crossed, c.crossed) << c.what;
        if (!c.crossed) continue;
        EXPECT_NEAR(got.share, c.share, 1e-4) << c.what;
        EXPECT_NEAR(std::fabs(got.point.x), kWallX, 1e-4) << c.what;
        EXPECT_NEAR(got.normal.x, got.point.x > 0 ? -1.0 : 1.0, 1e-4) << c.what;
    }
}

// Nosed into a wall from a standstill at full thrust, never steering, with
// the way back on: within the stuck rule's 3 s and the fades the ship has
// either slid on along the wall at speed or been put back on the road; never
// beyond the wall, and never crawling along it.
TEST_F(StraightRoad, AShipHeldAgainstAWallAtFullThrustSlidesOnOrIsPutBack) {
    ShipControls thrust;
    thrust.axis[kAxisThrust1] = thrust.axis[kAxisThrust2] = 1.0f;
    const int steps = (3000 + 300 + 400) / kStepMs + 5;
    for (int style : {1, 3, 5})
        for (double degrees : {20.0, 45.0, 60.0, 70.0, 80.0, 85.0, 89.0, 90.0})
            for (int side : {1, -1}) {
                SCOPED_TRACE(testing::Message() << degrees << " degrees into the " << (side > 0 ? "right" : "left")
                                                << " wall of seg" << style);
                const TrackView track = road(style);
                Race race = oneShipRace(true);
                race.rules.recovery = true;
                Racer& r = race.racers[0];
                r.ship.currentNode = 300;  // room to slide on toward node 0
                r.ship.position.z = static_cast<float>(-kNodeStep * 300);
                aimShip(r.ship, degrees, side, 0.0);
                r.ship.position.x = static_cast<float>(side * (kWallX - kWallGap - 0.0002));
                placeCameraOn(race.camera, r.ship);
                double farthest = 0;
                for (int k = 0; k < steps; ++k) {
                    step(race, track, 1.0, thrust);
                    farthest = std::max(farthest, std::fabs(static_cast<double>(r.ship.position.x)));
                }
                EXPECT_LT(farthest, kWallX);
                EXPECT_GT(r.wallPushes, 0);
                EXPECT_EQ(r.recovery, RecoveryPhase::None);
                if (r.recoveries > 0) {
                    EXPECT_LT(std::fabs(r.ship.position.x), kWallX - kWallGap) << "put back";
                    continue;
                }
                // Slid on: on down the road the way of the race, most of top speed along it.
                EXPECT_GT(r.ship.velocity.z, 0.5 * kTopShipSpeed) << "speed " << r.ship.speed;
            }
}

// The issue a new player meets first: Up held without steering from the grid.
// The ship's place across the road, measured in the frames of the two nodes
// around it (mesh units: the walls stand at +-60), stays inside the walls.
double acrossTheRoad(const ShipState& ship, const TrackView& track) {
    double best = 1e9, across = 0;
    for (int n = 0; n < track.nodeCount; ++n) {
        const TrackNode& a = track.nodes[n];
        const TrackNode& b = track.nodes[(n + 1) % track.nodeCount];
        const double dx = b.position.x - a.position.x, dz = b.position.z - a.position.z;
        const double px = ship.position.x - a.position.x, pz = ship.position.z - a.position.z;
        double t = (px * dx + pz * dz) / (dx * dx + dz * dz);
        t = std::min(1.0, std::max(0.0, t));
        const double cx = px - t * dx, cz = pz - t * dz;
        const double d = cx * cx + cz * cz;
        if (d >= best) continue;
        best = d;
        const double sx = a.side.x + t * (b.side.x - a.side.x), sz = a.side.z + t * (b.side.z - a.side.z);
        across = (cx * sx + cz * sz) / (sx * sx + sz * sz) / 0.02;
    }
    return across;
}

class HeldUp : public ::testing::TestWithParam<int> {};

TEST_P(HeldUp, TheShipStaysBetweenTheWallsOfEveryTrack) {
    char cwd[4096];
    const std::string previousDir = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
    for (float steer : {0.0f, 0.15f, -0.15f, 0.5f, -0.5f}) {
        ASSERT_EQ(flight::enterRaceWithoutWindow(GAME_DIR, trackFilePath(GetParam())), "");
        configVars.option[kOptionSolidWalls] = 1;
        prepareRaceState(gameRace);
        ASSERT_TRUE(gameRace.rules.solidWalls);
        const TrackView track = currentTrack();
        ShipControls keys;
        keys.axis[kAxisThrust1] = keys.axis[kAxisThrust2] = 1.0f;
        keys.axis[steer > 0 ? kAxisSteerRight : kAxisSteerLeft] = std::fabs(steer);
        double widest = 0;
        StepClock clock;
        for (int k = 0; k < 1250; ++k) {
            clock.fixedNow += kStepMs;
            raceStep(gameRace, &keys, track, 1.0, clock);
            widest = std::max(widest, std::fabs(acrossTheRoad(gameRace.racers[0].ship, track)));
        }
        EXPECT_LT(widest, 60.0) << "steering " << steer;
        EXPECT_GT(gameRace.racers[0].wallPushes, 0) << "steering " << steer;
    }
    ASSERT_EQ(chdir(previousDir.c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryTrack, HeldUp, ::testing::Values(0, 1, 2));

// A one-lap race against two rivals from the grid (off the centre line), the
// way back on and Up held without steering: the walls carry the ship on round
// the lap, never crawling along one (under a quarter of top speed) for longer
// than the stuck rule and its fades would take to put it back.
TEST_P(HeldUp, AgainstRivalsFromTheGridTheLapIsFlownRoundTheWalls) {
    char cwd[4096];
    const std::string previousDir = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
    ASSERT_EQ(flight::enterRaceWithoutWindow(GAME_DIR, trackFilePath(GetParam())), "");
    configVars.option[kOptionRecovery] = 1;
    configVars.option[kOptionSolidWalls] = 1;
    RaceSetup setup;
    setup.rivals = 2;
    setup.laps = 1;
    prepareRaceState(gameRace, setup);
    ASSERT_TRUE(gameRace.rules.solidWalls && gameRace.rules.recovery && gameRace.rules.countdown);
    const TrackView track = currentTrack();
    const Racer& me = gameRace.racers[gameRace.player];
    ShipControls controls[kMaxRacers];
    StepClock clock;
    int32_t slowMs = 0, longestSlowMs = 0;
    for (int k = 0; k < (kCountdownMs + 150000) / kStepMs && me.lap.lapCount < 1; ++k) {
        readRaceControls(gameRace, controls, 1.0);
        ShipControls& keys = controls[gameRace.player];
        keys = ShipControls();
        keys.axis[kAxisThrust1] = keys.axis[kAxisThrust2] = 1.0f;
        clock.fixedNow += kStepMs;
        raceStep(gameRace, controls, track, 1.0, clock);
        ASSERT_LT(std::fabs(acrossTheRoad(me.ship, track)), 60.0) << "step " << k;
        const double mx = me.ship.position.x - me.stepFrom.x, mz = me.ship.position.z - me.stepFrom.z;
        const bool crawling = raceUnderway(gameRace) && me.recovery == RecoveryPhase::None &&
                              std::sqrt(mx * mx + mz * mz) < 0.25 * kTopShipSpeed;
        slowMs = crawling ? slowMs + kStepMs : 0;
        longestSlowMs = std::max(longestSlowMs, slowMs);
    }
    fakeConsoleText().clear();
    EXPECT_GE(me.lap.lapCount, 1) << "at node " << me.ship.currentNode << ", speed " << me.ship.speed;
    EXPECT_LE(longestSlowMs, 3000 + 300 + 400);
    EXPECT_GT(me.wallPushes, 0);
    ASSERT_EQ(chdir(previousDir.c_str()), 0);
}

}  // namespace
