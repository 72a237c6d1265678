/*
 * Draws both fonts with OpenGL at the current matrix and in the current colour. Block text is
 * built from quads on each call, straight from the cells in blockFont. Texture text needs
 * loadTextureFont first, with a GL context current: it makes one texture and one display list per
 * character and stores the advances, which drawFontText then uses to place the glyphs. The matrix
 * is restored after each text, so callers position every string themselves.
 */
#include <GL/gl.h>

#include <cctype>

#include "app/console.h"
#include "app/display.h"
#include "app/numfmt.h"
#include "app/paths.h"
#include "app/platform.h"
#include "model/font.h"

void drawBlockText(const std::string& text, float size, float xScale, float yScale) {
    // Both scales follow the window width, so text keeps its shape.
    const float sx = static_cast<float>(static_cast<double>(xScale) * displayState.width / 800.0);
    const float sy = static_cast<float>(static_cast<double>(yScale) * displayState.width / 800.0);
    glPushMatrix();
    for (char raw : text) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
        const int index = blockGlyphIndex(c);
        // A character without a glyph (or a short font file) leaves a blank.
        if (index >= 0 && static_cast<size_t>(index) < blockFont.glyphs.size()) {
            const std::array<uint8_t, 25>& glyph = blockFont.glyphs[static_cast<size_t>(index)];
            glBegin(GL_QUADS);
            for (int r = 0; r < 5; ++r)
                for (int j = 0; j < 5; ++j) {
                    // Set cells become squares of side size on a grid of step 1, so size 1 makes
                    // neighbours touch and a smaller one leaves gaps.
                    if (!glyph[static_cast<size_t>(r) * 5 + j]) continue;
                    glVertex3f(j * sx, r * sy, 0);
                    glVertex3f(j * sx, (r + size) * sy, 0);
                    glVertex3f((j + size) * sx, (r + size) * sy, 0);
                    glVertex3f((j + size) * sx, r * sy, 0);
                }
            glEnd();
        }
        // Five columns and one empty one: at xScale 2 in a window 800 wide, each character takes
        // 12 pixels. drawHeader sizes its panel by that figure.
        glTranslatef(6 * sx, 0, 0);
    }
    glPopMatrix();
}

void loadTextureFont(const std::string& name) {
    const std::string folder = "data/fontimg/" + name + "/";
    textureFont.glyphWidth = 16;
    textureFont.glyphHeight = 16;
    glGenTextures(kFontGlyphs, textureFont.textures);
    std::vector<int> missing;
    for (int n = kFontFirstCode; n <= kFontLastCode; ++n) {
        const int slot = n - kFontFirstCode;
        const std::string path = folder + std::to_string(n) + ".png";
        DecodedImage image;
        const bool decoded = platformDecodeImage(toFsPath(path), 4, image) && image.width > 0 && image.height > 0;
        glBindTexture(GL_TEXTURE_2D, textureFont.textures[slot]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        // The list is made before the image is known to be good, so drawFontText can call the list
        // of any character in range.
        textureFont.lists[slot] = glGenLists(1);
        if (!decoded) {
            // Blank glyph: an empty list with the space's width.
            missing.push_back(n);
            textureFont.advance[slot] = kSpaceAdvance;
            glNewList(textureFont.lists[slot], GL_COMPILE);
            glEndList();
            continue;
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.pixels.data());
        const GlyphExtent e = measureGlyphInk(image.pixels.data(), image.width, image.height, image.pitch, n);
        textureFont.advance[slot] = e.advance;
        // Column 0 maps to 0 and column 15 to 1. Ink bounds 4 to 9 give about 0.27 to 0.6, drawn 6
        // units wide.
        const float u0 = static_cast<float>(e.left / 15.0), u1 = static_cast<float>(e.right / 15.0);
        const float w = static_cast<float>(e.advance);
        // The list holds only the quad. Binding the texture and moving to the next character are
        // left to drawFontText, so a change of spacing needs no new lists.
        glNewList(textureFont.lists[slot], GL_COMPILE);
        glBegin(GL_QUADS);
        glTexCoord2f(u0, 0.02f);
        glVertex2f(0, 0);
        glTexCoord2f(u0, 0.95f);
        glVertex2f(0, 16);
        glTexCoord2f(u1, 0.95f);
        glVertex2f(w, 16);
        glTexCoord2f(u1, 0.02f);
        glVertex2f(w, 0);
        glEnd();
        glEndList();
    }
    // One line per missing image, or one for the whole folder when none is there.
    if (static_cast<int>(missing.size()) == kFontGlyphs) {
        reportProblem(folder, "no glyph images; this font draws blank");
    } else {
        for (int n : missing) {
            const std::string path = folder + std::to_string(n) + ".png";
            // No problem with the file itself means it was the decoding that failed.
            const std::string problem = gameFileProblem(path);
            reportProblem(path, "glyph image " + (problem.empty() ? std::string("cannot be decoded") : problem) +
                                    "; drawn blank");
        }
    }
}

int drawFontText(int x, int y, const std::string& text) {
    if (text.empty()) return 0;
    glPushMatrix();
    glEnable(GL_TEXTURE_2D);
    glTranslatef(static_cast<float>(x), static_cast<float>(y), 0);
    // The scale comes after the translation, so x and y stay in the caller's units and only the
    // glyphs shrink. drawText in the options screen divides by these same scales to cancel them;
    // the two must change together.
    glScalef(textureFont.scaleX, textureFont.scaleY, 0);
    int total = 0;
    for (unsigned char c : text) {
        const int a = textureFont.spacing + fontAdvance(c);
        // A character outside the range draws nothing but still moves on by the space's advance,
        // in step with what fontAdvance reports to measuring code.
        if (c >= kFontFirstCode && c <= kFontLastCode) {
            glBindTexture(GL_TEXTURE_2D, textureFont.textures[c - kFontFirstCode]);
            glCallList(textureFont.lists[c - kFontFirstCode]);
        }
        glTranslatef(static_cast<float>(a), 0, 0);
        total += a;
    }
    // The gap after the last character is not part of the width: advances 6 and 8 with spacing 2
    // add up to 18, less 2 is 16, and a scale of 0.75 returns 12.
    total -= textureFont.spacing;
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
    return roundEven(static_cast<double>(total) * textureFont.scaleX);
}

int drawFontTextAtCell(int column, int row, const std::string& text) {
    // Cells shrink with the font: at scale 0.75 a 16-unit cell is 12 wide, so column 10 starts at
    // 120.
    const int x = roundEven(static_cast<double>(textureFont.glyphWidth) * column * textureFont.scaleX);
    const int y = roundEven(static_cast<double>(textureFont.glyphHeight) * row * textureFont.scaleY);
    return drawFontText(x, y, text);
}
