#include "app/random.h"

#include <random>

namespace {
std::mt19937 generator(1);
}

void seedRandom(uint32_t seed) { generator.seed(seed); }

// 32 random bits scaled, so the result is never 1.
double randomUnit() { return generator() / 4294967296.0; }
