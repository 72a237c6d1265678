// The track's display lists: bent style meshes per segment, and scenery.
#include <GL/gl.h>

#include "app/config.h"
#include "track/track.h"

namespace {

enum class Pass { Opaque, Translucent };

// Blending as the list being compiled leaves it; toggled only on change.
bool blendingOn = true;
void setBlending(bool on) {
    if (on == blendingOn) return;
    on ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    blendingOn = on;
}

const Model* modelAt(int index) {
    if (index < 0 || index >= static_cast<int>(modelTable.models.size())) return nullptr;
    return &modelTable.models[static_cast<size_t>(index)];
}

const Vec3f* entry(const std::vector<Vec3f>& values, int index) {
    if (index < 0 || index >= static_cast<int>(values.size())) return nullptr;
    return &values[static_cast<size_t>(index)];
}

// An empty glBegin/glEnd pair is skipped: it draws nothing and only lengthens the list.
bool hasFaces(const Model& mesh, int material, int corners) {
    for (const ModelObject& object : mesh.objects)
        for (const Face& face : object.faces)
            if (face.material == material && face.cornerCount == corners) return true;
    return false;
}

// Faces of one material and one corner count, bent between node n and the next.
void emitBentFaces(const Model& mesh, int material, int corners, int node, bool textured) {
    if (!hasFaces(mesh, material, corners)) return;
    glBegin(corners == 3 ? GL_TRIANGLES : GL_QUADS);
    for (const ModelObject& object : mesh.objects)
        for (const Face& face : object.faces) {
            if (face.material != material || face.cornerCount != corners) continue;
            Vec3f world[4];
            bool whole = true;
            for (int c = 0; c < corners; ++c) {
                const Vec3f* v = entry(mesh.vertices, face.vertexIndex[c]);
                if (!v) {
                    whole = false;
                    break;
                }
                world[c] = bendPoint(node, *v);
            }
            if (!whole) continue;  // a face pointing past the vertex list is not drawn
            for (int c = 0; c < corners; ++c) {
                if (const Vec3f* n = entry(mesh.normals, face.normalIndex[c])) glNormal3f(n->x, n->y, n->z);
                if (textured) {
                    int t = face.texCoordIndex[c];
                    if (t >= 0 && t < static_cast<int>(mesh.texCoords.size()))
                        glTexCoord2f(mesh.texCoords[static_cast<size_t>(t)].u, mesh.texCoords[static_cast<size_t>(t)].v);
                }
                glVertex3f(world[c].x, world[c].y, world[c].z);
            }
        }
    glEnd();
}

void emitNodeStep(int node, Pass pass, bool wire) {
    const int style = trackNodes[node].styleIndex;
    if (style < 0 || style >= static_cast<int>(segmentStyles.size())) return;
    const Model* mesh = modelAt(segmentStyles[static_cast<size_t>(style)].meshModel);
    if (!mesh) return;
    for (int i = 0; i < static_cast<int>(mesh->materials.size()); ++i) {
        const Material& m = mesh->materials[static_cast<size_t>(i)];
        const bool opaque = m.opacity == 1.0f;  // exactly 1; above 1 is never drawn
        const bool translucent = m.opacity < 1.0f;
        if (pass == Pass::Opaque ? !opaque : !translucent) continue;
        if (translucent) {
            glColor4f(m.diffuse[0], m.diffuse[1], m.diffuse[2], m.opacity);
            glDisable(GL_LIGHTING);
            glDepthMask(GL_FALSE);
        } else if (wire) {
            glColor3f(0.5f * m.diffuse[0], 0.5f * m.diffuse[1], 0.5f * m.diffuse[2]);
        } else {
            glColor3f(m.diffuse[0], m.diffuse[1], m.diffuse[2]);
        }
        glMaterialf(GL_FRONT, GL_SHININESS, m.shininess);
        const bool textured = m.hasTexture == 1;
        // A texture may carry its own alpha: those faces keep blending.
        if (!plainLists && !wire) setBlending(translucent || textured);
        if (textured) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, m.texture);
        }
        emitBentFaces(*mesh, i, 3, node, textured);
        emitBentFaces(*mesh, i, 4, node, textured);
        if (translucent) {
            glEnable(GL_LIGHTING);
            glDepthMask(GL_TRUE);
        }
        if (textured) glDisable(GL_TEXTURE_2D);
    }
}

void compileSegment(int s, bool wire) {
    glNewList(static_cast<GLuint>(wire ? trackSegments[s].wireList : trackSegments[s].solidList), GL_COMPILE);
    const int first = s * kNodesPerSegment;
    blendingOn = true;
    // The wire list's lines are smoothed: they blend their edges.
    for (int n = first; n < first + kNodesPerSegment; ++n) emitNodeStep(n, Pass::Opaque, wire);
    if (!wire)
        for (int n = first; n < first + kNodesPerSegment; ++n) emitNodeStep(n, Pass::Translucent, wire);
    setBlending(true);
    glEndList();
}

}  // namespace

void buildTrackLists() {
    const int segs = segmentCount < 0 ? 0 : (segmentCount > kSegmentSlots ? kSegmentSlots : segmentCount);
    for (int s = 0; s < segs; ++s) compileSegment(s, false);
    for (int s = 0; s < segs; ++s) compileSegment(s, true);
}

void buildObjectList(int model, uint32_t list) {
    const Model* mesh = modelAt(model);
    glNewList(list, GL_COMPILE);
    if (!mesh) {
        glEndList();
        return;
    }
    float lowest = 9999.0f, highest = -9999.0f;
    for (const ModelObject& object : mesh->objects)
        for (const Face& face : object.faces)
            for (int c = 0; c < face.cornerCount && c < 4; ++c)
                if (const Vec3f* v = entry(mesh->vertices, face.vertexIndex[c])) {
                    if (v->y < lowest) lowest = v->y;
                    if (v->y > highest) highest = v->y;
                }
    const float range = highest - lowest;
    const bool environment = configVars.option[8] == 1;
    blendingOn = true;

    for (int i = 0; i < static_cast<int>(mesh->materials.size()); ++i) {
        const Material& m = mesh->materials[static_cast<size_t>(i)];
        const bool reflective = environment && i == 0;
        float top[3] = {m.diffuse[0], m.diffuse[1], m.diffuse[2]};
        float bottom[3] = {0.1f * top[0], 0.1f * top[1], 0.1f * top[2]};
        if (reflective) {
            glColor3f(top[0], top[1], top[2]);
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, skyTexture);
            glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
            glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
            glEnable(GL_TEXTURE_GEN_S);
            glEnable(GL_TEXTURE_GEN_T);
        }
        glMaterialf(GL_FRONT, GL_SHININESS, m.shininess);
        // Colours here are all opaque; the sky texture keeps blending.
        if (!plainLists) setBlending(reflective);
        for (int corners = 3; corners <= 4; ++corners) {
            if (!hasFaces(*mesh, i, corners)) continue;
            glBegin(corners == 3 ? GL_TRIANGLES : GL_QUADS);
            for (const ModelObject& object : mesh->objects)
                for (const Face& face : object.faces) {
                    if (face.material != i || face.cornerCount != corners) continue;
                    bool whole = true;
                    for (int c = 0; c < corners; ++c) whole = whole && entry(mesh->vertices, face.vertexIndex[c]);
                    if (!whole) continue;
                    for (int c = 0; c < corners; ++c) {
                        const Vec3f& v = *entry(mesh->vertices, face.vertexIndex[c]);
                        if (!reflective) {
                            // A model of one height has no range: it gets its full colour.
                            double f = range > 0 ? (double(v.y) - lowest) / range : 1.0;
                            glColor3f(static_cast<float>(bottom[0] + (top[0] - bottom[0]) * f),
                                      static_cast<float>(bottom[1] + (top[1] - bottom[1]) * f),
                                      static_cast<float>(bottom[2] + (top[2] - bottom[2]) * f));
                        }
                        if (const Vec3f* n = entry(mesh->normals, face.normalIndex[c])) glNormal3f(n->x, n->y, n->z);
                        glVertex3f(v.x, v.y, v.z);
                    }
                }
            glEnd();
        }
        if (reflective) {
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_TEXTURE_GEN_S);
            glDisable(GL_TEXTURE_GEN_T);
        }
    }
    setBlending(true);
    glEndList();
}
