// Any bytes as "data\5x5.fnt": every glyph the block font keeps has cells of
// 0 or 1, and there are never more glyphs than six-item blocks in the file.
// The same bytes also serve as a glyph image for the ink measure, within the
// measure's contract (pitch at least four bytes per pixel times the width).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "model/font.h"

namespace {
void measureAsGlyph(const uint8_t* data, size_t size) {
    if (size < 3) return;
    const int width = data[0] % 24, height = data[1] % 24;  // glyph images are 16 x 16; smaller and larger both happen
    const int pitch = width * 4 + (data[2] % 8);
    std::vector<unsigned char> pixels(static_cast<size_t>(pitch) * static_cast<size_t>(height), 0xFF);
    for (size_t i = 0; i < pixels.size() && 3 + i < size; ++i) pixels[i] = data[3 + i];
    for (int code : {kFontFirstCode, 65}) {
        const GlyphExtent e = measureGlyphInk(pixels.empty() ? nullptr : pixels.data(), width, height, pitch, code);
        // An image without ink gets the game's own left 13, right 2.
        check(e.left >= -2 && e.right <= 17 && (e.left <= e.right || (e.left == 13 && e.right == 2)));
        check(e.advance == (code == kFontFirstCode ? kSpaceAdvance : e.right - e.left + 1));
    }
}
}  // namespace

void fuzzSetUp() {
    if (mkdir("data", 0700) != 0) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeScratchFile("data/5x5.fnt", std::string(reinterpret_cast<const char*>(data), size));
    loadBlockFont();
    check(blockFont.glyphs.size() <= size / 6 + 1);
    for (const auto& glyph : blockFont.glyphs)
        for (uint8_t cell : glyph) check(cell == 0 || cell == 1);
    measureAsGlyph(data, size);
    return 0;
}
