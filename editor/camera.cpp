// The editor camera's matrix and the pointer's 3-D point, worked out here so
// the step can pick without reading GL's matrices. Both follow GL's own
// arithmetic step by step: the read-out prints the point to 16 digits, and a
// last-bit difference would show.
#include <cmath>

#include "app/display.h"
#include "app/numfmt.h"
#include "editor/editor.h"
#include "maths/glfloat.h"
#include "track/track.h"

void editorCameraMatrix(float out[16]) {
    const TrackInfo& info = trackInfo;
    for (int i = 0; i < 16; ++i) out[i] = i % 5 == 0 ? 1.0f : 0.0f;
    glFloatTranslate(out, 0, 0, -3);
    glFloatTranslate(out, info.editorOffset.x, info.editorOffset.y, info.editorOffset.z);
    glFloatRotate(out, info.editorPitch, 0);
    glFloatRotate(out, info.editorYaw, 1);
}

void unprojectPointer(int x, int y, double& outX, double& outY, double& outZ) {
    const double winX = x;
    const double winY = static_cast<double>(displayState.viewport[3]) - y;
    float camera[16];
    editorCameraMatrix(camera);
    for (int i = 0; i < 16; ++i) displayState.baseModelview[i] = camera[i];
    const float depth = readViewDepth(roundEven(winX), roundEven(winY));
    unprojectWindowPoint(winX, winY, depth, displayState.baseModelview, displayState.projectionMatrix,
                         displayState.viewport, outX, outY, outZ);
}
