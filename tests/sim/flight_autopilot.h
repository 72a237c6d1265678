// A simple pilot for windowless flights on the game's own data: it presses the
// bound keys, so the ship is flown through the same control path as a player's.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/config.h"
#include "app/display.h"
#include "app/frameclock.h"
#include "app/input.h"
#include "app/platform_fake.h"
#include "race/enter.h"
#include "race/lap.h"
#include "ship/ship.h"
#include "ship/vecmath.h"
#include "track/track.h"

namespace flight {

// The race state as start-up and race entry leave it, without a window.
// Returns an empty text on success, otherwise what went wrong.
inline std::string enterRaceWithoutWindow(const std::string& gameDir) {
    if (chdir(gameDir.c_str()) != 0) return "cannot enter the game directory " + gameDir;
    fakeReset();
    readConfig();
    configVars.controlMode = 0;  // keyboard: the pilot presses keys
    freeAllModels();
    allocateProbes();
    static uint32_t nextList = 1;
    initTrackTables([]() { return nextList++; });
    shipState = ShipState();
    lapTimer = LapTimer();
    frameClock = FrameClock();
    loopExit = 0;
    for (float& value : debugTweak) value = 0.0f;
    shipState.shipModel = loadShipModel();
    shipState.hudOpacity = 1.0f;
    shipState.raceAssetsLoaded = 1;
    if (!loadTrack()) return "the default track does not load: " + fakeReportText();
    prepareRaceState();
    shipState.raceStart = 1;
    frameClock.timeFactor = 1.0;
    pollInput();
    return "";
}

inline int wrapNode(int n) { return ((n % 512) + 512) % 512; }

inline double wrapDegrees(double a) {
    while (a > 180.0) a -= 360.0;
    while (a <= -180.0) a += 360.0;
    return a;
}

// Signed heading change (degrees) that would point the ship at node `target`;
// positive means the heading must grow, which turns the ship to the right.
inline double headingError(int target) {
    const Vec3f& p = shipState.position;
    const Vec3f& q = trackNodes[wrapNode(target)].position;
    const double want = std::atan2(static_cast<double>(q.z) - p.z, static_cast<double>(q.x) - p.x) * kRadToDeg;
    const double have = static_cast<double>(shipState.heading) - 90.0;
    return wrapDegrees(want - have);
}

// The ship turns at most one degree per frame, so a bend of radius R can be
// taken at R * pi / 180 per frame; the pilot slows for the tightest bend in
// reach, allowing for the distance left to brake in.
struct Pilot {
    int lookAhead = 12;           // steering target, nodes toward the start (the racing direction)
    double fullSteer = 1.5;       // degrees of error for the full-rate keys
    double halfSteer = 0.3;       // and for the half-rate keys
    double cornerMargin = 0.7;    // share of the turn-limited speed to take a bend at
    double slowing = 0.02;        // speed the ship can shed per world unit
    double reach = 1.5;           // world units of road looked at for bends
    double bendSpeed[kNodeSlots] = {};

    Pilot() { surveyTrack(); }

    static double horizontalLength(const Vec3f& v) { return std::sqrt(double(v.x) * v.x + double(v.z) * v.z); }

    // The speed each node's bend allows, from the turn over the next six nodes.
    void surveyTrack() {
        for (int m = 0; m < kNodeSlots; ++m) {
            double angle = 0.0, length = 0.0;
            for (int j = 0; j < 6; ++j) {
                const Vec3f& a = trackNodes[wrapNode(m - j)].forward;
                const Vec3f& b = trackNodes[wrapNode(m - j - 1)].forward;
                const double turn = std::atan2(double(a.x) * b.z - double(a.z) * b.x, double(a.x) * b.x + double(a.z) * b.z);
                angle += std::fabs(turn);
                length += horizontalLength(b);
            }
            const double radius = angle > 1e-9 ? length / angle : 1e9;
            bendSpeed[m] = cornerMargin * radius * 3.14159265358979 / 180.0;
        }
    }

    double allowedSpeed() const {
        double allowed = 1e9, distance = 0.0;
        for (int k = 0; k < kNodeSlots && distance < reach; ++k) {
            const int m = wrapNode(shipState.currentNode - k);
            allowed = std::min(allowed, bendSpeed[m] + slowing * distance);
            distance += horizontalLength(trackNodes[wrapNode(m - 1)].forward);
        }
        return allowed;
    }

    // Presses this frame's keys from the ship's state.
    void drive() const {
        const KeyBindings keys = KeyBindings::current();
        const double e = headingError(shipState.currentNode - lookAhead);
        const bool tooFast = shipState.speed > allowedSpeed();
        press(keys.thrust1, !tooFast);
        press(keys.thrust2, !tooFast);
        press(keys.brake, tooFast);
        press(keys.left, e < -fullSteer);
        press(keys.right, e > fullSteer);
        press(keys.halfLeft, e < -halfSteer && e >= -fullSteer);
        press(keys.halfRight, e > halfSteer && e <= fullSteer);
    }

    struct KeyBindings {
        int left, right, halfLeft, halfRight, thrust1, thrust2, brake;
        static KeyBindings current() {
            return {bindingKeyCode(configVars.binding[0]), bindingKeyCode(configVars.binding[1]),
                    bindingKeyCode(configVars.binding[2]), bindingKeyCode(configVars.binding[3]),
                    bindingKeyCode(configVars.binding[4]), bindingKeyCode(configVars.binding[5]),
                    bindingKeyCode(configVars.binding[6])};
        }
    };
    static void press(int key, bool down) {
        if (key >= 0) fakeSetKey(key, down);
    }
};

// Releases every key the pilot may have pressed.
inline void releaseKeys() {
    for (int axis = 0; axis < 10; ++axis) {
        const int key = bindingKeyCode(configVars.binding[axis]);
        if (key >= 0) fakeSetKey(key, false);
    }
}

}  // namespace flight
