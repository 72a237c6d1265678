// The generated data set: the same bytes on every run, every model and image in
// the form its loader expects, and a default track that can be raced.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/platform_fake.h"
#include "app/wavcheck.h"
#include "model/font.h"
#include "model/model.h"
#include "maths/vecmath.h"
#include "track/track.h"

namespace fs = std::filesystem;

namespace {

std::string datagenPath() {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    self[n] = 0;
    return (fs::path(self).parent_path() / "skarn-datagen").string();
}

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Runs the generator twice into fresh directories, once for the whole suite.
class GeneratedData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string tool = datagenPath();
        if (tool.empty() || !fs::exists(tool)) return;
        for (int i = 0; i < 2; ++i) {
            char pattern[] = "/tmp/skarn-datagen-XXXXXX";
            dirs_[i] = mkdtemp(pattern);
            const std::string command = "'" + tool + "' '" + dirs_[i] + "' > /dev/null";
            if (std::system(command.c_str()) != 0) dirs_[i].clear();
        }
    }
    static void TearDownTestSuite() {
        for (std::string& dir : dirs_)
            if (!dir.empty()) fs::remove_all(dir);
    }
    void SetUp() override {
        if (dirs_[0].empty() || dirs_[1].empty()) GTEST_SKIP() << "skarn-datagen not built beside test_sim";
    }
    // The game opens files relative to its working directory.
    struct InGameDirectory {
        explicit InGameDirectory(const std::string& dir) {
            char cwd[4096];
            old = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
            if (chdir(dir.c_str()) != 0) std::abort();
        }
        ~InGameDirectory() {
            if (chdir(old.c_str()) != 0) std::abort();
        }
        std::string old;
    };
    static std::string dirs_[2];
};
std::string GeneratedData::dirs_[2];

TEST_F(GeneratedData, SameBytesOnEveryRun) {
    std::map<std::string, std::string> first;
    for (const auto& entry : fs::recursive_directory_iterator(dirs_[0]))
        if (entry.is_regular_file()) first[fs::relative(entry.path(), dirs_[0]).string()] = readBytes(entry.path());
    size_t seen = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dirs_[1])) {
        if (!entry.is_regular_file()) continue;
        const std::string name = fs::relative(entry.path(), dirs_[1]).string();
        ASSERT_TRUE(first.count(name)) << name << " appears in one run only";
        EXPECT_TRUE(first[name] == readBytes(entry.path())) << name << " differs between runs";
        ++seen;
    }
    EXPECT_EQ(seen, first.size());
    // configVars.dat, 5x5.fnt, 95 glyphs and the tracks at least.
    EXPECT_GT(seen, 150u);
    for (const char* track : {"data/tracks/0.trk", "data/tracks/1.trk", "data/tracks/2.trk", "data/tracks/names.txt"})
        EXPECT_TRUE(first.count(track)) << track;
}

struct PngHeader {
    bool ok = false;
    int width = 0, height = 0, depth = 0, colourType = 0;
};

PngHeader pngHeader(const fs::path& path) {
    std::string bytes = readBytes(path);
    PngHeader h;
    if (bytes.size() < 33 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return h;
    auto u32 = [&](size_t at) {
        return (unsigned(uint8_t(bytes[at])) << 24) | (unsigned(uint8_t(bytes[at + 1])) << 16) |
               (unsigned(uint8_t(bytes[at + 2])) << 8) | unsigned(uint8_t(bytes[at + 3]));
    };
    h.ok = true;
    h.width = int(u32(16));
    h.height = int(u32(20));
    h.depth = uint8_t(bytes[24]);
    h.colourType = uint8_t(bytes[25]);
    return h;
}

bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

TEST_F(GeneratedData, ImagesHaveTheChannelsAndSizesTheirLoadersNeed) {
    struct Expected {
        std::string path;
        int channels;        // 3 RGB, 4 RGBA
        bool levelZeroOnly;  // uploaded without mipmaps: power-of-two sides
        int minSide;
    };
    std::vector<Expected> table = {
        {"data/envMap/sky.png", 3, true, 1},       {"data/metaBall.png", 4, true, 1},
        {"data/blankTex.png", 3, true, 128},       {"data/overlay.png", 4, true, 1},
        {"data/rockets.png", 4, true, 1},          {"data/mines.png", 4, true, 1},
        {"data/menuMap.png", 3, true, 1},          {"data/menuMapS.png", 3, true, 1},
        {"data/menuMapS2.png", 3, true, 1},        {"data/menuLogo.png", 4, true, 1},
        {"data/seven.png", 4, true, 1},            {"data/sevenBlur0.png", 4, true, 1},
        {"data/sevenBlur1.png", 4, true, 1},       {"data/menuOptions.png", 4, true, 1},
        {"data/menuLogin.png", 4, true, 1},        {"data/ships/pigeon4/body.png", 3, false, 1},
        {"data/weapons/pad.png", 3, false, 32},    {"data/weapons/rocket.png", 3, false, 32},
        {"data/weapons/mine.png", 3, false, 32},
    };
    for (int i = 0; i < 4; ++i) table.push_back({"data/logoBlur/logoBlur" + std::to_string(i) + ".png", 4, true, 1});
    for (const char* logo : {"1", "1blur0", "1blur1", "2", "2blur0", "2blur1"})
        table.push_back({std::string("data/logos/") + logo + ".png", 4, true, 256});
    for (const Expected& e : table) {
        PngHeader h = pngHeader(fs::path(dirs_[0]) / e.path);
        ASSERT_TRUE(h.ok) << e.path;
        EXPECT_EQ(h.depth, 8) << e.path;
        EXPECT_EQ(h.colourType, e.channels == 4 ? 6 : 2) << e.path;
        EXPECT_GE(std::min(h.width, h.height), e.minSide) << e.path;
        if (e.levelZeroOnly) {
            EXPECT_TRUE(powerOfTwo(h.width) && powerOfTwo(h.height)) << e.path;
        }
    }
    for (int code = 32; code <= 126; ++code) {
        const std::string path = "data/fontimg/vera/" + std::to_string(code) + ".png";
        PngHeader h = pngHeader(fs::path(dirs_[0]) / path);
        ASSERT_TRUE(h.ok) << path;
        EXPECT_TRUE(h.width == 16 && h.height == 16 && h.depth == 8 && h.colourType == 6) << path;
    }
}

std::string sha256Of(const fs::path& path) {
    FILE* pipe = popen(("sha256sum '" + path.string() + "'").c_str(), "r");
    if (!pipe) return "";
    char digest[65] = {};
    const size_t got = std::fread(digest, 1, 64, pipe);
    pclose(pipe);
    return std::string(digest, got);
}

// The default circuit keeps the logo it always had, to the byte (these are
// the digests of the files before the other circuits got headings); each
// other circuit gets a logo of its own and its two glow layers.
TEST_F(GeneratedData, EachCircuitHasItsHeadingAndTheDefaultLogoIsUnchanged) {
    const fs::path data = fs::path(dirs_[0]) / "data";
    EXPECT_EQ(sha256Of(data / "menuLogo.png"), "e7ce02fcba43e430e06bdd52ff9e52343d4978ec5764924828157ee1e2455eae");
    EXPECT_EQ(sha256Of(data / "logoBlur/logoBlur0.png"),
              "ac68610466f3730e6106fa6b844f4d8e12b796f47b85fc5faf9793047afbcb0e");
    EXPECT_EQ(sha256Of(data / "logoBlur/logoBlur1.png"),
              "e62c87a5b369ab8d1d1b174f9e81b850a670f1f7819b3cf6444f6dd897ad809b");
    const std::string standard = readBytes(data / "menuLogo.png");
    for (const char* track : {"1", "2"}) {
        const std::string own = readBytes(data / "logos" / (std::string(track) + ".png"));
        EXPECT_FALSE(own.empty()) << track;
        EXPECT_NE(own, standard) << "circuit " << track << " shows the default heading";
        EXPECT_NE(readBytes(data / "logos" / (std::string(track) + "blur0.png")),
                  readBytes(data / "logos" / (std::string(track) + "blur1.png")));
    }
    EXPECT_FALSE(fs::exists(data / "logos" / "0.png")) << "the default circuit's logo is the menu's own";
    EXPECT_FALSE(fs::exists(data / "logos" / "3.png"));
}

// The player's ship keeps its files to the byte (the digests of the files
// before the rivals had liveries). Each rival's livery is a library with the
// ship's materials in the ship's order, so the faces keep their materials
// when it is swapped in, and a texture of its own beside it.
TEST_F(GeneratedData, RivalLiveriesLeaveThePlayersShipAsItWas) {
    const fs::path ship = fs::path(dirs_[0]) / "data/ships/pigeon4";
    EXPECT_EQ(sha256Of(ship / "body.obj"), "ee877459f7d209394fab7db47262833ddf702a169bb3015cba0ddce6b1124457");
    EXPECT_EQ(sha256Of(ship / "body.mtl"), "f0495fe732ed697d25a835a0dfdf3f99378049bc2bc13b69ab6a000fd6f18af0");
    EXPECT_EQ(sha256Of(ship / "body.png"), "b86688ac96120a4e5ac8c5a08736f38949ad6df0c7d8a2c5866d35fd0278403a");
    auto lines = [](const std::string& text, const std::string& key) {
        std::vector<std::string> found;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(key + " ", 0) == 0) found.push_back(line.substr(key.size() + 1));
        return found;
    };
    const std::string own = readBytes(ship / "body.mtl");
    const std::vector<std::string> ownKd = lines(own, "Kd");
    std::vector<std::string> textures, trims;
    for (int n = 1; n <= 7; ++n) {
        const std::string name = "livery" + std::to_string(n);
        const std::string library = readBytes(ship / (name + ".mtl"));
        ASSERT_FALSE(library.empty()) << name;
        EXPECT_EQ(lines(library, "newmtl"), lines(own, "newmtl")) << name;
        EXPECT_EQ(lines(library, "map_Kd"), std::vector<std::string>{name + ".png"}) << name;
        // The trim is the third material; the canopy, engines and glow stay.
        const std::vector<std::string> kd = lines(library, "Kd");
        ASSERT_EQ(kd.size(), ownKd.size()) << name;
        EXPECT_NE(kd[2], ownKd[2]) << name;
        EXPECT_EQ(kd[1], ownKd[1]) << name;
        trims.push_back(kd[2]);
        const PngHeader h = pngHeader(ship / (name + ".png"));
        ASSERT_TRUE(h.ok) << name;
        EXPECT_TRUE(h.width == 256 && h.height == 256 && h.colourType == 2) << name;
        textures.push_back(readBytes(ship / (name + ".png")));
    }
    textures.push_back(readBytes(ship / "body.png"));
    for (size_t a = 0; a < textures.size(); ++a)
        for (size_t b = a + 1; b < textures.size(); ++b) EXPECT_NE(textures[a], textures[b]) << a << " " << b;
    EXPECT_FALSE(fs::exists(ship / "livery8.mtl"));
}

std::vector<int16_t> wavSamples(const fs::path& path, int* rate = nullptr) {
    const std::string bytes = readBytes(path);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    WavLayout layout;
    if (!wavPcmLayout(data, bytes.size(), layout)) return {};
    if (rate) *rate = layout.rate;
    return wavMonoSamples(data, layout);
}

// The rush at a steady speed: its level in tenths of a second, in dB, over
// the loop; the discrete Fourier transform of that level gives every
// periodic swell, and none may move the level by more than 1 dB (peak to
// peak). A gust once a loop, as it was, swelled it by about 5 dB.
TEST_F(GeneratedData, TheRushHasNoSwellThatSoundsLikeALoop) {
    int rate = 0;
    const std::vector<int16_t> rush = wavSamples(fs::path(dirs_[0]) / "data/sounds/rush.wav", &rate);
    ASSERT_GT(rate, 0);
    const size_t window = static_cast<size_t>(rate / 10);
    std::vector<double> level;
    for (size_t at = 0; at + window <= rush.size(); at += window) {
        double power = 0.0;
        for (size_t i = at; i < at + window; ++i) power += double(rush[i]) * rush[i];
        level.push_back(10.0 * std::log10(power / window + 1e-9));
    }
    ASSERT_GE(level.size(), 20u) << "a loop of at least two seconds";
    const double n = static_cast<double>(level.size());
    double worst = 0.0;
    for (size_t k = 1; k <= level.size() / 2; ++k) {
        double re = 0.0, im = 0.0;
        for (size_t j = 0; j < level.size(); ++j) {
            re += level[j] * std::cos(2.0 * M_PI * k * j / n);
            im -= level[j] * std::sin(2.0 * M_PI * k * j / n);
        }
        worst = std::max(worst, 2.0 * 2.0 * std::hypot(re, im) / n);  // peak to peak of component k
    }
    EXPECT_LE(worst, 1.0) << "dB";
    EXPECT_GE(rush.size() / static_cast<size_t>(rate), 4u) << "long enough to hide its own length";
}

// The scrape starts from silence: over its first 5 ms its loudest sample in
// each half millisecond grows step by step from almost nothing, and the
// loop's end runs into that start without a step.
TEST_F(GeneratedData, TheScrapeRisesSmoothlyFromItsFirstSample) {
    int rate = 0;
    const std::vector<int16_t> scrape = wavSamples(fs::path(dirs_[0]) / "data/sounds/scrape.wav", &rate);
    ASSERT_GT(rate, 0);
    int peak = 0;
    for (int16_t v : scrape) peak = std::max(peak, std::abs(int(v)));
    ASSERT_GT(peak, 10000);
    EXPECT_LT(std::abs(int(scrape[0])), peak / 100);
    const size_t step = static_cast<size_t>(rate / 2000);
    int previous = 0;
    for (size_t at = 0; at + step <= static_cast<size_t>(rate / 200); at += step) {
        int loudest = 0;
        for (size_t i = at; i < at + step; ++i) loudest = std::max(loudest, std::abs(int(scrape[i])));
        EXPECT_LE(loudest, previous + peak / 5) << "at " << at << " samples: a jump";
        previous = std::max(previous, loudest);
    }
    EXPECT_LT(std::abs(int(scrape.back()) - int(scrape.front())), peak / 50);
}

TEST_F(GeneratedData, BlockFontHasFortyOneGlyphsOfFiveRows) {
    std::ifstream in(fs::path(dirs_[0]) / "data/5x5.fnt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 41u * 6);
    for (size_t g = 0; g < 41; ++g) {
        EXPECT_FALSE(lines[g * 6].empty());
        for (size_t r = 1; r <= 5; ++r) EXPECT_EQ(lines[g * 6 + r].find_first_not_of("01"), std::string::npos);
    }
    // "A" (index 0) has a full middle bar, "-" (index 40) a short one.
    EXPECT_EQ(lines[0 * 6 + 3], "11111");
    EXPECT_EQ(lines[40 * 6 + 3], "01110");

    // And the game's own reader agrees.
    InGameDirectory game(dirs_[0]);
    fakeReportText().clear();
    loadBlockFont();
    EXPECT_EQ(blockFont.glyphs.size(), 41u);
    EXPECT_EQ(fakeReportText(), "");
}

// Loads a model as the game does and checks that every face is drawable.
int loadChecked(const std::string& gamePath) {
    int m = loadModel(gamePath);
    const Model& model = modelTable.models[m];
    EXPECT_FALSE(model.vertices.empty()) << gamePath;
    EXPECT_FALSE(model.objects.empty()) << gamePath;
    EXPECT_FALSE(model.materials.empty()) << gamePath;
    for (const Material& material : model.materials)
        EXPECT_TRUE(material.opacity == 1.0f || (material.opacity > 0 && material.opacity < 1)) << gamePath;
    for (const ModelObject& object : model.objects)
        for (const Face& face : object.faces) {
            EXPECT_TRUE(face.cornerCount == 3 || face.cornerCount == 4) << gamePath;
            EXPECT_LT(face.material, static_cast<int>(model.materials.size())) << gamePath;
            for (int k = 0; k < face.cornerCount; ++k) {
                EXPECT_TRUE(face.vertexIndex[k] >= 0 && face.vertexIndex[k] < static_cast<int>(model.vertices.size())) << gamePath;
                EXPECT_TRUE(face.normalIndex[k] >= 0 && face.normalIndex[k] < static_cast<int>(model.normals.size())) << gamePath;
                EXPECT_LT(face.texCoordIndex[k], static_cast<int>(model.texCoords.size())) << gamePath;
            }
        }
    return m;
}

TEST_F(GeneratedData, EveryModelLoadsWithDrawableFaces) {
    InGameDirectory in(dirs_[0]);
    fakeReportText().clear();
    for (const char* path : {"data\\buildings\\two-towers.obj", "data\\buildings\\sandwich.obj",
                             "data\\buildings\\i-shaped.obj", "data\\gear\\ring.obj", "data\\gear\\middleGear.obj",
                             "data\\gear\\innerGear.obj", "data\\gear\\outterGear.obj", "data\\gear\\centerGear.obj"})
        loadChecked(path);
    int translucentStyles = 0;
    for (int style = 1; style <= 5; ++style) {
        const std::string base = "data\\tracks\\seg" + std::to_string(style);
        int mesh = loadChecked(base + ".obj");
        for (const Material& material : modelTable.models[mesh].materials)
            if (material.opacity < 1) {
                ++translucentStyles;
                break;
            }
        loadChecked(base + "clip.obj");
        loadChecked(base + "clip_temp.obj");
    }
    EXPECT_EQ(translucentStyles, 1);
    // The ship's hull is textured.
    int ship = loadChecked("data\\ships\\pigeon4\\body.obj");
    bool textured = false;
    for (const Material& material : modelTable.models[ship].materials) textured = textured || material.hasTexture;
    EXPECT_TRUE(textured);
    EXPECT_EQ(fakeReportText(), "");
}

// The combat models: small, closed and facing outward (their faces enclose a
// positive volume, as a closed mesh wound outward does), shaped as the race
// draws them in thousandths of a world unit, each with its texture.
TEST_F(GeneratedData, WeaponModelsAreSmallClosedAndFaceOutward) {
    InGameDirectory in(dirs_[0]);
    fakeReportText().clear();
    struct Expected {
        const char* path;
        float minX, maxX, minY, maxY, minZ, maxZ;  // the bounds, to a tolerance
    };
    const Expected table[] = {
        {"data\\weapons\\pad.obj", -18, 18, 0, 0.8f, -18, 18},
        {"data\\weapons\\rocket.obj", -1.4f, 1.4f, -1.4f, 1.4f, -3, 4.2f},
        {"data\\weapons\\mine.obj", -4.44f, 4.44f, 0, 2.8f, -4.44f, 4.44f},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.path);
        const int index = loadChecked(e.path);
        const Model& m = modelTable.models[index];
        Vec3f lo = m.vertices[0], hi = m.vertices[0];
        for (const Vec3f& v : m.vertices) {
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
        }
        EXPECT_NEAR(lo.x, e.minX, 0.05f);
        EXPECT_NEAR(hi.x, e.maxX, 0.05f);
        EXPECT_NEAR(lo.y, e.minY, 0.05f);
        EXPECT_NEAR(hi.y, e.maxY, 0.05f);
        EXPECT_NEAR(lo.z, e.minZ, 0.05f);
        EXPECT_NEAR(hi.z, e.maxZ, 0.05f);
        int triangles = 0;
        double volume = 0;
        bool textured = false;
        for (const ModelObject& object : m.objects)
            for (const Face& face : object.faces) {
                triangles += face.cornerCount - 2;
                textured = textured || m.materials[face.material].hasTexture;
                const Vec3f& a = m.vertices[face.vertexIndex[0]];
                for (int k = 1; k + 1 < face.cornerCount; ++k) {
                    const Vec3f& b = m.vertices[face.vertexIndex[k]];
                    const Vec3f& c = m.vertices[face.vertexIndex[k + 1]];
                    volume += (a.x * (static_cast<double>(b.y) * c.z - static_cast<double>(b.z) * c.y) +
                               a.y * (static_cast<double>(b.z) * c.x - static_cast<double>(b.x) * c.z) +
                               a.z * (static_cast<double>(b.x) * c.y - static_cast<double>(b.y) * c.x)) / 6.0;
                }
                // Each face's stored normal agrees with its winding.
                const Vec3f n = faceNormal(a, m.vertices[face.vertexIndex[1]], m.vertices[face.vertexIndex[2]]);
                const Vec3f& stored = m.normals[face.normalIndex[0]];
                EXPECT_GT(n.x * stored.x + n.y * stored.y + n.z * stored.z, 0.99f);
            }
        EXPECT_GT(triangles, 4);
        EXPECT_LE(triangles, 300);
        EXPECT_TRUE(textured);
        // Outward winding gives the box-like volume of the shape, inward its negative.
        const double box = (static_cast<double>(hi.x) - lo.x) * (hi.y - lo.y) * (hi.z - lo.z);
        EXPECT_GT(volume, box * 0.1);
        EXPECT_LE(volume, box * 1.001);
    }
    EXPECT_EQ(fakeReportText(), "");
}

TEST_F(GeneratedData, CollisionMeshesFaceIntoTheChannel) {
    InGameDirectory in(dirs_[0]);
    for (int style = 1; style <= 5; ++style) {
        const std::string base = "data\\tracks\\seg" + std::to_string(style);
        // Indices first: a load may move every model record.
        const int clipIndex = loadModel(base + "clip.obj");
        const int scratchIndex = loadModel(base + "clip_temp.obj");
        const Model& clip = modelTable.models[clipIndex];
        const Model& scratch = modelTable.models[scratchIndex];
        ASSERT_EQ(clip.vertices.size(), scratch.vertices.size());
        int floors = 0, walls = 0;
        for (const ModelObject& object : clip.objects)
            for (const Face& face : object.faces) {
                const Vec3f& a = clip.vertices[face.vertexIndex[0]];
                Vec3f n = faceNormal(a, clip.vertices[face.vertexIndex[1]], clip.vertices[face.vertexIndex[2]]);
                if (n.y > 0.99f) ++floors;
                if (std::fabs(n.x) > 0.99f) ++walls;
                // Every point of the flyable channel lies in front of every face.
                for (float x : {-59.0f, 0.0f, 59.0f})
                    for (float y : {0.5f, 3.0f, 30.0f})
                        for (float z : {0.0f, -5.0f, -10.0f})
                            EXPECT_EQ(planeSide(a, n, Vec3f{x, y, z}), 1) << base << " at " << x << "," << y;
            }
        EXPECT_EQ(floors, 1) << base;
        EXPECT_EQ(walls, 2) << base;
    }
}

// Solid walls hold a ship where the collision mesh's walls stand: they must
// stand at the inner face of every style's visible barrier, as high as a ship
// flies, and nothing seen may stand in the channel a ship flies through.
TEST_F(GeneratedData, EveryStylesWallsStandWhereItsBarrierIsAsHighAsAShipFlies) {
    InGameDirectory in(dirs_[0]);
    // Mesh units of 0.002 world units: the wall lines, and the highest a ship
    // reaches (0.01 above the floor, the flights' bound, plus its own 0.006).
    constexpr double kWall = 60, kShipTop = (0.01 + 0.006) / 0.002;
    struct Box {
        double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9, z0 = 1e9, z1 = -1e9;
    };
    auto boxOf = [](const Model& m, const Face& face) {
        Box b;
        for (int c = 0; c < face.cornerCount; ++c) {
            const Vec3f& v = m.vertices[face.vertexIndex[c]];
            b.x0 = std::min(b.x0, double(v.x)), b.x1 = std::max(b.x1, double(v.x));
            b.y0 = std::min(b.y0, double(v.y)), b.y1 = std::max(b.y1, double(v.y));
            b.z0 = std::min(b.z0, double(v.z)), b.z1 = std::max(b.z1, double(v.z));
        }
        return b;
    };
    for (int style = 1; style <= 5; ++style) {
        const std::string base = "data\\tracks\\seg" + std::to_string(style);
        const int clipIndex = loadModel(base + "clip.obj");
        const int visibleIndex = loadModel(base + ".obj");
        const Model& clip = modelTable.models[clipIndex];
        const Model& visible = modelTable.models[visibleIndex];
        for (double side : {-1.0, 1.0}) {
            bool covered = false;
            for (const ModelObject& object : clip.objects)
                for (const Face& face : object.faces) {
                    const Box b = boxOf(clip, face);
                    covered = covered || (std::fabs(b.x0 - side * kWall) < 0.01 && std::fabs(b.x1 - side * kWall) < 0.01 &&
                                          b.y0 <= 0 && b.y1 >= kShipTop && b.z0 <= -10 && b.z1 >= 0);
                }
            EXPECT_TRUE(covered) << base << ": no wall at x = " << side * kWall << " up to " << kShipTop;
        }
        for (const ModelObject& object : visible.objects)
            for (const Face& face : object.faces) {
                const Box b = boxOf(visible, face);
                const bool inChannel = b.x0 < kWall - 0.01 && b.x1 > -kWall + 0.01;
                const bool atShipHeight = b.y1 > 0.5 && b.y0 < 20;
                EXPECT_FALSE(inChannel && atShipHeight) << base << ": a face at x " << b.x0 << " to "
                                                        << b.x1 << ", y " << b.y0 << " to " << b.y1;
            }
    }
}

TEST_F(GeneratedData, ShipPointsForwardWithNozzlesWhereTheFlamesAre) {
    InGameDirectory in(dirs_[0]);
    int ship = loadModel("data\\ships\\pigeon4\\body.obj");
    centreModel(ship);
    normaliseModel(ship);
    const Model& model = modelTable.models[ship];
    float minZ = 0, maxZ = 0;
    bool left = false, right = false;
    for (const Vec3f& v : model.vertices) {
        minZ = std::min(minZ, v.z);
        maxZ = std::max(maxZ, v.z);
        auto near = [&](float x) { return std::fabs(v.x - x) < 0.01f && std::fabs(v.y - 0.03f) < 0.01f && std::fabs(v.z + 0.5f) < 0.01f; };
        left = left || near(-0.08f);
        right = right || near(0.08f);
    }
    EXPECT_GT(maxZ, 0.9f);  // the nose is the farthest point, ahead
    EXPECT_LT(minZ, -0.45f);
    EXPECT_TRUE(left && right);
}

TEST_F(GeneratedData, DefaultTrackIsRaceable) {
    InGameDirectory in(dirs_[0]);
    fakeReportText().clear();
    ASSERT_TRUE(loadTrack());
    EXPECT_EQ(fakeReportText(), "");
    ASSERT_EQ(segmentCount, 32);
    ASSERT_EQ(nodeCount, 512);
    ASSERT_GE(trackInfo.startNode, 0);
    ASSERT_LT(trackInfo.startNode, 512);
    EXPECT_EQ(static_cast<int>(segmentStyles.size()), 5);
    double lap = 0, maxSlope = 0, reach = 0;
    int objects = 0;
    for (int n = 0; n < nodeCount; ++n) {
        const Vec3f& p = trackNodes[n].position;
        const Vec3f& q = trackNodes[nextNode(n)].position;
        double step = std::hypot(double(q.x) - p.x, double(q.z) - p.z);
        lap += step;
        // Top speed 0.0168 a frame must pass fewer than 10 nodes.
        EXPECT_GT(step, 0.0168 / 10) << "node " << n;
        maxSlope = std::max(maxSlope, std::fabs(double(q.y) - p.y) / step);
        // A hit at height 0 reads as no hit: keep the floor clear of it.
        EXPECT_GT(p.y, 0.01f) << "node " << n;
        reach = std::max(reach, std::hypot(double(p.x) - trackInfo.domePosition.x, double(p.z) - trackInfo.domePosition.z));
        // The road never comes near itself except along the lap.
        for (int m = 0; m < nodeCount; ++m) {
            int apart = std::abs(m - n);
            apart = std::min(apart, nodeCount - apart);
            if (apart < 40) continue;
            const Vec3f& o = trackNodes[m].position;
            EXPECT_GT(std::hypot(double(o.x) - p.x, double(o.z) - p.z), 0.6) << "nodes " << n << " and " << m;
        }
    }
    EXPECT_LT(maxSlope, 0.03);
    EXPECT_GT(lap, 0.0168 * 50 * 25);  // at least 25 s flat out
    EXPECT_LT(lap, 0.0168 * 50 * 55);
    EXPECT_LT(reach, 5.0 * trackInfo.domeScale);  // inside the dome's inner layer
    EXPECT_LT(trackInfo.domePosition.y, 0.0f);
    for (int s = 0; s < segmentCount; ++s) {
        objects += int(trackSegments[s].objects.size());
        for (const SegmentObject& o : trackSegments[s].objects) {
            EXPECT_GT(o.scale, 0.1f);
            EXPECT_LT(std::hypot(double(o.x) - trackInfo.domePosition.x, double(o.z) - trackInfo.domePosition.z),
                      5.0 * trackInfo.domeScale - 0.3);
        }
    }
    EXPECT_GT(objects, 8);
}

// Every circuit: the file the menu will offer, its name, and a track that is
// finished: 32 segments, a start on a straight, scenery off the road and
// inside the dome. The circuits differ from one another.
TEST_F(GeneratedData, EveryCircuitLoadsWithItsNameAndScenery) {
    InGameDirectory in(dirs_[0]);
    const char* const names[] = {"BRENLO", "HALDEN REACH", "KORRIN KNOT"};
    std::vector<double> laps;
    for (int track = 0; track < 3; ++track) {
        SCOPED_TRACE("track " + std::to_string(track));
        fakeReportText().clear();
        EXPECT_EQ(trackName(track), names[track]);
        ASSERT_TRUE(loadTrack(trackFilePath(track).c_str()));
        EXPECT_EQ(fakeReportText(), "");
        ASSERT_EQ(segmentCount, 32);
        ASSERT_EQ(nodeCount, 512);
        ASSERT_GE(trackInfo.startNode, 0);
        ASSERT_LT(trackInfo.startNode, 512);
        EXPECT_EQ(static_cast<int>(segmentStyles.size()), 5);
        // The grid is on a straight: the road turns by less than 2 degrees over
        // the 8 nodes on either side of the start.
        const Vec3f& before = trackNodes[(trackInfo.startNode + 8) % 512].forward;
        const Vec3f& after = trackNodes[(trackInfo.startNode + 512 - 8) % 512].forward;
        const double turn = std::acos(std::min(1.0, (double(before.x) * after.x + double(before.z) * after.z) /
                                                        std::hypot(before.x, before.z) / std::hypot(after.x, after.z)));
        EXPECT_LT(turn * 180 / 3.14159265, 2.0);
        double lap = 0, reach = 0, maxSlope = 0;
        for (int n = 0; n < nodeCount; ++n) {
            const Vec3f& p = trackNodes[n].position;
            const Vec3f& q = trackNodes[nextNode(n)].position;
            const double step = std::hypot(double(q.x) - p.x, double(q.z) - p.z);
            lap += step;
            EXPECT_GT(step, 0.0168 / 10) << "node " << n;
            EXPECT_GT(p.y, 0.01f) << "node " << n;
            maxSlope = std::max(maxSlope, std::fabs(double(q.y) - p.y) / step);
            reach = std::max(reach, std::hypot(double(p.x) - trackInfo.domePosition.x, double(p.z) - trackInfo.domePosition.z));
        }
        EXPECT_LT(maxSlope, 0.03);
        EXPECT_LT(reach, 5.0 * trackInfo.domeScale);
        EXPECT_LT(trackInfo.domePosition.y, 0.0f);
        EXPECT_GT(trackInfo.editorPitch, 0.0f);  // the editor opens on a view of the circuit
        int objects = 0;
        for (int s = 0; s < segmentCount; ++s)
            for (const SegmentObject& o : trackSegments[s].objects) {
                ++objects;
                EXPECT_GE(o.model, 0);
                EXPECT_GT(o.scale, 0.1f);
                double clearance = 1e9;
                for (int n = 0; n < nodeCount; ++n)
                    clearance = std::min(clearance, std::hypot(double(o.x) - trackNodes[n].position.x,
                                                               double(o.z) - trackNodes[n].position.z));
                EXPECT_GT(clearance, 0.4) << "object in segment " << s;
                EXPECT_LT(std::hypot(double(o.x) - trackInfo.domePosition.x, double(o.z) - trackInfo.domePosition.z),
                          5.0 * trackInfo.domeScale - 0.3);
            }
        EXPECT_GT(objects, 8);
        for (double other : laps) EXPECT_GT(std::fabs(lap - other), 1.0) << "the same lap length as another circuit";
        laps.push_back(lap);
    }
}

TEST_F(GeneratedData, TrackFileWritesNoNegativeZero) {
    // A yaw of -0 was once written as "-0"; a true negative keeps its minus.
    const std::string text = readBytes(fs::path(dirs_[0]) / "data" / "tracks" / "0.trk");
    ASSERT_FALSE(text.empty());
    int negatives = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        EXPECT_NE(line, "-0");
        negatives += !line.empty() && line[0] == '-';
    }
    EXPECT_GT(negatives, 100);
}

}  // namespace
