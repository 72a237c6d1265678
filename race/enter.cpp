#include <cmath>

#include "app/display.h"
#include "app/frameclock.h"
#include "app/platform.h"
#include "race/enter.h"
#include "ship/ship.h"
#include "track/track.h"

int loadShipModel() {
    const int model = loadModel("data\\ships\\pigeon4\\body.obj");
    centreModel(model);
    normaliseModel(model);
    return model;
}

const Model* raceShipModel() {
    const int model = raceAssets.shipModel;
    const bool known = model >= 0 && model < static_cast<int>(modelTable.models.size());
    return known ? &modelTable.models[model] : nullptr;
}

void placeShipOnStart(ShipState& s, const TrackView& track) {
    int start = track.startNode;
    if (start < 0 || start >= kNodeSlots) start = 0;  // never index past the table
    const TrackNode& node = track.nodes[start];
    s.position = node.position;
    s.pitch = 0.0f;
    s.heading = 0.0f;
    s.roll = 0.0f;
    const float halfTurn = 180.0f;
    s.heading = static_cast<float>(std::atan2(static_cast<double>(node.forward.z), node.forward.x) * halfTurn /
                                       kGamePi -
                                   90.0);
    s.rollLag = s.roll;
    s.currentNode = start;
}

void prepareRaceState(Race& race, const RaceSetup& setup) {
    const TrackView track = currentTrack();
    race.racerCount = 1;
    race.viewed = 0;
    race.player = 0;
    Racer& r = race.racers[0];
    r = Racer();
    placeShipOnStart(r.ship, track);
    r.before = r.ship;
    r.human = !setup.autopilotFlies;
    allocateProbes(r.probes);
    setUpProbes(r.probes, raceShipModel());
    race.camera = ChaseCamera();
    placeCameraOn(race.camera, r.ship);
    race.cameraBefore = race.camera;
    race.clock = SteadyClock();
    race.starting = true;
    race.autopilot.surveyTrack(track);
    beginRaceRules(race, timeTrialRules());
    frameClock.tick = static_cast<int32_t>(platformTicks());
}
