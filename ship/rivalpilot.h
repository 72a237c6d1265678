// The computer rival: the autopilot's steering and speed judgement, flown by a
// character of its own (its line, margin, braking, reaction and slips), and
// aware of the ships around it. It returns controls like any pilot: no speed
// bonus, the same physics step as everyone.
#pragma once
#include <cstdint>

#include "ship/autopilot.h"
#include "ship/ship.h"
#include "track/track.h"

enum class RivalLevel { Easy = 0, Normal = 1, Hard = 2 };

// How a rival flies, drawn once from its seed.
struct RivalCharacter {
    RivalLevel level = RivalLevel::Normal;
    double inside = 0;       // bend offset toward the inside, share of the usable half width (negative: outside)
    double apexDelay = 0;    // nodes the inside point comes after the bend's middle: a late apex
    double entryWide = 0;    // share of the half width taken outside before a bend
    double margin = 0.7;     // share of the turn-limited speed it takes bends at
    double slowing = 0.02;   // speed it believes it sheds per world unit: higher brakes later
    double pace = 1.0;       // share of the ship's top speed it is willing to fly on the straights
    int reactionSteps = 0;   // steps between seeing and the controls acting
    double mistakesPerLap = 0;  // small slips (a lift, a drift off the line), on average
};

// Its memory between steps, kept in the racer: no globals.
constexpr int kRivalMaxDelay = 6;
struct RivalMemory {
    ShipControls queued[kRivalMaxDelay];  // controls waiting out the reaction delay
    int queueHead = 0;
    int queueFill = 0;
    uint32_t random = 0;      // its own generator's state
    int slipSteps = 0;        // steps left of the current slip
    int slipKind = 0;         // 1 a lift off the thrust, 2 a drift off the line
    double slipOffset = 0;
    double line = 0;          // the lateral aim it is easing toward, world units from the centre
    double pass = 0;          // the extra lateral aim for passing a ship ahead
};

struct RivalPilot {
    bool flies = false;  // false: this racer is not a rival
    int number = 0;      // 1 for the first rival: its livery
    int name = 0;        // index in the rivals' names
    uint32_t seed = 0;
    RivalCharacter character;
    RivalMemory memory;
};

// The rivals' names: short, upper case, A-Z, 0-9 and space.
constexpr int kRivalNameCount = 12;
extern const char* const kRivalNames[kRivalNameCount];
const char* rivalName(const RivalPilot& pilot);

// The character a seed gives at a level to rival number (1 to 7: its third
// of the field's pace); the same seed and number always give the same.
RivalCharacter rivalCharacter(uint32_t seed, RivalLevel level, int number);
// A rival ready for the start: character drawn, memory fresh.
RivalPilot makeRivalPilot(uint32_t seed, RivalLevel level, int number);

// The other ships a pilot sees this step (itself not among them).
constexpr int kRivalTrafficSlots = 8;
struct RivalTraffic {
    const ShipState* ships[kRivalTrafficSlots] = {};
    int count = 0;
    void add(const ShipState& ship) {
        if (count < kRivalTrafficSlots) ships[count++] = &ship;
    }
};

// This step's controls for the rival's ship. base is the race's surveyed
// autopilot: its bend table and steering are shared by every pilot.
ShipControls rivalControls(RivalPilot& pilot, const Autopilot& base, const ShipState& ship, const TrackView& track,
                           const RivalTraffic& traffic, double timeFactor);

// A ship's place across the road at its node: world units along the node's
// side, 0 on the centre line.
double lateralPlace(const ShipState& ship, const TrackView& track);
// Nodes from a to b in the racing direction (toward lower indices), in [0, nodeCount).
int nodesAhead(int from, int to, const TrackView& track);
