// The game's sound files through SDL_LoadWAV (the real platform) give the
// samples our own reader gives: what the windowless tests hear is what the
// game plays. No window and no audio device are needed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/platform.h"
#include "app/sound.h"
#include "app/wavcheck.h"

namespace {

std::vector<unsigned char> fileBytes(const std::string& path) {
    std::vector<unsigned char> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    unsigned char block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0) bytes.insert(bytes.end(), block, block + got);
    std::fclose(f);
    return bytes;
}

TEST(SdlWav, DecodesTheGamesSoundsAsOurOwnReaderDoes) {
    for (const char* gamePath : kSoundFiles) {
        std::string path = std::string(GAME_DIR) + "/" + gamePath;
        for (char& c : path)
            if (c == '\\') c = '/';
        SCOPED_TRACE(path);
        const std::vector<unsigned char> bytes = fileBytes(path);
        ASSERT_FALSE(bytes.empty()) << "build the gamedata target first";
        WavLayout layout;
        ASSERT_TRUE(wavPcmLayout(bytes.data(), bytes.size(), layout));
        EXPECT_EQ(layout.bitsPerSample, 16);
        EXPECT_EQ(layout.channels, 1);
        DecodedSound sound;
        ASSERT_TRUE(platformDecodeWav(bytes, sound));
        EXPECT_EQ(sound.rate, 22050);
        EXPECT_EQ(sound.samples, wavMonoSamples(bytes.data(), layout));
    }
}

TEST(SdlWav, EightBitStereoIsWidenedAndMixedDownAndOtherFormatsAreRefused) {
    auto le = [](uint32_t v, int n) {
        std::string s;
        for (int k = 0; k < n; ++k) s += static_cast<char>((v >> (8 * k)) & 0xFF);
        return s;
    };
    auto wav = [&](int tag, int channels, int bits, const std::string& data) {
        const int align = channels * bits / 8;
        const std::string fmt = "fmt " + le(16, 4) + le(tag, 2) + le(channels, 2) + le(11025, 4) +
                                le(11025 * align, 4) + le(align, 2) + le(bits, 2);
        const std::string body = "WAVE" + fmt + "data" + le(static_cast<uint32_t>(data.size()), 4) + data;
        const std::string all = "RIFF" + le(static_cast<uint32_t>(body.size()), 4) + body;
        return std::vector<unsigned char>(all.begin(), all.end());
    };
    // Frames (255, 1) and (128, 0): +127 and -127 cancel; 0 and -128 mean -64; times 256.
    DecodedSound sound;
    ASSERT_TRUE(platformDecodeWav(wav(1, 2, 8, std::string("\xff\x01\x80\x00", 4)), sound));
    EXPECT_EQ(sound.rate, 11025);
    EXPECT_EQ(sound.samples, (std::vector<int16_t>{0, -64 * 256}));
    // IMA ADPCM would reach SDL's own decoder: it is refused before.
    EXPECT_FALSE(platformDecodeWav(wav(0x11, 1, 4, std::string(64, '\0')), sound));
    EXPECT_TRUE(sound.samples.empty());
}

}  // namespace
