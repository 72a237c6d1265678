// Any bytes as configVars.dat and as a text file read item by item: the reader
// must stay inside its buffers, cut items at their limits and always reach the end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "app/config.h"
#include "app/paths.h"
#include "app/textio.h"

namespace {
void prepareOnce() {
    static bool done = false;
    if (done) return;
    char pattern[] = "/tmp/skarn-fuzz-text-XXXXXX";
    if (!mkdtemp(pattern) || chdir(pattern) != 0) std::abort();
    done = true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepareOnce();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!writeGameFileAtomically("configVars.dat", bytes)) return 0;
    readConfig();

    TextReader text("configVars.dat");
    size_t items = 0;
    while (!text.atEnd()) {
        if (text.readText().size() > 4096) std::abort();
        if (++items > size + 1) std::abort();  // every item consumes at least one byte
    }
    TextReader numbers("configVars.dat");
    items = 0;
    while (!numbers.atEnd()) {
        numbers.readDouble();
        if (++items > size + 1) std::abort();
    }
    return 0;
}
