#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/textio.h"
#include "scratch_dir.h"

namespace {

std::vector<std::string> textItems(const std::string& contents) {
    ScratchDir dir;
    ScratchDir::write("f.txt", contents);
    TextReader reader("f.txt");
    std::vector<std::string> items;
    while (!reader.atEnd()) items.emplace_back(reader.readText());
    return items;
}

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
        {"blank lines and leading blanks vanish", "\n\n  \t x\n\n", {"x"}},
        {"blanks inside and at the end stay", "v 1 2 \n", {"v 1 2 "}},
        {"a comma splits a line", "# note,v 1 2 3\n", {"# note", "v 1 2 3"}},
        {"quotes keep commas and drop the quotes", "\"a,b\" , next\n", {"a,b", "next"}},
        {"an unclosed quote stops at its line end", "\"open\nnext", {"open", "next"}},
        {"a last line without line end is whole", "one\ntwo", {"one", "two"}},
    };
    for (const Case& c : cases) EXPECT_EQ(textItems(c.contents), c.expected) << c.name;
}

TEST(TextItems, EndOfFileReadsEmptyAndLongItemsAreCut) {
    ScratchDir dir;
    ScratchDir::write("f.txt", std::string(5000, 'x') + "\n");
    TextReader reader("f.txt");
    EXPECT_EQ(reader.readText().size(), 4096u);
    EXPECT_EQ(reader.readText().size(), 904u);
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.readText(), "");
    EXPECT_EQ(reader.readInt(), 0);
    EXPECT_EQ(reader.readSingle(), 0.0f);
}

TEST(NumberItems, BlankEndsAnItemAndLeavesTheComma) {
    EXPECT_EQ(numberItems("1 ,2\n", 3), (std::vector<double>{1, 0, 2}));
    EXPECT_EQ(numberItems("1 2\t3\n4,5", 5), (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(numberItems("\"7\" , 8\n", 2), (std::vector<double>{7, 8}));
}

TEST(NumberItems, OverlongItemsAreCutAndTheRestIsTheNextItem) {
    // 11 characters for integers, 22 for reals.
    EXPECT_EQ(numberItems("123456789012345\n", 2, true), (std::vector<double>{static_cast<int32_t>(12345678901LL), 2345}));
    EXPECT_EQ(numberItems("1.00000000000000000000123\n", 2), (std::vector<double>{1.0, 123}));
}

TEST(NumberItems, Conversions) {
    ScratchDir dir;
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
    for (int i = 0; i < 30000; ++i) contents += std::to_string(i) + (i % 3 ? "," : "\r\n");
    ScratchDir dir;
    ScratchDir::write("f.txt", contents);
    TextReader reader("f.txt");
    for (int i = 0; i < 30000; ++i) ASSERT_EQ(reader.readInt(), i);
    EXPECT_TRUE(reader.atEnd());
}

}  // namespace
