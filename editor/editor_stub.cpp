// Windowless builds draw no editor frame; the loop and the edits still run.
#include "editor/editor.h"

void renderEditorFrame() {}
