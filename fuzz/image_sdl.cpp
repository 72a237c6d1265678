// Any bytes as an image file through the game's decoder, which hands SDL_image's
// surface on in our two formats (3 or 4 bytes per pixel, rows padded to 4
// bytes). The decoded size must match what was allocated, and a glyph
// measure over a 4-byte result stays within the glyph. This harness links the
// SDL platform, but opens no window: decoding needs none.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/platform.h"
#include "fuzz/fuzz_scratch.h"
#include "model/font.h"

void fuzzSetUp() {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeScratchFile("image.png", std::string(reinterpret_cast<const char*>(data), size));
    for (int bytesPerPixel : {3, 4}) {
        DecodedImage image;
        if (!platformDecodeImage("image.png", bytesPerPixel, image)) {
            check(image.pixels.empty() && image.width == 0);
            continue;
        }
        check(image.width >= 0 && image.height >= 0 && image.bytesPerPixel == bytesPerPixel);
        check(image.pitch == ((image.width * bytesPerPixel + 3) & ~3));
        check(image.pixels.size() == static_cast<size_t>(image.pitch) * static_cast<size_t>(image.height));
        if (bytesPerPixel == 4) {
            const GlyphExtent e = measureGlyphInk(image.pixels.data(), image.width, image.height, image.pitch, 65);
            check(e.left >= -2 && e.right <= 17);  // ink at the edge widens past it
        }
    }
    return 0;
}
