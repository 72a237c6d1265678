// Windowless builds draw no editor frame; the loop, the edits and the picking
// still run. The view's depth under the pointer is whatever a test sets.
#include "editor/editor.h"

float readViewDepthStubValue = 1.0f;

void drawEditorView() {}
void drawEditorUi() {}
float readViewDepth(int, int) { return readViewDepthStubValue; }
