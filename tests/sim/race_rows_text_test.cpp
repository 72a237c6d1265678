// The race rows' texts, each worked out by hand.
#include <gtest/gtest.h>

#include <string>

#include "race/racehud.h"

namespace {

TEST(RaceRowsText, PlaceLapAndGaps) {
    char text[24];
    formatPlace(text, sizeof text, 3, 6);
    EXPECT_STREQ(text, "3/6");
    formatRaceLap(text, sizeof text, 2, 3);
    EXPECT_STREQ(text, "LAP 2/3");
    struct Gap {
        char sign;
        int32_t ms;
        const char* text;
    };
    // Hundredths are cut, not rounded: 1239 ms gives 1.23 and 5 ms gives 0.00. The sign comes from
    // the argument alone, so -870 with '-' shows one minus, and 600000 ms stays in seconds.
    const Gap gaps[] = {
        {'+', 1230, "+1.23"}, {'-', 870, "-0.87"},   {'+', 5, "+0.00"},       {'+', 1239, "+1.23"},
        {'+', 61999, "+61.99"}, {'-', -870, "-0.87"}, {'+', 0, "+0.00"},       {'+', 600000, "+600.00"},
    };
    for (const Gap& g : gaps) {
        formatRaceGap(text, sizeof text, g.sign, g.ms);
        EXPECT_STREQ(text, g.text) << g.ms;
    }
    // A buffer too short cuts the text and still ends it.
    char small[4];
    // Four bytes hold three characters and the closing zero, so "+61.99" ends as "+61".
    formatRaceGap(small, sizeof small, '+', 61999);
    EXPECT_STREQ(small, "+61");
}

TEST(RaceRowsText, FinishingPlaces) {
    // The last digit picks the ending, as in 21ST, except that 11, 12 and 13 take TH.
    const std::pair<int, const char*> places[] = {{1, "1ST PLACE"}, {2, "2ND PLACE"}, {3, "3RD PLACE"},
                                                  {4, "4TH PLACE"}, {8, "8TH PLACE"}, {11, "11TH PLACE"},
                                                  {12, "12TH PLACE"}, {13, "13TH PLACE"}, {21, "21ST PLACE"}};
    char text[24];
    for (const auto& p : places) {
        formatFinishPlace(text, sizeof text, p.first);
        EXPECT_STREQ(text, p.second);
    }
}

}  // namespace
