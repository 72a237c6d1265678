/*
 * Holds the one audio output, a buffer for each sound and a source for each voice in a single
 * store, and turns the game's calls into settings and starts on those sources. The first
 * soundStart with the option on opens the device, then loadAll decodes the files, fills the
 * buffers and makes the sources. From then on the voice calls go by store.on and do nothing while
 * it is false. soundShutdown closes the device and puts the store back to its initial state, after
 * which soundStart may open it afresh.
 */
#include "app/sound.h"

#include <cstdio>
#include <vector>

#include "app/audio.h"
#include "app/config.h"
#include "app/console.h"
#include "app/paths.h"

// In the order of GameSound, since loadAll uses the same index for path and buffer. A new sound
// needs its path at the matching place; a short list would leave a null pointer to be turned into
// a string.
const char* const kSoundFiles[kGameSoundCount] = {
    "data\\sounds\\engine.wav", "data\\sounds\\rush.wav", "data\\sounds\\scrape.wav", "data\\sounds\\lap.wav",
    "data\\sounds\\record.wav", "data\\sounds\\move.wav", "data\\sounds\\choose.wav", "data\\sounds\\thud.wav",
    "data\\sounds\\beep.wav",   "data\\sounds\\go.wav",     "data\\sounds\\launch.wav", "data\\sounds\\burst.wav",
    "data\\sounds\\minedrop.wav", "data\\sounds\\minearm.wav", "data\\sounds\\pickup.wav", "data\\sounds\\warning.wav",
};

namespace {

// No sound file of ours comes near this; a larger one is not read at all.
constexpr long kMaxSoundFileBytes = 16L * 1024 * 1024;

struct SoundStore {
    bool tried = false;  // the device is asked for once a run
    // Set at the end of loadAll even when single sounds failed, so one bad file does not silence
    // the rest.
    bool on = false;
    bool followOption = true;  // a test's loopback plays whatever the option says
    // 0 where the file did not load or the device refused it.
    unsigned buffers[kGameSoundCount] = {};
    unsigned voices[kSoundVoiceCount] = {};
};
SoundStore store;

// Option 12 is read each time, so the options screen turns sound off at once.
bool soundWanted() { return !store.followOption || optionOn(kOptionSound); }

void loadAll() {
    for (int i = 0; i < kGameSoundCount; ++i) {
        DecodedSound sound;
        const std::string problem = loadSoundFile(kSoundFiles[i], sound);
        if (!problem.empty()) {
            reportProblem(kSoundFiles[i], problem + "; the game goes on without it");
            continue;
        }
        store.buffers[i] = audioCreateBuffer(sound);
        if (store.buffers[i] == 0) reportProblem(kSoundFiles[i], "sound not taken by the audio device; the game goes on without it");
    }
    for (int v = 0; v < kSoundVoiceCount; ++v) {
        // Voices 6 to 9 (the rivals' engines) and 13 (the burst) get world sources, because they
        // are set through audioPlaceSource; the others take a plain gain, pitch and pan.
        const bool placed = (v >= kVoiceRivalEngine0 && v < kVoiceRivalEngine0 + kRivalEngineVoices) || v == kVoiceBurst;
        store.voices[v] = placed ? audioCreateWorldSource(kRivalEngineNear, kRivalEngineFar) : audioCreateSource();
    }
    store.on = true;
}

void playOnce(SoundVoice voice, GameSound sound, float gain) {
    if (!store.on) return;
    // Pitch and pan go back to neutral on each start, so nothing carries over from an earlier use
    // of the source.
    audioSetSource(store.voices[voice], gain, 1.0f, 0.0f);
    audioPlay(store.voices[voice], store.buffers[sound], false);
}

}  // namespace

std::string loadSoundFile(const std::string& gamePath, DecodedSound& out) {
    // Emptied first, so a file that does not open leaves no earlier sound in out.
    out = DecodedSound();
    std::string problem;
    FILE* file = openGameFileForReading(gamePath, &problem);
    if (!file) return "sound " + problem;
    std::vector<unsigned char> bytes;
    unsigned char block[65536];
    size_t got;
    bool tooLong = false;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        bytes.insert(bytes.end(), block, block + got);
        // Tested after each block, so at most one block (64 KB) beyond the limit is held in
        // memory. A file of exactly 16 MB still passes.
        if (static_cast<long>(bytes.size()) > kMaxSoundFileBytes) {
            tooLong = true;
            break;
        }
    }
    std::fclose(file);
    if (tooLong || !platformDecodeWav(bytes, out)) return "sound cannot be decoded (not an 8- or 16-bit PCM WAV)";
    return "";
}

bool soundStart() {
    // After a failed opening, on stays false and this answers false without trying the device
    // again, until soundShutdown clears tried.
    if (store.tried) return store.on && soundWanted();
    if (!optionOn(kOptionSound)) return false;  // asked again once the option is on
    store.tried = true;
    std::string problem;
    if (!audioOpenOutput(problem)) {
        reportLine("sound: " + problem + "; the game goes on silent");
        return false;
    }
    loadAll();
    return true;
}

bool soundStartLoopback(int rate, bool followOption) {
    // Has to come before the two assignments below, since it resets the whole store.
    soundShutdown();
    // Keeps a later soundStart from opening the real output in place of the loopback.
    store.tried = true;
    store.followOption = followOption;
    std::string problem;
    if (!audioOpenLoopback(rate, problem)) {
        reportLine("sound: " + problem + "; the game goes on silent");
        return false;
    }
    loadAll();
    return true;
}

bool soundOn() { return store.on; }

bool soundStillOn() {
    if (!store.on || !soundWanted()) return false;
    if (audioDeviceLost()) {
        reportLine("sound: the audio device failed while playing; the game goes on silent");
        soundShutdown();
        // Must follow soundShutdown, which has just cleared it.
        store.tried = true;  // not asked for again this run
        return false;
    }
    return true;
}

void soundShutdown() {
    // Also reached when no device was ever opened, from quit or before a loopback, so audioClose
    // must allow for that.
    audioClose();
    // followOption returns to true here, so after a loopback the option counts again.
    store = SoundStore();
}

void soundLoop(SoundVoice voice, GameSound sound, const VoiceLevel& level) {
    if (!store.on) return;
    const unsigned source = store.voices[voice];
    audioSetSource(source, level.gain, level.pitch, level.pan);
    // Called again and again with new levels, this leaves a running loop alone instead of starting
    // it over. A voice that is still playing therefore keeps its old sound, and needs
    // soundStopVoice before it can loop another.
    if (!audioPlaying(source)) audioPlay(source, store.buffers[sound], true);
}

void soundLoopAt(SoundVoice voice, GameSound sound, float gain, float pitch, const float position[3],
                 const float velocity[3]) {
    if (!store.on) return;
    const unsigned source = store.voices[voice];
    audioPlaceSource(source, gain, pitch, position, velocity);
    if (!audioPlaying(source)) audioPlay(source, store.buffers[sound], true);
}

void soundListener(const float position[3], const float velocity[3], const float forward[3]) {
    if (store.on) audioSetListener(position, velocity, forward);
}

void soundStopVoice(SoundVoice voice) {
    if (store.on) audioStop(store.voices[voice]);
}

bool soundVoicePlaying(SoundVoice voice) { return store.on && audioPlaying(store.voices[voice]); }

void soundPause(bool paused) {
    if (store.on) audioPauseAll(paused);
}

void playLapChime(bool newRecord) {
    if (store.on) playOnce(kVoiceChime, newRecord ? kSoundRecord : kSoundLap, 0.55f);
}
void playContactThud(float gain) {
    if (store.on) playOnce(kVoiceThud, kSoundThud, gain);
}
void playCountdownBeep(bool go) {
    if (store.on) playOnce(kVoiceBeep, go ? kSoundGo : kSoundBeep, 0.6f);
}
void playWeaponSound(GameSound sound, float gain) {
    if (store.on) playOnce(kVoiceWeapon, sound, gain);
}
void playBurstAt(const float position[3], float gain) {
    if (!store.on) return;
    const float still[3] = {0, 0, 0};
    audioPlaceSource(store.voices[kVoiceBurst], gain, 1.0f, position, still);
    audioPlay(store.voices[kVoiceBurst], store.buffers[kSoundBurst], false);
}
void playRocketWarning() {
    if (store.on) playOnce(kVoiceWarning, kSoundWarning, 0.6f);
}
void playMenuMove() {
    // The menu sounds go through soundStart, so they can open the device themselves and fall
    // silent as soon as the option is off. The race's one-shot sounds look only at store.on.
    if (soundStart()) playOnce(kVoiceMenu, kSoundMove, 0.6f);
}
void playMenuChoose() {
    if (soundStart()) playOnce(kVoiceMenu, kSoundChoose, 0.7f);
}
