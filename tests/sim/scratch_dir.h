// A fresh temporary working directory for one test; the old one comes back after.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

class ScratchDir {
public:
    ScratchDir() {
        char pattern[] = "/tmp/skarn-test-XXXXXX";
        path_ = mkdtemp(pattern);
        char cwd[4096];
        old_ = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
        if (chdir(path_.c_str()) != 0) std::abort();
    }
    ~ScratchDir() {
        if (chdir(old_.c_str()) != 0) std::abort();
        std::string command = "rm -rf '" + path_ + "'";
        if (std::system(command.c_str()) != 0) std::perror("rm");
    }
    const std::string& path() const { return path_; }

    // Writes a file relative to the scratch directory (forward slashes).
    static void write(const std::string& name, const std::string& contents) {
        FILE* f = std::fopen(name.c_str(), "wb");
        if (!f) std::abort();
        std::fwrite(contents.data(), 1, contents.size(), f);
        std::fclose(f);
    }

private:
    std::string path_;
    std::string old_;
};
