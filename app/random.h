#pragma once
#include <cstdint>

void seedRandom(uint32_t seed);
double randomUnit();  // uniform in [0, 1)
