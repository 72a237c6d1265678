// The 2-D overlay drawn over a 3-D picture: the race's glow and HUD, the
// menu's labels, the editor's interface (GL layer).
#pragma once

// Pixel coordinates over the window, (0, 0) at the top left; no depth test,
// no lighting. The projection is pushed and the ortho goes on the modelview.
void beginOverlay2D();
// Restores the viewport mode, the projection, lighting and the depth test.
void endOverlay2D();
