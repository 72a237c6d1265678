// The circuits: control points, styles, scenery, start, dome and editor view,
// written as data\tracks\<n>.trk by the game's own track code, with their
// names in data\tracks\names.txt, one a line.
#pragma once
#include <string>

#include "tools/png_writer.h"

// How many circuits there are, and the name of each (0 is the default).
int designedTrackCount();
const char* designedTrackName(int index);
// Fills the track tables with a designed circuit and builds its nodes.
void designTrack(int index);
void designDefaultTrack();  // circuit 0
// Designs every circuit and saves them and names.txt into the game directory.
bool writeTracks(const std::string& gameDirectory);

// Figures of the designed track (after designTrack): lap length, node
// steps, tightest corner, steepest slope, road width, dome reach, an estimated
// lap time and a check that the hover rays keep the floor at top speed.
struct TrackFigures {
    double lapLength = 0;
    double minNodeStep = 0, maxNodeStep = 0;
    double minRadius = 0;
    double maxSlope = 0;          // rise over run between neighbouring nodes
    double roadWidth = 0;
    double domeClearance = 0;     // inner dome radius minus the farthest node
    double lapSeconds = 0;        // estimated, at the speed each corner allows
    double topSpeedLapSeconds = 0;
    double worstFloorAbove = 0;   // floor above the ship, at speed (rays reach 0.006)
    double worstFloorBelow = 0;   // floor below the ship, at speed (rays reach 0.018)
    double maxNodesPerFrame = 0;
    double minSceneryClearance = 0;
    int sceneryCount = 0;
};
TrackFigures measureTrack();
std::string trackFiguresText(const TrackFigures& figures);

// A top view of the nodes coloured by style, control points, scenery and the start.
Image trackMapImage(int size);
