/*
 * Draws into Image pixels in memory: procedural noise, per-pixel painting, antialiased shapes,
 * fitted text and blur. Colours are doubles from 0 to 1 until toByte stores them. Shapes and text
 * both reduce to a coverage per pixel that blendPixel lays over what is already there, so later
 * calls cover earlier ones. paint and fillTransparent overwrite instead, and so belong before any
 * drawing that should remain visible.
 */
#include "tools/image_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Clamps before scaling, so out-of-range colours saturate instead of wrapping; 0.5 becomes 128.
uint8_t toByte(double v) { return static_cast<uint8_t>(std::lround(std::min(1.0, std::max(0.0, v)) * 255.0)); }

// Unsigned arithmetic wraps by definition, so the same inputs give the same value on every run.
// The shifts fold high bits into the low 24 that are kept, and dividing by 2^24 keeps the result
// below 1.
double hash01(int x, int y, unsigned seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / double(0x1000000);
}

// Source-over blend of a colour with coverage into one pixel.
void blendPixel(Image& image, int x, int y, Rgba c, double coverage) {
    uint8_t* p = image.at(x, y);
    double a = c.a * coverage;
    if (a <= 0) return;
    if (image.channels == 3) {
        p[0] = toByte(p[0] / 255.0 * (1 - a) + c.r * a);
        p[1] = toByte(p[1] / 255.0 * (1 - a) + c.g * a);
        p[2] = toByte(p[2] / 255.0 * (1 - a) + c.b * a);
        return;
    }
    // Colour is stored unmultiplied by alpha, so the weighted sum is divided by the new alpha.
    // With a = 0.5 over da = 0.5, oa is 0.75 and the new colour counts for two thirds. Over a
    // fully transparent pixel, the result is exactly c's colour.
    double da = p[3] / 255.0;
    double oa = a + da * (1 - a);
    if (oa <= 0) return;
    p[0] = toByte((c.r * a + p[0] / 255.0 * da * (1 - a)) / oa);
    p[1] = toByte((c.g * a + p[1] / 255.0 * da * (1 - a)) / oa);
    p[2] = toByte((c.b * a + p[2] / 255.0 * da * (1 - a)) / oa);
    p[3] = toByte(oa);
}

}  // namespace

double valueNoise(double x, double y, int period, unsigned seed) {
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    double fx = x - x0, fy = y - y0;
    auto corner = [&](int cx, int cy) {
        // The second modulo brings negative cells into range: with period 8, cell -1 becomes 7 and
        // cell 8 becomes 0, which makes the pattern tile. The period must be positive.
        return hash01(((cx % period) + period) % period, ((cy % period) + period) % period, seed);
    };
    // Smoothstep weights have zero slope at both ends, so no creases show along the cell borders.
    double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    double a = corner(x0, y0) + (corner(x0 + 1, y0) - corner(x0, y0)) * sx;
    double b = corner(x0, y0 + 1) + (corner(x0 + 1, y0 + 1) - corner(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

// Each octave doubles the frequency and halves the weight. The period doubles along with the
// coordinates, so the sum still tiles. Dividing by the total weight, 0.875 for three octaves,
// keeps the range of valueNoise; octaves must be at least 1.
double fractalNoise(double x, double y, int period, unsigned seed, int octaves) {
    double sum = 0, amplitude = 0.5, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * valueNoise(x, y, period, seed + o * 17);
        total += amplitude;
        x *= 2;
        y *= 2;
        period *= 2;
        amplitude *= 0.5;
    }
    return sum / total;
}

void paint(Image& image, const std::function<Rgba(double, double)>& colour) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            Rgba c = colour((x + 0.5) / image.width, (y + 0.5) / image.height);
            uint8_t* p = image.at(x, y);
            p[0] = toByte(c.r);
            p[1] = toByte(c.g);
            p[2] = toByte(c.b);
            if (image.channels == 4) p[3] = toByte(c.a);
        }
}

void drawShape(Image& image, const std::function<bool(double, double)>& inside,
               const std::function<Rgba(double, double)>& colourAt) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)) ++hits;
            // The colour is asked for once, at the pixel's centre, which may lie just outside the
            // shape when only a corner is covered. Eight hits out of 16 blend at half strength.
            if (hits) blendPixel(image, x, y, colourAt(x + 0.5, y + 0.5), hits / 16.0);
        }
}

void drawShape(Image& image, const std::function<bool(double, double)>& inside, Rgba colour) {
    drawShape(image, inside, [colour](double, double) { return colour; });
}

void drawTextFitted(Image& image, const std::string& fontFile, const std::string& text, double x, double y,
                    double w, double h, double screenPerPixelX, double screenPerPixelY, bool centre,
                    const std::function<Rgba(double, double)>& colourAt) {
    GreyBitmap glyphs = renderTextLine(fontFile, text, 96);
    if (glyphs.width == 0) return;
    // Size on screen keeps the font's proportions; convert back to image pixels.
    double screenW = w * screenPerPixelX, screenH = h * screenPerPixelY;
    // The tighter side sets the scale. Ink of 300 x 60 in a 100 x 50 box at 2 x 1 screen units per
    // pixel has 200 x 50 available, so k is 2/3 and the text covers 100 x 40 image pixels.
    double k = std::min(screenW / glyphs.width, screenH / glyphs.height);
    double drawW = glyphs.width * k / screenPerPixelX, drawH = glyphs.height * k / screenPerPixelY;
    double left = centre ? x + (w - drawW) / 2 : x;
    double top = y + (h - drawH) / 2;
    // The extra pixels around the box catch the soft edge of the interpolation, and the limits
    // keep the loop inside the image.
    for (int py = std::max(0, int(top) - 1); py < std::min(image.height, int(top + drawH) + 2); ++py)
        for (int px = std::max(0, int(left) - 1); px < std::min(image.width, int(left + drawW) + 2); ++px) {
            // Average the glyph coverage over the pixel's footprint.
            double sum = 0;
            const int n = 4;
            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx) {
                    double gx = (px + (sx + 0.5) / n - left) / drawW * glyphs.width;
                    double gy = (py + (sy + 0.5) / n - top) / drawH * glyphs.height;
                    // Coverage samples sit at texel centres, hence the half-texel shift. floor
                    // matters left of the first one: gx = 0.2 gives ix = -1 and fx = 0.7, mixing
                    // 30% of the zero that at() returns outside with 70% of column 0.
                    int ix = static_cast<int>(std::floor(gx - 0.5)), iy = static_cast<int>(std::floor(gy - 0.5));
                    double fx = gx - 0.5 - ix, fy = gy - 0.5 - iy;
                    double a = glyphs.at(ix, iy) * (1 - fx) + glyphs.at(ix + 1, iy) * fx;
                    double b = glyphs.at(ix, iy + 1) * (1 - fx) + glyphs.at(ix + 1, iy + 1) * fx;
                    sum += (a * (1 - fy) + b * fy) / 255.0;
                }
            double coverage = sum / (n * n);
            if (coverage > 0) blendPixel(image, px, py, colourAt(px + 0.5, py + 0.5), coverage);
        }
}

void blur(Image& image, int radius) {
    if (radius <= 0) return;
    const int c = image.channels;
    // Doubles hold the values through all three passes, so rounding happens just once, at the end.
    std::vector<double> buffer(image.pixels.begin(), image.pixels.end()), temp(buffer.size());
    auto index = [&](int x, int y) { return (size_t(y) * image.width + x) * c; };
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                for (int k = 0; k < c; ++k) {
                    double s = 0;
                    for (int d = -radius; d <= radius; ++d) {
                        // Past the border the edge pixel is repeated, so the divisor stays 2 *
                        // radius + 1 and edges do not darken. Channels are averaged separately,
                        // without weighting by alpha, so the colour of transparent pixels spreads
                        // too.
                        int xx = std::min(image.width - 1, std::max(0, x + d));
                        s += buffer[index(xx, y) + k];
                    }
                    temp[index(x, y) + k] = s / (2 * radius + 1);
                }
        // The vertical sweep reads temp, which must be complete first because it needs rows below
        // the current one.
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                for (int k = 0; k < c; ++k) {
                    double s = 0;
                    for (int d = -radius; d <= radius; ++d) {
                        int yy = std::min(image.height - 1, std::max(0, y + d));
                        s += temp[index(x, yy) + k];
                    }
                    buffer[index(x, y) + k] = s / (2 * radius + 1);
                }
    }
    for (size_t i = 0; i < buffer.size(); ++i)
        image.pixels[i] = static_cast<uint8_t>(std::lround(std::min(255.0, std::max(0.0, buffer[i]))));
}

void fillTransparent(Image& image, double r, double g, double b) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            uint8_t* p = image.at(x, y);
            p[0] = toByte(r);
            p[1] = toByte(g);
            p[2] = toByte(b);
            // Three-channel images have no alpha to clear and simply end up filled with the solid
            // colour.
            if (image.channels == 4) p[3] = 0;
        }
}
