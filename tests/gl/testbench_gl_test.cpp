// The two test benches drawing with the generated data.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "app/display.h"
#include "app/frameclock.h"
#include "model/texture.h"
#include "race/effects.h"
#include "ship/ship.h"
#include "testbench/testbench.h"
#include "tests/game_records.h"
#include "gl_fixture.h"

namespace {

class BenchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
        ASSERT_EQ(chdir(GAME_DIR), 0);
        ensureGameWindow();
        setViewportMode(0);
        resetGameRecords();
    }
    void TearDown() override { ASSERT_EQ(chdir(cwd_), 0); }

    // Pixels where blue clearly beats red: the flames' glow.
    static int bluePixels() {
        std::vector<unsigned char> rgb(800 * 600 * 3);
        glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        int count = 0;
        for (size_t i = 0; i < rgb.size(); i += 3) count += rgb[i + 2] > 120 && rgb[i + 2] > rgb[i] + 60;
        return count;
    }
    char cwd_[4096];
};

TEST_F(BenchTest, FlameBenchBurnsAtPowerThree) {
    loadTextureRgba("data\\metaBall.png", metaBallTexture);
    loadFlameTestAssets();
    flameBench.flameViewPitch = 8.0f;
    // The bench burns at its own power, whatever a race's ship last had, and
    // leaves that ship alone.
    shipState.enginePower = 0.0f;
    drawFlameTest();
    EXPECT_EQ(shipState.enginePower, 0.0f);
    EXPECT_GT(bluePixels(), 200);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(BenchTest, HoverBenchSpringsCatchTheFallingShip) {
    gravity = 9.8f;
    loadHoverTestAssets();
    layOutHoverProbes();
    float lowest = hoverBench.ship.position.y;
    bool touched = false;
    for (int frame = 0; frame < 400; ++frame) {
        drawHoverTest();
        lowest = std::min(lowest, hoverBench.ship.position.y);
        for (uint8_t mark : hoverBench.faceTouched) touched = touched || mark;
    }
    EXPECT_TRUE(touched);
    EXPECT_LT(lowest, 3.5f);   // it fell onto its springs
    EXPECT_GT(lowest, -1.0f);  // and did not fall through the piece
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
