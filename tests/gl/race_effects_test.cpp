// Dome list, engine flames and glow: what GL holds after each, through state
// queries, feedback mode and pixels.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/config.h"
#include "app/display.h"
#include "app/overlay.h"
#include "app/random.h"
#include "tests/gl/race_scene.h"
#include "race/effects.h"
#include "race/render.h"
#include "ship/ship.h"

namespace {

// One primitive from a feedback buffer.
struct FedPrimitive {
    // Bitmap, draw-pixel and copy-pixel tokens are kept as they are, so callers filter on the
    // token they want.
    GLenum token;  // GL_POLYGON_TOKEN, GL_LINE_TOKEN (reset folded in), GL_POINT_TOKEN
    // One inner vector per vertex, its floats in the order of the feedback layout. For
    // GL_3D_COLOR_TEXTURE that is x y z, r g b a, then four texture coordinates, so alpha is at
    // index 6.
    std::vector<std::vector<float>> vertices;
};

// Runs draw() in feedback mode with the given vertex layout.
std::vector<FedPrimitive> feedback(GLenum layout, int floatsPerVertex, void (*draw)()) {
    // Room for 1048576 floats. A triangle with 11 floats per vertex takes 2 + 3 * 11 = 35 of them,
    // so nearly 30000 triangles fit.
    std::vector<GLfloat> buffer(1 << 20);
    // GL has to be given the buffer before it enters feedback mode, otherwise the mode change is
    // an error.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), layout, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of floats written, or a negative number on
    // overflow. In that case the loop below does not run and the result is empty.
    const GLint used = glRenderMode(GL_RENDER);
    EXPECT_GE(used, 0) << "feedback buffer overflow";
    std::vector<FedPrimitive> out;
    // The header has no increment: the token read, the branches and the vertex loop each move i
    // past what they consume.
    for (GLint i = 0; i < used;) {
        const GLenum token = static_cast<GLenum>(buffer[i++]);
        int count = 0;
        FedPrimitive p{token, {}};
        if (token == GL_POLYGON_TOKEN) {
            // A polygon stores its vertex count as a float straight after the token.
            count = static_cast<int>(buffer[i++]);
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            p.token = GL_LINE_TOKEN;
            count = 2;
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                   token == GL_COPY_PIXEL_TOKEN) {
            count = 1;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            // A pass-through marker carries one value and no vertex, so it is stepped over and
            // gives no primitive.
            ++i;
            continue;
        }
        // floatsPerVertex must match the layout exactly. With a wrong stride the next token would
        // be read from the middle of a vertex.
        for (int v = 0; v < count; ++v, i += floatsPerVertex)
            p.vertices.emplace_back(buffer.begin() + i, buffer.begin() + i + floatsPerVertex);
        out.push_back(p);
    }
    return out;
}

// Four slots because glGetIntegerv writes as many values as the name holds. Only the first is
// returned, which suits the single-valued names used here.
GLint getInt(GLenum name) {
    GLint v[4] = {};
    glGetIntegerv(name, v);
    return v[0];
}

// The GL state a drawing function has to hand back unchanged. Tests take one snapshot before the
// call and one after, then compare them. The viewport and the texture binding are not part of it.
struct StateSnapshot {
    GLboolean lighting, cull, depthTest, depthMask, texture, blend;
    GLint blendSrc, blendDst, matrixMode, modelviewDepth, projectionDepth;
    GLint polygonMode[2];
    GLdouble modelview[16];

    static StateSnapshot take() {
        StateSnapshot s{};
        s.lighting = glIsEnabled(GL_LIGHTING);
        s.cull = glIsEnabled(GL_CULL_FACE);
        s.depthTest = glIsEnabled(GL_DEPTH_TEST);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthMask);
        s.texture = glIsEnabled(GL_TEXTURE_2D);
        s.blend = glIsEnabled(GL_BLEND);
        s.blendSrc = getInt(GL_BLEND_SRC);
        s.blendDst = getInt(GL_BLEND_DST);
        s.matrixMode = getInt(GL_MATRIX_MODE);
        s.modelviewDepth = getInt(GL_MODELVIEW_STACK_DEPTH);
        s.projectionDepth = getInt(GL_PROJECTION_STACK_DEPTH);
        // This query writes two values, the front mode and the back mode.
        glGetIntegerv(GL_POLYGON_MODE, s.polygonMode);
        glGetDoublev(GL_MODELVIEW_MATRIX, s.modelview);
        return s;
    }
    // Called on the later snapshot with the earlier one as o. The checks are all EXPECT, so one
    // run reports every field that differs.
    void expectSame(const StateSnapshot& o, const char* what) const {
        EXPECT_EQ(lighting, o.lighting) << what;
        EXPECT_EQ(cull, o.cull) << what;
        EXPECT_EQ(depthTest, o.depthTest) << what;
        EXPECT_EQ(depthMask, o.depthMask) << what;
        EXPECT_EQ(texture, o.texture) << what;
        EXPECT_EQ(blend, o.blend) << what;
        EXPECT_EQ(blendSrc, o.blendSrc) << what;
        EXPECT_EQ(blendDst, o.blendDst) << what;
        EXPECT_EQ(matrixMode, o.matrixMode) << what;
        EXPECT_EQ(modelviewDepth, o.modelviewDepth) << what;
        EXPECT_EQ(projectionDepth, o.projectionDepth) << what;
        EXPECT_EQ(polygonMode[0], o.polygonMode[0]) << what;
        EXPECT_EQ(polygonMode[1], o.polygonMode[1]) << what;
        for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(modelview[i], o.modelview[i]) << what;
    }
};

// Gives each test a default configuration, a fresh ship at full power and a known projection, and
// puts the old ones back afterwards. The dome list name and the glow texture are created once and
// stay for the tests that follow.
class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGameWindow();
        savedShip_ = shipState;
        savedConfig_ = configVars;
        configVars = defaultConfig();
        racescene::resetRaceGlState();
        shipState = ShipState{};
        gameRace.camera.offsetY = -0.00153f;
        gameRace.camera.offsetZ = -0.009225f;
        gameRace.camera.position = {0, 0.003f, 0.02f};
        shipState.enginePower = 1;
        // GL never hands out 0 as a list name, so 0 means none has been reserved yet.
        if (domeList == 0) domeList = glGenLists(1);
        if (glowTexture == 0) {
            glGenTextures(1, &glowTexture);
            glBindTexture(GL_TEXTURE_2D, glowTexture);
            // The default minifying filter needs mipmaps. With only level 0 defined, the texture
            // would be incomplete and would not be applied.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 16, 16, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        }
        raceAssets.glowTexture = static_cast<int32_t>(glowTexture);
        // A box that holds the whole scene, so feedback clips nothing.
        glMatrixMode(GL_PROJECTION);
        // Popped again in TearDown, so a test may load another projection without affecting the
        // next one.
        glPushMatrix();
        glLoadIdentity();
        glOrtho(-10, 10, -10, 10, -10, 10);
        glMatrixMode(GL_MODELVIEW);
    }
    void TearDown() override {
        // Catches any GL error a test has left behind, including tests that never ask for it
        // themselves.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        shipState = savedShip_;
        configVars = savedConfig_;
    }
    ShipState savedShip_;
    ConfigVars savedConfig_;
    // Static because a new fixture object is made for every test, while the texture should be
    // created only once.
    static GLuint glowTexture;
};
GLuint EffectsTest::glowTexture = 0;

TEST_F(EffectsTest, DomeListRestoresFillAndItsLift) {
    buildDomeList();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Taken after the list is built, so the comparison covers the call of the list alone.
    const StateSnapshot before = StateSnapshot::take();
    glCallList(domeList);
    StateSnapshot::take().expectSame(before, "the dome list");
}

// Seen from straight above in an orthographic view, the shell's filled cells
// show the colour rule with the shell's 20 degree azimuth offset.
TEST_F(EffectsTest, DomeSeenFromAboveFollowsTheColourRule) {
    buildDomeList();
    // A square viewport of 600 pixels over 12 units gives 50 pixels per unit on both axes.
    glViewport(0, 0, 600, 600);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-6, 6, -6, 6, -20, 20);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The turn sends y towards the viewer and z down the screen, which is why py is worked out
    // from -z.
    glRotatef(90, 1, 0, 0);  // the top of the dome faces the viewer
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);  // from above we see the outside of the shell
    glCallList(domeList);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glPopMatrix();
    struct Cell {
        int l, h;  // the cell's first polar angle and azimuth
    };
    // Cells are 10 degrees on a side. With the offset added, the one at azimuth 340 asks for
    // colours at 360 and 370, so it also covers the passage through a full turn.
    const Cell cells[] = {{40, 180}, {40, 0}, {40, 340}, {40, 90}, {70, 250}, {20, 120}};
    for (const Cell& c : cells) {
        // Five degrees in from both edges is the middle of the cell. For {40, 90}, theta is 45 and
        // phi 95, so x is about 3.87 and z about -0.34, which lands on pixel (493, 316).
        const double theta = c.l + 5, phi = c.h + 5;
        const double x = 5.5 * std::sin(theta * M_PI / 180) * std::sin(phi * M_PI / 180);
        const double z = 5.5 * std::sin(theta * M_PI / 180) * std::cos(phi * M_PI / 180);
        const int px = static_cast<int>((x + 6) / 12 * 600);
        const int py = static_cast<int>((-z + 6) / 12 * 600);
        unsigned char rgb[3];
        glReadPixels(px, py, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        // The centre of a cell: the mean of its corners' colours, near enough.
        double er = 0, eg = 0, eb = 0;
        for (int dl : {0, 10})
            for (int dh : {0, 10}) {
                // The offset goes into the colour lookup only. The position above uses the plain
                // azimuth, because that is where the cell is drawn.
                const DomeColour k = domeColour(static_cast<float>(c.l + dl), static_cast<float>(c.h + dh + 20));
                er += k.r / 4, eg += k.g / 4, eb += k.b / 4;
            }
        EXPECT_NEAR(rgb[0] / 255.0, er, 0.03) << "cell " << c.l << " " << c.h;
        EXPECT_NEAR(rgb[1] / 255.0, eg, 0.03) << "cell " << c.l << " " << c.h;
        EXPECT_NEAR(rgb[2] / 255.0, eb, 0.03) << "cell " << c.l << " " << c.h;
    }
    // Undoes the glViewport call above. The projection this test loaded goes away with the pop in
    // TearDown.
    setViewportMode(1);
}

// feedback() takes a plain function pointer without arguments, so the view has to be supplied
// here.
void drawFlames() { drawEngineFlames(sceneView()); }

struct FlameCount {
    int polygons = 0;
    int withArea = 0;  // not collapsed to a point or a line on screen
};

FlameCount countFlames() {
    const auto prims = feedback(GL_3D_COLOR_TEXTURE, 11, drawFlames);
    FlameCount c;
    for (const FedPrimitive& p : prims) {
        if (p.token != GL_POLYGON_TOKEN) continue;
        ++c.polygons;
        double area = 0;
        for (size_t i = 0; i < p.vertices.size(); ++i) {
            const auto& a = p.vertices[i];
            const auto& b = p.vertices[(i + 1) % p.vertices.size()];
            // The shoelace sum, twice the signed area: (0,0), (4,0), (0,2) gives 8 for an area of
            // 4. The sign follows the winding, hence the absolute value below.
            area += a[0] * b[1] - b[0] * a[1];
        }
        if (std::fabs(area) > 1e-9) ++c.withArea;
    }
    return c;
}

TEST_F(EffectsTest, FlameSpritesFollowTheDrawnCountAndPower) {
    // Seed 5489 is mt19937's standard default; its first draw is 3499211612,
    // so q = 3499211612 / 2^32 = 0.8147237 (the flames' first draw).
    const uint32_t seed = 5489;
    seedRandom(seed);
    ASSERT_EQ(randomUnit(), 3499211612.0 / 4294967296.0);
    // n = -4w with w = (40q + 80) * power * -10 / 100, that is (16q + 32) * power:
    //   power 1    -> 45.036 -> 45
    //   power 0.5  -> 22.518 -> 23
    //   power 0.02 ->  0.901 ->  1
    //   power 0.01 ->  0.450 ->  0, no sprite
    //   power 2.5  -> 112.59 -> 113
    // Sprites: 2 colour layers x 2 engines x (n + 1), none when n is 0.
    // Blades: 2 engines x 2 layers x 3 blades x 5 quads = 60. Mesa hands every
    // quad back as two triangles.
    const struct {
        float power;
        int n, polygons;
    } cases[] = {
        {1.0f, 45, 2 * (4 * 46 + 60)},
        {0.5f, 23, 2 * (4 * 24 + 60)},
        {0.02f, 1, 2 * (4 * 2 + 60)},
        {0.01f, 0, 2 * 60},
        {0.0f, 0, 2 * 60},
        {2.5f, 113, 2 * (4 * 114 + 60)},  // the hottest engine a ship reaches, uncut
        // A power no ship reaches (a hostile snapshot) draws at most 160 + 1 a trail.
        {1e5f, 160, 2 * (4 * 161 + 60)},
        {4e8f, 160, 2 * (4 * 161 + 60)},
    };
    for (const auto& c : cases) {
        shipState.enginePower = c.power;
        // A box that holds even the hostile flames whole, so feedback clips none of them.
        const double box = c.power > 10 ? 1e12 : 10;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-box, box, -box, box, -box, box);
        glMatrixMode(GL_MODELVIEW);
        seedRandom(seed);
        const FlameCount f = countFlames();
        EXPECT_EQ(f.polygons, c.polygons) << "power " << c.power << " n " << c.n;
        if (c.power == 0.0f) {
            EXPECT_EQ(f.withArea, 0) << "no sprite and zero-size blades at power 0";
        } else if (box == 10) {  // the hostile box shrinks every flame to a speck
            EXPECT_GT(f.withArea, 0) << "the blades show at power " << c.power;
        }
        seedRandom(seed);
        EXPECT_EQ(countFlames().polygons, f.polygons) << "the same seed draws the same flames";
    }
}

TEST_F(EffectsTest, FlamesRestoreEveryStateTheyTouch) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const StateSnapshot before = StateSnapshot::take();
    drawEngineFlames(sceneView());
    StateSnapshot::take().expectSame(before, "drawEngineFlames");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(EffectsTest, GlowCaptureLeavesTheLetterboxAndAClearBuffer) {
    setViewportMode(0);  // whatever the mode was, the capture ends in letterbox
    // Grey is only the fill that the capture has to wipe out. The clear colour goes back to black
    // before the capture runs.
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    const StateSnapshot before = StateSnapshot::take();
    captureGlow(sceneView());
    StateSnapshot::take().expectSame(before, "captureGlow");
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 50);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 500);
    EXPECT_EQ(displayState.viewportMode, 1);
    unsigned char corner[4] = {9, 9, 9, 9};
    // Row 0 lies below the viewport, whose bottom edge is at 50, so a zero here shows that the
    // clear reached the letterbox bar too.
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner);
    EXPECT_EQ(corner[0], 0) << "cleared after the copy";
    GLint w = 0, h = 0;
    glBindTexture(GL_TEXTURE_2D, glowTexture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    // The fixture allocated the texture at 16 by 16, so this size can only come from a capture.
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 128);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Brackets the composite with the overlay's own set-up and restore, in a form feedback() can call.
void drawComposite() {
    beginOverlay2D();
    compositeGlow();
    endOverlay2D();
}

TEST_F(EffectsTest, GlowCompositeIsFifteenGrowingFadingQuads) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();  // the overlay pushes its own
    glMatrixMode(GL_MODELVIEW);
    unboundedGlowLayers = true;  // every layer whole, whatever the last capture held
    const auto prims = feedback(GL_3D_COLOR_TEXTURE, 11, drawComposite);
    // The flag is global, so it is switched off before any check can end the test early.
    unboundedGlowLayers = false;
    // Gather the distinct alphas; each quad has one.
    std::vector<float> alphas;
    for (const FedPrimitive& p : prims) {
        if (p.token != GL_POLYGON_TOKEN) continue;
        const float a = p.vertices[0][6];
        // Compares with the previous alpha only, so the two triangles of one quad count once. This
        // relies on the pieces of a quad arriving one after the other.
        if (alphas.empty() || std::fabs(alphas.back() - a) > 1e-6f) alphas.push_back(a);
    }
    // ASSERT rather than EXPECT, since front() and back() below need a filled vector.
    ASSERT_EQ(alphas.size(), 15u);
    EXPECT_NEAR(alphas.front(), 0.125f, 1e-6);
    // The ends are 15/120 and 1/120. The alphas between them are checked only for differing from
    // their neighbours.
    EXPECT_NEAR(alphas.back(), 1.0f / 120, 1e-6);
    // The first quad spans the letterbox viewport exactly: window x 0..800.
    float minX = 1e9f, maxX = -1e9f;
    // The first quad is picked out by its alpha, which gathers both of its triangles.
    for (const FedPrimitive& p : prims)
        if (p.token == GL_POLYGON_TOKEN && std::fabs(p.vertices[0][6] - alphas.front()) < 1e-6f)
            for (const auto& v : p.vertices) minX = std::min(minX, v[0]), maxX = std::max(maxX, v[0]);
    EXPECT_NEAR(minX, 0, 1.5);
    EXPECT_NEAR(maxX, 800, 1.5);
}

TEST_F(EffectsTest, GlowCompositeRestoresBlendAndTexturing) {
    beginOverlay2D();
    // Taken inside the overlay, so that the changes the overlay itself makes do not count against
    // the composite.
    const StateSnapshot before = StateSnapshot::take();
    compositeGlow();
    StateSnapshot::take().expectSame(before, "compositeGlow");
    endOverlay2D();
}

}  // namespace
