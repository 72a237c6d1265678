// The editor's menu bar and drop-down menus: layout, hit tests and clicks,
// seen through a painter that records what would be drawn.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/sim/editor_test_fixture.h"

using editortest::EditorFixture;

namespace {

struct Box {
    float x, y;
    int w, h;
    bool highlight;
};
struct Entry {
    float left, top, right, bottom;
    bool hovered;
    std::string text;
};

struct Recorder : EditorUiPainter {
    std::vector<Box> boxes;
    std::vector<std::string> labelTexts;
    int hovered = -2;
    std::vector<Entry> entries;
    void box(float x, float y, int w, int h, bool highlight) override { boxes.push_back({x, y, w, h, highlight}); }
    void labels(const std::vector<std::string>& texts, int h) override {
        labelTexts = texts;
        hovered = h;
    }
    void menuEntry(float l, float t, float r, float b, bool h, const std::string& text) override {
        entries.push_back({l, t, r, b, h, text});
    }
};

class EditorUi : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        textureFont = TextureFontSettings();
        for (int& a : textureFont.advance) a = 10;  // every character 10 pixels
    }
    Recorder pass(int x, int y, int button) {
        MouseData& m = inputState.mouseData;
        m.x = x;
        m.y = y;
        m.buttonDown = button;
        Recorder r;
        editorUiPass(&r);
        return r;
    }
};

TEST_F(EditorUi, PointerInRectIncludesTopLeftExcludesBottomRight) {
    const struct {
        int x, y, inside;
    } cases[] = {{10, 20, 1}, {9, 20, 0}, {10, 19, 0}, {109, 41, 1}, {110, 41, 0}, {109, 42, 0}};
    for (const auto& c : cases) {
        inputState.mouseData.x = c.x;
        inputState.mouseData.y = c.y;
        EXPECT_EQ(pointerInRect(10.0f, 20.0f, 100, 22), c.inside) << c.x << "," << c.y;
    }
    inputState.mouseData.x = 12;
    inputState.mouseData.y = 3;
    EXPECT_EQ(pointerInRect(11.5f, 2.4f, 1, 1), 1);
    EXPECT_EQ(pointerInRect(12.5f, 2.4f, 1, 1), 0);
}

TEST_F(EditorUi, ButtonsAreLaidOutFromTheirTexts) {
    Recorder r = pass(700, 400, 0);
    ASSERT_EQ(r.boxes.size(), 3u);  // Node Location mode: no fourth button
    EXPECT_EQ(r.labelTexts[0], "File: /data/tracks/0.trk");
    EXPECT_EQ(r.labelTexts[1], "Editing Mode: Node Location");
    EXPECT_EQ(r.labelTexts[2], "Display Mode: Wire");
    EXPECT_EQ(r.boxes[0].w, 24 * 10 + 24);
    EXPECT_EQ(r.boxes[1].y, 24.0f);
    EXPECT_EQ(r.boxes[2].y, 48.0f);
    EXPECT_EQ(r.boxes[2].h, 22);
    EXPECT_EQ(r.hovered, -1);
    EXPECT_EQ(editorState.pointerOverUi, 0);

    for (int& a : textureFont.advance) a = 1;  // narrow text: at least 100 wide
    r = pass(700, 400, 0);
    EXPECT_EQ(r.boxes[0].w, 124);
}

TEST_F(EditorUi, ClickOnAButtonOpensItsMenuAtThePointer) {
    Recorder r = pass(30, 30, 0);  // over button 2, not clicking
    EXPECT_EQ(r.hovered, 1);
    EXPECT_TRUE(r.boxes[1].highlight);
    EXPECT_EQ(editorState.pointerOverUi, 1);
    EXPECT_EQ(editorState.menuOpen, 0);

    pass(30, 30, 1);
    EXPECT_EQ(editorState.menuType, 2);
    EXPECT_EQ(editorState.menuOpen, 1);
    EXPECT_EQ(editorState.menuX, 30.0f);
    EXPECT_EQ(editorState.menuY, 30.0f);
    EXPECT_EQ(frameClock.keyGuardTick, frameClock.tick + 150);

    // While the menu is open the bar does not react.
    r = pass(10, 5, 0);
    EXPECT_EQ(r.hovered, -1);
    EXPECT_EQ(editorState.pointerOverUi, 1);
    ASSERT_EQ(r.entries.size(), 5u);
    EXPECT_EQ(r.entries[4].text, "Dome");
    EXPECT_FLOAT_EQ(r.entries[1].top, 30 + 24 + 2.4f);
    EXPECT_FLOAT_EQ(r.entries[1].left, 34.0f);
}

TEST_F(EditorUi, DisplayButtonTogglesOncePerGuard) {
    pass(10, 50, 1);
    EXPECT_EQ(editorState.displayMode, 1);
    pass(10, 50, 1);
    EXPECT_EQ(editorState.displayMode, 1);
    frameClock.tick += 151;
    pass(10, 50, 1);
    EXPECT_EQ(editorState.displayMode, 0);
}

TEST_F(EditorUi, ChoosingAnEntryActsAtOnceAndClosesTheMenu) {
    editorState.menuType = 2;
    editorState.menuOpen = 1;
    editorState.menuX = 200;
    editorState.menuY = 100;
    frameClock.keyGuardTick = frameClock.tick + 100;  // held since opening: no wait for the guard
    pass(210, 100 + 24 * 4 + 10, 1);                  // on "Dome"
    EXPECT_EQ(editorState.editMode, kEditDome);
    EXPECT_EQ(editorState.displayMode, 1);
    EXPECT_EQ(editorState.menuOpen, 0);
    EXPECT_EQ(editorState.menuType, 0);
    EXPECT_EQ(frameClock.keyGuardTick, frameClock.tick + 150);
}

TEST_F(EditorUi, ClickOffTheMenuClosesItOnlyAfterTheGuard) {
    editorState.menuType = 1;
    editorState.menuOpen = 1;
    editorState.menuX = 200;
    editorState.menuY = 100;
    frameClock.keyGuardTick = frameClock.tick + 50;
    pass(600, 400, 1);
    EXPECT_EQ(editorState.menuOpen, 1);
    frameClock.tick += 51;
    pass(600, 400, 1);
    EXPECT_EQ(editorState.menuOpen, 0);
    EXPECT_EQ(editorState.menuType, 0);
    EXPECT_EQ(loopExit, 0);
}

TEST_F(EditorUi, FileMenuEntriesResetSaveLoadAndExit) {
    auto choose = [this](int entry) {
        editorState.menuType = 1;
        editorState.menuOpen = 1;
        editorState.menuX = 0;
        editorState.menuY = 200;
        pass(10, 200 + 24 * entry + 10, 0);  // the press starts in the open menu
        pass(10, 200 + 24 * entry + 10, 1);
        EXPECT_EQ(editorState.menuOpen, 0) << entry;
    };
    trackSegments[4].position = {0.5f, 0, 0.5f};
    choose(1);  // Save
    trackSegments[4].position = {3, 3, 3};
    choose(2);  // Load
    EXPECT_FLOAT_EQ(trackSegments[4].position.x, 0.5f);
    EXPECT_EQ(loopExit, 0);
    choose(0);  // New: the default circle
    EXPECT_FLOAT_EQ(trackSegments[4].position.x, startCirclePoint(4).x);
    EXPECT_GE(static_cast<int>(segmentStyles.size()), 5);
    choose(3);  // Exit
    EXPECT_EQ(loopExit, 1);
}

TEST_F(EditorUi, StyleMenuListsStylesAndPicksOne) {
    editorState.editMode = kEditSegmentStyle;
    Recorder r = pass(700, 400, 0);
    ASSERT_EQ(r.labelTexts.size(), 4u);
    EXPECT_EQ(r.labelTexts[3], "Segment Style: data\\tracks\\seg1.obj");
    const auto entries = editorMenuEntries(3);
    ASSERT_GE(entries.size(), 5u);
    EXPECT_EQ(entries[4], "data\\tracks\\seg5.obj");
    chooseEditorMenuEntry(3, 3);
    EXPECT_EQ(editorState.currentStyle, 3);
}

TEST_F(EditorUi, ObjectFileButtonOnlyWithAnObject) {
    editorState.editMode = kEditObject;
    editorState.selectedPoint = 2;
    Recorder r = pass(700, 400, 0);
    EXPECT_EQ(r.boxes.size(), 3u);

    SegmentObject o;
    o.model = editorState.buildings[0].model;
    o.list = editorState.buildings[0].list;
    trackSegments[2].objects.push_back(o);
    r = pass(700, 400, 0);
    ASSERT_EQ(r.labelTexts.size(), 4u);
    EXPECT_EQ(r.labelTexts[3], "Object File: data\\buildings\\two-towers.obj");

    chooseEditorMenuEntry(4, 2);
    EXPECT_EQ(trackSegments[2].objects[0].model, editorState.buildings[2].model);
    EXPECT_EQ(trackSegments[2].objects[0].list, editorState.buildings[2].list);
}

// Whole editor frames on the fake platform, as the editor loop runs them:
// poll, step, pointer step (the 3-D point and the interface pass), clock, 20 ms. The File button's menu opens at
// the press, so its entries sit just below and to the right of the pointer.
class EditorFrames : public EditorUi {
protected:
    void SetUp() override {
        EditorUi::SetUp();
        fakeSetTicks(10000);
        tickFrameClock();
    }
    void frame(int x, int y, int button) {
        fakeSetMouse(x, y, button == 1 ? 1 : 0);
        pollInput();
        editorStep();
        editorPointerStep();
        tickFrameClock();
        platformSleep(20);
    }
    // A track unlike the start-up circle, saved and opened as the editor opens one.
    void openPlayersTrack() {
        for (int s = 0; s < kSegmentSlots; ++s) {
            const Vec3f c = startCirclePoint(s);
            trackSegments[s].position = {c.x * 1.5f + 0.25f, 0.0f, c.z * 0.75f};
        }
        buildTrackNodes();
        ASSERT_TRUE(saveTrack());
        resetTrack();
        ASSERT_TRUE(editorLoadTrack());
        for (int s = 0; s < kSegmentSlots; ++s) opened_[s] = trackSegments[s].position;
    }
    void expectOpenedTrack(const char* where) {
        for (int s = 0; s < kSegmentSlots; ++s) {
            EXPECT_FLOAT_EQ(trackSegments[s].position.x, opened_[s].x) << where << ", segment " << s;
            EXPECT_FLOAT_EQ(trackSegments[s].position.z, opened_[s].z) << where << ", segment " << s;
        }
    }
    Vec3f opened_[kSegmentSlots];
};

bool fileExists(const char* path) {
    struct stat info;
    return stat(path, &info) == 0;
}

// Where the File menu's entries lie when the menu opened at (10, 10): entry i
// spans rows 12.4 to 30.4 plus 24 i, columns 14 to 62.
constexpr int kEntryX = 20;
int entryY(int entry) { return 20 + 24 * entry; }

std::string fileText(const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return "<none>";
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    return text;
}

// The editor opens the track the menu chose (player.dat), names it on the
// File button, and F2 saves into that file, leaving the default track alone.
TEST_F(EditorUi, OpensNamesAndSavesTheMenusTrack) {
    resetTrack();
    buildTrackNodes();
    ASSERT_TRUE(saveTrack("data\\tracks\\0.trk"));
    trackSegments[3].position = {0.5f, 0.0f, 0.25f};
    buildTrackNodes();
    ASSERT_TRUE(saveTrack("data\\tracks\\1.trk"));
    const std::string defaultTrack = fileText("data/tracks/0.trk");
    ScratchDir::write("player.dat", "1\nZED\n");
    resetTrack();
    fakeReportText().clear();

    loadEditorAssets();
    EXPECT_EQ(fakeReportText(), "");
    EXPECT_EQ(editorTrack, 1);
    EXPECT_FLOAT_EQ(trackSegments[3].position.x, 0.5f);
    EXPECT_FLOAT_EQ(trackSegments[3].position.z, 0.25f);
    EXPECT_EQ(pass(700, 400, 0).labelTexts[0], "File: /data/tracks/1.trk");

    trackSegments[3].position = {0.75f, 0.0f, 0.125f};
    hold({kKeyF2});
    step(0);
    hold({});
    EXPECT_EQ(fileText("data/tracks/0.trk"), defaultTrack);
    resetTrack();
    ASSERT_TRUE(loadTrack("data\\tracks\\1.trk"));
    EXPECT_FLOAT_EQ(trackSegments[3].position.x, 0.75f);
    EXPECT_FLOAT_EQ(trackSegments[3].position.z, 0.125f);
    editorTrack = 0;
}

// A press on "File" that slides onto New, Save or Load and lets go there,
// however quickly, leaves the track and the file alone; a save afterwards
// writes the track that was opened, not the start-up circle.
TEST_F(EditorFrames, PressOnFileSlidingOntoAnEntryDoesNothing) {
    openPlayersTrack();
    const struct {
        int entry;
        int slideFrames;  // frames from the press on File to the pointer on the entry
        int holdFrames;   // frames held on the entry before letting go
    } cases[] = {{0, 1, 0}, {0, 1, 1}, {0, 3, 2}, {0, 5, 0}, {0, 5, 20}, {1, 1, 0}, {1, 4, 3}, {2, 1, 0}, {2, 5, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE("entry " + std::to_string(c.entry) + ", slide " + std::to_string(c.slideFrames) + ", hold " +
                     std::to_string(c.holdFrames));
        std::remove("data/tracks/0.trk");  // any write would show
        frame(10, 10, 0);
        frame(10, 10, 1);  // the press on File opens its menu
        ASSERT_EQ(editorState.menuType, 1);
        for (int f = 1; f <= c.slideFrames; ++f)
            frame(10 + (kEntryX - 10) * f / c.slideFrames, 10 + (entryY(c.entry) - 10) * f / c.slideFrames, 1);
        for (int f = 0; f < c.holdFrames; ++f) frame(kEntryX, entryY(c.entry), 1);
        frame(kEntryX, entryY(c.entry), 0);  // let go over the entry
        expectOpenedTrack("after the slide");
        EXPECT_FALSE(fileExists("data/tracks/0.trk"));
        // Close whatever is left open, away from the bar.
        for (int f = 0; f < 10; ++f) frame(600, 400, f == 9 ? 1 : 0);
        frame(600, 400, 0);
        EXPECT_EQ(editorState.menuOpen, 0);
    }

    hold({kKeyF2});
    frame(600, 400, 0);
    hold({});
    resetTrack();
    ASSERT_TRUE(loadTrack());
    expectOpenedTrack("saved after the slides");
}

// The deliberate ways still work: a press that starts on the entry in the open
// menu, or a press begun in the open menu that is let go over the entry.
// Exit and the other menus keep the slide-through.
TEST_F(EditorFrames, DeliberateChoicesAndSlideThrough) {
    openPlayersTrack();
    std::remove("data/tracks/0.trk");

    // Click File, let go, then press on Save.
    frame(10, 10, 1);
    frame(10, 10, 0);
    frame(kEntryX, entryY(1), 1);
    EXPECT_TRUE(fileExists("data/tracks/0.trk"));
    EXPECT_EQ(editorState.menuOpen, 0);
    frame(600, 400, 0);
    for (int f = 0; f < 10; ++f) frame(600, 400, 0);

    // Click File, let go, press again at once beside the entries (inside the
    // guard, so the menu stays), slide onto New and let go there.
    frame(10, 10, 1);
    frame(10, 10, 0);
    frame(66, entryY(3), 1);
    EXPECT_EQ(editorState.menuOpen, 1);
    frame(kEntryX, entryY(0), 1);
    expectOpenedTrack("held on New");
    frame(kEntryX, entryY(0), 0);
    EXPECT_FLOAT_EQ(trackSegments[4].position.x, startCirclePoint(4).x);  // the new track
    for (int f = 0; f < 10; ++f) frame(600, 400, 0);

    // A press on Editing Mode that slides onto Dome chooses it on the way.
    frame(10, 34, 1);
    ASSERT_EQ(editorState.menuType, 2);
    frame(20, 34 + 24 * 4 + 10, 1);
    EXPECT_EQ(editorState.editMode, kEditDome);
    frame(20, 34 + 24 * 4 + 10, 0);
    for (int f = 0; f < 10; ++f) frame(600, 400, 0);

    // A press on File that slides onto Exit leaves the editor.
    frame(10, 10, 1);
    frame(kEntryX, entryY(3), 1);
    EXPECT_EQ(loopExit, 1);
}

// A failed save shows its line on a console row of its own, which the
// read-out the editor writes every frame never touches.
TEST_F(EditorFrames, FailedSaveLineStaysOnItsOwnRow) {
    std::remove("data/tracks/0.trk");
    ASSERT_EQ(mkdir("data/tracks/0.trk", 0755), 0);  // a folder in the file's place: the rename fails
    fakeConsoleText().clear();
    hold({kKeyF2});
    frame(600, 400, 0);
    hold({});
    const std::string row = "\x1b[" + std::to_string(kEditorFileRow) + ";1H";
    const std::string& console = fakeConsoleText();
    const size_t at = console.find(row);
    ASSERT_NE(at, std::string::npos) << console;
    EXPECT_EQ(console.compare(at + row.size(), 18, "data\\tracks\\0.trk:"), 0) << console.substr(at);
    EXPECT_NE(console.find("could not be written", at), std::string::npos);

    fakeConsoleText().clear();
    for (int f = 0; f < 20; ++f) frame(600, 400, 0);
    EXPECT_NE(fakeConsoleText().find("\x1b[1;1H"), std::string::npos);  // the read-out goes on
    EXPECT_EQ(fakeConsoleText().find(row), std::string::npos);
    rmdir("data/tracks/0.trk");
}

}  // namespace
