#include "race/loop.h"

#include "app/console.h"
#include "app/frameclock.h"
#include "app/input.h"
#include "app/numfmt.h"
#include "app/platform.h"
#include "race/enter.h"
#include "race/pause.h"
#include "race/racesound.h"
#include "race/render.h"
#include "race/view.h"
#include "session/standings.h"
#include "ship/ship.h"
#include "track/track.h"

Race gameRace;

namespace {

// Frame by frame the lap clocks read the platform's ticks: the time spent
// paused is taken off them, so a pause costs no lap time.
int32_t pausedMs = 0;
int32_t platformNow() { return static_cast<int32_t>(platformTicks()) - pausedMs; }

// A frame's controls and its view live here, so a frame allocates nothing.
ShipControls frameControls[kMaxRacers];
RaceView frameView;
bool recoverKeyWasDown = false;
bool returnWasDown = false;

}  // namespace

void readRaceControls(Race& race, ShipControls* controls, double timeFactor) {
    const TrackView track = currentTrack();
    bool keysRead = false;
    ShipControls keys;
    bool recoverPressed = false;
    for (int i = 0; i < race.racerCount; ++i) {
        Racer& r = race.racers[i];
        if (r.human) {
            if (!keysRead) {
                keys = readShipControls();
                // RECOVER acts on its press, not while held.
                const bool down = race.rules.recovery && controlAxis(kAxisRecover) > 0.5f;
                recoverPressed = down && !recoverKeyWasDown;
                recoverKeyWasDown = down;
            }
            keysRead = true;
            controls[i] = keys;
            if (recoverPressed) r.recoverAsked = true;
        } else if (r.rival.flies) {
            RivalTraffic traffic;
            for (int j = 0; j < race.racerCount; ++j)
                if (j != i) traffic.add(race.racers[j].ship, openToAim(race.racers[j].combat));
            wantPad(race, i, track, traffic);
            controls[i] = rivalControls(race.racers[i].rival, race.autopilot, r.ship, track, traffic, timeFactor);
            if (race.combat.weapons != kWeaponsNone)
                rivalWeapons(r.rival, r.ship, track, traffic, rivalArms(race, i), controls[i]);
        } else {
            controls[i] = race.autopilot.controls(r.ship, track, timeFactor);
        }
    }
    consoleLineNumber(controls[race.viewed].axis[kAxisThrust1]);
}

void printLapRow(const Race& race) {
    consoleWrite(formatInteger(race.viewedRacer().lap.visitedCount));
    consoleEndLine();
}

RaceStepNote raceFrameStep(Race& race) {
    readRaceControls(race, frameControls, frameClock.timeFactor);
    StepClock clock;
    clock.ticks = platformNow;  // each lap update reads the ticks after its physics step
    const RaceStepNote note = stepRacers(race, frameControls, currentTrack(), frameClock.timeFactor, clock);
    printLapRow(race);
    return note;
}

void settleRace(Race& race, const RaceStepNote& stepNote) {
    RaceStepNote note = stepNote;
    contactPass(race);
    weaponsPass(race, frameControls, currentTrack(), note);
    settleRacers(race, currentTrack(), frameClock.timeFactor, note);
}

int32_t raceClockNow(const Race& race) {
    if (steadyGameSpeed()) return race.clock.gameTime + race.clock.carried;
    return platformNow();
}

void steadyFrameSteps(Race& race) {
    const int32_t now = platformNow();
    readRaceControls(race, frameControls, 1.0);
    steadyRaceSteps(race, frameControls, currentTrack(), now);
    printLapRow(race);
}

namespace {

// Steady game speed: the steps the real time asks for, then the picture
// between the last two steps, at the moment it shows.
void steadyFrame(Race& race) {
    steadyFrameSteps(race);
    makeSteadyRaceView(frameView, race);
    renderRaceFrame(frameView);
    tickFrameClock();
    paceFrame();
}

// Frame by frame: physics, the picture of where it left the ships, then
// collision and hover.
void frameByFrame(Race& race) {
    const RaceStepNote note = raceFrameStep(race);
    makeRaceView(frameView, race, 1.0, platformNow());
    renderRaceFrame(frameView);
    settleRace(race, note);
    tickFrameClock();
    paceFrame();
}

// The sound hears the watched ship and takes the frame's strongest wall push.
void frameSound(Race& race) {
    Racer& r = race.viewedRacer();
    raceSoundFrame(r.ship, r.lap, frameClock.timeFactor * 0.02, race.records.newRecord, r.wallPush);
    raceRivalSoundFrame(frameView, frameClock.timeFactor * 0.02);
    for (int i = 0; i < race.racerCount; ++i) race.racers[i].wallPush = race.racers[i].contactThud = 0.0f;
}

// Once the player has finished, the autopilot brings its ship round (its laps
// are no longer the player's); once the results are final, Return leaves them.
void afterTheFinish(Race& race) {
    Racer& player = race.racers[race.player];
    if (race.finished && player.human) player.human = false;
    const bool down = keyDown(kKeyReturn);
    if (raceResultsShown(race) && down && !returnWasDown) loopExit = 1;
    returnWasDown = down;
}

// Paused: no step runs and no game time passes; the picture stays as it was,
// with the panel over it.
void pausedFrame(Race& race, const PausePanel& pause, int32_t& pausedAt) {
    const int32_t now = static_cast<int32_t>(platformTicks());
    pausedMs += now - pausedAt;
    pausedAt = now;
    race.clock.lastTick = platformNow();
    raceSoundPause();
    if (steadyGameSpeed())
        makeSteadyRaceView(frameView, race);
    else
        makeRaceView(frameView, race, 1.0, platformNow());
    frameView.panel = pause.kind;
    frameView.panelSelected = pause.selected;
    renderRaceFrame(frameView);
    tickFrameClock();
    platformSleep(kFrameSleepMs);
}

// The same race again from the grid: the same track, rivals and laps. The
// records keep what the race has added; the lap being flown is dropped.
void restartRace(Race& race, const RaceSetup& setup) {
    prepareRaceState(race, setup);
    race.records.lapPoses.clear();
    race.records.newRecord = false;
    race.records.lastStep = LapStepResult();
    recoverKeyWasDown = true;  // a RECOVER held over asks nothing of the new race
    raceSoundEnd();
    raceSoundBegin();
}

}  // namespace

// One pass per frame; a pass that sets loopExit still runs to its end. With
// steady game speed the simulation runs in fixed steps, and no game time
// passes while the window is without focus or the race is paused.
void raceLoop(const RaceSetup* restart) {
    Race& race = gameRace;
    recoverKeyWasDown = false;
    returnWasDown = keyDown(kKeyReturn);  // the Return that started the race
    pausedMs = 0;
    // With option 18 Escape opens the pause's panel instead of ending the race.
    const bool pauses = optionOn(kOptionPause);
    PausePanel pause;
    seedPausePanel(pause, panelKeysNow());
    int32_t pausedAt = 0;
    raceSoundBegin();
    do {
        pollInput();
        if (!platformHasInputFocus()) {
            race.clock.lastTick = platformNow();
            raceSoundPause();
            platformSleep(kUnfocusedWaitMs);
            continue;
        }
        if (pauses) {
            const bool wasOpen = pause.kind != PanelKind::None;
            const PanelChoice choice = pausePanelStep(pause, PanelKind::Pause, panelKeysNow());
            if (!wasOpen && pause.kind != PanelKind::None) pausedAt = static_cast<int32_t>(platformTicks());
            if (choice == PanelChoice::Quit) loopExit = 1;
            if (choice == PanelChoice::Restart && restart) restartRace(race, *restart);
            // The Return that chose leaves the results alone.
            if (choice != PanelChoice::None) returnWasDown = keyDown(kKeyReturn);
            if (pause.kind != PanelKind::None) {
                pausedFrame(race, pause, pausedAt);
                platformSwapBuffers();
                platformPumpEvents();
                continue;
            }
            if (choice != PanelChoice::None) pausedMs += static_cast<int32_t>(platformTicks()) - pausedAt;
        }
        debugKeys(race.viewedRacer().ship, !pauses);
        if (loopExit == 1) raceSoundEnd();  // Escape: silence now, not after the frame
        if (steadyGameSpeed())
            steadyFrame(race);
        else
            frameByFrame(race);
        if (loopExit != 1) frameSound(race);
        afterTheFinish(race);
        platformSwapBuffers();
        platformPumpEvents();
    } while (loopExit != 1);
    raceSoundEnd();
    endModeLoop();
}
