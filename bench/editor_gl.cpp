// The track editor's frame and the list rebuild that follows a drag.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./bench_editor_gl [--size=1024x768]
//
// EditorFrame/0   Node Location mode, wire track (the editor's opening view)
// EditorFrame/1   Segment Style mode, solid track
// TrackListsAfterDrag/0  a control point moved, nodes regenerated, every list compiled
// TrackListsAfterDrag/1  the same, compiling only the segments whose nodes changed
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/config.h"
#include "bench/gl_bench_main.h"
#include "app/display.h"
#include "app/input.h"
#include "programs/startup.h"
#include "editor/editor.h"
#include "race/effects.h"
#include "track/track.h"

namespace {

bool loadEditor(int width, int height) {
    if (!openBenchWindow(width, height)) return false;
    loadEditorAssets();
    editorState.editorAssetsLoaded = 1;
    prepareEditorView();
    // The pointer over the track, away from the menu bar.
    inputState.mouseData.x = width / 2;
    inputState.mouseData.y = height / 2;
    return segmentCount > 0;
}

void EditorFrame(benchmark::State& state) {
    const bool styleMode = state.range(0) == 1;
    editorState.editMode = styleMode ? kEditSegmentStyle : kEditNodeLocation;
    editorState.displayMode = styleMode ? 1 : 0;
    editorState.menuOpen = 0;
    state.SetLabel(styleMode ? "Segment Style, solid" : "Node Location, wire");
    // The whole frame as the loop runs it, steps included: the node rebuild
    // and the picking were part of the drawing before.
    for (auto _ : state) {
        editorStep();
        drawEditorView();
        editorPointerStep();
        drawEditorUi();
        glFinish();
    }
}
BENCHMARK(EditorFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// /0 every list compiled, /1 only the lists of segments whose nodes changed.
void TrackListsAfterDrag(benchmark::State& state) {
    const bool changedOnly = state.range(0) == 1;
    state.SetLabel(changedOnly ? "changed segments" : "every segment");
    Vec3f& point = trackSegments[3].position;
    const Vec3f home = point;
    buildTrackNodes();
    buildTrackLists();
    int frame = 0;
    size_t compiled = 0;
    for (auto _ : state) {
        point.x = home.x + ((++frame & 1) ? 0.01f : 0.0f);
        buildTrackNodes();
        if (changedOnly)
            compiled += refreshTrackLists().size();
        else
            buildTrackLists();
        glFinish();
    }
    if (changedOnly) state.counters["segments"] = static_cast<double>(compiled) / static_cast<double>(state.iterations());
    point = home;
    buildTrackNodes();
    buildTrackLists();
}
BENCHMARK(TrackListsAfterDrag)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) { return runGlBench(argc, argv, loadEditor); }
namespace {
// The solid view's two parts alone: /0 the dome, /1 the 32 segments' lists.
void SolidParts(benchmark::State& state) {
    const int part = static_cast<int>(state.range(0));
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        placeEditorCamera();
        if (part == 0) {
            glScalef(trackInfo.domeScale, trackInfo.domeScale, trackInfo.domeScale);
            glCallList(domeList);
        } else {
            for (int s = 0; s < segmentCount; ++s) glCallList(static_cast<GLuint>(trackSegments[s].solidList));
        }
        glFinish();
    }
}
BENCHMARK(SolidParts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}
