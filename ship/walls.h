// Solid walls: the upright faces of the collision meshes, bent onto the road
// as the collision bends them, held against a ship's move, a camera's line of
// sight or any other segment. Read-only over the track: the scratch meshes the
// hover collision bends into are left alone.
#pragma once
#include "maths/vec3.h"
#include "ship/ship.h"
#include "track/track.h"

// How far a ship's centre keeps off a wall: its wings, 0.0035 either side,
// clear the kerb with a little to spare.
constexpr double kWallGap = 0.005;
// How far the chase camera's eye keeps off a wall: beyond the near plane's
// corners (0.001 away, some 0.0006 across), so no wall is cut open.
constexpr double kCameraWallGap = 0.002;
// Node steps either side of the given node whose walls are looked at: a ship
// moves at most a quarter of a step of the shipped tracks in a physics step.
constexpr int kWallReach = 4;

// What holding a ship off the walls did.
struct WallTouch {
    bool touched = false;
    float push = 0;  // how much the touch changed the velocity (world units a step)
    Vec3f away;      // the last wall's way out along the ground (unit), when touched
};

// The ship moved from `from` to where it is. Where that move crosses a wall
// (from the road's side) the ship stops kWallGap short and slides on along
// the wall with what is left of the move; the velocity loses its part into
// the wall, and a little more the steeper the angle, and keeps a small bounce.
// Height is left to the hover. A ship that started well behind a wall is not
// pulled through it.
WallTouch holdShipOffWalls(ShipState& ship, const Vec3f& from, const TrackView& track);

// Degrees a step (at a time factor of 1) the nose of a ship pressed into a
// wall is turned along it, down to kNoseKeptIntoWall off the wall's line: so
// far into it the ship still scrapes on at about half its top speed, never
// faster along a wall than down the road.
constexpr double kNoseTurnAlongWall = 1.5;
constexpr double kNoseKeptIntoWall = 45.0;
// Only a ship slower along the wall than this share of its top speed: one
// that scrapes on faster is flying, and flies as it is.
constexpr double kSlowAlongWall = 0.5;
// A ship that slow whose nose points into the wall it touched steeper than
// that is turned toward the wall's line, the way the race runs: held at a
// steep angle at full thrust its own thrust would otherwise press it on and
// on, crawling along the wall at a small share of its speed, never slow
// enough for the way back to take it.
void turnNoseAlongWall(ShipState& ship, const WallTouch& touch, const TrackView& track, double timeFactor);

// Where a segment meets a wall.
struct WallCrossing {
    bool crossed = false;
    double share = 1.0;  // how far from a to b, 0 to 1
    Vec3f point;
    Vec3f normal;  // the wall's front, toward the road
};
// The first wall (either side of it) the segment from a to b meets among the
// node steps within `reach` of `node`; crossed is false when it meets none.
WallCrossing firstWallCrossing(const TrackView& track, int node, const Vec3f& a, const Vec3f& b,
                               int reach = kWallReach);
// How far along the line from `from` (on the road) toward `to` a point may go
// and still keep `gap` in front of every wall between: 1 when no wall is in
// the way, 0 when `from` itself is that close.
double clearShareOffWalls(const TrackView& track, int node, const Vec3f& from, const Vec3f& to, double gap,
                          int reach = kWallReach);
