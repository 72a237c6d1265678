// What every harness shares: a scratch folder of its own as the working
// directory, and quick file writes into it.
#pragma once
#include <cstdlib>
#include <string>

// Each harness defines this; it runs once, inside the scratch folder, before
// the first input.
void fuzzSetUp();

// Writes a file relative to the scratch folder (forward slashes). Plain
// writes: the game's atomic replace would fsync on every input.
void writeScratchFile(const std::string& path, const std::string& bytes);

// A property every input must keep: a broken one stops the run with a crash
// the fuzzer saves.
inline void check(bool ok) {
    if (!ok) std::abort();
}
