#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/display.h"
#include "app/overlay.h"
#include "menu/menu.h"
#include "menu/options.h"
#include "model/font.h"

namespace {

// Laid out on 800 x 500 units, like the statistics screen.
struct Units {
    float u, v;
};
Units layoutUnits() {
    return {static_cast<float>(displayState.width / 800.0), static_cast<float>(displayState.viewportHeight / 500.0)};
}

constexpr float kTop = 124.0f;        // the first row: twenty-one rows and the foot fit below
constexpr float kRow = 16.0f;         // one row, header or line
constexpr float kColumnX[2] = {46.0f, 426.0f};
constexpr float kColumnWidth = 336.0f;
constexpr float kValueX = 148.0f;     // values start here within a column
constexpr float kCapHeight = 9.0f;    // a line's capitals, in v units


// Width of a text in the texture font at a capital height of capHeight pixels.
float textWidth(const std::string& text, float capHeight) {
    constexpr float kFontCapHeight = 10.3f;  // the font's capitals fill rows 2.3 to 12.6 of 16
    int advance = 0;
    for (unsigned char ch : text) advance += textureFont.spacing + fontAdvance(ch);
    return static_cast<float>(advance) * capHeight / kFontCapHeight;
}

// Texture-font text with its capitals capHeight pixels tall from capsTop,
// drawn smaller (on the same middle) when wider than maxWidth; twice, a little
// apart, as the statistics screen draws its names, so the strokes hold up.
void drawText(float x, float capsTop, float capHeight, const std::string& text, float maxWidth) {
    constexpr float kFontCapTop = 2.3f, kFontCapHeight = 10.3f;
    if (text.empty()) return;
    const float width = textWidth(text, capHeight);
    float k = capHeight / kFontCapHeight;
    if (maxWidth > 0 && width > maxWidth) {
        const float fit = maxWidth / width;
        capsTop += capHeight * (1.0f - fit) / 2;
        k *= fit;
    }
    for (int pass = 0; pass < 2; ++pass) {
        glPushMatrix();
        glTranslatef(x + pass * 0.9f * k, capsTop - kFontCapTop * k, 0);
        glScalef(k / textureFont.scaleX, k / textureFont.scaleY, 1);
        drawFontText(0, 0, text);
        glPopMatrix();
    }
}

void setColour(const MenuColour& c, float alpha) { glColor4f(c.r, c.g, c.b, alpha); }

// A line's dark chevron panel, as behind the statistics entries.
void drawPanel(const Units& s, float x, float y, float alpha) {
    const float u = s.u, v = s.v;
    glColor4f(0, 0, 0, alpha);
    menuQuad((x - 14) * u, (y + 1.5f) * v, (x - 8) * u, (y + kRow - 1.5f) * v, (x + kColumnWidth + 6) * u,
         (y + kRow - 1.5f) * v, x * u + kColumnWidth * u, (y + 1.5f) * v);
}

// A section's name in the block font, on a short panel so every hue of the
// cycle reads over the tunnel.
void drawHeader(const Units& s, float x, float y, const char* name, const MenuColour& c) {
    const float u = s.u, v = s.v;
    glColor4f(0, 0, 0, 0.6f);
    const float end = x + 12.0f * static_cast<float>(std::string(name).size()) + 6;
    menuQuad((x - 14) * u, (y + 1.5f) * v, (x - 8) * u, (y + kRow - 1.5f) * v, (end + 6) * u, (y + kRow - 1.5f) * v,
         end * u, (y + 1.5f) * v);
    setColour(c, 1.0f);
    glPushMatrix();
    glTranslatef(x * s.u, (y + 6.0f) * s.v, 0);
    drawBlockText(name, 1, 2, 2);
    glPopMatrix();
}

void drawLine(const Units& s, float x, float y, int line, const MenuColour& c) {
    const OptionsScreen& o = optionsScreen;
    const bool chosen = line == o.line;
    drawPanel(s, x, y, chosen ? 0.7f : 0.5f);
    const MenuColour white{1.0f, 1.0f, 1.0f};
    const MenuColour& ink = chosen ? c : white;
    const float capsTop = (y + (kRow - kCapHeight) / 2) * s.v;
    const float capHeight = kCapHeight * s.v;
    setColour(ink, 1.0f);
    drawText(x * s.u, capsTop, capHeight, optionsLineLabel(line), (kValueX - 8) * s.u);

    float valueRoom = kColumnWidth - kValueX;
    if (optionsLineAtNextStart(line)) {
        // Said on the line itself: these wait for a new window.
        const std::string tag = "NEXT START";
        const float tagHeight = 0.6f * capHeight;  // small enough that "1280 x 1024" keeps clear of it
        const float tagWidth = textWidth(tag, tagHeight) + 0.9f * tagHeight / 10.3f;
        glColor4f(ink.r, ink.g, ink.b, 0.6f);
        drawText((x + kColumnWidth) * s.u - tagWidth, capsTop + (capHeight - tagHeight) / 2, tagHeight, tag, 0);
        valueRoom -= tagWidth / s.u + 8;
    }
    setColour(ink, 1.0f);
    drawText((x + kValueX) * s.u, capsTop, capHeight, optionsLineValue(line), valueRoom * s.u);
}

// The calibration, over the controls' column: each axis's live reading on a
// bar from -1 to 1, with the span seen so far behind it.
void drawCalibration(const Units& s, float x, const MenuColour& c) {
    const OptionsScreen& o = optionsScreen;
    const float u = s.u, v = s.v;
    const MenuColour white{1.0f, 1.0f, 1.0f};
    drawHeader(s, x, kTop, "CALIBRATION", c);
    const std::string which = "JOYSTICK " + std::to_string(o.chosen.joystickNumber) +
                              (o.joystickAnswers ? "" : " DOES NOT ANSWER");
    const char* const kNotes[3] = {nullptr, "MOVE THE STICK TO ITS ENDS", "RETURN SAVES, ESCAPE CANCELS"};
    for (int row = 0; row < 3; ++row) {
        const float y = kTop + kRow * (row + 1);
        drawPanel(s, x, y, 0.5f);
        setColour(row == 0 ? c : white, 1.0f);
        drawText(x * u, (y + (kRow - kCapHeight) / 2) * v, kCapHeight * v, row == 0 ? which : kNotes[row],
                 kColumnWidth * u);
    }
    static const char* const kAxes[6] = {"X", "Y", "Z", "R", "U", "V"};
    const float barX = x + 24, barWidth = 190;
    for (int k = 0; k < 6; ++k) {
        const float y = kTop + kRow * (4 + k * 1.5f);
        drawPanel(s, x, y, 0.5f);
        setColour(white, 1.0f);
        const float capsTop = (y + (kRow - kCapHeight) / 2) * v;
        drawText(x * u, capsTop, kCapHeight * v, kAxes[k], 0);
        const float r = o.live.axes[k];
        const bool present = o.joystickAnswers && std::isfinite(r) && r > -2.0f && r < 2.0f;
        if (!present) {
            drawText((barX + barWidth + 10) * u, capsTop, kCapHeight * v, "NONE", 0);
            continue;
        }
        auto at = [&](float reading) { return (barX + barWidth * (std::clamp(reading, -1.0f, 1.0f) + 1) / 2) * u; };
        const float top = (y + 5) * v, bottom = (y + kRow - 5) * v;
        glColor4f(1, 1, 1, 0.2f);
        menuQuad(at(-1), top, at(-1), bottom, at(1), bottom, at(1), top);
        if (o.calibrationSeen[k]) {
            setColour(c, 0.6f);
            menuQuad(at(o.seenLow[k]), top, at(o.seenLow[k]), bottom, at(o.seenHigh[k]), bottom, at(o.seenHigh[k]), top);
        }
        glColor4f(1, 1, 1, 1);
        const float mark = at(r);
        menuQuad(mark - 1.5f * u, top - 2 * v, mark - 1.5f * u, bottom + 2 * v, mark + 1.5f * u, bottom + 2 * v,
             mark + 1.5f * u, top - 2 * v);
        char figures[48];
        std::snprintf(figures, sizeof figures, "%+.2f", static_cast<double>(r));
        drawText((barX + barWidth + 10) * u, capsTop, kCapHeight * v, figures, 0);
    }
}

}  // namespace

float menuTextWidth(const std::string& text, float capHeight) { return textWidth(text, capHeight); }

void drawMenuText(float x, float capsTop, float capHeight, const std::string& text, float maxWidth) {
    drawText(x, capsTop, capHeight, text, maxWidth);
}

void applyLineSmoothing(bool on) {
    if (on)
        glEnable(GL_LINE_SMOOTH);
    else
        glDisable(GL_LINE_SMOOTH);
}

void drawOptionsScreen() {
    const MenuState& m = mainMenu;
    const OptionsScreen& o = optionsScreen;
    const Units s = layoutUnits();

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glPushMatrix();
    drawMenuTunnel();

    // The chosen line in the cycling colour, lifted to read on the tunnel; the
    // section names in a gold of their own.
    const MenuColour c = readableColour(cyclingColour(m.colourPhase));
    const MenuColour heading{1.0f, 0.78f, 0.2f};
    beginOverlay2D();
    drawMenuBanner();

    // Two columns: screen, picture and the joystick on the left, the game and
    // the controls on the right; a header row where a section begins.
    float y[2] = {kTop, kTop};
    int section = -1;
    for (int line = 0; line < kOptionsLineCount; ++line) {
        if (!optionsLineShown(line)) continue;
        const OptionsSection here = optionsLineSection(line);
        const int column = here == kSectionGame || here == kSectionControls ? 1 : 0;
        if (column == 1 && o.calibrating) continue;
        if (here != section) {
            section = here;
            drawHeader(s, kColumnX[column], y[column], optionsSectionName(here), heading);
            y[column] += kRow;
        }
        drawLine(s, kColumnX[column], y[column], line, c);
        y[column] += kRow;
    }
    if (o.calibrating) drawCalibration(s, kColumnX[1], c);

    // The keys, and below them the last outcome or the chosen line's help.
    const float footY = std::max(y[0], y[1]) + 6;
    glColor4f(0, 0, 0, 0.6f);
    menuQuad(0, (footY - 4) * s.v, 0, (footY + 30) * s.v, 800 * s.u, (footY + 30) * s.v, 800 * s.u, (footY - 4) * s.v);
    glColor4f(1, 1, 1, 0.85f);
    const std::string keys = o.calibrating || o.capturing >= 0
                                 ? "ESCAPE CANCELS"
                                 : "UP DOWN CHOOSE    LEFT RIGHT CHANGE    RETURN ACTS    ESCAPE BACK TO THE MENU";
    drawText(kColumnX[0] * s.u, footY * s.v, 8.0f * s.v, keys, (800 - 2 * kColumnX[0]) * s.u);
    const std::string note = o.status.empty() ? optionsLineHint(o.line) : o.status;
    if (o.status.empty())
        glColor4f(1, 1, 1, 0.6f);
    else
        setColour(c, 1.0f);
    drawText(kColumnX[0] * s.u, (footY + 16) * s.v, 8.0f * s.v, note, (800 - 2 * kColumnX[0]) * s.u);

    endOverlay2D();
    glPopMatrix();
    glFlush();
}
