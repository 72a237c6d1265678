/*
 * Accepts only a plain PCM WAV and turns its samples into mono. wavPcmLayout walks the chunks,
 * takes the format and stops at the first data chunk, recording where the samples lie.
 * wavMonoSamples then reads the same bytes by that layout and checks nothing again, so it needs a
 * layout that was accepted.
 */
#include "app/wavcheck.h"

#include <cstring>

namespace {

uint32_t le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Longer than any sound the game has: a minute of stereo at 48 kHz.
constexpr size_t kMaxDataBytes = 60u * 48000u * 4u;

}  // namespace

bool wavPcmLayout(const unsigned char* data, size_t size, WavLayout& layout) {
    layout = WavLayout();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
    bool haveFormat = false;
    size_t at = 12;
    while (size - at >= 8) {
        const unsigned char* chunk = data + at;
        const size_t length = le32(chunk + 4);
        if (length > size - at - 8) return false;  // runs past the end
        const unsigned char* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16) return false;
            const int tag = le16(body), channels = le16(body + 2), bits = le16(body + 14);
            const uint32_t rate = le32(body + 4);
            const int align = le16(body + 12);
            if (tag != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16)) return false;
            // The frame size must agree with the other fields: 16-bit stereo needs an align of 2 *
            // 16 / 8 = 4.
            if (rate < 1000 || rate > 192000 || align != channels * bits / 8) return false;
            layout.channels = channels;
            layout.rate = static_cast<int>(rate);
            layout.bitsPerSample = bits;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // SDL reads the format first and the samples after it.
            if (!haveFormat || length > kMaxDataBytes) return false;
            const size_t frame = static_cast<size_t>(layout.channels * layout.bitsPerSample / 8);
            layout.dataOffset = at + 8;
            // Drops a partial last frame: 1003 bytes of 4-byte frames count as 1000, and fewer
            // than 4 leave 0, which is refused.
            layout.dataBytes = length / frame * frame;
            return layout.dataBytes > 0;
        }
        // Chunks are padded to an even length, so a 5-byte one moves at by 14.
        at += 8 + length + (length & 1);
        // A missing pad byte puts at one past size, where size - at would wrap to a huge number.
        if (at > size) return false;
    }
    return false;
}

std::vector<int16_t> wavMonoSamples(const unsigned char* data, const WavLayout& layout) {
    const size_t bytes = static_cast<size_t>(layout.bitsPerSample / 8);
    const size_t frames = layout.dataBytes / (bytes * static_cast<size_t>(layout.channels));
    std::vector<int16_t> out(frames);
    const unsigned char* p = data + layout.dataOffset;
    for (size_t f = 0; f < frames; ++f) {
        // 8-bit samples are centred on 128, so 0 becomes -32768 and 255 becomes 32512; two
        // channels added can exceed 16 bits, hence the int.
        int sum = 0;
        for (int c = 0; c < layout.channels; ++c, p += bytes)
            sum += bytes == 1 ? (static_cast<int>(p[0]) - 128) * 256 : static_cast<int16_t>(le16(p));
        out[f] = static_cast<int16_t>(sum / layout.channels);
    }
    return out;
}
