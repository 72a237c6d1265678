// The race's lists compiled for speed (opaque faces without blending) against
// lists that blend everything as the frame states it: the same pictures, byte
// for byte, at three moments of the lap and with the wireframe overlay.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tests/gl/race_scene.h"

namespace {

using namespace racescene;

// Every list the race frame calls, compiled again under the current switch.
void rebuildRaceLists() {
    buildTrackLists();
    buildDomeList();
    for (int s = 0; s < segmentCount; ++s)
        for (const SegmentObject& o : trackSegments[s].objects) buildObjectList(o.model, static_cast<uint32_t>(o.list));
}

class FastLists : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadRaceScene()) << "game data missing in " << GAME_DIR;
        saved_ = configVars;
        resetRaceGlState();
        lapTimer = LapTimer{};
        // The lap clocks show whole hundredths; a start this long ago keeps
        // them from ticking over between the two frames of one comparison.
        lapTimer.lapStartTick = static_cast<int32_t>(platformTicks()) - 12340;
    }
    void TearDown() override {
        plainLists = false;
        rebuildRaceLists();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        configVars = saved_;
    }
    ConfigVars saved_;
};

// Pixels that differ, outside the lap clocks, which run with real time.
int differentPixels(const Frame& a, const Frame& b, int& firstX, int& firstY) {
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (x >= 590 && y >= 240 && y <= 330) continue;
            if (std::memcmp(a.at(x, y), b.at(x, y), 3) != 0 && n++ == 0) firstX = x, firstY = y;
        }
    return n;
}

TEST_F(FastLists, SamePicturesAsBlendingEverything) {
    const int start = trackInfo.startNode;
    struct Moment {
        const char* name;
        int node;
        int wire, glow;
    } moments[] = {
        {"start", start, 0, 0},
        {"midlap", (start + nodeCount / 2) % nodeCount, 0, 0},
        {"corner", sharpestBendNode(), 0, 0},
        {"wireframe", (start + nodeCount / 2) % nodeCount, 1, 0},
        {"corner with glow", sharpestBendNode(), 0, 1},
    };
    for (const Moment& m : moments) {
        placeShipAt(m.node, 1.0f, 0.8f);
        setOptions(m.wire, 1, 1, 1, m.glow);
        plainLists = true;
        rebuildRaceLists();
        const Frame plain = renderFrame(21);
        plainLists = false;
        rebuildRaceLists();
        const Frame fast = renderFrame(21);
        int x = -1, y = -1;
        EXPECT_EQ(differentPixels(plain, fast, x, y), 0) << m.name << ", first at " << x << ", " << y;
        // Something was drawn: the sky and the track differ from the clear colour.
        int lit = 0;
        for (int py = 100; py < 500; py += 10)
            for (int px = 0; px < 800; px += 10) lit += plain.brightness(px, py) > 30;
        EXPECT_GT(lit, 2000) << m.name;
    }
}

// The lists really are compiled two ways. With a blend function that keeps
// the frame as it is, a plain list changes no pixel, while a fast one paints
// its opaque faces; both leave blending on.
TEST_F(FastLists, OnlyTheFastListsDrawWithBlendingOff) {
    placeShipAt(trackInfo.startNode, 1.0f, 0.8f);
    for (bool plain : {true, false}) {
        plainLists = plain;
        rebuildRaceLists();
        for (int pass = 0; pass < 2; ++pass) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glBlendFunc(GL_ZERO, GL_ONE);
            pass == 0 ? drawSkyDome(gameRace.camera) : drawTrackSegments(sceneView());
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            EXPECT_TRUE(glIsEnabled(GL_BLEND));
            glFinish();
            const Frame f = readFrame();
            int painted = 0;
            for (int y = 0; y < f.height; y += 4)
                for (int x = 0; x < f.width; x += 4) painted += f.brightness(x, y) > 0;
            const char* what = pass == 0 ? "dome" : "track";
            if (plain) EXPECT_EQ(painted, 0) << what;
            else EXPECT_GT(painted, 1000) << what;
        }
    }
}

}  // namespace
