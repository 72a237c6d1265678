// Game paths are stored with backslashes ("data\tracks\0.trk"); this is the
// one place they become file-system paths.
#pragma once
#include <cstdio>
#include <string>

std::string toFsPath(const std::string& gamePath);

// Reading opens regular files only: a model named "\dev\zero" or a FIFO
// would never end. Opening never waits on a FIFO. On failure, problem (when
// given) says why: "missing or unreadable" or "not a regular file".
FILE* openGameFileForReading(const std::string& gamePath, std::string* problem = nullptr);
FILE* openRegularFile(const std::string& fsPath, std::string* problem = nullptr);
// The same test without opening: "" when the file can be read.
std::string gameFileProblem(const std::string& gamePath);
// Nothing at all at the path (a broken link or a file in the way of a folder
// is something): a file the game makes itself is then simply not made yet,
// where anything else that will not open must be left as it is.
bool gameFileAbsent(const std::string& gamePath);
// Makes a folder the game writes into; true when it is there afterwards.
bool makeGameFolder(const std::string& gamePath);

// Replaces the file atomically: written beside it, then renamed over it.
bool writeGameFileAtomically(const std::string& gamePath, const std::string& contents);

// Moves a file the game cannot use out of the way, never over another: to
// "<path>.bad", or "<path>.bad2" and up when that is taken. Returns the game
// path it now has, or "" when it could not be moved.
std::string setGameFileAside(const std::string& gamePath);
