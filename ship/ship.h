// The ship's motion, the hover probes, the race's assets and the debug tweak values.
#pragma once
#include <cstdint>

#include "app/config.h"
#include "maths/vec3.h"
#include "model/model.h"
#include "track/track.h"

// A ship is only its motion: cheap to copy, store and compare, so a step can
// run on a copy (an interpolated picture, a prediction, a replay).
struct ShipState {
    Vec3f position;
    Vec3f velocity;
    float pitch = 0, heading = 0, roll = 0;
    // The roll eased as the chase view eases it, lagging the ship's own; the
    // hover height follows it.
    float rollLag = 0;
    int32_t currentNode = 0;
    // The candidate nearest just before the final one in the last nearest-node
    // search; the lap progress reads it.
    int32_t previousNearest = 0;
    float thrust1 = 0, thrust2 = 0, brake = 0;
    float steerLeft = 0, steerRight = 0, halfSteerLeft = 0, halfSteerRight = 0;
    float thrustFraction = 0;
    float trackAlignment = 0;
    float enginePower = 0;
    float speed = 0;
    float hoverHeight = 0;
};

// The ship's model is drawn at this scale, wherever it is drawn.
constexpr float kShipScale = 0.006f;
// Thrust and drag as the physics step applies them; the ship's top speed follows.
constexpr double kThrustForce = 3.5;    // per unit of thrust level
constexpr double kThrustScale = 0.0001;
constexpr double kFullThrust = 2.0;     // both engines full
constexpr double kShipDrag = 0.04f;     // the single nearest 0.04, as the ship always had it
// World units a step at full thrust on the level, where a step's thrust is
// what its drag takes (the speed is read after the drag).
constexpr double kShipTopSpeed = kFullThrust * kThrustForce * kThrustScale * (1.0 - kShipDrag) / kShipDrag;

// The player's paint and the seven rivals' liveries.
constexpr int kLiveryCount = 8;

// What the race loads once: none of it moves with the ship.
struct RaceAssets {
    int32_t raceAssetsLoaded = 0;
    int32_t shipModel = 0;
    // The ship model is in (shipModel), before the rest when a network race needs its probes first.
    int32_t shipModelLoaded = 0;
    int32_t shipList = 0;
    // The ship's list in each paint: 0 the player's own (shipList), 1 to 7
    // the rivals' liveries; 0 where none was built.
    int32_t liveryList[kLiveryCount] = {};
    int32_t overlayTexture = 0;
    float hudOpacity = 0;
    int32_t rocketsTexture = 0;
    int32_t minesTexture = 0;
    int32_t glowTexture = 0;
    // Combat's models, read at the first armed race's entry: 0 where a file
    // was missing or bad, and the flat shape is drawn instead.
    int32_t weaponModelsLoaded = 0;
    int32_t padList = 0, padDarkList = 0;
    int32_t rocketList = 0;
    int32_t mineList = 0;
};
extern RaceAssets raceAssets;

// The seven control values one physics step reads, indexed by ControlAxis,
// and the two weapon keys the race's step reads (above 0.5: held).
struct ShipControls {
    float axis[kShipControlAxes] = {};
    float fire = 0;
    float mine = 0;
};
// Reads the axes through controlAxis in the order the step has always read them.
ShipControls readShipControls();

struct HoverProbe {
    float elevation = 0;
    float azimuth = 0;
    float forceScale = 0;
    float forceLevel = 0;
    float hitHeight = 0;  // 0 means no hit yet
    Vec3f direction;
    Vec3f turnedDirection;
    Vec3f projectionAngles;
    Vec3f rayTop;
    Vec3f rayBottom;
    float unused[3] = {0, 0, 0};
};
constexpr int kProbeSlots = 12;

// A ship's probes. Their last hits carry over from frame to frame, so a copy
// of a ship that settles on the track needs its own set.
struct ProbeSet {
    HoverProbe probe[kProbeSlots];
    int count = 0;
    float localPosition[13][3] = {};
    int active() const { return count < 0 ? 0 : (count < kProbeSlots ? count : kProbeSlots); }
};
// 12 zeroed probes, zeroed local positions.
ProbeSet freshProbes();
void allocateProbes(ProbeSet& probes);

void directionFromAngles(HoverProbe& probe);
void projectionAngles(HoverProbe& probe);
void normaliseDirection(HoverProbe& probe);

extern float debugTweak[7];

// One physics step: nearest node, control levels, heading, roll, thrust,
// drag, brake, move, camera. Reads and writes only what it is given.
void shipPhysicsStep(ShipState& ship, const ShipControls& controls, const TrackView& track, double timeFactor);
// Five probes on the footprint of the ship's model (none: a point at the origin).
void setUpProbes(ProbeSet& probes, const Model* shipModel);
void placeProbeRays(ProbeSet& probes, const ShipState& ship);
void updateHoverHeight(ShipState& ship, const ProbeSet& probes);
// Pushes the ship off the walls and lands the probes on the road of the five
// nodes around its current node; returns the number of wall pushes.
int collideWithTrack(ShipState& ship, ProbeSet& probes, const TrackView& track, double timeFactor);

// A face of a collision mesh in world space, corners in the face's order.
struct ClipPolygon {
    int cornerCount = 0;  // 3 or 4
    Vec3f corner[4];
};
constexpr float kNoHit = -999.0f;
void fitClipMesh(const TrackView& track, int node);
// The face's corners from a mesh, carried through a column-major matrix when
// one is given; false when the face is not a triangle or a quad, or names a
// vertex the mesh lacks.
bool facePolygon(const Model& mesh, const Face& face, ClipPolygon& polygon, const double* transform = nullptr);
// Pushes the ship out along the face normal when the point lies behind the
// plane; true when it pushed.
bool wallPush(ShipState& ship, const ClipPolygon& polygon, const Vec3f& point, double timeFactor);
// Height of the ray's crossing inside the face, or kNoHit.
float rayPolygonHeight(const ClipPolygon& polygon, const Vec3f& a, const Vec3f& b);
// Escape ends the loop unless escapeEnds is false (the race's pause takes it).
void debugKeys(ShipState& ship, bool escapeEnds = true);
// The tweak-key pieces the other modes share with the race.
float tweakStep();  // 0.1, x10 with left Ctrl, /10 with left Shift, times timeFactor
void applyTweakKeys(float step, int count = 7);  // values 0 to count - 1
void printTweakRows();  // console rows 1 to 3
