// Combat in the race picture: lit pads glow and dark ones do not, rockets and
// bursts show, the HUD counts what the ship carries, a hit flashes the edge;
// without weapons the picture is the one it always was.
#include <GL/gl.h>
#include <gtest/gtest.h>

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

}  // namespace
