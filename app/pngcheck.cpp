/*
 * Spots a PNG whose chunks run past its end or that stops before its closing chunk, walking the
 * lengths from the signature on without checking CRCs.
 */
#include "app/pngcheck.h"

#include <cstdint>
#include <cstring>

namespace {
const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
}

bool looksLikePng(const unsigned char* data, size_t size) {
    return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

bool pngChunksOverrun(const unsigned char* data, size_t size) {
    if (!looksLikePng(data, size)) return false;
    size_t at = sizeof kSignature;
    // Each chunk: 4-byte big-endian length, 4-byte type, data, 4-byte CRC.
    while (size - at >= 12) {
        const uint32_t length = (uint32_t(data[at]) << 24) | (uint32_t(data[at + 1]) << 16) |
                                (uint32_t(data[at + 2]) << 8) | uint32_t(data[at + 3]);
        // The subtraction cannot wrap, as at least 12 bytes remain here; with size 40 and at 8, a
        // length of 20 fits and 21 overruns.
        if (length > size - at - 12) return true;
        const bool last = std::memcmp(data + at + 4, "IEND", 4) == 0;
        at += 12 + size_t(length);
        if (last) return false;
    }
    return true;
}
