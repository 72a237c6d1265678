/*
 * Loads small images through loadTextureRgb, loadTextureRgba and loadMaterialTexture, then reads
 * the result back from GL. The helpers query whichever texture is bound to GL_TEXTURE_2D, so the
 * checks depend on the loader leaving its new texture bound, and a second load before the checks
 * would change what they see. Good input is compared texel by texel, or by its mipmap sizes.
 * Unreadable input must still yield a bound texture and exactly one message on stderr.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/paths.h"
#include "model/texture.h"
#include "tests/gl/gl_fixture.h"
#include "tests/gl/model_gl_helpers.h"
#include "tests/sim/scratch_dir.h"

namespace {

using modeltest::captureStderr;
using modeltest::writePng;

// A level that has no image reports a width of 0, which the tests use to tell whether mipmaps
// exist and where their chain ends.
GLint level(GLenum what, int lod = 0) {
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, lod, what, &value);
    return value;
}
GLint parameter(GLenum what) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, what, &value);
    return value;
}
GLuint bound() {
    GLint value = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    return static_cast<GLuint>(value);
}
// Reads back level 0 of the bound texture. The bytes argument must match the components of format
// (3 for GL_RGB, 4 for GL_RGBA), because glGetTexImage writes without knowing the size of the
// buffer.
std::vector<unsigned char> texels(GLenum format, int bytes) {
    std::vector<unsigned char> out(static_cast<size_t>(level(GL_TEXTURE_WIDTH) * level(GL_TEXTURE_HEIGHT) * bytes));
    // Packs the rows without gaps. At the default alignment of 4, a 3 x 2 RGB image would put its
    // second row at byte 12 and run to byte 21, past the 18 allocated.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, out.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return out;
}

class Textures : public ::testing::Test {
protected:
    // The window brings the GL context, without which no GL call in the tests would work.
    void SetUp() override { ensureGameWindow(); }
    ScratchDir dir;
};

TEST_F(Textures, RgbLevelZeroOnlyWithLinearFilters) {
    std::vector<unsigned char> pixels(64 * 64 * 3);
    // The values wrap at 256. Rows are 192 bytes long, so each starts 64 higher than the one
    // before (192 * 7 modulo 256), and flipped rows or swapped channels would show in the
    // comparison.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
    writePng("sky.png", 64, 64, 2, pixels);
    uint32_t name = 0;
    loadTextureRgb("sky.png", name);
    ASSERT_NE(name, 0u);
    EXPECT_EQ(bound(), name);
    EXPECT_EQ(level(GL_TEXTURE_WIDTH), 64);
    EXPECT_EQ(level(GL_TEXTURE_HEIGHT), 64);
    EXPECT_EQ(level(GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);
    EXPECT_EQ(level(GL_TEXTURE_WIDTH, 1), 0);
    EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(texels(GL_RGB, 3), pixels);  // top row first, as stored
}

TEST_F(Textures, RowsOfOddWidthsKeepTheirPixels) {
    // 3 x 2 RGB rows are 9 bytes, padded to 12 for the default alignment.
    std::vector<unsigned char> pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    writePng("odd.png", 3, 2, 2, pixels);
    uint32_t name = 0;
    loadTextureRgb("odd.png", name);
    EXPECT_EQ(texels(GL_RGB, 3), pixels);
}

TEST_F(Textures, RgbaKeepsAlpha) {
    // The low alphas sit beside full colours, so multiplying colour by alpha would show: the first
    // texel would turn from 255, 0, 0, 10 into 10, 0, 0, 10.
    std::vector<unsigned char> pixels = {255, 0, 0, 10, 0, 255, 0, 20, 0, 0, 255, 30, 9, 9, 9, 255};
    writePng("meta.png", 2, 2, 6, pixels);
    uint32_t name = 0;
    loadTextureRgba("meta.png", name);
    EXPECT_EQ(bound(), name);
    EXPECT_EQ(level(GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA);
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(texels(GL_RGBA, 4), pixels);
}

TEST_F(Textures, OtherPixelFormatsAreConverted) {
    writePng("grey.png", 2, 1, 0, {0, 200});
    // The pixels are palette indices: 1 picks the second entry, so 40, 50, 60 comes first.
    writePng("palette.png", 2, 1, 3, {1, 0}, {10, 20, 30, 40, 50, 60});
    writePng("rgb.png", 1, 1, 2, {7, 8, 9});
    writePng("rgba.png", 1, 1, 6, {7, 8, 9, 100});
    struct Case {
        const char* file;
        bool rgba;
        std::vector<unsigned char> expected;
    } cases[] = {
        {"grey.png", false, {0, 0, 0, 200, 200, 200}},
        {"palette.png", false, {40, 50, 60, 10, 20, 30}},
        {"palette.png", true, {40, 50, 60, 255, 10, 20, 30, 255}},
        {"rgb.png", true, {7, 8, 9, 255}},
        {"rgba.png", false, {7, 8, 9}},
    };
    // Formats without alpha get 255 when loaded as RGBA, and loading RGBA as RGB drops the alpha
    // without blending, so 7, 8, 9 stays as it is.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        uint32_t name = 0;
        if (c.rgba) loadTextureRgba(c.file, name);
        else loadTextureRgb(c.file, name);
        EXPECT_EQ(texels(c.rgba ? GL_RGBA : GL_RGB, c.rgba ? 4 : 3), c.expected);
    }
}

TEST_F(Textures, MaterialTexturesGetAFullMipmapChain) {
    std::vector<unsigned char> pixels(100 * 60 * 3, 128);
    writePng("ring.png", 100, 60, 2, pixels);
    uint32_t name = 0;
    loadMaterialTexture("ring.png", name);
    EXPECT_EQ(bound(), name);
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    int w = level(GL_TEXTURE_WIDTH), h = level(GL_TEXTURE_HEIGHT);
    // A power of two shares no bits with the number below it: 64 & 63 is 0, while an unscaled 100
    // & 99 would give 96.
    EXPECT_EQ(w & (w - 1), 0) << w;  // rescaled to powers of two
    EXPECT_EQ(h & (h - 1), 0) << h;
    // Climbs until the next level has no image. A 128 x 64 base would stop at level 7, where both
    // sides have shrunk to 1.
    int last = 0;
    while (level(GL_TEXTURE_WIDTH, last + 1) > 0) ++last;
    EXPECT_EQ(level(GL_TEXTURE_WIDTH, last), 1);
    EXPECT_EQ(level(GL_TEXTURE_HEIGHT, last), 1);
}

TEST_F(Textures, UnreadableImagesGiveOneLineAndAPlaceholder) {
    ScratchDir::write("broken.png", "not a picture");
    ASSERT_EQ(mkfifo("fifo.png", 0644), 0);  // never written: reading it would wait for ever
    writePng("cut.png", 16, 16, 2, std::vector<unsigned char>(16 * 16 * 3, 99));
    // The argument is evaluated before write is called, so the lambda reads the whole picture
    // before its first half replaces it.
    ScratchDir::write("cut.png", [] {  // a good picture cut off half way
        FILE* f = std::fopen("cut.png", "rb");
        std::string bytes(4096, '\0');
        bytes.resize(std::fread(&bytes[0], 1, bytes.size(), f));
        std::fclose(f);
        return bytes.substr(0, bytes.size() / 2);
    }());
    ScratchDir::write("empty.png", "");
    // Reads at most 4096 bytes of a stored sample and gives an empty string if it cannot be
    // opened.
    auto seed = [](const char* name) {
        FILE* f = std::fopen((std::string(SOURCE_DIR "/fuzz/corpus/image_sdl/") + name).c_str(), "rb");
        std::string bytes(4096, '\0');
        bytes.resize(f ? std::fread(&bytes[0], 1, bytes.size(), f) : 0);
        if (f) std::fclose(f);
        return bytes;
    };
    ScratchDir::write("hang.png", seed("hang-chunk-length.png"));  // its first chunk claims far more than the file holds
    ScratchDir::write("bmp.png", seed("bmp-without-pixels.png"));  // a bitmap header whose depth leaves no pixels
    // Pairs a path with the middle part of its expected message. Backslashes act as folder
    // separators, yet the message repeats the path just as it was passed.
    const std::pair<const char*, const char*> cases[] = {
        {"data\\missing.png", "missing or unreadable"},
        {"broken.png", "cannot be decoded"},
        {"cut.png", "cannot be decoded"},
        {"empty.png", "cannot be decoded"},
        {"hang.png", "cannot be decoded"},
        {"bmp.png", "cannot be decoded"},
        {"fifo.png", "not a regular file"},
        {"\\dev\\zero", "not a regular file"},  // endless
        {"data", "not a regular file"},          // a folder
        {"huge.png", "larger than 16 MB"},       // refused before a byte is read
    };
    // Serves two cases: the folder given as an image, and the missing file inside a folder that
    // does exist.
    mkdir("data", 0755);
    ScratchDir::write("huge.png", "");
    ASSERT_EQ(truncate("huge.png", kMostAssetBytes + 1), 0);  // sparse: no disk is used
    for (const auto& entry : cases) {
        // Plain names, not a structured binding: clang 14 cannot capture those in the lambda.
        const auto& path = entry.first;
        const auto& problem = entry.second;
        // The three loaders must agree on both the message and the placeholder.
        for (int variant = 0; variant < 3; ++variant) {
            SCOPED_TRACE(std::string(path) + " variant " + std::to_string(variant));
            uint32_t name = 0;
            std::string err = captureStderr([&] {
                if (variant == 0) loadTextureRgb(path, name);
                else if (variant == 1) loadTextureRgba(path, name);
                else loadMaterialTexture(path, name);
            });
            // libpng prints a line of its own before ours for a damaged picture.
            const std::string ours = std::string(path) + ": image " + problem + "; a grey check is shown instead\n";
            // Searching with rfind from position 0 matches only at the start. Just one libpng line
            // is removed, so any further output fails the exact comparison below.
            if (err.rfind("libpng error: ", 0) == 0) err.erase(0, err.find('\n') + 1);
            EXPECT_EQ(err, ours);
            EXPECT_NE(name, 0u);
            EXPECT_EQ(bound(), name);
            // The placeholder is 2 texels wide, which tells it from a partly decoded cut.png, 16
            // wide.
            EXPECT_EQ(level(GL_TEXTURE_WIDTH), 2);
        }
    }
}

}  // namespace
