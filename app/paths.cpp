#include "app/paths.h"

#include <cstdio>
#include <unistd.h>

std::string toFsPath(const std::string& gamePath) {
    std::string path = gamePath;
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

FILE* openGameFile(const std::string& gamePath, const char* mode) {
    return std::fopen(toFsPath(gamePath).c_str(), mode);
}

bool writeGameFileAtomically(const std::string& gamePath, const std::string& contents) {
    const std::string target = toFsPath(gamePath);
    const std::string temp = target + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(contents.data(), 1, contents.size(), f) == contents.size();
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}
