/*
 * Identifies tracks by a hash of their bytes and keeps those received from a server. A received
 * track is stored under a name built from its hash, so the same bytes land in the same file and a
 * later search by hash can go straight to it. Each track kept also prunes the oldest ones past the
 * limit.
 */
#include "net/trackstore.h"

#include <sodium.h>

#include <cstdio>

#include "app/paths.h"
#include "session/player.h"
#include "session/recordsfile.h"
#include "track/track.h"

namespace {

const char* const kKeptFolder = "data\\tracks";
const char* const kKeptPrefix = "net-";
const char* const kKeptSuffix = ".trk";

// Kept tracks past the limit go, oldest first; the one just kept stays.
void pruneKeptTracks(const std::string& keep) {
    std::vector<std::string> kept = gameFilesOldestFirst(kKeptFolder, kKeptPrefix, kKeptSuffix);
    // The sizes are unsigned, so a plain subtraction below the limit would wrap to a huge count.
    size_t over = kept.size() > kMostKeptTracks ? kept.size() - kMostKeptTracks : 0;
    for (size_t i = 0; i < kept.size() && over > 0; ++i) {
        // Skipped without lowering over, so the next oldest goes instead.
        if (kept[i] == keep) continue;
        removeGameFile(kept[i]);
        --over;
    }
}

}  // namespace

TrackHash trackHash(const std::string& bytes) {
    static const bool ready = sodium_init() >= 0;  // picks the fastest code; the hash is the same without
    (void)ready;
    TrackHash h = {};
    // The output length is itself an input of this hash, so resizing TrackHash changes the whole
    // result, not just its tail.
    crypto_generichash(h.data(), h.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                       nullptr, 0);
    return h;
}

bool trackFileHash(const std::string& gamePath, TrackHash& out) {
    std::string bytes;
    if (!readTrackFileBytes(gamePath, bytes) || bytes.size() > kMostTrackBytes) return false;
    out = trackHash(bytes);
    return true;
}

std::string receivedTrackPath(const TrackHash& hash) {
    std::string hex;
    char two[3];
    for (uint8_t b : hash) {
        // Two digits for each byte, so 10 gives "0a" and the names all have one length.
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    return std::string(kKeptFolder) + "\\" + kKeptPrefix + hex + kKeptSuffix;
}

std::string findTrackByHash(const TrackHash& hash) {
    TrackHash found;
    const std::string kept = receivedTrackPath(hash);
    // The name alone does not prove what the file holds now, so its bytes are hashed again.
    if (!gameFileAbsent(kept) && trackFileHash(kept, found) && found == hash) return kept;
    for (int n : findTrackFiles())
        if (trackFileHash(trackFilePath(n), found) && found == hash) return trackFilePath(n);
    return "";
}

bool keepReceivedTrack(const std::string& bytes, std::string& path, std::string& problem) {
    // Set before anything can fail, so path is filled even when false is returned.
    path = receivedTrackPath(trackHash(bytes));
    if (!writeGameFileAtomically(path, bytes)) {
        problem = path + ": cannot keep the server's track";
        return false;
    }
    // The loader says what is wrong in its own line; the file goes.
    if (!trackFileReads(path.c_str())) {
        removeGameFile(path);
        problem = "the server's track does not load as a track, and is not kept";
        return false;
    }
    // Only after the track has loaded, so a refused one never pushes out a good one.
    pruneKeptTracks(path);
    return true;
}
