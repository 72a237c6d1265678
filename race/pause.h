// The panel Escape opens in a race with option 18: the pause's RESUME,
// RESTART and QUIT TO MENU, or in a network race, whose race goes on, the
// question whether to leave it. Keys act on their press only.
#pragma once
#include <cstdint>

enum class PanelKind : int8_t { None = 0, Pause = 1, Leave = 2 };
enum class PanelChoice : int8_t { None, Resume, Restart, Quit, Stay, Leave };

struct PanelKeys {
    bool escape = false, enter = false, up = false, down = false;
};

struct PausePanel {
    PanelKind kind = PanelKind::None;
    int selected = 0;  // the entry Return chooses, from the top
    PanelKeys was;     // last frame's keys, so a held key acts once
};

// The panel's entries, top to bottom, and their count.
int panelEntryCount(PanelKind kind);
const char* panelEntryLabel(PanelKind kind, int entry);
const char* panelTitle(PanelKind kind);

// The panel's keys as they are now (Escape only once the key guard is open).
PanelKeys panelKeysNow();
// Takes the keys as they are, so one already down does not act.
void seedPausePanel(PausePanel& panel, const PanelKeys& keys);
// One frame: Escape opens a panel of kind `opens`, or closes an open one
// (as RESUME or STAY); Up and Down walk it, wrapping; Return chooses and
// closes it. Returns what was chosen this frame.
PanelChoice pausePanelStep(PausePanel& panel, PanelKind opens, const PanelKeys& keys);
