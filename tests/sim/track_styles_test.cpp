/*
 * Checks that style names written into track nodes become a numbered table of styles with their
 * meshes, and that model lookup and the default track follow suit. Each test starts from freed
 * models, fresh track tables and newly written mesh files. It then sets names in the global
 * trackNodes and has them resolved, or adds names directly. Results are read back from the globals
 * segmentStyles, modelTable and trackNodes, which all tests share, so the fixture must rebuild
 * them each time.
 */
#include <gtest/gtest.h>

#include "app/platform_fake.h"
#include "tests/sim/scratch_dir.h"
#include "tests/sim/track_meshes.h"
#include "track/track.h"

namespace {

// The tables need a source of list names; no test here looks at them, so 0 will do.
uint32_t noListName() { return 0; }

class TrackStylesTest : public ::testing::Test {
protected:
    // The member dir is constructed before this runs, so the scratch directory is there when the
    // mesh files are written. The report text is emptied last, leaving only what the test itself
    // causes.
    void SetUp() override {
        freeAllModels();
        initTrackTables(noListName);
        trackfixture::writeTrackData();
        fakeReportText().clear();
    }
    void TearDown() override { freeAllModels(); }
    ScratchDir dir;
};

// The index must be a real one: -1 would turn into a huge size_t in the cast.
std::string modelName(int index) { return modelTable.models[static_cast<size_t>(index)].name; }

TEST_F(TrackStylesTest, OneNameGivesOneStyleWithItsThreeMeshes) {
    for (TrackNode& node : trackNodes) {
        node.styleName.assign("data\\tracks\\seg1");
        // A stale index that fits no style, so the 0 checked below must come from the resolution.
        node.styleIndex = 9;
    }
    resolveSegmentStyles();
    ASSERT_EQ(static_cast<int>(segmentStyles.size()), 1);
    ASSERT_EQ(segmentStyles.size(), 1u);
    for (const TrackNode& node : trackNodes) EXPECT_EQ(node.styleIndex, 0);
    const SegmentStyle& style = segmentStyles[0];
    EXPECT_EQ(modelName(style.meshModel), "data\\tracks\\seg1.obj");
    EXPECT_EQ(modelName(style.clipModel), "data\\tracks\\seg1clip.obj");
    EXPECT_EQ(modelName(style.clipScratchModel), "data\\tracks\\seg1clip_temp.obj");
    // The road and glass materials of roadMtl.
    EXPECT_EQ(modelTable.models[static_cast<size_t>(style.meshModel)].materials.size(), 2u);
    EXPECT_EQ(fakeReportText(), "");

    // A second resolution finds the meshes by name instead of loading them again.
    const size_t models = modelTable.models.size();
    resolveSegmentStyles();
    EXPECT_EQ(modelTable.models.size(), models);
    EXPECT_EQ(segmentStyles[0].meshModel, style.meshModel);
}

TEST_F(TrackStylesTest, StylesNumberedInOrderOfFirstUseAndCaseMatters) {
    // Walking up from node 0, seg3 is met first (0), seg2 at node 1 (1), seg1 at node 10 (2) and
    // Seg1 at node 11 (3). Node 400 finds seg3 again and gets 0, not a new number.
    for (TrackNode& node : trackNodes) node.styleName.assign("data\\tracks\\seg2");
    trackNodes[0].styleName.assign("data\\tracks\\seg3");
    trackNodes[10].styleName.assign("data\\tracks\\seg1");
    trackNodes[11].styleName.assign("data\\tracks\\Seg1");
    trackNodes[400].styleName.assign("data\\tracks\\seg3");
    resolveSegmentStyles();
    ASSERT_EQ(static_cast<int>(segmentStyles.size()), 4);
    EXPECT_EQ(segmentStyles[0].name.str(), "data\\tracks\\seg3");
    EXPECT_EQ(segmentStyles[1].name.str(), "data\\tracks\\seg2");
    EXPECT_EQ(segmentStyles[2].name.str(), "data\\tracks\\seg1");
    EXPECT_EQ(segmentStyles[3].name.str(), "data\\tracks\\Seg1");
    EXPECT_EQ(trackNodes[0].styleIndex, 0);
    EXPECT_EQ(trackNodes[1].styleIndex, 1);
    EXPECT_EQ(trackNodes[10].styleIndex, 2);
    EXPECT_EQ(trackNodes[11].styleIndex, 3);
    EXPECT_EQ(trackNodes[400].styleIndex, 0);
    EXPECT_EQ(trackNodes[511].styleIndex, 1);
    // Every node's index names the style of its own name.
    for (const TrackNode& node : trackNodes)
        EXPECT_TRUE(segmentStyles[static_cast<size_t>(node.styleIndex)].name == node.styleName);
}

TEST_F(TrackStylesTest, AddSegmentStyleAddsANameOnce) {
    addSegmentStyle("data\\tracks\\seg2");
    addSegmentStyle("data\\tracks\\seg2");
    ASSERT_EQ(static_cast<int>(segmentStyles.size()), 1);
    EXPECT_EQ(modelName(segmentStyles[0].clipModel), "data\\tracks\\seg2clip.obj");
    addSegmentStyle("data\\tracks\\seg1");
    EXPECT_EQ(static_cast<int>(segmentStyles.size()), 2);
    // The name is cut to 32 characters before it is compared.
    addSegmentStyle(std::string(32, 'x') + "1");
    // Differs from the name before only in its 33rd character, so both are cut to the same 32
    // letters and the count stays at 3.
    addSegmentStyle(std::string(32, 'x') + "2");
    EXPECT_EQ(static_cast<int>(segmentStyles.size()), 3);
    EXPECT_EQ(segmentStyles[2].name.str(), std::string(32, 'x'));
}

TEST_F(TrackStylesTest, FindModelByNameTakesTheLastMatch) {
    EXPECT_EQ(findModelByName("data\\props\\tree.obj"), -1);
    const int first = loadModel("data\\props\\tree.obj");
    loadModel("data\\tracks\\seg1.obj");
    // Loading a path again adds a second entry rather than returning the first, which is what
    // gives the lookup two matches to choose from.
    const int second = loadModel("data\\props\\tree.obj");
    ASSERT_NE(first, second);
    EXPECT_EQ(findModelByName("data\\props\\tree.obj"), second);
    EXPECT_EQ(findModelByName("data\\props\\TREE.obj"), -1);
    EXPECT_EQ(findModelByName("data\\props\\tree.ob"), -1);
    // A path longer than a model keeps is found by its whole path, and only by it.
    const std::string longPath = "data\\props\\" + std::string(30, 'p') + ".obj";
    // The path has 11 + 30 + 4 = 45 characters. Neither its first 32 nor all but its last letter
    // may match.
    const int longModel = loadModel(longPath);
    EXPECT_EQ(findModelByName(longPath), longModel);
    EXPECT_EQ(findModelByName(longPath.substr(0, 32)), -1);
    EXPECT_EQ(findModelByName("data\\props\\" + std::string(30, 'p') + ".ob"), -1);
}

TEST_F(TrackStylesTest, ResetTrackGivesTheDefaultTrack) {
    // Everything the reset must undo is first moved off its default, and domeScale is changed to
    // show that it is kept.
    trackSegments[2].position = {5, 5, 5};
    trackSegments[2].objects.resize(3);
    trackInfo.startNode = 40;
    trackInfo.domeScale = 12;
    trackNodes[5].styleName.assign("data\\tracks\\seg3");
    resetTrack();
    EXPECT_EQ(trackInfo.startNode, 0);
    EXPECT_EQ(trackInfo.domeScale, 12);  // the dome and editor fields stay
    for (int s = 0; s < 32; ++s) {
        EXPECT_TRUE(trackSegments[s].objects.empty());
        EXPECT_EQ(trackSegments[s].position.x, startCirclePoint(s).x);
        EXPECT_EQ(trackSegments[s].position.y, 0.0f);
    }
    // The test never resolves styles itself: the reset has to leave the table and the node indices
    // matching.
    ASSERT_EQ(static_cast<int>(segmentStyles.size()), 1);
    EXPECT_EQ(segmentStyles[0].name.str(), "data\\tracks\\seg1");
    for (const TrackNode& node : trackNodes) {
        EXPECT_EQ(node.styleName.str(), "data\\tracks\\seg1");
        EXPECT_EQ(node.styleIndex, 0);
    }
}

}  // namespace
