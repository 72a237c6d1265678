// A simple pilot that flies the race by pressing the bound control keys, so the
// ship goes through the same control path as a player's: key states, then
// controlAxis, then the physics step. The demo and the flight tests use it.
#pragma once
#include <cstdint>

#include "track/track.h"

struct Autopilot {
    int lookAhead = 8;          // steering target, nodes toward the start (the racing direction); further
                                // ahead, a ship that turns several degrees a frame cuts bends into the wall
    double cornerMargin = 0.7;  // share of the turn-limited speed to take a bend at
    double slowing = 0.02;      // speed shed per world unit at a time factor of 1
    double reach = 1.5;         // world units of road looked at for bends
    // Each node's bend as world units of road per degree of turn (the radius
    // in units per degree); a straight reads very large.
    double bendLength[kNodeSlots] = {};
    bool surveyed = false;

    // Reads the bends of the track now in the tables.
    void surveyTrack();
    // The speed (world units per frame) the road ahead allows at this time factor.
    double allowedSpeed(double timeFactor) const;
    // Signed heading change in degrees that would point the ship at node target;
    // positive means the heading must grow, which turns the ship to the right.
    double headingError(int target) const;
    // Sets this frame's control keys in a key-state array of count entries.
    void drive(uint8_t* keys, int count) const;
};
extern Autopilot autopilot;

// A control key source for pollInput: the autopilot flies, and surveys the
// track afresh when a race starts.
void autopilotKeys(uint8_t* keys, int count);
