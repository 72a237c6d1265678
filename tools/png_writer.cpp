/*
 * Encodes an image to PNG in memory through libpng, then hands the finished bytes to the output
 * code. An empty byte vector stands for failure, so a failed encoding writes no file.
 */
#include "tools/png_writer.h"

#include <png.h>

#include "tools/output.h"

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    // The io pointer is the vector that encodePng passed to png_set_write_fn.
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void noFlush(png_structp) {}

}  // namespace

std::vector<unsigned char> encodePng(const Image& image) {
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return out;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return out;
    }
    // libpng reports errors by jumping back here, so this must be set before the calls below.
    // Clearing drops a half-written PNG, which writePng would otherwise take for a complete one.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return out;
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, image.width, image.height, 8,
                 image.channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(image.at(0, y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool writePng(const std::string& path, const Image& image) {
    std::vector<unsigned char> bytes = encodePng(image);
    return !bytes.empty() && writeOutputFile(path, bytes);
}
