// The game's desktop icon, drawn at any of the usual square sizes.
#pragma once
#include "tools/png_writer.h"

// The icon sizes a desktop looks for (hicolor NxN folders).
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

Image gameIcon(int size);
