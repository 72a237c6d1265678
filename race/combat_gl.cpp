// Combat in the world: the pads (glowing when lit), mines (blinking once
// armed), rockets with their trails, and bursts that flash and throw sparks.
// Each kind in one batch of immediate-mode primitives; reads only the view.
#include <GL/gl.h>

#include <cmath>

#include "race/render.h"
#include "ship/ship.h"

namespace {

constexpr float kPadHalf = 0.018f;
constexpr float kMineSize = 0.003f;
constexpr float kRocketSize = 0.0016f;
constexpr float kBurstSize = 0.02f;
// The generated models are in thousandths of a world unit.
constexpr float kWeaponModelScale = 0.001f;
constexpr double kDegrees = 57.29577951308232;
// Directions the sparks fly in, spread round a sphere.
constexpr int kSparks = 12;
const float kSparkDir[kSparks][3] = {{1, 0.4f, 0},   {-1, 0.5f, 0}, {0, 0.6f, 1},      {0, 0.3f, -1},
                                     {0.7f, 1, 0.7f}, {-0.7f, 1, 0.7f}, {0.7f, 0.8f, -0.7f}, {-0.7f, 0.9f, -0.7f},
                                     {1, 0.1f, 1},    {-1, 0.2f, -1},  {1, 0.2f, -1},      {-1, 0.1f, 1}};

void flatSquare(const Vec3f& c, float half, float lift) {
    glVertex3f(c.x - half, c.y + lift, c.z - half);
    glVertex3f(c.x - half, c.y + lift, c.z + half);
    glVertex3f(c.x + half, c.y + lift, c.z + half);
    glVertex3f(c.x + half, c.y + lift, c.z - half);
}

// Three quads crossed on the axes: a star seen from anywhere.
void crossedQuads(const Vec3f& c, float s) {
    glVertex3f(c.x - s, c.y - s, c.z), glVertex3f(c.x + s, c.y - s, c.z);
    glVertex3f(c.x + s, c.y + s, c.z), glVertex3f(c.x - s, c.y + s, c.z);
    glVertex3f(c.x, c.y - s, c.z - s), glVertex3f(c.x, c.y - s, c.z + s);
    glVertex3f(c.x, c.y + s, c.z + s), glVertex3f(c.x, c.y + s, c.z - s);
    glVertex3f(c.x - s, c.y, c.z - s), glVertex3f(c.x + s, c.y, c.z - s);
    glVertex3f(c.x + s, c.y, c.z + s), glVertex3f(c.x - s, c.y, c.z + s);
}

// A model at a point, turned about y (a pad's +x along its row, a rocket's
// +z along its flight) and pitched (a rocket climbing or diving).
void callModelAt(int32_t list, const Vec3f& at, double yawDegrees, double pitchDegrees) {
    glPushMatrix();
    glTranslatef(at.x, at.y, at.z);
    glRotatef(static_cast<float>(yawDegrees), 0, 1, 0);
    glRotatef(static_cast<float>(-pitchDegrees), 1, 0, 0);
    glScalef(kWeaponModelScale, kWeaponModelScale, kWeaponModelScale);
    glCallList(static_cast<GLuint>(list));
    glPopMatrix();
}

// The models first, opaque: pad plates along their row, rockets along their
// flight, mines on the road. What has no model keeps its flat shape below.
void drawModels(const CombatView& c) {
    const RaceAssets& a = raceAssets;
    glDisable(GL_BLEND);
    if (a.padList != 0)
        for (int p = 0; p < c.padCount; ++p) {
            const int row = p - p % kPadsPerPlace;
            double yaw = 0;
            if (row + kPadsPerPlace - 1 < c.padCount) {
                const Vec3f& l = c.pads[row];
                const Vec3f& r = c.pads[row + kPadsPerPlace - 1];
                const double dx = static_cast<double>(r.x) - l.x, dz = static_cast<double>(r.z) - l.z;
                if (dx != 0 || dz != 0) yaw = std::atan2(-dz, dx) * kDegrees;
            }
            callModelAt(c.padLit[p] ? a.padList : a.padDarkList, c.pads[p], yaw, 0);
        }
    if (a.rocketList != 0)
        for (int r = 0; r < c.rocketCount; ++r) {
            const double dx = static_cast<double>(c.rocketAt[r].x) - c.rocketFrom[r].x;
            const double dy = static_cast<double>(c.rocketAt[r].y) - c.rocketFrom[r].y;
            const double dz = static_cast<double>(c.rocketAt[r].z) - c.rocketFrom[r].z;
            const double flat = std::sqrt(dx * dx + dz * dz);
            const double yaw = flat > 0 ? std::atan2(dx, dz) * kDegrees : 0;
            const double pitch = flat > 0 || dy != 0 ? std::atan2(dy, flat) * kDegrees : 0;
            callModelAt(a.rocketList, c.rocketAt[r], yaw, pitch);
        }
    if (a.mineList != 0)
        for (int m = 0; m < c.mineCount; ++m) callModelAt(a.mineList, c.mineAt[m], 0, 0);
    glEnable(GL_BLEND);
}

}  // namespace

void drawCombat(const RaceView& view) {
    const CombatView& c = view.combat;
    if (!c.armed) return;
    pushRaceView(view.camera, LightPlacement::CameraRelative);
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    drawModels(c);
    glEnable(GL_BLEND);
    const RaceAssets& models = raceAssets;

    // Pads: a dark plate each (unless modelled), and over the lit ones an additive glow that pulses.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_QUADS);
    for (int p = 0; p < c.padCount && models.padList == 0; ++p) {
        glColor4f(0.1f, 0.12f, 0.18f, 0.85f);
        flatSquare(c.pads[p], kPadHalf, 0.0010f);
    }
    glEnd();
    glDepthMask(GL_FALSE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    const float pulse = 0.55f + 0.35f * static_cast<float>(std::sin(view.clock * 0.008));
    glBegin(GL_QUADS);
    for (int p = 0; p < c.padCount; ++p) {
        if (!c.padLit[p]) continue;
        glColor4f(0.2f, 0.9f, 1.0f, pulse);
        flatSquare(c.pads[p], kPadHalf * 0.8f, 0.0012f);
        glColor4f(1.0f, 0.8f, 0.2f, pulse * 0.6f);
        flatSquare(c.pads[p], kPadHalf * 0.35f, 0.0013f);
        // A low glowing column, so a lit pad shows from the chase view's low eye.
        Vec3f column = c.pads[p];
        column.y += kPadHalf * 0.25f;
        glColor4f(0.2f, 0.9f, 1.0f, pulse * 0.5f);
        crossedQuads(column, kPadHalf * 0.25f);
    }
    glEnd();
    glDepthMask(GL_TRUE);

    // Mines: red once armed, blinking; grey while they arm. A modelled mine
    // keeps only a small blinking light on its top spike.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const bool blinkOn = (view.clock / 250) % 2 == 0;
    glBegin(GL_QUADS);
    for (int m = 0; m < c.mineCount; ++m) {
        if (c.mineArmed[m])
            glColor4f(blinkOn ? 1.0f : 0.6f, 0.15f, 0.1f, 1);
        else
            glColor4f(0.5f, 0.5f, 0.55f, 1);
        Vec3f at = c.mineAt[m];
        if (models.mineList != 0) {
            if (!c.mineArmed[m]) continue;
            at.y += kMineSize;
            crossedQuads(at, kMineSize * 0.3f);
            continue;
        }
        at.y += kMineSize;
        crossedQuads(at, kMineSize);
    }
    // Rockets: a bright body.
    glColor4f(1, 0.95f, 0.8f, 1);
    for (int r = 0; r < c.rocketCount && models.rocketList == 0; ++r) crossedQuads(c.rocketAt[r], kRocketSize);
    glEnd();

    // Additive from here: rocket trails, burst flashes and sparks.
    glDepthMask(GL_FALSE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glLineWidth(2.0f);
    glBegin(GL_LINES);
    for (int r = 0; r < c.rocketCount; ++r) {
        glColor4f(1, 0.7f, 0.2f, 0.9f);
        glVertex3f(c.rocketAt[r].x, c.rocketAt[r].y, c.rocketAt[r].z);
        glColor4f(1, 0.3f, 0.1f, 0.0f);
        glVertex3f(c.rocketFrom[r].x, c.rocketFrom[r].y, c.rocketFrom[r].z);
    }
    for (int b = 0; b < c.burstCount; ++b) {
        const float age = c.burstAge[b], reach = kBurstSize * (0.3f + 1.7f * age), fade = 1.0f - age;
        const Vec3f& at = c.burstAt[b];
        for (const auto& d : kSparkDir) {
            glColor4f(1, 0.9f, 0.5f, fade);
            glVertex3f(at.x + d[0] * reach * 0.6f, at.y + d[1] * reach * 0.6f, at.z + d[2] * reach * 0.6f);
            glColor4f(1, 0.4f, 0.1f, 0.0f);
            glVertex3f(at.x + d[0] * reach, at.y + d[1] * reach, at.z + d[2] * reach);
        }
    }
    glEnd();
    glBegin(GL_QUADS);
    for (int b = 0; b < c.burstCount; ++b) {
        const float age = c.burstAge[b], fade = (1.0f - age) * (1.0f - age);
        if (c.burstKind[b] == 1)
            glColor4f(1, 0.3f, 0.15f, fade);
        else
            glColor4f(1, 0.8f, 0.4f, fade);
        crossedQuads(c.burstAt[b], kBurstSize * (0.4f + 0.8f * age));
    }
    glEnd();
    glDepthMask(GL_TRUE);

    glPopAttrib();
    glPopMatrix();
}
