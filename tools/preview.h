// A small software renderer for looking at the generated models without a
// window: flat shading, back faces culled (so wrongly wound faces show as holes),
// depth buffered. For the generator's --preview option.
#pragma once
#include <functional>
#include <vector>

#include "tools/obj_writer.h"
#include "tools/png_writer.h"

struct PreviewPart {
    const Mesh* mesh;
    std::function<V3(V3)> place;  // model space to scene space
};

Image renderPreview(const std::vector<PreviewPart>& parts, V3 eye, V3 target, int width, int height, double fovDegrees);

// Writes preview images of every model into a directory (file-system path ending in '/').
bool writePreviews(const std::string& directory);
