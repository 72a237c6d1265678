/*
 * Pins down how TextReader cuts a file into items and turns them into numbers. Most cases go
 * through two helpers that write a string to a scratch file and read it back, either to the end or
 * for a fixed count of items. The rules under test are where an item ends, what happens to one
 * that is too long, and what a read past the end returns. Since every read starts where the last
 * one stopped, a separator left behind shows up as an extra empty or zero item.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/textio.h"
#include "scratch_dir.h"

namespace {

// The ScratchDir must live until the reading is done: write is static and the path is relative, so
// both rely on the folder it sets up.
std::vector<std::string> textItems(const std::string& contents) {
    ScratchDir dir;
    ScratchDir::write("f.txt", contents);
    TextReader reader("f.txt");
    std::vector<std::string> items;
    while (!reader.atEnd()) items.emplace_back(reader.readText());
    return items;
}

// Reads exactly count items without asking atEnd, so a count beyond the last item shows the zeros
// a read at the end gives. Integers pass through double unchanged, as 32 bits fit exactly.
std::vector<double> numberItems(const std::string& contents, int count, bool asInt = false) {
    ScratchDir dir;
    ScratchDir::write("f.txt", contents);
    TextReader reader("f.txt");
    std::vector<double> values;
    for (int i = 0; i < count; ++i) values.push_back(asInt ? reader.readInt() : reader.readDouble());
    return values;
}

using Items = std::vector<std::string>;

TEST(TextItems, LinesCommasQuotesAndBlanks) {
    struct Case {
        const char* name;
        std::string contents;
        Items expected;
    };
    const Case cases[] = {
        {"line ends of every kind", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"blank lines and leading blanks vanish", "\n\n  \t x\n", {"x"}},
        {"blanks inside and at the end stay", "v 1 2 \n", {"v 1 2 "}},
        {"a comma splits a line", "# note,v 1 2 3\n", {"# note", "v 1 2 3"}},
        {"quotes keep commas and drop the quotes", "\"a,b\" , next\n", {"a,b", "next"}},
        {"an unclosed quote stops at its line end", "\"open\nnext", {"open", "next"}},
        {"a last line without line end is whole", "one\ntwo", {"one", "two"}},
        // The end test is the file's last byte: trailing blank lines give one more, empty, item.
        {"a last line end is no item", "one\r\n", {"one"}},
        {"trailing blank lines give one empty item", "one\r\n\r\n\r\n", {"one", ""}},
        {"trailing blanks give one empty item", "one\n  \t", {"one", ""}},
        {"blanks after a closing quote go with it", "\"a\"  \t,b", {"a", "b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(textItems(c.contents), c.expected) << c.name;
}

TEST(TextItems, EndOfFileReadsEmptyAndLongItemsAreCut) {
    ScratchDir dir;
    ScratchDir::write("f.txt", std::string(5000, 'x') + "\n");
    TextReader reader("f.txt");
    EXPECT_EQ(reader.readText().size(), 4096u);
    // The cut loses nothing: 4096 + 904 = 5000, and the line end goes with the second piece.
    EXPECT_EQ(reader.readText().size(), 904u);
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.readText(), "");
    EXPECT_EQ(reader.readInt(), 0);
    EXPECT_EQ(reader.readSingle(), 0.0f);
}

TEST(NumberItems, BlankEndsAnItemAndLeavesTheComma) {
    // The blank ends the 1, so the comma still waits and ends an empty item, which reads as 0;
    // then comes the 2.
    EXPECT_EQ(numberItems("1 ,2\n", 3), (std::vector<double>{1, 0, 2}));
    EXPECT_EQ(numberItems("1 2\t3\n4,5", 5), (std::vector<double>{1, 2, 3, 4, 5}));
    // After a closing quote the blank and the comma are both taken, so no zero appears between 7
    // and 8.
    EXPECT_EQ(numberItems("\"7\" , 8\n", 2), (std::vector<double>{7, 8}));
}

TEST(NumberItems, OverlongItemsAreCutAndTheRestIsTheNextItem) {
    // 11 characters for integers, 22 for reals.
    EXPECT_EQ(numberItems("123456789012345\n", 2, true), (std::vector<double>{static_cast<int32_t>(12345678901LL), 2345}));
    EXPECT_EQ(numberItems("1.00000000000000000000123\n", 2), (std::vector<double>{1.0, 123}));
}

TEST(NumberItems, ExactLengthItemsEndAtTheirCommaOrLineEnd) {
    struct Case {
        const char* name;
        std::string contents;
        std::vector<double> expected;
        bool asInt;
    };
    // 12345678901 - 3 x 4294967296 = -539222987.
    const int32_t wrapped = static_cast<int32_t>(12345678901LL);  // 11 digits wrap like a 32-bit register
    // An item that just fills its limit must still take the comma or line end behind it, or the
    // next read would find an empty item and give 0. With a blank in that place the comma does
    // stay, hence the 0 in the third case.
    const Case cases[] = {
        {"11 digits then a comma", "12345678901,5,6", {wrapped, 5, 6}, true},
        {"11 digits then CR LF", "12345678901\r\n5\r\n", {wrapped, 5, 0}, true},
        {"11 digits then a blank keeps the comma", "12345678901 ,5", {wrapped, 0, 5}, true},
        {"12 digits are cut", "123456789012,5", {wrapped, 2, 5}, true},
        {"22 characters then a comma", "1.00000000000000000001,7,8", {1.0, 7, 8}, false},
        {"23 characters are cut", "1.000000000000000000012,7", {1.0, 2, 7}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numberItems(c.contents, static_cast<int>(c.expected.size()), c.asInt), c.expected) << c.name;
}

TEST(NumberItems, ExactLengthItemAtTheBufferEdge) {
    // The 11th character is the last byte of the first 64 KiB; its comma comes with the refill.
    std::string contents(65536 - 11, ' ');
    // The digits fill offsets 65525 to 65535 and the comma sits at 65536. If the reader did not
    // refill before looking for it, the second read would give 0 instead of 5.
    contents += "12345678901,5\r\n";
    ScratchDir dir;
    ScratchDir::write("f.txt", contents);
    TextReader reader("f.txt");
    EXPECT_EQ(reader.readInt(), static_cast<int32_t>(12345678901LL));
    EXPECT_EQ(reader.readInt(), 5);
    EXPECT_TRUE(reader.atEnd());
}

TEST(NumberItems, QuotedOverlongItemsGoOnAsTheNextItem) {
    const int32_t wrapped = static_cast<int32_t>(12345678901LL);
    // The cut also ends the quoted state: 2345 is read as a plain item, and its closing quote does
    // not disturb the 7.
    EXPECT_EQ(numberItems("\"123456789012345\",7\n", 3, true), (std::vector<double>{wrapped, 2345, 7}));
    EXPECT_EQ(numberItems("\"12345678901\",7\n", 2, true), (std::vector<double>{wrapped, 7}));
    // 4100 - 4096 leaves four letters, and the closing quote stays in the text because the rest no
    // longer counts as quoted.
    EXPECT_EQ(textItems("\"" + std::string(4100, 'q') + "\",x\n"),
              (Items{std::string(4096, 'q'), "qqqq\"", "x"}));
}

TEST(NumberItems, TabsAndSpacesBeforeANumberAreSkipped) {
    EXPECT_EQ(numberItems("\t5\n \t-3\n\t\t2.5\n", 3), (std::vector<double>{5, -3, 2.5}));
    EXPECT_EQ(numberItems("\"\t7\",\" \t8\"", 2, true), (std::vector<double>{7, 8}));
}

TEST(NumberItems, WordsForNanAndInfinityReadAsZero) {
    // Only digits make a number; an overflow to infinity is the loaders' to refuse.
    EXPECT_EQ(numberItems("nan\nNaN\ninf\n-Infinity\n", 4), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(numberItems("nan\ninf\n", 2, true), (std::vector<double>{0, 0}));
}

TEST(NumberItems, Conversions) {
    ScratchDir dir;
    // One line for each of the ten reads below, in order. Letters after a number are dropped with
    // their item, and an exponent without digits, as in 1e, is ignored.
    ScratchDir::write("f.txt", "-12abc\nx\n+7\n300\n-129\n2.5e2\n.5\nnope\n1e\n-0.25x\n");
    TextReader r("f.txt");
    EXPECT_EQ(r.readInt(), -12);
    EXPECT_EQ(r.readInt(), 0);
    EXPECT_EQ(r.readInt(), 7);
    EXPECT_EQ(r.readByte(), 44);    // 300 keeps its low 8 bits
    EXPECT_EQ(r.readByte(), 127);   // -129 wraps
    EXPECT_EQ(r.readDouble(), 250.0);
    EXPECT_EQ(r.readDouble(), 0.5);
    EXPECT_EQ(r.readDouble(), 0.0);
    EXPECT_EQ(r.readDouble(), 1.0);
    EXPECT_EQ(r.readSingle(), -0.25f);
}

TEST(TextReader, MissingFileReadsAsEmpty) {
    ScratchDir dir;
    TextReader reader("data\\nothing.txt");
    EXPECT_FALSE(reader.isOpen());
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.readInt(), 0);
}

TEST(TextReader, BackslashPathsOpenThroughFolders) {
    ScratchDir dir;
    ASSERT_EQ(system("mkdir -p data/tracks"), 0);
    ScratchDir::write("data/tracks/t.txt", "42\n");
    TextReader reader("data\\tracks\\t.txt");
    EXPECT_EQ(reader.readInt(), 42);
}

TEST(TextReader, ItemsSpanningTheBufferEdge) {
    // Items cross the 64 KiB refill boundary intact.
    std::string contents;
    // About 179 KB, so the reader passes two refill edges, at 65536 and 131072. The last item ends
    // in a comma, and atEnd must hold after it.
    for (int i = 0; i < 30000; ++i) contents += std::to_string(i) + (i % 3 ? "," : "\r\n");
    ScratchDir dir;
    ScratchDir::write("f.txt", contents);
    TextReader reader("f.txt");
    // Stops at the first mismatch, since one lost or split item shifts all that follow.
    for (int i = 0; i < 30000; ++i) ASSERT_EQ(reader.readInt(), i);
    EXPECT_TRUE(reader.atEnd());
}

}  // namespace
