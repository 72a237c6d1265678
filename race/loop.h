// The race loop, and the simulation it runs on the running game's records.
#pragma once

// One pass per frame until loopExit; then the key guard is set 150 ms ahead.
void raceLoop();
// The controls read once, the physics step, the lap progress; console rows 4 and 5.
void raceShipStep();
// Probe rays, collision with the track and hover height.
void settleShip();
// settleShip, then the frame clock and the 20 ms sleep.
void endOfFrame();

// Wall pushes so far, counted for tuning and tests; nothing in the game reads it.
extern int wallPushCount;
