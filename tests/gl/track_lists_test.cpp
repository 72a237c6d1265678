// The track's display lists, read back through GL feedback mode.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/config.h"
#include "tests/gl/gl_fixture.h"
#include "tests/sim/scratch_dir.h"
#include "tests/sim/track_meshes.h"
#include "track/track.h"

namespace {

uint32_t glListName() { return glGenLists(1); }

struct FeedbackVertex {
    float x, y, z;
    float colour[4];
    float tex[4];
};
struct FeedbackPolygon {
    std::vector<FeedbackVertex> corners;
};

// Runs a list in feedback mode and returns its polygons in window coordinates.
std::vector<FeedbackPolygon> feedback(GLuint list, bool textured = false) {
    static std::vector<GLfloat> buffer(1 << 20);
    glDisable(GL_LIGHTING);  // an earlier translucent part switched it back on
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), textured ? GL_3D_COLOR_TEXTURE : GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glCallList(list);
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<FeedbackPolygon> polygons;
    const int stride = textured ? 11 : 7;
    for (GLint i = 0; i < used;) {
        const GLint token = static_cast<GLint>(buffer[static_cast<size_t>(i++)]);
        if (token != GL_POLYGON_TOKEN) {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
        const int n = static_cast<int>(buffer[static_cast<size_t>(i++)]);
        FeedbackPolygon p;
        for (int c = 0; c < n; ++c, i += stride) {
            const GLfloat* f = &buffer[static_cast<size_t>(i)];
            FeedbackVertex v{f[0], f[1], f[2], {f[3], f[4], f[5], f[6]}, {0, 0, 0, 0}};
            if (textured)
                for (int k = 0; k < 4; ++k) v.tex[k] = f[7 + k];
            p.corners.push_back(v);
        }
        polygons.push_back(p);
    }
    return polygons;
}

struct Colour {
    float r, g, b, a;
};
bool sameColour(const FeedbackVertex& v, const Colour& c) {
    const float tolerance = 1.0f / 512;
    return std::fabs(v.colour[0] - c.r) < tolerance && std::fabs(v.colour[1] - c.g) < tolerance &&
           std::fabs(v.colour[2] - c.b) < tolerance && std::fabs(v.colour[3] - c.a) < tolerance;
}

class TrackListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGameWindow();
        trackfixture::writeTrackData();
        std::swap(gameModels_, modelTable);  // the game's models wait aside
        initTrackTables(glListName);
        resetTrack();
        buildTrackNodes();
        // Raw colours: no lighting at the call (the translucent parts switch it
        // off themselves before they draw), no culling, no fog. The game
        // window's state comes back after the test.
        savedEnvironmentOption = configVars.option[kOptionEnvironmentMap];
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glDisable(GL_FOG);
        glDepthMask(GL_TRUE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
    }
    void TearDown() override {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
        configVars.option[kOptionEnvironmentMap] = savedEnvironmentOption;
        freeAllModels();
        std::swap(gameModels_, modelTable);
    }
    ModelTable gameModels_;

    // The track seen from above: x stays, z goes up the screen, halved.
    void lookDown() {
        glLoadIdentity();
        glScalef(0.5f, 0.5f, 0.5f);
        glRotatef(90, 1, 0, 0);
    }
    void windowOfTopView(const Vec3f& p, float& x, float& y) const {
        x = static_cast<float>(viewport[0] + (0.5 * p.x + 1) / 2 * viewport[2]);
        y = static_cast<float>(viewport[1] + (-0.5 * p.z + 1) / 2 * viewport[3]);
    }
    bool hasVertexAt(const std::vector<FeedbackVertex>& vs, const Vec3f& p) const {
        float x, y;
        windowOfTopView(p, x, y);
        for (const FeedbackVertex& v : vs)
            if (std::fabs(v.x - x) < 0.02f && std::fabs(v.y - y) < 0.02f) return true;
        return false;
    }
    // Every corner the node steps of segment s should give, for some mesh points.
    std::vector<Vec3f> bentCorners(int s, const std::vector<Vec3f>& mesh) const {
        std::vector<Vec3f> out;
        for (int n = 16 * s; n < 16 * s + 16; ++n)
            for (const Vec3f& m : mesh) out.push_back(bendPoint(n, m));
        return out;
    }

    ScratchDir dir;
    int8_t savedEnvironmentOption = 0;
    GLint viewport[4] = {};
    const std::vector<Vec3f> roadCorners{{-50, 0, 0}, {50, 0, 0}, {50, 0, -10}, {-50, 0, -10}};
    const std::vector<Vec3f> glassCorners{{-20, 30, 0}, {20, 30, 0}, {0, 30, -10}};
    const Colour road{0.4f, 0.6f, 0.8f, 1.0f};
    const Colour halfRoad{0.2f, 0.3f, 0.4f, 1.0f};
    const Colour glass{0.9f, 0.1f, 0.1f, 0.5f};
};

TEST_F(TrackListsTest, SolidListOpaqueFirstThenTranslucentWireListHalfColourOpaqueOnly) {
    buildTrackLists();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    lookDown();
    for (int s : {0, 13, 31}) {
        SCOPED_TRACE(s);
        const std::vector<FeedbackPolygon> solid = feedback(static_cast<GLuint>(trackSegments[s].solidList));
        std::vector<FeedbackVertex> opaque, translucent;
        bool seenTranslucent = false;
        for (const FeedbackPolygon& p : solid)
            for (const FeedbackVertex& v : p.corners) {
                if (sameColour(v, road)) {
                    EXPECT_FALSE(seenTranslucent) << "an opaque part after a translucent one";
                    opaque.push_back(v);
                } else if (sameColour(v, glass)) {
                    seenTranslucent = true;
                    translucent.push_back(v);
                } else {
                    ADD_FAILURE() << "colour " << v.colour[0] << " " << v.colour[1] << " " << v.colour[2] << " "
                                  << v.colour[3];
                }
            }
        // Quads may come back split in two; either way 16 steps of one quad and one triangle.
        EXPECT_TRUE(opaque.size() == 16 * 4 || opaque.size() == 16 * 6) << opaque.size();
        EXPECT_EQ(translucent.size(), 16u * 3);
        for (const Vec3f& p : bentCorners(s, roadCorners)) EXPECT_TRUE(hasVertexAt(opaque, p));
        for (const Vec3f& p : bentCorners(s, glassCorners)) EXPECT_TRUE(hasVertexAt(translucent, p));

        const std::vector<FeedbackPolygon> wire = feedback(static_cast<GLuint>(trackSegments[s].wireList));
        std::vector<FeedbackVertex> wireVertices;
        for (const FeedbackPolygon& p : wire)
            for (const FeedbackVertex& v : p.corners) {
                EXPECT_TRUE(sameColour(v, halfRoad));
                wireVertices.push_back(v);
            }
        EXPECT_EQ(wireVertices.size(), opaque.size());
        for (const Vec3f& p : bentCorners(s, roadCorners)) EXPECT_TRUE(hasVertexAt(wireVertices, p));
    }

    // The last node step of the last segment reaches node 0's frame.
    const TrackNode& first = trackNodes[0];
    const Vec3f joined{first.position.x + first.side.x, first.position.y + first.side.y, first.position.z + first.side.z};
    std::vector<FeedbackVertex> last;
    for (const FeedbackPolygon& p : feedback(static_cast<GLuint>(trackSegments[31].solidList)))
        last.insert(last.end(), p.corners.begin(), p.corners.end());
    EXPECT_TRUE(hasVertexAt(last, joined));
}

TEST_F(TrackListsTest, ListsRestoreLightingDepthWritesAndTexturing) {
    buildTrackLists();
    glEnable(GL_LIGHTING);
    glCallList(static_cast<GLuint>(trackSegments[2].solidList));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLfloat shininess = 0;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_FLOAT_EQ(shininess, 32.0f);  // the last material's (Ns 256 of 1024 x 128)
    glDisable(GL_LIGHTING);
}

TEST_F(TrackListsTest, TexturedStyleMaterialsCarryTheirTextureCoordinates) {
    // One textured road material with texture coordinates on its corners.
    ScratchDir::write("data/tracks/tex.mtl", "newmtl road\nKd 1 1 1\nd 1\nNs 0\n");
    for (const char* suffix : {".obj", "clip.obj", "clip_temp.obj"})
        ScratchDir::write(std::string("data/tracks/tex") + suffix,
                          "mtllib tex.mtl\no road\nv -50 0 0\nv 50 0 0\nv 50 10 0\n"
                          "vt 0 0\nvt 1 0\nvt 1 0.5\nvn 0 0 1\nusemtl road\nf 1/1/1 2/2/1 3/3/1\n");
    for (int n = 0; n < 16; ++n) trackNodes[n].styleName.assign("data\\tracks\\tex");
    resolveSegmentStyles();
    Model& mesh = modelTable.models[static_cast<size_t>(segmentStyles[0].meshModel)];
    ASSERT_EQ(mesh.texCoords.size(), 3u);
    mesh.materials[0].hasTexture = 1;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    mesh.materials[0].texture = texture;
    buildTrackLists();
    lookDown();
    const std::vector<FeedbackPolygon> polygons = feedback(static_cast<GLuint>(trackSegments[0].solidList), true);
    ASSERT_EQ(polygons.size(), 16u);
    // The loader turns the file's v upside down: (0, 0), (1, 0), (1, -0.5).
    const FeedbackPolygon& p = polygons[0];
    ASSERT_EQ(p.corners.size(), 3u);
    EXPECT_FLOAT_EQ(p.corners[0].tex[0], 0.0f);
    EXPECT_FLOAT_EQ(p.corners[1].tex[0], 1.0f);
    EXPECT_FLOAT_EQ(p.corners[2].tex[0], 1.0f);
    EXPECT_FLOAT_EQ(p.corners[2].tex[1], -0.5f);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glDeleteTextures(1, &texture);
}

// Every list of the track as feedback mode gives it back, in one row of floats.
std::vector<float> allListContents() {
    std::vector<float> out;
    for (int s = 0; s < segmentCount; ++s)
        for (int32_t list : {trackSegments[s].solidList, trackSegments[s].wireList}) {
            out.push_back(-1000.0f - static_cast<float>(list));  // where one list ends and the next begins
            for (const FeedbackPolygon& p : feedback(static_cast<GLuint>(list)))
                for (const FeedbackVertex& v : p.corners)
                    out.insert(out.end(), {v.x, v.y, v.z, v.colour[0], v.colour[1], v.colour[2], v.colour[3]});
        }
    return out;
}

bool contains(const std::vector<int>& values, int v) {
    return std::find(values.begin(), values.end(), v) != values.end();
}

// A moved control point reshapes the curve of its own segment and of both
// neighbours; the segment before those bends its last step to a moved node.
// The lists compiled again after it hold what a full rebuild would, and a
// segment across the loop is left alone.
TEST_F(TrackListsTest, RefreshAfterAMovedPointEqualsAFullRebuild) {
    lookDown();
    const struct {
        int point;
        float dx, dz;
    } moves[] = {{0, 0.05f, 0.0f}, {7, -0.02f, 0.03f}, {31, 0.0f, -0.1f}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.point);
        resetTrack();
        buildTrackNodes();
        buildTrackLists();
        trackSegments[m.point].position.x += m.dx;
        trackSegments[m.point].position.z += m.dz;
        buildTrackNodes();
        const std::vector<int> changed = refreshTrackLists();
        for (int k = -2; k <= 1; ++k) EXPECT_TRUE(contains(changed, (m.point + k + 32) % 32)) << k;
        const int across = (m.point + 16) % 32;
        EXPECT_FALSE(contains(changed, across));
        const std::vector<float> refreshed = allListContents();
        buildTrackLists();
        EXPECT_TRUE(allListContents() == refreshed);

        // Proof the far list is not compiled again: it keeps what was put in it.
        glNewList(static_cast<GLuint>(trackSegments[across].solidList), GL_COMPILE);
        glEndList();
        trackSegments[m.point].position.x -= m.dx;
        trackSegments[m.point].position.z -= m.dz;
        buildTrackNodes();
        refreshTrackLists();
        EXPECT_TRUE(feedback(static_cast<GLuint>(trackSegments[across].solidList)).empty());
        EXPECT_FALSE(feedback(static_cast<GLuint>(trackSegments[m.point].solidList)).empty());
        EXPECT_TRUE(refreshTrackLists().empty());  // nothing moved since
    }
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A segment's lists bend its own sixteen node steps, each between a node and
// the next, so a node's frame belongs to its segment and the one before; its
// style to its own segment alone.
TEST_F(TrackListsTest, RefreshCompilesTheSegmentsThatUseAChangedNode) {
    addSegmentStyle("data\\tracks\\seg2");
    ASSERT_EQ(static_cast<int>(segmentStyles.size()), 2);
    enum What { Style, Up, Position, Side };
    const struct {
        What what;
        int node;
        std::vector<int> segments;
    } cases[] = {
        {Style, 16 * 5 + 7, {5}}, {Style, 16 * 9, {9}},     {Up, 16 * 9, {8, 9}},
        {Position, 16 * 9 + 15, {9}}, {Side, 0, {0, 31}}, {Up, 511, {31}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        buildTrackNodes();
        buildTrackLists();
        TrackNode& node = trackNodes[c.node];
        switch (c.what) {
        case Style: node.styleIndex = 1; break;
        case Up: node.up.y += 0.01f; break;
        case Position: node.position.x += 0.01f; break;
        case Side: node.side.z -= 0.01f; break;
        }
        EXPECT_EQ(refreshTrackLists(), c.segments);
        node.styleIndex = 0;
    }
}

class ObjectListTest : public TrackListsTest {
protected:
    std::vector<FeedbackVertex> objectVertices(const char* path) {
        const int model = loadModel(path);
        const GLuint list = glGenLists(1);
        modelTable.models[static_cast<size_t>(model)].displayList = static_cast<int32_t>(list);
        buildObjectList(model, list);
        glLoadIdentity();
        glScalef(0.4f, 0.4f, 0.4f);
        std::vector<FeedbackVertex> out;
        for (const FeedbackPolygon& p : feedback(list))
            out.insert(out.end(), p.corners.begin(), p.corners.end());
        return out;
    }
    // Window y of a model height (the object is drawn front on, scaled by 0.4).
    float windowY(float height) const { return static_cast<float>(viewport[1] + (0.4 * height + 1) / 2 * viewport[3]); }
};

TEST_F(ObjectListTest, HeightShadingFromATenthOfDiffuse) {
    const std::vector<FeedbackVertex> vs = objectVertices("data\\props\\tree.obj");
    ASSERT_FALSE(vs.empty());
    const Colour barkLow{0.1f, 0.05f, 0.02f, 1}, barkHigh{1, 0.5f, 0.2f, 1};
    const Colour leafLow{0, 0.1f, 0, 1}, leafHigh{0, 1, 0, 1};
    int bark = 0, leaf = 0;
    for (const FeedbackVertex& v : vs) {
        const bool low = std::fabs(v.y - windowY(0)) < 0.05f;
        const bool high = std::fabs(v.y - windowY(2)) < 0.05f;
        ASSERT_TRUE(low || high) << v.y;
        if (sameColour(v, low ? barkLow : barkHigh)) ++bark;
        else if (sameColour(v, low ? leafLow : leafHigh)) ++leaf;
        else ADD_FAILURE() << "colour " << v.colour[0] << " " << v.colour[1] << " " << v.colour[2];
    }
    EXPECT_TRUE(bark == 4 || bark == 6) << bark;
    EXPECT_EQ(leaf, 3);
}

TEST_F(ObjectListTest, EnvironmentOptionGivesMaterialZeroFlatColourAndSphereMap) {
    configVars.option[kOptionEnvironmentMap] = 1;
    const std::vector<FeedbackVertex> vs = objectVertices("data\\props\\tree.obj");
    const Colour bark{1, 0.5f, 0.2f, 1}, leafLow{0, 0.1f, 0, 1}, leafHigh{0, 1, 0, 1};
    int flat = 0, shaded = 0;
    for (const FeedbackVertex& v : vs) {
        const bool low = std::fabs(v.y - windowY(0)) < 0.05f;
        if (sameColour(v, bark)) ++flat;
        else if (sameColour(v, low ? leafLow : leafHigh)) ++shaded;
        else ADD_FAILURE() << "colour " << v.colour[0] << " " << v.colour[1] << " " << v.colour[2];
    }
    EXPECT_TRUE(flat == 4 || flat == 6) << flat;
    EXPECT_EQ(shaded, 3);
    // Texturing and generation are switched back off inside the list.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
    GLint mode = 0;
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &mode);
    EXPECT_EQ(mode, GL_SPHERE_MAP);
}

TEST_F(ObjectListTest, OneHeightModelGetsItsFullColour) {
    ScratchDir::write("data/props/flat.mtl", "newmtl m\nKd 0.5 0.25 1\nd 1\nNs 0\n");
    ScratchDir::write("data/props/flat.obj",
                      "mtllib flat.mtl\no flat\nv 0 0 1\nv 1 0 1\nv 1 1 1\nvn 0 0 1\nusemtl m\nf 1//1 2//1 3//1\n");
    const int model = loadModel("data\\props\\flat.obj");
    const GLuint list = glGenLists(1);
    buildObjectList(model, list);
    glLoadIdentity();
    glScalef(0.4f, 0.4f, 0.4f);
    glRotatef(90, 1, 0, 0);  // the model lies flat; look at it from above
    const std::vector<FeedbackPolygon> polygons = feedback(list);
    ASSERT_EQ(polygons.size(), 1u);
    for (const FeedbackVertex& v : polygons[0].corners) EXPECT_TRUE(sameColour(v, Colour{0.5f, 0.25f, 1, 1}));
}

}  // namespace
