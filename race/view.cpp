/*
 * Turns the race's records into the plain figures one frame is drawn from, without changing the
 * race. makeSteadyRaceView works out the moment to draw and hands it to makeRaceView, which mixes
 * the poses and lap figures for it, then has raceFigures add the standings and results and
 * combatFigures the weapons' objects. The camera is set first, because raceFigures measures
 * contact distances from it. Several fields are written only when their part of the race applies,
 * so readers must check the flag or count that goes with them.
 */
#include "race/view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "maths/vecmath.h"
#include "session/standings.h"

namespace {

// Contacts farther than this from the camera make no thud: the thud is not placed.
constexpr double kThudReach = 0.15;

// A race against rivals' own pieces: the rows, the finish, the results; the
// countdown and the fade belong to the time trial too.
void raceFigures(RaceView& view, const Race& race) {
    const Racer& watched = race.viewedRacer();
    view.countdown = race.countdownShown;
    view.fade = watched.fade;
    view.wrongWay = watched.wrongWay;
    view.contactSpeed = 0;
    // Contact distance is taken in x and z only, so height never mutes a thud; of the contacts in
    // reach the strongest counts.
    for (int i = 0; i < race.racerCount; ++i) {
        const Racer& r = race.racers[i];
        view.livery[i] = r.rival.flies ? std::clamp(r.rival.number, 1, 7) : 0;
        const double dx = double(r.ship.position.x) - view.camera.position.x;
        const double dz = double(r.ship.position.z) - view.camera.position.z;
        if (std::sqrt(dx * dx + dz * dz) < kThudReach) view.contactSpeed = std::max(view.contactSpeed, r.contactThud);
    }
    const bool rivals = race.racerCount > 1 && race.rules.laps > 0;
    // The rows and the table never show together, and the finish notice gives way once the results
    // are up.
    view.raceRows = rivals && !raceResultsShown(race);
    view.resultsShown = rivals && raceResultsShown(race);
    view.returnHint = view.resultsShown;
    view.finished = rivals && race.finished && !view.resultsShown;
    view.finishPlace = race.finishPlace;
    view.resultCount = 0;
    // From here on the place, lap and gap fields keep their old values without rivals.
    if (!rivals) return;
    const RaceStandings& s = race.standings;
    view.place = s.place[race.viewed];
    view.placeOf = race.racerCount;
    view.laps = race.rules.laps;
    // lapCount holds completed laps, so the current one is one more, capped after the last: 3 done
    // of 3 gives min(4, 3) = 3.
    view.lap = std::min(watched.lap.lapCount + 1, race.rules.laps);
    // A negative gap means there is none to show; its milliseconds are still computed and mean
    // nothing without the flag.
    view.gapAheadShown = s.gapAhead[race.viewed] >= 0;
    view.gapBehindShown = s.gapBehind[race.viewed] >= 0;
    view.gapAheadMs = static_cast<int32_t>(std::lround(s.gapAhead[race.viewed] * 1000.0));
    view.gapBehindMs = static_cast<int32_t>(std::lround(s.gapBehind[race.viewed] * 1000.0));
    if (!view.resultsShown) return;
    RaceResults results;
    raceResults(race, results);
    view.resultCount = results.count;
    for (int i = 0; i < results.count; ++i) {
        const ResultRow& from = results.rows[i];
        ResultLine& to = view.results[i];
        to.place = from.place;
        std::memset(to.pilot, 0, sizeof to.pilot);
        // At most 15 characters are copied, so the zeroed last byte always ends the name.
        std::strncpy(to.pilot, from.pilot, sizeof to.pilot - 1);
        to.totalMs = from.totalMs;
        to.bestLapMs = from.bestLapMs;
        to.gapMs = std::max(from.gapMs, 0);
        to.player = from.player;
        // A negative gap marks a racer ranked by laps short: it shows a gap of 0 and at least one
        // lap down.
        to.lapsDown = from.gapMs < 0 ? std::max(from.lapsDown, 1) : 0;
        to.hits = race.racers[from.racer].combat.hitsGiven;
    }
}

void combatFigures(CombatView& view, const Race& race, double fraction) {
    const RaceCombat& c = race.combat;
    view.armed = c.weapons != kWeaponsNone;
    // Cleared before the early return, so a view used again keeps no objects from an earlier
    // frame.
    view.padCount = view.rocketCount = view.mineCount = view.burstCount = 0;
    if (!view.armed) return;
    const Racer& watched = race.viewedRacer();
    const RacerCombat& w = watched.combat;
    view.rockets = w.rockets;
    view.mines = w.mines;
    view.energy = w.energy;
    view.flash = static_cast<float>(w.flashMs) / kHitFlashMs;
    view.knockedOut = w.knockedOutMs > 0;
    view.warning = rocketComing(race, race.viewed);
    view.pickups = w.pickups;
    view.fired = w.rocketsFired;
    view.dropped = w.minesDropped;
    view.ownArmed = 0;
    if (c.padsPlaced)
        for (int p = 0; p < kPadCount; ++p) {
            view.pads[view.padCount] = c.pads[p].position;
            view.padLit[view.padCount++] = c.pads[p].darkMs <= 0;
        }
    for (const Rocket& r : c.rockets) {
        if (!r.live) continue;
        const Vec3f at = mix(r.before, r.position, fraction);
        view.rocketAt[view.rocketCount] = at;
        // The negative share carries the trail's end back past where the rocket was before the
        // step.
        view.rocketFrom[view.rocketCount++] = mix(r.before, at, -1.5);
    }
    for (const Mine& m : c.mines) {
        if (!m.live) continue;
        view.mineArmed[view.mineCount] = m.ageMs >= kMineArmMs;
        if (m.owner == race.viewed && m.ageMs >= kMineArmMs) view.ownArmed += 1;
        view.mineAt[view.mineCount++] = m.position;
    }
    for (const Burst& b : c.bursts) {
        if (!b.live) continue;
        // Live bursts are packed to the front, so an index may mean another burst next frame; the
        // serial goes along to tell them apart.
        view.burstAt[view.burstCount] = b.position;
        view.burstKind[view.burstCount] = b.kind;
        view.burstSerial[view.burstCount] = b.serial;
        // A burst 300 ms old gives 0.5, and from 600 ms on it stays at 1.
        view.burstAge[view.burstCount++] = std::min(1.0f, b.ageMs / 600.0f);
    }
}

}  // namespace

void makeSteadyRaceView(RaceView& view, const Race& race) {
    const SteadyClock& c = race.clock;
    // The moment drawn trails the last step: with nothing carried, the clock reads one whole step
    // before gameTime.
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
    const Racer& watched = race.viewedRacer();
    const LapTimer& lap = watched.lap;
    view.clock = clock;
    // A lap finished in the last step began after the moment drawn.
    const int32_t intoLap = clock - lap.lapStartTick;
    // A racer that has run its laps keeps the clock it crossed the line with.
    view.lapTime = watched.done ? watched.doneLapClock : std::max(intoLap, 0);
    view.lapCount = lap.lapCount;
    const bool inTable = lap.bestLapIndex >= 0 && lap.bestLapIndex < kLapSlots;
    // A best lap whose index lies outside the table's slots takes its time from bestLapTime
    // instead.
    view.bestLap = lap.lapCount == 0 ? 0 : (inTable ? lap.lapTimes[lap.bestLapIndex] : lap.bestLapTime);
    view.bestLapIndex = lap.bestLapIndex;
    view.lapTotal = lap.total;
    // The pose is looked up only once the lap has begun at the moment drawn, so a negative time
    // never reaches the ghost.
    view.ghostShown = !watched.done && intoLap >= 0 && currentGhostPose(race.records, intoLap, view.ghost);
    raceFigures(view, race);
    view.panel = PanelKind::None;  // the loop puts its panel in after, while one shows
    view.panelSelected = 0;
    // A fraction of 1 or more is passed as exactly 1, so rockets stand at their present positions
    // as the ships do.
    combatFigures(view.combat, race, between ? fraction : 1.0);
    view.recordShown = false;
    if (ghostOn()) {
        view.record = recordHudText(race.records, view.lapTime, lap.visitedCount, clock);
        view.recordShown = !view.record.recordTime.empty();
    }
}
