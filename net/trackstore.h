// The tracks a server sent: kept in data\tracks under a cryptographic hash
// of their bytes, only when they read as a track, and at most
// kMostKeptTracks of them, the oldest going first.
#pragma once
#include <string>

#include "net/protocol.h"

constexpr int kMostKeptTracks = 16;

// BLAKE2b (libsodium's generic hash) of the bytes, 32 bytes long.
TrackHash trackHash(const std::string& bytes);
// Of a file's bytes; false when it cannot be read or is past the wire's limit.
bool trackFileHash(const std::string& gamePath, TrackHash& out);
// Where a received track is kept: "data\tracks\net-<hash in hex>.trk".
std::string receivedTrackPath(const TrackHash& hash);
// A track file holding exactly these bytes: the kept one, else a numbered
// track of the player's; "" when there is none.
std::string findTrackByHash(const TrackHash& hash);
// Writes the bytes under their hash's name and keeps them when they read as
// a track; then removes the oldest kept tracks past the limit. False and one
// line in problem when they do not read or cannot be written (nothing is left).
bool keepReceivedTrack(const std::string& bytes, std::string& path, std::string& problem);
