// The editor's menu bar and drop-down menus: layout, hit tests and clicks,
// seen through a painter that records what would be drawn.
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
    EXPECT_EQ(editorState.editMode, 4);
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
    EXPECT_GE(styleCount, 5);
    choose(3);  // Exit
    EXPECT_EQ(loopExit, 1);
}

TEST_F(EditorUi, StyleMenuListsStylesAndPicksOne) {
    editorState.editMode = 1;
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
    editorState.editMode = 3;
    editorState.selectedPoint = 2;
    Recorder r = pass(700, 400, 0);
    EXPECT_EQ(r.boxes.size(), 3u);

    SegmentObject o;
    o.model = editorState.buildings[0].model;
    o.list = editorState.buildings[0].list;
    trackSegments[2].objects.push_back(o);
    trackSegments[2].objectCount = 1;
    r = pass(700, 400, 0);
    ASSERT_EQ(r.labelTexts.size(), 4u);
    EXPECT_EQ(r.labelTexts[3], "Object File: data\\buildings\\two-towers.obj");

    chooseEditorMenuEntry(4, 2);
    EXPECT_EQ(trackSegments[2].objects[0].model, editorState.buildings[2].model);
    EXPECT_EQ(trackSegments[2].objects[0].list, editorState.buildings[2].list);
}

}  // namespace
