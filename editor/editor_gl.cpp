// Track editor drawing: the free camera, the markers, the 2-D interface the
// pointer step laid out, and the depth under the pointer for that step.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "app/console.h"
#include "app/display.h"
#include "app/frameclock.h"
#include "app/input.h"
#include "app/numfmt.h"
#include "app/overlay.h"
#include "app/platform.h"
#include "editor/editor.h"
#include "model/font.h"
#include "race/effects.h"
#include "track/track.h"

namespace {

// A square of half-size h at p, turned back against the camera so it faces the viewer.
void facingSquare(const Vec3f& p, float h, const float fill[4], const float outline[3], bool outlineFirst) {
    // The push and the pop at the end keep this marker's translation and rotations out of whatever
    // is drawn next.
    glPushMatrix();
    glTranslatef(p.x, p.y, p.z);
    // The camera turns by pitch and then yaw, so the undo runs the other way round: yaw back
    // first, then pitch back. The four rotations cancel and the square's own x and y line up with
    // the screen. Swapping these two lines would tilt the markers as soon as both angles are
    // non-zero.
    glRotatef(trackInfo.editorYaw, 0, -1, 0);
    glRotatef(trackInfo.editorPitch, -1, 0, 0);
    auto drawFill = [&] {
        glColor4f(fill[0], fill[1], fill[2], fill[3]);
        glBegin(GL_QUADS);
        glVertex3f(-h, h, 0);
        glVertex3f(-h, -h, 0);
        glVertex3f(h, -h, 0);
        glVertex3f(h, h, 0);
        glEnd();
    };
    // Eight vertices give four separate edges. glColor3f also sets alpha to 1, so the outline does
    // not inherit the fill's alpha.
    auto drawOutline = [&] {
        glColor3f(outline[0], outline[1], outline[2]);
        glBegin(GL_LINES);
        glVertex3f(-h, h, 0);
        glVertex3f(-h, -h, 0);
        glVertex3f(-h, -h, 0);
        glVertex3f(h, -h, 0);
        glVertex3f(h, -h, 0);
        glVertex3f(h, h, 0);
        glVertex3f(h, h, 0);
        glVertex3f(-h, h, 0);
        glEnd();
    };
    // Fill and outline lie in the same plane, so the order settles which of them is drawn over the
    // other where they meet.
    if (outlineFirst) {
        drawOutline();
        drawFill();
    } else {
        drawFill();
        drawOutline();
    }
    glPopMatrix();
}

const float kMarkerFill[4] = {0.1f, 0.2f, 0.4f, 0.4f};

// Draws a marker on each segment's control point, then the closed loop of straight lines joining
// them. With no segments both loops draw nothing.
void drawControlPoints() {
    const EditorState& ed = editorState;
    for (int i = 0; i < segmentCount; ++i) {
        float outline[3] = {0.2f, 0.4f, 0.8f};
        if (i == ed.selectedPoint) outline[0] = outline[1] = outline[2] = 1.0f;
        // Tested after the selection, so a point that is both selected and hovered turns green.
        // During a drag the hover colour is held back and the selected point stays white.
        if (i == ed.hoveredPoint && ed.dragging == 0) {
            outline[0] = 0.25f;
            outline[1] = 1.0f;
            outline[2] = 0.25f;
        }
        facingSquare(trackSegments[i].position, 0.03f, kMarkerFill, outline, true);
    }
    glColor3f(0.1f, 0.2f, 0.4f);
    for (int i = 0; i < segmentCount; ++i) {
        const Vec3f& a = trackSegments[i].position;
        // The last point joins back to the first: with 4 segments, i = 3 takes point 0 as its far
        // end.
        const Vec3f& b = trackSegments[i + 1 < segmentCount ? i + 1 : 0].position;
        glBegin(GL_LINES);
        glVertex3f(a.x, a.y, a.z);
        glVertex3f(b.x, b.y, b.z);
        glEnd();
    }
}

// Here the control points are only for orientation: the selected one is white and there is no
// hover colour.
void drawObjectModeControlPoints() {
    const float plain[3] = {0.1f, 0.2f, 0.4f};
    const float white[3] = {1, 1, 1};
    for (int i = 0; i < segmentCount; ++i)
        facingSquare(trackSegments[i].position, 0.03f, kMarkerFill, i == editorState.selectedPoint ? white : plain,
                     true);
}

// Marks the nodes of the selected segment and of two neighbours on each side. A segment owns 16
// consecutive nodes, so segment 3 covers nodes 48 to 63.
void drawNodeMarkers() {
    const EditorState& ed = editorState;
    for (int k = -2; k <= 2; ++k) {
        const int s = wrapEditorSegment(ed.selectedPoint + k);
        for (int n = 16 * s; n < 16 * s + 16; ++n) {
            // Keeps the index inside trackNodes even when the segment number leads outside the
            // table.
            if (n < 0 || n >= kNodeSlots) continue;
            float outline[3] = {0.2f, 0.4f, 0.8f};
            auto set = [&outline](float r, float g, float b) {
                outline[0] = r;
                outline[1] = g;
                outline[2] = b;
            };
            // The later test wins: hovered green covers picked white, which covers the yellow of
            // the start node.
            if (n == trackInfo.startNode) set(1, 1, 0);
            if (n == ed.pickedNode) set(1, 1, 1);
            if (n == ed.hoveredNode) set(0.25f, 1, 0.25f);
            facingSquare(trackNodes[n].position, 0.005f, kMarkerFill, outline, false);
        }
    }
}

// Each object gets a flat octagon of radius 0.05 at height 0, placed by its x and z and turned by
// its yaw. The outline's extra line from the centre along local x makes the yaw visible.
void drawObjectMarkers() {
    const EditorState& ed = editorState;
    const float r = 0.05f;
    // Falls back to the constant while the display's factor is still 0. With a factor of 0 each
    // angle would be 0 and the octagon would shrink to a line without area.
    const float dr = displayState.degToRad != 0.0f ? displayState.degToRad : kDegToRad;
    for (int s = 0; s < segmentCount; ++s) {
        const TrackSegment& seg = trackSegments[s];
        const int count = static_cast<int>(seg.objects.size());
        const bool selectedSegment = s == ed.selectedPoint;
        for (int i = 0; i < count; ++i) {
            const SegmentObject& o = seg.objects[static_cast<size_t>(i)];
            glPushMatrix();
            glTranslatef(o.x, 0, o.z);
            glRotatef(o.yaw, 0, 1, 0);
            if (selectedSegment)
                glColor4f(0.5f, 0.25f, 0.125f, 0.25f);
            else
                glColor4f(0.25f, 0.25f, 0.25f, 0.25f);
            // Eight slices of 45 degrees, wound counter-clockwise as seen from above.
            glBegin(GL_TRIANGLES);
            for (int k = 0; k < 8; ++k) {
                const float a0 = 45.0f * k * dr, a1 = 45.0f * (k + 1) * dr;
                glVertex3f(r * std::cos(a0), 0, r * std::sin(a0));
                glVertex3f(0, 0, 0);
                glVertex3f(r * std::cos(a1), 0, r * std::sin(a1));
            }
            glEnd();
            // The selected and hovered object numbers count within the selected segment. Without
            // the segment test, the object with the same number in each other segment would light
            // up too.
            if (selectedSegment && i == ed.selectedObject)
                glColor3f(1, 1, 1);
            else if (selectedSegment && i == ed.hoveredObject && ed.dragging == 0)
                glColor3f(1, 0.5f, 0.25f);
            else if (selectedSegment)
                glColor3f(0.5f, 0.25f, 0.125f);
            else
                glColor3f(0.25f, 0.25f, 0.25f);
            glBegin(GL_LINES);
            glVertex3f(0, 0, 0);
            glVertex3f(r, 0, 0);
            for (int k = 0; k < 8; ++k) {
                const float a0 = 45.0f * k * dr, a1 = 45.0f * (k + 1) * dr;
                glVertex3f(r * std::cos(a0), 0, r * std::sin(a0));
                glVertex3f(r * std::cos(a1), 0, r * std::sin(a1));
            }
            glEnd();
            glPopMatrix();
        }
    }
}

// Lighting is on just for the models; it goes off again because the editor's markers and lines are
// coloured by glColor alone.
void drawPlacedObjects() {
    glEnable(GL_LIGHTING);
    for (int s = 0; s < segmentCount; ++s) {
        const TrackSegment& seg = trackSegments[s];
        for (const SegmentObject& o : seg.objects) drawSegmentObject(o);
    }
    glDisable(GL_LIGHTING);
}

// Draws each node as three lines from its position along its forward, up and side vectors, at the
// length those vectors have. Both limits apply, so a node count above the table size cannot read
// past it.
void drawWireNodes() {
    for (int n = 0; n < nodeCount && n < kNodeSlots; ++n) {
        const TrackNode& node = trackNodes[n];
        if (n == trackInfo.startNode)
            glColor3f(1, 1, 0);
        else
            glColor3f(0.35f, 0.35f, 0.35f);
        const Vec3f& p = node.position;
        glBegin(GL_LINES);
        for (const Vec3f* v : {&node.forward, &node.up, &node.side}) {
            glVertex3f(p.x, p.y, p.z);
            glVertex3f(p.x + v->x, p.y + v->y, p.z + v->z);
        }
        glEnd();
    }
}

void drawSolidTrack() {
    // The dome is centred on the sum of all slot positions divided by 512, which is their mean as
    // long as kNodeSlots is 512. The sums are doubles to lose less precision over many additions.
    double sx = 0, sy = 0, sz = 0;
    for (int n = 0; n < kNodeSlots; ++n) {
        sx += trackNodes[n].position.x;
        sy += trackNodes[n].position.y;
        sz += trackNodes[n].position.z;
    }
    glPushMatrix();
    glTranslatef(static_cast<float>(sx / 512.0), static_cast<float>(sy / 512.0), static_cast<float>(sz / 512.0));
    glScalef(trackInfo.domeScale, trackInfo.domeScale, trackInfo.domeScale);
    glCallList(domeList);
    glPopMatrix();
    // Flushes hand what is drawn so far to a software renderer's threads,
    // which then rasterise it while the next segments are set up. The
    // picture is the same; the frame is about a fifth shorter on llvmpipe.
    glFlush();
    glEnable(GL_LIGHTING);
    for (int s = 0; s < segmentCount; ++s) {
        glCallList(static_cast<GLuint>(trackSegments[s].solidList));
        // Segments 7, 15, 23 and so on each end a batch. A shorter last batch waits for the
        // glFlush in drawEditorUi.
        if (s % 8 == 7) glFlush();
    }
    glDisable(GL_LIGHTING);
}

// Turns the calls of editorUiPass into immediate GL drawing. It keeps no state between calls, so
// the order matters: begin first, end last, and later calls draw over earlier ones.
class GlUiPainter : public EditorUiPainter {
public:
    void begin() override { beginOverlay2D(); }
    void readout(const MouseData& m, int objectCount) override {
        glColor3f(0.2f, 0.4f, 0.8f);
        drawFontTextAtCell(0, 0, "mouseData:");
        const std::pair<const char*, std::string> rows[10] = {
            {"x", std::to_string(m.x)},
            {"y", std::to_string(m.y)},
            {"x3d", fullDouble(m.x3d)},
            {"y3d", fullDouble(m.y3d)},
            {"z3d", fullDouble(m.z3d)},
            {"scrollUp", std::to_string(m.scrollUp)},
            {"scrollDown", std::to_string(m.scrollDown)},
            {"buttonDown", std::to_string(m.buttonDown)},
            {"deltaX", std::to_string(m.deltaX)},
            {"deltaY", std::to_string(m.deltaY)},
        };
        for (int r = 0; r < 10; ++r) {
            drawFontTextAtCell(10, r, rows[r].first);
            drawFontTextAtCell(20, r, rows[r].second);
        }
        drawFontTextAtCell(40, 1, std::to_string(objectCount));
    }
    void box(float x, float y, int width, int height, bool highlight) override {
        drawUiBox(x, y, width, height, highlight ? 1 : 0);
    }
    // The hovered number is compared with the position in texts, and -1 matches none. Label i sits
    // on text row 2 * i, leaving a row free between labels.
    void labels(const std::vector<std::string>& texts, int hovered) override {
        glPushMatrix();
        glTranslatef(4, 4, 0);
        for (size_t i = 0; i < texts.size(); ++i) {
            if (static_cast<int>(i) == hovered)
                glColor3f(1, 1, 0.8f);
            else
                glColor3f(1, 1, 1);
            drawFontTextAtCell(0, static_cast<int>(i) * 2, texts[i]);
        }
        glPopMatrix();
    }
    void menuEntry(float left, float top, float right, float bottom, bool hovered, const std::string& text) override {
        if (hovered)
            glColor3f(0.6f, 0.6f, 0.5f);
        else
            glColor3f(0.03f, 0.06f, 0.1f);
        glBegin(GL_LINES);
        glVertex2f(left, top);
        glVertex2f(right, top);
        glVertex2f(right, top);
        glVertex2f(right, bottom);
        glVertex2f(right, bottom);
        glVertex2f(left, bottom);
        glVertex2f(left, bottom);
        glVertex2f(left, top);
        glEnd();
        if (hovered)
            glColor3f(1, 1, 0.8f);
        else
            glColor3f(1, 1, 1);
        // Text starts 4 units inside the entry at a whole-number position: a top of 102.4 gives
        // 106.4, which becomes 106.
        drawFontText(roundEven(static_cast<double>(left) + 4.0), roundEven(static_cast<double>(top) + 4.0), text);
    }
    void end() override { endOverlay2D(); }

private:
    static std::string fullDouble(double v) {
        // Sixteen significant digits need at most 23 characters with sign, point and a three-digit
        // exponent, so 40 leaves room.
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.16g", v);
        return buf;
    }
};

}  // namespace

void enterEditor() {
    // The assets are loaded on the first entry only; the view setup below runs on each entry.
    if (editorState.editorAssetsLoaded == 0) {
        loadEditorAssets();
        editorState.editorAssetsLoaded = 1;
    }
    prepareEditorView();
    // As the race does: the first frame's time covers that frame only, not the loading.
    frameClock.tick = static_cast<int32_t>(platformTicks());
    editorLoop();
}

void prepareEditorView() {
    platformShowCursor(true);
    setViewportMode(0);
    // Line width follows the window: 640 pixels wide gives 1, 1280 gives 2.
    glLineWidth(static_cast<float>(displayState.width / 640.0f * 1.0f));
    // This offset acts on polygons drawn in line mode, such as the second pass of drawUiBox, and
    // pulls them slightly towards the viewer. Primitives drawn with GL_LINES are not affected.
    glEnable(GL_POLYGON_OFFSET_LINE);
    glPolygonOffset(0.0f, -0.356f);
    buildDomeList();
}

// GL applies the last call first: yaw, then pitch, then the offset, then 3 units back. The offset
// therefore moves the picture along the screen's axes, whatever the angles. facingSquare undoes
// exactly these two rotations and must change with them.
void placeEditorCamera() {
    glLoadIdentity();
    glTranslatef(0, 0, -3);
    glTranslatef(trackInfo.editorOffset.x, trackInfo.editorOffset.y, trackInfo.editorOffset.z);
    glRotatef(trackInfo.editorPitch, 1, 0, 0);
    glRotatef(trackInfo.editorYaw, 0, 1, 0);
}

void drawEditorView() {
    const EditorState& ed = editorState;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The camera is set before the push, so the pop at the end leaves it in place for
    // drawEditorUi.
    placeEditorCamera();
    glPushMatrix();
    glDisable(GL_LIGHTING);

    if (ed.displayMode == 0)
        drawWireNodes();
    else if (ed.displayMode == 1)
        drawSolidTrack();

    // Solid display already draws each segment, so only the wire display needs these five solid
    // segments around the selection.
    if (ed.displayMode == 0 &&
        (ed.editMode == kEditSegmentStyle || ed.editMode == kEditStartSegment || ed.editMode == kEditObject)) {
        glEnable(GL_LIGHTING);
        for (int k = -2; k <= 2; ++k)
            glCallList(static_cast<GLuint>(trackSegments[wrapEditorSegment(ed.selectedPoint + k)].solidList));
        glDisable(GL_LIGHTING);
    }

    if (ed.editMode == kEditNodeLocation) drawControlPoints();
    if (ed.editMode == kEditSegmentStyle || ed.editMode == kEditStartSegment) drawNodeMarkers();
    if (ed.editMode == kEditObject) {
        drawObjectModeControlPoints();
        drawObjectMarkers();
        drawPlacedObjects();
    }
    glPopMatrix();
}

void drawEditorUi() {
    // The overlay's matrices go onto a pushed copy of the camera, as when the
    // interface was drawn inside the view's push: with the ortho loaded into
    // the bottom entry instead, Mesa rounds a few lit pixels of the next
    // frames one step differently.
    glPushMatrix();
    GlUiPainter painter;
    paintEditorUi(editorUiPicture, painter);
    glPopMatrix();
    glFlush();
    // Lighting is left on between frames; drawEditorView switches it off before it draws.
    glEnable(GL_LIGHTING);
}

// Draws a five-sided box, its top right corner cut off, shaded from light at the top to dark at
// the bottom.
void drawUiBox(float x, float y, int width, int height, int highlight) {
    // The last pixel belongs to the box: x = 0 with width 124 ends at 123, the same last pixel
    // pointerInRect accepts.
    const float right = x + width - 1;
    const float bottom = y + height - 1;
    // The cut is half the height, at most 12: a 22-high button gets 11, a 96-high menu gets 12.
    // For the button m is 0.5, so the corner's colour is halfway between top and bottom. A height
    // of 0 skips the division.
    float cut = height / 2.0f;
    if (cut > 12) cut = 12;
    const float m = height != 0 ? 1.0f - cut / height : 1.0f;
    const float t[3] = {highlight ? 0.8f : 0.9f, highlight ? 0.8f : 0.9f, highlight ? 0.65f : 1.0f};
    const float b[3] = {0.2f, 0.2f, 0.2f};
    float c[3];
    for (int i = 0; i < 3; ++i) c[i] = (t[i] + b[i]) * m;
    // The first pass fills at half brightness, the second traces the edge at full brightness. Line
    // mode is set for front faces only, so the vertex order must keep the polygon front-facing.
    for (int pass = 0; pass < 2; ++pass) {
        const float k = pass == 0 ? 0.5f : 1.0f;
        if (pass == 1) glPolygonMode(GL_FRONT, GL_LINE);
        glBegin(GL_POLYGON);
        glColor3f(k * t[0], k * t[1], k * t[2]);
        glVertex2f(x, y);
        glColor3f(k * b[0], k * b[1], k * b[2]);
        glVertex2f(x, bottom);
        glVertex2f(right, bottom);
        glColor3f(k * c[0], k * c[1], k * c[2]);
        glVertex2f(right, y + cut);
        glColor3f(k * t[0], k * t[1], k * t[2]);
        glVertex2f(right - cut, y);
        glEnd();
    }
    // Without this, polygons drawn later would come out as outlines.
    glPolygonMode(GL_FRONT, GL_FILL);
}

float readViewDepth(int winX, int winY) {
    // Starts at the far plane's value, which is what the caller gets if the read fails and writes
    // nothing. Rows count from the bottom of the window, as glReadPixels expects, and the result
    // is window depth from 0 to 1, not a distance.
    GLfloat depth = 1.0f;
    glReadPixels(winX, winY, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
}
