#include "session/race.h"

#include <algorithm>
#include <cmath>

#include "app/display.h"
#include "maths/vecmath.h"
#include "session/contact.h"
#include "session/grid.h"
#include "session/standings.h"
#include "ship/walls.h"

namespace {

// The chase view's eye, above and behind the point it follows.
constexpr float kEyeAbove = -0.00153f;
constexpr float kEyeBehind = -0.009225f;

// How hard the walls pushed: the velocity the push changed.
float pushSize(const Vec3f& before, const Vec3f& after) {
    const double dx = static_cast<double>(after.x) - before.x, dy = static_cast<double>(after.y) - before.y,
                 dz = static_cast<double>(after.z) - before.z;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// Recovery: how long a ship may be lost or stuck, and the fade around putting it back.
constexpr int32_t kLostMs = 2000;
constexpr int32_t kStuckMs = 3000;
constexpr int32_t kFadeOutMs = 300;
constexpr int32_t kFadeInMs = 400;
// Moved less than this in a step (world units, 3% of top speed) with the
// engines above a quarter is stuck. What counts is where the step left the
// ship, walls and all: full thrust alone gains more speed than this in a
// step, so a ship held against a wall still reads as fast.
constexpr float kBarelyMoving = 0.0005f;
constexpr float kThrusting = 0.25f;

// With solid walls the eye comes back out after a wall this share of the way a step.
constexpr double kCameraEaseOut = 0.08;
// Wrong way: facing within 60 degrees of straight back (trackAlignment runs
// from -1 along the race to 1 against it) and moving back along the road;
// facing the race again is turned round.
constexpr float kFacingBack = 0.5f;

int32_t stepMsOf(double timeFactor) { return static_cast<int32_t>(std::lround(kStepMs * timeFactor)); }

}  // namespace

void putRacerBack(Racer& r, const TrackView& track) {
    placeShipOnNode(r.ship, track, nodeBehind(r.ship, track));
    r.before = r.ship;  // no streak from where it was
    r.recovery = RecoveryPhase::FadingIn;
    r.recoveryMs = 0;
    r.fade = 1.0f;
    r.offRoadMs = r.stuckMs = 0;
    r.recoveries += 1;
}

namespace {

// A request puts the ship back at once; a recovery that has faded out puts it back.
void recoveryBeforeSettling(Racer& r, const TrackView& track, const RaceStepNote& note) {
    const bool asked = r.recoverAsked;
    r.recoverAsked = false;
    if (note.countdown) return;
    if ((asked && r.recovery != RecoveryPhase::FadingIn) ||
        (r.recovery == RecoveryPhase::FadingOut && r.recoveryMs >= kFadeOutMs))
        putRacerBack(r, track);
}

// The fade moves on; a ship lost for 2 s or stuck for 3 s starts to fade out.
void recoveryAfterSettling(Racer& r, const TrackView& track, const RaceStepNote& note, bool roadUnder) {
    const int32_t dt = note.stepMs;
    if (r.recovery == RecoveryPhase::FadingOut) {
        r.recoveryMs += dt;
        r.fade = r.recoveryMs >= kFadeOutMs ? 1.0f : static_cast<float>(r.recoveryMs) / kFadeOutMs;
        return;
    }
    if (r.recovery == RecoveryPhase::FadingIn) {
        r.recoveryMs += dt;
        r.fade = r.recoveryMs >= kFadeInMs ? 0.0f : 1.0f - static_cast<float>(r.recoveryMs) / kFadeInMs;
        if (r.recoveryMs >= kFadeInMs) r.recovery = RecoveryPhase::None;
        return;
    }
    if (note.countdown) return;
    const bool lost = !roadUnder || distanceToNode(r.ship, track, r.ship.currentNode) > kFarFromRoad;
    r.offRoadMs = lost ? r.offRoadMs + dt : 0;
    const double mx = double(r.ship.position.x) - r.stepFrom.x, mz = double(r.ship.position.z) - r.stepFrom.z;
    const bool stuck = std::sqrt(mx * mx + mz * mz) < kBarelyMoving * dt / kStepMs && r.ship.thrustFraction > kThrusting;
    r.stuckMs = stuck ? r.stuckMs + dt : 0;
    if (r.offRoadMs >= kLostMs || r.stuckMs >= kStuckMs) {
        r.recovery = RecoveryPhase::FadingOut;
        r.recoveryMs = 0;
    }
}

// The probes' collision, telling whether any probe found road this time. The
// hits of probes that found none stay as they were, as the collision leaves them.
void noteWallTouch(Racer& r, const WallTouch& touch) {
    if (!touch.touched) return;
    r.wallPushes += 1;
    if (touch.push > r.wallPush) r.wallPush = touch.push;
}

void updateWrongWay(Racer& r, const TrackView& track, int32_t stepMs) {
    const ShipState& s = r.ship;
    if (!(s.trackAlignment >= 0.0f)) {
        r.wrongWayMs = 0;
        r.wrongWay = false;
        return;
    }
    // A node's forward points to the next node: against the race.
    const Vec3f& f = track.nodes[wrappedNode(s.currentNode, track)].forward;
    const double length = std::sqrt(static_cast<double>(f.x) * f.x + static_cast<double>(f.z) * f.z);
    if (!(length > 0.0)) return;
    const double back = (static_cast<double>(s.velocity.x) * f.x + static_cast<double>(s.velocity.z) * f.z) / length;
    if (s.trackAlignment > kFacingBack && back > kBarelyMoving) {
        r.wrongWayMs = std::min(r.wrongWayMs + stepMs, 2 * kWrongWayMs);
        if (r.wrongWayMs > kWrongWayMs) r.wrongWay = true;
    }
}

// The probes' collision, telling whether any probe found road this time. The
// hits of probes that found none stay as they were, as the collision leaves them.
int collideNotingRoad(Racer& r, const TrackView& track, double timeFactor, bool& roadUnder) {
    // The collision reports no road by leaving a probe's hit untouched, so the old heights are
    // swapped for kNoHit first; a height that differs afterwards was found in this step.
    const int active = r.probes.active();
    float kept[kProbeSlots];
    for (int k = 0; k < active; ++k) {
        kept[k] = r.probes.probe[k].hitHeight;
        r.probes.probe[k].hitHeight = kNoHit;
    }
    const int pushes = collideWithTrack(r.ship, r.probes, track, timeFactor);
    roadUnder = false;
    for (int k = 0; k < active; ++k) {
        // The old height goes back before updateHoverHeight gets the probes, which would otherwise
        // see the kNoHit marker.
        if (r.probes.probe[k].hitHeight == kNoHit)
            r.probes.probe[k].hitHeight = kept[k];
        else
            roadUnder = true;
    }
    return pushes;
}

}  // namespace

// A null name gives an empty one. The second loop clears the rest of the array through its last
// element, so a shorter name leaves no old letters and a full one still ends in a zero.
void setPilotName(Racer& racer, const char* name) {
    int c = 0;
    for (; name && name[c] && c < kPilotNameMax; ++c) racer.pilot[c] = name[c];
    for (; c <= kPilotNameMax; ++c) racer.pilot[c] = 0;
}

RaceRules timeTrialRules() {
    RaceRules rules;
    rules.countdown = optionOn(kOptionCountdown);
    rules.recovery = optionOn(kOptionRecovery);
    rules.rivalLevel = rivalLevelOption();
    rules.solidWalls = optionOn(kOptionSolidWalls);
    return rules;
}

RaceRules rivalRaceRules() {
    RaceRules rules = timeTrialRules();
    rules.countdown = true;
    rules.laps = raceLapsOption();
    rules.weapons = weaponsChoiceOf(configVars.option[kOptionWeapons]);
    return rules;
}

void beginRaceRules(Race& race, const RaceRules& rules) {
    race.rules = rules;
    race.countdownMs = rules.countdown ? kCountdownMs : 0;
    race.countdownShown = rules.countdown ? 3 : -1;
    race.goShownMs = 0;
    race.now = 0;
    race.finished = false;
    race.finishPlace = 0;
    race.finishedAt = 0;
    race.over = false;
    if (race.player < 0 || race.player >= race.racerCount) race.player = 0;
    for (int i = 0; i < race.racerCount; ++i) {
        Racer& r = race.racers[i];
        r.contactSpeed = r.contactThud = 0.0f;
        r.contacts = 0;
        r.recoverAsked = false;
        r.recovery = RecoveryPhase::None;
        r.recoveryMs = r.offRoadMs = r.stuckMs = 0;
        r.fade = 0.0f;
        r.recoveries = 0;
        r.wrongWayMs = 0;
        r.wrongWay = false;
        r.startProgress = r.lastProgress = 0;
        for (int32_t& t : r.progressTime) t = 0;
        r.lapsToRun = rules.laps;
        r.done = r.completed = false;
        r.doneLaps = r.doneProgress = r.doneTime = r.doneBest = r.doneTotal = 0;
        r.doneDistance = 0.0f;
    }
    resetCombat(race, rules.weapons, rules.seed);
    RaceStandings& st = race.standings;
    st = RaceStandings();
    st.count = race.racerCount;
    for (int i = 0; i < race.racerCount; ++i) {
        st.order[i] = i;
        st.place[i] = i + 1;
        st.gapAhead[i] = st.gapBehind[i] = -1.0f;
    }
}

void placeCameraOn(ChaseCamera& camera, const ShipState& ship) {
    camera.position = ship.position;
    camera.pitch = ship.pitch;
    camera.heading = ship.heading;
    camera.roll = ship.roll;
    camera.reach = 1.0f;
}

// The weights apply once per step and take no time factor, so the lag depends on the steps run.
// The angles use a smaller weight than the position.
void followShip(ChaseCamera& camera, const ShipState& ship) {
    camera.position = {mix(camera.position.x, ship.position.x, 0.6), mix(camera.position.y, ship.position.y, 0.6),
                       mix(camera.position.z, ship.position.z, 0.6)};
    camera.pitch = mix(camera.pitch, ship.pitch, 0.45);
    camera.heading = mix(camera.heading, ship.heading, 0.45);
    camera.roll = mix(camera.roll, ship.roll, 0.45);
    camera.offsetY = kEyeAbove;
    camera.offsetZ = kEyeBehind;
}

void keepCameraOffWalls(ChaseCamera& camera, const ShipState& ship, const TrackView& track) {
    // The eye the full offsets give, as the view's turn and shift place it.
    const double h = static_cast<double>(camera.heading) * kDegToRad;
    const Vec3f& p = camera.position;
    const Vec3f eye{static_cast<float>(p.x + kEyeBehind * std::sin(h)), static_cast<float>(p.y - kEyeAbove),
                    static_cast<float>(p.z - kEyeBehind * std::cos(h))};
    const double clear = clearShareOffWalls(track, ship.currentNode, ship.position, eye, kCameraWallGap);
    const double reach = clear < camera.reach ? clear : camera.reach + (clear - camera.reach) * kCameraEaseOut;
    camera.reach = static_cast<float>(reach);
    // The followed point and the offsets drawn in by the same share put the eye
    // on the line from the ship to where it would be, and keep the ship in view.
    camera.position = mix(ship.position, camera.position, reach);
    camera.offsetY = static_cast<float>(kEyeAbove * reach);
    camera.offsetZ = static_cast<float>(kEyeBehind * reach);
}

ChaseCamera interpolateCamera(const ChaseCamera& before, const ChaseCamera& after, double t) {
    // Starting from the later camera takes its eye offsets as they are; the position and angles
    // are then blended.
    ChaseCamera c = after;
    c.position = mix(before.position, after.position, t);
    c.pitch = mix(before.pitch, after.pitch, t);
    c.heading = mix(before.heading, after.heading, t);
    c.roll = mix(before.roll, after.roll, t);
    return c;
}

RaceStepNote stepRacers(Race& race, const ShipControls* controls, const TrackView& track, double timeFactor,
                        const StepClock& clock) {
    RaceStepNote note;
    note.stepMs = stepMsOf(timeFactor);
    if (race.countdownMs > 0) {
        race.countdownMs -= note.stepMs;
        if (race.countdownMs < 0) race.countdownMs = 0;
        note.countdown = race.countdownMs > 0;
    }
    note.raceStart = race.starting && !note.countdown;
    const ShipControls idle;
    for (int i = 0; i < race.racerCount; ++i) {
        Racer& r = race.racers[i];
        r.stepFrom = r.ship.position;
        const Vec3f from = r.stepFrom;
        if (race.combat.weapons != kWeaponsNone && !note.countdown) {
            ShipControls c = controls[i];
            combatControls(r.combat, c);
            shipPhysicsStep(r.ship, c, track, timeFactor);
        } else {
            shipPhysicsStep(r.ship, note.countdown ? idle : controls[i], track, timeFactor);
        }
        if (race.rules.solidWalls) {
            const WallTouch touch = holdShipOffWalls(r.ship, from, track);
            noteWallTouch(r, touch);
            turnNoseAlongWall(r.ship, touch, track, timeFactor);
            note.moved[i] = r.ship.position;
            if (!note.countdown) updateWrongWay(r, track, note.stepMs);
        }
        if (i == race.viewed) {
            followShip(race.camera, r.ship);
            if (race.rules.solidWalls) keepCameraOffWalls(race.camera, r.ship, track);
        }
        note.now[i] = clock.now();
        if (note.countdown) {
            r.lap.lapStartTick = note.now[i];  // the lap clock reads nothing until GO
            continue;
        }
        // The player's race is run: the laps its ship flies on are nobody's.
        if (r.done && i == race.player) continue;
        updateLapProgress(r.lap, r.ship, track, note.now[i], note.raceStart ? 1 : 0);
        if (note.raceStart)
            startProgress(r, track, note.now[i]);
        else
            noteProgress(r, track, note.now[i]);
    }
    if (race.racerCount > 0) race.now = note.now[race.racerCount - 1];
    if (!note.countdown) race.starting = false;
    if (note.countdown) {
        race.countdownShown = (race.countdownMs + 999) / 1000;
    } else if (race.rules.countdown && race.goShownMs < kGoShownMs) {
        race.countdownShown = 0;
        race.goShownMs += note.stepMs;
    } else {
        race.countdownShown = -1;
    }
    return note;
}

void contactPass(Race& race) {
    const int count = race.racerCount;
    ShipState* ships[kMaxRacers];
    // Zeroed so that a lone racer, for whom no contacts are resolved, has its last contact speed
    // cleared.
    float closing[kMaxRacers] = {};
    for (int i = 0; i < count; ++i) ships[i] = &race.racers[i].ship;
    if (count > 1) resolveShipContacts(ships, closing, count);
    for (int i = 0; i < count; ++i) {
        Racer& r = race.racers[i];
        r.contactSpeed = closing[i];
        // Keeps the strongest contact over several steps, since the sound may take it less often
        // than steps run; contactSpeed is replaced each step.
        if (closing[i] > r.contactThud) r.contactThud = closing[i];
        if (closing[i] > 0.0f) r.contacts += 1;
    }
}

namespace {

// One racer's probes, collision, hover and way back.
// With solid walls a move from `moved` (another ship's push) is held too.
void settleRacer(Racer& r, const TrackView& track, double timeFactor, const RaceStepNote& note, bool recovery,
                 const Vec3f* moved) {
    const bool pushed = moved && (moved->x != r.ship.position.x || moved->z != r.ship.position.z);
    if (pushed) noteWallTouch(r, holdShipOffWalls(r.ship, *moved, track));
    if (recovery) recoveryBeforeSettling(r, track, note);
    placeProbeRays(r.probes, r.ship);
    const Vec3f before = r.ship.velocity;
    bool roadUnder = true;
    r.wallPushes += recovery ? collideNotingRoad(r, track, timeFactor, roadUnder)
                             : collideWithTrack(r.ship, r.probes, track, timeFactor);
    const float push = pushSize(before, r.ship.velocity);
    if (push > r.wallPush) r.wallPush = push;
    updateHoverHeight(r.ship, r.probes);
    if (recovery) recoveryAfterSettling(r, track, note, roadUnder);
    r.recoverAsked = false;  // with recovery off a request does nothing
}

}  // namespace

void stepLoneRacer(Racer& r, const ShipControls& controls, const TrackView& track, bool countdown, bool recovery,
                   bool solidWalls) {
    RaceStepNote note;
    note.stepMs = kStepMs;
    note.countdown = countdown;
    const ShipControls idle;
    r.stepFrom = r.ship.position;
    const Vec3f from = r.stepFrom;
    shipPhysicsStep(r.ship, countdown ? idle : controls, track, 1.0);
    if (solidWalls) {
        const WallTouch touch = holdShipOffWalls(r.ship, from, track);
        noteWallTouch(r, touch);
        turnNoseAlongWall(r.ship, touch, track, 1.0);
        if (!countdown) updateWrongWay(r, track, note.stepMs);
    }
    settleRacer(r, track, 1.0, note, recovery, nullptr);
}

void removeRacer(Race& race, int index, const TrackView& track) {
    if (index < 0 || index >= race.racerCount) return;
    for (int i = index; i + 1 < race.racerCount; ++i) race.racers[i] = race.racers[i + 1];
    race.racerCount -= 1;
    race.racers[race.racerCount] = Racer();
    // An index past the removed racer moves down with its ship; one on the removed racer falls
    // back to 0. Removing 2 turns 3 into 2 and 2 into 0, and leaves 1 alone.
    auto follow = [&](int& who) {
        if (who > index) who -= 1;
        else if (who == index) who = 0;
    };
    follow(race.viewed);
    follow(race.player);
    // Standings hold table indices, which the shift has just changed, so they are worked out again
    // at once.
    if (race.racerCount > 0) updateStandings(race, track);
    else race.standings = RaceStandings();
}

void settleRacers(Race& race, const TrackView& track, double timeFactor, const RaceStepNote& note) {
    const bool recovery = race.rules.recovery;
    const int p = race.player >= 0 && race.player < race.racerCount ? race.player : 0;
    const int recoveriesBefore = race.racers[p].recoveries;
    for (int i = 0; i < race.racerCount; ++i)
        settleRacer(race.racers[i], track, timeFactor, note, recovery, race.rules.solidWalls ? &note.moved[i] : nullptr);
    // Only the player's laps reach the records, only a person's of those, and
    // only laps the ship flew whole: a step that put it back spoils its lap.
    const Racer& v = race.racers[p];
    const bool flownWhole = v.human && v.recoveries == recoveriesBefore;
    if (!note.countdown && !v.done)
        race.records.lastStep =
            noteLapStep(race.records, v.lap, v.ship, note.now[p], note.raceStart ? 1 : 0, flownWhole);
    updateFinish(race, track);
    updateStandings(race, track);
    if (race.finished && race.finishPlace == 0) race.finishPlace = race.standings.place[p];
}

void raceStep(Race& race, const ShipControls* controls, const TrackView& track, double timeFactor,
              const StepClock& clock) {
    RaceStepNote note = stepRacers(race, controls, track, timeFactor, clock);
    contactPass(race);
    weaponsPass(race, controls, track, note);
    settleRacers(race, track, timeFactor, note);
}

int steadyRaceSteps(Race& race, const ShipControls* controls, const TrackView& track, int32_t realNow) {
    // The starting flag lasts through the whole countdown, so the untouched countdown length is
    // tested too; without that, the clock would be reset on each frame until GO.
    if (race.starting && race.countdownMs == (race.rules.countdown ? kCountdownMs : 0)) {
        // The race's first frame runs one step, so the lap clock (or the countdown) starts at once.
        race.clock = SteadyClock();
        // Set one step back so that a step's worth of time is already due.
        race.clock.lastTick = realNow - kStepMs;
        for (int i = 0; i < race.racerCount; ++i) race.racers[i].before = race.racers[i].ship;
        race.cameraBefore = race.camera;
    }
    const int steps = stepsDue(race.clock, realNow);
    for (int s = 0; s < steps; ++s) {
        // Saved inside the loop: when a frame runs several steps, the picture blends from the pose
        // before the last one, not from the frame's start.
        for (int i = 0; i < race.racerCount; ++i) race.racers[i].before = race.racers[i].ship;
        race.cameraBefore = race.camera;
        // Advanced before the step, so the laps are timed at the step's end. The clock gets no
        // tick function and returns this fixed time for all racers.
        race.clock.gameTime += kStepMs;
        StepClock clock;
        clock.fixedNow = race.clock.gameTime;
        raceStep(race, controls, track, 1.0, clock);
    }
    return steps;
}
