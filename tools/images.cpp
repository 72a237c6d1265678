// Textures, sprites, icons and the menu's artwork.
#include "tools/images.h"

#include <algorithm>
#include <cmath>

#include "tools/geom.h"
#include "tools/image_draw.h"
#include "tools/liveries.h"
#include "tools/track_design.h"

namespace {

Rgba mix(Rgba a, Rgba b, double t) {
    t = std::min(1.0, std::max(0.0, t));
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Reflection direction of a sphere-map texel (s, t), t growing with height.
V3 sphereMapDirection(double s, double t) {
    double x = 2 * s - 1, y = 2 * t - 1;
    double d2 = x * x + y * y;
    if (d2 > 1) {
        double d = std::sqrt(d2);
        x /= d;
        y /= d;
        d2 = 1;
    }
    double nz = std::sqrt(1 - d2);
    return {2 * nz * x, 2 * nz * y, 2 * nz * nz - 1};
}

// A sphere map of a world: sky above, ground below, a sun. Rows are stored top
// first and the top row is t = 0, which looks down.
Image sphereMap(Rgba zenith, Rgba horizon, Rgba ground, Rgba sun, unsigned seed) {
    Image image(256, 256, 3);
    paint(image, [&](double u, double v) {
        V3 r = sphereMapDirection(u, v);
        double e = r.y;
        Rgba c;
        if (e >= 0) {
            c = mix(horizon, zenith, std::pow(e, 0.6));
            double cloud = fractalNoise(r.x * 3 + 10, r.z * 3 + 10, 64, seed, 4);
            c = mix(c, Rgba{1, 1, 1, 1}, std::max(0.0, cloud - 0.55) * 1.6 * (1 - e));
        } else {
            c = mix(horizon, ground, std::pow(-e, 0.5) * 1.4);
        }
        V3 sunDir = normalised(V3{0.45, 0.55, 0.7});
        double glow = std::max(0.0, dot(normalised(r), sunDir));
        c = mix(c, sun, std::pow(glow, 40) + 0.3 * std::pow(glow, 6));
        return c;
    });
    return image;
}

Image metaBall() {
    Image image(64, 64, 4);
    paint(image, [](double u, double v) {
        double r2 = ((u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5)) * 4;
        double a = r2 >= 1 ? 0 : (1 - r2) * (1 - r2);
        return Rgba{1, 1, 1, a};
    });
    return image;
}

Image blankTexture() { return Image(128, 128, 3); }

// A frame of corner brackets for a full-screen overlay.
Image overlay() {
    Image image(256, 256, 4);
    fillTransparent(image, 0.6, 0.9, 1.0);
    auto bracket = [](double x, double y) {
        double cx = x < 128 ? x : 256 - x, cy = y < 128 ? y : 256 - y;
        bool arm = (cx >= 6 && cx < 9 && cy >= 6 && cy < 40) || (cy >= 6 && cy < 9 && cx >= 6 && cx < 40);
        bool edge = (cx >= 6 && cx < 7) || (cy >= 6 && cy < 7);
        return arm || (edge && cx < 250 && cy < 250);
    };
    drawShape(image, bracket, Rgba{0.6, 0.9, 1.0, 0.8});
    return image;
}

bool roundedRect(double x, double y, double x0, double y0, double x1, double y1, double r) {
    double cx = std::min(std::max(x, x0 + r), x1 - r), cy = std::min(std::max(y, y0 + r), y1 - r);
    return x >= x0 && x <= x1 && y >= y0 && y <= y1 && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// Icon plate: light on the left, where the HUD prints the count in black.
Image iconPlate(Rgba rim) {
    Image image(64, 64, 4);
    fillTransparent(image, rim.r, rim.g, rim.b);
    drawShape(image, [](double x, double y) { return roundedRect(x, y, 1, 1, 63, 63, 10); }, rim);
    drawShape(image, [](double x, double y) { return roundedRect(x, y, 4, 4, 60, 60, 8); },
              [](double x, double) { return mix(Rgba{0.95, 0.95, 0.92, 0.95}, Rgba{0.75, 0.78, 0.85, 0.95}, x / 64); });
    return image;
}

Image rocketsIcon() {
    Image image = iconPlate(Rgba{0.85, 0.2, 0.1, 1});
    // A rocket rising to the upper right, on the right half of the plate.
    auto local = [](double x, double y, double& a, double& b) {
        double dx = x - 42, dy = y - 32;
        double c = std::cos(rad(45)), s = std::sin(rad(45));
        a = dx * c - dy * s;  // along the rocket
        b = dx * s + dy * c;  // across
    };
    drawShape(image, [&](double x, double y) {
        double a, b;
        local(x, y, a, b);
        return a > -17 && a < -6 && std::fabs(b) < 4 + (-a - 6) * 0.55; },
        Rgba{0.2, 0.25, 0.35, 1});
    drawShape(image, [&](double x, double y) {
        double a, b;
        local(x, y, a, b);
        return std::fabs(b) < 4 && a > -18 && a < 10; }, Rgba{0.9, 0.9, 0.95, 1});
    drawShape(image, [&](double x, double y) {
        double a, b;
        local(x, y, a, b);
        return a >= 10 && a < 19 && std::fabs(b) < 4 * (19 - a) / 9; }, Rgba{0.9, 0.15, 0.1, 1});
    drawShape(image, [&](double x, double y) {
        double a, b;
        local(x, y, a, b);
        return a < -18 && a > -26 && std::fabs(b) < 3 * (a + 26) / 8; }, Rgba{1.0, 0.6, 0.1, 1});
    return image;
}

Image minesIcon() {
    Image image = iconPlate(Rgba{0.95, 0.65, 0.1, 1});
    const double cx = 42, cy = 32;
    drawShape(image, [&](double x, double y) {
        double dx = x - cx, dy = y - cy;
        double r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
        double spike = std::pow(std::fabs(std::cos(a * 4)), 12) * 6;
        return r < 10 + spike; }, Rgba{0.18, 0.18, 0.22, 1});
    drawShape(image, [&](double x, double y) {
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) < 3.5 * 3.5; }, Rgba{1.0, 0.3, 0.1, 1});
    drawShape(image, [&](double x, double y) {
        return (x - cx + 4) * (x - cx + 4) + (y - cy + 4) * (y - cy + 4) < 2.2 * 2.2; }, Rgba{0.7, 0.7, 0.8, 1});
    return image;
}

// Tunnel panels of the statistics screen: a glowing circuit grid on deep blue.
Image menuMap() {
    Image image(256, 256, 3);
    paint(image, [](double u, double v) {
        double n = fractalNoise(u * 8, v * 8, 8, 7, 4);
        Rgba c = mix(Rgba{0.02, 0.05, 0.16, 1}, Rgba{0.06, 0.14, 0.36, 1}, n);
        double gu = std::fabs(u * 8 - std::round(u * 8)), gv = std::fabs(v * 8 - std::round(v * 8));
        double line = std::max(std::exp(-gu * gu * 900), std::exp(-gv * gv * 900));
        c = mix(c, Rgba{0.35, 0.85, 1.0, 1}, line * 0.9);
        double node = std::exp(-(gu * gu + gv * gv) * 400);
        return mix(c, Rgba{1, 1, 1, 1}, node);
    });
    return image;
}

// Two-line logo: the top strip (t 0 to 0.188), the heading that names a
// circuit, and the main block (t 0.275 to 1) are shown side by side, 190 x
// 27.9 and 190 x 95.8 units.
Image menuLogo(const std::string& heading) {
    Image image(256, 256, 4);
    fillTransparent(image, 1, 1, 1);
    const double sx = 190.0 / 256;
    auto chrome = [](double top, double bottom) {
        return [top, bottom](double, double y) {
            double t = (y - top) / (bottom - top);
            return mix(Rgba{1, 1, 1, 1}, Rgba{0.45, 0.8, 1.0, 1}, t);
        };
    };
    drawTextFitted(image, kSansBoldFont, heading, 6, 4, 244, 40, sx, 27.9 / 48.1, true, chrome(8, 44));
    const double top = 0.275 * 256, height = 256 - top, sy = 95.8 / height;
    drawTextFitted(image, kSansBoldFont, "SKARN", 4, top + 4, 248, height * 0.62, sx, sy, true,
                   chrome(top + 4, top + height * 0.62));
    drawShape(image, [&](double x, double y) { return x > 20 && x < 236 && y > top + height * 0.68 && y < top + height * 0.71; },
              Rgba{0.45, 0.8, 1.0, 1});
    drawTextFitted(image, kSansFont, "by Olvek", 40, top + height * 0.75, 176, height * 0.22, sx, sy, true,
                   [](double, double) { return Rgba{0.85, 0.9, 1.0, 1}; });
    return image;
}

// A soft glow of an image's ink, for the pulsing blur layers.
// Only bright ink glows: alpha is weighted by the pixel's brightness.
Image glowOf(const Image& source, int radius, Rgba tint, double gain) {
    Image image = source;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            uint8_t* p = image.at(x, y);
            double brightness = (0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2]) / 255.0;
            p[3] = uint8_t(std::lround(p[3] * brightness * brightness));
            p[0] = uint8_t(std::lround(tint.r * 255));
            p[1] = uint8_t(std::lround(tint.g * 255));
            p[2] = uint8_t(std::lround(tint.b * 255));
        }
    blur(image, radius);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            uint8_t* p = image.at(x, y);
            p[3] = uint8_t(std::min(255.0, std::round(p[3] * gain)));
        }
    return image;
}

// The emblem: a "7" in a ring, shown 130 x 143 units.
Image seven() {
    Image image(256, 256, 4);
    fillTransparent(image, 1, 0.7, 0.2);
    const double sx = 130.0 / 256, sy = 143.0 / 256;
    // A ring that is round on screen: an ellipse in the image.
    auto ellipse = [sx, sy](double x, double y, double r) {
        double dx = (x - 128) * sx, dy = (y - 128) * sy;
        return dx * dx + dy * dy < r * r;
    };
    drawShape(image, [&](double x, double y) { return ellipse(x, y, 64) && !ellipse(x, y, 55); },
              [](double, double y) { return mix(Rgba{1.0, 0.85, 0.3, 1}, Rgba{0.95, 0.4, 0.05, 1}, y / 256); });
    drawShape(image, [&](double x, double y) { return ellipse(x, y, 53); }, Rgba{0.05, 0.08, 0.2, 0.85});
    drawTextFitted(image, kSansBoldFont, "7", 50, 40, 156, 176, sx, sy, true,
                   [](double, double y) { return mix(Rgba{1, 1, 1, 1}, Rgba{1.0, 0.75, 0.3, 1}, (y - 40) / 176); });
    return image;
}

// Stacked white labels on a transparent sheet. bandTop(i) and bandHeight give
// the rows of label i; screen sizes per pixel keep the letters in proportion.
Image labelSheet(int width, int height, const std::vector<std::string>& labels, double bandFraction,
                 double usedFraction, double screenW, double screenH, double sPerLabelWidth) {
    Image image(width, height, 4);
    fillTransparent(image, 1, 1, 1);
    for (size_t i = 0; i < labels.size(); ++i) {
        double top = i * bandFraction * height, rows = usedFraction * height;
        double spx = screenW / (sPerLabelWidth * width), spy = screenH / rows;
        drawTextFitted(image, kSansBoldFont, labels[i], 0.04 * width, top + rows * 0.18, 0.9 * width * sPerLabelWidth,
                       rows * 0.64, spx, spy, false, [](double, double) { return Rgba{1, 1, 1, 1}; });
    }
    return image;
}

// The ship's paint, seen from above: u across (x = -0.6 to 0.6), v along (nose at the top).
// The player's ship is white with a red spine and blue tips and wears a 7.
struct ShipColours {
    Rgba light{0.86, 0.88, 0.92, 1}, lighter{0.95, 0.96, 0.98, 1};
    Rgba spine{0.82, 0.12, 0.08, 1}, stripe{0.1, 0.25, 0.65, 1}, tips{0.1, 0.25, 0.65, 1};
    Rgba disc{0.1, 0.12, 0.2, 1}, figure{1, 0.8, 0.2, 1};
    std::string number = "7";
};

Image shipPaint(const ShipColours& colours) {
    Image image(256, 256, 3);
    paint(image, [&colours](double u, double v) {
        double x = (u - 0.5) * 1.2, z = (0.5 - v) * 2.2;
        double n = fractalNoise(u * 16, v * 16, 16, 3, 3);
        Rgba c = mix(colours.light, colours.lighter, n);
        double ax = std::fabs(x);
        if (ax < 0.028) c = colours.spine;
        else if (ax > 0.045 && ax < 0.055) c = colours.stripe;
        if (ax > 0.44) c = mix(c, colours.tips, 0.9);
        double panel = std::fabs(z * 10 - std::round(z * 10));
        if (panel < 0.04 && ax > 0.06) c = mix(c, Rgba{0.35, 0.36, 0.4, 1}, 0.6);
        return c;
    });
    // Race number on each wing, readable from above.
    for (double side : {-1.0, 1.0}) {
        double cx = (0.5 + side * 0.3 / 1.2) * 256, cy = (0.5 + 0.25 / 2.2) * 256;
        drawShape(image, [&](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) < 15 * 15; },
                  colours.disc);
        drawTextFitted(image, kSansBoldFont, colours.number, cx - 10, cy - 12, 20, 24, 1, 1, true,
                       [&colours](double, double) { return colours.figure; });
    }
    return image;
}

// A rival's paint: its colour over the whole hull, a darker spine and tips,
// and its number in white on a dark disc.
Image liveryPaint(const Livery& livery) {
    ShipColours c;
    const Rgba body{livery.body[0], livery.body[1], livery.body[2], 1};
    const Rgba accent{livery.accent[0], livery.accent[1], livery.accent[2], 1};
    c.light = mix(body, Rgba{0, 0, 0, 1}, 0.08);
    c.lighter = mix(body, Rgba{1, 1, 1, 1}, 0.12);
    c.spine = accent;
    c.stripe = Rgba{0.95, 0.95, 0.95, 1};
    c.tips = accent;
    c.disc = Rgba{0.08, 0.08, 0.1, 1};
    c.figure = Rgba{1, 1, 1, 1};
    c.number = livery.number;
    return shipPaint(c);
}

// A pad's top: a dark plate, a bright rim and a chevron pointing up the road (+z is v = 0).
Image padTexture() {
    Image image(64, 64, 3);
    paint(image, [](double u, double v) {
        Rgba c{0.16, 0.18, 0.24, 1};
        const double x = std::fabs(u - 0.5), edge = std::max(x, std::fabs(v - 0.5));
        if (edge > 0.42) c = Rgba{0.3, 0.85, 1.0, 1};
        const double chevron = v - 0.25 - x * 0.9;  // a V opening down the texture
        if (x < 0.32 && chevron > 0 && chevron < 0.2) c = Rgba{1.0, 0.8, 0.2, 1};
        return c;
    });
    return image;
}

// A rocket's skin round its body: white with a red band and a dark seam.
Image rocketTexture() {
    Image image(64, 64, 3);
    paint(image, [](double u, double v) {
        Rgba c{0.92, 0.92, 0.9, 1};
        if (v > 0.12 && v < 0.22) c = Rgba{0.9, 0.2, 0.12, 1};
        if (std::fabs(u - 0.5) < 0.03) c = Rgba{0.3, 0.3, 0.35, 1};
        return c;
    });
    return image;
}

// A mine's top: a dark shell with warning wedges round a red eye.
Image mineTexture() {
    Image image(64, 64, 3);
    paint(image, [](double u, double v) {
        const double x = u - 0.5, y = v - 0.5, r = std::sqrt(x * x + y * y);
        Rgba c{0.22, 0.22, 0.25, 1};
        const double turn = std::atan2(y, x) / (2 * 3.14159265358979) * 8;
        if (r > 0.3 && r < 0.46 && static_cast<int>(std::floor(turn)) % 2 == 0) c = Rgba{1.0, 0.8, 0.1, 1};
        if (r < 0.12) c = Rgba{0.95, 0.15, 0.1, 1};
        return c;
    });
    return image;
}

}  // namespace

std::vector<NamedImage> buildImages() {
    std::vector<NamedImage> images;
    images.push_back({"data/envMap/sky.png", sphereMap({0.18, 0.32, 0.72, 1}, {0.85, 0.88, 0.95, 1},
                                                       {0.12, 0.10, 0.18, 1}, {1.0, 0.95, 0.8, 1}, 11)});
    images.push_back({"data/metaBall.png", metaBall()});
    images.push_back({"data/blankTex.png", blankTexture()});
    images.push_back({"data/overlay.png", overlay()});
    images.push_back({"data/rockets.png", rocketsIcon()});
    images.push_back({"data/mines.png", minesIcon()});
    images.push_back({"data/weapons/pad.png", padTexture()});
    images.push_back({"data/weapons/rocket.png", rocketTexture()});
    images.push_back({"data/weapons/mine.png", mineTexture()});
    images.push_back({"data/menuMap.png", menuMap()});
    images.push_back({"data/menuMapS.png", sphereMap({0.55, 0.62, 0.75, 1}, {0.95, 0.97, 1.0, 1},
                                                     {0.10, 0.11, 0.14, 1}, {1, 1, 1, 1}, 23)});
    images.push_back({"data/menuMapS2.png", sphereMap({0.55, 0.35, 0.10, 1}, {1.0, 0.88, 0.55, 1},
                                                      {0.18, 0.10, 0.04, 1}, {1, 0.97, 0.85, 1}, 31)});
    // The default circuit's logo is the menu's own; each other circuit gets
    // one with its name as the heading, with the two glow layers the menu draws.
    Image logo = menuLogo(designedTrackName(0));
    for (int i = 0; i < 4; ++i)
        images.push_back({"data/logoBlur/logoBlur" + std::to_string(i) + ".png",
                          glowOf(logo, 2 + 2 * i, Rgba{0.4, 0.8, 1.0, 1}, 1.6)});
    images.push_back({"data/menuLogo.png", logo});
    for (int track = 1; track < designedTrackCount(); ++track) {
        const std::string base = "data/logos/" + std::to_string(track);
        Image own = menuLogo(designedTrackName(track));
        for (int i = 0; i < 2; ++i)
            images.push_back({base + "blur" + std::to_string(i) + ".png",
                              glowOf(own, 2 + 2 * i, Rgba{0.4, 0.8, 1.0, 1}, 1.6)});
        images.push_back({base + ".png", own});
    }
    Image emblem = seven();
    for (int i = 0; i < 2; ++i)
        images.push_back({"data/sevenBlur" + std::to_string(i) + ".png",
                          glowOf(emblem, 3 + 4 * i, Rgba{1.0, 0.7, 0.25, 1}, 1.4)});
    images.push_back({"data/seven.png", emblem});
    // Statistics-screen entries: header, then entries 0 to 4 (0 races, 4 leaves
    // the menu). The track's and the pilot's names change, so the game draws
    // them after their labels. 160 x 19.2 units each.
    images.push_back({"data/menuOptions.png",
                      labelSheet(512, 256, {"MENU", "START RACE", "TRACK:", "PILOT:", "OPTIONS", "LEAVE MENU"},
                                 1.0 / 6, 0.1633333, 160, 19.2, 1.0)});
    // Gear-scene entries: ship view, gear view (no way back), quit. 280 x 30 units.
    images.push_back({"data/menuLogin.png",
                      labelSheet(512, 128, {"VIEW SHIP", "WATCH THE GEARS", "QUIT"}, 1.0 / 3, 0.9 / 3, 280, 30, 1.0)});
    images.push_back({"data/ships/pigeon4/body.png", shipPaint(ShipColours())});
    for (int n = 1; n <= kRivalLiveryCount; ++n)
        images.push_back({"data/ships/pigeon4/" + liveryName(n) + ".png", liveryPaint(kRivalLiveries[n - 1])});
    return images;
}
