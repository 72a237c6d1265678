// What each race voice should sound like for a ship's state: a plain
// function of the ship, eased from frame to frame, with no audio device.
#pragma once

#include "app/sound.h"
#include "ship/ship.h"

// The ship's top horizontal speed: full thrust against drag.
constexpr float kTopShipSpeed = static_cast<float>(kThrustForce * kFullThrust * kThrustScale / kShipDrag);

struct RaceSoundLevels {
    VoiceLevel engineLeft, engineRight, rush, scrape;
};

// The levels the voices head for. wallPush is how much the wall push changed
// the ship's velocity in the last frame (0 in free flight).
RaceSoundLevels raceSoundTargets(const ShipState& ship, float wallPush);
// The levels at rest, where a race starts.
RaceSoundLevels restingRaceSound();
// Moves levels toward target over seconds of play: no voice steps from one
// frame to the next, however long the frame.
void easeRaceSound(RaceSoundLevels& levels, const RaceSoundLevels& target, double seconds);
