#include "race/racesound.h"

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
    raceSound = RaceSound();
    raceSound.levels = restingRaceSound();
    if (!soundStart()) return;
    setVoices(raceSound.levels);
}

void raceSoundFrame(const ShipState& ship, const LapTimer& timer, double seconds, bool lapBeatRecord,
                    float push) {
    if (!soundStillOn()) return;
    if (raceSound.paused) {
        soundPause(false);
        raceSound.paused = false;
    }
    easeRaceSound(raceSound.levels, raceSoundTargets(ship, push), seconds);
    setVoices(raceSound.levels);
    if (timer.lapCount > raceSound.lapsHeard) playLapChime(lapBeatRecord);
    raceSound.lapsHeard = timer.lapCount;  // a restarted timer counts from 0 again
}

void raceSoundPause() {
    if (!soundOn() || raceSound.paused) return;
    soundPause(true);
    raceSound.paused = true;
}

void raceSoundEnd() {
    if (!soundOn()) return;
    if (raceSound.paused) soundPause(false);
    raceSound.paused = false;
    for (SoundVoice v : {kVoiceEngineLeft, kVoiceEngineRight, kVoiceRush, kVoiceScrape, kVoiceChime}) soundStopVoice(v);
}
