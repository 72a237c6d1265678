// The options screen, opened from the statistics screen's "OPTIONS": lines
// that each change one thing in configVars.dat (window, picture, game,
// controls, joystick), key capture for the bindings and the joystick's
// calibration. The logic is windowless; options_gl.cpp draws it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/input.h"
#include "app/platform.h"

// The lines, top to bottom; Up and Down walk them in this order.
enum OptionsLine : int {
    kLineWindowSize = 0,
    kLineFullScreen,
    kLineGlow,
    kLineSkyDome,
    kLineEngineFlames,
    kLineScenery,
    kLineSmoothLines,
    kLineMultisample,
    kLineEnvironmentMap,
    kLineFrameRate,
    kLineSteadySpeed,
    kLineGhost,
    kLineSound,
    kLineSolidWalls,
    kLinePause,
    kLineRivalLevel,
    kLineRaceLaps,
    kLineWeapons,
    kLineControlMode,
    kLineBinding0,  // the ten bindings follow in order
    kLineJoystick = kLineBinding0 + 10,
    kLineCalibrate,
    kOptionsLineCount,
};

enum OptionsSection : int { kSectionScreen, kSectionPicture, kSectionGame, kSectionControls, kSectionJoystick };
constexpr int kOptionsSections = 5;

struct OptionsScreen {
    int line = 0;
    int32_t repeatTick = 0;  // tick before which held arrows are not read again
    // What configVars.dat holds; the running game's configVars gets the
    // items that apply at once.
    ConfigVars chosen;
    // Set when the screen is first opened in a run: the window items it wrote
    // wait for the next start, and opening it again must not forget them.
    bool chosenLoaded = false;
    std::vector<VideoSize> sizes;  // the window sizes offered, smallest first
    int capturing = -1;            // the binding waiting for its key or control, or -1
    JoystickReading captureStart;  // the stick as it was when the capture began
    bool captureStartRead = false; // taken when the stick first answers
    bool calibrating = false;
    bool calibrationSeen[6] = {};  // a reading of the axis came in
    float seenLow[6] = {};         // the lowest and highest readings seen
    float seenHigh[6] = {};
    bool joystickAnswers = false;  // this frame's reading of the chosen joystick succeeded
    JoystickReading live;          // and what it read
    std::string status;            // the last outcome, shown at the foot of the screen
    uint8_t lastKeys[kKeyStateSize] = {};
};
extern OptionsScreen optionsScreen;

// Opens the screen on the running configuration; keys already down count as
// held, so the Return that opened it does not act again.
void openOptionsScreen();
// One frame of keys (and of the stick while capturing or calibrating);
// false when Escape asks to go back to the menu.
bool optionsScreenStep();
// True while a key press is taken as a binding: other key readers leave the keys alone.
bool optionsTakeKeys();

// Whether the screen shows a line: every line but the bindings nothing reads
// yet (the spares), which stay in configVars.dat as they were read.
// A binding that gains a meaning is shown by its entry in kBindingShown.
bool optionsLineShown(int line);
// What the screen shows: each line's section, label and value, and whether
// its change waits for the next start.
OptionsSection optionsLineSection(int line);
const char* optionsSectionName(OptionsSection section);
std::string optionsLineLabel(int line);
std::string optionsLineValue(int line);
bool optionsLineAtNextStart(int line);
// A short help for the chosen line, shown at the foot while no outcome is.
std::string optionsLineHint(int line);

// The name of a binding code as the control mode reads it ("LEFT", "A",
// "BUTTON 3", "X -"), "NONE" when it means nothing in that mode.
std::string bindingName(int code, int controlMode);
// The keyboard binding code of an SDL key code, 0 when the table has none.
int keyBindingCode(int key);
// The sizes offered: the platform's full-screen modes, or common sizes when
// it lists none or takes any; with the chosen and the running size; smallest first.
std::vector<VideoSize> offeredWindowSizes(int chosenWidth, int chosenHeight, int runningWidth, int runningHeight);
// A calibration value from the extreme reading seen, as the file will give it
// back, and never further out than the reading: full deflection then reads 1.
float calibrationFromReading(float reading);

// GL layer: line smoothing follows option 1 at once; the screen's drawing.
void applyLineSmoothing(bool on);
void drawOptionsScreen();
