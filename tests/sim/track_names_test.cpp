// Track names from data\tracks\names.txt: a name per line, and a fallback with
// one reported line when the file or the line is missing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "app/platform_fake.h"
#include "tests/sim/scratch_dir.h"
#include "track/track.h"

namespace {

// Counts line ends, so each report must end in one to be counted. The begin and end iterators come
// from two calls, which works because fakeReportText returns a reference to one string.
int reportedLines() { return static_cast<int>(std::count(fakeReportText().begin(), fakeReportText().end(), '\n')); }

struct NameCase {
    const char* what;
    const char* file;  // nullptr: no names file at all
    int index;
    const char* name;
    int reports;
};

// Indexes count from 0, and the fallback prints the index as given, so a missing third line is
// "TRACK 2". The overlong name has 40 digits and is cut to 32. An empty file still exists, unlike
// nullptr, yet both give the fallback and one report.
const NameCase kCases[] = {
    {"first line", "BRENLO\r\nHALDEN REACH\r\nKORRIN KNOT\r\n", 0, "BRENLO", 0},
    {"third line", "BRENLO\r\nHALDEN REACH\r\nKORRIN KNOT\r\n", 2, "KORRIN KNOT", 0},
    {"LF line ends, no final line end", "A\nB\nC", 2, "C", 0},
    {"blanks around the name", "A\r\n   WIDE  \t\r\n", 1, "WIDE", 0},
    {"overlong name", "A\r\n0123456789012345678901234567890123456789\r\n", 1, "01234567890123456789012345678901", 0},
    {"past the last line", "BRENLO\r\nHALDEN REACH\r\n", 2, "TRACK 2", 1},
    {"empty file", "", 0, "TRACK 0", 1},
    {"negative index", "BRENLO\r\n", -1, "TRACK -1", 1},
    {"no file", nullptr, 1, "TRACK 1", 1},
};

TEST(TrackNames, ReadFromTheNamesFileOrFallBack) {
    for (const NameCase& c : kCases) {
        // A new directory for each case keeps an earlier names file from reaching the "no file"
        // case.
        ScratchDir dir;
        mkdir("data", 0755);
        mkdir("data/tracks", 0755);
        if (c.file) ScratchDir::write("data/tracks/names.txt", c.file);
        // Reports pile up in one string, so it is emptied before the call whose lines are counted.
        fakeReportText().clear();
        EXPECT_EQ(trackName(c.index), c.name) << c.what;
        EXPECT_EQ(reportedLines(), c.reports) << c.what << ": " << fakeReportText();
        if (c.reports) {
            EXPECT_NE(fakeReportText().find("data\\tracks\\names.txt"), std::string::npos) << c.what;
        }
    }
}

TEST(TrackNames, TrackFilesAreNumbered) {
    EXPECT_EQ(trackFilePath(0), "data\\tracks\\0.trk");
    EXPECT_EQ(trackFilePath(0), kTrackFilePath);
    EXPECT_EQ(trackFilePath(2), "data\\tracks\\2.trk");
}

}  // namespace
