// Every PNG image the game opens, except the texture-font glyphs.
#pragma once
#include <string>
#include <vector>

#include "tools/png_writer.h"

struct NamedImage {
    std::string path;  // below the game directory, forward slashes
    Image image;
};

std::vector<NamedImage> buildImages();
