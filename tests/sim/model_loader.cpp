/*
 * Writes small OBJ and MTL files into a scratch folder, loads them through loadModel and checks
 * the resulting tables, indices and report text exactly. The fixture empties the shared modelTable
 * and the fake report before each test, because loads append to the table and a test compares the
 * whole report as one string. Further tests call the pieces beneath the loader directly:
 * splitText, directoryOf, TextReader and ItemScanner. TextReader serves as the reference there,
 * and the scanner must hand out the same items at each block size tried. Tests outside the fixture
 * make their own scratch folder, and free the models themselves if they load one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/paths.h"
#include "app/platform_fake.h"
#include "app/textio.h"
#include "model/itemscan.h"
#include "model/model.h"
#include "tests/sim/scratch_dir.h"

namespace {

// The table of models is global, so it is emptied on both sides of a test: before, so that indices
// start at 0, and after, so that nothing is left for tests that do not use this fixture.
class ModelLoader : public ::testing::Test {
protected:
    void SetUp() override {
        // Indices such as the 0 expected from a first loadModel hold only because the table is
        // empty here.
        freeAllModels();
        fakeReportText().clear();
    }
    void TearDown() override { freeAllModels(); }

    // Writes model.obj with the given text and loads it.
    const Model& load(const std::string& obj, const std::string& path = "model.obj") {
        // The same string names the file on disk and the model to load. Game paths separate
        // folders with backslashes, so this helper suits plain file names; a test with folders
        // writes and loads in two steps.
        ScratchDir::write(path, obj);
        int m = loadModel(path);
        // The reference points into the shared table, which a further load appends to. Finish with
        // one model before loading the next, as the tests here do, or keep the index instead.
        return modelTable.models[static_cast<size_t>(m)];
    }
    // Relative names passed to write, mkdir, fopen and loadModel must all meet in this folder, so
    // it has to live as long as the test.
    ScratchDir dir;
};

// One face line and what it should give. The three lists run in parallel, one entry per corner,
// and -1 stands for a part that is absent, empty or zero.
struct FaceCase {
    const char* line;
    int corners;
    std::vector<int> vertex, texCoord, normal;
};

TEST_F(ModelLoader, FaceFormsGiveZeroBasedIndices) {
    // One is subtracted before rounding, which shows in the row with halves: 1.5 becomes 0.5 and
    // rounds to 0, while 2.5 becomes 1.5 and rounds to 2. A part that reads as 0 therefore ends as
    // -1, the same as a missing one. Results past the int range stop at 2147483647: 2147483648 - 1
    // just fits, 2147483649 - 1 is held there.
    const FaceCase cases[] = {
        {"f 1/2/3 4/5/6 7/8/9", 3, {0, 3, 6}, {1, 4, 7}, {2, 5, 8}},
        {"f 1//3 2//4 3//5", 3, {0, 1, 2}, {-1, -1, -1}, {2, 3, 4}},
        {"f 1/2 3/4 5/6", 3, {0, 2, 4}, {1, 3, 5}, {-1, -1, -1}},
        {"f 1 2 3 4", 4, {0, 1, 2, 3}, {-1, -1, -1, -1}, {-1, -1, -1, -1}},
        {"f 1 2 3 ", 4, {0, 1, 2, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}},  // trailing space: empty corner
        {"f 1.5 2.5 3", 3, {0, 2, 2}, {-1, -1, -1}, {-1, -1, -1}},         // rounded, ties to even
        {"f -1 -2 -3", 3, {-2, -3, -4}, {-1, -1, -1}, {-1, -1, -1}},        // relative indices not resolved
        {"f 1 2", 2, {0, 1}, {-1, -1}, {-1, -1}},
        {"f", 0, {}, {}, {}},
        {"f ", 1, {-1}, {-1}, {-1}},                                          // one empty corner
        {"f 1/2/ 3/ 4//", 3, {0, 2, 3}, {1, -1, -1}, {-1, -1, -1}},           // empty last parts
        {"f 1/2/3/4 5/6/7/8 9", 3, {0, 4, 8}, {1, 5, -1}, {2, 6, -1}},        // a fourth part is ignored
        {"f 1/2/3\t 4\t/5 6", 3, {0, 3, 5}, {1, 4, -1}, {2, -1, -1}},      // a tab stays in its part
        {"f 123456789 1234567890 +7 -0", 4, {123456788, 1234567889, 6, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}},
        {"f 9999999999 2147483648 2147483649", 3, {2147483647, 2147483647, 2147483647}, {-1, -1, -1}, {-1, -1, -1}},
        {"f 007/0/1e1 x/2 /3", 3, {6, -1, -1}, {-1, 1, 2}, {9, -1, -1}},    // zeros, exponents, no digits
    };
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(c.line);
        // The "o a" line is needed because a face ahead of any object is dropped. Each round
        // overwrites model.obj and adds another model to the table.
        const Model& m = load(std::string("o a\n") + c.line + "\n");
        ASSERT_EQ(m.objects.size(), 1u);
        ASSERT_EQ(m.objects[0].faceCount(), 1);
        const Face& f = m.objects[0].faces[0];
        // Must stop the test on a mismatch, since the loop below indexes the expected lists by
        // corner.
        ASSERT_EQ(f.cornerCount, c.corners);
        for (int k = 0; k < c.corners; ++k) {
            EXPECT_EQ(f.vertexIndex[k], c.vertex[k]) << k;
            EXPECT_EQ(f.texCoordIndex[k], c.texCoord[k]) << k;
            EXPECT_EQ(f.normalIndex[k], c.normal[k]) << k;
        }
    }
}

// A face holds at most four corners here. The first piece takes corners 0 to 3; each later one
// takes the first corner, the last one used and up to two new ones. Seven corners give 0 1 2 3,
// then 0 3 4 5, then 0 5 6.
TEST_F(ModelLoader, LongFacesBecomeAFanAroundTheFirstCorner) {
    const Model& m = load("o a\nf 1 2 3 4 5\nf 1 2 3 4 5 6\nf 1/1 2/2 3/3 4/4 5/5 6/6 7/7\n");
    const auto& faces = m.objects[0].faces;
    // Five corners make two faces, six make two and seven make three, so the seven-corner line
    // owns faces 4 to 6.
    ASSERT_EQ(faces.size(), 2u + 2u + 3u);
    auto vertices = [](const Face& f) {
        // Copies just the corners in use, so whatever a triangle's fourth slot holds does not
        // enter the comparison.
        std::vector<int> v(f.vertexIndex, f.vertexIndex + f.cornerCount);
        return v;
    };
    EXPECT_EQ(vertices(faces[0]), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(vertices(faces[1]), (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(vertices(faces[2]), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(vertices(faces[3]), (std::vector<int>{0, 3, 4, 5}));
    EXPECT_EQ(vertices(faces[6]), (std::vector<int>{0, 5, 6}));
    EXPECT_EQ(faces[6].texCoordIndex[0], 0);  // the shared corner keeps its parts
    // Corner 2 of the last piece is the line's seventh corner, 7/7, hence index 6.
    EXPECT_EQ(faces[6].texCoordIndex[2], 6);
}

// The file's third number becomes y and its second, negated, becomes z: "v 1 2 3" is stored as (1,
// 3, -2). Normals turn the same way, and a texture coordinate has its v negated.
TEST_F(ModelLoader, PointsTurnFromZUpToYUp) {
    const Model& m = load(
        "v 1 2 3\n"
        "v  1 2 3\n"          // two spaces: empty piece 1
        "v\t4 5 6\n"          // a tab does not split
        "vn 0 1 0\n"
        "vt 0.25 0.75 0.5\n"
        "# note, v 7 8 9\n"   // the text after a comma is a line of its own
        "v 1e1 -2.5e-1 x\n"
        "v 4\n");             // missing pieces read as 0
    ASSERT_EQ(m.vertices.size(), 5u);
    ASSERT_EQ(m.normals.size(), 1u);
    ASSERT_EQ(m.texCoords.size(), 1u);
    // With two spaces the empty piece takes the place of x, so "v  1 2 3" reads as 0, 1, 2 and
    // turns into (0, 2, -1). The line with a tab gives no row, as its first piece is "v\t4" and
    // not "v".
    const float expected[5][3] = {{1, 3, -2}, {0, 2, -1}, {7, 9, -8}, {10, 0, 0.25f}, {4, 0, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(m.vertices[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(m.vertices[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(m.vertices[i].z, expected[i][2]) << i;
    }
    EXPECT_EQ(m.normals[0].y, 0.0f);
    EXPECT_EQ(m.normals[0].z, -1.0f);
    // The third number of a vt line, 0.5 here, is not used.
    EXPECT_EQ(m.texCoords[0].u, 0.25f);
    EXPECT_EQ(m.texCoords[0].v, -0.75f);
}

// Coordinates as the loader writes them are the nearest single to the
// nearest double of their decimal text; glibc's strtod gives that double
// independently of the loader. Plain decimals of every length around the
// double's exact range, and forms a plain reading must not take (signs,
// exponents, lone points, trailing text).
TEST_F(ModelLoader, CoordinatesReadAsTheNearestSingleOfTheirText) {
    std::vector<std::string> texts = {"0", "-0", "0.0000", "-0.0000", "5.", "-5.", ".5", "-.5", "+1.25", "1e3",
                                      "-2.5E-1", "1.5x", ".", "-", "", "0.1", "0.3", "123456789012345",
                                      "1234567890123456", "0.000000000000001", "9007199254740993",
                                      "3.4028235e38", "1.17549435e-38", "1.4e-45", "-16777217", "0.10000000149011612"};
    // The fixed seed gives the same 6000 texts on each run, so a failure can be repeated.
    std::mt19937 random(20260212u);
    for (int i = 0; i < 6000; ++i) {
        std::string text = random() % 2 ? "-" : "";
        // Up to 10 digits before the point and 12 after it make up to 22 digits, well past the 15
        // or so a double is sure to hold.
        const int whole = static_cast<int>(random() % 11), fraction = static_cast<int>(random() % 13);
        for (int k = 0; k < whole; ++k) text += static_cast<char>('0' + random() % 10);
        // With no fraction, one text in four still gets a bare trailing point, such as "52.".
        if (fraction > 0 || random() % 4 == 0) text += '.';
        for (int k = 0; k < fraction; ++k) text += static_cast<char>('0' + random() % 10);
        // Keeps at least one digit in each random text; the forms without digits are in the fixed
        // list above.
        if (whole + fraction == 0) text += '7';
        texts.push_back(text);
    }
    while (texts.size() % 3) texts.push_back("1");
    std::string obj;
    // Three texts fill one point, which is why the list is padded to a multiple of three. Text i
    // lands in x, i + 1 negated in z and i + 2 in y.
    for (size_t i = 0; i < texts.size(); i += 3) obj += "v " + texts[i] + " " + texts[i + 1] + " " + texts[i + 2] + "\n";
    const Model& m = load(obj);
    ASSERT_EQ(m.vertices.size(), texts.size() / 3);
    // Goes through double on purpose. strtof rounds once, straight to single, and can differ in
    // the last bit from the two roundings expected here.
    auto expected = [](const std::string& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); };
    for (size_t i = 0; i < texts.size(); i += 3) {
        const Vec3f& v = m.vertices[i / 3];
        EXPECT_EQ(v.x, expected(texts[i])) << texts[i];
        EXPECT_EQ(v.z, -expected(texts[i + 1])) << texts[i + 1];
        EXPECT_EQ(v.y, expected(texts[i + 2])) << texts[i + 2];
        // EXPECT_EQ takes -0 and 0 as equal, so the sign of a zero needs a check of its own.
        EXPECT_EQ(std::signbit(v.x), std::signbit(expected(texts[i]))) << texts[i];
    }
    // Texture coordinates and normals take the same reading.
    const Model& n = load("vt 0.1 -0 9\nvn 1e-1 -0.7 0.30000001192092896\n", "n.obj");
    EXPECT_EQ(n.texCoords[0].u, 0.1f);
    EXPECT_EQ(n.texCoords[0].v, 0.0f);
    // The text "-0" is negated on its way into v, so it must come out as plus zero.
    EXPECT_FALSE(std::signbit(n.texCoords[0].v));
    EXPECT_EQ(n.normals[0].x, 0.1f);
    EXPECT_EQ(n.normals[0].y, 0.3f);
    EXPECT_EQ(n.normals[0].z, 0.7f);
}

// Covers how usemtl picks a material. A name with no match leaves the current material as it was,
// and that starts at 0. Where two share a name, the later one is taken.
TEST_F(ModelLoader, ObjectsMaterialsAndUsemtl) {
    ScratchDir::write("lib.mtl",
                      "Kd 0.1 0.2 0.3\n"  // before any newmtl: lands in the first material
                      "newmtl red\nKd 1 0 0\nd 0.5\nNs 96\n"
                      "newmtl blue\nNs 2000\n"
                      "newmtl red\nNs -5\n"
                      "newmtl averyveryverylongname\n"
                      "# comment\nillum 2\n");
    const Model& m = load(
        "o early\n"
        "usemtl blue\n"  // before the library: matches nothing
        "f 1 2 3\n"
        "mtllib lib.mtl\n"
        "usemtl blue\n"
        "f 1 2 3\n"
        "o second\n"
        "f 1 2 3\n"  // material carries over the "o"
        "usemtl red\n"
        "f 1 2 3\n"  // the later "red" wins
        "usemtl nosuch\n"
        "f 1 2 3\n"
        "usemtl averyveryverylongname\n"
        "f 1 2 3\n");
    // One material per newmtl, the repeated "red" included; the Kd ahead of them adds none.
    ASSERT_EQ(m.materials.size(), 4u);
    EXPECT_STREQ(m.materials[0].name, "red");
    EXPECT_FLOAT_EQ(m.materials[0].diffuse[0], 1.0f);
    EXPECT_FLOAT_EQ(m.materials[0].opacity, 0.5f);
    // Ns is scaled down and held within 0 to 128: 96 gives 12, 2000 gives 128 and -5 gives 0.
    EXPECT_FLOAT_EQ(m.materials[0].shininess, 12.0f);
    EXPECT_FLOAT_EQ(m.materials[1].shininess, 128.0f);
    EXPECT_FLOAT_EQ(m.materials[2].shininess, 0.0f);
    // The stored name keeps 16 characters of the 21 in the file.
    EXPECT_STREQ(m.materials[3].name, "averyveryverylon");
    // Neither the Kd ahead of the first newmtl nor red's own carries over into blue.
    EXPECT_EQ(m.materials[1].diffuse[0], 0.0f);

    ASSERT_EQ(m.objects.size(), 2u);
    ASSERT_EQ(m.objects[0].faceCount(), 2);
    ASSERT_EQ(m.objects[1].faceCount(), 4);
    // The usemtl above this face came before the library, so the face keeps the starting index 0,
    // which is red once the library is read.
    EXPECT_EQ(m.objects[0].faces[0].material, 0);
    EXPECT_EQ(m.objects[0].faces[1].material, 1);
    EXPECT_EQ(m.objects[1].faces[0].material, 1);
    EXPECT_EQ(m.objects[1].faces[1].material, 2);
    EXPECT_EQ(m.objects[1].faces[2].material, 2);
    // usemtl gives the full 21 characters, which do not equal the stored 16, so the face stays
    // with the second red.
    EXPECT_EQ(m.objects[1].faces[3].material, 2);
}

// Values ahead of the first newmtl wait for it to appear. A library that never names a material
// yields none, whatever values it holds.
TEST_F(ModelLoader, ValuesBeforeTheFirstNewmtlAreKept) {
    ScratchDir::write("lib.mtl", "Kd 0.1 0.2 0.3\nnewmtl first\n");
    const Model& m = load("mtllib lib.mtl\n");
    ASSERT_EQ(m.materials.size(), 1u);
    EXPECT_FLOAT_EQ(m.materials[0].diffuse[2], 0.3f);
    ScratchDir::write("none.mtl", "Kd 1 1 1\n");
    const Model& bare = load("mtllib none.mtl\n", "bare.obj");
    EXPECT_EQ(bare.materials.size(), 0u);
}

TEST_F(ModelLoader, SecondLibraryReplacesTheFirst) {
    ScratchDir::write("a.mtl", "newmtl a1\nnewmtl a2\n");
    ScratchDir::write("b.mtl", "newmtl b1\n");
    const Model& m = load("mtllib a.mtl\nmtllib b.mtl\n");
    ASSERT_EQ(m.materials.size(), 1u);
    EXPECT_STREQ(m.materials[0].name, "b1");
}

// Dropped faces are not saved up for the next object: of the two faces in n.obj just the one after
// "o a" remains.
TEST_F(ModelLoader, FacesBeforeTheFirstObjectAreDropped) {
    const Model& m = load("v 0 0 0\nf 1 1 1\n");
    EXPECT_EQ(m.objects.size(), 0u);
    const Model& n = load("f 1 1 1\no a\nf 1 1 1\n", "n.obj");
    ASSERT_EQ(n.objects.size(), 1u);
    EXPECT_EQ(n.objects[0].faceCount(), 1);
}

TEST_F(ModelLoader, LibraryAndTexturesResolveFromTheModelsFolder) {
    ASSERT_EQ(mkdir("data", 0755), 0);
    ASSERT_EQ(mkdir("data/gear", 0755), 0);
    ScratchDir::write("data/gear/ring.mtl", "newmtl steel\nmap_Kd ring.png\n");
    // A decoy in the working folder: a loader that ignored the model's own folder would find this
    // one and report "wrong".
    ScratchDir::write("ring.mtl", "newmtl wrong\n");
    // The comma operator writes the file first and then yields the path for loadModel. The file is
    // written with forward slashes, the model named with backslashes.
    int m = loadModel((ScratchDir::write("data/gear/ring.obj", "mtllib ring.mtl\n"), "data\\gear\\ring.obj"));
    ASSERT_EQ(modelTable.models[m].materials.size(), 1u);
    EXPECT_STREQ(modelTable.models[m].materials[0].name, "steel");
    EXPECT_EQ(modelTable.models[m].materials[0].hasTexture, 1);

    ScratchDir::write("body.obj", "mtllib ring.mtl\n");
    int b = loadModel("body.obj");
    ASSERT_EQ(modelTable.models[b].materials.size(), 1u);
    EXPECT_STREQ(modelTable.models[b].materials[0].name, "wrong");
    // ring.png is never written, yet nothing is reported: hasTexture says that the name was
    // accepted, not that an image was found.
    EXPECT_EQ(fakeReportText(), "");
}

// A missing model still takes a place in the table, so callers get a valid index with nothing in
// it. A missing library costs the materials alone; the points are still read.
TEST_F(ModelLoader, MissingFilesGiveOneLineAndAnEmptyModel) {
    int m = loadModel("data\\nothing.obj");
    EXPECT_EQ(m, 0);
    EXPECT_EQ(modelTable.models.size(), 1u);
    EXPECT_EQ(modelTable.models[0].objects.size(), 0u);
    EXPECT_EQ(modelTable.models[0].vertices.size(), 0u);
    EXPECT_EQ(fakeReportText(), "data\\nothing.obj: model missing or unreadable; loaded as an empty model\n");

    fakeReportText().clear();
    const Model& n = load("mtllib gone.mtl\nv 1 2 3\n");
    EXPECT_EQ(n.materials.size(), 0u);
    EXPECT_EQ(n.vertices.size(), 1u);
    EXPECT_EQ(fakeReportText(), "gone.mtl: material library missing or unreadable; the model has no materials\n");
}

// A model's library and textures are named from its own folder, never out of it.
TEST_F(ModelLoader, LibrariesAndTexturesStayInTheModelsFolder) {
    // The first texture breaks two rules, a forward slash and "..", and the slash is the one
    // reported. The second uses backslashes correctly but starts at the root.
    ScratchDir::write("up.mtl", "newmtl a\nmap_Kd ../../etc/passwd\nnewmtl b\nmap_Kd \\etc\\x.png\n");
    // The refused first library does not stop the load: the second mtllib still supplies both
    // materials.
    const Model& m = load("mtllib ..\\..\\etc\\x.mtl\nmtllib up.mtl\nv 1 2 3\n");
    ASSERT_EQ(m.materials.size(), 2u);
    EXPECT_EQ(m.materials[0].hasTexture, 0);
    EXPECT_EQ(m.materials[1].hasTexture, 0);
    EXPECT_EQ(fakeReportText(),
              "model.obj: the material library \"..\\..\\etc\\x.mtl\" climbs out with \"..\"; the model has no "
              "materials\n"
              "up.mtl: the texture \"../../etc/passwd\" holds a forward slash (game paths use backslashes); the "
              "material has none\n"
              "up.mtl: the texture \"\\etc\\x.png\" starts at the root; the material has none\n");
}

// A file past 16 MB is refused before a byte of it is read.
TEST_F(ModelLoader, FilesPastTheCapAreRefusedInOneLine) {
    for (const char* name : {"big.obj", "big.mtl"}) {
        FILE* f = std::fopen(name, "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        // One byte over is the smallest size that must be refused; the same file is later cut back
        // to the cap itself.
        ASSERT_EQ(truncate(name, kMostAssetBytes + 1), 0);  // sparse: no disk is used
    }
    const int m = loadModel("big.obj");
    EXPECT_TRUE(modelTable.models[static_cast<size_t>(m)].vertices.empty());
    load("mtllib big.mtl\nv 1 2 3\n");
    EXPECT_EQ(fakeReportText(),
              "big.obj: model larger than 16 MB; loaded as an empty model\n"
              "big.mtl: material library larger than 16 MB; the model has no materials\n");
    // At the cap itself it is read.
    ASSERT_EQ(truncate("big.obj", kMostAssetBytes), 0);
    // Drops the two refusals above, so the empty report below speaks for the file at the cap.
    fakeReportText().clear();
    loadModel("big.obj");
    EXPECT_EQ(fakeReportText(), "");
}

TEST_F(ModelLoader, EmptyFilesGiveAnEmptyModelWithoutALine) {
    // A library that exists but is empty is no failure, unlike a missing one, so it must add no
    // line.
    ScratchDir::write("empty.mtl", "");
    const Model& m = load("");
    EXPECT_EQ(m.vertices.size(), 0u);
    EXPECT_EQ(m.objects.size(), 0u);
    const Model& n = load("mtllib empty.mtl\no a\nv 1 2 3\nf 1 1 1\n", "other.obj");
    EXPECT_EQ(n.materials.size(), 0u);
    ASSERT_EQ(n.objects.size(), 1u);
    EXPECT_EQ(n.objects[0].faces.size(), 1u);
    EXPECT_EQ(fakeReportText(), "");
}

TEST_F(ModelLoader, NumbersTooLargeForASingleReadAsZero) {
    ScratchDir::write("big.mtl", "newmtl a\nKd 1e999 0.5 1\n");
    // 1e999 is beyond even a double, while -1e40 and 4e38 fit a double but not a single. These
    // three make up the model's count below; the library's own 1e999 is counted under its own
    // name.
    const Model& m = load("mtllib big.mtl\nv 1e999 -1e40 3\nvn 0 0 4e38\nv 1 2 3.4e38\n");
    ASSERT_EQ(m.vertices.size(), 2u);
    EXPECT_EQ(m.vertices[0].x, 0.0f);
    EXPECT_EQ(m.vertices[0].y, 3.0f);
    EXPECT_EQ(m.vertices[0].z, 0.0f);
    EXPECT_EQ(m.normals[0].y, 0.0f);
    EXPECT_EQ(m.vertices[1].y, 3.4e38f);  // the largest single still reads
    EXPECT_EQ(m.materials[0].diffuse[0], 0.0f);
    EXPECT_EQ(m.materials[0].diffuse[1], 0.5f);
    // The library's line comes first because it is read in the middle of the model, whose total is
    // known at its end.
    EXPECT_EQ(fakeReportText(), "big.mtl: 1 numbers too large for a single read as 0\n"
                                "model.obj: 3 numbers too large for a single read as 0\n");
}

TEST_F(ModelLoader, EndlessFilesAreNotReadAndGiveEmptyModels) {
    // A device or a FIFO never ends: only regular files are read.
    ASSERT_EQ(mkfifo("pipe.mtl", 0644), 0);
    // Opening a FIFO to read normally waits for a writer, and none ever comes, so a loader that
    // simply opened it would hang this test instead of failing it.
    ASSERT_EQ(mkfifo("pipe.obj", 0644), 0);
    // "\\dev\\zero" reaches the device once its backslashes are turned, and "." is a folder. The
    // report repeats the path as it was given.
    for (const char* path : {"\\dev\\zero", "pipe.obj", "."}) {
        fakeReportText().clear();
        const Model& m = modelTable.models[static_cast<size_t>(loadModel(path))];
        EXPECT_EQ(m.vertices.size(), 0u) << path;
        EXPECT_EQ(m.objects.size(), 0u) << path;
        EXPECT_EQ(fakeReportText(), std::string(path) + ": model not a regular file; loaded as an empty model\n");
    }
    fakeReportText().clear();
    const Model& n = load("mtllib pipe.mtl\nv 1 2 3\n");
    EXPECT_EQ(n.materials.size(), 0u);
    EXPECT_EQ(n.vertices.size(), 1u);
    EXPECT_EQ(fakeReportText(), "pipe.mtl: material library not a regular file; the model has no materials\n");
}

// The comment below is exactly 4096 characters, so the text after it starts a new item, "v 7 8 9",
// which counts as a point although it stands on a comment's line.
TEST_F(ModelLoader, OverlongLinesAreReadInPiecesAndBothPassesAgree) {
    // The reader cuts an item at 4096 characters; the rest is an item of its own.
    std::string comment = "#" + std::string(4095, 'x') + "v 7 8 9\n";
    const Model& m = load(comment + "v 1 2 3\n");
    ASSERT_EQ(m.vertices.size(), 2u);
    EXPECT_EQ(m.vertices[0].x, 7.0f);
    EXPECT_EQ(m.vertices[1].x, 1.0f);
}

// Loading the same name twice gives entries 0 and 1; the table does not look for a model it
// already has.
TEST_F(ModelLoader, NamesAreCutAndRepeatedLoadsAppend) {
    const std::string longName = "abcdefghijklmnopqrstuvwxyz0123456789.obj";
    ScratchDir::write(longName, "v 1 1 1\n");
    EXPECT_EQ(loadModel(longName), 0);
    EXPECT_EQ(loadModel(longName), 1);
    EXPECT_EQ(modelTable.models.size(), 2u);
    EXPECT_EQ(std::string(modelTable.models[0].name), longName.substr(0, 32));
    EXPECT_STREQ(modelTable.models[0].name, modelTable.models[1].name);
    // Proves the name is longer than the 32 characters kept; with a shorter one the checks above
    // would pass without any cut.
    EXPECT_NE(std::string(modelTable.models[0].name), longName);
}

// Each separator found adds one piece, so n separators give n + 1 and an empty source gives one
// empty piece. A longer separator matches as a whole: "xabyab" split at "ab" ends in an empty
// piece.
TEST(ModelText, SplitTextKeepsEmptyPieces) {
    struct Case {
        const char* separator;
        const char* source;
        std::vector<std::string> pieces;
    } cases[] = {
        {"/", "1//3", {"1", "", "3"}},
        {"/", "1/2/", {"1", "2", ""}},
        {"/", "12", {"12"}},
        {"/", "", {""}},
        {" ", "v  1", {"v", "", "1"}},
        {"ab", "xabyab", {"x", "y", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitText(c.separator, c.source), c.pieces) << c.source;
}

// Keeps all up to and including the last backslash, so a file name can be appended directly. A
// forward slash counts as part of a name: "data\\x/y.obj" gives "data\\".
TEST(ModelText, DirectoryOfUsesBackslashesOnly) {
    EXPECT_EQ(directoryOf("data\\gear\\ring.obj"), "data\\gear\\");
    EXPECT_EQ(directoryOf("body.obj"), "");
    EXPECT_EQ(directoryOf("data/fontimg/a.png"), "");
    EXPECT_EQ(directoryOf("data\\x/y.obj"), "data\\");
    EXPECT_EQ(directoryOf("\\"), "\\");
}

}  // namespace

namespace {

// The reader hands out views into its buffer; a CR LF split by a refill must
// still read as one line end and leave the item intact.
TEST(ModelReader, LineEndsAcrossTheBufferEdge) {
    ScratchDir dir;
    // Counted from 0, offset 65535 is the last byte of a 64 KB block, so that case puts CR and LF
    // on either side of the edge. The other two keep the pair together, just before it and just
    // after.
    for (size_t crAt : {size_t(65535), size_t(65534), size_t(65536)}) {
        // Short items up to the edge, then one that ends in CR exactly there.
        std::string text;
        while (text.size() + 100 < crAt) text += "# filler line\n";
        // The filler stops 87 to 100 bytes short, so this run stays far below the 4096-character
        // cut and the CR that follows sits at offset crAt.
        text += std::string(crAt - text.size(), 'a');
        text += "\r\nv 1 2 3\r\n";
        ScratchDir::write("edge.txt", text);
        TextReader reader("edge.txt");
        // Holds copies, because the views point into a buffer that the next read may refill.
        std::vector<std::string> items;
        while (!reader.atEnd()) items.emplace_back(reader.readText());
        ASSERT_GE(items.size(), 2u);
        EXPECT_EQ(items[items.size() - 1], "v 1 2 3") << crAt;
        // Finds a CR left on the end of the item, or a byte lost to the refill and replaced by
        // another.
        EXPECT_EQ(items[items.size() - 2].find_first_not_of('a'), std::string::npos) << crAt;
    }
}

}  // namespace

namespace {

// The loader's own scan must hand out exactly the items the shared reader
// does, whatever the block size puts across a block edge: quotes, commas,
// lone CRs, CR LF, blank runs and items cut at 4096 characters.
TEST(ModelScan, SameItemsAsTheTextReaderAtEveryBlockSize) {
    ScratchDir dir;
    std::string text = "  v 1 2 3\r\nvt 0.5 0.25\rvn 0 0 1\n\n\t\n# a, comment,v 4 5 6\r\n";
    text += "\"quoted, with comma\"  ,f 1 2 3\n\"unclosed quote\r\nusemtl  steel  \n";
    text += "\"a quote longer than the limit " + std::string(5000, 'q') + "\"\nv 7 8 9\n";
    // The two sides of the cut: 4096 characters fit in one item and end at the comma, while 4097
    // leave one "z" for the next item.
    text += std::string(4096, 'x') + ",not cut\n" + std::string(4097, 'z') + ",after the cut\n";
    // 9000 characters come out as 4096, 4096 and 808. The run of 4096 then has its line end
    // directly after a full item.
    text += std::string(9000, 'y') + "\r\n" + std::string(4096, 'w') + "\r\n";
    text += ",,\n, ,\no part \r\r\nf 1/2/3 4/5/6 7/8/9\nlast item without a line end";
    ScratchDir::write("items.txt", text);
    std::vector<std::string> expected;
    {
        TextReader reader("items.txt");
        while (!reader.noItemsLeft()) expected.emplace_back(reader.readText());
    }
    // Two empty lists would compare equal, so the reference must first be shown to hold items.
    ASSERT_GT(expected.size(), 20u);
    // A block of 1 puts an edge between all neighbouring bytes, 4095 and 4097 fall on either side
    // of the item limit, and 1 << 20 takes the whole text in one block.
    for (size_t block : {size_t(1), size_t(3), size_t(7), size_t(64), size_t(4095), size_t(4097), size_t(1) << 20}) {
        ItemScanner scan("items.txt", block);
        ASSERT_TRUE(scan.isOpen());
        std::vector<std::string> items;
        std::string_view item;
        while (scan.next(item)) items.emplace_back(item);
        EXPECT_EQ(items, expected) << "block " << block;
    }
    EXPECT_FALSE(ItemScanner("no such file.txt").isOpen());
}

// The same model through a file whose lines straddle the scan's blocks.
TEST(ModelScan, FacesAndPointsSurviveTheBlockEdges) {
    // The lines vary in length as the numbers grow, so block edges fall at many different places
    // within them.
    ScratchDir dir;
    std::string text = "o a\n";
    for (int i = 1; i <= 30000; ++i)
        text += "v " + std::to_string(i) + " " + std::to_string(-i) + ".5 1e-2\nf " + std::to_string(i) + "/" +
                std::to_string(i + 1) + "/" + std::to_string(i + 2) + " 1//2 3 4/5\n";
    ScratchDir::write("big.obj", text);
    // No fixture empties the table for this test, so it does so itself here and again at the end.
    freeAllModels();
    const Model& m = modelTable.models[static_cast<size_t>(loadModel("big.obj"))];
    ASSERT_EQ(m.vertices.size(), 30000u);
    ASSERT_EQ(m.objects.size(), 1u);
    ASSERT_EQ(m.objects[0].faces.size(), 30000u);
    // Line n of the file is entry n - 1, so for entry i the point was written as i + 1, and its
    // face as i + 1, i + 2 and i + 3, stored one lower.
    for (int i : {0, 1, 12345, 29999}) {
        EXPECT_EQ(m.vertices[static_cast<size_t>(i)].x, static_cast<float>(i + 1));
        EXPECT_EQ(m.vertices[static_cast<size_t>(i)].y, 0.01f);
        // The file's second number is -(i + 1) with ".5" after it; negating it for z gives i +
        // 1.5, which a single holds exactly at these sizes.
        EXPECT_EQ(m.vertices[static_cast<size_t>(i)].z, static_cast<float>(i + 1) + 0.5f);
        const Face& f = m.objects[0].faces[static_cast<size_t>(i)];
        EXPECT_EQ(f.cornerCount, 4);
        EXPECT_EQ(f.vertexIndex[0], i);
        EXPECT_EQ(f.texCoordIndex[0], i + 1);
        EXPECT_EQ(f.normalIndex[0], i + 2);
        // The corners "1//2", "3" and "4/5" leave out different parts, so a part carried over from
        // a neighbouring corner would show up where -1 is due.
        EXPECT_EQ(f.texCoordIndex[1], -1);
        EXPECT_EQ(f.normalIndex[1], 1);
        EXPECT_EQ(f.vertexIndex[2], 2);
        EXPECT_EQ(f.texCoordIndex[2], -1);
        EXPECT_EQ(f.normalIndex[2], -1);
        EXPECT_EQ(f.texCoordIndex[3], 4);
        EXPECT_EQ(f.normalIndex[3], -1);
    }
    freeAllModels();
}

}  // namespace
