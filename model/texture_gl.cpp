/*
 * Decodes an image file to tightly described pixel rows and uploads them as a new GL texture,
 * whose name goes back through the reference. All three loaders share one decode step, which hands
 * over a drawable image even on failure; they differ in bytes per pixel and in whether mipmaps are
 * built. They need a current GL context and leave the new texture bound.
 */
#include <GL/gl.h>
#include <GL/glu.h>

#include "app/console.h"
#include "app/paths.h"
#include "app/platform.h"
#include "model/texture.h"

namespace {

// A 2x2 grey and white check stands in for an image that cannot be decoded,
// so a bad file shows up on screen without breaking anything.
DecodedImage placeholder(int bytesPerPixel) {
    DecodedImage image;
    image.width = 2;
    image.height = 2;
    image.bytesPerPixel = bytesPerPixel;
    // Rows are padded to a multiple of 4, GL's default unpack alignment: 3 bytes per pixel gives
    // 6, padded to 8; 4 gives 8 as it is.
    image.pitch = (2 * bytesPerPixel + 3) & ~3;
    image.pixels.assign(static_cast<size_t>(image.pitch) * 2, 255);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            if ((x + y) % 2) continue;
            unsigned char* p = &image.pixels[static_cast<size_t>(y * image.pitch + x * bytesPerPixel)];
            // Only the first three bytes change, so a fourth, alpha, stays 255 and the check is
            // opaque.
            p[0] = p[1] = p[2] = 128;
        }
    return image;
}

DecodedImage decode(const std::string& path, int bytesPerPixel) {
    DecodedImage image;
    if (platformDecodeImage(toFsPath(path), bytesPerPixel, image) && image.width > 0 && image.height > 0)
        return image;
    // The file is examined only after decoding failed, to give the report a more exact reason; an
    // empty answer falls back to the general wording.
    const std::string problem = gameFileProblem(path, kMostAssetBytes);
    reportProblem(path, "image " + (problem.empty() ? std::string("cannot be decoded") : problem) +
                            "; a grey check is shown instead");
    return placeholder(bytesPerPixel);
}

void uploadLevel0(const std::string& path, uint32_t& name, int bytesPerPixel, GLenum format) {
    DecodedImage image = decode(path, bytesPerPixel);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GL's default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete and not sample.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), image.width, image.height, 0, format,
                 GL_UNSIGNED_BYTE, image.pixels.data());
    name = texture;
}

}  // namespace

void loadTextureRgb(const std::string& path, uint32_t& name) { uploadLevel0(path, name, 3, GL_RGB); }

void loadTextureRgba(const std::string& path, uint32_t& name) { uploadLevel0(path, name, 4, GL_RGBA); }

void loadMaterialTexture(const std::string& path, uint32_t& name) {
    DecodedImage image = decode(path, 3);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    // Fills every level the mipmap filter above needs, rescaling sizes that are not powers of two.
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB, image.width, image.height, GL_RGB, GL_UNSIGNED_BYTE,
                      image.pixels.data());
    name = texture;
}
