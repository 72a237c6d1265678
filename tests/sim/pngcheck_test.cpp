// The chunk-length look that keeps a lying PNG away from the decoder.
#include <gtest/gtest.h>

#include <string>

#include "app/pngcheck.h"

namespace {

const std::string kSignature("\x89PNG\r\n\x1a\n", 8);

// The claimed length and the real data size are separate arguments so that a chunk can lie:
// chunk("tRNS", 6000000, 3) announces six million bytes and carries three.
std::string chunk(const std::string& type, uint32_t claimedLength, size_t dataBytes) {
    std::string out;
    // PNG stores lengths with the highest byte first, so 13 becomes 0, 0, 0, 13.
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((claimedLength >> shift) & 0xFF);
    // "CRC!" only fills the four checksum bytes; the complete file must pass with it, so the check
    // does not depend on checksums.
    return out + type + std::string(dataBytes, 'x') + "CRC!";
}

bool overrun(const std::string& bytes) {
    return pngChunksOverrun(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

TEST(PngCheck, ChunksThatFitPassAndLyingOrMissingOnesDoNot) {
    const std::string header = chunk("IHDR", 13, 13), end = chunk("IEND", 0, 0);
    struct Case {
        const char* what;
        std::string bytes;
        bool overrun;
    } cases[] = {
        {"complete", kSignature + header + chunk("IDAT", 5, 5) + end, false},
        {"bytes after IEND are not read", kSignature + header + end + "junk", false},
        {"a chunk claims 6 MB", kSignature + header + chunk("tRNS", 6000000, 3) + end, true},
        {"a length past 2^31", kSignature + header + chunk("tRNS", 0xFFFFFFF0u, 3) + end, true},
        {"cut before IEND", kSignature + header + chunk("IDAT", 5, 5), true},
        {"cut inside a chunk", kSignature + header.substr(0, 10), true},
        {"signature only", kSignature, true},
        {"not a PNG: left to the decoder", "GIF89a and so on", false},
        {"empty: left to the decoder", "", false},
    };
    // The tRNS chunk starts at byte 33. With length 0xFFFFFFF0, a 32-bit sum 33 + 8 + length would
    // wrap to 25 and seem to fit.
    for (const Case& c : cases) EXPECT_EQ(overrun(c.bytes), c.overrun) << c.what;
}

TEST(PngCheck, OnlyThePngSignatureLooksLikeAPng) {
    const auto png = [](const std::string& b) {
        return looksLikePng(reinterpret_cast<const unsigned char*>(b.data()), b.size());
    };
    EXPECT_TRUE(png(kSignature + "IHDR"));
    // Seven of the signature's eight bytes are not enough.
    EXPECT_FALSE(png(kSignature.substr(0, 7)));
    EXPECT_FALSE(png("BM\x46\0\0\0 a bitmap header"));
    EXPECT_FALSE(png(""));
}

}  // namespace
