// Game paths are stored with backslashes ("data\tracks\0.trk"); this is the
// one place they become file-system paths.
#pragma once
#include <cstdio>
#include <string>

std::string toFsPath(const std::string& gamePath);
FILE* openGameFile(const std::string& gamePath, const char* mode);

// Replaces the file atomically: written beside it, then renamed over it.
bool writeGameFileAtomically(const std::string& gamePath, const std::string& contents);
