// A fresh editor on the default track in an empty scratch directory (no data:
// models load empty), with a 800 x 500 screen and a clock whose guard is open.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/display.h"
#include "app/frameclock.h"
#include "app/input.h"
#include "app/platform_fake.h"
#include "editor/editor.h"
#include "tests/game_records.h"
#include "model/font.h"
#include "model/model.h"
#include "ship/ship.h"
#include "tests/sim/scratch_dir.h"
#include "track/track.h"

namespace editortest {

inline uint32_t nextListName() {
    static uint32_t name = 1000;
    return ++name;
}

class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        savedDisplay_ = displayState;
        savedFont_ = textureFont;
        fakeReset();
        modelTable = ModelTable();
        initTrackTables(nextListName);
        editorState = EditorState();
        trackInfo = TrackInfo();
        resetGameRecords();
        frameClock.tick = 1000;
        displayState.width = 800;
        displayState.height = 500;
        displayState.viewportHeight = 500;
        displayState.viewport[2] = 800;
        displayState.viewport[3] = 500;
        displayState.degToRad = kDegToRad;
        writeEmptyModels();
        loadEditorAssets();
        editorState.editorAssetsLoaded = 1;
        buildTrackNodes();
        pollInput();
        fakeReportText().clear();
    }
    void TearDown() override {
        loopExit = 0;
        displayState = savedDisplay_;
        textureFont = savedFont_;
    }

    // Empty model files for the styles and buildings, so loads stay quiet.
    static void writeEmptyModels() {
        mkdir("data", 0755);
        mkdir("data/tracks", 0755);
        mkdir("data/buildings", 0755);
        for (int i = 1; i <= 5; ++i)
            for (const char* suffix : {".obj", "clip.obj", "clip_temp.obj"})
                ScratchDir::write("data/tracks/seg" + std::to_string(i) + suffix, "");
        for (const char* name : {"two-towers", "sandwich", "i-shaped"})
            ScratchDir::write(std::string("data/buildings/") + name + ".obj", "");
    }

    // Keys down for the next frames (all others up).
    void hold(const std::vector<int>& keys) {
        for (int k = 0; k < kKeyStateSize; ++k) fakeSetKey(k, false);
        for (int k : keys) fakeSetKey(k, true);
        pollInput();
    }
    // One editorStep with this pointer state.
    void step(int button, int dx = 0, int dy = 0, int y = 100) {
        MouseData& m = inputState.mouseData;
        m.buttonDown = button;
        m.deltaX = dx;
        m.deltaY = dy;
        m.y = y;
        m.scrollUp = 0;
        m.scrollDown = 0;
        editorStep();
    }

    ScratchDir dir;
    DisplayState savedDisplay_;
    TextureFontSettings savedFont_;
};

}  // namespace editortest
