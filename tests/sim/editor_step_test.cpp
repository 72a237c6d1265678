// One frame of editor input turned into edits: view, control points, styles,
// start node, objects, dome, track keys, the file keys and the loop.
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "tests/sim/editor_test_fixture.h"

using editortest::EditorFixture;

namespace {

// Feeds held keys and a pointer state into editorStep and checks the edits it makes to the shared
// globals: the view in trackInfo, the control points, the nodes, editorState and the key guard.
// Keys set with hold stay down until the next hold, while step rewrites the button, movement and
// wheel each time before running one frame. Time stands still unless a test moves frameClock.tick,
// so a guarded action needs the tick pushed past keyGuardTick before it can fire again. The last
// test runs editorLoop itself, which advances the clock.
class EditorStep : public EditorFixture {};

// The editor's edit amount is the race's tweak step, seen through a view key:
// Right turns the yaw by ten steps.
TEST_F(EditorStep, EditStepFromControlShiftAndTimeFactor) {
    // The base step is 0.1: Control multiplies it by ten, Shift divides it by ten, and both
    // together cancel out. The time factor scales the result, so 2.0 gives 0.2 and Right turns the
    // yaw by 2.
    const struct {
        bool control, shift;
        double timeFactor;
        float step;
    } cases[] = {
        {false, false, 1.0, 0.1f}, {true, false, 1.0, 1.0f}, {false, true, 1.0, 0.01f},
        {true, true, 1.0, 0.1f},   {false, false, 2.0, 0.2f},
    };
    for (const auto& c : cases) {
        std::vector<int> keys = {kKeyRight};
        if (c.control) keys.push_back(kKeyLeftCtrl);
        if (c.shift) keys.push_back(kKeyLeftShift);
        hold(keys);
        frameClock.timeFactor = c.timeFactor;
        // The view key adds to the yaw, so each case starts again from 0. The tick is not moved
        // between cases, so the key has to act without waiting for a guard.
        trackInfo.editorYaw = 0;
        step(0);
        EXPECT_NEAR(trackInfo.editorYaw, 10 * c.step, 1e-5) << c.control << c.shift << c.timeFactor;
    }
}

TEST_F(EditorStep, ViewKeysAndWheel) {
    hold({kKeyRight, kKeyUp});
    step(0);
    EXPECT_FLOAT_EQ(trackInfo.editorYaw, 1.0f);
    EXPECT_FLOAT_EQ(trackInfo.editorPitch, -1.0f);

    const struct {
        int key;
        float pitch, yaw;
    } views[] = {{kKeyPad7, 90, 0}, {kKeyPad1, 0, 0}, {kKeyPad3, 0, -90}};
    for (const auto& v : views) {
        // The offset is refilled for each key so that the zeros below come from this key and not
        // from the one before.
        trackInfo.editorOffset = {1, 2, 3};
        hold({v.key});
        step(0);
        EXPECT_EQ(trackInfo.editorPitch, v.pitch) << v.key;
        EXPECT_EQ(trackInfo.editorYaw, v.yaw) << v.key;
        EXPECT_EQ(trackInfo.editorOffset.x, 0.0f);
        EXPECT_EQ(trackInfo.editorOffset.z, 0.0f);
    }

    hold({});
    inputState.mouseData.scrollDown = 1;
    trackInfo.editorOffset = {};
    // Calls editorStep directly because the step helper clears both wheel flags before it runs.
    editorStep();
    EXPECT_FLOAT_EQ(trackInfo.editorOffset.z, -0.1f);
    inputState.mouseData.scrollDown = 0;
    inputState.mouseData.scrollUp = 1;
    // One notch up adds back the 0.1 the notch down took away, so the offset returns to 0 within
    // float rounding.
    editorStep();
    EXPECT_NEAR(trackInfo.editorOffset.z, 0.0f, 1e-7);
}

TEST_F(EditorStep, MiddleButtonOrbitsWithShiftAndPansWithout) {
    hold({kKeyLeftShift});
    // With y at 100 of 500 the pointer is in the upper half. Ten pixels down give a pitch of 10 *
    // 0.1 = 1, and eight pixels right give a yaw of -0.8.
    step(2, 8, 10, 100);  // upper half
    EXPECT_NEAR(trackInfo.editorPitch, 500 * 10 / 500.0 * 0.1, 1e-5);
    EXPECT_NEAR(trackInfo.editorYaw, -800 * 8 / 800.0 * 0.1, 1e-5);
    trackInfo.editorYaw = 0;
    step(2, 8, 0, 400);  // lower half turns the other way
    EXPECT_NEAR(trackInfo.editorYaw, 800 * 8 / 800.0 * 0.1, 1e-5);

    hold({});
    trackInfo.editorOffset = {};
    // Without Shift the same button moves the offset by 0.005 a pixel: 40 right gives x 0.2, and
    // 20 down gives y -0.1.
    step(2, 40, 20);
    EXPECT_NEAR(trackInfo.editorOffset.x, 40 * 800 * 0.005 / 800, 1e-6);
    EXPECT_NEAR(trackInfo.editorOffset.y, -20 * 500 * 0.005 / 500, 1e-6);
}

TEST_F(EditorStep, ControlPointFirstFrameSelectsLaterFramesMove) {
    editorState.editMode = kEditNodeLocation;
    editorState.hoveredPoint = 5;
    const Vec3f before = trackSegments[5].position;
    // The press frame selects the hovered point and drops its own movement, so picking a point
    // does not make it jump.
    step(1, 8, -10);
    EXPECT_EQ(editorState.selectedPoint, 5);
    EXPECT_EQ(editorState.dragging, 1);
    EXPECT_EQ(trackSegments[5].position.x, before.x);

    editorState.hoveredPoint = 9;  // another point under the pointer does not steal the drag
    step(1, 8, -10);
    EXPECT_EQ(editorState.selectedPoint, 5);
    // Measured from the position before the first press, so 8 * 0.0025 = 0.02 also shows that the
    // first frame's movement was not added late. Vertical pointer movement goes to z, and the
    // height stays as it was.
    EXPECT_NEAR(trackSegments[5].position.x, before.x + 8 * 0.0025, 1e-6);
    EXPECT_NEAR(trackSegments[5].position.z, before.z - 10 * 0.0025, 1e-6);
    EXPECT_EQ(trackSegments[5].position.y, before.y);

    step(0);
    EXPECT_EQ(editorState.dragging, 0);
}

TEST_F(EditorStep, PointerOverInterfaceEditsNothing) {
    editorState.pointerOverUi = 1;
    editorState.hoveredPoint = 7;
    hold({kKeyLeftShift});
    // Shift with the middle button would orbit and the left button would select point 7. Both are
    // tried because the interface flag has to block the view as well as the edits.
    step(2, 5, 5);
    step(1, 5, 5);
    EXPECT_EQ(trackInfo.editorPitch, 0.0f);
    EXPECT_EQ(trackInfo.editorYaw, 0.0f);
    EXPECT_EQ(editorState.selectedPoint, 0);
    EXPECT_EQ(editorState.dragging, 0);
}

TEST_F(EditorStep, SegmentStyleGoesToTheHoveredNodeOncePerGuard) {
    // Stops the test here if the style list is too short, before segmentStyles[2] is read.
    ASSERT_GE(static_cast<int>(segmentStyles.size()), 5);
    editorState.editMode = kEditSegmentStyle;
    editorState.currentStyle = 2;
    editorState.hoveredNode = 37;
    step(1);
    EXPECT_EQ(editorState.pickedNode, 37);
    EXPECT_EQ(trackNodes[37].styleIndex, 2);
    EXPECT_EQ(trackNodes[37].styleName, segmentStyles[2].name);
    // The neighbours on both sides keep the first style, so a click styles a single node and not
    // its whole segment.
    EXPECT_EQ(trackNodes[36].styleName.str(), "data\\tracks\\seg1");
    EXPECT_EQ(trackNodes[38].styleName.str(), "data\\tracks\\seg1");
    EXPECT_EQ(frameClock.keyGuardTick, frameClock.tick + 150);

    // The pointer's 3-D point on node 38 keeps it hovered from step to step.
    MouseData& m = inputState.mouseData;
    m.x3d = trackNodes[38].position.x;
    m.y3d = trackNodes[38].position.y;
    m.z3d = trackNodes[38].position.z;
    editorState.hoveredNode = 38;
    step(1);  // guard closed
    EXPECT_EQ(trackNodes[38].styleName.str(), "data\\tracks\\seg1");
    // The first click at tick 1000 closed the guard until 1150; 1151 is past it.
    frameClock.tick += 151;
    step(1);
    EXPECT_EQ(trackNodes[38].styleName, segmentStyles[2].name);
}

TEST_F(EditorStep, StartSegmentTakesTheHoveredNode) {
    editorState.editMode = kEditStartSegment;
    editorState.hoveredNode = 100;
    step(1);
    // The start is stored as a node index, not a segment index: 100 is node 4 of segment 6, as 16
    // * 6 + 4.
    EXPECT_EQ(trackInfo.startNode, 100);
    EXPECT_EQ(editorState.pickedNode, 100);
}

TEST_F(EditorStep, NewObjectThenScaleTurnAndMoveIt) {
    editorState.editMode = kEditObject;
    editorState.selectedPoint = 4;
    const TrackSegment& seg = trackSegments[4];
    hold({'n'});
    step(0);
    ASSERT_EQ(seg.objects.size(), 1u);
    ASSERT_EQ(seg.objects.size(), 1u);
    // A reference into the segment's list, so the steps below must not add another object, which
    // could move the storage under it.
    const SegmentObject& o = seg.objects[0];
    EXPECT_EQ(o.scale, 0.0f);
    EXPECT_EQ(o.yaw, 0.0f);
    EXPECT_EQ(o.model, editorState.buildings[0].model);
    EXPECT_EQ(o.list, editorState.buildings[0].list);
    // The object lands somewhere in a square 0.5 wide around the control point, so the test checks
    // the range, with the upper edge excluded, instead of an exact place.
    EXPECT_GE(o.x, seg.position.x - 0.25f);
    EXPECT_LT(o.x, seg.position.x + 0.25f);
    EXPECT_GE(o.z, seg.position.z - 0.25f);
    EXPECT_LT(o.z, seg.position.z + 0.25f);
    EXPECT_EQ(frameClock.keyGuardTick, frameClock.tick + 300);

    // A new object closes the guard for 300 ticks, twice as long as a mode key, so 301 is needed
    // here.
    frameClock.tick += 301;
    hold({kKeyPadPlus});
    step(0);
    step(0);  // acts every frame while held
    EXPECT_NEAR(o.scale, 0.0002f, 1e-8);
    hold({kKeyPadPlus, kKeyPad4});  // + wins over keypad 4
    step(0);
    EXPECT_EQ(o.yaw, 0.0f);
    hold({kKeyPad4});
    step(0);
    EXPECT_FLOAT_EQ(o.yaw, 0.1f);
    hold({kKeyPad6});
    step(0);
    // Each frame turns by 0.1, so two frames take the yaw from 0.1 through 0 to -0.1.
    step(0);
    EXPECT_FLOAT_EQ(o.yaw, -0.1f);

    hold({});
    editorState.hoveredObject = 0;
    const float x = o.x, z = o.z;
    // The first frame picks the object up and its movement is dropped. If it counted, z would
    // change by (4 - 8) * 0.0025 instead of -8 * 0.0025.
    step(1, 4, 4);
    step(1, 4, -8);
    EXPECT_NEAR(o.x, x + 4 * 0.0025, 1e-6);
    EXPECT_NEAR(o.z, z - 8 * 0.0025, 1e-6);
}

TEST_F(EditorStep, ObjectKeysOnASegmentWithoutObjectsDoNothing) {
    editorState.editMode = kEditObject;
    editorState.selectedPoint = 6;
    editorState.selectedObject = 3;  // stale selection from another segment
    hold({kKeyPadPlus});
    step(1, 5, 5);
    // The second frame is the one that would drag, after the first has picked. With keypad plus
    // held as well, both scaling and moving meet the stale index 3 on an empty list.
    step(1, 5, 5);
    EXPECT_TRUE(trackSegments[6].objects.empty());
    EXPECT_TRUE(trackSegments[6].objects.empty());
}

TEST_F(EditorStep, DomeKeysOnlyInDomeMode) {
    trackInfo.domeScale = 1.0f;
    hold({kKeyPad8});
    step(0);
    EXPECT_EQ(trackInfo.domeScale, 1.0f);
    editorState.editMode = kEditDome;
    step(0);
    EXPECT_NEAR(trackInfo.domeScale, 1.001f, 1e-6);
    hold({kKeyPad2});
    step(0);
    step(0);
    // Two frames down from 1.001 at 0.001 each give 0.999; the scale carries on from the step
    // before.
    EXPECT_NEAR(trackInfo.domeScale, 0.999f, 1e-6);
}

TEST_F(EditorStep, ModeKeysFirstOfTheGroupWins) {
    const struct {
        std::vector<int> keys;
        EditMode mode;
        int display;
    } cases[] = {
        {{kKeyF5, kKeyF6}, kEditNodeLocation, 0}, {{kKeyF6}, kEditSegmentStyle, 0},
        {{kKeyF7, kKeyF9}, kEditStartSegment, 0}, {{kKeyF8}, kEditDome, 1},
        {{kKeyF9}, kEditObject, 0},
    };
    for (const auto& c : cases) {
        // Starting outside the listed modes makes the key's effect visible in each case, even when
        // it sets the default mode.
        editorState.editMode = static_cast<EditMode>(9);  // none of them
        editorState.displayMode = 0;
        frameClock.tick += 200;
        hold(c.keys);
        step(0);
        EXPECT_EQ(editorState.editMode, c.mode);
        EXPECT_EQ(editorState.displayMode, c.display);
        EXPECT_EQ(frameClock.keyGuardTick, frameClock.tick + 150);
    }
    hold({kKeyTab});
    frameClock.tick += 200;
    // The F9 case left the display mode at 0, so one toggle gives 1.
    step(0);
    EXPECT_EQ(editorState.displayMode, 1);
    step(0);  // guard closed: no flicker while Tab is held
    EXPECT_EQ(editorState.displayMode, 1);
}

TEST_F(EditorStep, TrackKeysSmoothGrowShrink) {
    trackSegments[3].position = {2, 0, 0};
    const Vec3f before = trackSegments[3].position;
    hold({'e'});
    step(0);
    EXPECT_GT(std::fabs(trackSegments[3].position.x), std::fabs(before.x));
    EXPECT_FLOAT_EQ(debugTweak[2], -0.1f);  // e is also a tweak key
    frameClock.tick += 200;
    hold({'c'});
    step(0);
    // Shrinking undoes the growth: the point is back at x = 2 within 1e-5.
    EXPECT_NEAR(trackSegments[3].position.x, before.x, 1e-5);
}

TEST_F(EditorStep, ResetKeepsTheStyleMenuUsable) {
    editorState.currentStyle = 4;
    hold({kKeyF1});
    step(0);
    EXPECT_GE(static_cast<int>(segmentStyles.size()), 5);
    editorState.editMode = kEditSegmentStyle;
    editorState.hoveredNode = 3;
    frameClock.tick += 200;
    // F1 has to be let go first, since the guard is open again and a held key could reset the
    // track once more.
    hold({});
    step(1);
    EXPECT_EQ(trackNodes[3].styleIndex, editorState.currentStyle);
    // The reset may keep style 4 or pick another; what matters is that the index still falls
    // inside the list.
    EXPECT_LT(editorState.currentStyle, static_cast<int>(segmentStyles.size()));
}

TEST_F(EditorStep, SaveThenLoadRestoresTheTrackAndABadFileChangesNothing) {
    mkdir("data", 0755);
    mkdir("data/tracks", 0755);
    trackSegments[2].position = {0.5f, 0.25f, -0.75f};  // nodes not regenerated yet
    hold({kKeyF2});
    step(0);
    // This stream stays open and is read further down, before the file is overwritten with its
    // first half.
    std::ifstream saved("data/tracks/0.trk", std::ios::binary);
    ASSERT_TRUE(saved.good());

    trackSegments[2].position = {9, 9, 9};
    editorState.selectedObject = 5;
    frameClock.tick += 200;
    hold({kKeyF3});
    step(0);
    EXPECT_FLOAT_EQ(trackSegments[2].position.x, 0.5f);
    EXPECT_FLOAT_EQ(trackSegments[2].position.z, -0.75f);
    // The saved nodes are the ones these control points generate.
    const Vec3f loadedNode = trackNodes[40].position;
    // Rebuilding from the loaded points must give the same node. Node 40 is the middle of segment
    // 2, the moved one, so nodes saved without being rebuilt first would differ here.
    buildTrackNodes();
    EXPECT_NEAR(trackNodes[40].position.x, loadedNode.x, 1e-5);
    EXPECT_NEAR(trackNodes[40].position.z, loadedNode.z, 1e-5);
    EXPECT_EQ(editorState.selectedObject, 0);
    EXPECT_GE(static_cast<int>(segmentStyles.size()), 5);

    // A cut-off file: the load reports it and the edits on screen stay.
    std::stringstream text;
    text << saved.rdbuf();
    const std::string half = text.str().substr(0, text.str().size() / 2);
    ScratchDir::write("data/tracks/0.trk", half);
    trackSegments[2].position = {7, 7, 7};
    // Cleared so that the file name found below can only come from this load.
    fakeReportText().clear();
    frameClock.tick += 200;
    // F3 is still held from the load above, so opening the guard is enough to load again.
    step(0);
    EXPECT_EQ(trackSegments[2].position.x, 7.0f);
    EXPECT_NE(fakeReportText().find("0.trk"), std::string::npos);
}

TEST_F(EditorStep, FirstEntryOpensThePlayersTrack) {
    mkdir("data", 0755);
    mkdir("data/tracks", 0755);
    trackSegments[1].position = {0.125f, 0, 0.375f};
    buildTrackNodes();
    ASSERT_TRUE(saveTrack());
    modelTable = ModelTable();
    // Puts the start-up circle back in memory, so the position checked below has to come from the
    // saved file.
    resetTrack();
    loadEditorAssets();
    EXPECT_FLOAT_EQ(trackSegments[1].position.x, 0.125f);
    EXPECT_FLOAT_EQ(trackSegments[1].position.z, 0.375f);
    // The fixture has already loaded the buildings once, so a second load has to replace the list;
    // appending would give six.
    EXPECT_EQ(editorState.buildings.size(), 3u);
    EXPECT_EQ(editorState.buildings[1].name, "data\\buildings\\sandwich.obj");
    // A building keeps both a model index and a display list, and the two must still agree after
    // the model table was emptied and filled again.
    EXPECT_EQ(modelTable.models[editorState.buildings[2].model].displayList, editorState.buildings[2].list);
}

TEST_F(EditorStep, EscapeEndsTheLoopAfterTheGuard) {
    fakeSetTicks(5000);
    frameClock.tick = 4000;
    frameClock.keyGuardTick = 0;
    // The key is set on the fake platform without polling, so the loop's own poll has to pick it
    // up.
    fakeSetKey(kKeyEscape, true);
    const int swaps = fakeSwapCount();
    editorLoop();
    EXPECT_EQ(loopExit, 0);
    EXPECT_EQ(fakeSwapCount(), swaps + 1);
    // The guard ends at 5150 and not 4150, so it was set from the clock's new tick of 5000 and not
    // the old 4000.
    EXPECT_EQ(frameClock.keyGuardTick, frameClock.tick + 150);
    EXPECT_EQ(frameClock.tick, 5000);
}

}  // namespace
