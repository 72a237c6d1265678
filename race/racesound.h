// The race's sounds on the running game's records: engines, rush, scrape and
// the lap chime, eased each frame from the ship's state (race/soundmix).
#pragma once

#include "session/soundmix.h"

struct LapTimer;

struct RaceSound {
    RaceSoundLevels levels;
    int lapsHeard = 0;
    bool paused = false;
};
extern RaceSound raceSound;


// Race start: the device on first use (option 12), the voices at rest.
void raceSoundBegin();
// One frame: the voices follow the ship, the chime follows the lap count.
// wallPush is the frame's strongest wall push (velocity change).
void raceSoundFrame(const ShipState& ship, const LapTimer& timer, double seconds, bool lapBeatRecord,
                    float wallPush);
// Without focus the race stands still, and so does its sound.
void raceSoundPause();
// Escape, or the race's end: every race voice stops at once.
void raceSoundEnd();
