#include "menu/menu.h"

#include <algorithm>
#include <cmath>

#include "app/console.h"
#include "app/display.h"
#include "app/frameclock.h"
#include "app/modeloop.h"
#include "app/input.h"
#include "app/numfmt.h"
#include "app/platform.h"
#include "app/quit.h"
#include "race/enter.h"
#include "ship/ship.h"

MenuState mainMenu;

namespace {

constexpr int kRepeatDelay = 125;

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
            if (keyDown(kKeyReturn)) {
                if (m.selection == 0) {
                    enterRace();
                    setViewportMode(0);  // the race leaves its letterbox behind
                } else if (m.selection == 4) {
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
    applyTweakKeys(tweakStep());
    printMenuTweaks();
    menuKeys();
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
        m.bobPhase = static_cast<float>(m.bobPhase + 0.025 * tf);
        m.colourPhase = static_cast<float>(m.colourPhase + 0.5 * tf);
        m.blurPhase = static_cast<float>(m.blurPhase + tf / 75.0);
        // The entry panels drift only while the list shows.
        if (state == kMenuGearList || state == kMenuGearShip)
            m.panelScroll = static_cast<float>(m.panelScroll + 0.001 * tf);
    } else if (state == kMenuStats) {
        m.tunnelScroll = static_cast<float>(m.tunnelScroll - 0.01 * tf);
        m.tunnelTexScroll = static_cast<float>(m.tunnelTexScroll + 0.2 * tf);
        m.bobPhase = static_cast<float>(m.bobPhase + 0.025 * tf);
        m.colourPhase = static_cast<float>(m.colourPhase + 0.5 * tf);
        m.blurPhase = static_cast<float>(m.blurPhase + tf / 75.0);
    }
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
