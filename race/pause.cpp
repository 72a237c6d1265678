/*
 * Turns raw key states into choices from a small in-race panel, keeping what it needs between
 * frames in the caller's PausePanel. The caller seeds the panel once, then hands the current keys
 * to pausePanelStep each frame, which finds presses by comparing them with the keys stored the
 * frame before. The drawing side asks for the count, labels and title by kind.
 */
#include "race/pause.h"

#include "app/frameclock.h"
#include "app/input.h"

namespace {

// Label and choice are matched by index, so this order, the one in kPauseChoices and the 3 in
// panelEntryCount must change together.
const char* const kPauseEntries[] = {"RESUME", "RESTART", "QUIT TO MENU"};
const char* const kLeaveEntries[] = {"STAY", "LEAVE"};
const PanelChoice kPauseChoices[] = {PanelChoice::Resume, PanelChoice::Restart, PanelChoice::Quit};
const PanelChoice kLeaveChoices[] = {PanelChoice::Stay, PanelChoice::Leave};

}  // namespace

int panelEntryCount(PanelKind kind) {
    return kind == PanelKind::Pause ? 3 : kind == PanelKind::Leave ? 2 : 0;
}

const char* panelEntryLabel(PanelKind kind, int entry) {
    if (entry < 0 || entry >= panelEntryCount(kind)) return "";
    return kind == PanelKind::Pause ? kPauseEntries[entry] : kLeaveEntries[entry];
}

const char* panelTitle(PanelKind kind) {
    return kind == PanelKind::Pause ? "PAUSED" : kind == PanelKind::Leave ? "LEAVE RACE?" : "";
}

PanelKeys panelKeysNow() {
    PanelKeys k;
    k.escape = keyDown(kKeyEscape) && keyGuardOpen();
    k.enter = keyDown(kKeyReturn) || keyDown(kKeyPadEnter);
    k.up = keyDown(kKeyUp);
    k.down = keyDown(kKeyDown);
    return k;
}

void seedPausePanel(PausePanel& panel, const PanelKeys& keys) { panel.was = keys; }

PanelChoice pausePanelStep(PausePanel& panel, PanelKind opens, const PanelKeys& keys) {
    const bool escape = keys.escape && !panel.was.escape, enter = keys.enter && !panel.was.enter,
               up = keys.up && !panel.was.up, down = keys.down && !panel.was.down;
    // Stored before any return, so a key held while the panel opens or closes does not count as a
    // new press.
    panel.was = keys;
    PanelChoice choice = PanelChoice::None;
    if (panel.kind == PanelKind::None) {
        if (escape && opens != PanelKind::None) {
            panel.kind = opens;
            panel.selected = 0;
        }
        return choice;
    }
    const int count = panelEntryCount(panel.kind);
    if (escape) {
        choice = panel.kind == PanelKind::Pause ? PanelChoice::Resume : PanelChoice::Stay;
    } else if (enter) {
        // A selection out of range falls back to the first entry.
        const int at = panel.selected >= 0 && panel.selected < count ? panel.selected : 0;
        choice = panel.kind == PanelKind::Pause ? kPauseChoices[at] : kLeaveChoices[at];
    } else {
        // Adding count - 1 keeps the remainder from going negative: of 3 entries, Up from 0 gives
        // (0 + 2) % 3 = 2.
        if (up) panel.selected = (panel.selected + count - 1) % count;
        if (down) panel.selected = (panel.selected + 1) % count;
        return choice;
    }
    panel.kind = PanelKind::None;
    panel.selected = 0;
    return choice;
}
