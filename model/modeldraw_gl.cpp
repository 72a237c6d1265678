/*
 * Turns a table model's faces into GL immediate-mode calls, recorded into a display list or issued
 * at once. The list builders go material by material, setting colour, shininess and texture before
 * each material's faces; the plain path sends geometry alone, so the caller's current colour and
 * texture state apply. Both send triangles first, then quads, through the same index checks.
 */
#include <GL/gl.h>

#include "model/model.h"

namespace {

bool inRange(int32_t index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

// A corner's normal or texture coordinate is left out when its index is
// absent or out of range; a face with any bad vertex index is not drawn.
bool drawable(const Model& m, const Face& face) {
    for (int k = 0; k < face.cornerCount; ++k)
        if (!inRange(face.vertexIndex[k], m.vertices.size())) return false;
    return true;
}

// Vertex indices are used unchecked here, so drawable() must have passed the face first.
void emitFace(const Model& m, const Face& face, bool textured) {
    for (int k = 0; k < face.cornerCount; ++k) {
        if (textured && inRange(face.texCoordIndex[k], m.texCoords.size())) {
            const Vec2f& t = m.texCoords[static_cast<size_t>(face.texCoordIndex[k])];
            glTexCoord2f(t.u, t.v);
        }
        // GL keeps the last normal set, so a corner skipped here takes the one sent before it,
        // possibly by another face.
        if (inRange(face.normalIndex[k], m.normals.size())) {
            const Vec3f& n = m.normals[static_cast<size_t>(face.normalIndex[k])];
            glNormal3f(n.x, n.y, n.z);
        }
        const Vec3f& v = m.vertices[static_cast<size_t>(face.vertexIndex[k])];
        glVertex3f(v.x, v.y, v.z);
    }
}

// One batch: every face of the given corner count (and material, unless -1)
// in object and face order.
void emitBatch(const Model& m, GLenum mode, int corners, int material, bool textured) {
    // GL groups vertices purely by count, so mode and corners must agree, and a bad face is
    // dropped whole: one missing vertex would shift every later triangle or quad.
    glBegin(mode);
    for (const ModelObject& object : m.objects)
        for (const Face& face : object.faces)
            if (face.cornerCount == corners && (material < 0 || face.material == material) && drawable(m, face))
                emitFace(m, face, textured);
    glEnd();
}

// Faces are matched to materials by index, so a model without materials records an empty list. The
// scale touches diffuse colour only: 0.8 at half bright becomes 0.4.
void compile(int model, uint32_t list, double colourScale) {
    if (!modelTable.has(model)) return;
    const Model& m = modelTable.models[static_cast<size_t>(model)];
    glNewList(list, GL_COMPILE);
    for (int i = 0; i < static_cast<int>(m.materials.size()); ++i) {
        const Material& material = m.materials[static_cast<size_t>(i)];
        glColor3f(static_cast<float>(colourScale * material.diffuse[0]),
                  static_cast<float>(colourScale * material.diffuse[1]),
                  static_cast<float>(colourScale * material.diffuse[2]));
        glMaterialf(GL_FRONT, GL_SHININESS, material.shininess);
        const bool textured = material.hasTexture == 1;
        if (textured) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, material.texture);
        }
        emitBatch(m, GL_TRIANGLES, 3, i, textured);
        emitBatch(m, GL_QUADS, 4, i, textured);
        // Switched off again so the next material, if untextured, is not drawn with this texture.
        if (textured) glDisable(GL_TEXTURE_2D);
    }
    glEndList();
}

}  // namespace

void buildModelList(int model, uint32_t list) { compile(model, list, 1.0); }

void buildModelListHalfBright(int model, uint32_t list) { compile(model, list, 0.5); }

// Material -1 matches every face, so a model whose material library failed to load still shows
// here.
void drawModelPlain(int model) {
    if (!modelTable.has(model)) return;
    const Model& m = modelTable.models[static_cast<size_t>(model)];
    emitBatch(m, GL_TRIANGLES, 3, -1, false);
    emitBatch(m, GL_QUADS, 4, -1, false);
}
