// The game's one vector type: three singles, as every stored position is.
#pragma once

struct Vec3f {
    float x = 0, y = 0, z = 0;
};
