#include <GL/gl.h>

#include "app/display.h"
#include "model/font.h"
#include "session/ghost.h"
#include "session/lap.h"
#include "race/render.h"
#include "race/steady.h"
#include "ship/ship.h"

void drawGhostShip() {
    GhostPose pose;
    if (!currentGhostPose(raceRecords, raceClockNow() - lapTimer.lapStartTick, pose)) return;
    pushRaceView(LightPlacement::CameraRelative);
    // The ship's own transform, on the recorded pose.
    glTranslatef(pose.position.x, pose.position.y, pose.position.z);
    glRotatef(pose.heading, 0, -1, 0);
    glRotatef(180, 0, 1, 0);
    glRotatef(pose.pitch, 1, 0, 0);
    glRotatef(pose.roll, 0, 0, -1);
    glScalef(0.006f, 0.006f, 0.006f);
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

void drawRecordHud() {
    if (!ghostOn()) return;
    const int32_t lapTime = raceClockNow() - lapTimer.lapStartTick;
    const RecordHudText text = recordHudText(raceRecords, lapTime, lapTimer.visitedCount, raceClockNow());
    if (text.recordTime.empty()) return;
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
