/*
 * Turns backslash game paths into file-system paths and does checked file work on them. The name
 * checks are pure string tests that never touch the disk, and the open functions do not call them,
 * so a caller holding a name from a data file must check it first. Opening goes through one
 * function that vets the descriptor it has just opened. Replacing a file and setting one aside
 * both work through a second name in the same folder, so a failed write, rename or link leaves the
 * original in place.
 */
#include "app/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace {

// Names that open a device on some systems, whatever follows the dot.
bool deviceName(const std::string& part) {
    // Only the text before the first dot counts, so "nul.tar.gz" gives "NUL"; without a dot, find
    // returns npos and substr takes the whole part.
    std::string stem = part.substr(0, part.find('.'));
    for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" || stem == "CONOUT$")
        return true;
    // Exactly four characters ending in a digit: "com1.obj" matches, "com10" does not.
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '0' &&
           stem[3] <= '9';
}

}  // namespace

std::string dataNameProblem(const std::string& name) {
    if (name.empty()) return "";
    // The general check is needed as well as the prefix test below, which "data\..\x" would pass.
    const std::string problem = relativeNameProblem(name);
    if (!problem.empty()) return problem;
    return name.compare(0, 5, "data\\") == 0 ? "" : "is not in the game's data folder";
}

std::string relativeNameProblem(const std::string& name) {
    for (char c : name)
        if (static_cast<unsigned char>(c) < 32 || c == 127) return "holds a control character";
    if (name.find('/') != std::string::npos) return "holds a forward slash (game paths use backslashes)";
    if (name.find(':') != std::string::npos) return "names a drive or a device";
    if (!name.empty() && name[0] == '\\') return "starts at the root";
    size_t start = 0;
    // Walks the parts between backslashes: "a\..\b" gives "a" at 0, then ".." at 2, and is
    // refused. Whole parts are compared, so "a..b" passes. An empty part is harmless, and end + 1
    // after the last part ends the loop.
    while (start <= name.size()) {
        size_t end = name.find('\\', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part == "..") return "climbs out with \"..\"";
        if (deviceName(part)) return "names a device";
        start = end + 1;
    }
    return "";
}

std::string toFsPath(const std::string& gamePath) {
    std::string path = gamePath;
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

FILE* openRegularFile(const std::string& fsPath, std::string* problem, int64_t mostBytes) {
    // O_NONBLOCK lets the open return at once on a FIFO without a writer, O_NOCTTY keeps a
    // terminal from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of
    // programs started by exec.
    const int fd = open(fsPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (problem) *problem = "missing or unreadable";
        return nullptr;
    }
    struct stat info;
    // Asking the descriptor rather than the path means the file tested is the file read, even if
    // the name changes hands in between.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        if (problem) *problem = "not a regular file";
        return nullptr;
    }
    // A file of exactly mostBytes passes, and 0 means no limit. The shift turns bytes into MB for
    // the message: 16 << 20 reads as 16.
    if (mostBytes > 0 && info.st_size > mostBytes) {
        close(fd);
        if (problem) *problem = "larger than " + std::to_string(mostBytes >> 20) + " MB";
        return nullptr;
    }
    // Back to ordinary reads now that it is known to be a plain file.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Once this succeeds the stream owns the descriptor and fclose closes it; on failure it must
    // still be closed by hand.
    FILE* file = fdopen(fd, "rb");
    if (!file) {
        close(fd);
        if (problem) *problem = "missing or unreadable";
    }
    return file;
}

FILE* openGameFileForReading(const std::string& gamePath, std::string* problem, int64_t mostBytes) {
    return openRegularFile(toFsPath(gamePath), problem, mostBytes);
}

std::string gameFileProblem(const std::string& gamePath, int64_t mostBytes) {
    std::string problem;
    FILE* file = openGameFileForReading(gamePath, &problem, mostBytes);
    if (file) std::fclose(file);
    return problem;
}

bool gameFileAbsent(const std::string& gamePath) {
    struct stat info;
    // lstat does not follow links, so a broken link counts as present. Errors other than ENOENT,
    // such as a parent that may not be searched, give false too.
    return lstat(toFsPath(gamePath).c_str(), &info) != 0 && errno == ENOENT;
}

bool makeGameFolder(const std::string& gamePath) {
    const std::string path = toFsPath(gamePath);
    if (mkdir(path.c_str(), 0755) == 0) return true;
    struct stat info;
    // errno is read before stat can overwrite it. stat follows links, so a link to a folder will
    // do; a missing parent gives ENOENT and so false.
    return errno == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<std::string> gameFilesOldestFirst(const std::string& folder, const std::string& prefix,
                                              const std::string& suffix) {
    std::vector<std::pair<std::pair<int64_t, std::string>, std::string>> found;
    DIR* dir = opendir(toFsPath(folder).c_str());
    if (!dir) return {};
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // The length test stops prefix and suffix from sharing characters ("ab" and "bc" do not
        // match "abc") and keeps the subtraction below from wrapping.
        if (name.size() < prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string gamePath = folder + "\\" + name;
        struct stat info;
        if (lstat(toFsPath(gamePath).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        // One number in nanoseconds, so files changed within the same second still sort by age.
        const int64_t when = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        found.push_back({{when, name}, gamePath});  // the name breaks a tie, so the order is one
    }
    closedir(dir);
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

bool removeGameFile(const std::string& gamePath) { return std::remove(toFsPath(gamePath).c_str()) == 0; }

bool writeGameFileAtomically(const std::string& gamePath, const std::string& contents) {
    const std::string target = toFsPath(gamePath);
    const std::string temp = target + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(contents.data(), 1, contents.size(), f) == contents.size();
    // With ok on the right, each call runs even after an earlier failure, so the stream is always
    // closed. The flush must precede fsync, which only sees what has left the stream's buffer.
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    // The rename comes last, when the new contents are complete and synced; until then the target
    // keeps its old contents.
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
            // The name was taken after the lstat above, so the next number is tried; other errors
            // end the search.
            if (errno == EEXIST) continue;
            return "";
        }
        // The file already has its new name, so it is never without one.
        unlink(toFsPath(gamePath).c_str());
        return aside;
    }
    return "";
}
