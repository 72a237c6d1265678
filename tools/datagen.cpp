// Writes the game's own data set into a game directory: configVars.dat and data/.
// Deterministic: the same files on every run.
#include <cstdio>
#include <string>

#include "app/config.h"
#include "app/paths.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: skarn-datagen <game directory>\n");
        return 2;
    }
    const std::string dir = argv[1];
    if (!writeGameFileAtomically(dir + "/configVars.dat", configFileText(defaultConfig()))) {
        std::fprintf(stderr, "skarn-datagen: cannot write %s/configVars.dat\n", dir.c_str());
        return 1;
    }
    return 0;
}
