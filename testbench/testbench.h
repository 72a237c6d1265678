// The two test benches: the ship on hover-probe springs over one track piece,
// and the engine flames at a fixed power behind one track piece.
#pragma once
#include <cstdint>
#include <vector>

#include "ship/ship.h"

// Set at start-up; only the hover bench's springs feel it.
extern float gravity;

struct HoverBench {
    int32_t hoverTestLoaded = 0;
    int32_t hoverShipModel = 0;
    uint32_t hoverShipList = 0;
    int32_t hoverSegmentModel = 0;
    uint32_t hoverSegmentList = 0;
    uint32_t hoverSegmentWireList = 0;
    int32_t hoverClipModel = 0;
    float hoverViewYaw = 0;
    float hoverViewPitch = 0;
    std::vector<uint8_t> faceTouched;  // one mark per collision face, in object and face order
    ShipState ship;                    // the bench's own ship on its springs
    ProbeSet probes = freshProbes();
};
extern HoverBench hoverBench;

struct FlameBench {
    int32_t flameTestLoaded = 0;
    int32_t flameShipModel = 0;
    uint32_t flameShipList = 0;
    int32_t flameSegmentModel = 0;
    uint32_t flameSegmentList = 0;
    uint32_t flameSegmentWireList = 0;
    float flameViewYaw = 0;
    float flameViewPitch = 0;
};
extern FlameBench flameBench;

// Hover bench: entry and loop (GL layer), and its windowless steps.
void runHoverTest();
void loadHoverTestAssets();
void drawHoverTest();
void layOutHoverProbes();  // probe angles, directions, positions, spring strengths, ship height
void hoverTestKeys();
void hoverSpringStep();
// The probe rays in the world and the collision pass against the tilted piece.
void placeHoverProbeRays();
void hoverCollisionPass();
// The track piece's transform on our own matrix stack (scale 3, shift 5, tilts).
void applyHoverPieceTransform();

// Flame bench.
void runFlameTest();
void loadFlameTestAssets();
void flameTestKeys();
void drawFlameTest();

// Both benches (GL layer): clock, line state and the full window before their loop.
void prepareBenchView();
// The ship and the seg1 piece with their lists, as both benches load them.
void loadBenchModels(int32_t& ship, uint32_t& shipList, int32_t& segment, uint32_t& segmentList,
                     uint32_t& segmentWireList);

// The bench keys shared by both: Escape after the guard, tweak values, camera turn.
void benchKeys(float& yaw, float& pitch);
