/*
 * Converts game paths to file-system paths and opens, tests, creates, replaces and moves aside
 * files on top of that. Failures come back as return values, with a short reason from the opening
 * functions. Opening a game file and testing whether it can be read both go through
 * openRegularFile, so they apply the same checks.
 */
#include "app/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

std::string toFsPath(const std::string& gamePath) {
    std::string path = gamePath;
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

FILE* openRegularFile(const std::string& fsPath, std::string* problem) {
    const int fd = open(fsPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (problem) *problem = "missing or unreadable";
        return nullptr;
    }
    struct stat info;
    // Checking the open descriptor rather than the path means the file tested is the one that gets
    // read.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        if (problem) *problem = "not a regular file";
        return nullptr;
    }
    // Back to ordinary reads now that it is known to be a plain file.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the stream owns the descriptor and fclose closes both; on failure it is still
    // ours to close.
    FILE* file = fdopen(fd, "rb");
    if (!file) {
        close(fd);
        if (problem) *problem = "missing or unreadable";
    }
    return file;
}

FILE* openGameFileForReading(const std::string& gamePath, std::string* problem) {
    return openRegularFile(toFsPath(gamePath), problem);
}

std::string gameFileProblem(const std::string& gamePath) {
    std::string problem;
    FILE* file = openGameFileForReading(gamePath, &problem);
    if (file) std::fclose(file);
    return problem;
}

bool gameFileAbsent(const std::string& gamePath) {
    struct stat info;
    return lstat(toFsPath(gamePath).c_str(), &info) != 0 && errno == ENOENT;
}

bool makeGameFolder(const std::string& gamePath) {
    const std::string path = toFsPath(gamePath);
    if (mkdir(path.c_str(), 0755) == 0) return true;
    struct stat info;
    // errno is tested first because stat may overwrite it.
    return errno == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool writeGameFileAtomically(const std::string& gamePath, const std::string& contents) {
    const std::string target = toFsPath(gamePath);
    const std::string temp = target + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(contents.data(), 1, contents.size(), f) == contents.size();
    // Each call stands left of && so that it runs even after an earlier failure; fclose must, to
    // release the stream.
    ok = std::fflush(f) == 0 && ok;
    // The data is forced out to disk before the rename puts it under the real name.
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

std::string setGameFileAside(const std::string& gamePath) {
    for (int n = 1; n <= 99; ++n) {
        const std::string aside = gamePath + ".bad" + (n == 1 ? "" : std::to_string(n));
        const std::string fsAside = toFsPath(aside);
        struct stat info;
        if (lstat(fsAside.c_str(), &info) == 0) continue;  // an older one is kept
        // A hard link fails where the name exists, so nothing is ever replaced.
        if (link(toFsPath(gamePath).c_str(), fsAside.c_str()) != 0) {
            // The name appeared between the lstat and the link, so the next number is tried.
            if (errno == EEXIST) continue;
            return "";
        }
        unlink(toFsPath(gamePath).c_str());
        return aside;
    }
    return "";
}
