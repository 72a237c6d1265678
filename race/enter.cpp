#include <cmath>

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

void placeShipOnStart() {
    ShipState& s = shipState;
    int start = trackInfo.startNode;
    if (start < 0 || start >= kNodeSlots) start = 0;  // never index past the table
    const TrackNode& node = trackNodes[start];
    s.position = node.position;
    s.cameraPosition = s.position;
    s.pitch = 0.0f;
    s.heading = 0.0f;
    s.roll = 0.0f;
    const float halfTurn = 180.0f;
    s.heading = static_cast<float>(std::atan2(static_cast<double>(node.forward.z), node.forward.x) * halfTurn /
                                       3.14159 -
                                   90.0);
    s.cameraPitch = s.pitch;
    s.cameraHeading = s.heading;
    s.cameraRoll = s.roll;
    s.currentNode = start;
}

void prepareRaceState() {
    placeShipOnStart();
    frameClock.tick = static_cast<int32_t>(platformTicks());
    setUpProbes(shipProbes, raceShipModel());
}
