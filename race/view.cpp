#include "race/view.h"

#include <algorithm>

void makeSteadyRaceView(RaceView& view, const Race& race) {
    const SteadyClock& c = race.clock;
    makeRaceView(view, race, stepFraction(c), c.gameTime - kStepMs + c.carried);
}

void makeRaceView(RaceView& view, const Race& race, double fraction, int32_t clock) {
    const bool between = fraction < 1.0;
    view.camera = between ? interpolateCamera(race.cameraBefore, race.camera, fraction) : race.camera;
    view.shipCount = race.racerCount;
    view.viewed = race.viewed;
    for (int i = 0; i < race.racerCount; ++i) {
        const Racer& r = race.racers[i];
        view.ships[i] = between ? interpolateShip(r.before, r.ship, fraction) : r.ship;
    }
    const LapTimer& lap = race.viewedRacer().lap;
    view.clock = clock;
    // A lap finished in the last step began after the moment drawn.
    const int32_t intoLap = clock - lap.lapStartTick;
    view.lapTime = std::max(intoLap, 0);
    view.lapCount = lap.lapCount;
    const bool inTable = lap.bestLapIndex >= 0 && lap.bestLapIndex < kLapSlots;
    view.bestLap = lap.lapCount == 0 ? 0 : (inTable ? lap.lapTimes[lap.bestLapIndex] : lap.bestLapTime);
    view.bestLapIndex = lap.bestLapIndex;
    view.lapTotal = lap.total;
    view.ghostShown = intoLap >= 0 && currentGhostPose(race.records, intoLap, view.ghost);
    view.recordShown = false;
    if (ghostOn()) {
        view.record = recordHudText(race.records, view.lapTime, lap.visitedCount, clock);
        view.recordShown = !view.record.recordTime.empty();
    }
}
