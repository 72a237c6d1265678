/*
 * Draws the NETWORK screen and the lobby as rows of text on dark panels over the menu's tunnel.
 * Both screens take the same path: backdrop(), the 2D overlay with its panels and text, the end of
 * the overlay, then the matrix popped and the frame flushed. Positions are given in layout units
 * and scaled on the way to menuQuad() and drawMenuText(). Nothing here changes the menu's state.
 */
#include <GL/gl.h>

#include <algorithm>
#include <string>

#include "app/display.h"
#include "app/overlay.h"
#include "menu/choices.h"
#include "menu/menu.h"
#include "menu/network.h"
#include "menu/options.h"

namespace {

// Laid out on 800 x 500 units, like the other menu screens.
struct Units {
    float u, v;
};
// The two axes scale separately, and the height is the viewport's, not the window's: a width of
// 1280 and a viewport height of 720 give u = 1.6 and v = 1.44.
Units layoutUnits() {
    return {static_cast<float>(displayState.width / 800.0), static_cast<float>(displayState.viewportHeight / 500.0)};
}

constexpr float kRow = 24.0f;
constexpr float kCapHeight = 10.0f;

// A row's dark chevron panel from x over width, as behind the options' lines.
void panel(const Units& s, float x, float y, float width, float alpha) {
    const float u = s.u, v = s.v;
    glColor4f(0, 0, 0, alpha);
    // The lower edge lies 6 units to the right of the upper one, which slants both ends. With x
    // 120 and width 130 the edges run from 106 to 250 and from 112 to 256. Two units left free
    // above and below part neighbouring rows.
    menuQuad((x - 14) * u, (y + 2) * v, (x - 8) * u, (y + kRow - 2) * v, (x + width + 6) * u, (y + kRow - 2) * v,
             (x + width) * u, (y + 2) * v);
}

void colour(const MenuColour& c, float alpha) { glColor4f(c.r, c.g, c.b, alpha); }

// Sets no colour, so the caller does so first. The capitals are centred in the row: a height of 10
// starts 7 units down, a height of 12 starts 6 down.
void text(const Units& s, float x, float y, const std::string& line, float width, float capHeight = kCapHeight) {
    drawMenuText(x * s.u, (y + (kRow - capHeight) / 2) * s.v, capHeight * s.v, line, width * s.u);
}

// The keys and the last outcome at the foot, as on the options screen.
void foot(const Units& s, float y, const std::string& keys, const std::string& note, const MenuColour& c) {
    glColor4f(0, 0, 0, 0.6f);
    menuQuad(0, (y - 4) * s.v, 0, (y + 30) * s.v, 800 * s.u, (y + 30) * s.v, 800 * s.u, (y - 4) * s.v);
    glColor4f(1, 1, 1, 0.85f);
    drawMenuText(46 * s.u, y * s.v, 8.0f * s.v, keys, 708 * s.u);
    colour(c, 1.0f);
    drawMenuText(46 * s.u, (y + 16) * s.v, 8.0f * s.v, note, 708 * s.u);
}

// The statistics screen's tunnel, the same camera and fog.
void backdrop() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    // Left pushed on return: whoever calls backdrop() must call glPopMatrix() once its overlay has
    // ended, or the matrix stack grows each frame.
    glPushMatrix();
    drawMenuTunnel();
}

// What HOST races: the chosen track, option 16's laps, the mode's rivals, the port.
std::string hostDetails() {
    // The same rule as in hostNetworkRace(), so the row promises what the server is given.
    const int rivals = raceModeOffered() ? playerChoices.rivals : 0;
    return menuTrackName(playerChoices.track) + "   " + std::to_string(raceLapsOption()) + " LAPS   " +
           (rivals == 0 ? std::string("NO RIVALS") : std::to_string(rivals) + (rivals == 1 ? " RIVAL" : " RIVALS")) +
           "   PORT " + std::to_string(kHostPort);
}

}  // namespace

void drawNetworkScreen() {
    const MenuState& m = mainMenu;
    const Units s = layoutUnits();
    const MenuColour c = cyclingColour(m.colourPhase);
    backdrop();
    beginOverlay2D();
    drawMenuBanner();

    constexpr float x = 120, width = 560, top = 150;
    panel(s, x, top, 130, 0.6f);
    colour(c, 1.0f);
    text(s, x, top, "NETWORK", 130);
    // Indexed by entry, so the order must follow NetworkEntry: HOST first, then JOIN.
    const std::string details[kNetworkEntries] = {
        hostDetails(),
        m.editingName || !playerChoices.netAddress.empty() ? joinAddressText() : "TYPE AN ADDRESS",
    };
    for (int entry = 0; entry < kNetworkEntries; ++entry) {
        // The rows start at 186 and 210, and the last ends at 234, clear of the foot, whose bar
        // begins at 254.
        const float y = top + kRow * (entry + 1.5f);
        const bool chosen = entry == m.networkSelection;
        panel(s, x, y, width, chosen ? 0.75f : 0.5f);
        if (chosen)
            colour(c, 1.0f);
        else
            glColor4f(1, 1, 1, 1);
        text(s, x, y, networkEntryLabel(entry), 90);
        // Only the details of a row that is not chosen are dimmed; on the chosen row they keep the
        // cycling colour set for the label.
        if (!chosen) glColor4f(1, 1, 1, 0.7f);
        text(s, x + 100, y, details[entry], width - 100);
    }
    const std::string keys = m.editingName ? "TYPE HOST OR HOST:PORT    RETURN JOINS    ESCAPE CANCELS"
                                           : "UP DOWN CHOOSE    RETURN ACTS    ESCAPE BACK TO THE MENU";
    foot(s, top + kRow * 4.5f, keys, mainMenu.network.status, c);

    endOverlay2D();
    glPopMatrix();
    glFlush();
}

void drawLobbyScreen(const LobbyPicture& p) {
    const MenuState& m = mainMenu;
    const Units s = layoutUnits();
    const MenuColour c = cyclingColour(m.colourPhase);
    backdrop();
    beginOverlay2D();

    constexpr float x = 120, width = 560;
    // y runs down the screen as rows are drawn, so each part starts below whatever the parts
    // before it took up.
    float y = 40;
    panel(s, x, y, width, 0.6f);
    colour(c, 1.0f);
    text(s, x, y, p.heading, width, 12.0f);
    y += kRow * 1.5f;
    for (const std::string* line : {&p.track, &p.laps}) {
        // An empty line takes no row, so the lobby closes up until the welcome has arrived.
        if (line->empty()) continue;
        panel(s, x, y, width, 0.5f);
        glColor4f(1, 1, 1, 1);
        text(s, x, y, *line, width);
        y += kRow;
    }
    if (!p.pilots.empty()) {
        y += kRow * 0.5f;
        panel(s, x, y, 130, 0.6f);
        colour(c, 1.0f);
        text(s, x, y, "PILOTS", 130);
        y += kRow;
        for (const LobbyRow& row : p.pilots) {
            // The player's own name stands out; the host is marked.
            panel(s, x, y, width, row.own ? 0.8f : 0.5f);
            if (row.own)
                colour(c, 1.0f);
            else
                glColor4f(1, 1, 1, 1);
            text(s, x, y, row.name, width - 110);
            // The name may take 450 units and the mark starts at 480, so a long name stays clear
            // of it.
            if (row.host) text(s, x + width - 80, y, "HOST", 80);
            y += kRow;
        }
    }
    // What the player waits for, or may do, on a row of its own.
    y += kRow * 0.5f;
    panel(s, x, y, width, 0.7f);
    colour(c, 1.0f);
    text(s, x, y, p.foot, width, 12.0f);
    // The foot stays at 420 until the list pushes it down. With the track and laps shown it would
    // stand at 208 + 24 for each pilot: eight give 400, so 420 holds, and nine give 424.
    foot(s, std::max(y + kRow * 1.5f, 420.0f), "ESCAPE LEAVES", "", c);

    endOverlay2D();
    glPopMatrix();
    glFlush();
}
