// GL's own single-precision matrix steps and the GL utility library's
// unprojection, for a pick that must match what GL drew to the last bit.
#pragma once

// m = m * translation, as glTranslatef (column-major, in float).
void glFloatTranslate(float* m, float x, float y, float z);
// m = m * rotation about the x axis (axis 0) or the y axis (axis 1), as
// glRotatef with that unit axis.
void glFloatRotate(float* m, float degrees, int axis);
// A window point (y up) and its depth back to world coordinates through a
// modelview, projection and viewport, in double as the GL utility library
// does. False, with the outputs untouched, when the matrices cannot be inverted.
bool unprojectWindowPoint(double winX, double winY, double depth, const double model[16], const double projection[16],
                          const int viewport[4], double& outX, double& outY, double& outZ);
