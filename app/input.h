// The per-frame input snapshot; everything reads this, never SDL.
#pragma once
#include <cstdint>

struct MouseData {
    int x = 0;
    int y = 0;
    double x3d = 0, y3d = 0, z3d = 0;
    uint8_t scrollUp = 0;
    uint8_t scrollDown = 0;
    int buttonDown = 0;  // 0 none, 1 left, 2 middle, 3 right
    int deltaX = 0;
    int deltaY = 0;
};

// A key pressed since the previous poll, in the order typed.
struct TypedKey {
    int key = 0;             // SDL key code
    uint32_t character = 0;  // what it typed, 0 for none
};
constexpr int kTypedKeysMax = 64;

struct InputState {
    const uint8_t* keyState = nullptr;  // indexed by SDL key code
    int keyCount = 512;                 // entries in keyState; SDL's own array is shorter than 512
    int rawX = 0;
    int rawY = 0;
    uint8_t buttonMask = 0;
    MouseData mouseData;
    // Key presses from the events drained by the last poll; typing reads
    // these, everything else the key states.
    TypedKey typedKeys[kTypedKeysMax];
    int typedCount = 0;
};
extern InputState inputState;

// True when the key code is down in the latest snapshot.
bool keyDown(int code);

void pollInput();

// Where the bound control keys come from. pollInput copies the keyboard's
// state, then a control source (the demo's autopilot, the flight tests) may
// set keys in that copy; the race reads them through controlAxis as if
// pressed. nullptr leaves the keyboard alone. Escape and the other keys still
// come from the keyboard, as long as the source leaves them be.
using ControlKeySource = void (*)(uint8_t* keys, int count);
void setControlKeySource(ControlKeySource source);
ControlKeySource controlKeySource();

// Key codes the game reads by number (SDL 1.2 values).
enum KeyCode : int {
    kKeyBackspace = 8, kKeyTab = 9, kKeyReturn = 13, kKeyEscape = 27, kKeySpace = 32, kKeyDelete = 127,
    kKeyPad0 = 256, kKeyPad1 = 257, kKeyPad2 = 258, kKeyPad3 = 259, kKeyPad4 = 260,
    kKeyPad5 = 261, kKeyPad6 = 262, kKeyPad7 = 263, kKeyPad8 = 264, kKeyPad9 = 265,
    kKeyPadPeriod = 266, kKeyPadDivide = 267, kKeyPadMultiply = 268,
    kKeyPadMinus = 269, kKeyPadPlus = 270, kKeyPadEnter = 271, kKeyPadEquals = 272,
    kKeyUp = 273, kKeyDown = 274, kKeyRight = 275, kKeyLeft = 276,
    kKeyInsert = 277, kKeyHome = 278, kKeyEnd = 279, kKeyPageUp = 280, kKeyPageDown = 281,
    kKeyF1 = 282, kKeyF2 = 283, kKeyF3 = 284, kKeyF4 = 285, kKeyF5 = 286, kKeyF6 = 287,
    kKeyF7 = 288, kKeyF8 = 289, kKeyF9 = 290, kKeyF10 = 291, kKeyF11 = 292, kKeyF12 = 293,
    kKeyF13 = 294, kKeyF14 = 295, kKeyF15 = 296,
    kKeyRightShift = 303, kKeyLeftShift = 304, kKeyRightCtrl = 305, kKeyLeftCtrl = 306,
    kKeyRightAlt = 307, kKeyLeftAlt = 308,
    kKeyStateSize = 512,
};
