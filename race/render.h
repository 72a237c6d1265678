// One race frame: the 3-D passes around the ship, then the 2-D overlay.
#pragma once

// Draws the frame into the back buffer; the race loop swaps afterwards.
void renderRaceFrame();

// The 3-D passes; each sets up its own camera and restores the modelview.
void drawSegmentObjects();
void drawShip();
void drawTrackSegments();

// The segment at `offset` from the ship's segment, wrapped once into 0..31.
// A node outside the table gives -1 rather than an index past the end.
inline int windowSegment(int currentNode, int offset) {
    int s = currentNode / 16 + offset;
    if (s < 0) s += 32;
    if (s >= 32) s -= 32;
    return (s < 0 || s >= 32 || currentNode < 0) ? -1 : s;
}
