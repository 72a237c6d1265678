// With a frame rate (option 19) trails drawn a trail at a time from vertex
// arrays against the specified sprite at a time; with it or the fast glow, the
// glow's lit box from the nozzles against layers drawn whole; over engine
// powers, places on the lap and the glows.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "race/effects.h"
#include "tests/gl/race_scene.h"

namespace {

using namespace racescene;

class FlameBatches : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadRaceScene()) << "game data missing in " << GAME_DIR;
        saved_ = configVars;
        resetRaceGlState();
        lapTimer = LapTimer{};
        // Lap clocks far enough from a tick that both frames of a pair read alike.
        lapTimer.lapStartTick = static_cast<int32_t>(platformTicks()) - 12340;
    }
    void TearDown() override {
        unboundedGlowLayers = false;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        configVars = saved_;
    }
    ConfigVars saved_;
};

struct Difference {
    int pixels = 0, worst = 0, firstX = -1, firstY = -1;
};

// Pixels that differ, and by how much at most, outside the lap clocks, which run with real time.
Difference compare(const Frame& a, const Frame& b) {
    Difference d;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (x >= 590 && y >= 240 && y <= 330) continue;
            if (std::memcmp(a.at(x, y), b.at(x, y), 3) == 0) continue;
            if (d.pixels++ == 0) d.firstX = x, d.firstY = y;
            for (int k = 0; k < 3; ++k) d.worst = std::max(d.worst, std::abs(a.at(x, y)[k] - b.at(x, y)[k]));
        }
    return d;
}

struct FlameState {
    const char* name;
    int node;  // from the start
    float power;
    int glow, fastGlow;
};

std::vector<FlameState> flameStates() {
    const int start = trackInfo.startNode, mid = (start + nodeCount / 2) % nodeCount;
    return {
        {"idle at the start", start, 0.5f, 1, 0},
        {"full power at the start", start, 1.0f, 1, 0},
        {"a flicker of power", start, 0.02f, 1, 0},
        {"the hottest engine", start, 2.5f, 1, 0},
        {"in the sharpest bend", sharpestBendNode(), 1.0f, 1, 0},
        {"midlap without glow", mid, 0.8f, 0, 0},
        {"midlap with the fast glow", mid, 0.8f, 1, 1},
        {"the fast glow at full power", start, 1.0f, 1, 1},
        {"no flame", start, 0.0f, 1, 0},
    };
}

// A trail moved corner by corner rounds apart from one moved by the matrix,
// by a level or two on the flames' edges; that is all that may differ.
TEST_F(FlameBatches, TrailsAtOnceLookAsOneSpriteAtATime) {
    uint32_t seed = 20;
    for (const FlameState& c : flameStates()) {
        placeShipAt(c.node, c.power, 0.8f);
        setOptions(0, 1, 1, 1, c.glow);
        configVars.option[kOptionFastGlow] = static_cast<int8_t>(c.fastGlow);
        configVars.option[kOptionFrameRate] = 0;
        ++seed;
        const Frame specified = renderFrame(seed);
        configVars.option[kOptionFrameRate] = 60;
        const Frame quick = renderFrame(seed);
        const Difference d = compare(specified, quick);
        EXPECT_LE(d.worst, 2) << c.name << ", first at " << d.firstX << ", " << d.firstY;
        EXPECT_LE(d.pixels, specified.width * specified.height / 200) << c.name;
        if (c.power > 0.0f) {  // the flames are in the picture: without them it is another one
            setOptions(0, 0, 1, 1, c.glow);
            EXPECT_GT(compare(renderFrame(seed), quick).pixels, 50) << c.name;
        }
    }
}

// The lit box from the nozzles holds every texel the flames light: glow layers
// drawn only there give the picture of layers drawn whole, byte for byte.
TEST_F(FlameBatches, GlowBoxFromTheNozzlesMissesNoLitTexel) {
    uint32_t seed = 40;
    for (const FlameState& c : flameStates()) {
        if (!c.glow) continue;
        placeShipAt(c.node, c.power, 0.8f);
        setOptions(0, 1, 1, 1, 1);
        configVars.option[kOptionFastGlow] = static_cast<int8_t>(c.fastGlow);
        configVars.option[kOptionFrameRate] = static_cast<int8_t>(c.fastGlow ? 0 : 60);  // either asks for the box
        ++seed;
        unboundedGlowLayers = true;
        const Frame whole = renderFrame(seed);
        unboundedGlowLayers = false;
        const Frame boxed = renderFrame(seed);
        const Difference d = compare(whole, boxed);
        EXPECT_EQ(d.pixels, 0) << c.name << ", first at " << d.firstX << ", " << d.firstY;
    }
}

}  // namespace
