// A simple pilot for windowless flights on the game's own data: it presses the
// bound keys, so the ship is flown through the same control path as a player's.
#pragma once
#include <unistd.h>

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

struct Pilot {
    int lookAhead = 8;        // nodes toward the start, the racing direction
    int brakeLookAhead = 30;  // a far node for slowing before bends
    double fullSteer = 1.5;   // degrees of error for the full-rate keys
    double halfSteer = 0.3;   // and for the half-rate keys
    double brakeError = 12.0;  // error to the far node that calls for the brake

    // Presses this frame's keys from the ship's state.
    void drive() const {
        const KeyBindings keys = KeyBindings::current();
        const int n = shipState.currentNode;
        const double e = headingError(n - lookAhead);
        const double far = headingError(n - brakeLookAhead);
        press(keys.thrust1, true);
        press(keys.thrust2, true);
        press(keys.left, e < -fullSteer);
        press(keys.right, e > fullSteer);
        press(keys.halfLeft, e < -halfSteer && e >= -fullSteer);
        press(keys.halfRight, e > halfSteer && e <= fullSteer);
        press(keys.brake, std::fabs(far) > brakeError || std::fabs(e) > 3 * brakeError);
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
