// The block font and the texture font (GL layer).
#pragma once
#include <string>

void loadBlockFont();
void drawBlockText(const std::string& text, float size, float xScale, float yScale);

void loadTextureFont(const std::string& name);
int drawFontText(int x, int y, const std::string& text);
void measureFontText(const std::string& text, int& width, int& height);
int drawFontTextAtCell(int column, int row, const std::string& text);

struct TextureFontSettings {
    int glyphWidth = 16;
    int glyphHeight = 16;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    int spacing = 0;
};
extern TextureFontSettings textureFont;
