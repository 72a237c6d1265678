/*
 * Checks the game window against a live GL context and SDL: the fixed render state, the matrices,
 * the caption and cursor, the viewport modes, pointer and wheel input, and the quit event. Tests
 * compare what GL or SDL reports, or what the game recorded in displayState and inputState, with
 * expected values. The window and those records outlive a single test, so the fixture returns to
 * viewport mode 0 first and tests that change state put it back.
 */
#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/config.h"
#include "app/display.h"
#include "app/input.h"
#include "gl_fixture.h"

namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGameWindow();
        setViewportMode(0);
    }
};

// Reads light 0 back from GL. A position comes back in eye coordinates, already transformed by the
// modelview that was current when it was set.
void expectLight(GLenum parameter, float r, float g, float b, float a) {
    GLfloat v[4];
    glGetLightfv(GL_LIGHT0, parameter, v);
    EXPECT_FLOAT_EQ(v[0], r);
    EXPECT_FLOAT_EQ(v[1], g);
    EXPECT_FLOAT_EQ(v[2], b);
    EXPECT_FLOAT_EQ(v[3], a);
}

GLint getInt(GLenum name) {
    // Room for four values, because some GL queries write more than one; only the first is
    // returned.
    GLint v[4] = {};
    glGetIntegerv(name, v);
    return v[0];
}

// Every state the set-up fixes is first moved away from both GL's default
// and the wanted value, so each check shows that our code set it.
void disturbFixedState() {
    glShadeModel(GL_FLAT);
    glClearColor(1, 1, 1, 0);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDisable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_BACK, GL_SPECULAR);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_FASTEST);
    const GLfloat zero[4] = {0, 0, 0, 0};
    for (GLenum p : {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_POSITION}) glLightfv(GL_LIGHT0, p, zero);
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
    glCullFace(GL_FRONT);
    glDisable(GL_CULL_FACE);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_BLEND);
    glDisable(GL_RESCALE_NORMAL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    // Line smoothing follows a player option, so it is set to the opposite of what the option asks
    // for.
    if (configVars.option[kOptionLineSmoothing] != 0) glDisable(GL_LINE_SMOOTH);
    else glEnable(GL_LINE_SMOOTH);
    // The shift is multiplied onto the projection and modelview, so set-up has to load them afresh
    // rather than build on what is there.
    glMatrixMode(GL_PROJECTION);
    glTranslatef(1, 2, 3);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1, 2, 3);
    // The texture matrix is left selected so that the later check for GL_MODELVIEW proves the
    // set-up switched back.
    glMatrixMode(GL_TEXTURE);
}

TEST_F(WindowTest, FixedStateAfterVideoSetUp) {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::printf("GL_RENDERER: %s\n", renderer ? renderer : "?");
    disturbFixedState();
    setUpView();

    EXPECT_EQ(getInt(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(getInt(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_EQ(getInt(GL_COLOR_MATERIAL_FACE), GL_FRONT_AND_BACK);
    EXPECT_EQ(getInt(GL_COLOR_MATERIAL_PARAMETER), GL_AMBIENT_AND_DIFFUSE);
    EXPECT_EQ(getInt(GL_PERSPECTIVE_CORRECTION_HINT), GL_NICEST);
    EXPECT_EQ(getInt(GL_LINE_SMOOTH_HINT), GL_NICEST);
    expectLight(GL_AMBIENT, 0.1f, 0.1f, 0.1f, 1);
    expectLight(GL_DIFFUSE, 0.9f, 0.9f, 1.0f, 1);
    expectLight(GL_SPECULAR, 0.9f, 0.9f, 1.0f, 1);
    expectLight(GL_POSITION, 3, 3, 3, 1);  // set under an identity modelview
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(getInt(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(getInt(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(getInt(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_RESCALE_NORMAL));
    // This query returns two values, front then back, so getInt would lose the second.
    GLint polygonMode[2];
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[0], GL_FILL);
    EXPECT_EQ(polygonMode[1], GL_LINE) << "only the front is set";
    // Set-up leaves back faces as lines after the disturbance, so they are filled again for the
    // tests that follow.
    glPolygonMode(GL_BACK, GL_FILL);
    // Multisample level 0 asks for no multisample buffers (GL_MULTISAMPLE itself starts enabled in GL).
    int buffers = -1;
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &buffers);
    EXPECT_EQ(buffers, 0);
    EXPECT_EQ(glIsEnabled(GL_LINE_SMOOTH), configVars.option[kOptionLineSmoothing] != 0);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    // GL keeps clear colours within 0 to 1, so the sum is zero only when red, green and blue are
    // each zero.
    EXPECT_EQ(clear[0] + clear[1] + clear[2], 0.0f);
    EXPECT_EQ(clear[3], 1.0f);
    EXPECT_EQ(getInt(GL_MATRIX_MODE), GL_MODELVIEW);
    GLdouble modelview[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    // In a 4 by 4 matrix stored as 16 values the diagonal is at 0, 5, 10 and 15, the multiples of
    // 5.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(modelview[i], i % 5 == 0 ? 1.0 : 0.0) << i;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], displayState.width);
    EXPECT_EQ(viewport[3], displayState.height);
}

TEST_F(WindowTest, PerspectiveAndBaseMatricesReadBack) {
    // GLU builds the expected matrix in this same context, between a push and a pop, so the
    // window's own projection is untouched.
    GLdouble expected[16];
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(40, 800.0f / 600.0f, 0.001f, 1000);
    glGetDoublev(GL_PROJECTION_MATRIX, expected);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // The projection gets a small tolerance because it is the result of arithmetic; the identity
    // below must match exactly.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(displayState.projectionMatrix[i], expected[i], 1e-9) << i;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(displayState.baseModelview[i], i % 5 == 0 ? 1.0 : 0.0);
    EXPECT_EQ(displayState.width, 800);
    EXPECT_EQ(displayState.height, 600);
    EXPECT_EQ(displayState.depth, 32);
}

TEST_F(WindowTest, CaptionAndHiddenCursor) {
    char* title = nullptr;
    char* icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title, "Skarn - Brenlo - by Olvek");
    // SDL_QUERY reports the cursor state without changing it.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

// Mode 1 is a centred letterbox whose height is 0.625 of the width: 800 gives 500, and (600 - 500)
// / 2 leaves 50 rows below it. Mode 0 is the full window.
TEST_F(WindowTest, ViewportModesReadBack) {
    setViewportMode(1);
    EXPECT_EQ(displayState.viewport[0], 0);
    EXPECT_EQ(displayState.viewport[1], 50);
    EXPECT_EQ(displayState.viewport[2], 800);
    EXPECT_EQ(displayState.viewport[3], 500);
    EXPECT_EQ(displayState.viewportHeight, 500);
    EXPECT_EQ(displayState.viewportMode, 1);
    setViewportMode(7);  // records the mode only
    // A mode with no layout of its own leaves the previous viewport in place, hence still 500
    // high.
    EXPECT_EQ(displayState.viewportMode, 7);
    EXPECT_EQ(displayState.viewport[3], 500);
    setViewportMode(0);
    EXPECT_EQ(displayState.viewport[3], 600);
    EXPECT_EQ(displayState.viewportHeight, 600);
}

// On a display wider than 16:10 the letterbox is taller than the window: 1280 gives 800, and (720
// - 800) / 2 is -40. The offset must not be clamped to zero.
TEST_F(WindowTest, NegativeLetterboxOffsetIsAppliedAsComputed) {
    const int savedWidth = displayState.width, savedHeight = displayState.height;
    // Only the recorded size changes; the real window is not resized.
    displayState.width = 1280;
    displayState.height = 720;
    setViewportMode(1);
    EXPECT_EQ(displayState.viewport[1], -40);
    EXPECT_EQ(displayState.viewport[3], 800);
    // The size must be restored before the mode is set again, since the full viewport is worked
    // out from it. The checks above are EXPECTs, so a failure still reaches this point.
    displayState.width = savedWidth;
    displayState.height = savedHeight;
    setViewportMode(0);
}

TEST_F(WindowTest, PointerThroughSdlEventsAndWarp) {
    setViewportMode(1);
    // Tests beside this one share the display, and a window of theirs may move
    // the pointer meanwhile: warp again until this warp is the one read.
    for (int i = 0; i < 50; ++i) {
        // With the letterbox on, its bottom edge is at 50 + 500 = 550, and the game should read
        // that as 600. The x needs no change because the letterbox spans the full width.
        SDL_WarpMouse(400, 550);
        SDL_Delay(10);
        pollInput();
        if (inputState.mouseData.x == 400 && inputState.mouseData.y == 600) break;
    }
    EXPECT_EQ(inputState.mouseData.x, 400);
    EXPECT_EQ(inputState.mouseData.y, 600);  // bottom of the letterbox is the window's bottom row count

    SDL_Event wheel;
    std::memset(&wheel, 0, sizeof wheel);
    wheel.type = SDL_MOUSEBUTTONDOWN;
    wheel.button.type = SDL_MOUSEBUTTONDOWN;
    wheel.button.button = SDL_BUTTON_WHEELUP;
    SDL_PushEvent(&wheel);
    // SDL copies the event into its queue, so one variable can be pushed twice. Two notches within
    // one poll must still read as 1: scrollUp is a flag, not a count.
    SDL_PushEvent(&wheel);
    pollInput();
    EXPECT_EQ(inputState.mouseData.scrollUp, 1);
    // A poll with no wheel event clears the flag, so a notch lasts for one poll.
    pollInput();
    EXPECT_EQ(inputState.mouseData.scrollUp, 0);
    setViewportMode(0);
}

TEST_F(WindowTest, QuitEventEndsTheProcessFromThePoll) {
    // A forked child would share the GL driver's threads; re-run the binary instead.
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The poll itself must end the process with code 1. The exit with 0 after it gives a different
    // code, so a poll that returns fails the test.
    EXPECT_EXIT(
        {
            SDL_Event e;
            std::memset(&e, 0, sizeof e);
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
            pollInput();
            std::exit(0);  // not reached
        },
        ::testing::ExitedWithCode(1), "");
}

}  // namespace
