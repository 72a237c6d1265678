// PNG files as GL textures, in three upload variants (GL layer; stubbed in windowless builds).
#pragma once
#include <cstdint>
#include <string>

void loadTextureRgb(const std::string& path, uint32_t& name);
void loadTextureRgba(const std::string& path, uint32_t& name);
void loadMaterialTexture(const std::string& path, uint32_t& name);
