#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "model/model.h"
#include "tests/gl/gl_fixture.h"
#include "tests/gl/model_gl_helpers.h"
#include "tests/sim/scratch_dir.h"

namespace {

using modeltest::recordPolygons;

// Mesa's feedback mode loses the second primitive of a compiled list, so the
// order inside lists is read from pixels instead: the faces form a staircase,
// face j of the expected drawing order covering x >= 20 j, and each face has a
// colour of its own (lit grey levels for the untextured material, texels for
// the textured one). Column j then shows face j only when it was drawn after
// every face before it.
const char* const kObj =
    "mtllib two.mtl\n"
    // vertices 1-3: A triangle 1; 4-6: A triangle 2; 7-10: A quad;
    // 11-13: B triangle; 14-17: B quad 1; 18-21: B quad 2. File point (x, 0, y).
    "v 0 0 0\nv 400 0 0\nv 0 0 200\n"
    "v 20 0 0\nv 400 0 0\nv 20 0 200\n"
    "v 40 0 0\nv 400 0 0\nv 400 0 100\nv 40 0 100\n"
    "v 60 0 0\nv 400 0 0\nv 60 0 200\n"
    "v 80 0 0\nv 400 0 0\nv 400 0 100\nv 80 0 100\n"
    "v 100 0 0\nv 400 0 0\nv 400 0 100\nv 100 0 100\n"
    "vt 0.125 0.5\nvt 0.375 0.5\nvt 0.625 0.5\n"
    // normals (after Z-up to Y-up) face the viewer by 1, 0.6 and 0.3
    "vn 0 -1 0\nvn 0.8 -0.6 0\nvn 0.954 -0.3 0\n"
    "o first\n"
    "usemtl skin\n"
    "f 14/2/1 15/2/1 16/2/1 17/2/1\n"  // B quad 1
    "usemtl paint\n"
    "f 7//3 8//3 9//3 10//3\n"          // A quad
    "f 1//1 2//1 3//1\n"                // A triangle 1
    "o second\n"
    "f 4//2 5//2 6//2\n"                // A triangle 2 (material carried over)
    "usemtl skin\n"
    "f 11/1/1 12/1/1 13/1/1\n"          // B triangle
    "f 18/3/1 19/3/1 20/3/1 21/3/1\n"   // B quad 2
    "f 1 2\n"                           // two corners: in no batch
    "f 1/9/9 2/9/9 99/9/9\n";           // bad vertex: not drawn
const char* const kMtl =
    "newmtl paint\nKd 1 1 1\nNs 512\n"
    "newmtl skin\nKd 1 1 1\nNs 256\nmap_Kd skin.png\n";

struct Rgb {
    int r, g, b;
};

// Red, green, blue and yellow columns, 16 texels each.
void writeSkin() {
    std::vector<unsigned char> pixels;
    const unsigned char columns[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) pixels.insert(pixels.end(), columns[x / 16], columns[x / 16] + 3);
    modeltest::writePng("skin.png", 64, 64, 2, pixels);
}

Rgb pixel(int x, int y) {
    unsigned char p[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

class ModelLists : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGameWindow();
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        modeltest::plainFrame();
        // The game's models (other fixtures' race scene) wait aside.
        std::swap(gameModels_, modelTable);
        ScratchDir::write("two.obj", kObj);
        ScratchDir::write("two.mtl", kMtl);
        writeSkin();
        model = loadModel("two.obj");
    }
    void TearDown() override {
        glPopAttrib();
        freeAllModels();
        std::swap(gameModels_, modelTable);
    }
    ModelTable gameModels_;
    void light() {
        const GLfloat direction[] = {0, 0, 1, 0}, white[] = {1, 1, 1, 1}, black[] = {0, 0, 0, 1};
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0, GL_AMBIENT, black);
        glLightfv(GL_LIGHT0, GL_SPECULAR, black);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
    }
    ScratchDir dir;
    int model = 0;
};

TEST_F(ModelLists, MaterialsThenTrianglesThenQuadsInObjectAndFaceOrder) {
    const Material& skin = modelTable.models[model].materials[1];
    ASSERT_EQ(skin.hasTexture, 1);
    GLuint list = glGenLists(1);
    buildModelList(model, list);
    light();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glCallList(list);
    // Expected order: A triangle 1, A triangle 2, A quad, B triangle, B quad 1, B quad 2.
    const Rgb expected[6] = {{255, 255, 255}, {153, 153, 153}, {77, 77, 77},
                             {255, 0, 0},     {0, 255, 0},     {0, 0, 255}};
    for (int j = 0; j < 6; ++j) {
        Rgb got = pixel(20 * j + 10, 10);
        EXPECT_NEAR(got.r, expected[j].r, 2) << "column " << j;
        EXPECT_NEAR(got.g, expected[j].g, 2) << "column " << j;
        EXPECT_NEAR(got.b, expected[j].b, 2) << "column " << j;
    }
    // The list leaves texturing off, B's texture bound, B's colour and shininess current.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint boundTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    EXPECT_EQ(static_cast<GLuint>(boundTexture), skin.texture);
    GLfloat shininess = 0;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_FLOAT_EQ(shininess, 32.0f);
}

TEST_F(ModelLists, HalfBrightHalvesEveryMaterialColour) {
    ScratchDir::write("one.obj", "mtllib one.mtl\nv 0 0 0\nv 10 0 0\nv 0 0 10\no a\nf 1 2 3\n");
    ScratchDir::write("one.mtl", "newmtl m\nKd 1 0.5 0.2\n");
    int one = loadModel("one.obj");
    GLuint list = glGenLists(1);
    for (int half = 0; half < 2; ++half) {
        if (half) buildModelListHalfBright(one, list);
        else buildModelList(one, list);
        glColor3f(0, 0, 0);
        glCallList(list);
        GLfloat colour[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, colour);
        const float scale = half ? 0.5f : 1.0f;
        EXPECT_FLOAT_EQ(colour[0], 1.0f * scale);
        EXPECT_FLOAT_EQ(colour[1], 0.5f * scale);
        EXPECT_FLOAT_EQ(colour[2], 0.2f * scale);
    }
}

TEST_F(ModelLists, ModelWithoutMaterialsCompilesAnEmptyList) {
    ScratchDir::write("bare.obj", "v 0 0 0\nv 10 0 0\nv 0 0 10\no a\nf 1 2 3\n");
    int bare = loadModel("bare.obj");
    GLuint list = glGenLists(1);
    buildModelList(bare, list);
    EXPECT_TRUE(recordPolygons([&] { glCallList(list); }).empty());
    EXPECT_EQ(recordPolygons([&] { drawModelPlain(bare); }).size(), 1u);
}

TEST_F(ModelLists, PlainDrawingIgnoresMaterialsAndSkipsBadFaces) {
    // Immediate mode, so feedback sees every primitive: triangles first (two
    // A triangles and the B triangle in object order), then the three quads.
    auto polygons = recordPolygons([&] { drawModelPlain(model); });
    std::vector<float> firstX;
    for (size_t i = 0; i < polygons.size(); ++i) {
        float minX = 1e9f;
        for (auto& v : polygons[i].vertices) minX = std::fmin(minX, v.x);
        if (firstX.empty() || std::fabs(firstX.back() - minX) > 0.5f) firstX.push_back(minX);
    }
    // Quads arrive as two triangles each; consecutive pieces of one face share their left edge.
    ASSERT_EQ(firstX.size(), 6u);
    const float expected[6] = {0, 20, 60, 80, 40, 100};  // A tri 1, A tri 2, B tri, B quad 1, A quad, B quad 2
    for (int j = 0; j < 6; ++j) EXPECT_NEAR(firstX[j], expected[j], 0.01f) << j;
    for (auto& p : polygons)
        for (auto& v : p.vertices) EXPECT_FLOAT_EQ(v.r, 1.0f);  // caller's colour untouched
}

TEST_F(ModelLists, BadIndicesAreToleratedEverywhere) {
    // Out-of-range normal and texture coordinate indices on a textured material.
    ScratchDir::write("bad.obj", "mtllib two.mtl\nv 0 0 0\nv 10 0 0\nv 0 0 10\no a\nusemtl skin\n"
                                 "f 1/7/7 2/-5/-5 3\nf -1 2 3\nf 0 1 2 3 4\n");
    int bad = loadModel("bad.obj");
    GLuint list = glGenLists(1);
    buildModelList(bad, list);
    EXPECT_EQ(recordPolygons([&] { glCallList(list); }).size(), 1u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    buildModelList(99, list);  // no such model: nothing compiled, nothing broken
    drawModelPlain(-1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
