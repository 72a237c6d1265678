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
#include "race/render.h"
#include "ship/ship.h"
#include "track/track.h"

namespace {
bool glowOn() { return optionOn(kOptionEngineFlames) && optionOn(kOptionFlameGlow); }
// The glow's layers summed at capture size and stretched once, for software
// renderers; any other value keeps the fifteen full-screen layers.
bool fastGlow() { return optionOn(kOptionFastGlow); }
}  // namespace

void pushRaceView(LightPlacement light) {
    const ShipState& ship = shipState;
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0, ship.viewOffsetY, ship.viewOffsetZ);
    glRotatef(ship.cameraHeading, 0, 1, 0);
    if (light == LightPlacement::CameraRelative) setLightVector(0, GL_POSITION, -3, 3, -3);
    glTranslatef(-ship.cameraPosition.x, -ship.cameraPosition.y, -ship.cameraPosition.z);
    if (light == LightPlacement::WorldPoint) setLightVector(0, GL_POSITION, -3, 3, -3);
}

void applyShipTransform() {
    const ShipState& ship = shipState;
    glTranslatef(ship.position.x, ship.position.y, ship.position.z);
    // Together a rotation by -heading about +Y.
    glRotatef(ship.cameraHeading, 0, -1, 0);
    glRotatef(ship.cameraHeading - ship.heading, 0, 1, 0);
    glRotatef(180, 0, 1, 0);
    glRotatef(ship.pitch, 1, 0, 0);
    glRotatef(ship.roll, 0, 0, -1);
    glScalef(0.006f, 0.006f, 0.006f);
}

void drawSegmentObjects() {
    pushRaceView(LightPlacement::WorldPoint);
    for (int offset = -5; offset <= 5; ++offset) {
        const int s = windowSegment(shipState.currentNode, offset);
        if (s < 0) continue;
        const TrackSegment& segment = trackSegments[s];
        for (const SegmentObject& object : segment.objects) drawSegmentObject(object);
    }
    glPopMatrix();
}

void drawShip() {
    pushRaceView(LightPlacement::CameraRelative);
    applyShipTransform();
    glCallList(static_cast<GLuint>(raceAssets.shipList));
    glPopMatrix();
}

void drawTrackSegments() {
    const bool wireframe = optionOn(kOptionTrackWireframe);
    pushRaceView(LightPlacement::WorldPoint);
    for (int pass = 0; pass < (wireframe ? 2 : 1); ++pass) {
        // Lines drawn over the solids; race entry's line polygon offset keeps them apart.
        if (pass == 1) glPolygonMode(GL_FRONT, GL_LINE);
        for (int offset = -3; offset <= 3; ++offset) {
            const int s = windowSegment(shipState.currentNode, offset);
            if (s < 0) continue;
            glCallList(static_cast<GLuint>(pass == 0 ? trackSegments[s].solidList : trackSegments[s].wireList));
        }
    }
    if (wireframe) glPolygonMode(GL_FRONT, GL_FILL);
    glPopMatrix();
}

void (*framePassMark)(FrameStep step) = nullptr;

void drawSkyDome() {
    const ShipState& ship = shipState;
    glDisable(GL_LIGHTING);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0, ship.viewOffsetY, ship.viewOffsetZ);
    glRotatef(ship.cameraHeading, 0, 1, 0);
    glTranslatef(trackInfo.domePosition.x, trackInfo.domePosition.y, trackInfo.domePosition.z);
    glTranslatef(-ship.cameraPosition.x, -ship.cameraPosition.y, -ship.cameraPosition.z);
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

void renderRaceFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glPushMatrix();
    mark(FrameStep::Clear);
    if (glowOn()) fastGlow() ? captureGlowSummed() : captureGlow();
    mark(FrameStep::GlowCapture);
    // Wide lines may reach a pixel past the viewport; keep the letterbox bars
    // black. After the capture, whose corner lies partly in the lower bar.
    const GLboolean scissorWas = glIsEnabled(GL_SCISSOR_TEST);
    const int* box = displayState.viewport;
    glScissor(box[0], box[1], box[2], box[3]);
    glEnable(GL_SCISSOR_TEST);
    if (optionOn(kOptionSkyDome)) drawSkyDome();
    mark(FrameStep::Dome);
    if (optionOn(kOptionSegmentObjects)) drawSegmentObjects();
    // No flush in the middle of the frame. On llvmpipe it starts rasterising
    // sooner, but each flush keeps one more scene alive, and over minutes
    // every scene grows to the largest part of a frame it has held (the
    // flames at full power): about 23 MB more memory per flush.
    mark(FrameStep::Objects);
    drawShip();
    mark(FrameStep::Ship);
    drawTrackSegments();
    mark(FrameStep::Track);
    if (optionOn(kOptionEngineFlames)) drawEngineFlames();
    // Last of the 3-D passes: the scene's depth hides it where it is behind,
    // and its own depth hides nothing drawn before it.
    drawGhostShip();
    mark(FrameStep::Flames);

    beginOverlay2D();
    if (glowOn()) fastGlow() ? compositeGlowSummed() : compositeGlow();
    mark(FrameStep::GlowComposite);
    glColor3f(1, 1, 1);
    drawFontTextAtCell(0, 0, std::to_string(frameClock.fps));
    mark(FrameStep::Text);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    drawHud();
    drawRecordHud();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    endOverlay2D();
    if (!scissorWas) glDisable(GL_SCISSOR_TEST);
    mark(FrameStep::Hud);

    glPopMatrix();
    glFlush();
    mark(FrameStep::Finish);
}
