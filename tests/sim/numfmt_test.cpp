/*
 * Pins down number text, rounding to int, path conversion and whole-file replacement by comparing
 * results with literals. The number tests walk tables and print the input on a mismatch. The file
 * test uses relative names, so its ScratchDir has to exist before the first write.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/numfmt.h"
#include "app/paths.h"
#include "scratch_dir.h"

TEST(NumberFormat, GeneralFormWithLeadingBlank) {
    // Zero and positive values carry a blank where the minus would stand. Seven digits are kept:
    // 1234567.8 rounds to 1234568, while 12345678 needs eight and turns to exponent form.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.5, " 0.5"}, {1.0, " 1"}, {-2.0, "-2"}, {-0.5, "-0.5"}, {0.0, " 0"},
        {1234567.8, " 1234568"}, {12345678.0, " 1.234568e+07"}, {0.00001, " 1e-05"},
        {0.1f, " 0.1"}, {3.14159265, " 3.141593"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatGeneral(c.value), c.text) << c.value;
    EXPECT_EQ(formatInteger(32), " 32");
    EXPECT_EQ(formatInteger(-5), "-5");
}

TEST(Rounding, TiesGoToEven) {
    const struct {
        double in;
        int out;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {15.75, 16}, {-40.0, -40}};
    for (const auto& c : cases) EXPECT_EQ(roundEven(c.in), c.out) << c.in;
    EXPECT_EQ(roundEven(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(roundEven(1e300), std::numeric_limits<int>::max());
}

TEST(GamePaths, BackslashesBecomeSlashes) {
    EXPECT_EQ(toFsPath("data\\tracks\\0.trk"), "data/tracks/0.trk");
    EXPECT_EQ(toFsPath("data/fontimg/vera/65.png"), "data/fontimg/vera/65.png");
}

TEST(GamePaths, AtomicWriteReplacesWholeFileAndLeavesNoTemporary) {
    ScratchDir dir;
    ScratchDir::write("t.txt", "old contents that are long");
    ASSERT_TRUE(writeGameFileAtomically("t.txt", "new"));
    FILE* f = std::fopen("t.txt", "rb");
    char buffer[64] = {};
    // The buffer outsizes the 26 old characters, so any tail left behind "new" would show.
    size_t n = std::fread(buffer, 1, sizeof buffer, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buffer, n), "new");
    EXPECT_EQ(std::fopen("t.txt.tmp", "rb"), nullptr);
    // A folder that does not exist fails without touching anything.
    EXPECT_FALSE(writeGameFileAtomically("missing\\t.txt", "x"));
}
