// The game's models, built in its Y-up model space.
#pragma once
#include <string>

#include "tools/obj_writer.h"

// Ship: nose toward +z once loaded, engines at the back where the flames are drawn.
Mesh shipMesh();
// The right nozzle exit once the game has centred and normalised the ship.
V3 shipNozzleAfterNormalise();
extern const char* const kShipTextureName;  // "body.png", beside the ship's MTL

// Track pieces, modelled for one node step: x across (road from -60 to 60),
// y up (floor at 0), z from 0 at a node to -10 at the next.
constexpr double kRoadHalfWidth = 60;
constexpr int kStyleCount = 5;
Mesh styleVisibleMesh(int style);  // 1 to 5
Mesh styleClipMesh(int style);     // floor and inner wall faces only

// Scenery buildings, standing on y = 0, about one unit tall.
Mesh buildingMesh(const std::string& name);  // "two-towers", "sandwich", "i-shaped"

// Menu gears, turning about y, centred on the scene origin.
Mesh gearMesh(const std::string& name);  // ring, middleGear, innerGear, outterGear, centerGear

// Combat: a pad plate (marked top at y = 0.8, 36 across), a rocket (nose
// toward +z) and a mine (a disc on y = 0), in thousandths of a world unit.
Mesh padMesh();
Mesh rocketMesh();
Mesh mineMesh();
extern const char* const kPadTextureName;     // "pad.png", beside its MTL
extern const char* const kRocketTextureName;  // "rocket.png"
extern const char* const kMineTextureName;    // "mine.png"
