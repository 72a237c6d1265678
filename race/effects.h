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
// Each trail sprite drawn on its own (the specified form), or a whole trail in
// one draw with the same sprites, which may land a rounding step apart.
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
