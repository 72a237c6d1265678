// docs/bad-input.md held to the program for its image and glyph rows: each
// row's input is fed to the texture or font loader in the GL window, and what
// reaches the console must be the one line the row quotes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/font.h"
#include "model/texture.h"
#include "tests/gl/gl_fixture.h"
#include "tests/gl/model_gl_helpers.h"
#include "tests/sim/bad_input_doc.h"
#include "tests/sim/scratch_dir.h"

namespace {

using badinputdoc::Fill;

// A font folder data/fontimg/t/ with an image for every glyph but 'B'; `b`
// then makes what stands in its place.
void loadFontWithout66(void (*b)(const std::string& path)) {
    if (std::system("mkdir -p data/fontimg/t") != 0) std::abort();
    const std::vector<unsigned char> pixels(16 * 16 * 4, 255);
    for (int n = kFontFirstCode; n <= kFontLastCode; ++n) {
        const std::string path = "data/fontimg/t/" + std::to_string(n) + ".png";
        if (n == 'B') b(path);
        else modeltest::writePng(path, 16, 16, 6, pixels);
    }
    loadTextureFont("t");
}

uint32_t texture = 0;

struct Case {
    const char* input;  // the row, by its first cell
    Fill fill;          // its placeholders, filled in for this input
    void (*make)();     // feeds the input to the game, in a scratch folder holding data/
};

const Case kCases[] = {
    {"PNG texture missing", {{"<path>", "data\\none.png"}}, [] { loadTextureRgb("data\\none.png", texture); }},
    {"image is a FIFO, a device or a folder", {{"<path>", "data\\pipe.png"}},
     [] {
         if (mkfifo("data/pipe.png", 0644) != 0) std::abort();
         loadTextureRgba("data\\pipe.png", texture);
     }},
    {"empty or cut-short PNG, or a PNG chunk that claims more bytes than the file holds",
     {{"<path>", "data\\empty.png"}},
     [] {
         ScratchDir::write("data/empty.png", "");
         loadTextureRgb("data\\empty.png", texture);
     }},
    {"not a PNG at all (a bitmap or any other format is never handed to a decoder), or a PNG whose decoded picture "
     "has no pixels or an unusable depth",
     {{"<path>", "data\\bitmap.png"}},
     [] {
         ScratchDir::write("data/bitmap.png", std::string("BM") + std::string(60, '\0'));
         loadMaterialTexture("data\\bitmap.png", texture);
     }},
    {"one glyph image missing", {{"<path>", "data/fontimg/t/66.png"}}, [] { loadFontWithout66([](const std::string&) {}); }},
    {"glyph image is a FIFO, a device or a folder", {{"<path>", "data/fontimg/t/66.png"}},
     [] {
         loadFontWithout66([](const std::string& path) {
             if (mkfifo(path.c_str(), 0644) != 0) std::abort();
         });
     }},
    {"the glyph folder missing", {{"<name>", "nosuch"}}, [] { loadTextureFont("nosuch"); }},
};

TEST(BadInputTable, ImageAndGlyphRowsSayWhatTheGameSays) {
    ensureGameWindow();
    const std::vector<badinputdoc::Row> table = badinputdoc::rows();
    ASSERT_GT(table.size(), 30u) << "docs/bad-input.md not found or not read";
    const TextureFontSettings saved = textureFont;
    std::vector<std::string> fed;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.input);
        fed.push_back(c.input);
        ScratchDir dir;
        if (mkdir("data", 0755) != 0) std::abort();
        const std::string said = modeltest::captureStderr(c.make);
        EXPECT_EQ(said, badinputdoc::filled(badinputdoc::lineOf(table, c.input), c.fill) + "\n");
    }
    textureFont = saved;
    // The rows the windowless table test leaves to this one are all here.
    std::vector<std::string> left = badinputdoc::rowsCheckedInGl();
    std::sort(fed.begin(), fed.end());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(fed, left);
}

}  // namespace
