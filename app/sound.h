// The game's sounds: option 12 switches them on. The device opens the first
// time a race or the menu asks for it, never before and never with the
// option off; anything that fails says so in one line and that sound (or all
// of them) stays silent.
#pragma once
#include <string>

#include "app/platform.h"

enum GameSound : int {
    kSoundEngine = 0,  // loops
    kSoundRush,        // loops
    kSoundScrape,      // loops
    kSoundLap,
    kSoundRecord,
    kSoundMove,
    kSoundChoose,
    kSoundThud,  // ship against ship
    kSoundBeep,  // the countdown's 3, 2, 1
    kSoundGo,    // and its GO
    // Combat.
    kSoundLaunch,
    kSoundBurst,    // placed where it bursts
    kSoundMineDrop,
    kSoundMineArm,
    kSoundPickup,
    kSoundWarning,  // a rocket coming from behind
    kGameSoundCount,
};
// Game paths of the files, by GameSound.
extern const char* const kSoundFiles[kGameSoundCount];

// What plays at once, each on a source of its own.
enum SoundVoice : int {
    kVoiceEngineLeft = 0,
    kVoiceEngineRight,
    kVoiceRush,
    kVoiceScrape,
    kVoiceChime,
    kVoiceMenu,
    // The nearest rivals' engines, placed where they fly.
    kVoiceRivalEngine0,
    kVoiceRivalEngine1,
    kVoiceRivalEngine2,
    kVoiceRivalEngine3,
    kVoiceThud,
    kVoiceBeep,
    kVoiceWeapon,   // the watched ship's launch, drop, arming and pickup
    kVoiceBurst,    // placed in the world
    kVoiceWarning,
    kSoundVoiceCount,
};
constexpr int kRivalEngineVoices = 4;
// The rivals' engines are heard in metres: full within this, fading as the
// inverse of the distance beyond it.
constexpr float kRivalEngineNear = 8.0f;
constexpr float kRivalEngineFar = 400.0f;

struct VoiceLevel {
    float gain = 0;
    float pitch = 1;
    float pan = 0;
};

// With the option on, opens the output and loads the files the first time;
// true while sound plays. Off, or after a failure, false at once; the option
// turned off later (the options screen) silences what follows at once.
bool soundStart();
// Tests: the same on a loopback device at rate, whatever the option unless
// followOption.
bool soundStartLoopback(int rate, bool followOption = false);
bool soundOn();
// soundOn, once the device has been asked whether it is still there: a device
// that went away is said in one line, closed, and not asked for again.
bool soundStillOn();
// Closes the device; the next soundStart may open it again.
void soundShutdown();

// A looping voice at the given level, started if it is not playing.
void soundLoop(SoundVoice voice, GameSound sound, const VoiceLevel& level);
void soundStopVoice(SoundVoice voice);
bool soundVoicePlaying(SoundVoice voice);
// A looping voice placed in the world (a rival's engine), started if it is not playing.
void soundLoopAt(SoundVoice voice, GameSound sound, float gain, float pitch, const float position[3],
                 const float velocity[3]);
// Where the world's voices are heard from.
void soundListener(const float position[3], const float velocity[3], const float forward[3]);
// Pauses everything playing, or resumes it.
void soundPause(bool paused);

// The chime when a lap completes; the brighter one for a new best.
void playLapChime(bool newRecord);
// Ship against ship, at a gain of 0 to 1.
void playContactThud(float gain);
// The countdown: a beep for 3, 2 and 1, the higher one for GO.
void playCountdownBeep(bool go);
// The watched ship's own launch, mine drop, arming or pickup.
void playWeaponSound(GameSound sound, float gain);
// A burst where it happens, in the world's sound space.
void playBurstAt(const float position[3], float gain);
void playRocketWarning();
void playMenuMove();
void playMenuChoose();

// One file through the game's loader: "" when it decoded, else what is wrong.
std::string loadSoundFile(const std::string& gamePath, DecodedSound& out);
