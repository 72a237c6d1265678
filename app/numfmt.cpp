/*
 * Turns numbers into text through fixed local buffers and rounds doubles to int without an
 * out-of-range cast.
 */
#include "app/numfmt.h"

#include <climits>
#include <cmath>
#include <cstdio>

std::string formatGeneral(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "% .7g", value);
    return text;
}

std::string formatInteger(long long value) {
    char text[32];
    std::snprintf(text, sizeof text, "% lld", value);
    return text;
}

int roundEven(double value) {
    // NaN would slip past both range tests below and reach the cast, which is undefined for it.
    if (!std::isfinite(value)) return 0;
    double r = std::nearbyint(value);  // default rounding mode: ties to even
    if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(r);
}
