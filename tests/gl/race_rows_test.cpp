// What a race against rivals draws over the picture: the place, lap and gap
// rows, the countdown, "FINISHED", the results table, the fade and "WRONG WAY". None of it
// may touch a pixel of the HUD or the record's rows, and none of it shows in
// the time trial.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "app/overlay.h"
#include "race/hud.h"
#include "race/racehud.h"
#include "tests/gl/race_scene.h"

namespace {

using namespace racescene;

class RaceRows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadRaceScene()) << "game data missing in " << GAME_DIR;
        resetRaceGlState();
        saved_ = lapTimer;
        lapTimer = LapTimer{};
        lapTimer.lapCount = 1;
        lapTimer.lapTimes[0] = 61000;
        lapTimer.bestLapTime = 61000;
        lapTimer.total = 61000;
        lapTimer.lapStartTick = static_cast<int32_t>(platformTicks()) - 65230;
        shipState.speed = 0.0123f;
        shipState.thrustFraction = 1.0f;
        base_ = sceneView();
        // The record's rows too: they are part of what must stay clear.
        base_.recordShown = true;
        base_.record.recordTime = "00.59.00";
        base_.record.recordPilot = "ACE";
        base_.record.second = "+00.01.23";
    }
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        lapTimer = saved_;
    }

    // The overlay as the frame draws it, over black.
    static Frame draw(const RaceView& view) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        beginOverlay2D();
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        drawHud(view);
        drawRecordHud(view);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        drawRaceHud(view);
        endOverlay2D();
        glFinish();
        return readFrame();
    }

    RaceView base_;
    LapTimer saved_;
};

// Pixels the HUD lights that the race pieces change.
int hudPixelsChanged(const Frame& hud, const Frame& both) {
    int changed = 0;
    for (int y = 0; y < hud.height; ++y)
        for (int x = 0; x < hud.width; ++x)
            if (hud.brightness(x, y) > 0 && std::memcmp(hud.at(x, y), both.at(x, y), 3) != 0) ++changed;
    return changed;
}

// Pixels lit in a box of the HUD's 800 units (10.34 lower, as the HUD draws).
struct Lit {
    int count = 0;
    double r = 0, g = 0, b = 0;  // mean colour of the lit ones
};
Lit litIn(const Frame& f, double x0, double y0, double x1, double y1) {
    const double s = displayState.width / 800.0;
    Lit lit;
    for (double y = (y0 + 0) * s + 10.34; y <= y1 * s + 10.34; ++y)
        for (double x = x0 * s; x <= x1 * s; ++x) {
            int wx, wy;
            overlayToWindow(x, y, wx, wy);
            if (f.brightness(wx, wy) <= 90) continue;
            ++lit.count;
            lit.r += f.at(wx, wy)[0], lit.g += f.at(wx, wy)[1], lit.b += f.at(wx, wy)[2];
        }
    if (lit.count > 0) lit.r /= lit.count, lit.g /= lit.count, lit.b /= lit.count;
    return lit;
}

ResultLine row(int place, const char* pilot, int32_t total, int32_t best, int32_t gap, bool player) {
    ResultLine r{place, {}, total, best, gap, player, 0};
    std::strncpy(r.pilot, pilot, sizeof r.pilot - 1);
    return r;
}

void fillResults(RaceView& v) {
    v.resultsShown = true;
    const ResultLine rows[] = {row(1, "VESNA", 181230, 59870, 0, false),  row(2, "ORTIZ", 182400, 60020, 1170, false),
                              row(3, "KAITO", 183010, 60110, 1780, false),  row(4, "PLAYER", 184550, 60400, 3320, true),
                              row(5, "MBEKI", 186000, 61010, 4770, false),  row(6, "LINDQVIST", 190120, 61900, 8890, false)};
    v.resultCount = 6;
    for (int i = 0; i < 6; ++i) v.results[i] = rows[i];
}

// The time trial leaves every race field as made: the overlay is the HUD's alone.
TEST_F(RaceRows, TheTimeTrialDrawsNoneOfIt) {
    RaceView plain = base_;
    const Frame hudOnly = draw(plain);
    RaceView fresh;  // what a view holds before anything fills the race fields
    EXPECT_FALSE(fresh.raceRows || fresh.finished || fresh.resultsShown);
    EXPECT_EQ(fresh.countdown, -1);
    EXPECT_EQ(fresh.fade, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    beginOverlay2D();
    drawRaceHud(fresh);
    endOverlay2D();
    glFinish();
    const Frame nothing = readFrame();
    int lit = 0;
    for (int y = 0; y < nothing.height; ++y)
        for (int x = 0; x < nothing.width; ++x) lit += nothing.brightness(x, y) > 0;
    EXPECT_EQ(lit, 0);
    EXPECT_GT(litIn(hudOnly, 540, 255, 720, 280).count, 20);  // the HUD itself is there
}

// Each piece lights its own place, in its own colour, and leaves every pixel
// of the HUD and the record's rows exactly as the HUD alone leaves it.
TEST_F(RaceRows, EachPieceShowsWhereTheHudLeavesRoom) {
    struct Case {
        const char* name;
        std::function<void(RaceView&)> set;
        double x0, y0, x1, y1;  // where it must light pixels, HUD units
        int colour;             // 0 white, 1 amber, 2 green, 3 red
    };
    const Case cases[] = {
        {"rows", [](RaceView& v) {
             v.raceRows = true, v.place = 3, v.placeOf = 6, v.lap = 2, v.laps = 3;
             v.gapAheadShown = v.gapBehindShown = true, v.gapAheadMs = 1230, v.gapBehindMs = 870;
         }, 640, 8, 794, 64, 0},
        {"countdown 3", [](RaceView& v) { v.countdown = 3; }, 370, 40, 430, 100, 1},
        {"countdown 1", [](RaceView& v) { v.countdown = 1; }, 370, 40, 430, 100, 1},
        {"GO", [](RaceView& v) { v.countdown = 0; }, 340, 40, 460, 100, 2},
        {"finished", [](RaceView& v) { v.finished = true, v.finishPlace = 2; }, 260, 40, 540, 95, 0},
        {"results", [](RaceView& v) { fillResults(v); }, 170, 302, 630, 430, 0},
        {"wrong way", [](RaceView& v) { v.wrongWay = true; }, 290, 86, 510, 116, 3},
    };
    const Frame hud = draw(base_);
    for (const Case& c : cases) {
        RaceView v = base_;
        c.set(v);
        const Frame both = draw(v);
        saveFrame(both, std::string("race_rows_") + c.name);
        EXPECT_EQ(hudPixelsChanged(hud, both), 0) << c.name;
        const Lit before = litIn(hud, c.x0, c.y0, c.x1, c.y1);
        const Lit lit = litIn(both, c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(before.count, 0) << c.name << ": the HUD has nothing there";
        EXPECT_GT(lit.count, 60) << c.name;
        if (c.colour == 1) {
            EXPECT_TRUE(lit.r > 200 && lit.b < 120) << c.name << " " << lit.r << " " << lit.g << " " << lit.b;
        }
        if (c.colour == 2) {
            EXPECT_TRUE(lit.g > 200 && lit.r < 150) << c.name << " " << lit.r << " " << lit.g << " " << lit.b;
        }
        if (c.colour == 3) {
            EXPECT_TRUE(lit.r > 200 && lit.g < 120 && lit.b < 120) << c.name << " " << lit.r << " " << lit.g << " " << lit.b;
        }
    }
}

// 3, 2 and 1 are different digits, and the gap rows follow their flags.
TEST_F(RaceRows, DigitsAndRowsFollowTheirFields) {
    Frame digits[3];
    for (int n = 1; n <= 3; ++n) {
        RaceView v = base_;
        v.countdown = n;
        digits[n - 1] = draw(v);
    }
    EXPECT_NE(digits[0].rgb, digits[1].rgb);
    EXPECT_NE(digits[1].rgb, digits[2].rgb);
    RaceView v = base_;
    v.raceRows = true, v.place = 1, v.placeOf = 8, v.lap = 1, v.laps = 3;
    const Frame none = draw(v);
    v.gapBehindShown = true, v.gapBehindMs = 500;
    const Frame behind = draw(v);
    // Leading: no row ahead, the one behind comes in the first gap row.
    EXPECT_EQ(litIn(none, 640, 38, 794, 64).count, 0);
    EXPECT_GT(litIn(behind, 640, 38, 794, 50).count, 20);
    const Lit green = litIn(behind, 640, 38, 794, 50);
    EXPECT_GT(green.g, green.r + 40) << "the ship behind in green";
}

// The player's row of the results is marked across the table, and no other.
TEST_F(RaceRows, ThePlayersResultRowIsMarked) {
    RaceView v = base_;
    fillResults(v);
    const Frame f = draw(v);
    // Amber where a row has no text: the gap column's right part.
    auto amberIn = [&](int row) {
        const double top = kResultsTop + kResultsRow * (row + 1) + 4;
        const double s = displayState.width / 800.0;
        int wx, wy;
        overlayToWindow(620 * s, (top + 6) * s + 10.34, wx, wy);
        const unsigned char* p = f.at(wx, wy);
        return p[0] > p[2] + 40;
    };
    for (int i = 0; i < 6; ++i) EXPECT_EQ(amberIn(i), i == 3) << "row " << i;
}

// The fade darkens everything, the HUD too: half way halves it, full is black.
TEST_F(RaceRows, TheFadeDarkensTheWholePicture) {
    const Frame clear = draw(base_);
    // The brightest pixel of the HUD.
    int bx = 0, by = 0, best = 0;
    for (int y = 0; y < clear.height; ++y)
        for (int x = 0; x < clear.width; ++x)
            if (clear.brightness(x, y) > best) best = clear.brightness(x, y), bx = x, by = y;
    ASSERT_GT(best, 300);
    RaceView v = base_;
    v.fade = 0.5f;
    const Frame half = draw(v);
    EXPECT_NEAR(half.brightness(bx, by), best / 2.0, 6);
    v.fade = 1.0f;
    const Frame black = draw(v);
    int lit = 0;
    for (int y = displayState.viewport[1]; y < displayState.viewport[1] + displayState.viewport[3]; ++y)
        for (int x = 0; x < black.width; ++x) lit += black.brightness(x, y) > 0;
    EXPECT_EQ(lit, 0);
}

}  // namespace
