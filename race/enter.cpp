/*
 * Builds a race's starting state: the ship model, the racers with their probes, the camera, the
 * rules and the frame clock. prepareRaceState drives it, putting racer 0 alone on the start node
 * first; when rivals are asked for, placeRivals spreads the field and placeGrid then sets the
 * ships out. The model's index and loaded flags sit in the shared raceAssets, so a model loaded
 * early here is not loaded again by loadRaceAssets.
 */
#include <algorithm>
#include <cmath>

#include "app/display.h"
#include "app/frameclock.h"
#include "app/platform.h"
#include "race/enter.h"
#include "session/grid.h"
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

const Model* raceShipModelLoaded() {
    if (raceAssets.raceAssetsLoaded == 0 && raceAssets.shipModelLoaded == 0) {
        raceAssets.shipModel = loadShipModel();
        raceAssets.shipModelLoaded = 1;
    }
    return raceShipModel();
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
    // The angle is taken in the x, z plane and turned by 90 degrees, so a node whose forward lies
    // along +z gives heading 0 and one along +x gives -90.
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
    // Resetting wipes everything from the last race, so it must come before the ship, probes and
    // human flag are filled in.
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
    if (setup.rivals > 0) {
        // The rivals with their characters, then every ship on the grid.
        placeRivals(race, setup, track);
        const int level = static_cast<int>(setup.rivalLevel);
        // Needs the racerCount that placeRivals has just set.
        placeGrid(race, track, playerGridSlot(level, race.racerCount));
        RaceRules rules = rivalRaceRules();
        rules.laps = setup.laps;
        rules.rivalLevel = level;
        if (setup.weapons >= 0) rules.weapons = weaponsChoiceOf(setup.weapons);
        rules.seed = setup.rivalSeed;
        beginRaceRules(race, rules);
        // The grid has moved the ship since the camera was last placed, so both camera copies are
        // taken again.
        placeCameraOn(race.camera, r.ship);
        race.cameraBefore = race.camera;
    } else {
        beginRaceRules(race, timeTrialRules());
    }
    for (int i = 0; i < race.racerCount; ++i)
        setPilotName(race.racers[i], racerName(race.racers[i], setup.pilot).c_str());
    frameClock.tick = static_cast<int32_t>(platformTicks());
}

namespace {

// A ship set down on a node's centre line, facing the racing direction.
void placeOnNode(Racer& r, const TrackView& track, int node) {
    // Only the copy's startNode changes, which reuses placeShipOnStart's range check and heading
    // for any node.
    TrackView at = track;
    at.startNode = node;
    placeShipOnStart(r.ship, at);
    r.before = r.ship;
}

}  // namespace

void placeRivals(Race& race, const RaceSetup& setup, const TrackView& track) {
    const int rivals = std::max(0, std::min(setup.rivals, kMaxRacers - 1));
    if (rivals == 0) return;
    // With 3 rivals the column has 4 slots: racer 0 takes slot 3 on Hard, 2 on Normal and 0 on
    // Easy.
    const int count = rivals + 1;
    // Slot 0 is the front of the column, on the start node.
    int ownSlot = count / 2;
    if (setup.rivalLevel == RivalLevel::Hard) ownSlot = count - 1;
    if (setup.rivalLevel == RivalLevel::Easy) ownSlot = 0;
    int start = track.startNode;
    if (start < 0 || start >= kNodeSlots) start = 0;
    // At least 1, so that the modulo in slotNode never divides by zero on an empty track.
    const int nodes = std::max(1, std::min(track.nodeCount, kNodeSlots));
    auto slotNode = [&](int slot) { return (start + slot * kStartSpacingNodes) % nodes; };
    race.racerCount = count;
    placeOnNode(race.racers[0], track, slotNode(ownSlot));
    int slot = 0;
    for (int k = 1; k <= rivals; ++k, ++slot) {
        // Steps over racer 0's place: with ownSlot 2, rivals 1, 2 and 3 get slots 0, 1 and 3.
        if (slot == ownSlot) ++slot;
        Racer& r = race.racers[k];
        r = Racer();
        placeOnNode(r, track, slotNode(slot));
        allocateProbes(r.probes);
        setUpProbes(r.probes, raceShipModel());
        r.rival = makeRivalPilot(setup.rivalSeed * 7919u + static_cast<uint32_t>(k), setup.rivalLevel, k);
        // Set after makeRivalPilot, whose result replaces the whole rival. Consecutive k take
        // consecutive names, wrapping at kRivalNameCount.
        r.rival.name = static_cast<int>((setup.rivalSeed + static_cast<uint32_t>(k) - 1u) % kRivalNameCount);
    }
    placeCameraOn(race.camera, race.racers[0].ship);
    race.cameraBefore = race.camera;
}

std::string racerName(const Racer& racer, const std::string& pilot) {
    return racer.rival.flies ? rivalName(racer.rival) : pilot;
}
