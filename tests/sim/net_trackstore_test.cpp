// Received tracks: named by a BLAKE2b hash of their bytes, kept only when
// they read as a track, and never more than sixteen, the oldest going first.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/paths.h"
#include "app/platform_fake.h"
#include "net/trackstore.h"
#include "tests/sim/scratch_dir.h"

namespace {

std::string hex(const TrackHash& h) {
    std::string out;
    char two[3];
    for (uint8_t b : h) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

std::string gameTrack() {
    std::ifstream in(GAME_DIR "/data/tracks/0.trk", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(TrackStore, TheHashIsBlake2bOfTheBytes) {
    // Values from another implementation of BLAKE2b with a 32-byte digest.
    EXPECT_EQ(hex(trackHash("")), "0e5751c026e543b2e8ab2eb06099daa1d1e5df47778f7787faab45cdf12fe3a8");
    EXPECT_EQ(hex(trackHash("32\r\n512\r\n")), "0b049857cada008f8ac51837bf5a212e0f28bfe9660d5c6f58e85afc185e453b");
    EXPECT_EQ(receivedTrackPath(trackHash("")),
              "data\\tracks\\net-0e5751c026e543b2e8ab2eb06099daa1d1e5df47778f7787faab45cdf12fe3a8.trk");
}

TEST(TrackStore, SixteenAreKeptTheOldestGoingFirst) {
    ScratchDir dir;
    ASSERT_EQ(mkdir("data", 0755), 0);
    ASSERT_EQ(mkdir("data/tracks", 0755), 0);
    ScratchDir::write("data/tracks/0.trk", "the player's own");
    ScratchDir::write("data/tracks/net-0123456789abcdef.trk", "kept by an older game");
    const std::string track = gameTrack();
    ASSERT_FALSE(track.empty());
    // Each a track of its own (trailing blank lines change the bytes, not the track), each a minute younger.
    std::vector<std::string> paths;
    auto age = [](const std::string& gamePath, int minute) {
        std::string fs = gamePath;
        std::replace(fs.begin(), fs.end(), '\\', '/');
        const utimbuf when{1700000000 + 60 * minute, 1700000000 + 60 * minute};
        return utime(fs.c_str(), &when) == 0;
    };
    ASSERT_TRUE(age("data\\tracks\\net-0123456789abcdef.trk", -1));
    for (int k = 0; k < kMostKeptTracks; ++k) {
        std::string path, problem;
        ASSERT_TRUE(keepReceivedTrack(track + std::string(static_cast<size_t>(k), '\n'), path, problem)) << problem;
        ASSERT_TRUE(age(path, k));
        paths.push_back(path);
    }
    // Sixteen and the older game's one: that one, the oldest, went.
    EXPECT_EQ(gameFilesOldestFirst("data\\tracks", "net-", ".trk"), paths);
    std::string path, problem;
    ASSERT_TRUE(keepReceivedTrack(track + std::string(kMostKeptTracks, '\n'), path, problem)) << problem;
    std::vector<std::string> now = gameFilesOldestFirst("data\\tracks", "net-", ".trk");
    ASSERT_EQ(now.size(), static_cast<size_t>(kMostKeptTracks));
    EXPECT_EQ(std::count(now.begin(), now.end(), paths[0]), 0) << "the oldest is kept";
    EXPECT_EQ(std::count(now.begin(), now.end(), path), 1) << "the newest is not kept";
    EXPECT_FALSE(gameFileAbsent("data\\tracks\\0.trk"));
    EXPECT_EQ(findTrackByHash(trackHash(track + "\n")), paths[1]);
    // Bytes that do not read as a track are not kept, and push nothing out.
    EXPECT_FALSE(keepReceivedTrack("32\r\n512\r\n", path, problem));
    EXPECT_TRUE(gameFileAbsent(receivedTrackPath(trackHash("32\r\n512\r\n"))));
    EXPECT_EQ(gameFilesOldestFirst("data\\tracks", "net-", ".trk"), now);
}

}  // namespace
