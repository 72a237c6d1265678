// One copy of the game per game folder: two copies writing the same
// player.dat, configVars.dat or records.dat would silently undo each other.
#pragma once
#include <string>

enum class GameFolderLock {
    Held,        // this process has the folder to itself until it ends
    Busy,        // another copy holds it
    Unavailable, // the folder cannot be locked (no such support): go on without
};

// An advisory lock (flock) on the working directory itself, so a read-only
// folder locks too. Held until the process ends; asking again returns Held.
GameFolderLock lockGameFolder();
// The one line the second copy prints.
std::string gameFolderBusyLine();

// False when nothing can be saved in the working directory (a read-only
// folder): the game then runs, and says once that nothing is kept.
bool gameFolderWritable();
std::string gameFolderReadOnlyLine();
