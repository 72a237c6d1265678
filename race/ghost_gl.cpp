#include <GL/gl.h>

#include "app/display.h"
#include "model/font.h"
#include "race/render.h"
#include "session/ghost.h"
#include "ship/ship.h"

void drawGhostShip(const RaceView& view) {
    if (!view.ghostShown) return;
    pushRaceView(view.camera, LightPlacement::CameraRelative);
    applyShipTransform(shipPose(view.ghost), view.camera.heading);
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT);
    // First its depth alone, so that the blend below lays only its nearest
    // surface over the scene, as an opaque ship would show.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glCallList(static_cast<GLuint>(raceAssets.shipList));
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The list sets opaque colours, so the blend takes its share from a constant.
    glEnable(GL_BLEND);
    glBlendColor(0, 0, 0, kGhostOpacity);
    glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
    glDepthFunc(GL_EQUAL);
    glDepthMask(GL_FALSE);
    glCallList(static_cast<GLuint>(raceAssets.shipList));
    glPopAttrib();
    glPopMatrix();
}

void drawRecordHud(const RaceView& view) {
    if (!view.recordShown) return;
    const RecordHudText& text = view.record;
    const float sx = displayState.width / 800.0f;
    // Above the HUD's "total" row (228), clear of the right gauge's arc, in
    // its colour and its additive blend, twice as it is drawn.
    glPushMatrix();
    glTranslatef(0, 10.34f, 0);
    glScalef(sx, sx, sx);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    for (int pass = 0; pass < 2; ++pass) {
        glColor4f(1, 1, 1, 0.5f * 0.65f);
        drawFontText(590, 196, "record");
        const int width = drawFontText(635, 196, text.recordTime);
        drawFontText(641 + width, 196, text.recordPilot);
        if (!text.second.empty()) drawFontText(635, 210, text.second);
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPopMatrix();
}
