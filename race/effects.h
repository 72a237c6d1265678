// Sky dome, engine flames and the flame glow.
#pragma once
#include <cstdint>

struct RaceView;

// List name reserved at start-up for the dome; compiled by buildDomeList.
extern uint32_t domeList;
// The flame sprite, loaded at start-up.
extern uint32_t metaBallTexture;

struct DomeColour {
    float r, g, b;
};
// Sky colour at a polar angle (from straight up) and an azimuth, in degrees.
DomeColour domeColour(float polar, float azimuth);

// GL layer (render_stub.cpp stands in for buildDomeList in windowless builds).
void buildDomeList();

// A square textured sprite facing +z in the current frame: its centre, half
// its side and its colour.
struct Sprite {
    float x, y, z, half;
    float r, g, b, a;
};
// Sprites in one draw (client vertex arrays, a draw for each 256): corners
// (-h, -h), (-h, h), (h, h), (h, -h) with texture corners (0, 0), (0, 1),
// (1, 1), (1, 0). The caller binds the texture and sets the blend; the colour
// after it is undefined.
void drawSprites(const Sprite* sprites, int count);

// The most sprites past the first in one trail: more than the hottest engine
// reaches (power 2.5: 120) or the flame bench burns at (3: 144), so only a
// power no ship can have is cut short.
constexpr int kMaxTrailSprites = 160;
// Each trail sprite drawn on its own (the specified form), or a whole trail in
// one draw of the same sprites (drawSprites).
enum class SpriteDraws { OnePerSprite, OnePerTrail };
void drawEngineFlames(const RaceView& view, SpriteDraws draws);
// The flames in the ship's model frame, shared with the flame bench: the nozzle
// offset, lighting, culling and depth writes off, trails and blades, state back.
enum class FlameVariant { Race, Bench };
void drawFlamesAtNozzles(FlameVariant variant, double enginePower, SpriteDraws draws = SpriteDraws::OnePerSprite);
void captureGlow(const RaceView& view);
void compositeGlow();

// The fast glow of option 9: the same 15 layers summed at 128 x 128 during
// the capture, then stretched over the picture with one quad.
void captureGlowSummed(const RaceView& view);
void compositeGlowSummed();
// Tests set this to draw every glow layer whole (the composite's over the
// picture, the fast glow's over the capture's corner) instead of only where
// the capture's lit texels can reach; the picture is the same.
extern bool unboundedGlowLayers;

// A frame rate in option 19 asks for speed over the picture as specified: the
// watched ship's trails a trail at a time, a level or two apart on a few pixels.
bool batchedFlames();
// With that, or the fast glow (option 9), the glow's lit box comes from the
// nozzles, not from reading the capture back: the same picture, no waiting.
bool glowBoxFromNozzles();
