// Combat: pads on the road, rockets, mines and the ships' shields. Plain
// records in fixed arrays, held by the Race and stepped by its step after
// contact; nothing here allocates.
#pragma once
#include <cstdint>
#include <string>

#include "maths/vec3.h"
#include "ship/ship.h"
#include "track/track.h"

// A race's weapons (option 20): none, rockets and mines, rockets only, mines only.
enum WeaponsChoice : int8_t { kWeaponsNone = 0, kWeaponsAll = 1, kWeaponsRockets = 2, kWeaponsMines = 3 };
// Option 20's value as a choice: anything but 1 to 3 is none.
int weaponsChoiceOf(int value);
// The choices by the names the command lines take: "off", "all", "rockets", "mines".
const char* weaponsChoiceName(int choice);
// The choice a name gives, or -1 for any other name.
int weaponsChoiceNamed(const std::string& name);
inline bool rocketsAllowed(int choice) { return choice == kWeaponsAll || choice == kWeaponsRockets; }
inline bool minesAllowed(int choice) { return choice == kWeaponsAll || choice == kWeaponsMines; }

// Pads: rows of three across the road at four places a lap.
constexpr int kPadPlaces = 4;
constexpr int kPadsPerPlace = 3;
constexpr int kPadCount = kPadPlaces * kPadsPerPlace;
constexpr float kPadLateral = 0.07f;   // world units between the row's pads (the road's half width is 0.12)
constexpr float kPadReach = 0.028f;    // a ship's centre this near a pad's flies over it
constexpr int32_t kPadDarkMs = 3000;

// What a pad gives.
constexpr int kPickupRockets = 3;
constexpr int kPickupMines = 5;
constexpr int kCarryMax = 9;

// Rockets: along the road at about 2.5 times the ship's top speed.
constexpr double kRocketSpeed = 2.5 * kShipTopSpeed;  // world units a step
constexpr int32_t kRocketLifeMs = 3000;
constexpr float kRocketReach = 0.0096f;  // two hull radii: a rocket this near a ship's centre bursts on it
constexpr float kWallHalfWidth = 0.12f;  // the road's walls, from the centre line
constexpr int32_t kLaunchGapMs = 250;
constexpr double kRocketDriftShare = 0.25;  // most of its speed its angle to the road turns across it    // a held key or a bouncing one fires no faster

// Mines: dropped behind, armed after half a second, lying 30 s.
constexpr int32_t kMineArmMs = 500;
constexpr int32_t kMineLifeMs = 30000;
constexpr float kMineReach = 0.0096f;
constexpr float kMineBehind = 0.015f;    // behind the dropper's centre, clear of its hull

// The shield and a hit's cost, the same for every ship.
constexpr float kFullEnergy = 100.0f;
constexpr float kRocketCost = 25.0f;
constexpr float kMineCost = 15.0f;
constexpr float kBackEnergy = 50.0f;     // a knocked-out ship's, when it is put back
constexpr float kHitSpeedKept = 0.25f;   // the share of its speed a hit ship keeps
constexpr int32_t kWobbleMs = 1000;
constexpr int32_t kImmuneMs = 2000;
constexpr int32_t kRegenAfterMs = 5000;
constexpr double kRegenPerSecond = 2.0;
constexpr int32_t kKnockOutMs = 3000;
constexpr int32_t kHitFlashMs = 400;

// Room for every rocket and mine eight full ships carry (race.h holds the racers to eight).
constexpr int kCombatRacers = 8;
constexpr int kRocketSlots = kCombatRacers * kCarryMax;
constexpr int kMineSlots = kCombatRacers * kCarryMax;
constexpr int kBurstSlots = 16;

struct WeaponPad {
    Vec3f position;
    int32_t node = 0;
    int32_t darkMs = 0;  // left of its dark time; 0 lit
};

// A rocket holds its place in the road's own terms, so it follows the road
// and its height over it: the node it flies from toward the next (lower) one,
// how far along, and where across.
struct Rocket {
    int8_t live = 0;
    int8_t owner = 0;
    int16_t spare = 0;
    int32_t node = 0;
    float along = 0;     // 0 at node, 1 at the node after it
    float lateral = 0;   // world units along the node's side from the centre line
    float drift = 0;     // lateral change a step, from the angle it left at
    float height = 0;    // above the road
    int32_t ageMs = 0;
    Vec3f position;
    Vec3f before;        // before the last step, for the picture and the sweep
};

struct Mine {
    int8_t live = 0;
    int8_t owner = 0;
    int16_t spare = 0;
    int32_t ageMs = 0;
    Vec3f position;
};

enum BurstKind : int8_t { kBurstRocket = 0, kBurstMine = 1, kBurstWall = 2 };
// A burst seen lately, for the picture and the sound.
struct Burst {
    Vec3f position;
    int8_t kind = 0;
    int8_t live = 0;
    int16_t spare = 0;
    int32_t ageMs = 0;
    int32_t serial = 0;  // grows with each burst, so a frame knows which are new
};

// What a race holds of combat.
struct RaceCombat {
    int8_t weapons = kWeaponsNone;
    int8_t padsPlaced = 0;
    int16_t spare = 0;
    uint32_t seed = 0;  // the pickups' draw
    WeaponPad pads[kPadCount];
    Rocket rockets[kRocketSlots];
    Mine mines[kMineSlots];
    Burst bursts[kBurstSlots];
    int32_t burstSerial = 0;
};

// A racer's part: its shield, what it carries, its state after a hit, its figures.
struct RacerCombat {
    float energy = kFullEnergy;
    int32_t rockets = 0;
    int32_t mines = 0;
    int32_t immuneMs = 0;     // cannot be hit while above 0
    int32_t wobbleMs = 0;     // its steering wobbles while above 0
    int32_t knockedOutMs = 0; // engines off while above 0; then put back
    int32_t quietMs = 2 * kRegenAfterMs;  // since its last hit (held at this; a fresh ship has had none)
    int32_t launchGapMs = 0;  // till it may fire or drop again
    int32_t flashMs = 0;      // the HUD's edge flash after a hit
    int8_t fireHeld = 0, mineHeld = 0;
    int16_t earlierHitMs = 2 * kRegenAfterMs;  // since the hit before its last (held at this)
    // Figures for the results and the demo's combat line.
    int32_t pickups = 0;
    int32_t rocketsFired = 0;
    int32_t minesDropped = 0;
    int32_t hitsGiven = 0;
    int32_t hitsTaken = 0;
    int32_t knockouts = 0;
};

// Can be hit now.
inline bool hittable(const RacerCombat& c) { return c.immuneMs <= 0 && c.knockedOutMs <= 0; }
// The rivals leave a hit ship alone a while longer than its immunity, and
// one hit twice in the last 10 s longer still, so no one is hit again and
// again by a whole field.
constexpr int32_t kSparedMs = 4500;
constexpr int32_t kTwiceSparedMs = 2 * kRegenAfterMs;
inline bool openToAim(const RacerCombat& c) {
    return hittable(c) && c.quietMs >= kSparedMs && c.earlierHitMs >= kTwiceSparedMs;
}
// What racer i may fire or drop this step, for its rival pilot.
struct Race;
struct RivalArms;
RivalArms rivalArms(const Race& race, int i);
// The lit pad of the next row ahead of racer i nearest its line, for its pilot.
struct RivalTraffic;
void wantPad(const Race& race, int i, const TrackView& track, RivalTraffic& traffic);

// The four places a lap: the straightest node of each quarter of the lap from
// the start, with its row of three across the road.
void placePads(RaceCombat& combat, const TrackView& track);
// What pad p gives a ship on its lap-th lap: true rockets, false mines. The
// same for the same pad, lap and seed, on every machine.
bool padGivesRockets(uint32_t seed, int pad, int lap, int weapons);
// A ship's centre passes over the pad (its pickup; a client foresees its own with it).
bool overPad(const ShipState& ship, const WeaponPad& pad);
// What pad p gives a ship on its lap-th lap, into its load, with the pickup counted.
void takePad(RacerCombat& c, const RaceCombat& combat, int pad, int lap);
// The controls a racer's state leaves it: none while knocked out, the
// steering wobbling after a hit.
void combatControls(const RacerCombat& combat, ShipControls& controls);
// Clears a race's combat for its start: pads lit, nothing in flight, full shields.
struct Race;
void resetCombat(Race& race, int weapons, uint32_t seed);
// One step of combat after contact: timers, pickups, launches from the
// step's controls, rockets and mines against the ships, knock-outs and the
// way back, the shields' regeneration.
// A ship put back after a knock-out is noted in the step's note as where it
// stands, so the walls' hold after the contacts does not drag it back.
struct RaceStepNote;
void weaponsPass(Race& race, const ShipControls* controls, const TrackView& track, RaceStepNote& note);
// A hit on racer victim by racer owner (itself for its own mine): the same rule for every ship.
void hitRacer(Race& race, int victim, int owner, float cost);
// Where a rocket flies on the road: the world point of its road place.
Vec3f rocketPoint(const TrackView& track, int node, double along, double lateral, double height);
// A rocket not its own comes at racer i from behind and reaches it within a second.
bool rocketComing(const Race& race, int i);
// The number of rockets and mines in flight.
int rocketsInFlight(const RaceCombat& combat);
int minesLying(const RaceCombat& combat);
