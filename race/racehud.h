// What a race against rivals adds over the picture: the place, lap and gap
// rows, the countdown, "FINISHED" with the place, the results table and the
// fade of the way back to the track. Drawn from the view's race fields only;
// the time trial leaves them all off and draws none of it. "WRONG WAY" comes
// with solid walls, in either.
#pragma once
#include <cstddef>
#include <cstdint>

#include "race/view.h"

// The texts, written into fixed buffers (nothing is allocated in a frame).
// "3/6"
void formatPlace(char* out, size_t size, int place, int of);
// "LAP 2/3"
void formatRaceLap(char* out, size_t size, int lap, int laps);
// The gap in seconds with its sign in front: '+', 1230 ms gives "+1.23".
// The gap's own sign is dropped; the hundredths are cut, not rounded, as the lap clock's are.
void formatRaceGap(char* out, size_t size, char sign, int32_t ms);
// "1ST PLACE", "2ND PLACE", "3RD PLACE", "4TH PLACE".
void formatFinishPlace(char* out, size_t size, int place);

// Inside the 2-D overlay, after the HUD and the record's rows; leaves the
// blend at (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA) and the modelview as found.
void drawRaceHud(const RaceView& view);
// Layout in the HUD's 800-unit space, 10.34 units lower as the HUD is: the
// rows stand in the top right corner, the countdown and "FINISHED" at the
// top middle, the results below the HUD's lowest text.
constexpr float kRaceRowsLeft = 640, kRaceRowsTop = 8;
constexpr float kCountdownTop = 40;
// "WRONG WAY" (solid walls, the time trial too): over the track, below "FINISHED" and its place.
constexpr float kWrongWayTop = 86;
constexpr float kResultsLeft = 170, kResultsTop = 302, kResultsRow = 17;
