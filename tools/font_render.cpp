/*
 * Turns text and single characters into pixels through FreeType, and writes out a small block font
 * as text. Both FreeType paths open a face through FaceHandle and read each rendered bitmap from
 * the face's glyph slot, which the next load overwrites, so a glyph must be copied out before
 * moving on. renderTextLine draws on an oversized canvas and crops it to the ink, while
 * textureFontGlyph places one character in a fixed cell. An unreadable font gives an empty bitmap
 * or a blank cell. blockFontText needs no font and works from a constant table.
 */
#include "tools/font_render.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

// The extern declarations in the header give these constants external linkage; without them, const
// at namespace scope would make them private to this source file.
const char* const kSansFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kSansBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

namespace {

class FaceHandle {
public:
    // Failure at any step leaves face_ null, so callers have one thing to test before using the
    // handle.
    FaceHandle(const std::string& file, int pixelSize) {
        if (FT_Init_FreeType(&library_) != 0) return;
        if (FT_New_Face(library_, file.c_str(), 0, &face_) != 0) {
            face_ = nullptr;
            return;
        }
        // Width 0 tells FreeType to use the same value as the height. A face that refuses the size
        // is released here, so a non-null face has its size set.
        if (FT_Set_Pixel_Sizes(face_, 0, pixelSize) != 0) {
            FT_Done_Face(face_);
            face_ = nullptr;
        }
    }
    ~FaceHandle() {
        // The face belongs to the library, so it has to go first.
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }
    FT_Face face() const { return face_; }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// Copies the rendered glyph of the face's slot into a coverage buffer at (penX, baseline).
void stamp(FT_GlyphSlot slot, int penX, int baseline, int width, int height, std::vector<uint8_t>& out) {
    const FT_Bitmap& bm = slot->bitmap;
    for (unsigned row = 0; row < bm.rows; ++row)
        for (unsigned col = 0; col < bm.width; ++col) {
            int x = penX + slot->bitmap_left + int(col);
            // bitmap_top counts upwards from the baseline while canvas rows count downwards, hence
            // the subtraction: baseline 20 and bitmap_top 14 put the first row at y = 6.
            int y = baseline - slot->bitmap_top + int(row);
            if (x < 0 || y < 0 || x >= width || y >= height) continue;
            uint8_t v = bm.buffer[row * bm.pitch + col];
            uint8_t& d = out[size_t(y) * width + x];
            // Neighbouring glyph boxes can overlap; keeping the larger value stops one glyph's
            // empty pixels from erasing another's ink.
            d = std::max(d, v);
        }
}

}  // namespace

GreyBitmap renderTextLine(const std::string& fontFile, const std::string& text, int pixelSize) {
    GreyBitmap result;
    FaceHandle handle(fontFile, pixelSize);
    FT_Face face = handle.face();
    if (!face) return result;
    const int margin = pixelSize;
    // Room for two pixel sizes per byte plus a margin at each end, to be cropped later. Two
    // characters at size 10 give a canvas 60 wide and 30 high, with the baseline at row 20.
    const int width = int(text.size()) * pixelSize * 2 + 2 * margin;
    const int height = pixelSize * 3;
    const int baseline = pixelSize * 2;
    std::vector<uint8_t> canvas(size_t(width) * height, 0);
    int pen = margin;
    FT_UInt previous = 0;
    // Each byte is looked up as one character code from 0 to 255; unsigned char keeps values above
    // 127 from turning negative.
    for (unsigned char c : text) {
        FT_UInt index = FT_Get_Char_Index(face, c);
        if (previous && index && FT_HAS_KERNING(face)) {
            FT_Vector kern;
            // Kerning and advances come in 1/64 pixel, so shifting by 6 gives whole pixels: -64
            // moves the pen back by 1.
            if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kern) == 0) pen += int(kern.x >> 6);
        }
        // A glyph that fails to load is skipped without moving the pen, and previous still names
        // the last glyph drawn.
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) continue;
        stamp(face->glyph, pen, baseline, width, height, canvas);
        pen += int(face->glyph->advance.x >> 6);
        previous = index;
    }
    // The box starts inside out, so the first inked pixel sets all four sides. If x1 is still -1
    // after the scan, as for empty text or spaces alone, there was no ink.
    int x0 = width, x1 = -1, y0 = height, y1 = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (canvas[size_t(y) * width + x]) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return result;
    result.width = x1 - x0 + 1;
    result.height = y1 - y0 + 1;
    result.coverage.resize(size_t(result.width) * result.height);
    // Copied row by row because the canvas rows are longer than the cropped ones.
    for (int y = 0; y < result.height; ++y)
        std::memcpy(&result.coverage[size_t(y) * result.width], &canvas[size_t(y + y0) * width + x0], result.width);
    return result;
}

Image textureFontGlyph(int code, bool* ok) {
    // Transparent white everywhere: the game measures ink as any other pixel.
    Image image(16, 16, 4);
    for (int i = 0; i < 16 * 16; ++i) {
        uint8_t* p = &image.pixels[size_t(i) * 4];
        p[0] = p[1] = p[2] = 0xFF;
        p[3] = 0;
    }
    // 13-pixel DejaVu Sans: capitals about 10 pixels, descenders inside the cell.
    static FaceHandle handle(kSansFont, 13);
    FT_Face face = handle.face();
    // Set before the early returns, so a space still reports whether the font could be read.
    if (ok) *ok = face != nullptr;
    if (!face || code == ' ') return image;
    if (FT_Load_Char(face, FT_ULong(code), FT_LOAD_RENDER) != 0) return image;
    FT_GlyphSlot slot = face->glyph;
    const int baseline = 12;
    int left = 1 + slot->bitmap_left;
    // Slides a wide glyph left to fit the cell: width 14 at left 3 moves to 2. One wider than 16
    // starts at 0 and is clipped on the right by the bounds test below.
    left = std::max(0, std::min(left, 16 - int(slot->bitmap.width)));
    for (unsigned row = 0; row < slot->bitmap.rows; ++row)
        for (unsigned col = 0; col < slot->bitmap.width; ++col) {
            int x = left + int(col);
            int y = baseline - slot->bitmap_top + int(row);
            if (x < 0 || y < 0 || x >= 16 || y >= 16) continue;
            uint8_t v = slot->bitmap.buffer[row * slot->bitmap.pitch + col];
            // Only alpha changes, so antialiased edges keep the pure white set above.
            if (v) image.at(x, y)[3] = v;
        }
    return image;
}

std::string blockFontText() {
    // Five rows of five cells, top row first, where '1' is ink.
    struct Glyph {
        const char* header;
        const char* rows[5];
    };
    static const Glyph glyphs[41] = {
        {"A", {"01110", "10001", "11111", "10001", "10001"}},
        {"B", {"11110", "10001", "11110", "10001", "11110"}},
        {"C", {"01111", "10000", "10000", "10000", "01111"}},
        {"D", {"11110", "10001", "10001", "10001", "11110"}},
        {"E", {"11111", "10000", "11110", "10000", "11111"}},
        {"F", {"11111", "10000", "11110", "10000", "10000"}},
        {"G", {"01111", "10000", "10011", "10001", "01111"}},
        {"H", {"10001", "10001", "11111", "10001", "10001"}},
        {"I", {"11111", "00100", "00100", "00100", "11111"}},
        {"J", {"00111", "00001", "00001", "10001", "01110"}},
        {"K", {"10001", "10010", "11100", "10010", "10001"}},
        {"L", {"10000", "10000", "10000", "10000", "11111"}},
        {"M", {"10001", "11011", "10101", "10001", "10001"}},
        {"N", {"10001", "11001", "10101", "10011", "10001"}},
        {"O", {"01110", "10001", "10001", "10001", "01110"}},
        {"P", {"11110", "10001", "11110", "10000", "10000"}},
        {"Q", {"01110", "10001", "10101", "10010", "01101"}},
        {"R", {"11110", "10001", "11110", "10010", "10001"}},
        {"S", {"01111", "10000", "01110", "00001", "11110"}},
        {"T", {"11111", "00100", "00100", "00100", "00100"}},
        {"U", {"10001", "10001", "10001", "10001", "01110"}},
        {"V", {"10001", "10001", "10001", "01010", "00100"}},
        {"W", {"10001", "10001", "10101", "11011", "10001"}},
        {"X", {"10001", "01010", "00100", "01010", "10001"}},
        {"Y", {"10001", "01010", "00100", "00100", "00100"}},
        {"Z", {"11111", "00010", "00100", "01000", "11111"}},
        {"0", {"01110", "10011", "10101", "11001", "01110"}},
        {"1", {"00100", "01100", "00100", "00100", "01110"}},
        {"2", {"11110", "00001", "01110", "10000", "11111"}},
        {"3", {"11110", "00001", "00110", "00001", "11110"}},
        {"4", {"10010", "10010", "11111", "00010", "00010"}},
        {"5", {"11111", "10000", "11110", "00001", "11110"}},
        {"6", {"01110", "10000", "11110", "10001", "01110"}},
        {"7", {"11111", "00001", "00010", "00100", "00100"}},
        {"8", {"01110", "10001", "01110", "10001", "01110"}},
        {"9", {"01110", "10001", "01111", "00001", "01110"}},
        {"space", {"00000", "00000", "00000", "00000", "00000"}},
        {"colon", {"00000", "00100", "00000", "00100", "00000"}},
        {"full stop", {"00000", "00000", "00000", "00000", "00100"}},
        {"plus", {"00000", "00100", "01110", "00100", "00000"}},
        {"minus", {"00000", "00000", "01110", "00000", "00000"}},
    };
    // Headers are words, never blank: a blank header would be skipped by the
    // reader and shift every row after it.
    std::string out;
    // Each glyph becomes six CRLF-ended lines, its header and then its rows, so the 41 entries
    // give 246 lines in table order.
    for (const Glyph& g : glyphs) {
        out += std::string("glyph ") + g.header + "\r\n";
        for (const char* row : g.rows) out += std::string(row) + "\r\n";
    }
    return out;
}
