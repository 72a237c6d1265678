// configVars.dat: screen, controls, joystick calibration and option flags.
#pragma once
#include <cstdint>
#include <string>

// The option flags, by their place among the file's 24.
enum OptionFlag : int {
    kOptionTrackWireframe = 0,   // 1 adds the wireframe pass over the track
    kOptionLineSmoothing = 1,    // non-zero smooths lines from start-up
    kOptionEngineFlames = 2,     // 1 draws the engine flames
    kOptionSkyDome = 3,          // 1 draws the sky dome
    kOptionSegmentObjects = 4,   // 1 draws the scenery placed on the segments
    kOptionFlameGlow = 5,        // 1 draws the flames' glow, with the flames on only
    kOptionMultisampleLevel = 7, // above 0 asks for 2^level samples
    kOptionEnvironmentMap = 8,   // 1 maps the sky onto scenery's first material
    kOptionFastGlow = 9,         // 1 sums the glow at capture size, for software renderers
    kOptionSteadyGameSpeed = 10, // 1 runs the race in fixed 20 ms steps of game time
    kOptionGhost = 11,           // 1 flies the record's lap as a translucent ghost
    kOptionSound = 12,           // 1 plays the race's and the menu's sounds
    kOptionCountdown = 13,       // 1 starts the time trial with the countdown too
    kOptionRecovery = 14,        // 1 puts a ship lost off the road back on it
    kOptionRivalLevel = 15,      // the rivals' level: 0 EASY, 1 NORMAL, 2 HARD
    kOptionRaceLaps = 16,        // the laps of a race against rivals, 1 to 9
    kOptionSolidWalls = 17,      // 1 makes walls solid and keeps the chase camera off them
    kOptionPause = 18,           // 1 makes Escape pause a race instead of ending it
    kOptionFrameRate = 19,       // frames a second to pace at (30 to 120); 0 the fixed sleep
    kOptionWeapons = 20,         // a race's weapons: 0 none, 1 all, 2 rockets, 3 mines
    kOptionCount = 24,
};

constexpr const char* kConfigFilePath = "configVars.dat";

struct ConfigVars {
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    int8_t colourDepth = 0;
    int8_t fullScreen = 0;
    int8_t controlMode = 0;  // 0 keyboard, 1 joystick
    float axisNegativeFull[6] = {};
    float axisPositiveFull[6] = {};
    int8_t joystickNumber = 0;
    int8_t binding[10] = {};
    int8_t option[kOptionCount] = {};
    int8_t joystickFound = -1;
};
extern ConfigVars configVars;

// On means exactly 1: other values switch nothing on.
inline bool optionOn(OptionFlag flag) { return configVars.option[flag] == 1; }

// The rivals' level (0 EASY, 1 NORMAL, 2 HARD) and a race's laps (1 to 9);
// a value out of range reads as NORMAL and 3.
int rivalLevelOf(const ConfigVars& config);
int raceLapsOf(const ConfigVars& config);
inline int rivalLevelOption() { return rivalLevelOf(configVars); }
inline int raceLapsOption() { return raceLapsOf(configVars); }
// The frame rate to pace at, 30 to 120 frames a second; 0 (the fixed sleep)
// for any other value.
int frameRateOf(const ConfigVars& config);

// The defaults used when configVars.dat is missing, and shipped as the file.
ConfigVars defaultConfig();
// What the data generator ships: the defaults, with steady game speed, the ghost, sound,
// the countdown, the way back to the track and solid walls on, Escape pausing, NORMAL rivals over
// 3 laps, RECOVER on R, paced at 60 frames a second, with the fast glow; rockets and mines in
// races against rivals, FIRE on right Ctrl, MINE on right Shift.
constexpr int kShippedWeapons = 1;
ConfigVars shippedConfig();
std::string configFileText(const ConfigVars& config);

// Reads the file's 52 items into config; the default config, and one reported
// line, when the file cannot be opened.
void readConfigFile(const char* path, ConfigVars& config);
// Start-up: configVars from "configVars.dat", then the joystick probe.
void readConfig();

// The control axes the ship reads, by binding number.
enum ControlAxis : int {
    kAxisSteerLeft = 0,
    kAxisSteerRight = 1,
    kAxisHalfSteerLeft = 2,
    kAxisHalfSteerRight = 3,
    kAxisThrust1 = 4,
    kAxisThrust2 = 5,
    kAxisBrake = 6,
    kAxisRecover = 7,  // the first spare binding
    kAxisFire = 8,     // the second: a rocket ahead
    kAxisMine = 9,     // the third: a mine behind
};
constexpr int kShipControlAxes = 7;
float controlAxis(int axis);
// SDL key code named by a keyboard binding code, or -1.
int bindingKeyCode(int code);
