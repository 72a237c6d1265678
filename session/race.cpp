#include "session/race.h"

#include <cmath>

#include "maths/vecmath.h"

namespace {

// The chase view's eye, above and behind the point it follows.
constexpr float kEyeAbove = -0.00153f;
constexpr float kEyeBehind = -0.009225f;

// How hard the walls pushed: the velocity the push changed.
float pushSize(const Vec3f& before, const Vec3f& after) {
    const double dx = static_cast<double>(after.x) - before.x, dy = static_cast<double>(after.y) - before.y,
                 dz = static_cast<double>(after.z) - before.z;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

}  // namespace

void placeCameraOn(ChaseCamera& camera, const ShipState& ship) {
    camera.position = ship.position;
    camera.pitch = ship.pitch;
    camera.heading = ship.heading;
    camera.roll = ship.roll;
}

void followShip(ChaseCamera& camera, const ShipState& ship) {
    camera.position = {mix(camera.position.x, ship.position.x, 0.6), mix(camera.position.y, ship.position.y, 0.6),
                       mix(camera.position.z, ship.position.z, 0.6)};
    camera.pitch = mix(camera.pitch, ship.pitch, 0.45);
    camera.heading = mix(camera.heading, ship.heading, 0.45);
    camera.roll = mix(camera.roll, ship.roll, 0.45);
    camera.offsetY = kEyeAbove;
    camera.offsetZ = kEyeBehind;
}

ChaseCamera interpolateCamera(const ChaseCamera& before, const ChaseCamera& after, double t) {
    ChaseCamera c = after;
    c.position = mix(before.position, after.position, t);
    c.pitch = mix(before.pitch, after.pitch, t);
    c.heading = mix(before.heading, after.heading, t);
    c.roll = mix(before.roll, after.roll, t);
    return c;
}

RaceStepNote stepRacers(Race& race, const ShipControls* controls, const TrackView& track, double timeFactor,
                        const StepClock& clock) {
    RaceStepNote note;
    note.raceStart = race.starting;
    for (int i = 0; i < race.racerCount; ++i) {
        Racer& r = race.racers[i];
        shipPhysicsStep(r.ship, controls[i], track, timeFactor);
        if (i == race.viewed) followShip(race.camera, r.ship);
        note.now[i] = clock.now();
        updateLapProgress(r.lap, r.ship, track, note.now[i], race.starting ? 1 : 0);
    }
    race.starting = false;
    return note;
}

void contactPass(Race&) {}

void settleRacers(Race& race, const TrackView& track, double timeFactor, const RaceStepNote& note) {
    for (int i = 0; i < race.racerCount; ++i) {
        Racer& r = race.racers[i];
        placeProbeRays(r.probes, r.ship);
        const Vec3f before = r.ship.velocity;
        r.wallPushes += collideWithTrack(r.ship, r.probes, track, timeFactor);
        const float push = pushSize(before, r.ship.velocity);
        if (push > r.wallPush) r.wallPush = push;
        updateHoverHeight(r.ship, r.probes);
    }
    const Racer& v = race.viewedRacer();
    race.records.lastStep =
        noteLapStep(race.records, v.lap, v.ship, note.now[race.viewed], note.raceStart ? 1 : 0, v.human);
}

void raceStep(Race& race, const ShipControls* controls, const TrackView& track, double timeFactor,
              const StepClock& clock) {
    const RaceStepNote note = stepRacers(race, controls, track, timeFactor, clock);
    contactPass(race);
    settleRacers(race, track, timeFactor, note);
}

int steadyRaceSteps(Race& race, const ShipControls* controls, const TrackView& track, int32_t realNow) {
    if (race.starting) {
        // The race's first frame runs one step, so the lap clock starts at once.
        race.clock = SteadyClock();
        race.clock.lastTick = realNow - kStepMs;
        for (int i = 0; i < race.racerCount; ++i) race.racers[i].before = race.racers[i].ship;
        race.cameraBefore = race.camera;
    }
    const int steps = stepsDue(race.clock, realNow);
    for (int s = 0; s < steps; ++s) {
        for (int i = 0; i < race.racerCount; ++i) race.racers[i].before = race.racers[i].ship;
        race.cameraBefore = race.camera;
        race.clock.gameTime += kStepMs;
        StepClock clock;
        clock.fixedNow = race.clock.gameTime;
        raceStep(race, controls, track, 1.0, clock);
    }
    return steps;
}
