/*
 * Builds one input snapshot per poll, which callers read through inputState and keyDown. pollInput
 * drains the event queue first, then reads key and pointer state, and finally works out the scaled
 * position, button code and movement. A registered key source gets a private copy of the keys to
 * alter, and the snapshot then points at that copy.
 */
#include "app/input.h"

#include <algorithm>
#include <cstring>

#include "app/display.h"
#include "app/numfmt.h"
#include "app/platform.h"
#include "app/quit.h"

InputState inputState;

namespace {
// This frame's keys when a control source is set; SDL's own array is shorter
// than the codes a source may be handed.
uint8_t keyCopy[kKeyStateSize];
ControlKeySource keySource = nullptr;
}  // namespace

void setControlKeySource(ControlKeySource source) { keySource = source; }
ControlKeySource controlKeySource() { return keySource; }

// Codes outside the current array read as not pressed, as does everything before the first poll.
bool keyDown(int code) {
    return inputState.keyState && code >= 0 && code < kKeyStateSize && code < inputState.keyCount &&
           inputState.keyState[code] == 1;
}

void pollInput() {
    MouseData& mouse = inputState.mouseData;
    mouse.scrollUp = 0;
    mouse.scrollDown = 0;
    // Kept before the position is overwritten, since the deltas at the end are taken against the
    // last poll.
    const int previousX = mouse.x;
    const int previousY = mouse.y;

    inputState.typedCount = 0;
    PlatformEvent event;
    while (platformPollEvent(event)) {
        if (event.type == PlatformEventType::KeyDown) {
            // Presses past the 64th are dropped, but the loop still drains their events.
            if (inputState.typedCount < kTypedKeysMax)
                inputState.typedKeys[inputState.typedCount++] = {event.key, event.character};
        } else if (event.type == PlatformEventType::MouseButtonDown) {
            if (event.button == 4) mouse.scrollUp = 1;
            if (event.button == 5) mouse.scrollDown = 1;
        } else if (event.type == PlatformEventType::Quit) {
            quit();
        }
    }

    int keyCount = 0;
    const uint8_t* keys = platformKeyState(&keyCount);
    inputState.keyState = keys;
    inputState.keyCount = keyCount;
    if (keySource) {
        // The source writes into a copy, never into the keyboard's own array.
        keyCount = std::clamp(keyCount, 0, static_cast<int>(kKeyStateSize));
        // Codes beyond the platform's array must read as up, not keep what the source set last
        // time.
        std::memset(keyCopy, 0, sizeof keyCopy);
        if (keys) std::memcpy(keyCopy, keys, static_cast<size_t>(keyCount));
        keySource(keyCopy, kKeyStateSize);
        inputState.keyState = keyCopy;
        inputState.keyCount = kKeyStateSize;
    }
    inputState.buttonMask = platformMouseState(inputState.rawX, inputState.rawY);

    // Stretch the letterboxed viewport over the whole window height.
    const int viewportY = displayState.viewport[1];
    const int viewportH = displayState.viewport[3];
    if (viewportH != 0) {
        int32_t offset = inputState.rawY - viewportY;
        // With height 600 and a viewport of 450 starting at 75, a raw 187 gives 112 * 600 / 450 =
        // 149.33, so 149.
        int32_t scaled = offset * displayState.height;
        inputState.rawY = roundEven(static_cast<double>(scaled) / viewportH);
    }

    mouse.x = inputState.rawX;
    mouse.y = inputState.rawY;

    mouse.buttonDown = 0;
    // Later tests win: a mask of 5, left and right together, gives 3.
    if (inputState.buttonMask & 1) mouse.buttonDown = 1;
    if (inputState.buttonMask & 2) mouse.buttonDown = 2;
    if (inputState.buttonMask & 4) mouse.buttonDown = 3;

    mouse.deltaX = mouse.x - previousX;
    mouse.deltaY = mouse.y - previousY;
}
