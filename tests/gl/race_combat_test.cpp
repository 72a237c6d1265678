// Combat in the race picture: lit pads glow and dark ones do not, rockets and
// bursts show, the HUD counts what the ship carries, a hit flashes the edge;
// without weapons the picture is the one it always was.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "race/enter.h"
#include "race/render.h"
#include "session/weapons.h"
#include "tests/gl/race_scene.h"

namespace {

using namespace racescene;

class CombatPicture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadRaceScene()) << "game data missing in " << GAME_DIR;
        resetRaceGlState();
        setOptions(0, 0, 0, 0, 0);
        placeShipAt(trackInfo.startNode, 1.0f, 0.5f);
        saved_ = gameRace.combat;
        gameRace.combat = RaceCombat();
        // The lap clock on game time, so two frames drawn apart read the same.
        steadyWas_ = configVars.option[kOptionSteadyGameSpeed];
        configVars.option[kOptionSteadyGameSpeed] = 1;
    }
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        gameRace.combat = saved_;
        gameRace.racers[0].combat = RacerCombat();
        configVars.option[kOptionSteadyGameSpeed] = steadyWas_;
    }
    // A point on the road `nodes` ahead of the ship.
    Vec3f ahead(int nodes) const {
        const TrackView track = currentTrack();
        return rocketPoint(track, gameRace.racers[0].ship.currentNode - nodes, 0.0, 0.0, 0.0);
    }
    RaceCombat saved_;
    int8_t steadyWas_ = 0;
};

// The brightest pixel, as a sum of channels, in a square round a window point.
int peakNear(const Frame& f, double wx, double wy, int r) {
    int best = 0;
    for (int y = static_cast<int>(wy) - r; y <= static_cast<int>(wy) + r; ++y)
        for (int x = static_cast<int>(wx) - r; x <= static_cast<int>(wx) + r; ++x)
            if (x >= 0 && y >= 0 && x < f.width && y < f.height) best = std::max(best, f.brightness(x, y));
    return best;
}

TEST_F(CombatPicture, ALitPadGlowsADarkOneDoesNot) {
    RaceCombat& c = gameRace.combat;
    c.weapons = kWeaponsAll;
    c.padsPlaced = 1;
    c.pads[0].position = ahead(3);
    for (int p = 1; p < kPadCount; ++p) c.pads[p].position = ahead(300);
    double wx, wy;
    ASSERT_TRUE(worldToWindow(c.pads[0].position, wx, wy));
    const Frame lit = renderFrame();
    c.pads[0].darkMs = 1000;
    const Frame dark = renderFrame();
    saveFrame(lit, "race_combat_pad");
    EXPECT_GT(peakNear(lit, wx, wy, 4), peakNear(dark, wx, wy, 4) + 150) << "no glow over the lit pad";
}

TEST_F(CombatPicture, ARocketAndABurstShow) {
    RaceCombat& c = gameRace.combat;
    c.weapons = kWeaponsAll;
    const Frame before = renderFrame();
    Rocket& r = c.rockets[0];
    r.live = 1;
    r.owner = 1;
    r.node = gameRace.racers[0].ship.currentNode - 3;
    r.height = 0.002f;
    r.position = r.before = rocketPoint(currentTrack(), r.node, 0.0, 0.0, r.height);
    Burst& b = c.bursts[0];
    b.live = 1;
    b.ageMs = 100;
    b.position = ahead(5);
    b.position.y += 0.01f;
    const Frame after = renderFrame();
    saveFrame(after, "race_combat_rocket_burst");
    for (const Vec3f& p : {r.position, b.position}) {
        double wx, wy;
        ASSERT_TRUE(worldToWindow(p, wx, wy));
        EXPECT_GT(peakNear(after, wx, wy, 3), peakNear(before, wx, wy, 3) + 100);
    }
}

// The icons' counts: the race's figures with weapons, "5" without; and a hit's
// flash reddens the edge.
TEST_F(CombatPicture, TheHudCountsWhatTheShipCarriesAndFlashesOnAHit) {
    const Frame unarmed = renderFrame();
    gameRace.racers[0].combat.rockets = 7;  // read only with weapons
    gameRace.racers[0].combat.flashMs = kHitFlashMs;
    const Frame stillUnarmed = renderFrame();
    EXPECT_EQ(unarmed.rgb, stillUnarmed.rgb) << "without weapons the picture changed";

    gameRace.combat.weapons = kWeaponsAll;
    gameRace.racers[0].combat.flashMs = 0;
    const Frame seven = renderFrame();
    gameRace.racers[0].combat.rockets = 5;
    gameRace.racers[0].combat.mines = 5;
    const Frame fives = renderFrame();
    gameRace.racers[0].combat.flashMs = kHitFlashMs;
    const Frame flash = renderFrame();
    saveFrame(flash, "race_combat_hud_flash");
    // The rockets' count differs from "5" only in its digit; the mines' "0" against "5" too.
    int differ = 0;
    for (size_t k = 0; k < seven.rgb.size(); ++k) differ += seven.rgb[k] != fives.rgb[k];
    EXPECT_GT(differ, 0);
    // The edge: red over what was there.
    const int x = displayState.width / 2, y = displayState.viewport[1] + displayState.viewportHeight - 5;
    const auto redness = [&](const Frame& f) { return f.at(x, y)[0] - f.at(x, y)[1]; };
    EXPECT_GT(redness(flash), redness(fives) + 60);
}

// The weapons' models, loaded as an armed race's entry loads them; the lists
// go back to none afterwards, as a race without weapons has them.
class CombatModels : public CombatPicture {
protected:
    void SetUp() override {
        CombatPicture::SetUp();
        savedAssets_ = raceAssets;
        gameRace.combat.weapons = kWeaponsAll;
    }
    void TearDown() override {
        raceAssets = savedAssets_;
        CombatPicture::TearDown();
    }
    void load(const std::string& directory) {
        racescene::InGameDir in;
        ASSERT_TRUE(in.ok());
        raceAssets.weaponModelsLoaded = 0;
        loadWeaponModels(directory);
    }
    void withoutModels() {
        raceAssets.padList = raceAssets.padDarkList = raceAssets.rocketList = raceAssets.mineList = 0;
    }
    // One pad, rocket or mine just ahead; returns where it is.
    Vec3f place(int kind) {
        RaceCombat& c = gameRace.combat;
        c = RaceCombat();
        c.weapons = kWeaponsAll;
        const Vec3f at = ahead(4);
        if (kind == 0) {
            c.padsPlaced = 1;
            for (WeaponPad& pad : c.pads) pad.position = at;
        } else if (kind == 1) {
            Rocket& r = c.rockets[0];
            r.live = 1;
            r.owner = 1;
            r.node = gameRace.racers[0].ship.currentNode - 4;
            r.height = 0.002f;
            r.position = rocketPoint(currentTrack(), r.node, 0.0, 0.0, r.height);
            r.before = rocketPoint(currentTrack(), r.node + 1, 0.0, 0.0, r.height);
        } else {
            Mine& m = c.mines[0];
            m.live = 1;
            m.owner = 1;
            m.ageMs = 0;  // not yet armed: no blinking light over it
            m.position = at;
        }
        return kind == 1 ? c.rockets[0].position : at;
    }
    RaceAssets savedAssets_;
};

// Pixels that differ between two frames, near a window point and far from it.
struct Difference {
    int near = 0, far = 0;
    double x = 0, y = 0;  // the centre of all that differs
};
Difference differenceAround(const Frame& a, const Frame& b, double wx, double wy, int nearRadius, int farRadius) {
    Difference d;
    int count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned char *p = a.at(x, y), *q = b.at(x, y);
            if (p[0] == q[0] && p[1] == q[1] && p[2] == q[2]) continue;
            const double r = std::max(std::fabs(x - wx), std::fabs(y - wy));
            if (r <= nearRadius) ++d.near;
            else if (r > farRadius) ++d.far;
            d.x += x, d.y += y, ++count;
        }
    if (count > 0) d.x /= count, d.y /= count;
    return d;
}

TEST_F(CombatModels, EachWeaponIsDrawnAsItsModelWhereItIs) {
    load("data\\weapons\\");
    ASSERT_NE(raceAssets.padList, 0);
    ASSERT_NE(raceAssets.padDarkList, 0);
    ASSERT_NE(raceAssets.rocketList, 0);
    ASSERT_NE(raceAssets.mineList, 0);
    const RaceAssets loaded = raceAssets;
    const char* names[] = {"pad", "rocket", "mine"};
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(names[kind]);
        gameRace.combat = RaceCombat();
        gameRace.combat.weapons = kWeaponsAll;
        const Frame empty = renderFrame();
        const Vec3f at = place(kind);
        double wx, wy;
        ASSERT_TRUE(worldToWindow(at, wx, wy));
        const Frame modelled = renderFrame();
        saveFrame(modelled, std::string("race_combat_model_") + names[kind]);
        withoutModels();
        const Frame flat = renderFrame();
        raceAssets = loaded;
        // The model shows at its place and nowhere else, and it is not the flat shape.
        const Difference shown = differenceAround(empty, modelled, wx, wy, 60, 120);
        EXPECT_GT(shown.near, 4);
        EXPECT_EQ(shown.far, 0);
        EXPECT_NEAR(shown.x, wx, 6);
        EXPECT_NEAR(shown.y, wy, 6);
        EXPECT_GT(differenceAround(flat, modelled, wx, wy, 60, 120).near, 4);
    }
}

// A directory with the pad, a mine file with nothing in it and no rocket:
// one line names each unfit file, those keep their flat shapes, the pad its model.
TEST_F(CombatModels, AMissingOrEmptyModelFileFallsBackToTheFlatShapeWithOneLineEach) {
    const std::string dir = std::string(GAME_DIR) + "/data/test-weapons-" + std::to_string(getpid());
    const std::string copy = "mkdir -p '" + dir + "' && cd '" + std::string(GAME_DIR) +
                             "/data/weapons' && cp pad.obj pad.mtl pad.png '" + dir + "' && echo nothing > '" + dir +
                             "/mine.obj'";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    const std::string gameDir = "data\\test-weapons-" + std::to_string(getpid()) + "\\";
    const std::string said = modeltest::captureStderr([&] { load(gameDir); });
    EXPECT_EQ(std::system(("rm -r '" + dir + "'").c_str()), 0);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
    EXPECT_NE(said.find(gameDir + "rocket.obj"), std::string::npos) << said;
    EXPECT_NE(said.find(gameDir + "mine.obj"), std::string::npos) << said;
    EXPECT_EQ(raceAssets.rocketList, 0);
    EXPECT_EQ(raceAssets.mineList, 0);
    EXPECT_NE(raceAssets.padList, 0);
    const RaceAssets loaded = raceAssets;
    for (int kind : {1, 2}) {
        place(kind);
        const Frame fallback = renderFrame();
        withoutModels();
        EXPECT_EQ(fallback.rgb, renderFrame().rgb) << (kind == 1 ? "the rocket" : "the mine") << " is not its flat shape";
        raceAssets = loaded;
    }
}

}  // namespace
