// One race frame: the 3-D passes around the ships, then the 2-D overlay, all
// read from the frame's view.
#pragma once

#include "race/view.h"
#include "track/track.h"

// Draws the frame into the back buffer; the race loop swaps afterwards.
void renderRaceFrame(const RaceView& view);

// Measurement hook, unused by the game itself. With framePassMark set, the
// frame calls it after each step (benchmarks time the passes with it).
enum class FrameStep { Clear, GlowCapture, Dome, Objects, Ship, Track, Flames, GlowComposite, Text, Hud, Finish };
extern void (*framePassMark)(FrameStep step);

// The 3-D passes; each sets up its own camera and restores the modelview.
void drawSegmentObjects(const RaceView& view);
void drawShip(const RaceView& view);  // every ship in the view, each in its livery
// The list a ship of that livery is drawn with: the player's own ship for 0,
// a livery out of range or one that was not built.
uint32_t liveryShipList(int livery);
// Other ships than the watched one lose their flames (and so their glow)
// beyond this distance from the camera: some 12 ship lengths, where a ship
// is about 35 pixels across at 800 x 600 and its flames some ten pixels.
// Nearer, their trails are drawn a trail at a time (SpriteDraws::OnePerTrail).
constexpr float kFlameDistance = 0.15f;
bool flamesDrawn(const RaceView& view, int ship);
void drawTrackSegments(const RaceView& view);
// Pads, mines, rockets and bursts, with weapons only (race/combat_gl.cpp).
void drawCombat(const RaceView& view);
void drawSkyDome(const ChaseCamera& camera);
void drawEngineFlames(const RaceView& view);
// The ghost ship, translucent, after the scene's passes.
void drawGhostShip(const RaceView& view);
// Inside the 2-D overlay, after the HUD, in rows it leaves free.
void drawRecordHud(const RaceView& view);

// The camera of every 3-D race pass: pushes the modelview, then view offset,
// camera heading and minus the camera position. Light 0 goes to (-3, 3, -3)
// either before the last translation (it keeps that offset from the camera)
// or after it (it stands at that world point).
enum class LightPlacement { CameraRelative, WorldPoint };
void pushRaceView(const ChaseCamera& camera, LightPlacement light);

// Where a ship model is drawn: a ship's pose or a recorded one.
struct ShipPose {
    Vec3f position;
    float pitch = 0, heading = 0, roll = 0;
};
inline ShipPose shipPose(const ShipState& s) { return {s.position, s.pitch, s.heading, s.roll}; }
inline ShipPose shipPose(const GhostPose& g) { return {g.position, g.pitch, g.heading, g.roll}; }
// A ship's model transform under a camera of that heading, shared by the
// ships, their flames and the ghost.
void applyShipTransform(const ShipPose& pose, float cameraHeading);

// The segment at `offset` from the ship's segment, wrapped once into the table.
// A node far outside the table gives -1 rather than an index past the end.
inline int windowSegment(int currentNode, int offset) {
    int s = currentNode / kNodesPerSegment + offset;
    if (s < 0) s += kSegmentSlots;
    if (s >= kSegmentSlots) s -= kSegmentSlots;
    return (s < 0 || s >= kSegmentSlots) ? -1 : s;
}
