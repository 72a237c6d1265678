/*
 * Draws the menu with immediate-mode OpenGL: a scene of turning gears and a statistics screen with
 * a tunnel, a ship, gauges and entries. runMenu stores the starting state, prepares its scene and
 * enters menuLoop; renderMenu then picks the drawing function from mainMenu.menuState. The two
 * screens drawn here put their 3D part first and their flat part between beginOverlay2D and
 * endOverlay2D. Positions in the flat part come mostly from layoutUnits, while animation phases
 * and fades are read from mainMenu and textures and models from menuAssets. The drawing functions
 * pass colour, bound texture and the texturing switch on to one another through GL state, so the
 * order of their calls matters.
 */
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/display.h"
#include "app/sound.h"
#include "app/frameclock.h"
#include "app/overlay.h"
#include "app/platform.h"
#include "menu/menu.h"
#include "menu/options.h"
#include "menu/choices.h"
#include "menu/network.h"
#include "model/font.h"
#include "model/model.h"
#include "session/ghost.h"
#include "session/recordsfile.h"
#include "ship/ship.h"

namespace {

// Layout units: the screens are laid out on 800 x 500.
struct Units {
    float u, v;
};
Units layoutUnits() {
    // Pixels per layout unit, separately across and down: a 1600 x 1000 viewport gives u = 2 and v
    // = 2, while 1600 x 500 gives u = 2 and v = 1, so shapes measured in both stretch with the
    // window.
    return {static_cast<float>(displayState.width / 800.0), static_cast<float>(displayState.viewportHeight / 500.0)};
}

// The two layers are a quarter turn apart, so one is brightest as the other vanishes: at phase 0
// layer 0 has alpha 0 and layer 1 almost exactly 1. The absolute value keeps alpha within 0 to 1.
float blurAlpha(int k, float phase) { return static_cast<float>(std::fabs(std::sin(k * 1.570795 + phase))); }

// The logo's top strip (the heading) and its lower part, side by side from x0.
void drawLogoQuads(const Units& s, float x0, bool heading = true) {
    const float u = s.u, v = s.v;
    glBegin(GL_QUADS);
    if (heading) {
        glTexCoord2f(0, 0);
        glVertex2f(x0, 28.5f * v);
        glTexCoord2f(0, 0.188f);
        glVertex2f(x0, 28.5f * v + 27.9f * v);
        glTexCoord2f(1, 0.188f);
        glVertex2f(x0 + 190 * u, 28.5f * v + 27.9f * v);
        glTexCoord2f(1, 0);
        glVertex2f(x0 + 190 * u, 28.5f * v);
    }

    // The lower part starts where the heading ends, 190 units to the right, so both together are
    // 380 units wide. Its x does not depend on whether the heading is drawn.
    glTexCoord2f(0, 0.275f);
    glVertex2f(x0 + 190 * u, 28.6f * v);
    glTexCoord2f(0, 1);
    glVertex2f(x0 + 190 * u, 28.6f * v + 95.8f * v);
    glTexCoord2f(1, 1);
    glVertex2f(x0 + 380 * u, 28.6f * v + 95.8f * v);
    glTexCoord2f(1, 0.275f);
    glVertex2f(x0 + 380 * u, 28.6f * v);
    glEnd();
}

// Two pulsing blur layers under the logo; fade scales every alpha. Without
// its heading the strip is left for the caller.
void drawLogo(const Units& s, float x0, float fade, const MenuLogo& logo, bool heading = true) {
    // The blurs go first so that the sharp image lies on top of them. Texturing must already be
    // on, as nothing here enables it; the logo's texture is left bound and the colour changed.
    for (int k = 0; k < 2; ++k) {
        glBindTexture(GL_TEXTURE_2D, logo.blur[k]);
        glColor4f(1, 1, 1, fade * blurAlpha(k, mainMenu.blurPhase));
        drawLogoQuads(s, x0, heading);
    }
    glBindTexture(GL_TEXTURE_2D, logo.logo);
    glColor4f(1, 1, 1, fade);
    drawLogoQuads(s, x0, heading);
}

// A track without a logo of its own: its name in the heading's strip, in
// the texture font, as tall as the strip allows and no wider than it.
void drawHeadingText(const Units& s, float x0, const std::string& name) {
    constexpr float kCapTop = 2.3f, kCapHeight = 10.3f;  // the font's capitals in its 16-unit cell
    int advance = 0;
    for (unsigned char ch : name) advance += textureFont.spacing + fontAdvance(ch);
    // An empty name stops here, which also keeps the division by advance below from meeting zero.
    if (advance <= 0) return;
    float k = 18.0f * s.v / kCapHeight;
    // The smaller of two scales wins. With u = v = 1 the height allows 18 / 10.3 = 1.75: an
    // advance of 90 takes 157 units and keeps it, while one of 150 would take 262, so it drops to
    // 180 / 150 = 1.2.
    k = std::min(k, 180.0f * s.u / static_cast<float>(advance));
    const float width = static_cast<float>(advance) * k;
    glColor4f(0.85f, 0.93f, 1.0f, 1.0f);
    // Twice, a little apart, as the entries' names: the font's strokes are thin.
    for (int pass = 0; pass < 2; ++pass) {
        glPushMatrix();
        // Centres the capitals, not the whole font cell, in the strip. The last term lifts the
        // cell by the blank space above its capitals; at v = 1 and full size they run from 33.45
        // to 51.45, inside the strip from 28.5 to 56.4.
        glTranslatef(x0 + (190 * s.u - width) / 2 + pass * 0.9f * k,
                     28.5f * s.v + (27.9f * s.v - kCapHeight * k) / 2 - kCapTop * k, 0);
        // k already is the wanted size in pixels per font unit, so the font's own scale is divided
        // out on each axis.
        glScalef(k / textureFont.scaleX, k / textureFont.scaleY, 1);
        drawFontText(0, 0, name);
        glPopMatrix();
    }
}

// Each gear turned in the shared frame is turned back after drawing, and the others sit inside a
// push and pop. The matrix therefore ends as it began, which drawGearScene needs to place the ship
// afterwards.
void drawGears() {
    const MenuState& m = mainMenu;
    const MenuAssets& a = menuAssets;

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, a.mapSTexture);
    // Sphere mapping derives texture coordinates from the surface normals and the view, so the
    // image slides over the metal like a reflection as the gears turn.
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glColor3f(1, 1, 1);
    // The gears fade in with the first approach only.
    if (m.visitedSubmenu == 0) glColor4f(1, 1, 1, m.introProgress);
    drawModelPlain(a.ringModel);

    glBindTexture(GL_TEXTURE_2D, a.mapS2Texture);
    glRotatef(m.gearAngle, 0, 1, 0);
    drawModelPlain(a.middleGearModel);
    glRotatef(-m.gearAngle, 0, 1, 0);

    // All speeds are fixed multiples of gearAngle, so the gears keep their relation at any angle.
    // At gearAngle 30 the inner and outer gears have turned 80 degrees, besides their phases, and
    // the centre gear 3.2 x 30 = 96, less its offset of 18.19.
    const float innerTurn = 2.666666f * m.gearAngle;
    constexpr float kInnerPhase[3] = {9.39f, 19.66666f, 0.0f};
    for (int k = 0; k < 3; ++k) {
        glPushMatrix();
        // Turning before shifting spreads the three gears round the centre at 30, 150 and 270
        // degrees, each 0.8 away; the second turn then spins the gear about its own axis.
        glRotatef(static_cast<float>(k * 120 + 30), 0, 1, 0);
        glTranslatef(0.8f, 0, 0);
        glRotatef(innerTurn + kInnerPhase[k], 0, 1, 0);
        drawModelPlain(a.innerGearModel);
        glRotatef(-(innerTurn + kInnerPhase[k]), 0, 1, 0);
        glPopMatrix();
    }
    constexpr float kOuterPhase[3] = {19.63f, 0.0f, 9.18f};
    for (int k = 0; k < 3; ++k) {
        glPushMatrix();
        glRotatef(static_cast<float>(k * 120 - 30), 0, 1, 0);
        glTranslatef(2.42f, 0, 0);
        // The axis is reversed here and for the centre gear, so these turn against the inner and
        // middle ones.
        glRotatef(innerTurn + kOuterPhase[k], 0, -1, 0);
        drawModelPlain(a.outerGearModel);
        glRotatef(-(innerTurn + kOuterPhase[k]), 0, -1, 0);
        glPopMatrix();
    }
    const float centreFactor = 12.0f * 2.666666f / 10.0f;
    const float centreTurn = centreFactor * m.gearAngle - 18.19f;
    glRotatef(centreTurn, 0, -1, 0);
    drawModelPlain(a.centreGearModel);
    glRotatef(-centreTurn, 0, -1, 0);

    glDisable(GL_TEXTURE_2D);
    // Coordinate generation must be off before the overlay is drawn, or it would override the
    // glTexCoord2f calls of the logo and the entries.
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

void drawGearEntries(const Units& s) {
    const MenuState& m = mainMenu;
    const float u = s.u, v = s.v;
    const bool shipView = m.menuState == kMenuGearShip;

    glPushMatrix();
    glTranslatef(60 * u, 140 * v, 0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, menuAssets.mapS2Texture);
    // One texel for every panel, drifting slowly across the map.
    glTexCoord2f(m.panelScroll, 0);
    for (int k = 0; k < 3; ++k) {
        // Panels reach a quarter opacity when the logo is fully in. In the ship view the second
        // and third fade out instead: at viewProgress 0.6 their alpha is 0.25 x 0.4 = 0.1.
        float alpha = 0.25f * m.logoProgress;
        if (shipView && k > 0) alpha = 0.25f * (1.0f - m.viewProgress);
        glColor4f(0.25f, 0.25f, 0.25f, alpha);
        menuQuad(-24 * u, -6 * v, -12 * u, 24 * v, 304 * u, 24 * v, 292 * u, -6 * v);
        glTranslatef(0, 36 * v, 0);
    }
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();

    glEnable(GL_TEXTURE_2D);
    glPushMatrix();
    glTranslatef(60 * u, 140 * v, 0);
    glBindTexture(GL_TEXTURE_2D, menuAssets.entriesTexture);
    const float r = m.logoProgress;
    for (int k = 0; k < 3; ++k) {
        // Later tests override earlier ones. In the list, after a visit to a submenu, the lower
        // rows follow viewProgress, but the selected row is still red at full logo strength; in
        // the ship view the first row is red whatever the selection.
        glColor4f(1, 1, 1, r);
        if (!shipView) {
            if (k > 0 && m.visitedSubmenu == 1) glColor4f(1, 1, 1, 1.0f - m.viewProgress);
            if (k == m.selection) glColor4f(1, 0, 0, r);
        } else {
            if (k > 0) glColor4f(1, 1, 1, 1.0f - m.viewProgress);
            if (k == 0) glColor4f(1, 0, 0, r);
        }
        const float t0 = k / 3.0f;
        // The image holds three entries one above another. The last tenth of each third is left
        // out so that the next entry's edge does not show: entry 1 covers 0.333 to 0.633.
        const float t1 = (k + 0.9f) / 3.0f;
        glBegin(GL_QUADS);
        glTexCoord2f(0, t0);
        glVertex2f(0, 0);
        glTexCoord2f(0, t1);
        glVertex2f(0, 30 * v);
        glTexCoord2f(1, t1);
        glVertex2f(280 * u, 30 * v);
        glTexCoord2f(1, t0);
        glVertex2f(280 * u, 0);
        glEnd();
        glTranslatef(0, 36 * v, 0);
    }
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}

// One chevron panel of the tunnel: ring depth index k, twist t, side j.
void drawTunnelPanel(int k, int t, int j) {
    const MenuState& m = mainMenu;
    // A panel spans two of the 28 sides round a circle of radius 1. The a angles place it and
    // include the twist; the b angles serve the texture and leave the twist out, so the image does
    // not turn from ring to ring.
    constexpr double kSide = 360.0 / 28.0;
    constexpr double kStep = 0.18;
    double a0 = kSide * (t + j), a1 = kSide * (t + j + 1), a2 = kSide * (t + j + 2);
    const double b0 = kSide * j, b1 = kSide * (j + 1), b2 = kSide * (j + 2);
    // Both outer edges move in by a tenth of a side, about 1.29 degrees, which leaves a gap
    // between neighbouring panels.
    const double d = (a1 - a0) * 0.1;
    a0 += d;
    a2 -= d;
    // The outer edges run from 1.1 to 2.9 steps and the middle line from 0.1 to 3.9, so both ends
    // are pointed. Rings are 3 steps apart; as the next one is turned by one side, a tip at 3.9
    // fits between its panels, whose edges start at 4.1.
    const double zA = (3.0 * k + 1.1) * kStep + m.tunnelScroll;
    const double zB = (3.0 * k + 0.1) * kStep + m.tunnelScroll;
    const double zC = (3.0 * k + 2.9) * kStep + m.tunnelScroll;
    const double zD = (3.0 * k + 3.9) * kStep + m.tunnelScroll;

    struct Point {
        float x, y, z;
    };
    auto at = [](double a, double z) {
        const double r = a * kDegToRad;
        return Point{static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r)), static_cast<float>(z)};
    };
    const Point p1 = at(a0, zA), p2 = at(a1, zB), p3 = at(a2, zA);
    const Point p4 = at(a0, zC), p5 = at(a1, zD), p6 = at(a2, zC);
    auto corner = [&](const Point& p, double b) {
        // One image goes once round the circle, and repeats each ten units of depth if the texture
        // wraps. Depth already contains tunnelScroll, so the panels slide through an image that
        // stays in place along the tunnel.
        glTexCoord2f(static_cast<float>((m.tunnelTexScroll + b) / 360.0), p.z / 10.0f);
        glVertex3f(p.x, p.y, p.z);
    };

    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    corner(p4, b0);
    corner(p5, b1);
    corner(p2, b1);
    corner(p1, b0);
    corner(p5, b1);
    corner(p6, b2);
    corner(p3, b2);
    corner(p2, b1);
    glEnd();

    glColor3f(1, 1, 1);
    glBegin(GL_LINES);
    // Six pairs of ends form the panel's outline; the fold from p2 to p5 is left out. The line
    // width is the one set in setUpStatsScreen.
    const Point* lines[12] = {&p1, &p2, &p2, &p3, &p4, &p5, &p5, &p6, &p4, &p1, &p6, &p3};
    for (const Point* p : lines) glVertex3f(p->x, p->y, p->z);
    glEnd();
}

void drawStatsGauges(const Units& s, const MenuColour& c) {
    const MenuState& m = mainMenu;
    const float u = s.u, v = s.v;
    const float width = static_cast<float>(displayState.width);
    static const char* const kLabels[6] = {"top speed", "roll", "Drag", "thrust", "brake", "shield"};

    glColor4f(0, 0, 0, 0.75f);
    menuQuad(width / 2, 335 * v, width / 2, 335 * v + 15 * u, width - 20, 335 * v + 15 * u, width - 20, 335 * v);
    // The race's mode on a row of its own above the pilot's, when the config offers the race.
    if (raceModeOffered()) {
        const float top = 335 * v - 21 * u;
        menuQuad(width / 2, top, width / 2, top + 15 * u, width - 20, top + 15 * u, width - 20, top);
        glPushMatrix();
        glColor3f(c.r, c.g, c.b);
        glTranslatef(width / 2 + 18 * u, top + 2.5f * u, 0);
        drawBlockText(statsModeLine(), 1, 2, 2);  // narrower letters, as the record's row
        glPopMatrix();
        glColor4f(0, 0, 0, 0.75f);
    }

    glPushMatrix();
    glColor3f(c.r, c.g, c.b);
    glTranslatef(width / 2 + 18 * u, 335 * v + 2.5f * u, 0);
    drawBlockText("player: " + playerChoices.pilot, 1, 3, 2);

    // The right edge seen from the shifted origin, so that this panel ends 20 pixels before the
    // window's edge like the row above: at width 800 and u = 1, 418 + 362 = 780.
    const float w = width / 2 - 20 - 18 * u;
    glColor4f(0, 0, 0, 0.75f);
    menuQuad(-18 * u, 16 * v, -18 * u, 136 * v, w, 136 * v, w, 16 * v);

    glColor3f(c.r, c.g, c.b);
    glPushMatrix();
    for (const char* label : kLabels) {
        glTranslatef(0, 20 * v, 0);
        drawBlockText(label, 1, 3, 2);
    }
    glPopMatrix();

    // Fixed figures: every gauge shows six of its ten segments.
    const float bar = w / 2 - 18 * u;
    const int lit = static_cast<int>(std::lround(10 * 0.6));
    glPushMatrix();
    glTranslatef(w / 2 - 18 * u, 0, 0);
    for (int row = 0; row < 6; ++row) {
        glTranslatef(0, 20 * v, 0);
        // The first layer is all ten segments, faint and pulsing between 0.20 and 0.30; the second
        // puts the lit ones over them at 0.75.
        for (int layer = 0; layer < 2; ++layer) {
            const int segments = layer == 0 ? 10 : lit;
            const float alpha = layer == 0 ? static_cast<float>(0.25 + 0.05 * std::sin(m.colourPhase)) : 0.75f;
            glColor4f(c.r, c.g, c.b, alpha);
            glPushMatrix();
            for (int i = 0; i < segments; ++i) {
                // The shift comes before the quad, so the first segment starts a tenth of the bar
                // in. Each fills four fifths of its tenth and leaves the rest as a gap.
                glTranslatef(bar / 10, 0, 0);
                menuQuad(0, 0, 0, 10 * u, 0.8f * bar / 10, 10 * u, 0.8f * bar / 10, 0);
            }
            glPopMatrix();
        }
    }
    glPopMatrix();

    // The chosen track's record, on a row of its own under the gauges;
    // nothing is added while the track has none, or with option 11 off.
    const RecordLap* record = ghostOn() ? menuTrackRecord(playerChoices.track) : nullptr;
    if (record) {
        glColor4f(0, 0, 0, 0.75f);
        menuQuad(-18 * u, 136 * v, -18 * u, 156 * v, w, 156 * v, w, 136 * v);
        glColor3f(c.r, c.g, c.b);
        glTranslatef(0, 140 * v, 0);
        // Narrower letters: a twelve-letter pilot still fits the panel.
        drawBlockText(statsRecordLine(*record), 1, 2, 2);
    }
    glPopMatrix();
}

// A name after an entry's sheet label ("TRACK:", "PILOT:"), in the texture
// font with its capitals as tall as the sheet's (12.3 units, from 0.26 down),
// in the entry's colour, at that size however long it is: its panel grows
// to hold it (panelStretch).
constexpr float kNameCapTop = 2.3f, kNameCapHeight = 10.3f;  // the font's capitals in its 16-unit cell
// Where a name starts, in horizontal layout units from the left end of its entry's label.
constexpr float kNameX = 83.0f;
// After "START RACE", inside its panel: Left and Right choose the mode.
constexpr float kModeHintX = 122.0f;
constexpr const char* kModeHint = "< MODE >";

// Depends on v alone and is used for both axes, so letters keep their proportions while panel
// widths follow u. A name's share of its panel thus changes with the window's shape, and
// panelStretch has to measure it.
float entryNameScale(const Units& s) { return 12.3f * s.v / kNameCapHeight; }

float textAdvance(const std::string& text) {
    // Every letter brings its own spacing, so the width of a name's first letters is also where
    // the next one starts; drawEntryName places the cursor that way. Empty text gives 0.
    int advance = 0;
    for (unsigned char ch : text) advance += textureFont.spacing + fontAdvance(ch);
    return static_cast<float>(advance);
}

// How far an entry's panel reaches past its own right end to hold the name.
float panelStretch(const Units& s, int entry) {
    const std::string name = statsEntryName(entry);
    if (name.empty()) return 0.0f;
    // A name that ends by 176 units fits the panel as it is.
    const float end = kNameX * s.u + textAdvance(name) * entryNameScale(s);
    // With u = v = 1, an advance of 70 ends at 83 + 83.6 = 166.6 and adds nothing; one of 90 ends
    // at 190.5, and the panel grows by 14.5.
    return std::max(0.0f, end - 176 * s.u);
}

// The pilot's name while it is typed: selected whole (dark letters on a
// light band), or with the cursor under the letter it stands before.
void drawEntryName(const Units& s, const std::string& name, const PilotEntryView& typing) {
    const float k = entryNameScale(s);
    const float capsTop = 0.26f * s.v;
    const float x = kNameX * s.u;
    GLfloat colour[4];
    // The entry's colour is read back because a selected name is written in black; it is restored
    // below for the cursor and the caller.
    glGetFloatv(GL_CURRENT_COLOR, colour);
    if (typing.selected) {
        glDisable(GL_TEXTURE_2D);
        glColor4f(1, 1, 1, 0.85f);
        menuQuad(x - 2 * k, capsTop - 2 * k, x - 2 * k, capsTop + (kNameCapHeight + 2) * k,
                 x + textAdvance(name) * k + 2 * k, capsTop + (kNameCapHeight + 2) * k, x + textAdvance(name) * k + 2 * k,
                 capsTop - 2 * k);
        glEnable(GL_TEXTURE_2D);
        glColor4f(0, 0, 0, 1);
    }
    // Twice, a little apart: the font's strokes are thin beside the sheet's bold ones.
    for (int pass = 0; pass < 2; ++pass) {
        glPushMatrix();
        glTranslatef(x + pass * 0.9f * k, capsTop - kNameCapTop * k, 0);
        glScalef(k / textureFont.scaleX, k / textureFont.scaleY, 1);
        drawFontText(0, 0, name);
        glPopMatrix();
    }
    glColor4fv(colour);
    // The cursor is drawn only where a letter stands to be underlined; at the end of the name,
    // with cursor equal to length, there is none. In "ANNA" with cursor 2 the line starts after
    // "AN" and is as wide as the second N.
    if (typing.editing && !typing.selected && typing.cursor < typing.length) {
        const float from = x + textAdvance(name.substr(0, static_cast<size_t>(typing.cursor))) * k;
        const float width = textAdvance(name.substr(static_cast<size_t>(typing.cursor), 1)) * k;
        const float y = capsTop + (kNameCapHeight + 1.5f) * k;
        glDisable(GL_TEXTURE_2D);
        menuQuad(from, y, from, y + 1.5f * k, from + width, y + 1.5f * k, from + width, y);
        glEnable(GL_TEXTURE_2D);
    }
}

void drawStatsEntries(const Units& s, const MenuColour& c) {
    const MenuState& m = mainMenu;
    const float u = s.u, v = s.v;
    // Rows are places on the screen and entries are fixed numbers; statsEntryAt maps one to the
    // other. The selection, the sheet's labels and the names all go by entry, so a shorter list
    // closes up without shifting them.
    const int rows = statsEntryCount();

    glPushMatrix();
    glTranslatef(53 * u, 100 * v, 0);
    glColor4f(0, 0, 0, 0.5f);
    menuQuad(-18 * u, -2.4f * v, -9 * u, 12 * v, 90 * u, 12 * v, 81 * u, -2.4f * v);
    glTranslatef(24 * u, 0, 0);
    // All panels are drawn before any label, as plain quads with texturing off. Each row steps 12
    // units right as well as down, and the same steps are repeated for the labels below, so the
    // two loops must change together.
    for (int row = 0; row < rows; ++row) {
        glTranslatef(12 * u, 24 * v, 0);
        const float stretch = panelStretch(s, statsEntryAt(row));
        menuQuad(-24 * u, -3.2f * v, -12 * u, 16 * v, 184 * u + stretch, 16 * v, 172 * u + stretch, -3.2f * v);
    }
    glPopMatrix();

    // The options image holds six labels, one per sixth of its height.
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, menuAssets.optionsTexture);
    glPushMatrix();
    glTranslatef(53 * u, 100 * v, 0);
    auto label = [&](float t0, float top, float bottom) {
        glBegin(GL_QUADS);
        glTexCoord2f(0, t0);
        glVertex2f(0, top);
        // The height is 0.98 of a sixth, which keeps the next label's edge out of the picture.
        glTexCoord2f(0, t0 + 0.1633333f);
        glVertex2f(0, bottom);
        glTexCoord2f(0.98f, t0 + 0.1633333f);
        glVertex2f(160 * u, bottom);
        glTexCoord2f(0.98f, t0);
        glVertex2f(160 * u, top);
        glEnd();
    };
    glColor3f(1, 1, 1);
    label(0.0f, -2.4f * v, 12 * v);
    glTranslatef(24 * u, 0, 0);
    for (int row = 0; row < rows; ++row) {
        const int entry = statsEntryAt(row);
        glTranslatef(12 * u, 24 * v, 0);
        if (m.selection == entry)
            glColor3f(c.r, c.g, c.b);
        else
            glColor3f(1, 1, 1);
        if (entry == kStatsNetwork) {
            // Not on the sheet: written in the font, as tall as the sheet's capitals.
            drawMenuText(4 * u, -0.6f * v, 14.0f * v, "NETWORK", 0);
            glEnable(GL_TEXTURE_2D);
            continue;
        }
        // Bound again for each row, because text drawn for the row before may have left another
        // texture bound.
        glBindTexture(GL_TEXTURE_2D, menuAssets.optionsTexture);
        // The sheet's first sixth is the heading drawn above the loop, hence the one added: entry
        // 2 starts at 3 / 6 = 0.5 and ends at 0.6633.
        label((entry + 1) / 6.0f, -3.2f * v, 16 * v);
        if (entry == kStatsStartRace && m.selection == entry && raceModeOffered()) {
            // Left and Right choose the mode the statistics show: say so on the row.
            glColor4f(1, 1, 1, 0.85f);
            drawMenuText(kModeHintX * u, 1.0f * v, 9.0f * v, kModeHint, 0);
            glEnable(GL_TEXTURE_2D);
        }
        const std::string name = statsEntryName(entry);
        // Only the pilot's name can be in the middle of typing; the others get a default view.
        if (!name.empty()) drawEntryName(s, name, entry == kStatsPilot ? pilotEntryView() : PilotEntryView());
        glEnable(GL_TEXTURE_2D);
    }
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
}

}  // namespace

// Only the gear list and the statistics screen are prepared here; any other start value goes into
// the loop without a set-up. The player's choices are loaded before the statistics screen is set
// up.
void runMenu(int start) {
    // drawGearScene adds element 0 to the ship's position, so it has to start at zero.
    for (float& value : debugTweak) value = 0.0f;
    debugTweak[6] = 1.0f;
    mainMenu.menuState = start;
    if (mainMenu.menuState == kMenuGearList) setUpGearScene();
    if (mainMenu.menuState == kMenuStats) {
        loadPlayerChoices();
        setUpStatsScreen();
    }
    setViewportMode(0);
    soundStart();  // the device opens now, not on the first click
    menuLoop();
}

// Both progress values start at 0, which makes the logo and entries begin invisible and fade in as
// they rise; the gears do so too while no submenu has been visited.
void setUpGearScene() {
    setLightVector(0, GL_POSITION, 0.0f, 6.45f, -6.82f);
    setLightVector(0, GL_AMBIENT, 0.0f, 0.0f, 0.0f);
    mainMenu.introProgress = 0.0f;
    mainMenu.logoProgress = 0.0f;
    frameClock.tick = static_cast<int32_t>(platformTicks());
    mainMenu.selection = 0;
}

// Fog is only switched on here; drawMenuTunnel sets its range and colour on every frame.
void setUpStatsScreen() {
    glEnable(GL_FOG);
    // Two pixels for each 640 of width, so the tunnel's outlines keep their weight: a window 1280
    // wide gets lines of 4.
    glLineWidth(static_cast<float>(displayState.width / 640.0 * 2.0));
    setLightVector(0, GL_POSITION, 3.0f, 3.0f, 3.0f);
    setLightVector(0, GL_AMBIENT, 0.1f, 0.1f, 0.1f);
    frameClock.tick = static_cast<int32_t>(platformTicks());
    mainMenu.selection = 0;
    mainMenu.editingName = 0;
}

// Draws one frame for the current state; a state that matches none of the branches draws nothing.
void renderMenu() {
    const int32_t state = mainMenu.menuState;
    if (state == kMenuGearList || state == kMenuGearShip || state == kMenuGearOther)
        drawGearScene();
    else if (state == kMenuStats)
        drawStatsScreen();
    else if (state == kMenuOptions)
        drawOptionsScreen();
    else if (state == kMenuNetwork)
        drawNetworkScreen();
    else if (state == kMenuLobby)
        drawLobbyScreen(currentLobbyPicture());
}

void drawGearScene() {
    const MenuState& m = mainMenu;
    const Units s = layoutUnits();

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glPushMatrix();
    // The third state keeps no camera of its own.
    if (m.menuState == kMenuGearList || m.menuState == kMenuGearShip) {
        // The pose holds three shifts followed by three angles in degrees, applied in this order;
        // the shift comes first, so it is not affected by the turns.
        glTranslatef(m.viewPose[0], m.viewPose[1], m.viewPose[2]);
        glRotatef(m.viewPose[3], 1, 0, 0);
        glRotatef(m.viewPose[4], 0, 1, 0);
        glRotatef(m.viewPose[5], 0, 0, 1);
    }
    drawGears();

    if (m.menuState == kMenuGearShip) {
        // The ship is placed in the frame the gears were drawn in, above their centre. The scale
        // comes before the bobbing, so its 0.1 swing moves the ship by only 0.04 in the scene.
        glTranslatef(0, 1.5f, 0);
        glScalef(0.4f, 0.4f, 0.4f);
        glRotatef(m.viewPose[4], 0, -1, 0);  // cancels the camera's turn
        glTranslatef(debugTweak[0], 0, 0);
        glTranslatef(0, static_cast<float>(0.1 * std::sin(m.bobPhase)), 0);
        // The same phase drives bobbing and turning: one full bob, 2 pi, turns the ship by about
        // 314 degrees.
        glRotatef(50 * m.bobPhase, 0, 1, 0);
        glCallList(menuAssets.menuShipList);
    }

    beginOverlay2D();
    glEnable(GL_TEXTURE_2D);
    // Track 0's logo stands for the whole menu and must exist, since the pointer is used directly;
    // drawMenuBanner relies on it in the same way.
    drawLogo(s, 0.0f, m.logoProgress, *trackLogo(0));
    if (m.menuState == kMenuGearList || m.menuState == kMenuGearShip) drawGearEntries(s);
    glDisable(GL_TEXTURE_2D);
    endOverlay2D();
    glPopMatrix();
    glFlush();
}

void drawStatsScreen() {
    const MenuState& m = mainMenu;
    const Units s = layoutUnits();

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glPushMatrix();
    drawMenuTunnel();

    // Drops the tunnel's camera, which drawMenuTunnel leaves on the matrix, so the ship has a
    // fixed place of its own. At about 4.3 units it stands nearer than the fog's start at 6.
    glLoadIdentity();
    glTranslatef(1.0995291f, 0.159f, -4.3326249f);
    glRotatef(16.42264f, 1, 0, 0);
    glRotatef(330.83328f, 0, 1, 0);
    glScalef(0.31958449f, 0.31958449f, 0.31958449f);
    glTranslatef(0, static_cast<float>(0.1 * std::sin(m.bobPhase)), 0);
    glCallList(menuAssets.menuShipList);

    // Taken once and handed to both gauges and entries, so they change colour together.
    const MenuColour c = cyclingColour(m.colourPhase);
    beginOverlay2D();

    drawMenuBanner();

    drawStatsGauges(s, c);

    glEnable(GL_TEXTURE_2D);
    // Two blurs, then the sharp image over them, in the same place. They use the logo's phase and
    // pulse in step with it.
    for (int k = 0; k < 3; ++k) {
        if (k < 2) {
            glBindTexture(GL_TEXTURE_2D, menuAssets.sevenBlurTextures[k]);
            glColor4f(1, 1, 1, blurAlpha(k, m.blurPhase));
        } else {
            glBindTexture(GL_TEXTURE_2D, menuAssets.sevenTexture);
            glColor4f(1, 1, 1, 1);
        }
        const float u = s.u, v = s.v;
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(-24 * u, 55 * v);
        glTexCoord2f(0, 1);
        // The height is measured in u like the width, so the image keeps its 130 to 143 shape in
        // any window; only its top edge follows v.
        glVertex2f(-24 * u, 55 * v + 143 * u);
        glTexCoord2f(1, 1);
        glVertex2f(106 * u, 55 * v + 143 * u);
        glTexCoord2f(1, 0);
        glVertex2f(106 * u, 55 * v);
        glEnd();
    }
    glDisable(GL_TEXTURE_2D);

    drawStatsEntries(s, c);

    endOverlay2D();
    glPopMatrix();
    glFlush();
}

void drawMenuTunnel() {
    const MenuState& m = mainMenu;
    // The matrix is changed and not restored, so the caller has to reload or pop it.
    glTranslatef(8.919671f, 3.1384387f, -20.93972f);
    glRotatef(9.273883f, 1, 0, 0);
    glRotatef(-24.985689f, 0, 1, 0);

    glDisable(GL_LIGHTING);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_DENSITY, 1.0f);
    // Linear fog darkens the panels from 6 units on and makes them black at 19; halfway, at 12.5,
    // half of their colour is left.
    glFogf(GL_FOG_START, 6.0f);
    glFogf(GL_FOG_END, 19.0f);
    glHint(GL_FOG_HINT, GL_DONT_CARE);
    const GLfloat fogColour[4] = {0, 0, 0, 1};
    glFogfv(GL_FOG_COLOR, fogColour);

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, menuAssets.mapTexture);

    // Each ring is turned one side further than the one behind it.
    const int lastRing = tunnelLastRing(m.tunnelScroll);
    // Twist is counted from the fixed ring 500, so it depends on the ring alone: ring 500 has 1
    // and ring 498 has 3. Counting from lastRing instead would make the whole tunnel jump whenever
    // that changed.
    int twist = 1;
    // Panels start at every second side, and the test on j leaves out 6, 12, 20 and 26. That makes
    // ten panels and four openings in a ring, which the twist winds along the tunnel.
    for (int k = 500; k >= lastRing; --k, ++twist)
        for (int j = 0; j <= 26; j += 2)
            if (j % 7 <= 4) drawTunnelPanel(k, twist, j);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
}

void drawMenuBanner() {
    const Units s = layoutUnits();
    const float width = static_cast<float>(displayState.width);
    const float vh = static_cast<float>(displayState.viewportHeight);
    // Two stacks of ever thinner, ever more opaque strips.
    const double h0 = width * 20.0 / 1024.0;
    glBegin(GL_QUADS);
    for (int set = 0; set < 2; ++set) {
        // The second stack starts one full strip height below the first; at width 1024 that is 20
        // pixels.
        double y = 0.1 * vh + set * h0;
        double h = h0;
        for (int i = 0; i < 26; ++i) {
            glColor4f(1, 1, 1, (i + 1) / 26.0f);
            glVertex2d(0, y);
            glVertex2d(0, y + h);
            glVertex2d(width - 1, y + h);
            glVertex2d(width - 1, y);
            // Moving down by half of what the height loses keeps every strip centred on the first:
            // 20 high becomes 15.34, starting 2.33 lower. The overlapping layers add up to a
            // bright line with soft edges.
            y += (h - 0.767 * h) / 2;
            h = 0.767 * h;
        }
    }
    glEnd();

    // The heading names the chosen track.
    glEnable(GL_TEXTURE_2D);
    // Centres the 380 units of the logo: at width 800 it runs from 210 to 590.
    const float x0 = width / 2 - 190 * s.u;
    const MenuLogo* logo = trackLogo(playerChoices.track);
    if (logo) {
        drawLogo(s, x0, 1.0f, *logo);
    } else {
        // Track 0's logo lends its lower part, and its heading is left out to make room for the
        // track's name.
        drawLogo(s, x0, 1.0f, *trackLogo(0), false);
        drawHeadingText(s, x0, menuTrackName(playerChoices.track));
    }
    glDisable(GL_TEXTURE_2D);
}

// Sets neither colour nor texture coordinate, so the current ones hold for all four corners.
// drawGearEntries relies on this to fill its panels from a single texel.
void menuQuad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) {
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y1);
    glVertex2f(x2, y2);
    glVertex2f(x3, y3);
    glEnd();
}
