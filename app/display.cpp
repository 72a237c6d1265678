#include "app/display.h"

#include "app/numfmt.h"

DisplayState displayState;

ViewportRect letterboxRect(int width, int height) {
    // Product in integers, quotient in floating point, then nearest (ties to even).
    int boxHeight = roundEven(static_cast<double>(width * 1050) / 1680.0);
    int middle = roundEven(height / 2.0);
    int y = roundEven(middle - boxHeight / 2.0);
    return {0, y, width, boxHeight};
}
