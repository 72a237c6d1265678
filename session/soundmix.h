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
// A rival's engine: both its engines in one voice, as the player's would
// sound, before the distance and the Doppler shift; racer detunes it a little
// so that rivals side by side do not beat as one.
VoiceLevel rivalEngineLevel(const ShipState& ship, int racer);
// The contact thud's gain for a closing speed (game units a step): silent
// for a graze, louder with the speed, full at twice the top speed, head-on.
float contactThudGain(float closingSpeed);
// Metres in the sound's world for one unit of the game's: the top speed is
// some 110 m/s, where passing ships bend in pitch as a racer expects.
constexpr float kSoundMetresPerUnit = 125.0f;
// Game steps a second (velocities are per step).
constexpr float kSoundStepsPerSecond = 50.0f;

// The levels at rest, where a race starts.
RaceSoundLevels restingRaceSound();
// Moves levels toward target over seconds of play: no voice steps from one
// frame to the next, however long the frame.
void easeRaceSound(RaceSoundLevels& levels, const RaceSoundLevels& target, double seconds);
