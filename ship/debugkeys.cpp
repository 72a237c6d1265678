/*
 * Turns held keys into live debug changes: one step, sized by the modifier keys and the frame's
 * time factor, moves the shared tweak values and the HUD opacity. The tweaks change before they
 * are printed, so the rows show this call's result. Keypad plus and minus act on three things at
 * once: the last tweak value, the opacity and the ship's node.
 */
#include "app/console.h"
#include "app/frameclock.h"
#include "app/input.h"
#include "app/numfmt.h"
#include "ship/ship.h"
#include "track/track.h"

namespace {

// Minus and plus key for each tweak value, in value order.
struct TweakKeys {
    int minus;
    int plus;
};
constexpr TweakKeys kTweakKeys[7] = {
    {'s', 'f'}, {'w', 'r'}, {'e', 'd'}, {'j', 'l'}, {'u', 'o'}, {'i', 'k'}, {kKeyPadMinus, kKeyPadPlus},
};

}  // namespace

// At time factor 1 this gives 0.1 plain, 1.0 with Control and 0.01 with shift.
float tweakStep() {
    // Control is coarse, shift fine, both together the plain step.
    float step = 0.1f;
    if (keyDown(kKeyLeftCtrl)) step = step * 10.0f;
    if (keyDown(kKeyLeftShift)) step = step / 10.0f;
    return static_cast<float>(step * frameClock.timeFactor);
}

void applyTweakKeys(float step, int count) {
    // A larger count stops at 7, the end of the key table.
    for (int i = 0; i < count && i < 7; ++i) {
        if (keyDown(kTweakKeys[i].minus)) debugTweak[i] -= step;
        if (keyDown(kTweakKeys[i].plus)) debugTweak[i] += step;
    }
}

void printTweakRows() {
    // Rows 1 to 3 are rewritten in place; the race adds rows 4 and 5.
    consoleMoveTo(1, 1);
    consoleWrite(formatGeneral(debugTweak[0]));
    consoleNextZone();
    consoleWrite(formatGeneral(debugTweak[1]));
    consoleNextZone();
    consoleWrite(formatGeneral(debugTweak[2]));
    consoleEndLine();
    consoleWrite(formatGeneral(debugTweak[3]));
    consoleNextZone();
    consoleWrite(formatGeneral(debugTweak[4]));
    consoleNextZone();
    consoleWrite(formatGeneral(debugTweak[5]));
    consoleEndLine();
    consoleWrite(formatGeneral(debugTweak[6]));
    consoleEndLine();
}

void debugKeys(ShipState& ship, bool escapeEnds) {
    if (escapeEnds && keyDown(kKeyEscape) && keyGuardOpen()) loopExit = 1;

    const float step = tweakStep();
    applyTweakKeys(step);

    float& opacity = raceAssets.hudOpacity;
    // A plain step of 0.1 moves the opacity by 0.01 per call.
    if (keyDown(kKeyPadPlus)) opacity = static_cast<float>(opacity + 0.1 * step);
    if (keyDown(kKeyPadMinus)) opacity = static_cast<float>(opacity - 0.1 * step);
    if (opacity < 0.0f) opacity = 0.0f;
    if (opacity > 1.0f) opacity = 1.0f;

    printTweakRows();

    const int nodes = segmentCount * kNodesPerSegment;
    if (keyDown(kKeyPadPlus)) ship.currentNode += 1;
    if (keyDown(kKeyPadMinus)) ship.currentNode -= 1;
    // The node moves by one whatever the step, so one correction wraps an in-range index: of 400
    // nodes, 399 + 1 becomes 0.
    if (ship.currentNode > nodes - 1) ship.currentNode -= nodes;
    if (ship.currentNode < 0) ship.currentNode += nodes;
}
