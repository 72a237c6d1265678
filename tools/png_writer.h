// 8-bit RGB or RGBA images and their PNG encoding.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Image {
    int width = 0;
    int height = 0;
    int channels = 3;  // 3 (RGB) or 4 (RGBA)
    std::vector<uint8_t> pixels;  // rows top first

    Image() = default;
    Image(int w, int h, int c) : width(w), height(h), channels(c), pixels(size_t(w) * h * c, 0) {}
    uint8_t* at(int x, int y) { return &pixels[(size_t(y) * width + x) * channels]; }
    const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * width + x) * channels]; }
};

// PNG bytes of the image (no time stamp, so the output is the same every run).
std::vector<unsigned char> encodePng(const Image& image);
bool writePng(const std::string& path, const Image& image);
