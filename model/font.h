// The block font and the texture font. Loading the block font file, the glyph
// ink measure and text measuring are plain code; drawing is GL layer.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// 5x5 dot-matrix glyphs in file order; cell (column, row) is cells[row * 5 + column].
struct BlockFont {
    std::vector<std::array<uint8_t, 25>> glyphs;
};
extern BlockFont blockFont;

void loadBlockFont();  // reads "data\5x5.fnt"; a missing file gives one line and no glyphs
// Glyph index of an (already upper-cased) character, -1 when the table has none.
int blockGlyphIndex(char c);
void drawBlockText(const std::string& text, float size, float xScale, float yScale);

constexpr int kFontFirstCode = 32;
constexpr int kFontLastCode = 126;
constexpr int kFontGlyphs = kFontLastCode - kFontFirstCode + 1;
constexpr int kSpaceAdvance = 10;

struct TextureFontSettings {
    int glyphWidth = 16;
    int glyphHeight = 16;
    float scaleX = 1.0f;  // start-up sets 0.75
    float scaleY = 1.0f;  // start-up sets 0.75
    int spacing = 0;
    uint32_t textures[kFontGlyphs] = {};
    uint32_t lists[kFontGlyphs] = {};
    int advance[kFontGlyphs] = {};
};
extern TextureFontSettings textureFont;

// Ink columns of one glyph image (4 bytes per pixel R, G, B, A, rows top first).
struct GlyphExtent {
    int left = 0;
    int right = 0;
    int advance = 0;
};
GlyphExtent measureGlyphInk(const unsigned char* pixels, int width, int height, int pitch, int code);
// Advance of one character; characters without a glyph count as a space.
int fontAdvance(unsigned char c);

void loadTextureFont(const std::string& name);
int drawFontText(int x, int y, const std::string& text);
void measureFontText(const std::string& text, int& width, int& height);
int drawFontTextAtCell(int column, int row, const std::string& text);
