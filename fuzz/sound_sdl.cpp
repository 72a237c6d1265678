// Any bytes as a sound file through the game's loader (loadSoundFile, which
// checks the WAV's layout and hands it to SDL_LoadWAV): either a problem and
// no samples, or mono samples at a rate a device can play. This harness links
// the SDL platform, but opens no window and no audio device.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/platform.h"
#include "app/sound.h"
#include "fuzz/fuzz_scratch.h"

void fuzzSetUp() {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeScratchFile("sound.wav", std::string(reinterpret_cast<const char*>(data), size));
    DecodedSound sound;
    const std::string problem = loadSoundFile("sound.wav", sound);
    if (!problem.empty()) {
        check(sound.samples.empty() && sound.rate == 0);
        return 0;
    }
    check(!sound.samples.empty() && sound.rate >= 1000 && sound.rate <= 192000);
    // Never more frames than the bytes could hold at one byte a frame.
    check(sound.samples.size() <= size);
    return 0;
}
