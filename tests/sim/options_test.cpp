// The options screen, driven through the menu with fed keys and joystick
// readings: every line against the file the game reads back, the bindings
// the race then reads, and a calibration that gives full control.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/display.h"
#include "app/input.h"
#include "app/platform_fake.h"
#include "menu/menu.h"
#include "menu/options.h"
#include "ship/ship.h"
#include "tests/game_records.h"
#include "tests/sim/scratch_dir.h"

extern int applyLineSmoothingStubCalls;
extern bool lineSmoothingStubOn;

namespace {

// The 52 items in file order, by hand: width, height, depth, full screen,
// control mode, the calibration pairs, joystick number, bindings, options.
std::vector<double> items(const ConfigVars& c) {
    std::vector<double> out = {double(c.screenWidth), double(c.screenHeight), double(c.colourDepth),
                               double(c.fullScreen), double(c.controlMode)};
    for (int k = 0; k < 6; ++k) {
        out.push_back(c.axisNegativeFull[k]);
        out.push_back(c.axisPositiveFull[k]);
    }
    out.push_back(c.joystickNumber);
    for (int8_t b : c.binding) out.push_back(b);
    for (int8_t o : c.option) out.push_back(o);
    return out;
}

ConfigVars fileAsRead() {
    ConfigVars c;
    readConfigFile("configVars.dat", c);
    return c;
}

// The base the tests start from: the defaults, with a stick at rest on joystick 0.
std::string baseFile() {
    std::string text = "800\n600\n32\n0\n0\n";
    for (int k = 0; k < 6; ++k) text += "-1\n1\n";
    text += "0\n86\n87\n54\n52\n84\n84\n85\n0\n0\n0\n";
    text += "0\n1\n1\n1\n1\n1\n";
    for (int i = 6; i < 24; ++i) text += "0\n";
    return text;
}

class OptionsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakeReset();
        resetGameRecords();
        mainMenu = MenuState();
        mainMenu.menuState = kMenuStats;
        optionsScreen = OptionsScreen();
        displayState = DisplayState();  // no window: no running size to offer
        applyLineSmoothingStubCalls = 0;
        fakeSetTicks(ticks_);
        fakeSetJoystick(0, true, JoystickReading());
        fakeSetVideoModes({{1280, 1024}, {1024, 768}, {640, 480}}, false);
        ScratchDir::write("configVars.dat", baseFile());
        readConfig();  // as the game starts: the file, then the probe
        pollInput();
    }
    void TearDown() override {
        configVars = ConfigVars();
        optionsScreen = OptionsScreen();
    }
    void frame() {
        pollInput();
        menuLogic();
    }
    // A key held for one frame and let go the next, then a quarter second on.
    void tap(int key) {
        fakeSetKey(key, true);
        frame();
        fakeSetKey(key, false);
        frame();
        ticks_ += 250;
        fakeSetTicks(ticks_);
    }
    void stick(float x, float y, uint32_t buttons = 0) {
        JoystickReading r;
        r.axes[0] = x;
        r.axes[1] = y;
        for (int k = 2; k < 6; ++k) r.axes[k] = -1000.0f;  // a two-axis stick
        r.buttons = buttons;
        fakeSetJoystick(0, true, r);
        frame();
    }
    // From the statistics screen's "OPTIONS" to the line.
    void openAt(int line) {
        mainMenu.selection = kStatsOptions;
        tap(kKeyReturn);
        ASSERT_EQ(mainMenu.menuState, kMenuOptions);
        for (int i = 0; i < kOptionsLineCount && optionsScreen.line != line; ++i) tap(kKeyDown);
        ASSERT_EQ(optionsScreen.line, line);
    }
    ScratchDir dir_;
    uint32_t ticks_ = 1000;
};

// Each line, used once as a player would, changes in the file the items it
// names and no other; the reader reads the file back without complaint. The
// window's items wait for the next start; the rest reach the running game.
TEST_F(OptionsScreenTest, EveryLineChangesOnlyItsOwnItems) {
    enum Act { kRight, kBindQ, kCalibrate };
    const struct {
        int line;
        Act act;
        std::map<int, double> changed;  // item number from 1, new value
        bool atOnce;
    } cases[] = {
        {kLineWindowSize, kRight, {{1, 1024}, {2, 768}}, false},  // the next size the platform lists
        {kLineFullScreen, kRight, {{4, 1}}, false},
        {kLineGlow, kRight, {{29 + 9, 1}}, true},                 // full to fast
        {kLineSkyDome, kRight, {{29 + 3, 0}}, true},
        {kLineEngineFlames, kRight, {{29 + 2, 0}}, true},
        {kLineScenery, kRight, {{29 + 4, 0}}, true},
        {kLineSmoothLines, kRight, {{29 + 1, 0}}, true},
        {kLineMultisample, kRight, {{29 + 7, 1}}, false},
        {kLineEnvironmentMap, kRight, {{29 + 8, 1}}, true},
        {kLineFrameRate, kRight, {{29 + 19, 30}}, true},          // AS BUILT (0) wraps to 30
        {kLineSteadySpeed, kRight, {{29 + 10, 1}}, true},
        {kLineGhost, kRight, {{29 + 11, 1}}, true},
        {kLineSound, kRight, {{29 + 12, 1}}, true},
        {kLineSolidWalls, kRight, {{29 + 17, 1}}, true},
        {kLinePause, kRight, {{29 + 18, 1}}, true},
        {kLineRivalLevel, kRight, {{29 + 15, 1}}, true},          // EASY (0) to NORMAL
        {kLineRaceLaps, kRight, {{29 + 16, 4}}, true},            // 3 (0 reads as 3) to 4
        {kLineWeapons, kRight, {{29 + 20, 1}}, true},             // OFF to ALL
        {kLineControlMode, kRight, {{5, 1}}, true},
        {kLineJoystick, kRight, {{18, 1}}, true},
        {kLineCalibrate, kCalibrate, {{6, -0.8}, {7, 0.9}}, true},  // X pushed both ways, Y left at rest
    };
    std::vector<std::pair<int, std::map<int, double>>> all;
    for (const auto& c : cases) all.push_back({c.line, c.changed});
    for (int b = 0; b < 10; ++b) all.push_back({kLineBinding0 + b, {{19 + b, 45}}});  // Q is code 45
    ASSERT_EQ(all.size(), static_cast<size_t>(kOptionsLineCount)) << "a line without a case";

    for (const auto& [line, changed] : all) {
        SCOPED_TRACE(optionsLineLabel(line));
        ScratchDir scratch;
        SetUp();
        const std::vector<double> before = items(fileAsRead());
        const ConfigVars runningBefore = configVars;
        openAt(line);
        bool atOnce = true;
        Act act = kBindQ;
        for (const auto& c : cases)
            if (c.line == line) act = c.act, atOnce = c.atOnce;
        if (act == kRight) {
            tap(kKeyRight);
        } else if (act == kBindQ) {
            tap(kKeyReturn);
            tap('q');
        } else {
            tap(kKeyReturn);
            stick(-0.8f, 0.0f);
            stick(0.9f, 0.0f);
            stick(0.0f, 0.0f);
            tap(kKeyReturn);
        }
        fakeReportText().clear();
        const std::vector<double> after = items(fileAsRead());
        EXPECT_EQ(fakeReportText(), "");
        for (size_t i = 0; i < 52; ++i) {
            const int item = static_cast<int>(i) + 1;
            const auto it = changed.find(item);
            if (it == changed.end())
                EXPECT_EQ(after[i], before[i]) << "item " << item;
            else
                EXPECT_FLOAT_EQ(static_cast<float>(after[i]), static_cast<float>(it->second)) << "item " << item;
        }
        // The running game: the same change, or none for the window's items.
        const std::vector<double> running = items(configVars);
        const std::vector<double> runningWas = items(runningBefore);
        for (size_t i = 0; i < 52; ++i)
            EXPECT_EQ(running[i], atOnce ? after[i] : runningWas[i]) << "running item " << i + 1;
    }
}

// The glow line's three values, and the two flags each one writes.
TEST_F(OptionsScreenTest, GlowIsOffFullOrFast) {
    openAt(kLineGlow);
    EXPECT_EQ(optionsLineValue(kLineGlow), "FULL");
    const struct {
        int key;
        const char* shown;
        int glow, fast;
    } steps[] = {{kKeyRight, "FAST", 1, 1}, {kKeyRight, "OFF", 0, 0}, {kKeyRight, "FULL", 1, 0},
                 {kKeyLeft, "OFF", 0, 0},   {kKeyLeft, "FAST", 1, 1}};
    for (const auto& s : steps) {
        tap(s.key);
        EXPECT_EQ(optionsLineValue(kLineGlow), s.shown);
        const ConfigVars c = fileAsRead();
        EXPECT_EQ(c.option[kOptionFlameGlow], s.glow) << s.shown;
        EXPECT_EQ(c.option[kOptionFastGlow], s.fast) << s.shown;
    }
}

// The frame rate's six values in both directions; a rate the file holds
// between two offered ones steps to its neighbours, one out of range reads
// and steps as AS BUILT.
TEST_F(OptionsScreenTest, FrameRateStepsThroughTheOfferedRates) {
    openAt(kLineFrameRate);
    EXPECT_EQ(optionsLineLabel(kLineFrameRate), "FRAME RATE");
    EXPECT_EQ(optionsLineSection(kLineFrameRate), kSectionPicture);
    EXPECT_EQ(optionsLineValue(kLineFrameRate), "AS BUILT");
    const struct {
        int from;  // set in the screen's choice first; -1 keeps the last
        int key;
        const char* shown;
        int written;
    } steps[] = {
        {-1, kKeyRight, "30 A SECOND", 30},  {-1, kKeyRight, "60 A SECOND", 60},
        {-1, kKeyRight, "75 A SECOND", 75},  {-1, kKeyRight, "100 A SECOND", 100},
        {-1, kKeyRight, "120 A SECOND", 120}, {-1, kKeyRight, "AS BUILT", 0},
        {-1, kKeyLeft, "120 A SECOND", 120}, {-1, kKeyLeft, "100 A SECOND", 100},
        {45, kKeyRight, "60 A SECOND", 60},  {45, kKeyLeft, "30 A SECOND", 30},
        {110, kKeyRight, "120 A SECOND", 120}, {110, kKeyLeft, "100 A SECOND", 100},
        {121, kKeyRight, "30 A SECOND", 30}, {29, kKeyLeft, "120 A SECOND", 120},
        {-5, kKeyRight, "30 A SECOND", 30},
    };
    for (const auto& s : steps) {
        if (s.from != -1) optionsScreen.chosen.option[kOptionFrameRate] = static_cast<int8_t>(s.from);
        tap(s.key);
        EXPECT_EQ(optionsLineValue(kLineFrameRate), s.shown) << "from " << s.from;
        EXPECT_EQ(fileAsRead().option[kOptionFrameRate], s.written) << "from " << s.from;
        EXPECT_EQ(configVars.option[kOptionFrameRate], s.written) << "at once";
    }
}

// A key pressed for a binding is what the race reads from then on, and the
// key it replaced steers no more.
TEST_F(OptionsScreenTest, BindingSetByAKeyPressIsTheOneTheRaceUses) {
    openAt(kLineBinding0 + kAxisSteerLeft);
    tap(kKeyReturn);
    EXPECT_EQ(optionsLineValue(kLineBinding0), "PRESS A KEY");
    EXPECT_TRUE(optionsTakeKeys());
    tap(kKeyF1);  // not a key the bindings know: still waiting
    EXPECT_TRUE(optionsTakeKeys());
    tap('a');
    EXPECT_FALSE(optionsTakeKeys());
    EXPECT_EQ(optionsLineValue(kLineBinding0), "A");
    tap(kKeyEscape);
    EXPECT_EQ(mainMenu.menuState, kMenuStats);
    EXPECT_EQ(mainMenu.selection, kStatsOptions);

    // The race's own read of the controls, a frame with A down, then Left.
    fakeSetKey('a', true);
    pollInput();
    EXPECT_EQ(readShipControls().axis[kAxisSteerLeft], 1.0f);
    fakeSetKey('a', false);
    fakeSetKey(kKeyLeft, true);
    pollInput();
    EXPECT_EQ(readShipControls().axis[kAxisSteerLeft], 0.0f);
    // And after a restart, from the file.
    configVars = ConfigVars();
    readConfig();
    fakeSetKey(kKeyLeft, false);
    fakeSetKey('a', true);
    pollInput();
    EXPECT_EQ(readShipControls().axis[kAxisSteerLeft], 1.0f);
}

// A key bound elsewhere moves over, and the other binding gets the old key;
// the two engines alone may share one. Escape keeps a binding, and leaves the
// screen open.
TEST_F(OptionsScreenTest, BoundKeysSwapAndEscapeCancels) {
    const int8_t kLeft = 86, kRight = 87, kUp = 84, kDown = 85;
    const struct {
        int axis, key;
        std::vector<int8_t> expected;  // bindings 0 to 6
    } cases[] = {
        {kAxisSteerLeft, kKeyRight, {kRight, kLeft, 54, 52, kUp, kUp, kDown}},
        {kAxisBrake, kKeyUp, {kLeft, kRight, 54, 52, kDown, kDown, kUp}},  // both engines had Up
        {kAxisThrust1, 'z', {kLeft, kRight, kUp, 52, 54, kUp, kDown}},     // z (54) was half left
        {kAxisThrust2, kKeyDown, {kLeft, kRight, 54, 52, kUp, kDown, kUp}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.axis);
        ScratchDir scratch;
        SetUp();
        openAt(kLineBinding0 + c.axis);
        tap(kKeyReturn);
        tap(c.key);
        const ConfigVars file = fileAsRead();
        for (int i = 0; i < 7; ++i) EXPECT_EQ(file.binding[i], c.expected[i]) << "binding " << i;
    }
    // The engines share: Thrust 2 takes Thrust 1's new key, Thrust 1 keeps it.
    SetUp();
    openAt(kLineBinding0 + kAxisThrust1);
    tap(kKeyReturn);
    tap('w');
    tap(kKeyDown);
    tap(kKeyReturn);
    tap('w');
    EXPECT_EQ(configVars.binding[kAxisThrust1], 51);
    EXPECT_EQ(configVars.binding[kAxisThrust2], 51);

    tap(kKeyReturn);
    tap(kKeyEscape);
    EXPECT_EQ(mainMenu.menuState, kMenuOptions);
    EXPECT_FALSE(optionsTakeKeys());
    EXPECT_EQ(configVars.binding[kAxisThrust2], 51);
    tap(kKeyEscape);
    EXPECT_EQ(mainMenu.menuState, kMenuStats);
}

// In joystick mode a binding waits for a button or for the stick to move
// half its travel from where it was; a stick already off centre (a throttle
// at its end) binds nothing by being there.
TEST_F(OptionsScreenTest, JoystickBindingsComeFromTheStick) {
    openAt(kLineControlMode);
    tap(kKeyRight);
    ASSERT_EQ(configVars.controlMode, 1);
    const struct {
        int axis;
        float x, y;
        uint32_t buttons;
        int code;
    } cases[] = {
        {kAxisSteerLeft, -0.7f, -1.0f, 0, 17},  // X toward its negative end
        {kAxisSteerRight, 0.6f, -1.0f, 0, 18},
        {kAxisThrust1, 0.0f, -0.4f, 0, 20},     // Y from -1 up by 0.6: its positive half
        {kAxisBrake, 0.0f, -1.0f, 1u << 2, 3},  // button 3
    };
    for (const auto& c : cases) {
        optionsScreen.line = kLineBinding0 + c.axis;
        stick(0.0f, -1.0f);
        tap(kKeyReturn);
        stick(0.0f, -1.0f);
        stick(0.3f, -1.0f);  // not far enough
        EXPECT_TRUE(optionsTakeKeys()) << c.axis;
        stick(c.x, c.y, c.buttons);
        EXPECT_FALSE(optionsTakeKeys()) << c.axis;
        EXPECT_EQ(fileAsRead().binding[c.axis], c.code) << c.axis;
    }
    EXPECT_EQ(bindingName(17, 1), "X -");
    EXPECT_EQ(bindingName(20, 1), "Y +");
    EXPECT_EQ(bindingName(86, 1), "NONE");
    EXPECT_EQ(bindingName(3, 0), "NONE");
}

// The calibration writes the extremes the stick reached, and with them
// controlAxis gives 0 at rest and 1 at full deflection, also after a restart.
// The Y stick's top reading has more digits than the file keeps: written as
// read, it would come back a hair larger and give 127/128.
TEST_F(OptionsScreenTest, CalibrationGivesZeroAtRestAndOneAtFullDeflection) {
    const float xLow = -1.0f, xHigh = 0.999969482421875f;  // what the platform reads at SDL's ends
    const float yLow = -0.87f, yHigh = 0.90000015f;         // a worn stick
    // Bind the four halves, switch to the joystick, calibrate.
    ScratchDir::write("configVars.dat", [] {
        // No calibration: every item 0 until the screen writes them.
        std::string out = "800\n600\n32\n0\n1\n";
        for (int k = 0; k < 12; ++k) out += "0\n";
        out += "0\n17\n18\n0\n0\n19\n0\n20\n0\n0\n0\n";
        return out;
    }());
    configVars = ConfigVars();
    readConfig();
    ASSERT_EQ(configVars.joystickFound, 0);
    pollInput();
    stick(0.0f, 0.0f);
    EXPECT_EQ(controlAxis(kAxisSteerLeft), 0.0f);
    stick(-1.0f, 0.0f);
    EXPECT_EQ(controlAxis(kAxisSteerLeft), 0.0f) << "uncalibrated: no control";

    openAt(kLineCalibrate);
    tap(kKeyReturn);
    ASSERT_TRUE(optionsScreen.calibrating);
    for (float x : {0.0f, -0.5f, xLow, 0.2f, xHigh, 0.0f}) stick(x, 0.0f);
    for (float y : {yLow, 0.0f, yHigh, 0.01f}) stick(0.0f, y);
    tap(kKeyReturn);
    EXPECT_FALSE(optionsScreen.calibrating);

    for (int restart = 0; restart < 2; ++restart) {
        SCOPED_TRACE(restart ? "read back after a restart" : "at once");
        if (restart) {
            configVars = ConfigVars();
            readConfig();
        }
        const struct {
            float x, y;
            float steerLeft, steerRight, thrust, brake;
        } cases[] = {
            {0.0f, 0.0f, 0, 0, 0, 0},
            {0.01f, -0.015f, 0, 0, 0, 0},  // a resting stick's jitter
            {xLow, 0.0f, 1, 0, 0, 0},
            {xHigh, 0.0f, 0, 1, 0, 0},
            {0.0f, yLow, 0, 0, 1, 0},
            {0.0f, yHigh, 0, 0, 0, 1},
            {-0.5f, 0.0f, 0.5f, 0, 0, 0},
        };
        for (const auto& c : cases) {
            stick(c.x, c.y);
            EXPECT_EQ(controlAxis(kAxisSteerLeft), c.steerLeft) << c.x << " " << c.y;
            EXPECT_EQ(controlAxis(kAxisSteerRight), c.steerRight) << c.x << " " << c.y;
            EXPECT_EQ(controlAxis(kAxisThrust1), c.thrust) << c.x << " " << c.y;
            EXPECT_EQ(controlAxis(kAxisBrake), c.brake) << c.x << " " << c.y;
        }
    }
    // The axes the stick lacks keep what they had.
    const ConfigVars file = fileAsRead();
    for (int k = 2; k < 6; ++k) EXPECT_EQ(file.axisNegativeFull[k], 0.0f) << k;
}

// Escape in the calibration keeps the old values; Return with nothing moved
// keeps them too and says so.
TEST_F(OptionsScreenTest, CalibrationCancelledOrUnmovedChangesNothing) {
    const std::string before = baseFile();
    openAt(kLineCalibrate);
    tap(kKeyReturn);
    stick(-0.7f, 0.8f);
    tap(kKeyEscape);
    EXPECT_FALSE(optionsScreen.calibrating);
    EXPECT_EQ(mainMenu.menuState, kMenuOptions);
    stick(0.0f, 0.0f);
    tap(kKeyReturn);
    stick(0.1f, -0.05f);
    tap(kKeyReturn);
    EXPECT_EQ(optionsScreen.status, "NOTHING MOVED: CALIBRATION UNCHANGED");
    std::ifstream in("configVars.dat", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), before);
    EXPECT_EQ(configVars.axisNegativeFull[0], -1.0f);
}

// Window sizes: what the platform lists with the chosen and running sizes,
// or common sizes when it lists none or takes any.
TEST_F(OptionsScreenTest, WindowSizesOffered) {
    auto text = [](const std::vector<VideoSize>& sizes) {
        std::string out;
        for (const VideoSize& s : sizes) out += std::to_string(s.width) + "x" + std::to_string(s.height) + " ";
        return out;
    };
    fakeSetVideoModes({{1280, 1024}, {640, 480}, {1280, 1024}}, false);
    EXPECT_EQ(text(offeredWindowSizes(800, 600, 1024, 768)), "640x480 800x600 1024x768 1280x1024 ");
    EXPECT_EQ(text(offeredWindowSizes(0, 0, 0, 0)), "640x480 1280x1024 ");
    fakeSetVideoModes({{1280, 1024}}, true);
    const std::string common = text(offeredWindowSizes(1000, 700, 800, 600));
    EXPECT_EQ(common.find("1280x1024 "), common.rfind("1280x1024 ")) << common;
    EXPECT_NE(common.find("1000x700 1024x768 "), std::string::npos) << common;
    EXPECT_EQ(common.find("640x480 "), 0u) << common;
    fakeSetVideoModes({}, false);
    EXPECT_EQ(text(offeredWindowSizes(800, 600, 800, 600)), common.substr(0, common.find("1000x700 ")) +
                                                                  common.substr(common.find("1024x768 ")));
}

// A window size chosen, the screen left and opened again: it still shows the
// choice (not the running window), and a later change keeps it in the file.
TEST_F(OptionsScreenTest, NextStartChoicesSurviveReopening) {
    openAt(kLineWindowSize);
    tap(kKeyLeft);  // 800x600 down to 640x480
    tap(kKeyEscape);
    openAt(kLineWindowSize);
    EXPECT_EQ(optionsLineValue(kLineWindowSize), "640 x 480");
    EXPECT_TRUE(optionsLineAtNextStart(kLineWindowSize));
    tap(kKeyDown);
    tap(kKeyReturn);  // full screen on
    const ConfigVars file = fileAsRead();
    EXPECT_EQ(file.screenWidth, 640);
    EXPECT_EQ(file.screenHeight, 480);
    EXPECT_EQ(file.fullScreen, 1);
    EXPECT_EQ(configVars.screenWidth, 800);
    EXPECT_EQ(configVars.fullScreen, 0);
}

// Smooth lines reach GL at once, and only when the line changes them.
TEST_F(OptionsScreenTest, LineSmoothingAppliesAtOnce) {
    openAt(kLineSmoothLines);
    tap(kKeyRight);
    EXPECT_EQ(applyLineSmoothingStubCalls, 1);
    EXPECT_FALSE(lineSmoothingStubOn);
    tap(kKeyDown);
    tap(kKeyRight);  // multisample: no smoothing call
    tap(kKeyUp);
    tap(kKeyLeft);
    EXPECT_EQ(applyLineSmoothingStubCalls, 2);
    EXPECT_TRUE(lineSmoothingStubOn);
}

// FIRE and MINE are shown after RECOVER like every binding: Up and Down walk
// them, and a binding that takes the key one of them names gives it its own.
TEST_F(OptionsScreenTest, FireAndMineBindingsAreShownAndSwapLikeTheOthers) {
    for (int line = 0; line < kOptionsLineCount; ++line) EXPECT_TRUE(optionsLineShown(line)) << line;
    EXPECT_EQ(optionsLineLabel(kLineBinding0 + kAxisFire), "FIRE");
    EXPECT_EQ(optionsLineLabel(kLineBinding0 + kAxisMine), "MINE");
    std::string file = baseFile();
    // Item 25 (RECOVER) names W (51); FIRE and MINE, items 27 and 28, Down (85) and a code no key has.
    const std::string spares = "85\n0\n0\n0\n";
    file.replace(file.find(spares), spares.size(), "85\n51\n85\n120\n");
    ScratchDir::write("configVars.dat", file);
    readConfig();
    openAt(kLineBinding0 + kAxisRecover);
    tap(kKeyDown);
    EXPECT_EQ(optionsScreen.line, kLineBinding0 + kAxisFire);
    tap(kKeyDown);
    EXPECT_EQ(optionsScreen.line, kLineBinding0 + kAxisMine);
    tap(kKeyDown);
    EXPECT_EQ(optionsScreen.line, kLineJoystick);
    tap(kKeyUp);
    EXPECT_EQ(optionsScreen.line, kLineBinding0 + kAxisMine);
    EXPECT_EQ(optionsLineValue(kLineBinding0 + kAxisFire), "DOWN");
    EXPECT_EQ(optionsLineValue(kLineBinding0 + kAxisMine), "NONE");
    tap(kKeyEscape);  // back to the statistics screen, to open it again on another line
    openAt(kLineBinding0 + kAxisBrake);
    tap(kKeyReturn);
    tap('w');  // W for the brake: RECOVER gives it up for Down
    ConfigVars read = fileAsRead();
    EXPECT_EQ(read.binding[kAxisBrake], 51);
    EXPECT_EQ(read.binding[kAxisRecover], 85);
    EXPECT_EQ(read.binding[kAxisFire], 85) << "FIRE keeps Down beside RECOVER: the clash was RECOVER's";
    tap(kKeyEscape);
    openAt(kLineBinding0 + kAxisFire);
    tap(kKeyReturn);
    tap('w');  // W for FIRE: the brake gives it up for Down
    read = fileAsRead();
    EXPECT_EQ(read.binding[kAxisFire], 51);
    EXPECT_EQ(read.binding[kAxisBrake], 85);
    EXPECT_EQ(read.binding[kAxisMine], 120);
}

// WEAPONS walks ALL, ROCKETS, MINES and OFF, and reads a value out of range as OFF.
TEST_F(OptionsScreenTest, WeaponsLineWalksAllRocketsMinesOff) {
    openAt(kLineWeapons);
    EXPECT_EQ(optionsLineLabel(kLineWeapons), "WEAPONS");
    EXPECT_EQ(optionsLineSection(kLineWeapons), kSectionGame);
    const char* const walk[] = {"ALL", "ROCKETS", "MINES", "OFF", "ALL"};
    const int values[] = {1, 2, 3, 0, 1};
    EXPECT_EQ(optionsLineValue(kLineWeapons), "OFF");
    for (int k = 0; k < 5; ++k) {
        tap(kKeyRight);
        EXPECT_EQ(optionsLineValue(kLineWeapons), walk[k]);
        EXPECT_EQ(fileAsRead().option[kOptionWeapons], values[k]);
        EXPECT_EQ(configVars.option[kOptionWeapons], values[k]) << "the next race takes it at once";
    }
    tap(kKeyLeft);
    EXPECT_EQ(optionsLineValue(kLineWeapons), "OFF");
    optionsScreen.chosen.option[kOptionWeapons] = 7;
    EXPECT_EQ(optionsLineValue(kLineWeapons), "OFF");
}

// Up and Down wrap over the lines; a held arrow repeats every 125 ms; the
// tunnel keeps moving behind the screen.
TEST_F(OptionsScreenTest, NavigationWrapsAndRepeats) {
    openAt(0);
    tap(kKeyUp);
    EXPECT_EQ(optionsScreen.line, kOptionsLineCount - 1);
    tap(kKeyDown);
    EXPECT_EQ(optionsScreen.line, 0);
    const float tunnel = mainMenu.tunnelScroll;
    fakeSetKey(kKeyDown, true);
    for (uint32_t t = ticks_; t <= ticks_ + 250; t += 25) {
        fakeSetTicks(t);
        frame();
    }
    fakeSetKey(kKeyDown, false);
    frame();
    EXPECT_EQ(optionsScreen.line, 2);  // at the press and once past 125 ms; 250 ms is not past the next
    EXPECT_LT(mainMenu.tunnelScroll, tunnel);
}

}  // namespace
