/*
 * Drives saveTrack, loadTrack and trackFileText against the global track tables and checks the
 * text format, the round trip and the refusals. Most tests build a track in memory with makeTrack,
 * turn it into lines, alter one item by its line index, write the result to data/tracks/0.trk and
 * load it. Those indices rest on the layout: 3 header lines, 4 per segment plus 5 per object, 14
 * per node, 9 of trailer. The tables, the model table and the fake report are shared state, so the
 * fixture resets them before each test. trackFileText doubles as a snapshot to show that a refused
 * load changed nothing.
 */
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cmath>
#include <fstream>
#include <sstream>

#include "app/platform_fake.h"
#include "tests/sim/scratch_dir.h"
#include "tests/sim/track_meshes.h"
#include "track/track.h"

namespace {

// Counts the list names handed out since SetUp, so a test can tell from the difference how many
// models were compiled.
uint32_t listCounter = 0;
// Handed to initTrackTables as the source of list names. The increment comes first, so the first
// name is 1, and the latest name equals listCounter.
uint32_t countingListName() { return ++listCounter; }

// Game paths use backslashes, while the tests reach the same files on disk with forward slashes.
// At 19 characters the name fits the 32-byte field with 13 bytes of padding.
const char* const kTreePath = "data\\props\\tree.obj";

// Reads the bytes unchanged, including CR and the NUL padding of names. A file that cannot be
// opened gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Splits at CR LF and drops the separators. A final CR LF adds no empty line, so the size is the
// number of items in a saved track; text after the last separator still counts as a line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(text.substr(start, at - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Puts back the first count lines, each with its CR LF, the last one included. A count past the
// end takes all lines, and 0 gives an empty file.
std::string joinLines(const std::vector<std::string>& lines, size_t count) {
    std::string out;
    for (size_t i = 0; i < count && i < lines.size(); ++i) out += lines[i] + "\r\n";
    return out;
}

// gtest builds a new fixture for each test, but the tables, models and report it works on are
// global and outlive it, hence the resets in SetUp.
class TrackFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        freeAllModels();
        // Restarted before the tables are set up again, so list names count from 1 in each test.
        listCounter = 0;
        initTrackTables(countingListName);
        trackInfo = TrackInfo{};
        trackfixture::writeTrackData();
        // Cleared last, so a test that expects an exact report sees just the lines its own calls
        // caused.
        fakeReportText().clear();
    }
    void TearDown() override { freeAllModels(); }

    // A track with a bend, three styles, objects on two segments and a full trailer.
    void makeTrack() {
        // Order matters here: the control point moves before the nodes are built from the
        // segments, and the style names are set before resolveSegmentStyles turns them into
        // indices.
        resetTrack();
        trackSegments[4].position = {1.5f, 0.25f, -0.75f};
        buildTrackNodes();
        for (int n = 100; n < 140; ++n) trackNodes[n].styleName.assign("data\\tracks\\seg2");
        trackNodes[300].styleName.assign("data\\tracks\\seg3");
        resolveSegmentStyles();
        int tree = loadModel(kTreePath);
        // The initializer gives scale before yaw (1.5, then 45), but the file stores yaw before
        // scale. The byte-exact test relies on these values being different.
        trackSegments[3].objects = {{0.5f, -0.25f, tree, 0, 1.5f, 45.0f}, {-2.0f, 3.0f, tree, 0, 0.75f, -90.0f}};
        // A very small and a seven-digit value, to take the number format to its exponent form and
        // to the limit of its precision.
        trackSegments[20].objects = {{1e-5f, 123456.7f, tree, 0, 2.0f, 0.0f}};
        trackInfo = {7, {1.5f, -2.0f, 3e-8f}, 250.0f, {0.1f, -3.0f, 12.5f}, -30.25f, 720.0f};
    }

    // Constructed before SetUp writes the track data and destroyed after TearDown, so the files
    // last for the whole test.
    ScratchDir dir;
};

// The file keeps about seven significant digits, so equality is relative above 1 and absolute
// below: 123456.7 may be off by about 0.12, 0.25 by 0.000001.
void expectClose(float got, float want) {
    EXPECT_NEAR(got, want, 1e-6 * std::max(1.0f, std::fabs(want)));
}
void expectClose(const Vec3f& got, const Vec3f& want) {
    expectClose(got.x, want.x);
    expectClose(got.y, want.y);
    expectClose(got.z, want.z);
}

TEST_F(TrackFileTest, SaveThenLoadReproducesEveryStoredField) {
    makeTrack();
    ASSERT_TRUE(saveTrack());
    // Copies, since the tables are reset and then overwritten by the load.
    const std::vector<TrackNode> nodes(trackNodes, trackNodes + kNodeSlots);
    std::vector<TrackSegment> segments(trackSegments, trackSegments + kSegmentSlots);
    const TrackInfo info = trackInfo;

    // Scramble what the file stores, then read it back.
    initTrackTables(countingListName);
    // Cleared by hand, so that the trailer and start node compared below can have come from the
    // file alone.
    trackInfo = TrackInfo{};
    ASSERT_TRUE(loadTrack());
    EXPECT_EQ(fakeReportText(), "");

    EXPECT_EQ(segmentCount, 32);
    EXPECT_EQ(nodeCount, 512);
    EXPECT_EQ(trackInfo.startNode, info.startNode);
    expectClose(trackInfo.domePosition, info.domePosition);
    expectClose(trackInfo.domeScale, info.domeScale);
    expectClose(trackInfo.editorOffset, info.editorOffset);
    expectClose(trackInfo.editorPitch, info.editorPitch);
    expectClose(trackInfo.editorYaw, info.editorYaw);
    for (int s = 0; s < 32; ++s) {
        SCOPED_TRACE(s);
        expectClose(trackSegments[s].position, segments[s].position);
        ASSERT_EQ(trackSegments[s].objects.size(), segments[s].objects.size());
        for (size_t o = 0; o < segments[s].objects.size(); ++o) {
            const SegmentObject& got = trackSegments[s].objects[o];
            const SegmentObject& want = segments[s].objects[o];
            expectClose(got.x, want.x);
            expectClose(got.z, want.z);
            expectClose(got.yaw, want.yaw);
            expectClose(got.scale, want.scale);
            // The file stores the model's name, not its index, so the name is what must survive.
            EXPECT_STREQ(modelTable.models[static_cast<size_t>(got.model)].name, kTreePath);
        }
    }
    for (int n = 0; n < 512; ++n) {
        SCOPED_TRACE(n);
        expectClose(trackNodes[n].position, nodes[n].position);
        expectClose(trackNodes[n].forward, nodes[n].forward);
        expectClose(trackNodes[n].up, nodes[n].up);
        expectClose(trackNodes[n].side, nodes[n].side);
        expectClose(trackNodes[n].bank, nodes[n].bank);
        EXPECT_TRUE(trackNodes[n].styleName == nodes[n].styleName);
        // The index is not among a node's 14 lines; the load has to work it out again from the
        // style names.
        EXPECT_EQ(trackNodes[n].styleIndex, nodes[n].styleIndex);
    }
    // Nodes 100 to 139 use seg2, node 300 uses seg3 and the rest seg1: 512 nodes, but three
    // styles.
    EXPECT_EQ(static_cast<int>(segmentStyles.size()), 3);
}

TEST_F(TrackFileTest, WrittenFormsAreByteExact) {
    makeTrack();
    // Values picked for their written form. The nodes are not rebuilt afterwards, so the change
    // shows in the segment lines alone.
    trackSegments[0].position = {-0.5f, 1.0f, 1234567.8f};
    trackSegments[1].position = {0.0f, 1e-5f, -2.5e12f};
    const std::string text = trackFileText();
    const std::vector<std::string> lines = linesOf(text);

    // 3 header lines, 32 segments of 4, 512 nodes of 14 and 9 trailer lines make 7308; each of the
    // three objects adds 5.
    ASSERT_EQ(lines.size(), 7308u + 5 * 3);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);  // no bare line feeds
    // The check above looks at the first line feed; this loop covers the rest. The test for i == 0
    // keeps text[i - 1] inside the string.
    size_t bareLf = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++bareLf;
    EXPECT_EQ(bareLf, 0u);

    // A number that is not negative starts with a blank where the minus sign would stand, so \"
    // 32\" and \"-0.5\" are both plain forms.
    EXPECT_EQ(lines[0], " 32");
    EXPECT_EQ(lines[1], " 512");
    EXPECT_EQ(lines[2], " 7");
    // Segment 0: control point and no objects.
    EXPECT_EQ(lines[3], "-0.5");
    EXPECT_EQ(lines[4], " 1");
    EXPECT_EQ(lines[5], " 1234568");
    // 1234567.8 is rounded to seven significant digits, which leaves no decimals.
    EXPECT_EQ(lines[6], " 0");
    EXPECT_EQ(lines[7], " 0");
    EXPECT_EQ(lines[8], " 1e-05");
    EXPECT_EQ(lines[9], "-2.5e+12");
    EXPECT_EQ(lines[10], " 0");
    // Segment 3's first object: x, z, yaw, scale, then the model name.
    size_t at = 3 + 3 * 4 + 3;
    // Index 18: 3 header lines, three segments without objects at 4 lines each, and the 3
    // coordinates of segment 3. Its object count comes next.
    EXPECT_EQ(lines[at], " 2");
    EXPECT_EQ(lines[at + 1], " 0.5");
    EXPECT_EQ(lines[at + 2], "-0.25");
    EXPECT_EQ(lines[at + 3], " 45");
    EXPECT_EQ(lines[at + 4], " 1.5");
    // The padding is built with an explicit length because a literal would end at its first NUL:
    // 19 characters and 13 NULs.
    EXPECT_EQ(lines[at + 5], std::string(kTreePath) + std::string(32 - std::string(kTreePath).size(), '\0'));
    // The first node's style name, padded to exactly 32 bytes.
    const size_t firstNode = 3 + 32 * 4 + 5 * 3;
    EXPECT_EQ(lines[firstNode + 13].size(), 32u);
    EXPECT_EQ(lines[firstNode + 13], std::string("data\\tracks\\seg1") + std::string(16, '\0'));
    // The trailer: dome position, dome scale, editor offset, pitch, yaw.
    const std::vector<std::string> trailer(lines.end() - 9, lines.end());
    EXPECT_EQ(trailer, (std::vector<std::string>{" 1.5", "-2", " 3e-08", " 250", " 0.1", "-3", " 12.5", "-30.25", " 720"}));

    ASSERT_TRUE(saveTrack());
    // Ties the two together: what trackFileText returns is what saveTrack puts on disk, so the
    // other tests may edit the text instead of a saved file.
    EXPECT_EQ(readFile("data/tracks/0.trk"), text);
}

TEST_F(TrackFileTest, NamesReadTheSameWithOrWithoutPadding) {
    makeTrack();
    std::string text = trackFileText();
    // Without its NULs a name ends at the line end, so this version has names of varying length.
    std::string bare;
    for (char c : text)
        if (c != '\0') bare += c;
    ScratchDir::write("data/tracks/0.trk", bare);
    ASSERT_TRUE(loadTrack());
    // Kept as copies, since the second load overwrites the node names.
    std::vector<std::string> plain;
    for (int n = 0; n < 512; ++n) plain.push_back(trackNodes[n].styleName.str());
    const int tree = trackSegments[3].objects[0].model;

    ScratchDir::write("data/tracks/0.trk", text);
    ASSERT_TRUE(loadTrack());
    for (int n = 0; n < 512; ++n) EXPECT_EQ(trackNodes[n].styleName.str(), plain[static_cast<size_t>(n)]) << n;
    EXPECT_EQ(trackNodes[120].styleName.str(), "data\\tracks\\seg2");
    EXPECT_EQ(trackSegments[3].objects[0].model, tree);
    EXPECT_EQ(fakeReportText(), "");
}

TEST_F(TrackFileTest, SceneryIsSharedByNameAndCompiledOnce) {
    makeTrack();
    ASSERT_TRUE(saveTrack());
    // Drops the tree that makeTrack loaded; otherwise the track would find it by name and the
    // counts below would show nothing.
    freeAllModels();
    const uint32_t namesBefore = listCounter;
    ASSERT_TRUE(loadTrack());
    const size_t models = modelTable.models.size();
    const SegmentObject& a = trackSegments[3].objects[0];
    const SegmentObject& b = trackSegments[3].objects[1];
    const SegmentObject& c = trackSegments[20].objects[0];
    EXPECT_EQ(a.model, b.model);
    EXPECT_EQ(a.model, c.model);
    EXPECT_EQ(a.list, modelTable.models[static_cast<size_t>(a.model)].displayList);
    EXPECT_EQ(listCounter, namesBefore + 1);  // one list name for the one scenery model
    // The newest name handed out is the tree's own list, so the one name counted above did go to
    // the scenery.
    EXPECT_EQ(static_cast<uint32_t>(a.list), listCounter);
    EXPECT_EQ(c.list, a.list);

    // Loading again finds everything by name.
    ASSERT_TRUE(loadTrack());
    // No models were freed between the two loads, so a growing table would mean that a name was
    // not recognised.
    EXPECT_EQ(modelTable.models.size(), models);
    EXPECT_EQ(listCounter, namesBefore + 1);
    EXPECT_EQ(trackSegments[3].objects[0].list, a.list);
}

// A name longer than the 32 characters a model keeps is still found again:
// its file is read once, not once for every object naming it.
TEST_F(TrackFileTest, ALongModelNameIsReadOnceForAllItsObjects) {
    makeTrack();
    // 11 + 40 + 4 = 55 characters, well past the 32 that a padded field holds.
    const std::string longName = "data\\props\\" + std::string(40, 'w') + ".obj";
    ScratchDir::write("data/props/" + std::string(40, 'w') + ".obj", "o w\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    std::vector<std::string> lines = linesOf(trackFileText());
    const size_t firstName = 3 + 3 * 4 + 3 + 1 + 4;  // model name of object 0 of segment 3
    lines[firstName] = longName;
    lines[firstName + 5] = longName;
    ScratchDir::write("data/tracks/0.trk", joinLines(lines, lines.size()));
    freeAllModels();
    ASSERT_TRUE(loadTrack());
    int named = 0;
    // Compared through path, which holds the full name; the shortened name could not equal
    // longName.
    for (const Model& m : modelTable.models) named += m.path == longName ? 1 : 0;
    EXPECT_EQ(named, 1);
    EXPECT_EQ(trackSegments[3].objects[0].model, trackSegments[3].objects[1].model);
}

// Every name a track gives for a file must lead into the data folder; the
// track is refused in one line naming the file and the name.
TEST_F(TrackFileTest, NamesOutsideTheDataFolderRefuseTheTrack) {
    struct Case {
        const char* name;
        const char* why;  // empty: taken
    };
    // Several names break more than one rule, and the reason given is the more specific one:
    // \"C:\\props\\tree.obj\" is also outside the data folder, but is reported as a drive.
    // \"..obj\" is taken because it merely begins with two dots, and device names count with or
    // without an extension.
    const Case cases[] = {
        {"data\\props\\tree.obj", ""},
        {"data\\props\\..obj", ""},
        {"/proc/self/pagemap", "holds a forward slash (game paths use backslashes)"},
        {"\\proc\\self\\pagemap", "starts at the root"},
        {"data\\..\\..\\etc\\passwd", "climbs out with \"..\""},
        {"data\\props\\..", "climbs out with \"..\""},
        {"C:\\props\\tree.obj", "names a drive or a device"},
        {"data\\props\\CON.obj", "names a device"},
        {"data\\props\\com1", "names a device"},
        {"props\\tree.obj", "is not in the game's data folder"},
        {"data\\props\\tree\t.obj", "holds a control character"},
    };
    makeTrack();
    const std::vector<std::string> lines = linesOf(trackFileText());
    const size_t firstName = 3 + 3 * 4 + 3 + 1 + 4;  // model name of object 0 of segment 3
    // Style name of node 0: after every segment (its point, its count, its three objects in all), the
    // node's position, frame and bank.
    const size_t firstStyle = 3 + 32 * 4 + 3 * 5 + 13;
    // Guards the hand-counted index: if the layout changed, the loop below would overwrite a
    // number instead of a style name. The comparison stops at 16 characters because padding
    // follows.
    ASSERT_EQ(lines[firstStyle].substr(0, 16), "data\\tracks\\seg1");
    for (const Case& c : cases)
        for (const size_t at : {firstName, firstStyle}) {
            // A fresh copy each time, so exactly one name in the file differs from a good track.
            std::vector<std::string> changed = lines;
            changed[at] = c.name;
            ScratchDir::write("data/tracks/0.trk", joinLines(changed, changed.size()));
            fakeReportText().clear();
            const bool loaded = loadTrack();
            const char* what = at == firstName ? "model" : "style";
            // For a name that is taken just the result counts: a model file that does not exist
            // may still be reported, yet the track loads.
            if (*c.why == '\0') {
                EXPECT_TRUE(loaded) << what << " " << c.name << ": " << fakeReportText();
                continue;
            }
            EXPECT_FALSE(loaded) << what << " " << c.name;
            EXPECT_EQ(fakeReportText(), std::string("data\\tracks\\0.trk: names the ") + what + " \"" + c.name +
                                            "\", which " + c.why + "; the track is not loaded\n");
        }
}

TEST_F(TrackFileTest, MissingFileLeavesTheTablesAndSaysSo) {
    makeTrack();
    const std::string before = trackFileText();
    // makeTrack fills the tables but writes no track file, so there is nothing to open.
    EXPECT_FALSE(loadTrack());
    EXPECT_EQ(fakeReportText(), "data\\tracks\\0.trk: cannot be opened; there is no track to race on\n");
    EXPECT_EQ(trackFileText(), before);
}

TEST_F(TrackFileTest, ShortFileNamesWhereItEndedAndChangesNothing) {
    makeTrack();
    const std::vector<std::string> lines = linesOf(trackFileText());
    const size_t firstNode = 3 + 32 * 4 + 5 * 3;
    struct Case {
        // Number of whole lines left, so the first missing item is lines[keep]. With 4, the header
        // and one coordinate remain, and the report names the control point of segment 0 as a
        // whole.
        size_t keep;
        const char* where;
    } cases[] = {
        {0, "the segment count"},
        {2, "the start node"},
        {4, "the control point of segment 0"},
        {3 + 3 * 4 + 3 + 1 + 4, "the model name of object 0 of segment 3"},
        {3 + 3 * 4 + 3 + 1 + 5 + 2, "object 1 of segment 3"},
        {firstNode + 14 * 100 + 13, "the style name of node 100"},
        {firstNode + 14 * 511 + 5, "the frame of node 511"},
        {lines.size() - 1, "the editor yaw"},
    };
    // The tables hold something else than the file, so a partial read would show.
    initTrackTables(countingListName);
    // A plain track without the bend or the objects, so its text differs from that of the file
    // being loaded.
    resetTrack();
    const std::string before = trackFileText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        fakeReportText().clear();
        ScratchDir::write("data/tracks/0.trk", joinLines(lines, c.keep));
        EXPECT_FALSE(loadTrack());
        EXPECT_EQ(fakeReportText(), std::string("data\\tracks\\0.trk: ends early, at ") + c.where + "\n");
        EXPECT_EQ(trackFileText(), before);
        // Blank lines after the cut are no items: the same place is named.
        fakeReportText().clear();
        ScratchDir::write("data/tracks/0.trk", joinLines(lines, c.keep) + "\r\n\r\n  \r\n");
        EXPECT_FALSE(loadTrack());
        EXPECT_EQ(fakeReportText(), std::string("data\\tracks\\0.trk: ends early, at ") + c.where + "\n");
        EXPECT_EQ(trackFileText(), before);
    }
    // The last line without its line end still counts.
    std::string whole = joinLines(lines, lines.size());
    // Cuts the final CR LF, two bytes, and leaves the last number itself complete.
    ScratchDir::write("data/tracks/0.trk", whole.substr(0, whole.size() - 2));
    EXPECT_TRUE(loadTrack());
    EXPECT_FLOAT_EQ(trackInfo.editorYaw, 720.0f);
}

TEST_F(TrackFileTest, CountsAndStartNodeOutsideTheTablesAreRefused) {
    makeTrack();
    const std::vector<std::string> lines = linesOf(trackFileText());
    struct Case {
        // Index of the one line replaced; the rest of the file stays a good track. Index 18 is the
        // object count of segment 3.
        size_t line;
        const char* value;
        // The count reports name both numbers even if one is right, so both are read before either
        // is judged. Start node 512 is the first value past the end, as nodes run from 0 to 511.
        const char* report;
    } cases[] = {
        {0, " 40", "holds 40 segments and 512 nodes; a track has exactly 32 and 512"},
        {1, " 1024", "holds 32 segments and 1024 nodes; a track has exactly 32 and 512"},
        {0, " 16", "holds 16 segments and 512 nodes; a track has exactly 32 and 512"},
        {0, "-32", "holds -32 segments and 512 nodes; a track has exactly 32 and 512"},
        {2, " 512", "start node 512 is not a node of the track (0 to 511)"},
        {2, "-1", "start node -1 is not a node of the track (0 to 511)"},
        {3 + 3 * 4 + 3, "-2", "segment 3 has an object count of -2"},
    };
    initTrackTables(countingListName);
    resetTrack();
    const std::string before = trackFileText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        std::vector<std::string> changed = lines;
        changed[c.line] = c.value;
        fakeReportText().clear();
        ScratchDir::write("data/tracks/0.trk", joinLines(changed, changed.size()));
        EXPECT_FALSE(loadTrack());
        EXPECT_EQ(fakeReportText(), std::string("data\\tracks\\0.trk: ") + c.report + "\n");
        EXPECT_EQ(trackFileText(), before);
    }
}

TEST_F(TrackFileTest, NumbersTooLargeForASingleAreRefused) {
    // Read as they are, they would be infinities in the nodes and the ship.
    makeTrack();
    const std::vector<std::string> lines = linesOf(trackFileText());
    const size_t firstNode = 3 + 32 * 4 + 5 * 3;
    struct Case {
        // Within a node, offset 1 is the second position coordinate and offset 12 the bank. A
        // single ends near 3.4028e38, so 4e38 is just too large, though a double would hold it;
        // 1e999 is too large for a double as well.
        size_t line;
        const char* value;
        const char* where;
    } cases[] = {
        {3, " 1e999", "the control point of segment 0"},
        {firstNode + 14 * 5 + 1, "-1e39", "the position of node 5"},
        {firstNode + 14 * 9 + 12, " 4e38", "the bank of node 9"},
        {lines.size() - 1, " 1e40", "the editor yaw"},
    };
    initTrackTables(countingListName);
    resetTrack();
    const std::string before = trackFileText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        std::vector<std::string> changed = lines;
        changed[c.line] = c.value;
        fakeReportText().clear();
        ScratchDir::write("data/tracks/0.trk", joinLines(changed, changed.size()));
        EXPECT_FALSE(loadTrack());
        EXPECT_EQ(fakeReportText(),
                  std::string("data\\tracks\\0.trk: has a number too large for a single in ") + c.where + "\n");
        EXPECT_EQ(trackFileText(), before);
    }
    // The largest single still reads.
    std::vector<std::string> changed = lines;
    // Just under the limit, so the refusal must not start too early.
    changed[3] = " 3.4e38";
    ScratchDir::write("data/tracks/0.trk", joinLines(changed, changed.size()));
    EXPECT_TRUE(loadTrack());
    EXPECT_FLOAT_EQ(trackSegments[0].position.x, 3.4e38f);
}

TEST_F(TrackFileTest, ItemsMaySharePlainLines) {
    // The reader takes commas and blanks between numbers, as every text file of the game.
    makeTrack();
    std::vector<std::string> lines = linesOf(trackFileText());
    // Three lines become one, separated by a comma and by a blank. The items keep their order
    // while the file gets two lines shorter, so a reader that counted lines would go wrong from
    // here on.
    const std::string merged = lines[3] + "," + lines[4] + " " + lines[5];
    lines.erase(lines.begin() + 3, lines.begin() + 6);
    lines.insert(lines.begin() + 3, merged);
    ScratchDir::write("data/tracks/0.trk", joinLines(lines, lines.size()));
    const Vec3f want = trackSegments[0].position;
    initTrackTables(countingListName);
    ASSERT_TRUE(loadTrack());
    expectClose(trackSegments[0].position, want);
}

TEST_F(TrackFileTest, EndlessFilesAreNotReadAsTrackOrScenery) {
    // A FIFO nobody writes to and a device that never ends would hang the reader.
    ASSERT_EQ(mkfifo("data/tracks/0.trk", 0644), 0);
    EXPECT_FALSE(loadTrack());
    EXPECT_EQ(fakeReportText(), "data\\tracks\\0.trk: is not a regular file; there is no track to race on\n");
    // Removed before a regular file is written to the same path: opening the FIFO for writing
    // would wait for a reader.
    ASSERT_EQ(unlink("data/tracks/0.trk"), 0);

    // Scenery named "\dev\zero" is outside the data folder: the track is refused.
    makeTrack();
    ASSERT_EQ(mkfifo("data/props/pipe.obj", 0644), 0);
    std::vector<std::string> lines = linesOf(trackFileText());
    const size_t firstName = 3 + 3 * 4 + 3 + 1 + 4;  // model name of object 0 of segment 3
    lines[firstName] = "\\dev\\zero";
    ScratchDir::write("data/tracks/0.trk", joinLines(lines, lines.size()));
    freeAllModels();
    fakeReportText().clear();
    EXPECT_FALSE(loadTrack());
    EXPECT_EQ(fakeReportText(),
              "data\\tracks\\0.trk: names the model \"\\dev\\zero\", which starts at the root; the track is not "
              "loaded\n");
    // A FIFO inside it loads as an empty model, with one line.
    lines[firstName] = "data\\props\\zero.obj";
    // The second object's name. The two objects now show two cases: a file that does not exist and
    // one that is not regular.
    lines[firstName + 5] = "data\\props\\pipe.obj";
    ScratchDir::write("data/tracks/0.trk", joinLines(lines, lines.size()));
    fakeReportText().clear();
    ASSERT_TRUE(loadTrack());
    // One line for each model, in the order the objects stand in the file, and neither stops the
    // track from loading.
    EXPECT_EQ(fakeReportText(),
              "data\\props\\zero.obj: model missing or unreadable; loaded as an empty model\n"
              "data\\props\\pipe.obj: model not a regular file; loaded as an empty model\n");
    for (int o = 0; o < 2; ++o) {
        const Model& m = modelTable.models[static_cast<size_t>(trackSegments[3].objects[static_cast<size_t>(o)].model)];
        EXPECT_TRUE(m.vertices.empty());
        EXPECT_TRUE(m.objects.empty());
    }
}

// Runs body in a child process and returns its exit status: limits and
// dropped rights stay there.
int inChild(int (*body)()) {
    // The child works on a copy of memory, so its report and tables are lost to the parent. The
    // exit status is the one result passed back, which is why the bodies return codes.
    const pid_t child = fork();
    // _exit skips destructors and exit handlers, so the child does not run the fixture's cleanup
    // on files the parent still needs.
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    // A death by signal becomes 100 plus its number, apart from the small codes that the bodies
    // return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Root writes anywhere; without CAP_DAC_OVERRIDE the folder's own bits hold.
bool dropOverride() {
    // Pid 0 means the calling thread. Version 3 of this interface passes the capability sets as
    // two 32-bit halves, hence the array of two.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    // Clears one bit in the sets just read, so the other capabilities stay as they were. Without
    // the bit already, the call changes nothing and still succeeds.
    data[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
    return syscall(SYS_capset, &header, data) == 0;
}

TEST_F(TrackFileTest, SaveIntoAReadOnlyFolderOrOntoAFullDiskKeepsTheOldFile) {
    makeTrack();
    ASSERT_TRUE(saveTrack());
    const std::string old = readFile("data/tracks/0.trk");
    trackInfo.startNode = 9;  // what a failed save must not leave behind

    // A read-only folder, enforced by the kernel even for root.
    ASSERT_EQ(chmod("data/tracks", 0555), 0);
    // The codes tell the steps apart: 2 the setup failed, 3 the save succeeded although it must
    // not, 4 the report was different, 0 all as expected.
    const int readOnly = inChild([] {
        if (!dropOverride()) return 2;
        fakeReportText().clear();
        if (saveTrack()) return 3;
        return fakeReportText() == "data\\tracks\\0.trk: could not be written; the previous file is kept\n" ? 0 : 4;
    });
    // Restored before the result is checked, so the folder can be written and cleaned up again
    // whatever the child found.
    ASSERT_EQ(chmod("data/tracks", 0755), 0);
    EXPECT_EQ(readOnly, 0);
    EXPECT_EQ(readFile("data/tracks/0.trk"), old);

    // A full disk: the file-size limit fails the write part-way, as ENOSPC would.
    const int full = inChild([] {
        // Going over the size limit raises SIGXFSZ, which ends the process by default. Ignored, it
        // lets the write return an error that saveTrack can handle.
        signal(SIGXFSZ, SIG_IGN);
        // 4096 bytes is far below the file's size: more than 7300 lines of at least four bytes
        // each. The write therefore starts and then fails.
        rlimit limit{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        fakeReportText().clear();
        if (saveTrack()) return 3;
        return fakeReportText() == "data\\tracks\\0.trk: could not be written; the previous file is kept\n" ? 0 : 4;
    });
    EXPECT_EQ(full, 0);
    EXPECT_EQ(readFile("data/tracks/0.trk"), old);
    EXPECT_NE(access("data/tracks/0.trk.tmp", F_OK), 0) << "no temporary file is left behind";
}

TEST_F(TrackFileTest, SaveKeepsTheOldFileWhenItCannotWrite) {
    makeTrack();
    ASSERT_TRUE(saveTrack());
    const std::string old = readFile("data/tracks/0.trk");
    // A directory in the way of the temporary file makes the write fail.
    ASSERT_EQ(std::system("mkdir data/tracks/0.trk.tmp"), 0);
    // Makes the text to be saved differ from the old file, so the comparison at the end would
    // notice a replacement.
    trackInfo.startNode = 9;
    // Needs no child process: a directory cannot be opened for writing, even by root, so no rights
    // have to be dropped.
    EXPECT_FALSE(saveTrack());
    EXPECT_NE(fakeReportText().find("data\\tracks\\0.trk: could not be written"), std::string::npos);
    EXPECT_EQ(readFile("data/tracks/0.trk"), old);
}

}  // namespace
