/*
 * Turns the state of the race into sound: the watched ship's engines, rush and scrape, the nearest
 * rivals' engines placed around the camera, and single sounds for laps, contacts, the countdown
 * and combat. The global raceSound carries the levels, the rival held by each voice and the last
 * values heard, against which each frame is compared to find new events. raceSoundBegin resets it
 * before the first frame. raceSoundFrame goes before raceRivalSoundFrame, since it lifts a pause
 * and the other does nothing while paused.
 */
#include "race/racesound.h"

#include <cmath>

#include "app/display.h"
#include "session/lap.h"

RaceSound raceSound;

namespace {

void setVoices(const RaceSoundLevels& l) {
    soundLoop(kVoiceEngineLeft, kSoundEngine, l.engineLeft);
    soundLoop(kVoiceEngineRight, kSoundEngine, l.engineRight);
    soundLoop(kVoiceRush, kSoundRush, l.rush);
    // The scrape runs only while it can be heard.
    if (l.scrape.gain > 0.005f)
        soundLoop(kVoiceScrape, kSoundScrape, l.scrape);
    else if (soundVoicePlaying(kVoiceScrape))
        soundStopVoice(kVoiceScrape);
}

}  // namespace

void raceSoundBegin() {
    // Reset before the sound is started, so nothing from an earlier race remains even if the start
    // fails.
    raceSound = RaceSound();
    raceSound.levels = restingRaceSound();
    if (!soundStart()) return;
    setVoices(raceSound.levels);
}

void raceSoundFrame(const ShipState& ship, const LapTimer& timer, double seconds, bool lapBeatRecord,
                    float push) {
    if (!soundStillOn()) return;
    // Nothing else has to announce the end of a pause: the first frame that runs again lifts it
    // here.
    if (raceSound.paused) {
        soundPause(false);
        raceSound.paused = false;
    }
    easeRaceSound(raceSound.levels, raceSoundTargets(ship, push), seconds);
    setVoices(raceSound.levels);
    // Compares counts, so two laps gained in one frame would still give one chime.
    if (timer.lapCount > raceSound.lapsHeard) playLapChime(lapBeatRecord);
    raceSound.lapsHeard = timer.lapCount;  // a restarted timer counts from 0 again
}

namespace {

// The eye: the followed point moved by the camera's offsets, turned by its heading.
void cameraEye(const ChaseCamera& c, float* eye, float* forward) {
    const double h = c.heading * kDegToRad;
    // Heading 0 looks along -z and heading 90 along +x; the direction stays level whatever the
    // camera's height.
    forward[0] = static_cast<float>(std::sin(h)), forward[1] = 0.0f, forward[2] = static_cast<float>(-std::cos(h));
    eye[0] = c.position.x + c.offsetZ * forward[0];
    eye[1] = c.position.y - c.offsetY;
    eye[2] = c.position.z + c.offsetZ * forward[2];
}

// Left squared: the values are only compared with each other, so no root is needed.
float distanceSquared(const float* a, const Vec3f& b) {
    const float dx = b.x - a[0], dy = b.y - a[1], dz = b.z - a[2];
    return dx * dx + dy * dy + dz * dz;
}

void toSoundSpace(const Vec3f& p, float* out, float scale) {
    out[0] = p.x * scale, out[1] = p.y * scale, out[2] = p.z * scale;
}

}  // namespace

int nearestRivals(const RaceView& view, int* racers, int count) {
    float eye[3], forward[3];
    cameraEye(view.camera, eye, forward);
    int n = 0;
    float d[kMaxRacers];
    for (int i = 0; i < view.shipCount && i < kMaxRacers; ++i) {
        if (i == view.viewed) continue;
        const float di = distanceSquared(eye, view.ships[i].position);
        // Insertion into the sorted few; a tie keeps the lower index first.
        int at = n < count ? n : count;
        while (at > 0 && d[at - 1] > di) --at;
        // The list is full and this ship is no nearer than any in it.
        if (at >= count) continue;
        // When the list is full the farthest entry is overwritten. With count 2 and distances 4
        // and 9 held, a 1 goes in at 0, the 4 moves to slot 1 and the 9 is dropped.
        const int last = n < count ? n : count - 1;
        for (int k = last; k > at; --k) racers[k] = racers[k - 1], d[k] = d[k - 1];
        racers[at] = i, d[at] = di;
        if (n < count) ++n;
    }
    return n;
}

void raceRivalSoundFrame(const RaceView& view, double seconds) {
    if (!soundStillOn() || raceSound.paused) return;
    RaceSound& s = raceSound;
    float eye[3], forward[3], velocity[3];
    cameraEye(view.camera, eye, forward);
    // Positions need only the unit scale; velocities are per simulation step, so they are
    // multiplied by the steps per second as well.
    const float toMetres = kSoundMetresPerUnit, toMetresPerSecond = kSoundMetresPerUnit * kSoundStepsPerSecond;
    for (float& v : eye) v *= toMetres;
    toSoundSpace(view.viewedShip().velocity, velocity, toMetresPerSecond);
    soundListener(eye, velocity, forward);

    // A rival that stays among the nearest keeps its voice: no voice jumps
    // from one ship to another while both are heard.
    int near[kRivalEngineVoices];
    const int count = nearestRivals(view, near, kRivalEngineVoices);
    // Two passes: all voices that keep their rival are marked before any free voice is filled,
    // otherwise a free voice could take a rival that a later voice already plays. If voices 0 and
    // 1 hold racers 5 and 2 and the nearest are 2 and 7, voice 1 keeps 2 and voice 0 changes to 7.
    bool placed[kRivalEngineVoices] = {};
    bool kept[kRivalEngineVoices] = {};
    for (int v = 0; v < kRivalEngineVoices; ++v)
        for (int k = 0; k < count; ++k)
            if (s.rivalOf[v] == near[k]) kept[v] = placed[k] = true;
    for (int v = 0; v < kRivalEngineVoices; ++v) {
        if (kept[v]) continue;
        // -1 marks a voice without a rival; the loop below stops it if it is still playing.
        s.rivalOf[v] = -1;
        for (int k = 0; k < count; ++k)
            if (!placed[k]) {
                s.rivalOf[v] = near[k], placed[k] = true;
                break;
            }
    }
    for (int v = 0; v < kRivalEngineVoices; ++v) {
        const SoundVoice voice = static_cast<SoundVoice>(kVoiceRivalEngine0 + v);
        const int r = s.rivalOf[v];
        if (r < 0) {
            if (soundVoicePlaying(voice)) soundStopVoice(voice);
            continue;
        }
        const ShipState& ship = view.ships[r];
        float at[3], moving[3];
        toSoundSpace(ship.position, at, toMetres);
        toSoundSpace(ship.velocity, moving, toMetresPerSecond);
        const VoiceLevel level = rivalEngineLevel(ship, r);
        soundLoopAt(voice, kSoundEngine, level.gain, level.pitch, at, moving);
    }

    // One thud for a contact: the ships stay touching for a few frames, and
    // only a harder blow in that time sounds again.
    s.thudQuiet = static_cast<float>(std::fmax(0.0, s.thudQuiet - seconds));
    const float gain = contactThudGain(view.contactSpeed);
    // Within 0.15 seconds of a thud at gain 0.4, only one above 0.6 sounds. It then starts the
    // wait again with its own gain as the measure.
    if (gain > 0 && (s.thudQuiet <= 0 || gain > 1.5f * s.thudGain)) {
        playContactThud(gain);
        s.thudQuiet = 0.15f;
        s.thudGain = gain;
    }

    // Sounds on a change of value only, at 3, 2, 1 and 0, with zero flagged apart. Higher or
    // negative values are noted without a beep.
    if (view.countdown != s.countdownHeard && view.countdown >= 0 && view.countdown <= 3)
        playCountdownBeep(view.countdown == 0);
    s.countdownHeard = view.countdown;

    // Combat: each new event once (raceSoundBegin starts the counters again).
    const CombatView& c = view.combat;
    if (!c.armed) return;
    // At most one of these four sounds starts in a frame, a launch first. All the counters are
    // brought up to date afterwards, so an event that lost its turn is dropped, not played late.
    if (c.fired > s.firedHeard) playWeaponSound(kSoundLaunch, 0.7f);
    else if (c.dropped > s.droppedHeard) playWeaponSound(kSoundMineDrop, 0.6f);
    else if (c.pickups > s.pickupsHeard) playWeaponSound(kSoundPickup, 0.6f);
    else if (c.ownArmed > s.armedHeard) playWeaponSound(kSoundMineArm, 0.4f);
    s.firedHeard = c.fired;
    s.droppedHeard = c.dropped;
    s.pickupsHeard = c.pickups;
    s.armedHeard = c.ownArmed;
    // Only the newest unheard burst sounds: with 4 heard and serials 5, 7 and 6 present, 7 plays
    // and becomes the last heard, and 5 and 6 stay silent.
    int newest = -1;
    for (int k = 0; k < c.burstCount; ++k)
        if (c.burstSerial[k] > s.burstHeard && (newest < 0 || c.burstSerial[k] > c.burstSerial[newest])) newest = k;
    if (newest >= 0) {
        float at[3];
        toSoundSpace(c.burstAt[newest], at, toMetres);
        playBurstAt(at, 0.9f);
        s.burstHeard = c.burstSerial[newest];
    }
    // Sounds as the warning comes on, not for as long as it lasts.
    if (c.warning && !s.warningHeard) playRocketWarning();
    s.warningHeard = c.warning;
}

void raceSoundPause() {
    // The loop calls this on every paused or unfocused frame; after the first, the flag makes it
    // return at once.
    if (!soundOn() || raceSound.paused) return;
    soundPause(true);
    raceSound.paused = true;
}

void raceSoundEnd() {
    if (!soundOn()) return;
    if (raceSound.paused) soundPause(false);
    raceSound.paused = false;
    // A voice added to the race has to be listed here too, or nothing in this function stops it.
    for (SoundVoice v : {kVoiceEngineLeft, kVoiceEngineRight, kVoiceRush, kVoiceScrape, kVoiceChime, kVoiceRivalEngine0,
                         kVoiceRivalEngine1, kVoiceRivalEngine2, kVoiceRivalEngine3, kVoiceThud, kVoiceBeep,
                         kVoiceWeapon, kVoiceBurst, kVoiceWarning})
        soundStopVoice(v);
    for (int& r : raceSound.rivalOf) r = -1;
}
