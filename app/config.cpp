/*
 * Turns the settings file into the global configVars and answers questions about it. readConfig
 * fills the global through readConfigFile, so it has to run before anything reads a setting;
 * afterwards controlAxis looks up bindings and calibration there on each call, and the small
 * range-checking functions replace unusable option values. configFileText writes the items in the
 * same order in which readConfigFile takes them, with no names or markers between them, so the two
 * must change together.
 */
#include "app/config.h"

#include <cmath>

#include "app/console.h"
#include "app/input.h"
#include "app/numfmt.h"
#include "app/platform.h"
#include "app/textio.h"

ConfigVars configVars;

namespace {
const char* const kConfigPath = kConfigFilePath;

// A full deflection inside the dead zone cannot be told from rest: a
// calibration of 0 (what a short file gives), one below 0.02 or one that is
// not finite leaves its axis half at 0.0, like an unbound one. That keeps
// every axis value within +-50 and the ship free of infinities.
bool usableCalibration(float full) { return std::isfinite(full) && std::fabs(full) >= 0.02f; }
}  // namespace

// Members not set here keep their 0 from ConfigVars, so options not listed are off. A lap count of
// 0 then reads as 3 through raceLapsOf, while a rival level of 0 is in range and means EASY.
ConfigVars defaultConfig() {
    ConfigVars c;
    c.screenWidth = 800;
    c.screenHeight = 600;
    c.colourDepth = 32;
    c.fullScreen = 0;
    c.controlMode = 0;
    for (int k = 0; k < 6; ++k) {
        // The negative half has a negative full value, so controlAxis divides two numbers of the
        // same sign and gets a positive deflection: -0.5 / -1 = 0.5.
        c.axisNegativeFull[k] = -1.0f;
        c.axisPositiveFull[k] = 1.0f;
    }
    c.joystickNumber = 0;
    // Arrows steer, z and x steer at half rate, up thrusts with both engines
    // (one key gives full speed), down brakes.
    const int8_t bindings[10] = {86, 87, 54, 52, 84, 84, 85, 0, 0, 0};
    for (int i = 0; i < 10; ++i) c.binding[i] = bindings[i];
    c.option[kOptionLineSmoothing] = 1;
    c.option[kOptionEngineFlames] = 1;
    c.option[kOptionSkyDome] = 1;
    c.option[kOptionSegmentObjects] = 1;
    c.option[kOptionFlameGlow] = 1;
    c.joystickFound = -1;
    return c;
}

ConfigVars shippedConfig() {
    ConfigVars c = defaultConfig();
    c.option[kOptionSteadyGameSpeed] = 1;
    c.option[kOptionGhost] = 1;
    c.option[kOptionSound] = 1;
    c.option[kOptionCountdown] = 1;
    c.option[kOptionRecovery] = 1;
    c.option[kOptionRivalLevel] = 1;
    c.option[kOptionRaceLaps] = 3;
    c.option[kOptionSolidWalls] = 1;
    c.option[kOptionPause] = 1;
    c.option[kOptionFrameRate] = 60;
    c.option[kOptionFastGlow] = 1;  // side by side it cannot be told from the full glow
    // The letter codes start at 29 for a, so r is 29 + 17 = 46, which bindingKeyCode turns back
    // into 97 + 17 = 114.
    c.binding[kAxisRecover] = 29 + ('r' - 'a');
    // Beside the arrows: right Ctrl fires, right Shift drops a mine.
    c.binding[kAxisFire] = 76;
    c.binding[kAxisMine] = 78;
    c.option[kOptionWeapons] = kShippedWeapons;
    return c;
}

int rivalLevelOf(const ConfigVars& c) {
    const int level = c.option[kOptionRivalLevel];
    return level >= 0 && level <= 2 ? level : 1;
}

int raceLapsOf(const ConfigVars& c) {
    const int laps = c.option[kOptionRaceLaps];
    return laps >= 1 && laps <= 9 ? laps : 3;
}

int frameRateOf(const ConfigVars& c) {
    const int rate = c.option[kOptionFrameRate];
    return rate >= 30 && rate <= 120 ? rate : 0;
}

// The 5 leading numbers, 12 calibration values, joystick number, 10 bindings and 24 options make
// up the 52 items, one to a line.
std::string configFileText(const ConfigVars& c) {
    std::string text;
    auto line = [&text](const std::string& item) { text += item + "\r\n"; };
    line(std::to_string(c.screenWidth));
    line(std::to_string(c.screenHeight));
    line(std::to_string(c.colourDepth));
    line(std::to_string(c.fullScreen));
    line(std::to_string(c.controlMode));
    for (int k = 0; k < 6; ++k) {
        // formatGeneral puts a blank before a value that is not negative, and substr(1) drops it:
        // 1 is written as "1", while -1 keeps its sign.
        line(formatGeneral(c.axisNegativeFull[k]).substr(c.axisNegativeFull[k] < 0 ? 0 : 1));
        line(formatGeneral(c.axisPositiveFull[k]).substr(c.axisPositiveFull[k] < 0 ? 0 : 1));
    }
    line(std::to_string(c.joystickNumber));
    // to_string promotes the int8_t to int, so a binding of 86 comes out as digits and not as a
    // character.
    for (int8_t b : c.binding) line(std::to_string(b));
    for (int8_t o : c.option) line(std::to_string(o));
    return text;
}

// When the file opens, every member except joystickFound is overwritten with what was read, in
// range or not. Range checks wait until a value is used.
void readConfigFile(const char* path, ConfigVars& c) {
    TextReader reader(path);
    if (!reader.isOpen()) {
        reportProblem(path, (reader.problem() == "not a regular file" ? "not a regular file" : "missing") +
                                std::string("; using 800x600 windowed with keyboard controls"));
        c = defaultConfig();
        return;
    }
    c.screenWidth = reader.readInt();
    c.screenHeight = reader.readInt();
    c.colourDepth = reader.readByte();
    c.fullScreen = reader.readByte();
    c.controlMode = reader.readByte();
    for (int k = 0; k < 6; ++k) {
        c.axisNegativeFull[k] = reader.readSingle();
        c.axisPositiveFull[k] = reader.readSingle();
    }
    c.joystickNumber = reader.readByte();
    for (int8_t& b : c.binding) b = reader.readByte();
    for (int8_t& o : c.option) o = reader.readByte();
    // Keyboard mode never looks at the calibration, so nothing is reported for it. The values stay
    // as read; controlAxis tests each half again before dividing by it.
    if (c.controlMode == 1) {
        int unusable = 0;
        for (int k = 0; k < 6; ++k)
            unusable += !usableCalibration(c.axisNegativeFull[k]) + !usableCalibration(c.axisPositiveFull[k]);
        if (unusable > 0)
            reportProblem(path, std::to_string(unusable) +
                                    " joystick calibration items are 0, below 0.02 or not numbers;"
                                    " those axis halves give no control");
    }
}

void readConfig() {
    readConfigFile(kConfigPath, configVars);
    // The file has no item for this member, so it is reset here before the probe.
    configVars.joystickFound = -1;
    for (int id = 0; id < 16; ++id) {
        JoystickReading discarded;
        // The loop runs on after a hit, so the highest id that answers is kept. controlAxis only
        // compares it with -1 and reads the stick named by joystickNumber.
        if (platformReadJoystick(id, discarded)) configVars.joystickFound = static_cast<int8_t>(id);
    }
}

// Codes 1 to 28 are joystick buttons and axis halves, handled in controlAxis; here they give -1,
// as does 0 for an unbound control.
int bindingKeyCode(int code) {
    if (code >= 29 && code <= 54) return 97 + (code - 29);   // a to z
    if (code >= 55 && code <= 64) return 48 + (code - 55);   // 0 to 9
    if (code >= 65 && code <= 74) return 256 + (code - 65);  // keypad 0 to 9
    // Indexed by code - 75, so the order is part of the file format: 84 picks entry 9, the up
    // arrow. The 25 entries fill 75 to 99 exactly, and a new one needs the range test below
    // widened.
    static const int kRest[] = {
        kKeyLeftCtrl, kKeyRightCtrl, kKeyLeftShift, kKeyRightShift, kKeySpace, kKeyTab, kKeyReturn,
        kKeyLeftAlt, kKeyRightAlt, kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyInsert, kKeyHome,
        kKeyEnd, kKeyDelete, kKeyPageUp, kKeyPageDown, kKeyPadPeriod, kKeyPadDivide,
        kKeyPadMultiply, kKeyPadMinus, kKeyPadPlus, kKeyPadEnter,
    };
    if (code >= 75 && code <= 99) return kRest[code - 75];
    return -1;
}

float controlAxis(int axis) {
    if (axis < 0 || axis > 9) return 0.0f;
    const int code = configVars.binding[axis];
    double value = 0.0;
    if (configVars.controlMode == 0) {
        int key = bindingKeyCode(code);
        if (key >= 0 && keyDown(key)) value = 1.0;
    } else if (configVars.controlMode == 1 && configVars.joystickFound != -1) {
        JoystickReading reading;
        if (platformReadJoystick(configVars.joystickNumber, reading)) {
            if (code >= 1 && code <= 16) {
                // Button codes 1 to 16 stand for bits 0 to 15: code 3 tests the mask 2^2 = 4.
                uint32_t mask = static_cast<uint32_t>(roundEven(std::pow(2.0, code - 1)));
                if (reading.buttons & mask) value = 1.0;
            } else if (code >= 17 && code <= 28) {
                // Two codes share an axis, the negative half first: code 20 has offset 3, so k is
                // 1 and the odd offset picks the positive half.
                const int k = (code - 17) / 2;
                double r = reading.axes[k];
                if (std::fabs(r) < 0.02) r = 0.0;
                if ((code - 17) % 2 == 0) {
                    // The floor snaps the deflection down to steps of 1/128: -0.3 against a full
                    // value of -1 gives 38.4, then 38 / 128 = 0.296875.
                    if (r < 0 && usableCalibration(configVars.axisNegativeFull[k]))
                        value = std::floor(r / configVars.axisNegativeFull[k] * 128.0) / 128.0;
                } else {
                    if (r > 0 && usableCalibration(configVars.axisPositiveFull[k]))
                        value = std::floor(r / configVars.axisPositiveFull[k] * 128.0) / 128.0;
                }
            }
        }
    }
    if (value > 1.0) value = 1.0;  // no lower clamp: a reversed calibration goes negative
    return static_cast<float>(value);
}
