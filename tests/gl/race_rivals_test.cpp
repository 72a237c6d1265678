// Rivals in the picture: each ship in its livery, and the far ones without
// flames, which is what keeps eight ships cheap to draw.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "app/console.h"
#include "tests/gl/race_scene.h"

namespace {

using namespace racescene;

class Rivals : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadRaceScene()) << "game data missing in " << GAME_DIR;
        saved_ = configVars;
        resetRaceGlState();
        placeShipAt(trackInfo.startNode, 1.0f, 0.5f);
        setOptions(0, 1, 0, 0, 0);
        view_ = sceneView();
    }
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        configVars = saved_;
    }

    // A copy of the watched ship that far ahead of the camera, in its line of sight.
    ShipState ahead(float distance) const {
        ShipState s = view_.ships[0];
        const double h = view_.camera.heading * M_PI / 180;
        s.position.x = view_.camera.position.x + static_cast<float>(std::sin(h) * distance);
        s.position.z = view_.camera.position.z - static_cast<float>(std::cos(h) * distance);
        return s;
    }

    ConfigVars saved_;
    RaceView view_;
};

Frame passAlone(void (*pass)(const RaceView&), const RaceView& v) {
    resetRaceGlState();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    seedRandom(7);
    pass(v);
    glFinish();
    return readFrame();
}
void flamesPass(const RaceView& v) { drawEngineFlames(v); }

int differing(const Frame& a, const Frame& b) {
    int n = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) n += std::memcmp(&a.rgb[i], &b.rgb[i], 3) != 0;
    return n;
}

// A rival within the flame distance burns as the player's ship does; past it,
// the flames pass draws exactly what it draws for the player's ship alone.
TEST_F(Rivals, FarRivalsDrawNoFlames) {
    const Frame alone = passAlone(flamesPass, view_);
    struct Case {
        float distance;
        bool burns;
    };
    for (const Case c : {Case{0.06f, true}, Case{0.12f, true}, Case{kFlameDistance + 0.02f, false}, Case{0.6f, false}}) {
        RaceView v = view_;
        v.shipCount = 2;
        v.ships[1] = ahead(c.distance);
        double wx, wy;
        ASSERT_TRUE(worldToWindow(v.ships[1].position, wx, wy)) << c.distance;
        ASSERT_TRUE(wx > 0 && wx < displayState.width) << c.distance;
        EXPECT_EQ(flamesDrawn(v, 1), c.burns) << c.distance;
        const Frame f = passAlone(flamesPass, v);
        if (c.burns)
            EXPECT_GT(differing(alone, f), 10) << c.distance;
        else
            EXPECT_EQ(differing(alone, f), 0) << c.distance;
    }
    // The watched ship burns wherever the camera is.
    RaceView v = view_;
    v.shipCount = 2;
    v.ships[1] = ahead(0.6f);
    v.viewed = 1;
    EXPECT_TRUE(flamesDrawn(v, 1));
}

// Pixels of the ships pass near a colour: yellow or cyan.
int colourPixels(const Frame& f, bool yellow) {
    int n = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const int r = f.at(x, y)[0], g = f.at(x, y)[1], b = f.at(x, y)[2];
            // Yellow, not the orange of the nozzles' glow.
            if (yellow ? (r > 120 && g > 100 && b + 60 < g && r < g + 50) : (b > r + 50 && g > r + 40)) ++n;
        }
    return n;
}

TEST_F(Rivals, EachShipWearsItsLivery) {
    std::set<int32_t> lists;
    for (int n = 0; n < kLiveryCount; ++n) {
        EXPECT_NE(raceAssets.liveryList[n], 0) << n;
        lists.insert(raceAssets.liveryList[n]);
        EXPECT_EQ(liveryShipList(n), static_cast<uint32_t>(raceAssets.liveryList[n]));
    }
    EXPECT_EQ(lists.size(), static_cast<size_t>(kLiveryCount));
    EXPECT_EQ(raceAssets.liveryList[0], raceAssets.shipList);
    EXPECT_EQ(liveryShipList(-1), static_cast<uint32_t>(raceAssets.shipList));
    EXPECT_EQ(liveryShipList(kLiveryCount), static_cast<uint32_t>(raceAssets.shipList));

    // Livery 3 is yellow, 5 cyan; the player's ship is white with a red spine.
    // Seen from a little above, as the chase camera sees its own ship.
    RaceView v = view_;
    v.ships[0] = ahead(0.05f);
    v.ships[0].position.y -= 0.01f;
    const Frame own = passAlone(drawShip, v);
    v.livery[0] = 3;
    const Frame yellow = passAlone(drawShip, v);
    v.livery[0] = 5;
    const Frame cyan = passAlone(drawShip, v);
    saveFrame(yellow, "rival_livery_3");
    EXPECT_GT(colourPixels(yellow, true), 200);
    EXPECT_LT(colourPixels(own, true), colourPixels(yellow, true) / 10);
    EXPECT_GT(colourPixels(cyan, false), 200);
    EXPECT_LT(colourPixels(own, false), colourPixels(cyan, false) / 10);
}

// A livery whose library is missing says so once and draws as the player's ship;
// the ship's own materials stay as they were.
TEST_F(Rivals, AMissingLiveryIsOneLineAndThePlayersPaint) {
    InGameDir dir;
    ASSERT_TRUE(dir.ok());
    const Model& ship = modelTable.models[static_cast<size_t>(raceAssets.shipModel)];
    const std::vector<Material> before = ship.materials;
    const int lines = reportedLineCount();
    EXPECT_EQ(buildLiveryList(raceAssets.shipModel, "data\\ships\\pigeon4\\livery9.mtl"), 0);
    EXPECT_EQ(reportedLineCount(), lines + 1);
    EXPECT_NE(lastReportedLine().find("livery9.mtl"), std::string::npos) << lastReportedLine();
    ASSERT_EQ(ship.materials.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_STREQ(ship.materials[i].name, before[i].name);
        EXPECT_EQ(ship.materials[i].texture, before[i].texture);
    }
    // A library that names other materials: the same.
    EXPECT_EQ(buildLiveryList(raceAssets.shipModel, "data\\tracks\\seg1.mtl"), 0);
    EXPECT_EQ(reportedLineCount(), lines + 2);
    EXPECT_NE(lastReportedLine().find("seg1.mtl"), std::string::npos) << lastReportedLine();
    EXPECT_EQ(ship.materials.size(), before.size());
}

// The whole frame of a race at the start: seven rivals on the grid ahead
// in their liveries, the countdown and the rows. Saved to look at; the rivals
// stand where the time trial's picture has only track.
TEST_F(Rivals, AGridOfRivalsInTheWholeFrame) {
    setOptions(0, 1, 1, 1, 1);
    RaceView v = view_;
    seedRandom(3);
    renderRaceFrame(v);
    glFinish();
    const Frame alone = readFrame();
    v.shipCount = 8;
    for (int i = 1; i < 8; ++i) {
        v.ships[i] = ahead(0.03f + 0.018f * ((i + 1) / 2));
        const double h = v.camera.heading * M_PI / 180;
        const float side = (i % 2 ? 1.0f : -1.0f) * 0.008f;
        v.ships[i].position.x += static_cast<float>(std::cos(h)) * side;
        v.ships[i].position.z += static_cast<float>(std::sin(h)) * side;
        v.livery[i] = i;
    }
    v.raceRows = true, v.place = 8, v.placeOf = 8, v.lap = 1, v.laps = 3;
    v.gapAheadShown = true, v.gapAheadMs = 410;
    v.countdown = 2;
    seedRandom(3);
    renderRaceFrame(v);
    glFinish();
    const Frame race = readFrame();
    saveFrame(race, "race_with_rivals");
    EXPECT_GT(colourPixels(race, true), 30) << "the yellow rival";
    EXPECT_GT(colourPixels(race, false), 30) << "the cyan rival";
    EXPECT_GT(differing(alone, race), 3000);
}

}  // namespace
