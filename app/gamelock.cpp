/*
 * Claims the working directory with a lock that never waits, and words the lines for a busy or
 * read-only folder. The open descriptor carries the lock, so it is kept in heldFolder once the
 * claim succeeds.
 */
#include "app/gamelock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
int heldFolder = -1;  // never closed: the lock ends with the process

std::string folderNamed() {
    char path[4096];
    // Without a readable path, the messages simply leave the folder out.
    return getcwd(path, sizeof path) ? std::string(" (") + path + ")" : "";
}
}  // namespace

GameFolderLock lockGameFolder() {
    if (heldFolder >= 0) return GameFolderLock::Held;
    const int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return GameFolderLock::Unavailable;
    if (flock(folder, LOCK_EX | LOCK_NB) != 0) {
        // Read before close, which may change errno.
        const bool busy = errno == EWOULDBLOCK;
        close(folder);
        return busy ? GameFolderLock::Busy : GameFolderLock::Unavailable;
    }
    heldFolder = folder;
    return GameFolderLock::Held;
}

std::string gameFolderBusyLine() {
    return "The game is already running in this folder" + folderNamed() + "; close it before starting another.";
}

bool gameFolderWritable() { return access(".", W_OK) == 0; }

std::string gameFolderReadOnlyLine() {
    return "This game folder" + folderNamed() + " cannot be written: nothing is saved in this run.";
}
