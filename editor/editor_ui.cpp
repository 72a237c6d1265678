// The editor's menu bar and drop-down menus: laid out again every frame from
// their texts, hit-tested against the pointer, then handed to a painter.
#include <algorithm>
#include <cmath>

#include "app/frameclock.h"
#include "app/input.h"
#include "app/numfmt.h"
#include "editor/editor.h"
#include "model/font.h"
#include "model/model.h"
#include "track/track.h"

namespace {

bool guardOpen() { return keyGuardOpen(); }
void rearmGuard() { armKeyGuard(); }

int textWidth(const std::string& text) {
    int width = 0, height = 0;
    measureFontText(text, width, height);
    return width;
}

std::string styleFileName(int index) {
    // An index outside the table gives an empty name instead of a read past the end.
    if (index < 0 || index >= static_cast<int>(segmentStyles.size())) return "";
    return segmentStyles[static_cast<size_t>(index)].name.str() + ".obj";
}

std::string modelName(int model) {
    if (model < 0 || model >= static_cast<int>(modelTable.models.size())) return "";
    return modelTable.models[static_cast<size_t>(model)].name;
}

// Stores the pointer's position once, so the menu stays where it opened while the pointer moves. A
// non-zero menuType also stops the bar's buttons from reacting.
void openMenu(int type) {
    EditorState& ed = editorState;
    ed.menuType = type;
    ed.menuX = static_cast<float>(inputState.mouseData.x);
    ed.menuY = static_cast<float>(inputState.mouseData.y);
    ed.menuOpen = 1;
}

// Text of button 0..3 for the current state; empty when the button is not shown.
std::string buttonText(int button) {
    const EditorState& ed = editorState;
    switch (button) {
        case 0:
            return "File: /data/tracks/" + std::to_string(editorTrack) + ".trk";
        case 1:
            return "Editing Mode: " + editorModeName(ed.editMode);
        case 2:
            return ed.displayMode == 1 ? "Display Mode: Solid" : "Display Mode: Wire";
        case 3:
            if (ed.editMode == kEditSegmentStyle) {
                const int style = editorStyleIndex();
                return "Segment Style: " + (style >= 0 ? styleFileName(style) : std::string(".obj"));
            }
            if (ed.editMode == kEditObject) {
                if (const SegmentObject* object = selectedEditorObject())
                    return "Object File: " + modelName(object->model);
                // With objects on the segment but a stale selection, still offer the button.
                const int p = ed.selectedPoint;
                // The non-empty text is what keeps the button, since editorUiPass skips a button
                // whose text is empty.
                if (p >= 0 && p < segmentCount && !trackSegments[p].objects.empty()) return "Object File: ";
            }
            return "";
    }
    return "";
}

void clickButton(int button) {
    EditorState& ed = editorState;
    switch (button) {
        case 0:
            openMenu(1);
            break;
        case 1:
            openMenu(2);
            break;
        case 2:
            ed.displayMode = 1 - ed.displayMode;
            // Solid display calls the segments' lists, so they are rebuilt when it is switched on;
            // wire needs no rebuild here.
            if (ed.displayMode == 1) buildTrackLists();
            break;
        case 3:
            // Button 3 has text in two modes only, so a mode other than segment style means object
            // mode here.
            openMenu(ed.editMode == kEditSegmentStyle ? 3 : 4);
            break;
    }
}

}  // namespace

// Left and top edges count as inside, right and bottom do not: x = 0 with width 124 accepts 0 to
// 123. A width or height of 0 matches nothing.
int pointerInRect(float x, float y, int width, int height) {
    const MouseData& mouse = inputState.mouseData;
    const double px = mouse.x, py = mouse.y;
    return (px >= x && px < static_cast<double>(x) + width && py >= y && py < static_cast<double>(y) + height) ? 1 : 0;
}

std::string editorModeName(int mode) {
    // The order must match the EditMode values, because the position of a chosen menu entry is
    // cast straight to a mode.
    static const char* const kNames[5] = {"Node Location", "Segment Style", "Start Segment", "Object", "Dome"};
    return mode >= 0 && mode < 5 ? kNames[mode] : "";
}

// An entry's position in this list is the number chooseEditorMenuEntry gets, so both switches must
// keep the same order. An unknown type gives an empty list.
std::vector<std::string> editorMenuEntries(int menuType) {
    std::vector<std::string> entries;
    switch (menuType) {
        case 1:
            entries = {"New", "Save", "Load", "Exit"};
            break;
        case 2:
            for (int i = 0; i < 5; ++i) entries.push_back(editorModeName(i));
            break;
        case 3:
            for (int i = 0; i < static_cast<int>(segmentStyles.size()); ++i)
                entries.push_back(styleFileName(i));
            break;
        case 4:
            for (const Building& building : editorState.buildings) entries.push_back(building.name);
            break;
    }
    return entries;
}

void chooseEditorMenuEntry(int menuType, int entry) {
    EditorState& ed = editorState;
    switch (menuType) {
        case 1:
            // The entries do what their keys do: New F1, Save F2, Load F3.
            if (entry == 0) editorResetTrack();
            if (entry == 1) editorSaveTrack();
            if (entry == 2) editorLoadTrack();
            if (entry == 3) loopExit = 1;
            break;
        case 2:
            // The range is checked before the cast, so no undefined mode gets stored.
            if (entry < kEditNodeLocation || entry > kEditDome) break;
            ed.editMode = static_cast<EditMode>(entry);
            // In these modes drawEditorView calls the solid lists of nearby segments even in wire
            // display.
            if (ed.editMode == kEditSegmentStyle || ed.editMode == kEditStartSegment) buildTrackLists();
            if (ed.editMode == kEditDome) {
                // The dome is drawn by the solid display only, so this mode switches to it.
                ed.displayMode = 1;
                buildTrackLists();
            }
            break;
        case 3:
            if (entry >= 0 && entry < static_cast<int>(segmentStyles.size())) ed.currentStyle = entry;
            break;
        case 4:
            if (entry < 0 || entry >= static_cast<int>(ed.buildings.size())) break;
            // Without a valid selected object the choice changes nothing. Model and list are set
            // together, so the name on the button and the drawing list come from the same
            // building.
            if (SegmentObject* object = selectedEditorObject()) {
                object->model = ed.buildings[static_cast<size_t>(entry)].model;
                object->list = ed.buildings[static_cast<size_t>(entry)].list;
            }
            break;
    }
}

bool editorEntryNeedsDeliberateChoice(int menuType, int entry) { return menuType == 1 && entry >= 0 && entry <= 2; }

// Lays out, hit-tests and, given a painter, draws in one pass; with a null painter the clicks
// still work. Press and release are found by comparing with lastButtonDown, so a second call with
// the same mouse state sees neither.
void editorUiPass(EditorUiPainter* painter) {
    EditorState& ed = editorState;
    const MouseData& mouse = inputState.mouseData;
    const bool pressStarts = mouse.buttonDown == 1 && ed.lastButtonDown != 1;
    const bool released = mouse.buttonDown != 1 && ed.lastButtonDown == 1;
    if (pressStarts) ed.pressBeganInMenu = ed.menuOpen == 1 ? 1 : 0;  // before the bar may open one
    if (painter) {
        painter->begin();
        const int p = ed.selectedPoint;
        painter->readout(mouse, p >= 0 && p < segmentCount ? static_cast<int>(trackSegments[p].objects.size()) : 0);
    }
    ed.pointerOverUi = 0;

    // Buttons are 22 high and 24 apart, so the two rows between them hit nothing.
    static const int kTops[4] = {0, 24, 48, 72};
    std::vector<std::string> labels;
    int hovered = -1;
    for (int b = 0; b < 4; ++b) {
        const std::string text = buttonText(b);
        if (text.empty()) continue;
        labels.push_back(text);
        // Short texts still get a box of 124: a 60-wide text counts as 100, plus 24. A 130-wide
        // text gives 154.
        const int w = std::max(textWidth(text), 100);
        const float top = static_cast<float>(kTops[b]);
        const bool isHovered = pointerInRect(0, top, w + 24, 22) == 1 && ed.menuType == 0;
        if (painter) painter->box(0, top, w + 24, 22, isHovered);
        if (!isHovered) continue;
        // Also serves as the position in labels. That holds because only button 3, the last, can
        // have an empty text and be skipped.
        hovered = b;
        ed.pointerOverUi = 1;
        if (guardOpen() && mouse.buttonDown == 1) {
            clickButton(b);
            // Rearming keeps a button that is still held from clicking again at once, and keeps
            // the check after the entries from closing the menu this click just opened.
            rearmGuard();
        }
    }
    if (painter) painter->labels(labels, hovered);

    if (ed.menuOpen == 1) {
        ed.pointerOverUi = 1;
        // A copy, because choosing an entry clears menuType while the loop still has entries to go
        // through.
        const int type = ed.menuType;
        const std::vector<std::string> entries = editorMenuEntries(type);
        int mw = 0;
        for (const std::string& e : entries) mw = std::max(mw, textWidth(e));
        const float mx = ed.menuX, my = ed.menuY;
        if (painter) painter->box(mx, my, mw + 28, 24 * static_cast<int>(entries.size()), false);
        for (size_t i = 0; i < entries.size(); ++i) {
            // With the menu at 200, 100 and a text width of 50, entry 1 spans 204 to 262 and 126.4
            // to 144.4. The entries start 4 right of the corner, so the pointer that opened the
            // menu is not yet on one.
            const float left = static_cast<float>(mx + 4.0);
            const float right = static_cast<float>(static_cast<double>(mx) + mw + 12.0);
            const float top = static_cast<float>(my + 24.0 * i + 2.4);
            const float bottom = static_cast<float>(my + 24.0 * i + 20.4);
            const bool isHovered = pointerInRect(left, top, roundEven(static_cast<double>(right) - left),
                                                 roundEven(static_cast<double>(bottom) - top)) == 1;
            // Other entries keep the slide-through: held and hovered chooses.
            const bool chosen = editorEntryNeedsDeliberateChoice(type, static_cast<int>(i))
                                    ? isHovered && ed.pressBeganInMenu == 1 && (pressStarts || released)
                                    : isHovered && mouse.buttonDown == 1;
            // New, Save and Load need a press that began with the menu open; they fire when it
            // starts on the entry or is released there. The press that opened the menu does not
            // count, so sliding down from the bar cannot trigger them.
            if (chosen) {
                chooseEditorMenuEntry(type, static_cast<int>(i));
                ed.menuType = 0;
                ed.menuOpen = 0;
                rearmGuard();
            }
            if (painter) painter->menuEntry(left, top, right, bottom, isHovered, entries[i]);
        }
        // A press that chose nothing closes the menu. After a choice the guard has just been
        // rearmed.
        if (guardOpen() && mouse.buttonDown == 1) {
            ed.menuOpen = 0;
            ed.menuType = 0;
        }
    }
    // Stored last, since the press and release tests above need the previous pass's value. The
    // flag is cleared only after a release has been handled.
    ed.lastButtonDown = mouse.buttonDown;
    if (mouse.buttonDown != 1) ed.pressBeganInMenu = 0;
    if (painter) painter->end();
}
