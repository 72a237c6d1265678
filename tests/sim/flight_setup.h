// Windowless flights on the game's own data: the race state as start-up and
// race entry leave it, ready for the autopilot (ship/autopilot.h) at the keys.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <string>

#include "app/config.h"
#include "app/display.h"
#include "app/frameclock.h"
#include "app/input.h"
#include "app/platform_fake.h"
#include "race/enter.h"
#include "session/lap.h"
#include "race/loop.h"
#include "ship/ship.h"
#include "tests/game_records.h"
#include "maths/vecmath.h"
#include "track/track.h"

namespace flight {

// Returns an empty text on success, otherwise what went wrong. trackPath is a
// game path, as loadTrack takes it (trackFilePath(n) for track n).
inline std::string enterRaceWithoutWindow(const std::string& gameDir, const std::string& trackPath = kTrackFilePath) {
    if (chdir(gameDir.c_str()) != 0) return "cannot enter the game directory " + gameDir;
    fakeReset();
    setControlKeySource(nullptr);
    readConfig();
    configVars.controlMode = 0;  // keyboard: the pilot presses keys
    configVars.option[kOptionSteadyGameSpeed] = 0;  // the frame-by-frame race; steady flights switch it on
    configVars.option[kOptionCountdown] = 0;        // the race starts at once, as the flights expect
    configVars.option[kOptionFrameRate] = 0;        // a flight's frame time is its fed ticks and the fixed sleep
    configVars.option[kOptionRecovery] = 0;
    configVars.option[kOptionPause] = 0;            // Escape ends the race, as the flights expect
    configVars.option[kOptionWeapons] = 0;          // flown unarmed; the combat tests arm their own races
    freeAllModels();
    resetGameRecords();
    static uint32_t nextList = 1;
    initTrackTables([]() { return nextList++; });
    gameRace.autopilot = Autopilot();
    raceAssets.shipModel = loadShipModel();
    raceAssets.hudOpacity = 1.0f;
    raceAssets.raceAssetsLoaded = 1;
    if (!loadTrack(trackPath.c_str())) return "the track " + trackPath + " does not load: " + fakeReportText();
    prepareRaceState(gameRace);
    gameRace.starting = true;
    frameClock.timeFactor = 1.0;
    pollInput();
    return "";
}

inline int wrapNode(int n) { return ((n % 512) + 512) % 512; }

}  // namespace flight
