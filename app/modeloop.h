// The loop shared by the menu, the editor and the test benches: poll, then
// with input focus step, draw, swap, pump, clock and the frame's sleep, until
// loopExit; the key guard then keeps the ending key from acting in the next mode.
#pragma once

void runModeLoop(void (*step)(), void (*draw)());
// The same with a second step and draw after the first draw, for a mode whose
// logic reads what its first picture left (the editor picks with the depth of
// its 3-D view, then lays out the interface drawn over it).
void runModeLoop(void (*step)(), void (*draw)(), void (*lateStep)(), void (*lateDraw)());
// The same with a step that runs while the window lacks input focus (it reads
// no keys and draws nothing): the menu's lobby keeps talking to its server.
void runModeLoop(void (*step)(), void (*draw)(), void (*lateStep)(), void (*lateDraw)(), void (*unfocusedStep)());
