// The race loop and the end of its frame.
#pragma once

// One pass per frame until loopExit; then the key guard is set 150 ms ahead.
void raceLoop();
// Probe rays, collision, hover height, frame clock, the 20 ms sleep.
void endOfFrame();
