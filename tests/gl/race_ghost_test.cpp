// The ghost of the record's lap and the record's rows in the HUD, in a real
// GL context on the default track: the ghost drawn translucent where its
// pose says and nothing else changed; the rows clear of the HUD.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "app/overlay.h"
#include "race/render.h"
#include "session/ghost.h"
#include "race/hud.h"
#include "session/racerecords.h"
#include "session/steady.h"
#include "tests/gl/race_scene.h"

namespace {

using namespace racescene;

class Ghost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadRaceScene()) << "game data missing in " << GAME_DIR;
        savedConfig_ = configVars;
        savedRecords_ = raceRecords;
        resetRaceGlState();
        placeShipAt(trackInfo.startNode, 1.0f, 0.5f);
        lapTimer = LapTimer{};
        lapTimer.lapStartTick = static_cast<int32_t>(platformTicks()) - 5000;
        raceRecords = RaceRecords();
        // Flames and glow off: they follow the ship, which one picture moves.
        setOptions(0, 0, 1, 1, 0);
    }
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        configVars = savedConfig_;
        raceRecords = savedRecords_;
    }
    ConfigVars savedConfig_;
    RaceRecords savedRecords_;
};

bool inLapClocks(int x, int y) { return x >= 590 && y >= 240 && y <= 330; }

bool same(const unsigned char* a, const unsigned char* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

TEST_F(Ghost, DrawnTranslucentWhereItsPoseSaysAndNothingElseChanges) {
    // The ghost a little ahead of the ship and as it stands (the ship is
    // 0.012 across): the same pose for the whole lap, so the real-time lap
    // clock cannot move it between pictures.
    const int start = trackInfo.startNode;
    const int ahead = (start - 1 + currentTrack().nodeCount) % currentTrack().nodeCount;
    const double dx = trackNodes[ahead].position.x - trackNodes[start].position.x;
    const double dz = trackNodes[ahead].position.z - trackNodes[start].position.z;
    const double k = 0.035 / std::sqrt(dx * dx + dz * dz);
    GhostPose p;
    p.position = {static_cast<float>(shipState.position.x + dx * k), shipState.position.y + 0.002f,
                  static_cast<float>(shipState.position.z + dz * k)};
    p.pitch = shipState.pitch;
    p.heading = shipState.heading;
    p.roll = shipState.roll;
    GhostPose end = p;
    end.lapTime = 600000;
    raceRecords.standing.ghost = {p, end};

    configVars.option[kOptionGhost] = 0;
    const Frame plain = renderFrame();
    configVars.option[kOptionGhost] = 2;  // only 1 switches it on
    const Frame two = renderFrame();
    configVars.option[kOptionGhost] = 1;
    const Frame ghost = renderFrame();
    saveFrame(ghost, "race_ghost");
    // The ship itself moved to the ghost's pose, camera kept: where an opaque
    // ship there would be, and what the frame shows without any ship.
    configVars.option[kOptionGhost] = 0;
    const ShipState ship = shipState;
    shipState.position = p.position;
    const Frame opaque = renderFrame();
    shipState.position.y += 1000.0f;
    const Frame noShip = renderFrame();
    shipState = ship;

    int unchanged = 0, changedElsewhere = 0, footprint = 0, blended = 0, twoDiffers = 0;
    double fromOpaque = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) {
            if (inLapClocks(x, y)) continue;
            const unsigned char *a = plain.at(x, y), *g = ghost.at(x, y), *o = opaque.at(x, y), *n = noShip.at(x, y);
            twoDiffers += !same(a, two.at(x, y));
            const bool atGhost = !same(o, n);   // the ship at the ghost's pose covers it
            const bool atShip = !same(a, n);    // the player's own ship covers it
            if (!atGhost) {
                // The specified passes, unchanged wherever the ghost is not.
                if (same(a, g))
                    ++unchanged;
                else
                    ++changedElsewhere;
                continue;
            }
            if (atShip) continue;
            ++footprint;
            bool close = true;
            for (int c = 0; c < 3; ++c) {
                const double want = kGhostOpacity * o[c] + (1 - kGhostOpacity) * a[c];
                close = close && std::fabs(g[c] - want) <= 3.0;
                fromOpaque += std::abs(g[c] - o[c]);
            }
            blended += close;
        }
    EXPECT_EQ(twoDiffers, 0);
    EXPECT_EQ(changedElsewhere, 0);
    EXPECT_GT(unchanged, plain.width * plain.height / 2);
    EXPECT_GT(footprint, 300) << "the ghost's pose is in view";
    EXPECT_GE(blended, footprint * 95 / 100) << "40 % ship over 60 % of what is behind it";
    EXPECT_GT(fromOpaque / (3.0 * footprint), 5.0) << "not drawn opaque";
}

TEST_F(Ghost, NoGhostPastTheRecordedLapOrWithoutOne) {
    configVars.option[kOptionGhost] = 1;
    const Frame without = renderFrame();
    GhostPose p;
    p.position = shipState.position;
    p.position.y += 0.3f;
    p.heading = shipState.heading;
    GhostPose end = p;
    end.lapTime = 1000;  // over long before the lap clock's 5 s
    raceRecords.standing.ghost = {p, end};
    const Frame over = renderFrame();
    int differ = 0;
    for (int y = 0; y < without.height; ++y)
        for (int x = 0; x < without.width; ++x)
            if (!inLapClocks(x, y)) differ += !same(without.at(x, y), over.at(x, y));
    EXPECT_EQ(differ, 0);
}

// The HUD alone, then with the record's rows: the rows light only pixels the
// HUD leaves dark (and their neighbours too), above its "total" row.
Frame hudPicture(bool withRecord) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    beginOverlay2D();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    drawHud(sceneView());
    if (withRecord) drawRecordHud(sceneView());
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    endOverlay2D();
    glFinish();
    return readFrame();
}

TEST_F(Ghost, RecordRowsStayClearOfTheHud) {
    lapTimer.lapCount = 1;  // "best" shows too
    lapTimer.lapTimes[0] = 43210;
    lapTimer.bestLapTime = 43210;
    raceRecords.standing.laps = {{41230, "OLVEK", 20261216}};
    GhostPose a, b;
    b.lapTime = 41230;
    b.progress = 400;
    raceRecords.standing.ghost = {a, b};
    lapTimer.visitedCount = 100;
    // The lap clock on game time, held still: every picture at one moment of it.
    const SteadyClock savedClock = gameRace.clock;
    configVars.option[kOptionSteadyGameSpeed] = 1;
    gameRace.clock = SteadyClock();
    gameRace.clock.gameTime = 65230;
    lapTimer.lapStartTick = 60000;
    const Frame hud = hudPicture(false);
    // The rows come with option 11, as the ghost does.
    configVars.option[kOptionGhost] = 0;
    const Frame optionOff = hudPicture(true);
    configVars.option[kOptionGhost] = 1;
    const Frame rows = hudPicture(true);
    saveFrame(rows, "hud_record_rows");
    const double sx = displayState.width / 800.0;
    int drawn = 0, overHud = 0, outsideRows = 0;
    for (int y = 1; y + 1 < hud.height; ++y)
        for (int x = 1; x + 1 < hud.width; ++x) {
            if (same(hud.at(x, y), rows.at(x, y))) continue;
            ++drawn;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) overHud += hud.brightness(x + dx, y + dy) > 30;
            // Overlay position of the pixel, in the HUD's 800-unit layout.
            const double ox = x / sx;
            const double oy = (displayState.viewport[1] + displayState.viewportHeight - 1 - y - 10.34) / sx;
            outsideRows += !(ox >= 588 && oy >= 194 && oy <= 228);
        }
    EXPECT_GT(drawn, 200);
    int offDiffers = 0;
    for (int y = 0; y < hud.height; ++y)
        for (int x = 0; x < hud.width; ++x) offDiffers += !same(hud.at(x, y), optionOff.at(x, y));
    EXPECT_EQ(offDiffers, 0) << "option 11 off shows no record rows";
    EXPECT_EQ(overHud, 0);
    EXPECT_EQ(outsideRows, 0);

    // A lap that beat the record says so in the second row, in place of the gap.
    raceRecords.newRecord = true;
    raceRecords.newRecordAt = raceClockNow(gameRace);
    const Frame news = hudPicture(true);
    saveFrame(news, "hud_new_record");
    const RecordHudText text = recordHudText(raceRecords, 1000, 100, raceClockNow(gameRace));
    EXPECT_EQ(text.second, "new record");
    int secondRowDiffers = 0;
    for (int y = 0; y < hud.height; ++y)
        for (int x = 0; x < hud.width; ++x) secondRowDiffers += !same(news.at(x, y), rows.at(x, y));
    EXPECT_GT(secondRowDiffers, 50);
    gameRace.clock = savedClock;
}

}  // namespace
