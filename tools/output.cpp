/*
 * Writes generated files, creating their directories on the way, and formats numbers for the text
 * formats.
 */
#include "tools/output.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

#include "app/paths.h"

bool makeDirectories(const std::string& directory) {
    for (size_t i = 1; i <= directory.size(); ++i) {
        // Cuts the path at each slash, so "a/b/" makes "a", then "a/b". Starting at 1 skips the
        // root slash of an absolute path.
        if (i < directory.size() && directory[i] != '/') continue;
        const std::string part = directory.substr(0, i);
        // A directory that already exists counts as success, which also covers the last round with
        // its trailing slash.
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

static std::string directoryPart(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool writeOutputFile(const std::string& path, const std::string& contents) {
    const std::string dir = directoryPart(path);
    if (!dir.empty() && !makeDirectories(dir)) return false;
    if (!writeGameFileAtomically(path, contents)) {
        std::fprintf(stderr, "skarn-datagen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool writeOutputFile(const std::string& path, const std::vector<unsigned char>& contents) {
    return writeOutputFile(path, std::string(contents.begin(), contents.end()));
}

std::string numberText(double value) {
    // Tiny values of either sign become a plain 0, where -1e-7 would print as "-1e-07".
    if (std::fabs(value) < 5e-7) value = 0;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}
