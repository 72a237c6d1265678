#include "menu/menu.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/console.h"
#include "app/display.h"
#include "app/frameclock.h"
#include "app/modeloop.h"
#include "app/input.h"
#include "app/numfmt.h"
#include "app/platform.h"
#include "app/quit.h"
#include "menu/options.h"
#include "app/sound.h"
#include "menu/choices.h"
#include "menu/network.h"
#include "track/track.h"
#include "race/enter.h"
#include "session/lap.h"
#include "session/recordsfile.h"
#include "ship/ship.h"

MenuState mainMenu;

namespace {

constexpr int kRepeatDelay = 125;

// Last frame's keys: typing and the pilot entry act on a key going down only,
// so a held key types once and the Return that accepts a name does not open it again.
uint8_t lastFrameKeys[kKeyStateSize] = {};

bool freshPress(int code) { return menuFreshPress(code); }
void rememberKeys() { menuRememberKeys(); }

// The character a key press types in a pilot's name, 0 for none: SDL's
// character when it gives one, else the key's own (the keypad's digits).
char typedCharacter(const TypedKey& typed) {
    const uint32_t c = typed.character != 0 ? typed.character : static_cast<uint32_t>(typed.key);
    if (c >= 'a' && c <= 'z') return static_cast<char>(std::toupper(static_cast<int>(c)));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') return static_cast<char>(c);
    if (typed.character == 0 && typed.key >= kKeyPad0 && typed.key <= kKeyPad9)
        return static_cast<char>('0' + (typed.key - kKeyPad0));
    return 0;
}

// The same for an address: letters as typed, digits, '.', ':' and '-'.
char addressCharacter(const TypedKey& typed) {
    if (typed.character == 0) {
        if (typed.key >= kKeyPad0 && typed.key <= kKeyPad9) return static_cast<char>('0' + (typed.key - kKeyPad0));
        if (typed.key == kKeyPadPeriod) return '.';
        if (typed.key == kKeyPadMinus) return '-';
    }
    const uint32_t c = typed.character != 0 ? typed.character : static_cast<uint32_t>(typed.key);
    return c < 128 && netAddressCharacter(static_cast<char>(c)) ? static_cast<char>(c) : 0;
}

// One key press while the name is typed; false once the entry has closed.
bool pilotNameKey(const TypedKey& typed) {
    switch (menuTextKey(typed, false)) {
        case EntryKey::Cancel: return false;
        case EntryKey::Typing: return true;
        case EntryKey::Accept: break;
    }
    const std::string name = pilotNameFrom(mainMenu.nameDraft);
    if (name.empty()) return true;  // nothing usable typed yet: keep typing
    stopMenuTyping();
    if (name != playerChoices.pilot) {
        playerChoices.pilot = name;
        writePlayerChoices(playerChoices, mainMenu.playerFileFailureSaid);
    }
    return false;
}

// One frame of typing the pilot's name: every key pressed since the last
// frame, in order, however short it was held.
void pilotNameKeys() {
    for (int i = 0; i < inputState.typedCount; ++i)
        if (!pilotNameKey(inputState.typedKeys[i])) return;
}

// The next or previous track file found, wrapping; the current one when none is found.
int steppedTrack(int current, int direction) {
    if (foundTracks.empty()) return current;
    if (direction > 0) {
        for (int t : foundTracks)
            if (t > current) return t;
        return foundTracks.front();
    }
    for (auto it = foundTracks.rbegin(); it != foundTracks.rend(); ++it)
        if (*it < current) return *it;
    return foundTracks.back();
}

// The time trial, then 1 to 7 rivals, round again.
void chooseMode(int direction) {
    playerChoices.rivals = (playerChoices.rivals + direction + kMostRivals + 1) % (kMostRivals + 1);
    writePlayerChoices(playerChoices, mainMenu.playerFileFailureSaid);
}

void chooseTrack(int direction) {
    const int track = steppedTrack(playerChoices.track, direction);
    if (track == playerChoices.track) return;
    playerChoices.track = track;
    writePlayerChoices(playerChoices, mainMenu.playerFileFailureSaid);
}

// Tweak values in the console: three rows of two columns, value 6 on row 5.
void printMenuTweaks() {
    struct Place {
        int row, column;
    };
    constexpr Place kPlaces[7] = {{1, 1}, {2, 1}, {3, 1}, {1, 21}, {2, 21}, {3, 21}, {5, 1}};
    for (int i = 0; i < 7; ++i) {
        consoleMoveTo(kPlaces[i].row, kPlaces[i].column);
        consoleLineNumber(debugTweak[i]);
    }
}

void leaveGearList(int32_t state) {
    MenuState& m = mainMenu;
    m.menuState = state;
    std::copy(m.viewPose, m.viewPose + 6, m.viewStart);
    m.visitedSubmenu = 1;
    if (state == kMenuGearShip) m.viewProgress = 0.0f;
}

// Navigation and the state's keys, once the repeat delay is over.
void menuKeys() {
    MenuState& m = mainMenu;
    const int32_t now = static_cast<int32_t>(platformTicks());
    // Typing is not held back by the navigation's repeat delay.
    if (m.menuState == kMenuStats && m.editingName) {
        pilotNameKeys();
        return;
    }
    // Nor is the NETWORK screen's address, nor the lobby, whose keys act on their press.
    if (m.menuState == kMenuNetwork && m.editingName) {
        networkAddressKeys();
        return;
    }
    if (m.menuState == kMenuLobby) {
        lobbyStep();
        return;
    }
    if (m.menuState == kMenuNetwork) {
        networkScreenKeys(now, m.repeatTick < now);
        return;
    }
    // The options screen reads its own keys, the arrows' repeat included.
    if (m.menuState == kMenuOptions) {
        if (!optionsScreenStep()) {
            menuHoldOverKeys();
            m.menuState = kMenuStats;
            m.selection = kStatsOptions;
            m.repeatTick = now + kRepeatDelay;
        }
        return;
    }
    if (!(m.repeatTick < now)) return;

    const int step = (menuKeyDown(kKeyDown) ? 1 : 0) + (menuKeyDown(kKeyUp) ? -1 : 0);
    if (menuKeyDown(kKeyDown) || menuKeyDown(kKeyUp)) m.repeatTick = now + kRepeatDelay;
    if (m.menuState == kMenuStats) {
        // The statistics screen walks its entries in the order they stand.
        const int count = statsEntryCount();
        int row = 0;
        while (row < count && statsEntryAt(row) != m.selection) ++row;
        if (row == count) row = 0;
        m.selection = statsEntryAt(((row + step) % count + count) % count);
    } else {
        m.selection += step;
    }

    // One state's keys per frame: a change made here is read from the next frame on.
    switch (m.menuState) {
        case kMenuStats:
            if (m.selection == kStatsTrack) {
                const int direction = menuKeyDown(kKeyLeft) ? -1 : menuKeyDown(kKeyRight) || menuKeyDown(kKeyReturn) ? 1 : 0;
                if (direction != 0) {
                    chooseTrack(direction);
                    m.repeatTick = now + kRepeatDelay;
                }
            } else if (m.selection == kStatsStartRace && raceModeOffered() &&
                       (menuKeyDown(kKeyLeft) || menuKeyDown(kKeyRight))) {
                chooseMode(menuKeyDown(kKeyLeft) ? -1 : 1);
                m.repeatTick = now + kRepeatDelay;
            } else if (menuKeyDown(kKeyReturn)) {
                if (m.selection == kStatsStartRace) {
                    RaceSetup setup;
                    setup.rivals = raceModeOffered() ? playerChoices.rivals : 0;
                    setup.rivalLevel = static_cast<RivalLevel>(rivalLevelOption());
                    setup.laps = raceLapsOption();
                    setup.rivalSeed = static_cast<uint32_t>(platformTicks());  // a new field each race
                    setup.keepRecords = true;
                    setup.pilot = playerChoices.pilot;
                    enterRaceOn(trackFilePath(playerChoices.track), setup);
                    setViewportMode(0);  // the race leaves its letterbox behind
                    menuHoldOverKeys();  // the Return that left the results starts nothing
                } else if (m.selection == kStatsPilot) {
                    if (freshPress(kKeyReturn)) openMenuTyping(playerChoices.pilot);
                } else if (m.selection == kStatsOptions) {
                    openOptionsScreen();
                    m.menuState = kMenuOptions;
                } else if (m.selection == kStatsNetwork) {
                    if (freshPress(kKeyReturn)) openNetworkScreen();
                } else if (m.selection == kStatsLeave) {
                    loopExit = 1;
                }
            }
            break;
        case kMenuGearList:
            if (m.selection < 0) m.selection = 2;
            if (m.selection > 2) m.selection = 0;
            if (menuKeyDown(kKeyReturn)) {
                if (m.selection == 0 || m.selection == 1) {
                    m.repeatTick = now + kRepeatDelay;
                    leaveGearList(m.selection == 0 ? kMenuGearShip : kMenuGearOther);
                } else if (m.selection == 2) {
                    quit();
                }
            }
            break;
        case kMenuGearShip:
            if (menuKeyDown(kKeyEscape)) {
                m.menuState = kMenuGearList;
                m.repeatTick = now + kRepeatDelay;
                std::copy(m.viewPose, m.viewPose + 6, m.viewStart);
                m.introProgress = 0.0f;
                m.selection = 0;
            }
            break;
        default:
            break;
    }
}

}  // namespace

bool menuFreshPress(int code) { return menuKeyDown(code) && !lastFrameKeys[code]; }

bool menuKeyDown(int code) {
    return keyDown(code) && !(code >= 0 && code < kKeyStateSize && mainMenu.heldOver[code]);
}

void menuHoldOverKeys() {
    for (int code = 0; code < kKeyStateSize; ++code) mainMenu.heldOver[code] = keyDown(code) ? 1 : 0;
}

void menuRememberKeys() {
    for (int code = 0; code < kKeyStateSize; ++code) lastFrameKeys[code] = keyDown(code) ? 1 : 0;
}

void openMenuTyping(const std::string& text) {
    MenuState& m = mainMenu;
    m.editingName = 1;
    m.nameDraft = text;
    m.nameSelected = 1;
    m.nameCursor = static_cast<int32_t>(m.nameDraft.size());
}

void stopMenuTyping() {
    MenuState& m = mainMenu;
    m.editingName = 0;
    m.nameDraft.clear();
    m.nameSelected = 0;
    m.nameCursor = 0;
}

EntryKey menuTextKey(const TypedKey& typed, bool address) {
    MenuState& m = mainMenu;
    std::string& draft = m.nameDraft;
    if (typed.key == kKeyEscape) {
        stopMenuTyping();
        return EntryKey::Cancel;
    }
    if (typed.key == kKeyReturn || typed.key == kKeyPadEnter) return EntryKey::Accept;
    const char c = address ? addressCharacter(typed) : typedCharacter(typed);
    const size_t most = static_cast<size_t>(address ? kNetAddressMax : kPilotNameMax);
    const bool editKey = typed.key == kKeyLeft || typed.key == kKeyRight || typed.key == kKeyBackspace ||
                         typed.key == kKeyHome || typed.key == kKeyEnd || typed.key == kKeyDelete;
    if (m.nameSelected) {
        // The first letter replaces the old text; the editing keys keep it.
        if (c != 0) {
            draft.clear();
            m.nameCursor = 0;
        }
        if (c != 0 || editKey) m.nameSelected = 0;
    }
    int& cursor = m.nameCursor;
    cursor = std::clamp(cursor, 0, static_cast<int>(draft.size()));
    switch (typed.key) {
        case kKeyLeft: cursor = std::max(cursor - 1, 0); return EntryKey::Typing;
        case kKeyRight: cursor = std::min(cursor + 1, static_cast<int>(draft.size())); return EntryKey::Typing;
        case kKeyHome: cursor = 0; return EntryKey::Typing;
        case kKeyEnd: cursor = static_cast<int>(draft.size()); return EntryKey::Typing;
        case kKeyBackspace:
            if (cursor > 0) draft.erase(static_cast<size_t>(--cursor), 1);
            return EntryKey::Typing;
        case kKeyDelete:
            if (cursor < static_cast<int>(draft.size())) draft.erase(static_cast<size_t>(cursor), 1);
            return EntryKey::Typing;
        default: break;
    }
    if (c != 0 && draft.size() < most) draft.insert(static_cast<size_t>(cursor++), 1, c);
    return EntryKey::Typing;
}

void menuLogic() {
    for (int code = 0; code < kKeyStateSize; ++code)
        if (mainMenu.heldOver[code] && !keyDown(code)) mainMenu.heldOver[code] = 0;
    // The tweak keys are letters: while a name is typed they are the name's,
    // and while a binding waits for its key, the binding's.
    if (!mainMenu.editingName && !(mainMenu.menuState == kMenuOptions && optionsTakeKeys()))
        applyTweakKeys(tweakStep());
    printMenuTweaks();
    // Clicks in the two screens with lists: Return sounds before it acts, as
    // it may start a race; a move sounds once the selection has changed.
    const int32_t state = mainMenu.menuState, selection = mainMenu.selection, track = playerChoices.track,
                  rivals = playerChoices.rivals, networkSelection = mainMenu.networkSelection;
    const bool listed = state == kMenuStats || state == kMenuGearList || (state == kMenuNetwork && !mainMenu.editingName);
    if (listed && freshPress(kKeyReturn)) playMenuChoose();
    menuKeys();
    const bool moved = mainMenu.selection != selection || mainMenu.networkSelection != networkSelection;
    if (listed && (moved || playerChoices.track != track || playerChoices.rivals != rivals))
        playMenuMove();
    rememberKeys();
    // After the keys, so a state entered this frame moves from this frame on.
    advanceMenuPhases();
}

void advanceMenuPhases() {
    MenuState& m = mainMenu;
    const double tf = frameClock.timeFactor;
    const int32_t state = m.menuState;
    if (state == kMenuGearList || state == kMenuGearShip || state == kMenuGearOther) {
        stepGearProgress();
        placeGearCamera();
        m.gearAngle = static_cast<float>(m.gearAngle - 0.25 * tf);
        // The entry panels drift only while the list shows.
        if (state == kMenuGearList || state == kMenuGearShip)
            m.panelScroll = static_cast<float>(m.panelScroll + 0.001 * tf);
    } else if (state == kMenuStats || state == kMenuOptions || state == kMenuNetwork || state == kMenuLobby) {
        m.tunnelScroll = static_cast<float>(m.tunnelScroll - 0.01 * tf);
        m.tunnelTexScroll = static_cast<float>(m.tunnelTexScroll + 0.2 * tf);
    } else {
        return;  // a state with no screen has nothing to move
    }
    // Both screens bob the ship and cycle the colour and the logo's blur.
    m.bobPhase = static_cast<float>(m.bobPhase + 0.025 * tf);
    m.colourPhase = static_cast<float>(m.colourPhase + 0.5 * tf);
    m.blurPhase = static_cast<float>(m.blurPhase + tf / 75.0);
}

std::string statsEntryName(int entry) {
    const MenuState& m = mainMenu;
    if (entry == kStatsTrack) return menuTrackName(playerChoices.track);
    if (entry != kStatsPilot) return "";
    if (!m.editingName) return playerChoices.pilot;
    const bool caretAtEnd = !m.nameSelected && m.nameCursor >= static_cast<int32_t>(m.nameDraft.size());
    return caretAtEnd && m.nameDraft.size() < static_cast<size_t>(kPilotNameMax) ? m.nameDraft + "_" : m.nameDraft;
}

PilotEntryView pilotEntryView() {
    const MenuState& m = mainMenu;
    PilotEntryView view;
    view.editing = m.editingName != 0;
    if (!view.editing) return view;
    view.selected = m.nameSelected != 0;
    view.length = static_cast<int>(m.nameDraft.size());
    view.cursor = std::clamp(static_cast<int>(m.nameCursor), 0, view.length);
    return view;
}

bool raceModeOffered() { return configVars.option[kOptionRaceLaps] != 0; }

bool networkOffered() { return raceModeOffered(); }

int statsEntryCount() { return networkOffered() ? 6 : 5; }

int statsEntryAt(int row) {
    constexpr int kWithNetwork[6] = {kStatsStartRace, kStatsTrack, kStatsPilot, kStatsOptions, kStatsNetwork, kStatsLeave};
    if (row < 0 || row >= statsEntryCount()) return kStatsStartRace;
    return networkOffered() ? kWithNetwork[row] : row;
}

std::string statsModeLine() {
    const int n = playerChoices.rivals;
    if (n <= 0) return "MODE: TIME TRIAL";
    return "MODE: RACE - " + std::to_string(n) + (n == 1 ? " RIVAL" : " RIVALS");
}

std::string statsRecordLine(const RecordLap& record) {
    return "record: " + formatLapTime(record.time) + " " + record.pilot;
}

void menuLoop() { runModeLoop(menuLogic, renderMenu, nullptr, nullptr, menuUnfocusedStep); }

void stepGearProgress() {
    MenuState& m = mainMenu;
    const double tf = frameClock.timeFactor;

    // The first approach is slow and linear; later ones are quicker.
    const double introCap = (m.visitedSubmenu == 0 ? 0.003 : 0.025) * tf;
    const double introStep = std::min(0.25 * (1.0 - m.introProgress), introCap);
    m.introProgress = std::min(static_cast<float>(m.introProgress + introStep), 1.0f);

    if (m.introProgress > 0.99f)
        m.logoProgress = std::min(static_cast<float>(m.logoProgress + 0.1 * tf), 1.0f);

    if (m.menuState == kMenuGearShip) {
        const double step = std::min(0.25 * (1.0 - m.viewProgress), 0.025 * tf);
        m.viewProgress = std::min(static_cast<float>(m.viewProgress + step), 1.0f);
    } else if (m.menuState == kMenuGearList) {
        const double fall = std::max(0.25 * m.viewProgress, 0.025 * tf);
        m.viewProgress = std::max(static_cast<float>(m.viewProgress - fall), 0.0f);
    }
}

bool placeGearCamera() {
    MenuState& m = mainMenu;
    const MenuPose* target = nullptr;
    double progress = 0.0;
    if (m.menuState == kMenuGearList) {
        target = &kGearListPose;
        progress = m.introProgress;
    } else if (m.menuState == kMenuGearShip) {
        target = &kGearShipPose;
        progress = m.viewProgress;
    } else {
        return false;
    }
    for (int i = 0; i < 6; ++i)
        m.viewPose[i] = static_cast<float>(m.viewStart[i] + (static_cast<double>(target->v[i]) - m.viewStart[i]) * progress);
    return true;
}

MenuColour readableColour(const MenuColour& c) {
    auto lift = [](float v) { return 0.5f + 0.5f * std::clamp(v, 0.0f, 1.0f); };
    return {lift(c.r), lift(c.g), lift(c.b)};
}

MenuColour cyclingColour(float phase) {
    const double d = kDegToRad;
    return {static_cast<float>(std::sin(phase * d)), static_cast<float>(std::sin((phase + 120.0) * d)),
            static_cast<float>(std::sin((phase + 240.0) * d))};
}

int tunnelLastRing(float tunnelScroll) { return roundEven(-1.5 * tunnelScroll); }
