// Race entry: assets once, the track, the ship on the start node, then the loop.
#pragma once

#include <string>

#include "session/player.h"
#include "session/race.h"

// Who flies the race's ship, and who races it.
struct RaceSetup {
    bool autopilotFlies = false;  // the demo: the computer at the controls
    int rivals = 0;               // computer rivals beside the race's own ship, 0 to kMaxRacers - 1
    RivalLevel rivalLevel = RivalLevel::Normal;
    uint32_t rivalSeed = 1;       // the rivals' characters and names follow from it
    int laps = 3;                 // laps of a race against rivals
    int weapons = -1;             // a race against rivals' weapons (WeaponsChoice); -1 option 20's
    // The game and the menu keep the player's laps as records, under the pilot's name.
    bool keepRecords = false;
    std::string pilot = PlayerChoices().pilot;
};

// Runs one race on the default track until Escape ends it (GL layer).
void enterRace(const RaceSetup& setup = RaceSetup());
// The same on the track file at trackPath, a game path (GL layer).
void enterRaceOn(const std::string& trackPath, const RaceSetup& setup = RaceSetup());
// The assets once, the hidden cursor, the letterbox and the lines' width, as
// every race on this screen starts (GL layer).
void readyRaceDisplay();
// Ship model, its list, the rivals' liveries and the HUD textures; once per run (GL layer).
void loadRaceAssets();
// The pad, rocket and mine models as lists, once; an armed race's entry calls it.
// directory holds pad.obj, rocket.obj and mine.obj.
void loadWeaponModels(const std::string& directory = "data\\weapons\\");
// Livery n's material library beside the ship's files ("...\\livery3.mtl").
std::string liveryLibrary(int n);
// The ship model's list with the materials of that library, the model's own
// materials put back after; 0, with one line said, when the library is
// missing or does not name the ship's materials in order (GL layer).
int32_t buildLiveryList(int model, const std::string& library);

// The windowless part of race entry, shared with the flight tests:
// loads the ship model, centred and scaled to unit radius; returns its index.
int loadShipModel();
// The model raceAssets.shipModel names, or null when the table lacks it.
struct Model;
const Model* raceShipModel();
// The race's ship model, loaded now (windowless) when the race's assets are
// not in yet: a network race lays out its probes as soon as it starts, and a
// layout from the menu's unscaled model would not be the server's.
const Model* raceShipModelLoaded();
// The ship on the start node, facing toward lower node indices.
void placeShipOnStart(ShipState& ship, const TrackView& track);
// The race's one racer on the start node with its probes set, the camera on
// it, the lap clocks waiting for the first step (or the countdown, option 13),
// the time trial's rules, and the frame clock started. The race's records are
// left as they are.
void prepareRaceState(Race& race, const RaceSetup& setup = RaceSetup());
// After racer 0 is placed: setup.rivals more racers, each a rival with a
// character from the seed, in a column a few nodes apart behind the start
// (racer 0 takes the back on HARD, the middle on NORMAL, the front on EASY).
void placeRivals(Race& race, const RaceSetup& setup, const TrackView& track);
// Nodes between two ships of the starting column.
constexpr int kStartSpacingNodes = 6;
// The pilot's name a racer shows: a rival's own, else the race's pilot.
std::string racerName(const Racer& racer, const std::string& pilot);
