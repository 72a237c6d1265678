// Game paths are stored with backslashes ("data\tracks\0.trk"); this is the
// one place they become file-system paths.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

std::string toFsPath(const std::string& gamePath);

// A name a data file gives for another file (a track's models, a model's
// materials and textures) may lead only into the game's data folder:
// "data\..." without "..", a drive, a root, a forward slash or a device.
// "" when it does, else what is wrong with it. An empty name names nothing.
std::string dataNameProblem(const std::string& name);
// The same for a name taken inside a file's own folder (a model's material
// library and textures): it may not climb out of it, nor start elsewhere.
std::string relativeNameProblem(const std::string& name);

// Models and pictures are never bigger than this: a larger one is refused
// before a byte is read, so a name cannot make the game read without end.
constexpr int64_t kMostAssetBytes = 16 << 20;

// Reading opens regular files only: a model named "\dev\zero" or a FIFO
// would never end. Opening never waits on a FIFO. On failure, problem (when
// given) says why: "missing or unreadable" or "not a regular file".
// With mostBytes above 0 a larger file is refused: "larger than N MB".
FILE* openGameFileForReading(const std::string& gamePath, std::string* problem = nullptr, int64_t mostBytes = 0);
FILE* openRegularFile(const std::string& fsPath, std::string* problem = nullptr, int64_t mostBytes = 0);
// The same test without opening: "" when the file can be read.
std::string gameFileProblem(const std::string& gamePath, int64_t mostBytes = 0);
// Nothing at all at the path (a broken link or a file in the way of a folder
// is something): a file the game makes itself is then simply not made yet,
// where anything else that will not open must be left as it is.
bool gameFileAbsent(const std::string& gamePath);
// Makes a folder the game writes into; true when it is there afterwards.
bool makeGameFolder(const std::string& gamePath);

// The regular files of a folder whose names start with prefix and end with
// suffix, as game paths, oldest (by their last change) first.
std::vector<std::string> gameFilesOldestFirst(const std::string& folder, const std::string& prefix,
                                              const std::string& suffix);
bool removeGameFile(const std::string& gamePath);

// Replaces the file atomically: written beside it, then renamed over it.
bool writeGameFileAtomically(const std::string& gamePath, const std::string& contents);

// Moves a file the game cannot use out of the way, never over another: to
// "<path>.bad", or "<path>.bad2" and up when that is taken. Returns the game
// path it now has, or "" when it could not be moved.
std::string setGameFileAside(const std::string& gamePath);
