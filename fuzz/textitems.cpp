// Any bytes as a text file read item by item, in text mode, in number mode
// and in a mix of both: the reader must stay inside its buffers, keep items
// within their limits and always reach the end. Each input is also read a
// second time (in the mixed order) behind filler lines that put the reader's 64 KiB refill in the
// middle of it, so small inputs cross the buffer edge too.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/textio.h"
#include "fuzz/fuzz_scratch.h"

namespace {

constexpr size_t kBuffer = 1 << 16;

// Every item read consumes at least one byte, so a file of n bytes gives at
// most n + 1 items before the reader says it is at the end.
void readAllText(size_t size) {
    TextReader text("items.txt");
    size_t items = 0;
    while (!text.atEnd()) {
        check(text.readText().size() <= 4096);
        check(++items <= size + 1);
    }
    check(text.readText().empty());  // past the end an item is empty
}

void readAllNumbers(size_t size) {
    TextReader numbers("items.txt");
    size_t items = 0;
    while (!numbers.atEnd()) {
        switch (items % 4) {
            case 0: numbers.readInt(); break;
            case 1: numbers.readByte(); break;
            case 2: numbers.readSingle(); break;
            default: check(!std::isnan(numbers.readDouble())); break;
        }
        check(++items <= size + 1);
    }
    check(numbers.readInt() == 0 && numbers.readDouble() == 0.0);
}

// The modes in the order the input's own bytes pick.
void readMixed(const uint8_t* data, size_t size, size_t fileSize) {
    TextReader mixed("items.txt");
    size_t items = 0;
    while (!mixed.atEnd()) {
        const uint8_t pick = size ? data[items % size] : 0;
        if (pick & 1) {
            check(mixed.readText().size() <= 4096);
        } else {
            mixed.readSingle();
        }
        check(++items <= fileSize + 1);
    }
}

void readFile(const uint8_t* data, size_t size, const std::string& bytes, bool everyMode) {
    writeScratchFile("items.txt", bytes);
    if (everyMode) {
        readAllText(bytes.size());
        readAllNumbers(bytes.size());
    }
    readMixed(data, size, bytes.size());
}

}  // namespace

void fuzzSetUp() {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    readFile(data, size, bytes, true);
    if (size < kBuffer) {
        // Filler of whole "0" lines, so the input still starts at a line start.
        const size_t before = kBuffer - size / 2;
        std::string padded;
        padded.reserve(before + 1 + size);
        while (padded.size() + 2 <= before) padded += "0\n";
        if (padded.size() < before) padded += "\n";
        padded += bytes;
        readFile(data, size, padded, false);  // the mix alone: the filler is slow to read thrice
    }
    return 0;
}
