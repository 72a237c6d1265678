/*
 * Runs the options screen one frame at a time on a working copy of the configuration,
 * optionsScreen.chosen. Each frame optionsScreenStep reads the joystick and hands the keys to one
 * of three modes: navigation, the capture of a binding, or calibration. A change edits chosen;
 * commit then writes the file and copies into the running configVars whatever can take effect
 * without a new window. A key counts as fresh by comparison with the frame before, so the keys
 * must be remembered at the end of each step. The label, value and hint functions turn the same
 * state into text and change nothing.
 */
#include "menu/options.h"

#include <algorithm>
#include <cmath>

#include "app/console.h"
#include "app/display.h"
#include "app/numfmt.h"
#include "app/paths.h"
#include "app/textio.h"

OptionsScreen optionsScreen;

namespace {

constexpr int kRepeatDelay = 125;  // the menu's own pace for held arrows
// A half of an axis counts as pushed to its end, and a binding capture as a
// move of the stick, past these.
constexpr float kCalibrationMove = 0.25f;
constexpr float kCaptureMove = 0.5f;
constexpr int kMultisampleLevels = 5;  // off, 2, 4, 8 and 16 samples
// The frame rates offered, AS BUILT (the fixed sleep) last.
constexpr int kFrameRates[] = {30, 60, 75, 100, 120, 0};
// Must equal the length of kFrameRates; the stepping code also takes the last index as the 0
// entry, AS BUILT.
constexpr int kFrameRateChoices = 6;

// Down now and up at the end of the last step. The code indexes lastKeys unchecked, so it must lie
// below kKeyStateSize.
bool fresh(int code) { return keyDown(code) && !optionsScreen.lastKeys[code]; }

void rememberKeys() {
    for (int code = 0; code < kKeyStateSize; ++code) optionsScreen.lastKeys[code] = keyDown(code) ? 1 : 0;
}

// A fresh press acts at once; a held one again every repeat delay.
bool pressedOrRepeated(int code, int32_t now) {
    if (!keyDown(code)) return false;
    // One repeatTick serves all four arrows, and navigationStep moves it on. A press at tick 1000
    // sets it to 1125, so the held key acts again from tick 1126.
    return fresh(code) || optionsScreen.repeatTick < now;
}

bool usableReading(float r) { return std::isfinite(r) && r > -2.0f && r < 2.0f; }  // -1000: no such axis

// C++ keeps the sign of a negative remainder, hence the second addition: wrapped(-1, 6) goes -1,
// then 5, then 5 % 6 = 5. The count must be above zero.
int wrapped(int value, int count) { return ((value % count) + count) % count; }

// Only exactly 1 is on; any other stored value counts as off, unlike smoothingOn, where everything
// but 0 is on.
bool flagOn(int8_t value) { return value == 1; }

// The offered rate a step from the chosen one; a rate between two offered
// ones steps to the nearer of them in that direction.
int steppedFrameRate(int rate, int direction) {
    // The last entry is only a starting guess; the comparison after the loop tells a real match
    // from a rate that is not offered.
    int at = kFrameRateChoices - 1;
    for (int i = 0; i < kFrameRateChoices; ++i)
        if (kFrameRates[i] == rate) at = i;
    // For 90, above ends at index 3, so Right gives 100 and Left gives 75. For 20, above is 0 and
    // Left wraps to the last entry, AS BUILT. For 125 nothing is above, so Right gives AS BUILT
    // and Left 120.
    if (kFrameRates[at] != rate) {
        int above = kFrameRateChoices - 1;  // the first offered rate above
        // Walks downwards so that the last hit is the lowest rate above. It leaves out the final
        // 0, which is no rate to compare with.
        for (int i = kFrameRateChoices - 2; i >= 0; --i)
            if (kFrameRates[i] > rate) above = i;
        return kFrameRates[direction > 0 ? above : wrapped(above - 1, kFrameRateChoices)];
    }
    return kFrameRates[wrapped(at + direction, kFrameRateChoices)];
}

// The bindings the game reads, in the file's order; the rest are not shown.
constexpr bool kBindingShown[10] = {true, true, true, true, true, true, true, true, true, true};

// The next shown line up or down, wrapping.
int steppedLine(int line, int direction) {
    // Bounded by the number of lines, so the search ends even if none is shown; after a full round
    // it is back at the line it started from.
    for (int i = 0; i < kOptionsLineCount; ++i) {
        line = wrapped(line + direction, kOptionsLineCount);
        if (optionsLineShown(line)) break;
    }
    return line;
}

// Answers kOptionCount for a line that is no plain on/off option. changeLine and optionsLineValue
// both test for that before they use the result as an index.
OptionFlag flagOfLine(int line) {
    switch (line) {
        case kLineSkyDome: return kOptionSkyDome;
        case kLineEngineFlames: return kOptionEngineFlames;
        case kLineScenery: return kOptionSegmentObjects;
        case kLineEnvironmentMap: return kOptionEnvironmentMap;
        case kLineSteadySpeed: return kOptionSteadyGameSpeed;
        case kLineGhost: return kOptionGhost;
        case kLineSound: return kOptionSound;
        case kLineSolidWalls: return kOptionSolidWalls;
        case kLinePause: return kOptionPause;
        default: return kOptionCount;
    }
}

// 0 off, 1 full, 2 fast: the glow needs option 5, and option 9 makes it fast.
int glowChoice(const ConfigVars& c) {
    if (!flagOn(c.option[kOptionFlameGlow])) return 0;
    return flagOn(c.option[kOptionFastGlow]) ? 2 : 1;
}

bool smoothingOn(const ConfigVars& c) { return c.option[kOptionLineSmoothing] != 0; }  // the start-up's rule

// The running game takes everything but the window: its size, full screen and
// multisampling belong to the window already open.
void applyAtOnce() {
    const ConfigVars& c = optionsScreen.chosen;
    ConfigVars& run = configVars;
    // Read before the options are copied over, so that smoothing is applied again only when it has
    // really changed.
    const bool smoothBefore = smoothingOn(run);
    run.controlMode = c.controlMode;
    std::copy(c.axisNegativeFull, c.axisNegativeFull + 6, run.axisNegativeFull);
    std::copy(c.axisPositiveFull, c.axisPositiveFull + 6, run.axisPositiveFull);
    run.joystickNumber = c.joystickNumber;
    std::copy(c.binding, c.binding + 10, run.binding);
    for (int i = 0; i < kOptionCount; ++i)
        if (i != kOptionMultisampleLevel) run.option[i] = c.option[i];
    if (smoothingOn(run) != smoothBefore) applyLineSmoothing(smoothingOn(run));
}

// Applies the change whether or not the write succeeds: a failed write costs the options at the
// next start, not in the running game. outcome is the line shown on success.
void commit(const std::string& outcome) {
    if (writeGameFileAtomically(kConfigFilePath, configFileText(optionsScreen.chosen))) {
        optionsScreen.status = outcome;
    } else {
        reportProblem(kConfigFilePath, "could not be written; the options last only until the program ends");
        optionsScreen.status = "COULD NOT WRITE CONFIGVARS.DAT: KEPT UNTIL THE GAME ENDS";
    }
    applyAtOnce();
}

// Left (-1) or Right (+1) on a line with values; lines that act on Return only ignore it.
void changeLine(int line, int direction) {
    OptionsScreen& o = optionsScreen;
    ConfigVars& c = o.chosen;
    // Kept whole for the comparison at the end, which decides whether there is anything to save.
    const ConfigVars before = c;
    switch (line) {
        case kLineWindowSize: {
            // openOptionsScreen puts the chosen size in the list unless it is not positive; a size
            // that is not found steps from index 0.
            int at = 0;
            for (size_t i = 0; i < o.sizes.size(); ++i)
                if (o.sizes[i].width == c.screenWidth && o.sizes[i].height == c.screenHeight) at = static_cast<int>(i);
            if (o.sizes.empty()) return;
            const VideoSize& next = o.sizes[wrapped(at + direction, static_cast<int>(o.sizes.size()))];
            c.screenWidth = next.width;
            c.screenHeight = next.height;
            break;
        }
        case kLineFullScreen: c.fullScreen = c.fullScreen != 0 ? 0 : 1; break;
        case kLineGlow: {
            // One three-way choice is stored in two options: off is 0 and 0, full 1 and 0, fast 1
            // and 1. Left from off wraps to fast.
            const int glow = wrapped(glowChoice(c) + direction, 3);
            c.option[kOptionFlameGlow] = glow > 0 ? 1 : 0;
            c.option[kOptionFastGlow] = glow == 2 ? 1 : 0;
            break;
        }
        case kLineSmoothLines: c.option[kOptionLineSmoothing] = smoothingOn(c) ? 0 : 1; break;
        case kLineMultisample: {
            // Clamped first, since the stored level may be out of range: 9 counts as 4, and Right
            // from there wraps to 0, off.
            const int level = std::clamp(static_cast<int>(c.option[kOptionMultisampleLevel]), 0, kMultisampleLevels - 1);
            c.option[kOptionMultisampleLevel] = static_cast<int8_t>(wrapped(level + direction, kMultisampleLevels));
            break;
        }
        case kLineFrameRate:
            // The highest offered rate, 120, still fits in the int8_t.
            c.option[kOptionFrameRate] = static_cast<int8_t>(steppedFrameRate(frameRateOf(c), direction));
            break;
        case kLineRivalLevel: c.option[kOptionRivalLevel] = static_cast<int8_t>(wrapped(rivalLevelOf(c) + direction, 3)); break;
        // Laps run from 1 to 9, so they are shifted to 0 to 8 for the wrap and back: Right from 9
        // gives wrapped(9, 9) + 1 = 1, Left from 1 gives wrapped(-1, 9) + 1 = 9.
        case kLineRaceLaps: c.option[kOptionRaceLaps] = static_cast<int8_t>(wrapped(raceLapsOf(c) - 1 + direction, 9) + 1); break;
        case kLineWeapons: {
            // Shown in the order ALL, ROCKETS, MINES, OFF: option values 1, 2, 3, 0.
            const int value = c.option[kOptionWeapons] >= 1 && c.option[kOptionWeapons] <= 3 ? c.option[kOptionWeapons] : 0;
            // MINES, value 3, sits at place 2; Right moves to place 3, which is stored as 0, OFF.
            // Left from ALL also arrives at place 3.
            const int shownAt = value == 0 ? 3 : value - 1;
            const int next = wrapped(shownAt + direction, 4);
            c.option[kOptionWeapons] = static_cast<int8_t>(next == 3 ? 0 : next + 1);
            break;
        }
        // A mode that is neither 0 nor 1, shown as NONE, becomes the joystick on the first change.
        case kLineControlMode: c.controlMode = c.controlMode == 1 ? 0 : 1; break;
        case kLineJoystick: c.joystickNumber = static_cast<int8_t>(wrapped(c.joystickNumber + direction, 16)); break;
        default: {
            const OptionFlag flag = flagOfLine(line);
            // The binding and calibration lines end here, with nothing changed and nothing saved.
            if (flag == kOptionCount) return;
            c.option[flag] = flagOn(c.option[flag]) ? 0 : 1;
            break;
        }
    }
    // Compared as file text, so a step that lands on the same value, such as with a single window
    // size, writes nothing and leaves the status alone.
    if (configFileText(c) != configFileText(before)) commit("SAVED");
}

// The two engines may share a key: the default thrusts with both on Up, so
// one key gives full speed. Every other clash is a swap.
bool mayShare(int a, int b) { return (a == kAxisThrust1 && b == kAxisThrust2) || (a == kAxisThrust2 && b == kAxisThrust1); }

// Gives the binding its new code and passes the old code to the shown binding that held the new
// one. With STEER LEFT on A (29) and FIRE on D (32), putting STEER LEFT on D moves FIRE to A.
void bind(int index, int code) {
    OptionsScreen& o = optionsScreen;
    int8_t* binding = o.chosen.binding;
    const int8_t old = binding[index];
    // Cleared before the early return, so choosing the same key again also ends the capture.
    o.capturing = -1;
    if (old == code) {
        o.status = "BINDING UNCHANGED";
        return;
    }
    // A hidden binding keeps its item as read, whatever key it names.
    for (int j = 0; j < 10; ++j)
        if (j != index && kBindingShown[j] && binding[j] == code && !mayShare(index, j)) binding[j] = old;
    binding[index] = static_cast<int8_t>(code);
    commit("SAVED");
}

void captureStep() {
    OptionsScreen& o = optionsScreen;
    if (fresh(kKeyEscape)) {
        o.capturing = -1;
        o.status = "BINDING UNCHANGED";
        return;
    }
    // Every mode but the joystick's captures keys, the one shown as NONE included.
    if (o.chosen.controlMode != 1) {
        for (int key = 0; key < kKeyStateSize; ++key) {
            if (key == kKeyEscape || !fresh(key)) continue;
            const int code = keyBindingCode(key);
            if (code != 0) {
                bind(o.capturing, code);
                return;
            }
            // The capture goes on after this message, and a key further along the scan can still
            // be bound in the same frame.
            o.status = "THAT KEY CANNOT BE BOUND";
        }
        return;
    }
    if (!o.joystickAnswers) return;
    // Without an answer when the capture began, the first reading that comes serves as the rest
    // position, and movement counts only from the next frame.
    if (!o.captureStartRead) {
        o.captureStart = o.live;
        o.captureStartRead = true;
        return;
    }
    for (int bit = 0; bit < 16; ++bit) {
        const uint32_t mask = 1u << bit;
        // Only a button that was up at the start counts; one held at the start is ignored for the
        // whole capture. Bit 0 becomes code 1, BUTTON 1.
        if ((o.live.buttons & mask) && !(o.captureStart.buttons & mask)) {
            bind(o.capturing, bit + 1);
            return;
        }
    }
    for (int k = 0; k < 6; ++k) {
        const float from = o.captureStart.axes[k], now = o.live.axes[k];
        // Movement is measured from where the axis stood at the start, not from the centre, so a
        // lever resting at -1 is not taken until it passes -0.5.
        if (!usableReading(from) || !usableReading(now) || std::fabs(now - from) <= kCaptureMove) continue;
        // Each axis has two codes, the negative half first: axis 1 gives 19 for its negative half
        // and 20 for the other, which bindingName shows as "Y -" and "Y +".
        bind(o.capturing, now < from ? 17 + 2 * k : 18 + 2 * k);
        return;
    }
}

// Gathers the lowest and highest reading of each axis until Return. The extremes are held apart
// from chosen, so Escape has nothing to undo.
void calibrationStep() {
    OptionsScreen& o = optionsScreen;
    if (fresh(kKeyEscape)) {
        o.calibrating = false;
        o.status = "CALIBRATION UNCHANGED";
        return;
    }
    if (o.joystickAnswers) {
        for (int k = 0; k < 6; ++k) {
            const float r = o.live.axes[k];
            if (!usableReading(r)) continue;
            // The first usable reading sets both ends, so the range starts from where the axis
            // really stands.
            if (!o.calibrationSeen[k]) {
                o.seenLow[k] = o.seenHigh[k] = r;
                o.calibrationSeen[k] = true;
            }
            o.seenLow[k] = std::min(o.seenLow[k], r);
            o.seenHigh[k] = std::max(o.seenHigh[k], r);
        }
    }
    if (!fresh(kKeyReturn)) return;
    o.calibrating = false;
    ConfigVars& c = o.chosen;
    bool moved = false;
    for (int k = 0; k < 6; ++k) {
        if (!o.calibrationSeen[k]) continue;
        // The halves are judged separately: an axis seen from -0.1 to 0.9 gets a new positive end
        // and keeps its old negative one.
        if (o.seenLow[k] < -kCalibrationMove) {
            c.axisNegativeFull[k] = calibrationFromReading(o.seenLow[k]);
            moved = true;
        }
        if (o.seenHigh[k] > kCalibrationMove) {
            c.axisPositiveFull[k] = calibrationFromReading(o.seenHigh[k]);
            moved = true;
        }
    }
    if (moved)
        commit("CALIBRATION SAVED");
    else
        o.status = "NOTHING MOVED: CALIBRATION UNCHANGED";
}

void startCapture(int index) {
    OptionsScreen& o = optionsScreen;
    o.capturing = index;
    // When the joystick answers, this frame's reading is already the rest position; otherwise
    // captureStep takes it later.
    o.captureStartRead = o.joystickAnswers;
    o.captureStart = o.live;
    o.status.clear();
}

void startCalibration() {
    OptionsScreen& o = optionsScreen;
    o.calibrating = true;
    for (int k = 0; k < 6; ++k) {
        o.calibrationSeen[k] = false;
        o.seenLow[k] = o.seenHigh[k] = 0.0f;
    }
    o.status.clear();
}

// Up, Down, Left, Right, Return; false on Escape.
bool navigationStep(int32_t now) {
    OptionsScreen& o = optionsScreen;
    if (fresh(kKeyEscape)) return false;
    bool moved = false;
    // One key acts per frame, in the order Down, Up, Right, Left, Return. Moving to another line
    // clears the status, which spoke of the line before.
    if (pressedOrRepeated(kKeyDown, now)) {
        o.line = steppedLine(o.line, 1);
        o.status.clear();
        moved = true;
    } else if (pressedOrRepeated(kKeyUp, now)) {
        o.line = steppedLine(o.line, -1);
        o.status.clear();
        moved = true;
    } else if (pressedOrRepeated(kKeyRight, now)) {
        changeLine(o.line, 1);
        moved = true;
    } else if (pressedOrRepeated(kKeyLeft, now)) {
        changeLine(o.line, -1);
        moved = true;
    } else if (fresh(kKeyReturn)) {
        // Return starts a capture on a binding line and a calibration on its own line; on the
        // others it acts as Right does.
        if (o.line >= kLineBinding0 && o.line < kLineBinding0 + 10)
            startCapture(o.line - kLineBinding0);
        else if (o.line == kLineCalibrate)
            startCalibration();
        else
            changeLine(o.line, 1);
    }
    // Set after a fresh press as well as a repeat, or a held arrow would act again in the next
    // frame.
    if (moved) o.repeatTick = now + kRepeatDelay;
    return true;
}

// Indexed by binding number, as are kBindingShown and ConfigVars::binding, so the three must keep
// the same order.
const char* const kBindingLabels[10] = {"STEER LEFT", "STEER RIGHT", "HALF LEFT", "HALF RIGHT", "THRUST 1",
                                        "THRUST 2",   "BRAKE",       "RECOVER",   "FIRE",       "MINE"};

std::string onOff(bool on) { return on ? "ON" : "OFF"; }

}  // namespace

void openOptionsScreen() {
    OptionsScreen& o = optionsScreen;
    // Copied from configVars only once. applyAtOnce never gives the running game the new window
    // size, full screen or multisample level, so a second copy would lose those choices and the
    // next save would write the old ones.
    if (!o.chosenLoaded) o.chosen = configVars;
    o.chosenLoaded = true;
    o.line = 0;
    o.capturing = -1;
    o.calibrating = false;
    o.status.clear();
    o.sizes = offeredWindowSizes(o.chosen.screenWidth, o.chosen.screenHeight, displayState.width,
                                 displayState.height);
    // The key that opened the screen now counts as held, so it does not act here until it is
    // released and pressed again.
    rememberKeys();
}

// False means the screen is to be left; only Escape in navigation gives that, since in the other
// two modes Escape just ends the mode.
bool optionsScreenStep() {
    OptionsScreen& o = optionsScreen;
    const int32_t now = static_cast<int32_t>(platformTicks());
    // Read before the step, because capture and calibration work on this frame's reading, and from
    // the chosen joystick, so that a new number is tried at once.
    o.joystickAnswers = platformReadJoystick(o.chosen.joystickNumber, o.live);
    bool stay = true;
    if (o.calibrating)
        calibrationStep();
    else if (o.capturing >= 0)
        captureStep();
    else
        stay = navigationStep(now);
    // Must follow the step: the Return that starts a capture or a calibration is then no longer
    // fresh in the next frame and cannot be bound or finish it.
    rememberKeys();
    return stay;
}

// True only during a capture, when a key with another use may be the one being bound; calibration
// does not count.
bool optionsTakeKeys() { return optionsScreen.capturing >= 0; }

bool optionsLineShown(int line) {
    if (line >= kLineBinding0 && line < kLineBinding0 + 10) return kBindingShown[line - kLineBinding0];
    return line >= 0 && line < kOptionsLineCount;
}

// Rests on the numeric order of the line constants: each test takes for granted that the ones
// before it failed, so a new line must be numbered within its section's range.
OptionsSection optionsLineSection(int line) {
    if (line <= kLineFullScreen) return kSectionScreen;
    if (line <= kLineFrameRate) return kSectionPicture;
    if (line <= kLineWeapons) return kSectionGame;
    if (line < kLineJoystick) return kSectionControls;
    return kSectionJoystick;
}

// The names must follow the order of OptionsSection, which indexes them unchecked.
const char* optionsSectionName(OptionsSection section) {
    static const char* const kNames[kOptionsSections] = {"SCREEN", "PICTURE", "GAME", "CONTROLS", "JOYSTICK"};
    return kNames[section];
}

std::string optionsLineLabel(int line) {
    if (line >= kLineBinding0 && line < kLineBinding0 + 10) return kBindingLabels[line - kLineBinding0];
    switch (line) {
        case kLineWindowSize: return "WINDOW SIZE";
        case kLineFullScreen: return "FULL SCREEN";
        case kLineGlow: return "FLAME GLOW";
        case kLineSkyDome: return "SKY DOME";
        case kLineEngineFlames: return "ENGINE FLAMES";
        case kLineScenery: return "SCENERY";
        case kLineSmoothLines: return "SMOOTH LINES";
        case kLineMultisample: return "MULTISAMPLE";
        case kLineEnvironmentMap: return "SHINY SCENERY";
        case kLineFrameRate: return "FRAME RATE";
        case kLineSteadySpeed: return "STEADY SPEED";
        case kLineGhost: return "GHOST";
        case kLineSound: return "SOUND";
        case kLineSolidWalls: return "SOLID WALLS";
        case kLinePause: return "PAUSE";
        case kLineRivalLevel: return "RIVALS";
        case kLineRaceLaps: return "RACE LAPS";
        case kLineWeapons: return "WEAPONS";
        case kLineControlMode: return "CONTROLS";
        case kLineJoystick: return "JOYSTICK";
        case kLineCalibrate: return "CALIBRATE";
        default: return "";
    }
}

std::string optionsLineValue(int line) {
    const OptionsScreen& o = optionsScreen;
    const ConfigVars& c = o.chosen;
    if (line >= kLineBinding0 && line < kLineBinding0 + 10) {
        // While its capture runs, a binding shows the prompt in place of its old key.
        if (o.capturing == line - kLineBinding0)
            return c.controlMode == 1 ? "MOVE THE STICK OR PRESS A BUTTON" : "PRESS A KEY";
        return bindingName(c.binding[line - kLineBinding0], c.controlMode);
    }
    switch (line) {
        case kLineWindowSize: return std::to_string(c.screenWidth) + " x " + std::to_string(c.screenHeight);
        case kLineFullScreen: return onOff(c.fullScreen != 0);
        case kLineGlow: {
            static const char* const kGlow[3] = {"OFF", "FULL", "FAST"};
            return kGlow[glowChoice(c)];
        }
        case kLineSmoothLines: return onOff(smoothingOn(c));
        case kLineMultisample: {
            const int level = c.option[kOptionMultisampleLevel];
            if (level <= 0) return "OFF";
            // The option holds a power of two: level 1 is 2 samples and level 3 is 8.
            return std::to_string(roundEven(std::pow(2.0, level))) + " SAMPLES";
        }
        case kLineRivalLevel: {
            static const char* const kLevels[3] = {"EASY", "NORMAL", "HARD"};
            return kLevels[rivalLevelOf(c)];
        }
        case kLineRaceLaps: return std::to_string(raceLapsOf(c));
        case kLineFrameRate: return frameRateOf(c) == 0 ? "AS BUILT" : std::to_string(frameRateOf(c)) + " A SECOND";
        case kLineWeapons: {
            static const char* const kWeapons[4] = {"OFF", "ALL", "ROCKETS", "MINES"};
            const int value = c.option[kOptionWeapons];
            return kWeapons[value >= 1 && value <= 3 ? value : 0];
        }
        case kLineControlMode: return c.controlMode == 1 ? "JOYSTICK" : c.controlMode == 0 ? "KEYBOARD" : "NONE";
        // The mark reflects the read made by the latest optionsScreenStep.
        case kLineJoystick: return std::to_string(c.joystickNumber) + (o.joystickAnswers ? "" : "  NOT FOUND");
        case kLineCalibrate: return "PRESS RETURN";
        default: {
            const OptionFlag flag = flagOfLine(line);
            return flag == kOptionCount ? "" : onOff(flagOn(c.option[flag]));
        }
    }
}

// Names the settings that applyAtOnce leaves out of the running game; the two must agree, or the
// hint about the next start would be wrong.
bool optionsLineAtNextStart(int line) {
    return line == kLineWindowSize || line == kLineFullScreen || line == kLineMultisample;
}

std::string optionsLineHint(int line) {
    const bool joystick = optionsScreen.chosen.controlMode == 1;
    // These three must come before the general test for binding lines, which would otherwise
    // answer for them.
    if (line == kLineBinding0 + kAxisRecover) return "BACK ON THE TRACK AT ONCE; RETURN, THEN PRESS THE KEY";
    if (line == kLineBinding0 + kAxisFire) return "A ROCKET AHEAD IN A RACE WITH WEAPONS; RETURN, THEN PRESS THE KEY";
    if (line == kLineBinding0 + kAxisMine) return "A MINE BEHIND IN A RACE WITH WEAPONS; RETURN, THEN PRESS THE KEY";
    if (line >= kLineBinding0 && line < kLineBinding0 + 10)
        return joystick ? "RETURN, THEN MOVE THE STICK OR PRESS A BUTTON; ESCAPE KEEPS IT"
                        : "RETURN, THEN PRESS THE KEY; ESCAPE KEEPS THE OLD ONE";
    // Tested before the switch, so the window lines and multisampling need no hint of their own
    // there.
    if (optionsLineAtNextStart(line)) return "THE WINDOW CHANGES AT THE NEXT START";
    switch (line) {
        case kLineGlow: return "SHOWS WITH THE ENGINE FLAMES; FAST SUITS A SOFTWARE RENDERER";
        case kLineEnvironmentMap: return "THE SKY MIRRORED ON THE SCENERY";
        case kLineFrameRate: return "WITH STEADY SPEED; 60 SUITS A SOFTWARE RENDERER";
        case kLineSteadySpeed: return "THE SAME LAP TIMES AT ANY FRAME RATE";
        case kLineSolidWalls: return "WALLS HOLD THE SHIP; THE CAMERA STAYS ON ITS SIDE";
        case kLinePause: return "ESCAPE PAUSES A RACE INSTEAD OF ENDING IT";
        case kLineRivalLevel: return "HOW WELL THE RIVALS FLY IN A RACE";
        case kLineRaceLaps: return "THE LAPS OF A RACE AGAINST RIVALS";
        case kLineWeapons: return "ROCKETS AND MINES FROM PADS IN RACES AGAINST RIVALS, NEVER THE TIME TRIAL";
        case kLineControlMode: return "THE TEN BINDINGS READ THE KEYBOARD OR THE JOYSTICK";
        case kLineJoystick: return "THE JOYSTICK THE CONTROLS READ";
        case kLineCalibrate: return "RETURN, THEN MOVE THE STICK TO ITS ENDS";
        default: return "";
    }
}

// Codes 1 to 28 belong to the joystick and 29 to 99 to the keyboard. A code of the other mode's
// range reads NONE, so after a change of mode the old bindings show as NONE until they are set
// again.
std::string bindingName(int code, int controlMode) {
    if (controlMode == 1) {
        if (code >= 1 && code <= 16) return "BUTTON " + std::to_string(code);
        if (code >= 17 && code <= 28) {
            static const char kAxes[6] = {'X', 'Y', 'Z', 'R', 'U', 'V'};
            // The codes go in pairs: 22 is 5 past 17, so 5 / 2 = 2 picks Z and the odd remainder
            // picks the plus side.
            return std::string(1, kAxes[(code - 17) / 2]) + ((code - 17) % 2 == 0 ? " -" : " +");
        }
        return "NONE";
    }
    if (controlMode != 0) return "NONE";
    if (code >= 29 && code <= 54) return std::string(1, static_cast<char>('A' + (code - 29)));
    if (code >= 55 && code <= 64) return std::string(1, static_cast<char>('0' + (code - 55)));
    if (code >= 65 && code <= 74) return "PAD " + std::to_string(code - 65);
    static const char* const kRest[] = {
        "LEFT CTRL", "RIGHT CTRL", "LEFT SHIFT", "RIGHT SHIFT", "SPACE", "TAB",     "RETURN",
        "LEFT ALT",  "RIGHT ALT",  "UP",         "DOWN",        "LEFT",  "RIGHT",   "INSERT",
        "HOME",      "END",        "DELETE",     "PAGE UP",     "PAGE DOWN", "PAD .", "PAD /",
        "PAD *",     "PAD -",      "PAD +",      "PAD ENTER",
    };
    // kRest has one name for each code from 75 to 99, 25 in all, in code order: 84 is entry 9, UP.
    if (code >= 75 && code <= 99) return kRest[code - 75];
    return "NONE";
}

// Turns bindingKeyCode round by trying each keyboard code; the lowest match wins. 0 lies outside
// the key codes and means the key cannot be bound, which captureStep reports.
int keyBindingCode(int key) {
    for (int code = 29; code <= 99; ++code)
        if (bindingKeyCode(code) == key) return code;
    return 0;
}

std::vector<VideoSize> offeredWindowSizes(int chosenWidth, int chosenHeight, int runningWidth, int runningHeight) {
    bool anySize = false;
    std::vector<VideoSize> sizes = platformVideoModes(&anySize);
    if (sizes.empty() || anySize) {
        // Nothing listed: sizes common on the screens of the day.
        sizes = {{640, 480},   {800, 600},   {1024, 768},  {1280, 720},  {1280, 800},  {1280, 1024},
                 {1366, 768},  {1600, 900},  {1680, 1050}, {1920, 1080}, {1920, 1200}};
    }
    // The chosen and the running size are added even when they are not listed, so the screen can
    // show them and step back to them.
    sizes.push_back({chosenWidth, chosenHeight});
    sizes.push_back({runningWidth, runningHeight});
    std::vector<VideoSize> offered;
    for (const VideoSize& s : sizes) {
        // Sizes that are not positive are dropped and repeats skipped, so each size appears once
        // and a step always changes it when there are two or more.
        if (s.width <= 0 || s.height <= 0) continue;
        const bool known = std::any_of(offered.begin(), offered.end(), [&](const VideoSize& t) {
            return t.width == s.width && t.height == s.height;
        });
        if (!known) offered.push_back(s);
    }
    // By width, then by height: 1280 x 720 comes before 1280 x 800, and that before 1280 x 1024.
    std::sort(offered.begin(), offered.end(), [](const VideoSize& a, const VideoSize& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    return offered;
}

// The value must not lie beyond what the stick reached, or the axis could never quite come to its
// full end.
float calibrationFromReading(float reading) {
    // The file keeps seven digits, which may read back a hair further out:
    // step toward zero until the text reads back no further than the reading.
    float value = reading;
    for (int step = 0; step < 8; ++step) {
        // The same trip through text that the value makes through the file, so the comparison is
        // with the number that will be read back.
        const float back = static_cast<float>(parseDecimalPrefix(formatGeneral(value)));
        // Compared by size without sign, so it serves both ends of an axis. The read-back number
        // is returned, which keeps chosen equal to what the file will give.
        if (std::fabs(back) <= std::fabs(reading)) return back;
        // Moves by the smallest step a float allows, towards zero from either side. Should eight
        // tries not be enough, the last value is returned as it is.
        value = std::nextafter(value, 0.0f);
    }
    return value;
}
