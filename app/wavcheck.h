// A look at a WAV file before any decoder sees it: only plain 8- or 16-bit
// PCM, mono or stereo, with its chunks inside the file, goes further.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct WavLayout {
    int channels = 0;
    int rate = 0;
    int bitsPerSample = 0;
    size_t dataOffset = 0;
    size_t dataBytes = 0;  // whole sample frames only
};

// True when the bytes are such a file; layout then says where its samples are.
bool wavPcmLayout(const unsigned char* data, size_t size, WavLayout& layout);

// The samples of a checked file as mono 16-bit: channels averaged, 8-bit
// widened. Both platforms check with wavPcmLayout; the fake one decodes with this.
std::vector<int16_t> wavMonoSamples(const unsigned char* data, const WavLayout& layout);
