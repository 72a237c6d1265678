// Where ships are put: the start grid, and back on the road after a recovery.
#pragma once

#include "ship/ship.h"
#include "track/track.h"

struct Race;

// The grid's spacing: two abreast, a ship and a half (three hull radii of
// the unit model) between neighbours, each slot that far behind the one before.
constexpr float kGridSpacing = 3.0f * kShipScale;
// A ship at rest floats this high above the road.
constexpr float kRestingHover = 0.0015f;

// The player's slot on a grid of racerCount: the front on EASY (0), the
// middle on NORMAL, the back on HARD.
int playerGridSlot(int rivalLevel, int racerCount);
// The race's racers on a staggered grid behind the start line, facing the
// racing direction (toward lower node indices), at rest and hovering. The
// player's racer takes playerSlot, the others the remaining slots in their
// order. Each racer's picture before the step is its ship.
void placeGrid(Race& race, const TrackView& track, int playerSlot);
// The ship at distance `back` (world units along the centre line) behind
// the start node and `aside` to its right, at rest, facing the racing direction.
void placeShipBehindStart(ShipState& ship, const TrackView& track, double back, double aside);
// The ship on the centre line at the node, at rest, facing the racing direction.
void placeShipOnNode(ShipState& ship, const TrackView& track, int node);
// The nearest node at or behind the ship, in the racing direction.
int nodeBehind(const ShipState& ship, const TrackView& track);
// Horizontal distance from the ship to a node.
double distanceToNode(const ShipState& ship, const TrackView& track, int node);
