// The game's sounds, synthesised: 16-bit mono PCM WAV files for data/sounds/.
#pragma once
#include <string>
#include <vector>

constexpr int kSoundRate = 22050;

struct NamedSound {
    std::string path;  // below the game directory, forward slashes
    std::vector<short> samples;
};

std::vector<NamedSound> buildSounds();
// A RIFF WAVE file of 16-bit mono PCM at kSoundRate.
std::vector<unsigned char> wavFileBytes(const std::vector<short>& samples);
