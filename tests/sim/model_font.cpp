/*
 * Checks the 5 x 5 block font read from data/5x5.fnt, its character-to-glyph index, and the ink
 * and width measuring of the texture font. The file tests each make a scratch folder, load, then
 * look at the global blockFont and the collected report text, so both are set to a known state
 * where an earlier test could leave something behind. The ink tests build small images in memory,
 * and the width tests run on a fixture that swaps known settings into the global textureFont.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "app/platform_fake.h"
#include "model/font.h"
#include "tests/sim/scratch_dir.h"

namespace {

// Cells lie row by row, five to a row: column 2 of row 1 is cell 7.
bool lit(int glyph, int column, int row) { return blockFont.glyphs[glyph][row * 5 + column] == 1; }

TEST(BlockFontFile, RowsLightTheirOnes) {
    ScratchDir dir;
    mkdir("data", 0755);
    // Only a '1' lights a cell and only the first five characters of a row count, so "x1x1x1x"
    // lights columns 1 and 3.
    ScratchDir::write("data/5x5.fnt",
                      "A\n10001\n111\n0\n\n11111\nx1x1x1x\n"  // short rows stay dark past their end
                      "B\n00000\n00000\n00100\n00000\n00000\n"
                      "\n\n");
    fakeReportText().clear();
    loadBlockFont();
    // The trailing blank lines are one more, empty, item: a third glyph, all dark.
    ASSERT_EQ(blockFont.glyphs.size(), 3u);
    for (uint8_t cell : blockFont.glyphs[2]) EXPECT_EQ(cell, 0);
    EXPECT_TRUE(lit(0, 0, 0));
    EXPECT_FALSE(lit(0, 1, 0));
    EXPECT_TRUE(lit(0, 4, 0));
    EXPECT_TRUE(lit(0, 2, 1));
    EXPECT_FALSE(lit(0, 3, 1));
    EXPECT_FALSE(lit(0, 4, 1));
    EXPECT_FALSE(lit(0, 0, 2));
    // the blank line vanishes: "11111" is row 3, "x1x1x" row 4
    EXPECT_TRUE(lit(0, 4, 3));
    EXPECT_TRUE(lit(0, 1, 4));
    EXPECT_FALSE(lit(0, 0, 4));
    EXPECT_TRUE(lit(1, 2, 2));
    EXPECT_EQ(fakeReportText(), "");
}

TEST(BlockFontFile, MissingFileGivesOneLineAndNoGlyphs) {
    ScratchDir dir;
    // Stale glyphs are put in first, so an empty list afterwards proves the failed load dropped
    // them.
    blockFont.glyphs.assign(3, {});
    fakeReportText().clear();
    loadBlockFont();
    EXPECT_TRUE(blockFont.glyphs.empty());
    EXPECT_EQ(fakeReportText(), "data\\5x5.fnt: block font missing or unreadable; its text is left blank\n");
}

TEST(BlockFontFile, AnEmptyFileGivesNoGlyphs) {
    ScratchDir dir;
    mkdir("data", 0755);
    // An empty file is no failure: the glyphs go as for a missing file, but nothing is reported.
    ScratchDir::write("data/5x5.fnt", "");
    blockFont.glyphs.assign(3, {});
    fakeReportText().clear();
    loadBlockFont();
    EXPECT_TRUE(blockFont.glyphs.empty());
    EXPECT_EQ(fakeReportText(), "");
}

TEST(BlockFontFile, AnEndlessFileIsNotRead) {
    ScratchDir dir;
    mkdir("data", 0755);
    // A plain open of a FIFO without a writer waits for ever, so a loader that did not turn it
    // away would hang this test rather than fail it.
    ASSERT_EQ(mkfifo("data/5x5.fnt", 0644), 0);
    fakeReportText().clear();
    loadBlockFont();
    EXPECT_TRUE(blockFont.glyphs.empty());
    EXPECT_EQ(fakeReportText(), "data\\5x5.fnt: block font not a regular file; its text is left blank\n");
}

TEST(BlockFontFile, GlyphIndexTable) {
    // The pairs sit at the ends of each run: letters 0 to 25, digits 26 to 35, then the space and
    // four signs. Lower case has no glyphs and gives -1.
    const std::pair<char, int> cases[] = {{'A', 0}, {'Z', 25}, {'0', 26}, {'9', 35}, {' ', 36}, {':', 37},
                                          {'.', 38}, {'+', 39}, {'-', 40}, {'a', -1}, {'!', -1}, {'\0', -1}};
    for (auto [c, index] : cases) EXPECT_EQ(blockGlyphIndex(c), index) << c;
}

// A 16 x 16 glyph image, clear white with black ink in the given columns.
std::vector<unsigned char> glyph(std::initializer_list<int> inkColumns, int width = 16, int height = 16) {
    const int pitch = width * 4;
    std::vector<unsigned char> pixels(static_cast<size_t>(pitch * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &pixels[static_cast<size_t>(y * pitch + x * 4)];
            p[0] = p[1] = p[2] = 255;
            p[3] = 0;
        }
    for (int x : inkColumns) {
        // Ink is one opaque pixel on row 7, so an image must be at least 8 rows high.
        unsigned char* p = &pixels[static_cast<size_t>(7 * pitch + x * 4)];
        p[0] = p[1] = p[2] = 0;
        p[3] = 255;
    }
    return pixels;
}

// The left edge is one column before the first ink, but not below 0, and the advance is right -
// left + 1: ink at 5 and 9 gives 4, 9 and 6. With no ink the same sum gives 2 - 13 + 1 = -10.
TEST(GlyphInk, ExtentsAndAdvances) {
    struct Case {
        std::vector<unsigned char> pixels;
        int code;
        int left, right, advance;
    } cases[] = {
        {glyph({5, 9}), 65, 4, 9, 6},
        {glyph({7}), 65, 4, 9, 6},          // narrow ink is widened
        {glyph({0, 15}), 65, 0, 15, 16},
        {glyph({}), 65, 13, 2, -10},        // no ink at all
        {glyph({}), 32, 13, 2, 10},         // the space always advances 10
        {glyph({3, 8}), 32, 2, 8, 10},
    };
    for (const Case& c : cases) {
        GlyphExtent e = measureGlyphInk(c.pixels.data(), 16, 16, 64, c.code);
        EXPECT_EQ(e.left, c.left);
        EXPECT_EQ(e.right, c.right);
        EXPECT_EQ(e.advance, c.advance);
    }
    // Almost-clear pixels count as ink; only exactly FF FF FF 00 is blank.
    std::vector<unsigned char> faint = glyph({});
    // Only the alpha byte of column 6 changes. The lone column is widened by three to the left,
    // hence 3.
    faint[7 * 64 + 6 * 4 + 3] = 1;
    EXPECT_EQ(measureGlyphInk(faint.data(), 16, 16, 64, 65).left, 3);
    // A smaller image is read as clear outside its own pixels.
    std::vector<unsigned char> small = glyph({5}, 8, 8);
    GlyphExtent e = measureGlyphInk(small.data(), 8, 8, 32, 65);
    EXPECT_EQ(e.advance, 6);
}

class FontMeasure : public ::testing::Test {
protected:
    void SetUp() override {
        saved = textureFont;
        textureFont.scaleX = textureFont.scaleY = 0.75f;
        textureFont.spacing = 0;
        // The table starts at the space, so advance[0] is the space and advance[1] is '!'. At
        // scale 0.75 an advance of 7 adds 5.25.
        for (int& a : textureFont.advance) a = 7;
        textureFont.advance[0] = 10;
    }
    void TearDown() override { textureFont = saved; }
    TextureFontSettings saved;
};

TEST_F(FontMeasure, RunningTotalRoundsAfterEveryCharacter) {
    int width = -1, height = -1;
    // Rounding only once at the end would give 15.75 and so 16; 15 shows the total is rounded at
    // each step.
    measureFontText("abc", width, height);
    EXPECT_EQ(width, 15);  // 5.25, 10.25, 15.25 each brought down
    EXPECT_EQ(height, 12);
    measureFontText("a", width, height);
    EXPECT_EQ(width, 5);
    measureFontText("aa", width, height);  // 5 + 5.25 = 10.25
    EXPECT_EQ(width, 10);
    textureFont.advance[1] = 6;
    measureFontText("!!", width, height);  // 4.5 -> 4 (even), 8.5 -> 8
    EXPECT_EQ(width, 8);
}

TEST_F(FontMeasure, EmptyTextLeavesTheResultsAlone) {
    // Callers must set both results beforehand, since empty text writes neither.
    int width = 33, height = 44;
    measureFontText("", width, height);
    EXPECT_EQ(width, 33);
    EXPECT_EQ(height, 44);
}

TEST_F(FontMeasure, SpacingAndCharactersWithoutGlyphs) {
    int width = 0, height = 0;
    textureFont.spacing = 2;
    // Spacing joins each advance before scaling, and the one after the last character is taken off
    // again.
    measureFontText("ab", width, height);  // (9 x 0.75 = 6.75 -> 7), 13.75 -> 14, minus 2
    EXPECT_EQ(width, 12);
    textureFont.spacing = 0;
    measureFontText("\t\xe9", width, height);  // measured as spaces: 7.5 -> 8, 15.5 -> 16
    EXPECT_EQ(width, 16);
}

}  // namespace
