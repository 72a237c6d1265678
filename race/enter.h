// Race entry: assets once, the track, the ship on the start node, then the loop.
#pragma once

#include <string>

// Runs one race on the default track until Escape ends it (GL layer).
void enterRace();
// The same on the track file at trackPath, a game path (GL layer).
void enterRaceOn(const std::string& trackPath);
// Ship model, its list and the HUD textures; once per run (GL layer).
void loadRaceAssets();

// The windowless part of race entry, shared with the flight tests:
// loads the ship model, centred and scaled to unit radius; returns its index.
int loadShipModel();
// The model raceAssets.shipModel names, or null when the table lacks it.
struct Model;
const Model* raceShipModel();
// The ship on the start node, facing toward lower node indices.
void placeShipOnStart();
// Ship placed, clock started and probes set; the race loop may follow once
// raceStart is set.
void prepareRaceState();
