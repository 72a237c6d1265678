#include <GL/gl.h>

#include <algorithm>
#include <string>

#include "app/config.h"
#include "app/display.h"
#include "app/frameclock.h"
#include "app/overlay.h"
#include "model/font.h"
#include "race/effects.h"
#include "session/ghost.h"
#include "race/hud.h"
#include "race/racehud.h"
#include "race/render.h"
#include "ship/ship.h"
#include "track/track.h"

namespace {
bool glowOn() { return optionOn(kOptionEngineFlames) && optionOn(kOptionFlameGlow); }
// The glow's layers summed at capture size and stretched once, for software
// renderers; any other value keeps the fifteen full-screen layers.
bool fastGlow() { return optionOn(kOptionFastGlow); }
}  // namespace

// The camera's turn and then minus its position; the dome puts its own
// offset between the two.
void cameraTurn(const ChaseCamera& camera) {
    glTranslatef(0, camera.offsetY, camera.offsetZ);
    glRotatef(camera.heading, 0, 1, 0);
}

void cameraShift(const ChaseCamera& camera) {
    glTranslatef(-camera.position.x, -camera.position.y, -camera.position.z);
}

void pushRaceView(const ChaseCamera& camera, LightPlacement light) {
    glPushMatrix();
    glLoadIdentity();
    cameraTurn(camera);
    if (light == LightPlacement::CameraRelative) setLightVector(0, GL_POSITION, -3, 3, -3);
    cameraShift(camera);
    if (light == LightPlacement::WorldPoint) setLightVector(0, GL_POSITION, -3, 3, -3);
}

void applyShipTransform(const ShipPose& pose, float cameraHeading) {
    glTranslatef(pose.position.x, pose.position.y, pose.position.z);
    // Together a rotation by -heading about +Y.
    glRotatef(cameraHeading, 0, -1, 0);
    glRotatef(cameraHeading - pose.heading, 0, 1, 0);
    glRotatef(180, 0, 1, 0);
    glRotatef(pose.pitch, 1, 0, 0);
    glRotatef(pose.roll, 0, 0, -1);
    glScalef(kShipScale, kShipScale, kShipScale);
}

void drawSegmentObjects(const RaceView& view) {
    pushRaceView(view.camera, LightPlacement::WorldPoint);
    for (int offset = -5; offset <= 5; ++offset) {
        const int s = windowSegment(view.viewedShip().currentNode, offset);
        if (s < 0) continue;
        const TrackSegment& segment = trackSegments[s];
        for (const SegmentObject& object : segment.objects) drawSegmentObject(object);
    }
    glPopMatrix();
}

uint32_t liveryShipList(int livery) {
    const bool known = livery > 0 && livery < kLiveryCount && raceAssets.liveryList[livery] != 0;
    return static_cast<uint32_t>(known ? raceAssets.liveryList[livery] : raceAssets.shipList);
}

bool flamesDrawn(const RaceView& view, int ship) {
    if (ship == view.viewed) return true;
    const Vec3f& a = view.ships[ship].position;
    const Vec3f& b = view.camera.position;
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz <= kFlameDistance * kFlameDistance;
}

void drawShip(const RaceView& view) {
    for (int i = 0; i < view.shipCount; ++i) {
        pushRaceView(view.camera, LightPlacement::CameraRelative);
        applyShipTransform(shipPose(view.ships[i]), view.camera.heading);
        glCallList(liveryShipList(view.livery[i]));
        glPopMatrix();
    }
}

void drawTrackSegments(const RaceView& view) {
    const bool wireframe = optionOn(kOptionTrackWireframe);
    pushRaceView(view.camera, LightPlacement::WorldPoint);
    for (int pass = 0; pass < (wireframe ? 2 : 1); ++pass) {
        // Lines drawn over the solids; race entry's line polygon offset keeps them apart.
        if (pass == 1) glPolygonMode(GL_FRONT, GL_LINE);
        for (int offset = -3; offset <= 3; ++offset) {
            const int s = windowSegment(view.viewedShip().currentNode, offset);
            if (s < 0) continue;
            glCallList(static_cast<GLuint>(pass == 0 ? trackSegments[s].solidList : trackSegments[s].wireList));
        }
    }
    if (wireframe) glPolygonMode(GL_FRONT, GL_FILL);
    glPopMatrix();
}

void (*framePassMark)(FrameStep step) = nullptr;

void drawSkyDome(const ChaseCamera& camera) {
    glDisable(GL_LIGHTING);
    glPushMatrix();
    glLoadIdentity();
    cameraTurn(camera);
    glTranslatef(trackInfo.domePosition.x, trackInfo.domePosition.y, trackInfo.domePosition.z);
    cameraShift(camera);
    glScalef(trackInfo.domeScale, trackInfo.domeScale, trackInfo.domeScale);
    glCallList(domeList);
    glPopMatrix();
    glEnable(GL_LIGHTING);
}

namespace {
void mark(FrameStep step) {
    if (framePassMark) framePassMark(step);
}
}  // namespace

void renderRaceFrame(const RaceView& view) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glPushMatrix();
    mark(FrameStep::Clear);
    if (glowOn()) fastGlow() ? captureGlowSummed(view) : captureGlow(view);
    mark(FrameStep::GlowCapture);
    // Wide lines may reach a pixel past the viewport; keep the letterbox bars
    // black. After the capture, whose corner lies partly in the lower bar.
    const GLboolean scissorWas = glIsEnabled(GL_SCISSOR_TEST);
    const int* box = displayState.viewport;
    glScissor(box[0], box[1], box[2], box[3]);
    glEnable(GL_SCISSOR_TEST);
    if (optionOn(kOptionSkyDome)) drawSkyDome(view.camera);
    mark(FrameStep::Dome);
    if (optionOn(kOptionSegmentObjects)) drawSegmentObjects(view);
    // No flush in the middle of the frame. On llvmpipe it starts rasterising
    // sooner, but each flush keeps one more scene alive, and over minutes
    // every scene grows to the largest part of a frame it has held (the
    // flames at full power): about 23 MB more memory per flush.
    mark(FrameStep::Objects);
    drawShip(view);
    mark(FrameStep::Ship);
    drawTrackSegments(view);
    if (view.combat.armed) drawCombat(view);
    mark(FrameStep::Track);
    if (optionOn(kOptionEngineFlames)) drawEngineFlames(view);
    // Last of the 3-D passes: the scene's depth hides it where it is behind,
    // and its own depth hides nothing drawn before it.
    drawGhostShip(view);
    mark(FrameStep::Flames);

    beginOverlay2D();
    if (glowOn()) fastGlow() ? compositeGlowSummed() : compositeGlow();
    mark(FrameStep::GlowComposite);
    glColor3f(1, 1, 1);
    drawFontTextAtCell(0, 0, std::to_string(frameClock.fps));
    mark(FrameStep::Text);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    drawHud(view);
    drawRecordHud(view);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawRaceHud(view);
    endOverlay2D();
    if (!scissorWas) glDisable(GL_SCISSOR_TEST);
    mark(FrameStep::Hud);

    glPopMatrix();
    glFlush();
    mark(FrameStep::Finish);
}
