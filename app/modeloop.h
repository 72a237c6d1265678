// The loop shared by the menu, the editor and the test benches: poll, then
// with input focus step, draw, swap, pump, clock and a 20 ms sleep, until
// loopExit; the key guard then keeps the ending key from acting in the next mode.
#pragma once

void runModeLoop(void (*step)(), void (*draw)());
