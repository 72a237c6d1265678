// The race's sounds on the running game's records: engines, rush, scrape and
// the lap chime, eased each frame from the ship's state (race/soundmix).
#pragma once

#include "race/view.h"
#include "session/soundmix.h"

struct LapTimer;

struct RaceSound {
    RaceSoundLevels levels;
    int lapsHeard = 0;
    bool paused = false;
    // The racer each rival engine voice follows, -1 none.
    int rivalOf[kRivalEngineVoices] = {-1, -1, -1, -1};
    int countdownHeard = -1;  // the countdown's last value heard
    float thudQuiet = 0;      // seconds before a weaker contact may thud again
    float thudGain = 0;       // the last thud's gain
    // Combat heard so far: the watched ship's counters, the last burst, the warning.
    int32_t pickupsHeard = 0, firedHeard = 0, droppedHeard = 0, armedHeard = 0;
    int32_t burstHeard = 0;
    bool warningHeard = false;
};
extern RaceSound raceSound;


// Race start: the device on first use (option 12), the voices at rest.
void raceSoundBegin();
// One frame: the voices follow the ship, the chime follows the lap count.
// wallPush is the frame's strongest wall push (velocity change).
void raceSoundFrame(const ShipState& ship, const LapTimer& timer, double seconds, bool lapBeatRecord,
                    float wallPush);
// What a race against rivals adds, once a frame after raceSoundFrame: the
// nearest rivals' engines where they fly (heard from the camera, with the
// watched ship's velocity: the camera follows it), the thud of the frame's
// strongest contact and the countdown's beeps. The time trial's view (one
// ship, no contact, no countdown) sounds none of it.
void raceRivalSoundFrame(const RaceView& view, double seconds);
// The racers of the view nearest the camera, other than the watched one, at
// most count of them, nearest first; returns how many.
int nearestRivals(const RaceView& view, int* racers, int count);
// Without focus the race stands still, and so does its sound.
void raceSoundPause();
// Escape, or the race's end: every race voice stops at once.
void raceSoundEnd();
