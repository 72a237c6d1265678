// The desktop icon: the ship seen from behind over a road running into the
// night, its two engines lit. Drawn in unit coordinates so every size is the
// same picture; shapes stay bold so 16 pixels still reads as a ship.
#include "tools/icon.h"

#include <algorithm>
#include <cmath>

#include "tools/image_draw.h"

namespace {

bool inRoundedSquare(double u, double v, double margin, double radius) {
    double cu = std::min(std::max(u, margin + radius), 1 - margin - radius);
    double cv = std::min(std::max(v, margin + radius), 1 - margin - radius);
    return u >= margin && u <= 1 - margin && v >= margin && v <= 1 - margin &&
           (u - cu) * (u - cu) + (v - cv) * (v - cv) <= radius * radius;
}

// Same sign of all three edge functions: inside, whichever the winding.
bool inTriangle(double u, double v, double ax, double ay, double bx, double by, double cx, double cy) {
    double d1 = (u - bx) * (ay - by) - (ax - bx) * (v - by);
    double d2 = (u - cx) * (by - cy) - (bx - cx) * (v - cy);
    double d3 = (u - ax) * (cy - ay) - (cx - ax) * (v - ay);
    bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

Rgba mixed(Rgba a, Rgba b, double t) {
    t = std::min(std::max(t, 0.0), 1.0);
    return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

Image gameIcon(int size) {
    Image image(size, size, 4);
    fillTransparent(image, 0.05, 0.07, 0.2);
    const double s = size;
    auto unit = [s](double x, double y, double& u, double& v) {
        u = x / s;
        v = y / s;
    };

    // Plate: night sky fading to a dark ground.
    drawShape(image, [&](double x, double y) {
        double u, v;
        unit(x, y, u, v);
        return inRoundedSquare(u, v, 0.03, 0.17); },
        [&](double, double y) { return mixed(Rgba{0.10, 0.16, 0.42, 1}, Rgba{0.02, 0.03, 0.09, 1}, y / s); });

    // A glow along the horizon, behind the road's far end.
    drawShape(image, [&](double x, double y) {
        double u, v;
        unit(x, y, u, v);
        return inRoundedSquare(u, v, 0.03, 0.17) && v > 0.30 && v < 0.52; },
        [&](double, double y) {
            double d = std::fabs(y / s - 0.41) / 0.11;
            return Rgba{0.75, 0.35, 0.85, 0.55 * (1 - d) * (1 - d)}; });

    // The road running to the horizon: cyan edges round a dark surface.
    drawShape(image, [&](double x, double y) {
        double u, v;
        unit(x, y, u, v);
        return v < 0.97 && inTriangle(u, v, 0.5, 0.30, 0.02, 1.25, 0.98, 1.25) && v > 0.40; },
        Rgba{0.35, 0.95, 1.0, 1});
    drawShape(image, [&](double x, double y) {
        double u, v;
        unit(x, y, u, v);
        return v < 0.97 && inTriangle(u, v, 0.5, 0.33, 0.12, 1.25, 0.88, 1.25) && v > 0.40; },
        [&](double, double y) { return mixed(Rgba{0.12, 0.13, 0.25, 1}, Rgba{0.24, 0.26, 0.40, 1}, y / s); });

    // Engine flames below the hull's back, flaring downward.
    for (double side : {-1.0, 1.0}) {
        const double cx = 0.5 + side * 0.17, cy = 0.76;
        drawShape(image, [&](double x, double y) {
            double u, v;
            unit(x, y, u, v);
            double du = (u - cx) / 0.09, dv = (v - cy) / 0.11;
            return du * du + dv * dv < 1; },
            [&](double x, double y) {
                double u, v;
                unit(x, y, u, v);
                double du = (u - cx) / 0.09, dv = (v - cy) / 0.11;
                return mixed(Rgba{1.0, 0.97, 0.7, 1}, Rgba{1.0, 0.42, 0.05, 1}, std::sqrt(du * du + dv * dv)); });
    }

    // Hull: low and wide, seen from behind, lit from above.
    drawShape(image, [&](double x, double y) {
        double u, v;
        unit(x, y, u, v);
        return inTriangle(u, v, 0.5, 0.47, 0.08, 0.66, 0.92, 0.66) ||
               (v >= 0.62 && v <= 0.73 && std::fabs(u - 0.5) <= 0.42 - (v - 0.62) * 0.9); },
        [&](double, double y) { return mixed(Rgba{0.97, 0.98, 1.0, 1}, Rgba{0.50, 0.55, 0.68, 1}, (y / s - 0.47) / 0.26); });
    // Canopy, with a glint.
    drawShape(image, [&](double x, double y) {
        double u, v;
        unit(x, y, u, v);
        double du = (u - 0.5) / 0.11, dv = (v - 0.57) / 0.06;
        return du * du + dv * dv < 1 && v < 0.60; },
        Rgba{0.06, 0.10, 0.26, 1});
    drawShape(image, [&](double x, double y) {
        double u, v;
        unit(x, y, u, v);
        double du = (u - 0.46) / 0.04, dv = (v - 0.545) / 0.018;
        return du * du + dv * dv < 1; },
        Rgba{0.6, 0.85, 1.0, 0.9});
    return image;
}
