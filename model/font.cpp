/*
 * Loads the dot-matrix glyphs and works out the widths that text layout depends on. blockFont and
 * textureFont are shared with the drawing code: loadBlockFont fills the first, and loadTextureFont
 * fills the second's advance table from measureGlyphInk. Advances are zero until then, so text has
 * to be measured after the texture font is loaded.
 */
#include <cstring>

#include "app/console.h"
#include "app/numfmt.h"
#include "app/textio.h"
#include "model/font.h"

BlockFont blockFont;
TextureFontSettings textureFont;

void loadBlockFont() {
    static const char* const kPath = "data\\5x5.fnt";
    blockFont.glyphs.clear();
    TextReader reader(kPath);
    if (!reader.isOpen()) {
        reportProblem(kPath, "block font " + reader.problem() + "; its text is left blank");
        return;
    }
    while (!reader.atEnd()) {
        std::array<uint8_t, 25> glyph{};
        reader.readText();  // block header, not used
        for (int row = 0; row < 5; ++row) {
            std::string_view cells = reader.readText();
            for (size_t p = 0; p < 5 && p < cells.size(); ++p)
                glyph[static_cast<size_t>(row) * 5 + p] = cells[p] == '1' ? 1 : 0;
        }
        // A glyph's place in the file is its index, so the file must follow blockGlyphIndex: A to
        // Z, 0 to 9, space, colon, point, plus, minus.
        blockFont.glyphs.push_back(glyph);
    }
}

int blockGlyphIndex(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= '0' && c <= '9') return 26 + (c - '0');
    switch (c) {
        case ' ': return 36;
        case ':': return 37;
        case '.': return 38;
        case '+': return 39;
        case '-': return 40;
        default: return -1;
    }
}

GlyphExtent measureGlyphInk(const unsigned char* pixels, int width, int height, int pitch, int code) {
    GlyphExtent e;
    int left = 16, right = 0;
    for (int x = 0; x < 16; ++x) {
        for (int y = 0; y < 16; ++y) {
            // Outside a smaller image counts as clear white.
            if (!pixels || x >= width || y >= height) continue;
            const unsigned char* p = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch) + static_cast<size_t>(x) * 4;
            const uint32_t value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
            // Only fully transparent white is blank; a transparent pixel of another colour counts
            // as ink.
            if (value == 0x00FFFFFFu) continue;
            if (x < left) left = x;
            if (x > right) right = x;
        }
    }
    left -= 1;
    if (left < 0) left = 0;
    // Narrow glyphs are widened on both sides: ink in column 7 alone gives 6 to 7, then 4 to 9, an
    // advance of 6.
    if (right - left < 3) {
        left -= 2;
        right += 2;
    }
    e.left = left;
    e.right = right;
    e.advance = right - left + 1;
    // An image without ink would come out at -10 here, so the space takes a fixed width.
    if (code == kFontFirstCode) e.advance = kSpaceAdvance;
    return e;
}

int fontAdvance(unsigned char c) {
    int code = c >= kFontFirstCode && c <= kFontLastCode ? c : kFontFirstCode;
    return textureFont.advance[code - kFontFirstCode];
}

void measureFontText(const std::string& text, int& width, int& height) {
    // Empty text leaves both outputs as the caller set them.
    if (text.empty()) return;
    int total = 0;
    for (unsigned char c : text)
        total = roundEven(total + static_cast<double>(textureFont.spacing + fontAdvance(c)) * textureFont.scaleX);
    width = total - textureFont.spacing;
    height = roundEven(static_cast<double>(textureFont.glyphHeight) * textureFont.scaleY);
}
