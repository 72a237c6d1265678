#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "app/display.h"
#include "app/numfmt.h"
#include "app/random.h"
#include "race/effects.h"
#include "race/render.h"
#include "ship/ship.h"
#include "maths/vecmath.h"
#include "track/track.h"

namespace {

struct DomeLayer {
    float radius;
    float inset;
    float colourOffset;
};

void domeCorner(const DomeLayer& layer, float brightness, double theta, double phi, double colourPhi) {
    const DomeColour c = domeColour(static_cast<float>(theta), static_cast<float>(colourPhi + layer.colourOffset));
    glColor3f(brightness * c.r, brightness * c.g, brightness * c.b);
    const Vec3f p = sphericalPoint(layer.radius, 0.5f * layer.radius, static_cast<float>(theta), static_cast<float>(phi));
    glVertex3f(p.x, p.y, p.z);
}

void domeCorner(const DomeLayer& layer, float brightness, double theta, double phi) {
    domeCorner(layer, brightness, theta, phi, phi);
}

struct P3 {
    double x, y, z;
};
P3 operator+(P3 a, P3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
P3 operator-(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P3 operator*(double k, P3 a) { return {k * a.x, k * a.y, k * a.z}; }
double length(P3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
void vertex(P3 a) { glVertex3d(a.x, a.y, a.z); }

double cosDeg(double degrees) { return std::cos(kDegToRad * degrees); }
double sinDeg(double degrees) { return std::sin(kDegToRad * degrees); }

// One blade: five quads in one begin/end.
void drawBlade(double r, double z, P3 m) {
    const P3 a{r * cosDeg(30), r * sinDeg(30), 0};
    const P3 b{r * cosDeg(150), r * sinDeg(150), 0};
    const double g = length(a - b);
    const P3 c{b.x + g / 2 * cosDeg(60), b.y + g / 2 * sinDeg(60), z};
    const P3 d{a.x + g / 2 * cosDeg(120), a.y + g / 2 * sinDeg(120), z};
    const double p = length(c - d);
    const P3 e{c.x + 0.25 * p, c.y + 1.5 * p, -z};
    const P3 f{d.x - 0.25 * p, d.y + 1.5 * p, -z};
    const P3 fin1{3 * p * cosDeg(30), 3 * p * sinDeg(30), 1.5 * z};
    const P3 g1 = a + fin1, h1 = d + fin1;
    const P3 fin2{3 * p * cosDeg(150), 3 * p * sinDeg(150), 1.5 * z};
    const P3 g2 = b + fin2, h2 = c + fin2;
    const P3 back{0, 0, 3 * z};

    glBegin(GL_QUADS);
    glColor4d(m.x, m.y, m.z, 0.25);
    vertex(a), vertex(b), vertex(c), vertex(d);
    glColor4d(m.x, m.y, m.z, 0.1);
    vertex(c), vertex(e), vertex(f), vertex(d);
    vertex(a), vertex(g1 + 0.25 * (h1 - g1)), vertex(g1 + 0.75 * (h1 - g1)), vertex(d);
    vertex(b), vertex(g2 + 0.25 * (h2 - g2)), vertex(g2 + 0.75 * (h2 - g2)), vertex(c);
    vertex(b), vertex(c + back), vertex(d + back), vertex(a);
    glEnd();
}

}  // namespace

void buildDomeList() {
    const int step = 10;
    glNewList(domeList, GL_COMPILE);
    glTranslatef(0, 0.5f, 0);
    const DomeLayer layers[2] = {{5.5f, 0.0f, 20}, {5.0f, 0.1f, 0}};
    for (int layerIndex = 0; layerIndex < 2; ++layerIndex) {
        const DomeLayer& layer = layers[layerIndex];
        const double a = step * layer.inset;          // 10a
        const double e = step * (1.0 - layer.inset);  // 10e
        for (int pass = 0; pass < 2; ++pass) {
            glPolygonMode(GL_FRONT_AND_BACK, pass == 0 ? GL_FILL : GL_LINE);
            // Filled panels are opaque; the smoothed lines blend their edges.
            if (!plainLists) pass == 0 ? glDisable(GL_BLEND) : glEnable(GL_BLEND);
            const float b = pass == 0 ? 1.0f : 1.5f;
            if (layerIndex == 0) glBegin(GL_QUADS);
            for (int h = 0; h <= 350; h += step) {
                for (int l = 10; l <= 90; l += step) {
                    if (layerIndex == 0) {
                        domeCorner(layer, b, l + a, h + e);
                        domeCorner(layer, b, l + e, h + e);
                        domeCorner(layer, b, l + e, h + a);
                        domeCorner(layer, b, l + a, h + a);
                    } else {
                        // A panel inset by 1 degree on every side, one corner cut off.
                        glBegin(GL_POLYGON);
                        domeCorner(layer, b, l + a, h + e);
                        domeCorner(layer, b, l + e, h + e);
                        domeCorner(layer, b, l + e, h + a + 0.2 * (e - a));
                        domeCorner(layer, b, l + a + 0.8 * (e - a), h + a);
                        domeCorner(layer, b, l + a, h + a);
                        glEnd();
                    }
                }
            }
            if (layerIndex == 0) glEnd();
            // The cap closes the top; its apex takes the colour at h, not h + 5.
            glBegin(GL_TRIANGLES);
            for (int h = step; h <= 360; h += step) {
                domeCorner(layer, b, a, h + 5, h);
                domeCorner(layer, b, e, h + e);
                domeCorner(layer, b, e, h + a);
            }
            glEnd();
        }
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glTranslatef(0, -0.5f, 0);
    glEndList();
}

void drawSprites(const Sprite* sprites, int count) {
    constexpr int kBatch = 256;
    GLfloat corners[kBatch * 4 * 3], texels[kBatch * 4 * 2], colours[kBatch * 4 * 4];
    static const GLfloat kCornerX[4] = {-1, -1, 1, 1}, kCornerY[4] = {-1, 1, 1, -1};
    static const GLfloat kTexelS[4] = {0, 0, 1, 1}, kTexelT[4] = {0, 1, 1, 0};
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, corners);
    glTexCoordPointer(2, GL_FLOAT, 0, texels);
    glColorPointer(4, GL_FLOAT, 0, colours);
    for (int from = 0; from < count; from += kBatch) {
        const int batch = std::min(kBatch, count - from);
        for (int i = 0; i < batch; ++i) {
            const Sprite& p = sprites[from + i];
            for (int c = 0; c < 4; ++c) {
                const int v = i * 4 + c;
                // The corner as a sprite drawn on its own places it: the centre plus the signed half.
                corners[v * 3 + 0] = p.x + kCornerX[c] * p.half;
                corners[v * 3 + 1] = p.y + kCornerY[c] * p.half;
                corners[v * 3 + 2] = p.z;
                texels[v * 2 + 0] = kTexelS[c];
                texels[v * 2 + 1] = kTexelT[c];
                colours[v * 4 + 0] = p.r, colours[v * 4 + 1] = p.g, colours[v * 4 + 2] = p.b, colours[v * 4 + 3] = p.a;
            }
        }
        glDrawArrays(GL_QUADS, 0, batch * 4);
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

static void drawFlameTrailsAndBlades(FlameVariant variant, double enginePower, SpriteDraws draws) {
    // The bench burns at a fixed power with wider blades.
    const double bladeFactor = variant == FlameVariant::Bench ? 0.5 : 0.3;
    // Sprite trails.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, metaBallTexture);
    const double power = variant == FlameVariant::Bench ? 3.0 : enginePower;
    const double q = randomUnit();
    const double w = (40 * q + 80) * power * (-10) / 100;
    // Bounded before it becomes an int: a power no ship reaches (from a
    // hostile snapshot, say) draws no more than the hottest engine's count.
    const double count = -4 * w;
    const int n = count > 0 ? roundEven(std::min(count, static_cast<double>(kMaxTrailSprites))) : 0;
    if (n > 0) {  // a count of 0 draws no sprite at all
        const bool oneDraw = draws == SpriteDraws::OnePerTrail;
        const double d = (-4.8 * w) / n;
        Sprite trail[kMaxTrailSprites + 1];
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 2; ++j) {
                const float s = static_cast<float>(2 * j - 1);
                glPushMatrix();
                glTranslatef(3.5f * s, 1.45f, 3.0f);
                double z = 0;
                for (int k = 0; k <= n; ++k) {
                    // One draw per sprite moves the matrix; one per trail moves
                    // the corners.
                    if (oneDraw)
                        z -= d;
                    else
                        glTranslated(0, 0, -d);
                    const double f = 1.0 - static_cast<double>(k) / n;
                    const double sz = i == 0 ? (1 + power) * f : (0.5 * power + 0.5) * f;
                    const double r = i == 0 ? 0.2 : 1, g = i == 0 ? 0.4 : 1;
                    if (oneDraw) {
                        trail[k] = {0, 0, static_cast<float>(z), static_cast<float>(sz), static_cast<float>(r),
                                    static_cast<float>(g), 1.0f, static_cast<float>(f)};
                        continue;
                    }
                    glColor4d(r, g, 1, f);
                    glBegin(GL_QUADS);
                    glTexCoord2f(0, 0), glVertex3d(-sz, -sz, z);
                    glTexCoord2f(0, 1), glVertex3d(-sz, sz, z);
                    glTexCoord2f(1, 1), glVertex3d(sz, sz, z);
                    glTexCoord2f(1, 0), glVertex3d(sz, -sz, z);
                    glEnd();
                }
                if (oneDraw) drawSprites(trail, n + 1);
                glPopMatrix();
            }
        }
    }
    glDisable(GL_TEXTURE_2D);

    // Flame blades: with the default blend colour this adds the source squared.
    glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_CONSTANT_COLOR);
    const P3 white{1, 1, 1}, blue{0.2, 0.4, 1.0};
    for (int j = 0; j < 2; ++j) {
        const float s = static_cast<float>(2 * j - 1);
        glPushMatrix();
        glTranslatef(3.5f * s, 1.45f, 1.66f);
        for (int l = 0; l < 2; ++l) {
            const double q1 = randomUnit();
            const double q2 = randomUnit();
            const double r = (40 * q1 + 80) * (l + 1) / 100 * power * bladeFactor;
            const double z = (40 * q2 + 80) * power * (-10) / 100;
            const P3 m = 0.5 * (white + static_cast<double>(l) * (blue - white));
            for (int blade = 0; blade < 3; ++blade) {
                glRotatef(120, 0, 0, 1);
                drawBlade(r, z, m);
            }
        }
        glPopMatrix();
    }

}

void drawFlamesAtNozzles(FlameVariant variant, double enginePower, SpriteDraws draws) {
    glTranslatef(0, 0, -0.57f);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glScalef(0.023f, 0.023f, 0.023f);

    drawFlameTrailsAndBlades(variant, enginePower, draws);

    glEnable(GL_LIGHTING);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void drawEngineFlames(const RaceView& view, SpriteDraws draws) {
    for (int i = 0; i < view.shipCount; ++i) {
        if (!flamesDrawn(view, i)) continue;
        pushRaceView(view.camera, LightPlacement::CameraRelative);
        applyShipTransform(shipPose(view.ships[i]), view.camera.heading);
        // A rival's trails in one draw each: the same sprites, at a fraction of the calls.
        drawFlamesAtNozzles(FlameVariant::Race, view.ships[i].enginePower, i == view.viewed ? draws : SpriteDraws::OnePerTrail);
        glPopMatrix();
    }
}

void drawEngineFlames(const RaceView& view) {
    // A trail a sprite at a time moves the matrix, and lands a level or two apart
    // on a few pixels from a trail drawn at once: that waits for a frame rate.
    drawEngineFlames(view, batchedFlames() ? SpriteDraws::OnePerTrail : SpriteDraws::OnePerSprite);
}

bool unboundedGlowLayers = false;

namespace {
// The flames drew only into the capture's corner and wrote no depth, so
// clearing that corner's colour leaves the same buffers as a clear of the window.
void clearGlowCorner() {
    const GLboolean scissorWas = glIsEnabled(GL_SCISSOR_TEST);
    glScissor(0, 0, 128, 128);
    glEnable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!scissorWas) glDisable(GL_SCISSOR_TEST);
}

// Texels that are not black, as a box (x0, y0) to (x1, y1) inclusive; x1 < x0
// when there are none.
struct TexelBox {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
};
constexpr TexelBox kWholeCorner{0, 0, 127, 127};

// The lit corner pixels inside `area`, read back from the frame.
TexelBox litTexels(TexelBox area) {
    static unsigned char pixels[128 * 128 * 3];
    const int w = area.x1 - area.x0 + 1, h = area.y1 - area.y0 + 1;
    TexelBox box{128, 128, -1, -1};
    if (w <= 0 || h <= 0) return box;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(area.x0, area.y0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = pixels + (y * w + x) * 3;
            if ((p[0] | p[1] | p[2]) == 0) continue;
            box.x0 = std::min(box.x0, area.x0 + x), box.x1 = std::max(box.x1, area.x0 + x);
            box.y0 = std::min(box.y0, area.y0 + y), box.y1 = std::max(box.y1, area.y0 + y);
        }
    return box;
}

// The capture's lit texels, read back after each capture. A layer adds
// exactly nothing where it reads only black, so the layers are drawn only
// where these texels can reach.
TexelBox glowCaptureBox;

// The corner texels the flames can light, from the nozzles: every drawn ship's
// flames lie in a box of its flame frame (trails back to 116 power, blades
// out to 4 power and 36 power back, sprites 1 + power across, with a unit
// more), projected as the capture's viewport sees it, two texels wider. Read
// from the matrices, not the pixels, so nothing waits for the renderer. A box
// reaching behind the eye gives the whole corner.
TexelBox flameReach(const RaceView& view) {
    TexelBox box{128, 128, -1, -1};
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    for (int i = 0; i < view.shipCount; ++i) {
        if (!flamesDrawn(view, i)) continue;
        const double p = std::fabs(static_cast<double>(view.ships[i].enginePower));
        if (!std::isfinite(p)) return kWholeCorner;
        const double e = 2 + 5 * p;
        const double xs[2] = {-3.5 - e, 3.5 + e}, ys[2] = {1.45 - e, 1.45 + e};
        const double zs[2] = {1.66 - 116 * p - e, 3.0 + 36 * p + e};
        pushRaceView(view.camera, LightPlacement::CameraRelative);
        applyShipTransform(shipPose(view.ships[i]), view.camera.heading);
        glTranslatef(0, 0, -0.57f);
        glScalef(0.023f, 0.023f, 0.023f);
        GLdouble m[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        glPopMatrix();
        for (double x : xs)
            for (double y : ys)
                for (double z : zs) {
                    double eye[4], clip[4];
                    for (int r = 0; r < 4; ++r) eye[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
                    for (int r = 0; r < 4; ++r)
                        clip[r] = projection[r] * eye[0] + projection[4 + r] * eye[1] + projection[8 + r] * eye[2] +
                                  projection[12 + r] * eye[3];
                    if (!(clip[3] > 1e-9)) return kWholeCorner;
                    const double wx = (clip[0] / clip[3] + 1) * 64, wy = (clip[1] / clip[3] + 1) * 64;
                    if (!std::isfinite(wx) || !std::isfinite(wy)) return kWholeCorner;
                    box.x0 = std::min(box.x0, static_cast<int>(std::max(-1.0, std::floor(wx)) - 2));
                    box.x1 = std::max(box.x1, static_cast<int>(std::min(128.0, std::ceil(wx)) + 2));
                    box.y0 = std::min(box.y0, static_cast<int>(std::max(-1.0, std::floor(wy)) - 2));
                    box.y1 = std::max(box.y1, static_cast<int>(std::min(128.0, std::ceil(wy)) + 2));
                }
    }
    if (box.x1 < box.x0) return box;  // no flames drawn: a black capture
    box.x0 = std::max(box.x0, 0), box.y0 = std::max(box.y0, 0);
    box.x1 = std::min(box.x1, 127), box.y1 = std::min(box.y1, 127);
    if (box.x1 < box.x0 || box.y1 < box.y0) return TexelBox{128, 128, -1, -1};  // all outside the picture
    return box;
}

// The flames alone, drawn into the 128 x 128 corner and copied to the glow texture.
void drawAndCopyCapture(const RaceView& view, SpriteDraws draws) {
    glViewport(0, 0, 128, 128);
    drawEngineFlames(view, draws);  // the depth buffer is empty here, nothing hides the flames
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(raceAssets.glowTexture));
    // Copying into the texture in place spares redefining it every frame.
    GLint width = 0, height = 0, format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    if (width == 128 && height == 128 && format == GL_RGB)
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, 128, 128);
    else
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, 128, 128, 0);
    // Repeating would bleed the flames at the capture's foot into a faint
    // line along the top of the picture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (unboundedGlowLayers)
        glowCaptureBox = kWholeCorner;
    else
        glowCaptureBox = glowBoxFromNozzles() ? flameReach(view) : litTexels(kWholeCorner);
}

// Layer i of the bloom: scale about the centre and alpha.
double glowLayerScale(int i) { return i / 15.0 + 1; }
double glowLayerAlpha(int i) { return 0.25 - 0.125 * glowLayerScale(i); }

// Along one axis, the span a layer lights when the capture is lit from texel
// lo to hi. A layer of scale t stretched over `half` either side of `centre`
// puts texel coordinate u at centre + (u / 64 - 1) * half * t. Linear
// filtering reaches one texel past the lit ones; one more is margin.
void layerSpan(int lo, int hi, double centre, double half, double tMin, double tMax, double& from, double& to) {
    from = 1e9, to = -1e9;
    for (double u : {lo - 1.5, hi + 2.5})
        for (double t : {tMin, tMax}) {
            const double p = centre + (u / 64 - 1) * half * t;
            from = std::min(from, p), to = std::max(to, p);
        }
}
}  // namespace

void captureGlow(const RaceView& view) {
    drawAndCopyCapture(view, batchedFlames() ? SpriteDraws::OnePerTrail : SpriteDraws::OnePerSprite);
    clearGlowCorner();
    setViewportMode(1);
}

void compositeGlow() {
    const TexelBox& lit = glowCaptureBox;
    if (!unboundedGlowLayers && lit.x1 < lit.x0) return;  // a black capture adds nothing
    GLint scissorWas[4];
    glGetIntegerv(GL_SCISSOR_BOX, scissorWas);
    const GLboolean scissorOn = glIsEnabled(GL_SCISSOR_TEST);
    const int* clip = scissorOn ? scissorWas : displayState.viewport;
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(raceAssets.glowTexture));
    const float hw = displayState.width / 2.0f;
    const float hh = displayState.viewportHeight / 2.0f;
    // The overlay's units to window pixels: x 0 .. width - 1 and y
    // height - 1 .. 0 (downward) span the viewport.
    const int* view = displayState.viewport;
    const double kx = view[2] / std::max(1.0, displayState.width - 1.0);
    const double ky = view[3] / std::max(1.0, displayState.viewportHeight - 1.0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    for (int i = 0; i < 15; ++i) {
        const double t = glowLayerScale(i);
        if (!unboundedGlowLayers) {
            double x0, x1, y0, y1;
            layerSpan(lit.x0, lit.x1, hw, hw, t, t, x0, x1);
            layerSpan(lit.y0, lit.y1, hh, -hh, t, t, y0, y1);  // texture rows run up, the overlay's y down
            // Two pixels of margin round the span, then inside the old scissor.
            int left = static_cast<int>(std::floor(view[0] + x0 * kx)) - 2;
            int right = static_cast<int>(std::ceil(view[0] + x1 * kx)) + 2;
            int bottom = static_cast<int>(std::floor(view[1] + (view[3] - 1 - y1) * ky)) - 2;
            int top = static_cast<int>(std::ceil(view[1] + (view[3] - 1 - y0) * ky)) + 2;
            left = std::max(left, clip[0]), bottom = std::max(bottom, clip[1]);
            right = std::min(right, clip[0] + clip[2]), top = std::min(top, clip[1] + clip[3]);
            glScissor(left, bottom, std::max(0, right - left), std::max(0, top - bottom));
        }
        glColor4d(1, 1, 1, glowLayerAlpha(i));
        glBegin(GL_QUADS);
        glTexCoord2f(0, 1), glVertex3d(hw - hw * t, hh - hh * t, 0);
        glTexCoord2f(0, 0), glVertex3d(hw - hw * t, hh + hh * t, 0);
        glTexCoord2f(1, 0), glVertex3d(hw + hw * t, hh + hh * t, 0);
        glTexCoord2f(1, 1), glVertex3d(hw + hw * t, hh - hh * t, 0);
        glEnd();
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    glScissor(scissorWas[0], scissorWas[1], scissorWas[2], scissorWas[3]);
    if (!scissorOn) glDisable(GL_SCISSOR_TEST);
}

// --- The fast glow (option 9). The 15 layers are summed once at the capture's
// 128 x 128 resolution, right after the capture while the corner is still
// free, and the sum is stretched over the viewport with one quad.
namespace {
GLuint glowSumTexture = 0;
TexelBox glowSumBox;
}  // namespace

void captureGlowSummed(const RaceView& view) {
    // Hundreds of sprite draws cost the same at 128 x 128 as over the whole
    // picture; this glow is already an approximation, so it draws a trail at a time.
    drawAndCopyCapture(view, SpriteDraws::OnePerTrail);
    const TexelBox& lit = glowCaptureBox;
    if (lit.x1 < lit.x0) {
        glowSumBox = lit;  // no flame in the capture: nothing to add
        clearGlowCorner();
        setViewportMode(1);
        return;
    }
    // The corner pixels the lit texels can reach at any of the layers' scales,
    // with one pixel more: pixel x is centred at x + 0.5.
    TexelBox reach = kWholeCorner;
    if (!unboundedGlowLayers) {
        double x0, x1, y0, y1;
        layerSpan(lit.x0, lit.x1, 64, 64, glowLayerScale(0), glowLayerScale(14), x0, x1);
        layerSpan(lit.y0, lit.y1, 64, 64, glowLayerScale(0), glowLayerScale(14), y0, y1);
        reach.x0 = std::max(0, static_cast<int>(std::floor(x0 - 0.5)) - 1);
        reach.x1 = std::min(127, static_cast<int>(std::ceil(x1 - 0.5)) + 1);
        reach.y0 = std::max(0, static_cast<int>(std::floor(y0 - 0.5)) - 1);
        reach.y1 = std::min(127, static_cast<int>(std::ceil(y1 - 0.5)) + 1);
    }
    clearGlowCorner();
    glViewport(0, 0, 128, 128);
    if (glowSumTexture == 0) {
        glGenTextures(1, &glowSumTexture);
        glBindTexture(GL_TEXTURE_2D, glowSumTexture);
        // Made once; each frame's sum is copied into it in place.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 128, 128, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    const GLboolean scissorWas = glIsEnabled(GL_SCISSOR_TEST);
    glScissor(reach.x0, reach.y0, reach.x1 - reach.x0 + 1, reach.y1 - reach.y0 + 1);
    glEnable(GL_SCISSOR_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(raceAssets.glowTexture));
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // The same layers as compositeGlow, in clip space of the 128 x 128 corner.
    for (int i = 0; i < 15; ++i) {
        const double t = glowLayerScale(i);
        glColor4d(1, 1, 1, glowLayerAlpha(i));
        glBegin(GL_QUADS);
        glTexCoord2f(0, 1), glVertex2d(-t, t);
        glTexCoord2f(0, 0), glVertex2d(-t, -t);
        glTexCoord2f(1, 0), glVertex2d(t, -t);
        glTexCoord2f(1, 1), glVertex2d(t, t);
        glEnd();
    }
    if (!scissorWas) glDisable(GL_SCISSOR_TEST);
    glBindTexture(GL_TEXTURE_2D, glowSumTexture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, 128, 128);
    // The sum lights no texel past the layers' reach of the lit ones.
    glowSumBox = litTexels(reach);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    clearGlowCorner();
    setViewportMode(1);
}

void compositeGlowSummed() {
    const TexelBox& b = glowSumBox;
    if (b.x1 < b.x0) return;  // no flame in the capture: nothing to add
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, glowSumTexture);
    const float w = static_cast<float>(displayState.width);
    const float h = static_cast<float>(displayState.viewportHeight);
    // Linear filtering reaches one texel past the lit ones.
    const float s0 = std::max(0, b.x0 - 1) / 128.0f, s1 = std::min(128, b.x1 + 2) / 128.0f;
    const float t0 = std::max(0, b.y0 - 1) / 128.0f, t1 = std::min(128, b.y1 + 2) / 128.0f;
    // Texture row t lies at overlay y = (1 - t) * h: the picture's top is t = 1.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t1), glVertex2f(s0 * w, (1 - t1) * h);
    glTexCoord2f(s0, t0), glVertex2f(s0 * w, (1 - t0) * h);
    glTexCoord2f(s1, t0), glVertex2f(s1 * w, (1 - t0) * h);
    glTexCoord2f(s1, t1), glVertex2f(s1 * w, (1 - t1) * h);
    glEnd();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
}
