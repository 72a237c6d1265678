// skarn-editor: the track editor on the track file.
#include "editor/editor.h"
#include "programs/startup.h"

int main() { startUp(enterEditor, true); }
