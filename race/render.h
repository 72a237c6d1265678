// One race frame: the 3-D passes around the ship, then the 2-D overlay.
#pragma once

// Draws the frame into the back buffer; the race loop swaps afterwards.
void renderRaceFrame();

// Measurement hook, unused by the game itself. With framePassMark set, the
// frame calls it after each step (benchmarks time the passes with it).
enum class FrameStep { Clear, GlowCapture, Dome, Objects, Ship, Track, Flames, GlowComposite, Text, Hud, Finish };
extern void (*framePassMark)(FrameStep step);

// The 3-D passes; each sets up its own camera and restores the modelview.
void drawSegmentObjects();
void drawShip();
void drawTrackSegments();
void drawSkyDome();
// The ghost ship, translucent, after the scene's passes.
void drawGhostShip();
// Inside the 2-D overlay, after the HUD, in rows it leaves free.
void drawRecordHud();

// The camera of every 3-D race pass: pushes the modelview, then view offset,
// camera heading and minus the camera position. Light 0 goes to (-3, 3, -3)
// either before the last translation (it keeps that offset from the camera)
// or after it (it stands at that world point).
enum class LightPlacement { CameraRelative, WorldPoint };
void pushRaceView(LightPlacement light);
// The ship's model transform, shared by the ship and its flames.
void applyShipTransform();

// The segment at `offset` from the ship's segment, wrapped once into 0..31.
// A node far outside the table gives -1 rather than an index past the end.
inline int windowSegment(int currentNode, int offset) {
    int s = currentNode / 16 + offset;
    if (s < 0) s += 32;
    if (s >= 32) s -= 32;
    return (s < 0 || s >= 32) ? -1 : s;
}
