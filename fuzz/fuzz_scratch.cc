// The harnesses run the game's loaders, which open paths relative to the
// working directory, so every harness works in a scratch folder of its own.
// Before changing into it, every path on the command line is made absolute:
// corpus folders, dictionaries and artifacts given relative to where the run
// started still mean that place. A small watcher process removes the folder
// when the harness ends, whether it returns, crashes or is killed.
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"

namespace {

std::string startFolder;

std::string absolute(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    return startFolder + "/" + path;
}

// libFuzzer flags whose value is a path (or a comma list of them).
bool isPathFlag(const std::string& name) {
    static const char* const kFlags[] = {"artifact_prefix", "exact_artifact_path", "dict",
                                         "merge_control_file", "features_dir", "mutation_graph_file",
                                         "data_flow_trace", "seed_inputs", "stop_file"};
    for (const char* flag : kFlags)
        if (name == flag) return true;
    return false;
}

std::string absoluteList(const std::string& value) {
    if (!value.empty() && value[0] == '@') return "@" + absolute(value.substr(1));
    std::string out;
    size_t start = 0;
    for (;;) {
        size_t comma = value.find(',', start);
        out += absolute(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return out;
        out += ',';
        start = comma + 1;
    }
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

// Forks the watcher: it waits until the harness's end of a pipe closes (the
// kernel closes it on any exit), then removes the folder.
void watchFolder(const std::string& folder) {
    int fds[2];
    if (pipe(fds) != 0) return;
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);  // programs the harness starts must not hold it open
    const pid_t pid = fork();
    if (pid < 0) return;
    if (pid == 0) {
        setsid();  // out of the harness's process group: a group kill must not stop the clean-up
        signal(SIGINT, SIG_IGN);
        signal(SIGTERM, SIG_IGN);
        signal(SIGHUP, SIG_IGN);
        for (int fd = 0; fd < 1024; ++fd)
            if (fd != fds[0]) close(fd);
        char byte;
        while (read(fds[0], &byte, 1) > 0) {
        }
        nftw(folder.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
        _exit(0);
    }
    close(fds[0]);
}

}  // namespace

void writeScratchFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
    if (std::fclose(f) != 0) std::abort();
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) std::abort();
    startFolder = cwd;

    static std::vector<std::string> args;
    static std::vector<char*> pointers;
    bool hasArtifactPrefix = false;
    for (int i = 0; i < *argc; ++i) {
        std::string arg = (*argv)[i];
        if (i > 0 && arg.size() > 1 && arg[0] == '-') {
            const size_t eq = arg.find('=');
            const std::string name = arg.substr(1, eq == std::string::npos ? std::string::npos : eq - 1);
            if (name == "artifact_prefix" || name == "exact_artifact_path") hasArtifactPrefix = true;
            if (eq != std::string::npos && isPathFlag(name)) arg = "-" + name + "=" + absoluteList(arg.substr(eq + 1));
        } else if (i > 0) {
            arg = absolute(arg);
        }
        args.push_back(arg);
    }
    // Crash files land where the run started, as libFuzzer would put them.
    if (!hasArtifactPrefix) args.insert(args.begin() + 1, "-artifact_prefix=" + startFolder + "/");
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(args.size());
    *argv = pointers.data();

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/skarn-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    watchFolder(pattern);
    if (chdir(pattern.c_str()) != 0) std::abort();
    fuzzSetUp();
    return 0;
}
