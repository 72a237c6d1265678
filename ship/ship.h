// The ship's state, the hover probes and the debug tweak values.
#pragma once
#include <cstdint>

#include "model/model.h"

struct ShipState {
    Vec3f position;
    Vec3f velocity;
    float pitch = 0, heading = 0, roll = 0;
    Vec3f cameraPosition;
    float cameraPitch = 0, cameraHeading = 0, cameraRoll = 0;
    int32_t currentNode = 0;
    float thrust1 = 0, thrust2 = 0, brake = 0;
    float steerLeft = 0, steerRight = 0, halfSteerLeft = 0, halfSteerRight = 0;
    float thrustFraction = 0;
    float trackAlignment = 0;
    float enginePower = 0;
    float speed = 0;
    float hoverHeight = 0;
    float viewOffsetY = 0, viewOffsetZ = 0;
    // Race assets and the start flag.
    int32_t raceAssetsLoaded = 0;
    int32_t shipModel = 0;
    int32_t shipList = 0;
    int32_t overlayTexture = 0;
    float hudOpacity = 0;
    int32_t rocketsTexture = 0;
    int32_t minesTexture = 0;
    int32_t glowTexture = 0;
    int32_t raceStart = 0;
};
extern ShipState shipState;
extern int previousNearest;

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
extern HoverProbe hoverProbes[kProbeSlots];
extern int probeCount;
extern float probeLocalPosition[13][3];
void allocateProbes();  // start-up: 12 zeroed probes, zeroed local positions

extern float debugTweak[7];

void shipPhysicsStep();
void setUpProbes();
void placeProbeRays();
void updateHoverHeight();
void collideWithTrack(int node);

// A face of a collision mesh in world space, corners in the face's order.
struct ClipPolygon {
    int cornerCount = 0;  // 3 or 4
    Vec3f corner[4];
};
constexpr float kNoHit = -999.0f;
void fitClipMesh(int node);
// Pushes the ship out along the face normal when the point lies behind the plane.
void wallPush(const ClipPolygon& polygon, const Vec3f& point);
// Height of the ray's crossing inside the face, or kNoHit.
float rayPolygonHeight(const ClipPolygon& polygon, const Vec3f& a, const Vec3f& b);
// Wall pushes so far, counted for tuning and tests; nothing in the game reads it.
extern int wallPushCount;
void debugKeys();
// The tweak-key pieces the other modes share with the race.
float tweakStep();  // 0.1, x10 with left Ctrl, /10 with left Shift, times timeFactor
void applyTweakKeys(float step, int count = 7);  // values 0 to count - 1
void printTweakRows();  // console rows 1 to 3
