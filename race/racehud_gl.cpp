/*
 * Draws the race overlay in immediate-mode OpenGL from one RaceView and keeps nothing between
 * frames. drawRaceHud decides what shows and in which order, and that order is the layering: what
 * is drawn later covers what came before. The race rows, results and panel are drawn under a
 * matrix that maps 800 units to the window's width, while the countdown, the finish texts, the hit
 * flash and the fade are placed in window pixels. A new element has to be put on the right side of
 * that matrix.
 */
#include <GL/gl.h>

#include <cstdio>
#include <string>

#include "app/display.h"
#include "model/font.h"
#include "race/racehud.h"
#include "session/lap.h"

namespace {

// A flat box in the current units, whichever way the overlay winds it.
void box(float x0, float y0, float x1, float y1, float r, float g, float b, float a) {
    // This colour stays current after the call, so text that follows a box needs its own colour
    // set again.
    glColor4f(r, g, b, a);
    glBegin(GL_QUADS);
    glVertex2f(x0, y0), glVertex2f(x0, y1), glVertex2f(x1, y1), glVertex2f(x1, y0);
    glEnd();
}

// Block letters centred on x at the top y, both in the HUD's 800 units; the
// block font scales itself with the window, so it is placed in pixels.
void blockTextCentred(const char* text, int glyphs, float x, float y, float scale) {
    const float sx = displayState.width / 800.0f;
    // Each glyph advances 6 cells and the last one has no gap after it: "GO" at scale 12 is (12 -
    // 1) * 12 = 132 units wide and starts at 400 - 66 = 334.
    const float width = (6.0f * glyphs - 1.0f) * scale;
    glPushMatrix();
    glTranslatef((x - width / 2) * sx, 10.34f + y * sx, 0);
    drawBlockText(text, 1, scale, scale);
    glPopMatrix();
}

// Top right: the place large, the lap beside it, the gaps below; on a dark
// pane so they read over a bright sky.
void drawRaceRows(const RaceView& view) {
    char place[16], lap[24], ahead[16], behind[16];
    formatPlace(place, sizeof place, view.place, view.placeOf);
    formatRaceLap(lap, sizeof lap, view.lap, view.laps);
    const float x = kRaceRowsLeft, y = kRaceRowsTop;
    // Each gap shown adds 14 units to the pane: with both, it runs from 4 to 8 + 30 + 28 = 66.
    const int rows = (view.gapAheadShown ? 1 : 0) + (view.gapBehindShown ? 1 : 0);
    box(x - 6, y - 4, 794, y + 30 + 14.0f * rows, 0, 0, 0, 0.45f);
    glColor4f(1, 1, 1, 0.95f);
    glPushMatrix();
    glTranslatef(x, y, 0);
    // The scale comes after the translation, so the place is drawn at double size without its
    // position doubling too.
    glScalef(2, 2, 1);
    drawFontText(0, 0, place);
    glPopMatrix();
    drawFontText(static_cast<int>(x) + 74, static_cast<int>(y) + 10, lap);
    int row = static_cast<int>(y) + 30;
    if (view.gapAheadShown) {
        formatRaceGap(ahead, sizeof ahead, '+', view.gapAheadMs);
        glColor4f(1, 0.55f, 0.45f, 0.95f);
        drawFontText(static_cast<int>(x), row, "ahead");
        drawFontText(static_cast<int>(x) + 74, row, ahead);
        // Only an "ahead" row that was drawn moves the next one down; without it "behind" takes
        // the first row, which fits the pane height counted above.
        row += 14;
    }
    if (view.gapBehindShown) {
        formatRaceGap(behind, sizeof behind, '-', view.gapBehindMs);
        glColor4f(0.55f, 1, 0.6f, 0.95f);
        drawFontText(static_cast<int>(x), row, "behind");
        drawFontText(static_cast<int>(x) + 74, row, behind);
    }
}

void drawCountdown(int count) {
    if (count == 0) {
        glColor4f(0.35f, 1, 0.45f, 1);
        blockTextCentred("GO", 2, 400, kCountdownTop, 12);
        return;
    }
    // One digit and its terminator; the remainder keeps a count of 10 or more to its last digit.
    // Counts below zero are held back by drawRaceHud.
    const char digit[2] = {static_cast<char>('0' + (count % 10)), 0};
    glColor4f(1, 0.78f, 0.2f, 1);
    blockTextCentred(digit, 1, 400, kCountdownTop, 12);
}

void drawFinished(int place) {
    char text[24];
    formatFinishPlace(text, sizeof text, place);
    glColor4f(1, 1, 1, 1);
    blockTextCentred("FINISHED", 8, 400, kCountdownTop, 6);
    glColor4f(1, 0.78f, 0.2f, 1);
    // The centring needs the length: "1ST PLACE" has 9 glyphs, so at scale 3 it is 53 * 3 = 159
    // units wide.
    int glyphs = 0;
    while (text[glyphs]) ++glyphs;
    blockTextCentred(text, glyphs, 400, kCountdownTop + 40, 3);
}

void drawWrongWay() {
    glColor4f(1, 0.25f, 0.2f, 1);
    blockTextCentred("WRONG WAY", 9, 400, kWrongWayTop, 4);
}

void drawResults(const RaceView& view) {
    // The pane's height and the row loop both use this bounded count, so the two agree whatever
    // the view holds.
    const int count = view.resultCount < 0 ? 0 : (view.resultCount > kMaxRacers ? kMaxRacers : view.resultCount);
    const float x = kResultsLeft, y = kResultsTop, right = 800 - kResultsLeft;
    box(x, y, right, y + kResultsRow * (count + 1) + 6, 0, 0, 0, 0.6f);
    const int columns[5] = {static_cast<int>(x) + 10, static_cast<int>(x) + 44, static_cast<int>(x) + 170,
                            static_cast<int>(x) + 262, static_cast<int>(x) + 354};
    const int hitsColumn = static_cast<int>(right) - 40;
    glColor4f(0.7f, 0.8f, 1, 1);
    const char* heads[5] = {"", "pilot", "total", "best lap", "gap"};
    // Starts at 1 because the place column has no heading.
    for (int c = 1; c < 5; ++c) drawFontText(columns[c], static_cast<int>(y) + 4, heads[c]);
    if (view.combat.armed) drawFontText(hitsColumn, static_cast<int>(y) + 4, "HITS");
    char text[24];
    for (int i = 0; i < count; ++i) {
        const ResultLine& row = view.results[i];
        // The heading takes the first row, so result 0 starts at 302 + 17 + 2 = 321 and its text
        // at 324.
        const float top = y + kResultsRow * (i + 1) + 2;
        if (row.player) box(x + 4, top, right - 4, top + kResultsRow, 1, 0.65f, 0.1f, 0.45f);
        const int ty = static_cast<int>(top) + 3;
        glColor4f(1, 1, 1, 1);
        std::snprintf(text, sizeof text, "%d", row.place);
        drawFontText(columns[0], ty, text);
        // One byte longer than the field and zeroed, so a name that fills row.pilot with no
        // terminator still ends.
        char pilot[sizeof row.pilot + 1] = {};
        for (size_t k = 0; k < sizeof row.pilot && row.pilot[k]; ++k) pilot[k] = row.pilot[k];
        drawFontText(columns[1], ty, pilot);
        drawFontText(columns[2], ty, formatLapTime(row.totalMs));
        drawFontText(columns[3], ty, formatLapTime(row.bestLapMs));
        // Whole laps down replace the time gap, as "+1 LAP" or "+2 LAPS". First place, with no
        // laps down, leaves the column empty.
        if (row.lapsDown > 0) {
            std::snprintf(text, sizeof text, "+%d LAP%s", row.lapsDown, row.lapsDown == 1 ? "" : "S");
            drawFontText(columns[4], ty, text);
        } else if (row.place > 1) {
            formatRaceGap(text, sizeof text, '+', row.gapMs);
            drawFontText(columns[4], ty, text);
        }
        if (view.combat.armed) {
            std::snprintf(text, sizeof text, "%d", row.hits);
            drawFontText(hitsColumn, ty, text);
        }
    }
    if (view.returnHint) {
        glColor4f(1, 0.78f, 0.2f, 1);
        // The hint stands below the pane: with 4 results the pane ends at 302 + 85 + 6 = 393 and
        // the hint is at 399.
        drawFontText(static_cast<int>(x) + 10, static_cast<int>(y + kResultsRow * (count + 1)) + 12, kResultsHint);
    }
}

// A small panel in the middle: its title, then its entries, the chosen one lit.
void drawPanel(const RaceView& view) {
    const int count = panelEntryCount(view.panel);
    const float x0 = kPanelLeft, x1 = 800 - kPanelLeft, y0 = kPanelTop;
    const float y1 = y0 + kPanelTitleRows + kPanelRow * count + 8;
    box(x0, y0, x1, y1, 0, 0, 0, 0.7f);
    box(x0, y0, x1, y0 + 2, 1, 0.78f, 0.2f, 0.9f);
    int width = 0, height = 0;
    measureFontText(panelTitle(view.panel), width, height);
    glColor4f(1, 1, 1, 1);
    glPushMatrix();
    // The width is measured at single size, so half of the doubled title is the whole measured
    // width: a title measuring 40 is drawn 80 wide, from 360 to 440. The entries below are drawn
    // at single size and take off width / 2.
    glTranslatef(400 - width, y0 + 8, 0);  // drawn at twice its size
    glScalef(2, 2, 1);
    drawFontText(0, 0, panelTitle(view.panel));
    glPopMatrix();
    for (int i = 0; i < count; ++i) {
        const float top = y0 + kPanelTitleRows + kPanelRow * i;
        const bool lit = i == view.panelSelected;
        if (lit) box(x0 + 6, top, x1 - 6, top + kPanelRow - 2, 1, 0.65f, 0.1f, 0.55f);
        const char* label = panelEntryLabel(view.panel, i);
        measureFontText(label, width, height);
        glColor4f(1, 1, 1, lit ? 1.0f : 0.8f);
        drawFontText(400 - width / 2, static_cast<int>(top) + 4, label);
    }
}

// Under the race rows: the shield's energy as a bar, red when low; "KNOCKED
// OUT" while the engines are off; the warning of a rocket from behind.
void drawCombatRows(const RaceView& view, int rowsBelow) {
    const CombatView& c = view.combat;
    // Follows the height of drawRaceRows' pane: with both gaps shown y is 8 + 34 + 28 = 70, and
    // this pane begins at 68, two units below that one.
    const float x = kRaceRowsLeft, y = kRaceRowsTop + 34.0f + 14.0f * rowsBelow;
    // Held to 0..1 so the bar cannot leave its 70-unit trough. An energy of 25 gives 17.5 units,
    // in red because the share is below 0.3.
    const float share = c.energy < 0 ? 0.0f : (c.energy > 100 ? 1.0f : c.energy / 100.0f);
    box(x - 6, y - 2, 794, y + 14, 0, 0, 0, 0.45f);
    glColor4f(0.7f, 0.8f, 1, 0.95f);
    drawFontText(static_cast<int>(x), static_cast<int>(y), "shield");
    box(x + 74, y + 2, x + 74 + 70, y + 10, 0.25f, 0.25f, 0.3f, 0.8f);
    const bool low = share < 0.3f;
    box(x + 74, y + 2, x + 74 + 70 * share, y + 10, low ? 1.0f : 0.35f, low ? 0.3f : 0.85f, low ? 0.2f : 1.0f, 0.95f);
    // Being knocked out takes precedence: both texts use the same spot, so only one is drawn.
    if (c.knockedOut) {
        glColor4f(1, 0.35f, 0.25f, 1);
        blockTextCentred("KNOCKED OUT", 11, 400, kCountdownTop + 80, 3);
    } else if (c.warning) {
        glColor4f(1, 0.3f, 0.2f, 1);
        blockTextCentred("ROCKET BEHIND", 13, 400, kCountdownTop + 80, 2);
    }
}

// A hit flashes the screen's edge red, fading as the flash runs out.
void drawHitFlash(float flash) {
    // The band is 6% of the width on all four sides, 60 pixels in a window 1000 wide. The bands
    // overlap in the corners, where the red blends twice and looks stronger.
    const float w = displayState.width, h = displayState.viewportHeight, e = 0.06f * w;
    const float a = 0.6f * (flash > 1 ? 1.0f : flash);
    box(0, 0, w, e, 1, 0.15f, 0.1f, a);
    box(0, h - e, w, h, 1, 0.15f, 0.1f, a);
    box(0, 0, e, h, 1, 0.15f, 0.1f, a);
    box(w - e, 0, w, h, 1, 0.15f, 0.1f, a);
}

}  // namespace

void drawRaceHud(const RaceView& view) {
    // Zero is a live countdown value ("GO"), so a negative one means off. With nothing to show,
    // the function returns before touching culling, blending or the matrix.
    const bool any = view.raceRows || view.countdown >= 0 || view.finished || view.resultsShown || view.fade > 0 ||
                     view.combat.armed || view.wrongWay || view.panel != PanelKind::None;
    if (!any) return;
    // Remembered so that culling is put back as it was found; a box wound the wrong way would
    // otherwise be culled.
    const GLboolean cullWas = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (view.countdown >= 0) drawCountdown(view.countdown);
    if (view.finished) drawFinished(view.finishPlace);
    if (view.wrongWay) drawWrongWay();
    // One factor serves both axes, so shapes keep their proportions. The 10.34 is applied before
    // the scale and stays in pixels: in a window 1600 wide, unit (640, 8) lands at (1280, 26.34).
    const float sx = displayState.width / 800.0f;
    glPushMatrix();
    glTranslatef(0, 10.34f, 0);
    glScalef(sx, sx, sx);
    if (view.raceRows) drawRaceRows(view);
    if (view.raceRows && view.combat.armed)
        drawCombatRows(view, (view.gapAheadShown ? 1 : 0) + (view.gapBehindShown ? 1 : 0));
    if (view.resultsShown) drawResults(view);
    glPopMatrix();
    // Drawn after the matrix is popped, because the flash and the fade work in window pixels.
    if (view.combat.armed && view.combat.flash > 0) drawHitFlash(view.combat.flash);
    // Over everything, the HUD too: the picture goes dark and comes back.
    if (view.fade > 0) {
        const float fade = view.fade > 1 ? 1.0f : view.fade;
        // Reaches one pixel past each edge, so no bright rim is left around the dark picture.
        box(-1, -1, displayState.width + 1.0f, displayState.viewportHeight + 1.0f, 0, 0, 0, fade);
    }
    // Over the fade too: a paused way back still shows its panel.
    if (view.panel != PanelKind::None) {
        glPushMatrix();
        glTranslatef(0, 10.34f, 0);
        glScalef(sx, sx, sx);
        drawPanel(view);
        glPopMatrix();
    }
    if (cullWas) glEnable(GL_CULL_FACE);
}
