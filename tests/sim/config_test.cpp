#include <gtest/gtest.h>

#include <map>

#include <cmath>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/input.h"
#include "app/platform_fake.h"
#include "scratch_dir.h"

namespace {

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakeReset();
        configVars = ConfigVars();
    }
    // Replaces the file left by an earlier call, so a test can read twice; configVars is not reset
    // in between.
    void readFrom(const std::string& contents) {
        ScratchDir::write("configVars.dat", contents);
        readConfig();
    }
    // A member, so it exists before SetUp and each test starts in a folder without a config file.
    ScratchDir dir;
};

// 5 screen and control items, 12 calibrations, the joystick number, 10 bindings and 24 options
// make 52. The bindings all differ, so an item read one place off shows up.
std::string fullFile() {
    std::string text = "1024\r\n768\r\n16\r\n1\r\n1\r\n";
    for (int k = 0; k < 6; ++k) text += "-0.9\r\n0.8\r\n";
    text += "3\r\n";
    for (int i = 0; i < 10; ++i) text += std::to_string(17 + i) + "\r\n";
    for (int i = 0; i < 24; ++i) text += std::to_string(i % 2) + "\r\n";
    return text + "999\r\n";  // after item 52: ignored
}

TEST_F(ConfigTest, ReadsAllItemsInOrder) {
    readFrom(fullFile());
    EXPECT_EQ(configVars.screenWidth, 1024);
    EXPECT_EQ(configVars.screenHeight, 768);
    EXPECT_EQ(configVars.colourDepth, 16);
    EXPECT_EQ(configVars.fullScreen, 1);
    EXPECT_EQ(configVars.controlMode, 1);
    for (int k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(configVars.axisNegativeFull[k], -0.9f);
        EXPECT_FLOAT_EQ(configVars.axisPositiveFull[k], 0.8f);
    }
    EXPECT_EQ(configVars.joystickNumber, 3);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(configVars.binding[i], 17 + i);
    for (int i = 0; i < kOptionCount; ++i) EXPECT_EQ(configVars.option[i], i % 2);
    EXPECT_EQ(fakeReportText(), "");
}

TEST_F(ConfigTest, QuirkyItems) {
    // Quotes, a blank before a comma (an empty item), a byte that wraps, and a short file.
    readFrom("\"640\",480 ,32\n300\n");
    // The blank after 480 ends that item, and the comma behind it then ends an empty one, so 32
    // lands one place later, in fullScreen.
    EXPECT_EQ(configVars.screenWidth, 640);
    EXPECT_EQ(configVars.screenHeight, 480);
    EXPECT_EQ(configVars.colourDepth, 0);  // the empty item after the blank
    EXPECT_EQ(configVars.fullScreen, 32);
    EXPECT_EQ(configVars.controlMode, 44);  // 300 & 0xFF
    EXPECT_EQ(configVars.axisNegativeFull[0], 0.0f);
    EXPECT_EQ(configVars.option[kOptionCount - 1], 0);
}

TEST_F(ConfigTest, ExactLengthItemsDoNotShiftTheRest) {
    // Eleven characters then a comma is one item, not two.
    readFrom("00000001024,768,16");
    EXPECT_EQ(configVars.screenWidth, 1024);
    EXPECT_EQ(configVars.screenHeight, 768);
    EXPECT_EQ(configVars.colourDepth, 16);
}

TEST_F(ConfigTest, ShortJoystickFileSaysItsCalibrationIsMissing) {
    readFrom("800\n600\n32\n0\n1\n");
    EXPECT_EQ(configVars.controlMode, 1);
    // Six axes with two halves each give the 12. They are told in one line, not one apiece.
    EXPECT_EQ(fakeReportText(), "configVars.dat: 12 joystick calibration items are 0, below 0.02 or not numbers;"
                                " those axis halves give no control\n");
}

TEST_F(ConfigTest, MissingFileGivesDefaultsAndOneLine) {
    readConfig();
    ConfigVars d = defaultConfig();
    EXPECT_EQ(configVars.screenWidth, 800);
    EXPECT_EQ(configVars.screenHeight, 600);
    EXPECT_EQ(configVars.controlMode, 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(configVars.binding[i], d.binding[i]);
    std::string report = fakeReportText();
    EXPECT_NE(report.find("configVars.dat"), std::string::npos);
    // One newline means one line: a missing file must not bring out the calibration line as well.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1);
}

TEST_F(ConfigTest, ShippedFileReadsBackAsTheDefaults) {
    ConfigVars d = defaultConfig();
    readFrom(configFileText(d));
    EXPECT_EQ(configVars.screenWidth, d.screenWidth);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(configVars.axisPositiveFull[k], d.axisPositiveFull[k]);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(configVars.binding[i], d.binding[i]);
    for (int i = 0; i < kOptionCount; ++i) EXPECT_EQ(configVars.option[i], d.option[i]);
}

// The shipped file, byte for byte: smoothing, flames, dome, scenery and glow
// on (options 1 to 5), every other option 0.
TEST_F(ConfigTest, ShippedFileTextIsTheDefaultOne) {
    std::string expected = "800\r\n600\r\n32\r\n0\r\n0\r\n";
    for (int k = 0; k < 6; ++k) expected += "-1\r\n1\r\n";
    // The first 0 is the joystick number and the ten that follow are the bindings, the last three
    // of them spare.
    expected += "0\r\n86\r\n87\r\n54\r\n52\r\n84\r\n84\r\n85\r\n0\r\n0\r\n0\r\n";
    // Option 0, then options 1 to 5; the loop below adds the other 18, which brings the file to 52
    // lines.
    expected += "0\r\n1\r\n1\r\n1\r\n1\r\n1\r\n";
    for (int i = 6; i < 24; ++i) expected += "0\r\n";
    EXPECT_EQ(configFileText(defaultConfig()), expected);
}

TEST_F(ConfigTest, ShippedFileDiffersFromTheDefaultsOnlyInTheGameOptionsAndRecover) {
    const std::string text = configFileText(shippedConfig());
    const std::string defaults = configFileText(defaultConfig());
    // Item 29 + k (line 29 + k of 52, counted from 1) is option k: 9 the fast glow, 10 steady speed, 11 the ghost,
    // 12 sound, 13 the countdown, 14 the way back, 15 the rivals' level (NORMAL), 16 a race's
    // laps (3), 17 solid walls, 18 the pause, 19 the frame rate (60), 20 weapons (rockets and mines).
    // Item 26 is the first spare binding, RECOVER: code 46 is R (29 is A); items 27 and 28 are FIRE on
    // right Ctrl (76) and MINE on right Shift (78).
    std::vector<std::string> lines, defaultLines;
    for (const std::string* source : {&text, &defaults}) {
        std::vector<std::string>& out = source == &text ? lines : defaultLines;
        size_t at = 0, end;
        while ((end = source->find("\r\n", at)) != std::string::npos) out.push_back(source->substr(at, end - at)), at = end + 2;
    }
    ASSERT_EQ(lines.size(), 52u);
    ASSERT_EQ(defaultLines.size(), 52u);
    const std::map<size_t, std::string> changed = {{38, "1"}, {39, "1"}, {40, "1"}, {41, "1"},
                                                   {42, "1"}, {43, "1"}, {44, "3"}, {45, "1"}, {46, "1"}, {47, "60"}, {37, "1"}, {48, "1"},
                                                   {25, "46"}, {26, "76"}, {27, "78"}};
    for (size_t i = 0; i < 52; ++i) {
        const auto it = changed.find(i);
        EXPECT_EQ(lines[i], it != changed.end() ? it->second : defaultLines[i]) << "line " << i + 1;
    }
}

// Option 19 paces at 30 to 120 frames a second; anything else is the fixed sleep.
TEST_F(ConfigTest, FrameRateOutOfRangeReadsAsTheFixedSleep) {
    const struct {
        int stored, read;
    } cases[] = {{0, 0}, {29, 0}, {30, 30}, {60, 60}, {75, 75}, {120, 120}, {121, 0}, {127, 0}, {-1, 0}, {-128, 0}};
    for (const auto& c : cases) {
        ConfigVars config = defaultConfig();
        config.option[kOptionFrameRate] = static_cast<int8_t>(c.stored);
        EXPECT_EQ(frameRateOf(config), c.read) << c.stored;
    }
}

TEST_F(ConfigTest, JoystickProbeKeepsTheHighestAnsweringId) {
    readFrom(fullFile());
    EXPECT_EQ(configVars.joystickFound, -1);
    fakeSetJoystick(0, true, JoystickReading());
    fakeSetJoystick(3, true, JoystickReading());
    // Joysticks are looked for while the file is read, so the ones set above are found only by
    // reading again.
    readFrom(fullFile());
    EXPECT_EQ(configVars.joystickFound, 3);
    EXPECT_EQ(configVars.joystickNumber, 3);
}

class ControlAxisTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakeReset();
        configVars = defaultConfig();
        // Set once here; the tests then change keys with fakeSetKey and controlAxis sees it
        // without a poll.
        inputState.keyState = platformKeyState();
    }
};

TEST_F(ControlAxisTest, KeyboardCodeTable) {
    const struct {
        int code, key;
    } cases[] = {
        {29, 'a'}, {54, 'z'}, {55, '0'}, {64, '9'}, {65, 256}, {74, 265}, {75, 306}, {76, 305}, {77, 304},
        {78, 303}, {79, 32}, {80, 9}, {81, 13}, {82, 308}, {83, 307}, {84, 273}, {85, 274}, {86, 276},
        {87, 275}, {88, 277}, {89, 278}, {90, 279}, {91, 127}, {92, 280}, {93, 281}, {94, 266}, {95, 267},
        {96, 268}, {97, 269}, {98, 270}, {99, 271},
    };
    for (const auto& c : cases) {
        // Each code is tried with its key up and then down, so a code tied to a wrong key fails on
        // the second check.
        configVars.binding[0] = static_cast<int8_t>(c.code);
        fakeSetKey(c.key, false);
        EXPECT_EQ(controlAxis(0), 0.0f) << c.code;
        fakeSetKey(c.key, true);
        EXPECT_EQ(controlAxis(0), 1.0f) << c.code;
        fakeSetKey(c.key, false);
    }
    // Key codes run from 29 to 99; these are the neighbours on both sides, the unbound 0 and a
    // negative one.
    for (int code : {0, 28, 100, -1}) EXPECT_EQ(bindingKeyCode(code), -1) << code;
}

TEST_F(ControlAxisTest, KeyBindingMeansNothingInJoystickMode) {
    configVars.binding[0] = 29;
    fakeSetKey('a', true);
    EXPECT_EQ(controlAxis(0), 1.0f);
    // The key is still down and the binding unchanged, so the mode alone silences it.
    configVars.controlMode = 1;
    EXPECT_EQ(controlAxis(0), 0.0f);
    configVars.controlMode = 2;
    EXPECT_EQ(controlAxis(0), 0.0f);
}

TEST_F(ControlAxisTest, JoystickButtonsAndAxisHalves) {
    configVars.controlMode = 1;
    configVars.joystickFound = 0;
    configVars.joystickNumber = 0;
    JoystickReading r;
    // Button code n is bit n - 1. The axis halves follow in pairs from 17: code 17 + 2a is the
    // negative half of axis a and 18 + 2a the positive one.
    r.buttons = 1u << 4;  // button code 5
    r.axes[0] = 0.5f;
    r.axes[1] = -0.3f;
    r.axes[2] = 0.01f;
    fakeSetJoystick(0, true, r);
    // A half's value is the reading divided by its full deflection, rounded down to 128ths: -0.3 /
    // -1 * 128 = 38.4 gives 38 / 128, while 0.5 falls exactly on 64 / 128.
    configVars.axisPositiveFull[0] = 1.0f;
    configVars.axisNegativeFull[1] = -1.0f;

    const struct {
        int code;
        float expected;
    } cases[] = {
        {5, 1.0f},                  // button bit set
        {4, 0.0f},                  // button bit clear
        {18, 0.5f},                 // X positive half
        {17, 0.0f},                 // X negative half, reading on the other side
        {19, 38.0f / 128.0f},       // Y negative half: floor(38.4) / 128
        {22, 0.0f},                 // Z inside the dead zone
        {29, 0.0f},                 // not a joystick code
    };
    for (const auto& c : cases) {
        configVars.binding[3] = static_cast<int8_t>(c.code);
        EXPECT_FLOAT_EQ(controlAxis(3), c.expected) << c.code;
    }

    configVars.binding[3] = 18;
    r.axes[0] = 1.0f;
    fakeSetJoystick(0, true, r);
    configVars.axisPositiveFull[0] = 0.8f;  // 1.25 clamps to 1
    EXPECT_EQ(controlAxis(3), 1.0f);
    configVars.axisPositiveFull[0] = -1.0f;  // a reversed calibration goes negative, unclamped
    EXPECT_EQ(controlAxis(3), -1.0f);
}

TEST_F(ControlAxisTest, UnusableCalibrationsLeaveTheirHalfAtZero) {
    // A short config file reads every missing calibration as 0; dividing by it
    // once gave -inf, which reached the physics.
    configVars.controlMode = 1;
    configVars.joystickFound = 0;
    configVars.joystickNumber = 0;
    JoystickReading r;
    r.axes[0] = -0.5f;
    r.axes[1] = 0.5f;
    fakeSetJoystick(0, true, r);
    // NaN is neither above nor below any limit, so a check that only asks whether a calibration is
    // too small would let it through.
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // The readings are -0.5 on X and 0.5 on Y. For 0.02 the quotient is 25, which clamps to 1; for
    // the wrong sign -0.5 / 0.03125 = -16 passes as it is, since only the top is clamped.
    const struct {
        float negativeX, positiveY, expectedX, expectedY;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f},
        {-0.0f, -0.0f, 0.0f, 0.0f},
        {nan, nan, 0.0f, 0.0f},
        {-inf, inf, 0.0f, 0.0f},
        {1e-30f, -1e-30f, 0.0f, 0.0f},          // inside the dead zone: not a deflection
        {-0.02f, 0.02f, 1.0f, 1.0f},            // the smallest usable, clamped above
        {0.03125f, -0.03125f, -16.0f, -16.0f},  // wrong sign, still unclamped below
        {-1.0f, 1.0f, 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        configVars.axisNegativeFull[0] = c.negativeX;
        configVars.axisPositiveFull[1] = c.positiveY;
        configVars.binding[0] = 17;  // X negative half
        configVars.binding[1] = 20;  // Y positive half
        EXPECT_EQ(controlAxis(0), c.expectedX) << c.negativeX;
        EXPECT_EQ(controlAxis(1), c.expectedY) << c.positiveY;
    }
}

TEST_F(ControlAxisTest, JoystickSilentWhenNoneAnsweredOrReadFails) {
    configVars.controlMode = 1;
    configVars.binding[0] = 1;
    JoystickReading r;
    r.buttons = 1;
    fakeSetJoystick(2, true, r);
    configVars.joystickNumber = 2;
    configVars.joystickFound = -1;
    EXPECT_EQ(controlAxis(0), 0.0f);
    // With no joystick found the device is not even asked, so the zero does not come from a failed
    // read.
    EXPECT_EQ(fakeJoystickReads(), 0);
    configVars.joystickFound = 2;
    EXPECT_EQ(controlAxis(0), 1.0f);
    // joystickFound still says 2, but the reading is taken from joystickNumber, so a number that
    // does not answer gives 0.
    configVars.joystickNumber = 5;  // does not answer
    EXPECT_EQ(controlAxis(0), 0.0f);
}

}  // namespace
