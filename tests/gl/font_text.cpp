/*
 * Checks textured glyph fonts and block text by recording the polygons they emit and comparing
 * positions, instead of reading pixels back. Tests that need a textured font write small glyph
 * images to disk, load them into the global textureFont, and then check advances, texture
 * coordinates and drawn widths against figures worked out from those images. The fixture copies
 * textureFont before each test and puts it back afterwards, so a test may load a font or change
 * its scale. Block text gets its glyphs set directly in memory.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>

#include "app/display.h"
#include "model/font.h"
#include "tests/gl/gl_fixture.h"
#include "tests/gl/model_gl_helpers.h"
#include "tests/sim/scratch_dir.h"

namespace {

using modeltest::captureStderr;
using modeltest::FeedbackPolygon;
using modeltest::recordPolygons;

// Clear white glyph image with opaque ink in columns first..last.
void writeGlyph(const std::string& path, int first, int last) {
    std::vector<unsigned char> pixels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Ink fills rows 3 to 12 of the 16. Everything else is white with zero alpha, so only
            // the alpha channel and the darkness mark a glyph's extent.
            const bool ink = x >= first && x <= last && y > 2 && y < 13;
            const unsigned char p[4] = {static_cast<unsigned char>(ink ? 0 : 255), static_cast<unsigned char>(ink ? 0 : 255),
                                        static_cast<unsigned char>(ink ? 0 : 255), static_cast<unsigned char>(ink ? 255 : 0)};
            pixels.insert(pixels.end(), p, p + 4);
        }
    modeltest::writePng(path, 16, 16, 6, pixels);
}

// Window coordinates come back through the float transform: compare loosely.
#define EXPECT_SPAN(span, lo, hi)                 \
    do {                                          \
        auto got_ = (span);                       \
        EXPECT_NEAR(got_.first, (lo), 1e-3);      \
        EXPECT_NEAR(got_.second, (hi), 1e-3);     \
    } while (0)

// Smallest and largest window x of a set of polygons.
std::pair<float, float> spanX(const std::vector<FeedbackPolygon>& polygons) {
    // The bounds start inverted, so an empty set of polygons returns (1e9, -1e9) and fails a span
    // check instead of passing by chance.
    float lo = 1e9f, hi = -1e9f;
    for (auto& p : polygons)
        for (auto& v : p.vertices) lo = std::fmin(lo, v.x), hi = std::fmax(hi, v.x);
    return {lo, hi};
}

class FontText : public ::testing::Test {
protected:
    void SetUp() override {
        // The window comes first because the GL calls below need a current context. The attributes
        // are pushed before plainFrame so that TearDown's pop also undoes whatever attributes it
        // sets.
        ensureGameWindow();
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        modeltest::plainFrame();
        saved = textureFont;
    }
    void TearDown() override {
        textureFont = saved;
        glPopAttrib();
    }
    // Every glyph inked over columns 5-9 except 'A' (single column 7) and
    // 'B', which has no image.
    std::string loadTestFont() {
        // mkdir does not create parents, so the folders are made from the outside in. The paths
        // are relative, as are the ones the loader reports.
        mkdir("data", 0755);
        mkdir("data/fontimg", 0755);
        mkdir("data/fontimg/test", 0755);
        for (int n = 32; n <= 126; ++n) {
            // Leaving out one image, code 66, exercises the loader's report and its blank glyph
            // while the other 94 load normally.
            if (n == 'B') continue;
            const std::string path = "data/fontimg/test/" + std::to_string(n) + ".png";
            if (n == 'A') writeGlyph(path, 7, 7);
            else writeGlyph(path, 5, 9);
        }
        return captureStderr([] { loadTextureFont("test"); });
    }
    ScratchDir dir;
    TextureFontSettings saved;
};

TEST_F(FontText, GlyphsGetTexturesListsAndAdvances) {
    const std::string report = loadTestFont();
    EXPECT_EQ(report, "data/fontimg/test/66.png: glyph image missing or unreadable; drawn blank\n");
    EXPECT_EQ(textureFont.glyphWidth, 16);
    // The space's image has the same ink as 'C', yet its advance is 10 and not 6: the space does
    // not take its width from its image. The missing 'B' gets that same 10, and the one-column 'A'
    // gets the same 6 as the five-column 'C'.
    EXPECT_EQ(textureFont.advance[' ' - 32], 10);
    EXPECT_EQ(textureFont.advance['A' - 32], 6);
    EXPECT_EQ(textureFont.advance['B' - 32], 10);
    EXPECT_EQ(textureFont.advance['C' - 32], 6);

    glBindTexture(GL_TEXTURE_2D, textureFont.textures['C' - 32]);
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &value);
    EXPECT_EQ(value, 16);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &value);
    EXPECT_EQ(value, GL_RGBA);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);

    // The glyph list is one quad: 6 wide, 16 high, columns 4 to 9 of the image.
    auto polygons = recordPolygons([] { glCallList(textureFont.lists['C' - 32]); });
    ASSERT_EQ(polygons.size(), 2u);  // a quad arrives as two triangles
    EXPECT_SPAN(spanX(polygons), 0, 6);
    // Texture coordinates count columns over 15, the last column's index, so column 4 is 4/15 and
    // column 9 is 9/15. The vertices at x = 0 and y = 0 are checked separately, to tie the low
    // coordinates to the quad's left and lower edges and catch a mirrored image.
    float sMin = 1, sMax = 0, tMin = 1, tMax = 0;
    for (auto& p : polygons)
        for (auto& v : p.vertices) {
            sMin = std::fmin(sMin, v.s), sMax = std::fmax(sMax, v.s);
            tMin = std::fmin(tMin, v.t), tMax = std::fmax(tMax, v.t);
            if (std::fabs(v.x) < 1e-3f) {
                EXPECT_FLOAT_EQ(v.s, 4.0f / 15);
            }
            if (std::fabs(v.y) < 1e-3f) {
                EXPECT_FLOAT_EQ(v.t, 0.02f);
            }
        }
    EXPECT_FLOAT_EQ(sMax, 9.0f / 15);
    EXPECT_FLOAT_EQ(tMax, 0.95f);
    EXPECT_TRUE(recordPolygons([] { glCallList(textureFont.lists['B' - 32]); }).empty());
}

TEST_F(FontText, DrawingAdvancesAndRoundsTheTotal) {
    loadTestFont();
    // A scale of 0.75 makes the total fractional, which brings the rounding into play; zero
    // spacing leaves the advances as the only source of movement.
    textureFont.scaleX = textureFont.scaleY = 0.75f;
    textureFont.spacing = 0;
    int width = 0;
    // Three glyphs of advance 6: 18 x 0.75 = 13.5, drawn width 14 (ties to even).
    auto polygons = recordPolygons([&] { width = drawFontText(100, 50, "CDE"); });
    EXPECT_EQ(width, 14);
    ASSERT_EQ(polygons.size(), 6u);
    // Each glyph arrives as two triangles, so polygons 4 and 5 are the 'E'. It starts after two
    // advances, at 100 + 12 x 0.75 = 109: the pen position is not rounded between glyphs, only the
    // returned width is.
    std::vector<FeedbackPolygon> third(polygons.begin() + 4, polygons.end());
    EXPECT_NEAR(spanX(third).first, 100 + 12 * 0.75f, 1e-3);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // 'B' is blank but still takes the space's advance.
    polygons = recordPolygons([&] { width = drawFontText(0, 0, "BC"); });
    ASSERT_EQ(polygons.size(), 2u);
    // The only polygons are those of 'C', moved right by the blank's advance: 10 x 0.75 = 7.5.
    EXPECT_NEAR(spanX(polygons).first, 10 * 0.75f, 1e-3);
    EXPECT_EQ(width, 12);  // 16 x 0.75

    // Text at a cell of the glyph grid: column 2, row 1 is (24, 12).
    polygons = recordPolygons([&] { drawFontTextAtCell(2, 1, "C"); });
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_NEAR(spanX(polygons).first, 24, 1e-3);
    float yMin = 1e9f;
    for (auto& p : polygons)
        for (auto& v : p.vertices) yMin = std::fmin(yMin, v.y);
    EXPECT_NEAR(yMin, 12, 1e-3);
}

TEST_F(FontText, EmptyTextDrawsNothingAndChangesNoState) {
    GLdouble before[16], after[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, before);
    // Drawing real text leaves texturing off, as the test above shows, so switching it on first
    // reveals whether an empty string touches the state at all.
    glEnable(GL_TEXTURE_2D);
    EXPECT_EQ(drawFontText(5, 5, ""), 0);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    glGetDoublev(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(before[i], after[i]);
}

TEST_F(FontText, MissingFontFolderGivesOneLine) {
    const std::string report = captureStderr([] { loadTextureFont("nosuch"); });
    // A missing folder is reported once, not once for each of the 95 characters, and the glyphs
    // still get the blank advance of 10, so text keeps its layout.
    EXPECT_EQ(report, "data/fontimg/nosuch/: no glyph images; this font draws blank\n");
    EXPECT_EQ(textureFont.advance['A' - 32], 10);
}

TEST_F(FontText, BlockTextScalesWithTheWindowWidth) {
    BlockFont savedFont = blockFont;
    blockFont.glyphs.assign(41, {});
    blockFont.glyphs[0][0] = 1;           // 'A': cell (0, 0)
    // Cells are stored five to a row, so index 24 is the last cell of the glyph. Lighting opposite
    // corners in the two glyphs lets the test measure both the origin and the far edge.
    blockFont.glyphs[1][4 * 5 + 4] = 1;   // 'B': cell (4, 4)
    const int savedWidth = displayState.width;
    for (int width : {800, 1600}) {
        displayState.width = width;
        // Both scales follow the window's width relative to 800, the vertical one too. At 1600 a
        // cell is 6 by 4, so the lit cell of 'b' spans x 96 to 102 and y 16 to 20.
        const float sx = 3.0f * width / 800, sy = 2.0f * width / 800;
        // The lower-case letters draw the glyphs stored for 'A' and 'B'. An advance is 6 cells, so
        // 'b' starts at cell 12 and its lit column 4 lands on cell 16.
        auto polygons = recordPolygons([] { drawBlockText("a!b", 1, 3, 2); });
        ASSERT_EQ(polygons.size(), 4u) << width;  // two cells, two triangles each
        std::vector<FeedbackPolygon> a(polygons.begin(), polygons.begin() + 2), b(polygons.begin() + 2, polygons.end());
        EXPECT_SPAN(spanX(a), 0, sx);
        // '!' has no glyph and leaves a blank of one advance.
        EXPECT_SPAN(spanX(b), 16 * sx, 17 * sx);
        float yMin = 1e9f, yMax = -1e9f;
        for (auto& p : b)
            for (auto& v : p.vertices) yMin = std::fmin(yMin, v.y), yMax = std::fmax(yMax, v.y);
        EXPECT_NEAR(yMin, 4 * sy, 1e-3);
        EXPECT_NEAR(yMax, 5 * sy, 1e-3);
    }
    displayState.width = savedWidth;
    blockFont = savedFont;
}

}  // namespace
