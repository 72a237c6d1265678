// The rivals' liveries: the one ship model in other paint. Each livery is a
// texture and a material library beside the ship's own (livery1.png and
// livery1.mtl to livery7), which the race swaps in when it builds the lists.
#pragma once
#include <string>

#include "tools/obj_writer.h"

constexpr int kRivalLiveryCount = 7;

struct Livery {
    double body[3];    // the hull's colour
    double accent[3];  // spine, wing tips and the trim (nose, fins)
    const char* number;
};
extern const Livery kRivalLiveries[kRivalLiveryCount];

// "livery1" to "livery7".
std::string liveryName(int n);
// The ship's materials with the hull painted by livery n's texture and the
// trim in its accent: the same names in the same order as the ship's own.
Mesh liveryMaterials(const Mesh& ship, int n);
