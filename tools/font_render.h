// Text rendering through FreeType, the texture-font glyphs and the block font.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/png_writer.h"

extern const char* const kSansFont;      // DejaVu Sans
extern const char* const kSansBoldFont;  // DejaVu Sans Bold

// A coverage map (0..255), rows top first.
struct GreyBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;
    uint8_t at(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : coverage[size_t(y) * width + x];
    }
};

// A line of text at the given pixel size, cropped to its ink. Empty on failure.
GreyBitmap renderTextLine(const std::string& fontFile, const std::string& text, int pixelSize);

// The 16 x 16 RGBA image of one texture-font character: white ink with alpha on
// a background of exactly FF FF FF 00. ok is false when the font cannot be read.
Image textureFontGlyph(int code, bool* ok);

// The text of data\5x5.fnt: 41 blocks, A-Z, 0-9, space, ':', '.', '+', '-'.
std::string blockFontText();
