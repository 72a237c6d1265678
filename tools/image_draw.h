// Drawing helpers for the generated images: shapes with supersampled edges,
// text fitted into rectangles, blur and noise.
#pragma once
#include <functional>
#include <string>

#include "tools/font_render.h"
#include "tools/png_writer.h"

struct Rgba {
    double r = 1, g = 1, b = 1, a = 1;
};

// Deterministic value noise in [0, 1), tiling with the given period.
double valueNoise(double x, double y, int period, unsigned seed);
double fractalNoise(double x, double y, int period, unsigned seed, int octaves);

// Fills every pixel from a function of the pixel centre in 0..1 coordinates.
void paint(Image& image, const std::function<Rgba(double u, double v)>& colour);

// Blends a shape over the image: coverage from 4 x 4 samples of inside(x, y)
// in pixel coordinates, colour from colourAt(x, y).
void drawShape(Image& image, const std::function<bool(double x, double y)>& inside,
               const std::function<Rgba(double x, double y)>& colourAt);
void drawShape(Image& image, const std::function<bool(double x, double y)>& inside, Rgba colour);

// Draws text so that it fits the rectangle (pixels) when the image is shown
// with the given screen size per image pixel horizontally and vertically, so the
// letters keep their proportions on screen. Centred when centre is set, else left.
void drawTextFitted(Image& image, const std::string& fontFile, const std::string& text, double x, double y,
                    double w, double h, double screenPerPixelX, double screenPerPixelY, bool centre,
                    const std::function<Rgba(double x, double y)>& colourAt);

// Separable box blur of all channels, repeated three times (close to Gaussian).
void blur(Image& image, int radius);

// A transparent image keeps the colour of its ink in fully transparent pixels,
// so linear filtering does not pull dark fringes in.
void fillTransparent(Image& image, double r, double g, double b);
