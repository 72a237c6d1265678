/*
 * Formats the race's place, lap and gap numbers as short HUD texts, with snprintf cutting what
 * does not fit the caller's buffer.
 */
#include "race/racehud.h"

#include <cstdio>
#include <cstdlib>

void formatPlace(char* out, size_t size, int place, int of) { std::snprintf(out, size, "%d/%d", place, of); }

void formatRaceLap(char* out, size_t size, int lap, int laps) { std::snprintf(out, size, "LAP %d/%d", lap, laps); }

void formatRaceGap(char* out, size_t size, char sign, int32_t ms) {
    const long a = std::labs(static_cast<long>(ms));
    std::snprintf(out, size, "%c%ld.%02ld", sign, a / 1000, a % 1000 / 10);
}

void formatFinishPlace(char* out, size_t size, int place) {
    // Numbers ending in 11 to 13 keep TH: 112 leaves 12 and gives 112TH, while 21 gives 21ST.
    const int teen = place % 100;
    const char* suffix = "TH";
    if (teen < 11 || teen > 13) {
        if (place % 10 == 1) suffix = "ST";
        else if (place % 10 == 2) suffix = "ND";
        else if (place % 10 == 3) suffix = "RD";
    }
    std::snprintf(out, size, "%d%s PLACE", place, suffix);
}
