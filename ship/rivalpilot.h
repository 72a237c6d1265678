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

// Steps (5 s) a rival carries a weapon unused before it takes rougher chances.
constexpr int kRivalPatientSteps = 250;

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
    // Its weapons: steps a target has stayed lined up, a ship close behind,
    // and the key it pressed last step (a press is one step; then it lets go).
    int aimSteps = 0;
    int dropSteps = 0;
    int keyDown = 0;
    int holdSteps = 0;  // steps it has carried a weapon since it last used one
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
    bool open[kRivalTrafficSlots] = {};  // may be aimed at: a ship that cannot be hit never is
    int count = 0;
    // A lit pad ahead it may fly over (races with weapons): its node and place across the road.
    bool padWanted = false;
    int padNode = 0;
    double padLateral = 0;
    void add(const ShipState& ship, bool canAim = true) {
        if (count < kRivalTrafficSlots) {
            open[count] = canAim;
            ships[count++] = &ship;
        }
    }
};

// This step's controls for the rival's ship. base is the race's surveyed
// autopilot: its bend table and steering are shared by every pilot.
ShipControls rivalControls(RivalPilot& pilot, const Autopilot& base, const ShipState& ship, const TrackView& track,
                           const RivalTraffic& traffic, double timeFactor);

// What a rival may use this step, and how its rockets fly.
struct RivalArms {
    bool rocket = false;       // it carries one and the race has them
    bool mine = false;
    double rocketSpeed = 0;    // world units a step
    double rocketReach = 0;    // how near a ship's centre a rocket bursts
    int rocketLifeSteps = 0;
    double driftShare = 0;     // most of the rocket's speed its angle to the road turns across it
};
// How a level times and aims: steps a target must stay lined up before it
// fires, and how wide of the rocket's reach it still calls lined up.
struct RivalAim {
    int waitSteps = 0;
    double slack = 1.0;
};
RivalAim rivalAim(RivalLevel level);
// Sets c.fire at a ship ahead its rocket would meet, c.mine with a ship close
// behind on its line; only ships traffic marks open are aimed at.
void rivalWeapons(RivalPilot& pilot, const ShipState& ship, const TrackView& track, const RivalTraffic& traffic,
                  const RivalArms& arms, ShipControls& c);

// A ship's place across the road at its node: world units along the node's
// side, 0 on the centre line.
double lateralPlace(const ShipState& ship, const TrackView& track);
// Nodes from a to b in the racing direction (toward lower indices), in [0, nodeCount).
int nodesAhead(int from, int to, const TrackView& track);
