// A simple computer pilot. It chooses, from its own ship and the track, the
// keys a player would press, and returns the controls they give: each axis
// full or nothing. The demo, the flight tests
// and the computer's racers use it.
#pragma once
#include <cstdint>

#include "ship/ship.h"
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

    // Reads the track's bends; once per race.
    void surveyTrack(const TrackView& track);
    // The speed (world units per frame) the road ahead of the ship allows at this time factor.
    double allowedSpeed(const ShipState& ship, const TrackView& track, double timeFactor) const;
    // The same with another margin, slowing and reach, for a pilot of its own judgement.
    double allowedSpeedWith(const ShipState& ship, const TrackView& track, double timeFactor, double margin,
                            double slowingRate, double reachAhead) const;
    // Signed heading change in degrees that would point the ship at node target;
    // positive means the heading must grow, which turns the ship to the right.
    double headingError(const ShipState& ship, const TrackView& track, int target) const;
    // The same toward any point, for a line off the centre.
    double headingErrorTo(const ShipState& ship, const Vec3f& point) const;
    // This step's controls for the ship, foreseen at the step's time factor.
    ShipControls controls(const ShipState& ship, const TrackView& track, double timeFactor) const;
    // The keys that best turn the ship by error degrees, with thrust or brake
    // as its speed stands to the allowed speed.
    ShipControls controlsFor(const ShipState& ship, double error, double allowed, double timeFactor) const;
    // The same as the bound keys it would press, in a key-state array of
    // kKeyStateSize entries, for whatever still wants to press keys.
    void drive(uint8_t* keys, const ShipState& ship, const TrackView& track, double timeFactor) const;
};
