/*
 * Draws the race's heads-up display from a RaceView in two coordinate scales. The gauges come
 * first, in screen units with sizes multiplied by sx, and the text and icons follow under a scale
 * that makes the screen 800 units wide. drawHud stores the opacity in raceAssets, where drawGauges
 * reads it, so it has to be set before the gauges are drawn. Text and icons are laid down twice
 * for brightness, then the weapon counts go on top in black under an ordinary blend.
 */
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "app/display.h"
#include "app/platform.h"
#include "model/font.h"
#include "race/hud.h"
#include "session/lap.h"
#include "ship/ship.h"

namespace {

struct Gauge {
    float cx, cy;
    float side;     // -1 left, +1 right
    float offsetX;  // the centre moved away from the screen centre
    float opacity;

    // Angle 0 is level with the centre and larger angles climb and curve inward. At 800 wide with
    // cx 400, the left gauge's radius 100 starts at x = 400 - 40 - 100 = 260 and reaches about 326
    // at 70 degrees.
    void vertex(double alpha, double radius) const {
        const double a = alpha * kDegToRad;
        glVertex2d(offsetX + cx + std::cos(a) * radius * side, cy - std::sin(a) * radius);
    }
    // Blue at the bottom of the sweep, pale at the top.
    void colour(double alpha) const {
        // Measured against the full 70 degrees, not the filled part, so a half-full thrust band
        // ends in the middle colour instead of squeezing the whole gradient into its length.
        const double k = alpha / 70;
        glColor4d(0.2 + (224 / 255.0 - 0.2) * k, 0.4 + (232 / 255.0 - 0.4) * k, 1.0 + (248 / 255.0 - 1.0) * k, opacity);
    }
    // The corners go round the edge of the quad, as GL_QUADS needs; each end gets its own colour,
    // so the shades blend along the arc.
    void band(double a0, double a1, double inner, double outer) const {
        colour(a0);
        vertex(a0, inner);
        vertex(a0, outer);
        colour(a1);
        vertex(a1, outer);
        vertex(a1, inner);
    }
    // Emits vertex pairs for GL_LINES. The end caps are tied to the caller's 20 steps over 70
    // degrees: changing that count means changing the 19 here.
    void outline(int k, double b0, double b1, double inner, double outer) const {
        vertex(b0, inner), vertex(b1, inner);
        vertex(b0, outer), vertex(b1, outer);
        if (k == 0) vertex(0, inner), vertex(0, outer);
        if (k == 19) vertex(70, inner), vertex(70, outer);
    }
};

void drawGauges(const ShipState& ship, float cx, float cy, float sx, float sy) {
    const float opacity = raceAssets.hudOpacity;
    cy = cy + 2 * sy;
    const double w1 = 5 * sx;
    const double w2 = 10 * sx;
    const double gap = 2.5;
    const double r = 100 * sx;
    // At sx = 1 the inner band spans 100 to 105 and the outer one 112.5 to 122.5.
    const double outerIn = r + gap * w1;
    const double outerOut = outerIn + w2;
    for (int i = 0; i < 2; ++i) {
        const float s = static_cast<float>(2 * i - 1);
        const Gauge gauge{cx, cy, s, 40 * sx * s, opacity};
        // The right inner band shows the thrust; everything else is full.
        const double sweep = i == 1 ? 70.0 * ship.thrustFraction : 70.0;
        glBegin(GL_QUADS);
        for (int k = 0; k < 20; ++k) {
            gauge.band(k * sweep / 20, (k + 1) * sweep / 20, r, r + w1);
            gauge.band(k * 70.0 / 20, (k + 1) * 70.0 / 20, outerIn, outerOut);
        }
        glEnd();
        glBegin(GL_LINES);
        glColor4d(1, 1, 1, 0.75 * opacity);
        for (int k = 0; k < 20; ++k) {
            const double b0 = k * 70.0 / 20, b1 = (k + 1) * 70.0 / 20;
            // The frame keeps the full sweep whatever the thrust, so the unfilled part of the band
            // still shows.
            gauge.outline(k, b0, b1, r, r + w1);
            gauge.outline(k, b0, b1, outerIn, outerOut);
        }
        glEnd();
    }
}

void weaponIcon(GLuint texture) {
    // Half the side: the icon is centred on the current origin, about 48 units across. The caller
    // enables texturing and picks the tint.
    const float h = 24.195619f;
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0), glVertex2f(-h, -h);
    glTexCoord2f(0, 1), glVertex2f(-h, h);
    glTexCoord2f(1, 1), glVertex2f(h, h);
    glTexCoord2f(1, 0), glVertex2f(h, -h);
    glEnd();
}

// Whole number, up to seven significant digits.
std::string speedText(double speed) {
    char text[32];
    // A speed of 0.0123 gives 307.5 and reads "307"; beyond seven digits %g would switch to
    // exponent form.
    std::snprintf(text, sizeof text, "%.7g", std::floor(25000 * speed));
    return text;
}

}  // namespace

void drawHud(const RaceView& view) {
    const ShipState& ship = view.viewedShip();
    RaceAssets& assets = raceAssets;
    const float cx = displayState.width / 2.0f;
    const float cy = displayState.viewportHeight / 2.0f;
    const float sx = displayState.width / 800.0f;
    const float sy = displayState.viewportHeight / 500.0f;

    glPushMatrix();
    glTranslatef(0, 10.34f, 0);
    assets.hudOpacity = 0.65f;
    // Mirroring by side reverses the winding of one gauge, so with culling on one of the two would
    // vanish.
    glDisable(GL_CULL_FACE);
    drawGauges(ship, cx, cy, sx, sy);
    glEnable(GL_CULL_FACE);

    glPushMatrix();
    glScalef(sx, sx, sx);  // 800 units across from here on
    // Drawn twice: the additive blend doubles the brightness.
    for (int pass = 0; pass < 2; ++pass) {
        const int32_t elapsed = view.lapTime;
        // 0.5 * 0.65 is 0.325 a pass, which the two passes bring back to 0.65.
        glColor4f(1, 1, 1, 0.5f * assets.hudOpacity);
        drawFontText(542, 255, speedText(ship.speed));
        if (view.lapCount > 0) drawFontText(599, 242, "best");
        drawFontText(597, 228, "total");
        if (view.lapCount > 0) {
            drawFontText(635, 242, formatLapTime(view.bestLap));
            drawFontText(685, 242, " *" + std::to_string(view.bestLapIndex + 1));
        }
        // lapTotal is added to the running lap, so the total keeps counting between lap ends.
        drawFontText(635, 228, formatLapTime(elapsed + view.lapTotal));
        glPushMatrix();
        glScalef(1.45f, 1.45f, 1.45f);
        // The 1.45 scale applies to the position too: 424, 177 lands at about 615, 257.
        drawFontText(424, 177, formatLapTime(elapsed));
        glPopMatrix();
        drawFontText(685, 256, " *" + std::to_string(view.lapCount + 1));

        glPushMatrix();
        glEnable(GL_TEXTURE_2D);
        glTranslatef(177.744f, 237.6602f, 0);
        // With weapons an empty one is greyed.
        const bool armed = view.combat.armed;
        if (armed && view.combat.mines <= 0) glColor4f(0.3f, 0.3f, 0.3f, 0.5f * assets.hudOpacity);
        weaponIcon(static_cast<GLuint>(assets.minesTexture));
        // Back to white, or an empty mine icon would grey the rockets as well.
        glColor4f(1, 1, 1, 0.5f * assets.hudOpacity);
        glTranslatef(-62.7f, 0, 0);
        if (armed && view.combat.rockets <= 0) glColor4f(0.3f, 0.3f, 0.3f, 0.5f * assets.hudOpacity);
        weaponIcon(static_cast<GLuint>(assets.rocketsTexture));
        glColor4f(1, 1, 1, 0.5f * assets.hudOpacity);
        glDisable(GL_TEXTURE_2D);
        glPopMatrix();
    }

    // The weapon counts, opaque black over the left of each icon.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Black adds nothing under an additive blend, so the counts show only with the ordinary one.
    glColor4f(0, 0, 0, 1);
    // Without weapons they read "5", as they always have.
    const char digits[10][2] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    // Clamped to one digit, which also keeps the index inside the table: 12 reads "9" and -1 reads
    // "0".
    const auto count = [&](int n) { return view.combat.armed ? digits[n < 0 ? 0 : (n > 9 ? 9 : n)] : "5"; };
    drawFontText(159, 239, count(view.combat.mines));
    drawFontText(159, 239, count(view.combat.mines));
    drawFontText(96, 239, count(view.combat.rockets));
    drawFontText(96, 239, count(view.combat.rockets));
    glPopMatrix();
    glPopMatrix();
}
