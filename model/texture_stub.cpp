// Windowless builds load no images: every texture is name 0.
#include "model/texture.h"

void loadTextureRgb(const std::string&, uint32_t& name) { name = 0; }
void loadTextureRgba(const std::string&, uint32_t& name) { name = 0; }
void loadMaterialTexture(const std::string&, uint32_t& name) { name = 0; }
