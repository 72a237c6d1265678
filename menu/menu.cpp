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
#include "session/player.h"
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

bool freshPress(int code) { return keyDown(code) && !lastFrameKeys[code]; }

void rememberKeys() {
    for (int code = 0; code < kKeyStateSize; ++code) lastFrameKeys[code] = keyDown(code) ? 1 : 0;
}

// The character a typing key gives in a pilot's name, 0 for other keys.
char typedCharacter(int code) {
    if (code >= 'a' && code <= 'z') return static_cast<char>(std::toupper(code));
    if (code >= '0' && code <= '9') return static_cast<char>(code);
    if (code >= kKeyPad0 && code <= kKeyPad9) return static_cast<char>('0' + (code - kKeyPad0));
    if (code == kKeySpace) return ' ';
    return 0;
}

// One frame of typing the pilot's name.
void pilotNameKeys() {
    MenuState& m = mainMenu;
    if (freshPress(kKeyEscape)) {
        m.editingName = 0;
        m.nameDraft.clear();
        return;
    }
    if (freshPress(kKeyReturn)) {
        const std::string name = pilotNameFrom(m.nameDraft);
        if (name.empty()) return;  // nothing usable typed yet: keep typing
        m.editingName = 0;
        m.nameDraft.clear();
        if (name != playerChoices.pilot) {
            playerChoices.pilot = name;
            writePlayerChoices(playerChoices);
        }
        return;
    }
    if (freshPress(kKeyBackspace) && !m.nameDraft.empty()) m.nameDraft.pop_back();
    for (int code = 0; code < kKeyStateSize; ++code) {
        const char c = typedCharacter(code);
        if (c != 0 && freshPress(code) && m.nameDraft.size() < static_cast<size_t>(kPilotNameMax)) m.nameDraft += c;
    }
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

void chooseTrack(int direction) {
    const int track = steppedTrack(playerChoices.track, direction);
    if (track == playerChoices.track) return;
    playerChoices.track = track;
    writePlayerChoices(playerChoices);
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
    // The options screen reads its own keys, the arrows' repeat included.
    if (m.menuState == kMenuOptions) {
        if (!optionsScreenStep()) {
            m.menuState = kMenuStats;
            m.selection = kStatsOptions;
            m.repeatTick = now + kRepeatDelay;
        }
        return;
    }
    if (!(m.repeatTick < now)) return;

    if (keyDown(kKeyDown)) {
        m.selection += 1;
        m.repeatTick = now + kRepeatDelay;
    }
    if (keyDown(kKeyUp)) {
        m.selection -= 1;
        m.repeatTick = now + kRepeatDelay;
    }

    // One state's keys per frame: a change made here is read from the next frame on.
    switch (m.menuState) {
        case kMenuStats:
            if (m.selection < 0) m.selection = 4;
            if (m.selection > 4) m.selection = 0;
            if (m.selection == kStatsTrack) {
                const int direction = keyDown(kKeyLeft) ? -1 : keyDown(kKeyRight) || keyDown(kKeyReturn) ? 1 : 0;
                if (direction != 0) {
                    chooseTrack(direction);
                    m.repeatTick = now + kRepeatDelay;
                }
            } else if (keyDown(kKeyReturn)) {
                if (m.selection == kStatsStartRace) {
                    enterRaceOn(trackFilePath(playerChoices.track));
                    setViewportMode(0);  // the race leaves its letterbox behind
                } else if (m.selection == kStatsPilot) {
                    if (freshPress(kKeyReturn)) {
                        m.editingName = 1;
                        m.nameDraft = playerChoices.pilot;
                    }
                } else if (m.selection == kStatsOptions) {
                    openOptionsScreen();
                    m.menuState = kMenuOptions;
                } else if (m.selection == kStatsLeave) {
                    loopExit = 1;
                }
            }
            break;
        case kMenuGearList:
            if (m.selection < 0) m.selection = 2;
            if (m.selection > 2) m.selection = 0;
            if (keyDown(kKeyReturn)) {
                if (m.selection == 0 || m.selection == 1) {
                    m.repeatTick = now + kRepeatDelay;
                    leaveGearList(m.selection == 0 ? kMenuGearShip : kMenuGearOther);
                } else if (m.selection == 2) {
                    quit();
                }
            }
            break;
        case kMenuGearShip:
            if (keyDown(kKeyEscape)) {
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

void menuLogic() {
    // The tweak keys are letters: while a name is typed they are the name's,
    // and while a binding waits for its key, the binding's.
    if (!mainMenu.editingName && !(mainMenu.menuState == kMenuOptions && optionsTakeKeys()))
        applyTweakKeys(tweakStep());
    printMenuTweaks();
    // Clicks in the two screens with lists: Return sounds before it acts, as
    // it may start a race; a move sounds once the selection has changed.
    const int32_t state = mainMenu.menuState, selection = mainMenu.selection, track = playerChoices.track;
    const bool listed = state == kMenuStats || state == kMenuGearList;
    if (listed && freshPress(kKeyReturn)) playMenuChoose();
    menuKeys();
    if (listed && (mainMenu.selection != selection || playerChoices.track != track)) playMenuMove();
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
    } else if (state == kMenuStats || state == kMenuOptions) {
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
    return m.nameDraft.size() < static_cast<size_t>(kPilotNameMax) ? m.nameDraft + "_" : m.nameDraft;
}

std::string statsRecordLine(const RecordLap& record) {
    return "record: " + formatLapTime(record.time) + " " + record.pilot;
}

void menuLoop() { runModeLoop(menuLogic, renderMenu); }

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

MenuColour cyclingColour(float phase) {
    const double d = kDegToRad;
    return {static_cast<float>(std::sin(phase * d)), static_cast<float>(std::sin((phase + 120.0) * d)),
            static_cast<float>(std::sin((phase + 240.0) * d))};
}

int tunnelLastRing(float tunnelScroll) { return roundEven(-1.5 * tunnelScroll); }
