// The track's display lists: bent style meshes per segment, and scenery.
#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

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

// What the last vertex of a run left current, so a list can end as the
// per-node order would have left it.
struct LastVertex {
    bool normal = false, texCoord = false;
    Vec3f n;
    Vec2f t;
};

// The vertices of one material's faces of one corner count, bent between
// node n and the next; with `last` set nothing is drawn, only remembered.
void bentVertices(const Model& mesh, int material, int corners, int node, bool textured, LastVertex* last = nullptr) {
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
                const Vec3f* n = entry(mesh.normals, face.normalIndex[c]);
                const int t = face.texCoordIndex[c];
                const bool hasT = textured && t >= 0 && t < static_cast<int>(mesh.texCoords.size());
                if (last) {
                    if (n) last->normal = true, last->n = *n;
                    if (hasT) last->texCoord = true, last->t = mesh.texCoords[static_cast<size_t>(t)];
                    continue;
                }
                if (n) glNormal3f(n->x, n->y, n->z);
                if (hasT) glTexCoord2f(mesh.texCoords[static_cast<size_t>(t)].u, mesh.texCoords[static_cast<size_t>(t)].v);
                glVertex3f(world[c].x, world[c].y, world[c].z);
            }
        }
}

void emitBentFaces(const Model& mesh, int material, int corners, int node, bool textured) {
    if (!hasFaces(mesh, material, corners)) return;
    glBegin(corners == 3 ? GL_TRIANGLES : GL_QUADS);
    bentVertices(mesh, material, corners, node, textured);
    glEnd();
}

const Model* nodeMesh(int node) {
    const int style = trackNodes[node].styleIndex;
    if (style < 0 || style >= static_cast<int>(segmentStyles.size())) return nullptr;
    return modelAt(segmentStyles[static_cast<size_t>(style)].meshModel);
}

void setOpaqueMaterial(const Material& m) {
    glColor3f(m.diffuse[0], m.diffuse[1], m.diffuse[2]);
    glMaterialf(GL_FRONT, GL_SHININESS, m.shininess);
}

// The opaque faces of a segment's solid list, grouped by style and material:
// one set of state changes and one begin/end per group rather than per node
// step, since a software renderer pays for every draw. Depth testing makes
// the order of opaque faces invisible unless two lie at exactly the same
// depth; the race's comparison test holds the pictures identical. The list
// then leaves colour, shininess, normal and texture coordinate as the node
// by node order would.
void emitOpaqueGrouped(int first) {
    std::vector<const Model*> meshes;
    for (int n = first; n < first + kNodesPerSegment; ++n)
        if (const Model* mesh = nodeMesh(n))
            if (std::find(meshes.begin(), meshes.end(), mesh) == meshes.end()) meshes.push_back(mesh);
    for (const Model* mesh : meshes)
        for (int i = 0; i < static_cast<int>(mesh->materials.size()); ++i) {
            const Material& m = mesh->materials[static_cast<size_t>(i)];
            if (m.opacity != 1.0f) continue;
            setOpaqueMaterial(m);
            const bool textured = m.hasTexture == 1;
            setBlending(textured);
            if (textured) {
                glEnable(GL_TEXTURE_2D);
                glBindTexture(GL_TEXTURE_2D, m.texture);
            }
            for (int corners = 3; corners <= 4; ++corners) {
                if (!hasFaces(*mesh, i, corners)) continue;
                glBegin(corners == 3 ? GL_TRIANGLES : GL_QUADS);
                for (int n = first; n < first + kNodesPerSegment; ++n)
                    if (nodeMesh(n) == mesh) bentVertices(*mesh, i, corners, n, textured);
                glEnd();
            }
            if (textured) glDisable(GL_TEXTURE_2D);
        }
    // What the node-by-node order leaves current.
    const Material* lastMaterial = nullptr;
    LastVertex last;
    for (int n = first; n < first + kNodesPerSegment; ++n) {
        const Model* mesh = nodeMesh(n);
        if (!mesh) continue;
        for (int i = 0; i < static_cast<int>(mesh->materials.size()); ++i) {
            const Material& m = mesh->materials[static_cast<size_t>(i)];
            if (m.opacity != 1.0f) continue;
            lastMaterial = &m;
            for (int corners = 3; corners <= 4; ++corners)
                if (hasFaces(*mesh, i, corners)) bentVertices(*mesh, i, corners, n, m.hasTexture == 1, &last);
        }
    }
    if (lastMaterial) setOpaqueMaterial(*lastMaterial);
    if (last.normal) glNormal3f(last.n.x, last.n.y, last.n.z);
    if (last.texCoord) glTexCoord2f(last.t.u, last.t.v);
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
    if (wire || plainLists) {
        for (int n = first; n < first + kNodesPerSegment; ++n) emitNodeStep(n, Pass::Opaque, wire);
    } else {
        emitOpaqueGrouped(first);
    }
    if (!wire)
        for (int n = first; n < first + kNodesPerSegment; ++n) emitNodeStep(n, Pass::Translucent, wire);
    setBlending(true);
    glEndList();
}

// What a segment's two lists were compiled from: the frames of its nodes and
// of the one after (bending reaches it), and its nodes' meshes. Node
// smoothing runs in place around the loop, so a moved control point can
// shift frames well past its neighbours; comparing the results is exact
// where a fixed reach would be a guess.
struct NodeInputs {
    Vec3f position, side, up;
    int32_t style = -1, mesh = -1;
};
struct CompiledInputs {
    bool valid = false;
    bool plain = false;
    int nodes = 0;
    std::vector<NodeInputs> segments[kSegmentSlots];
} compiled;

std::vector<NodeInputs> segmentInputs(int s) {
    std::vector<NodeInputs> inputs;
    const int first = s * kNodesPerSegment;
    for (int k = 0; k <= kNodesPerSegment; ++k) {
        const int n = k < kNodesPerSegment ? first + k : nextNode(first + k - 1);
        if (n < 0 || n >= kNodeSlots) continue;
        const TrackNode& node = trackNodes[n];
        NodeInputs in;
        in.position = node.position;
        in.side = node.side;
        in.up = node.up;
        // The node after the segment lends only its frame.
        if (k < kNodesPerSegment) {
            in.style = node.styleIndex;
            const Model* mesh = nodeMesh(n);
            in.mesh = mesh ? static_cast<int32_t>(mesh - modelTable.models.data()) : -1;
        }
        inputs.push_back(in);
    }
    return inputs;
}

bool sameInputs(const std::vector<NodeInputs>& a, const std::vector<NodeInputs>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Bit for bit: a list holds exactly the floats it was given.
        if (std::memcmp(&a[i].position, &b[i].position, sizeof(Vec3f)) != 0 ||
            std::memcmp(&a[i].side, &b[i].side, sizeof(Vec3f)) != 0 ||
            std::memcmp(&a[i].up, &b[i].up, sizeof(Vec3f)) != 0 || a[i].style != b[i].style ||
            a[i].mesh != b[i].mesh)
            return false;
    }
    return true;
}

int listedSegments() { return segmentCount < 0 ? 0 : (segmentCount > kSegmentSlots ? kSegmentSlots : segmentCount); }

}  // namespace

void buildTrackLists() {
    const int segs = listedSegments();
    for (int s = 0; s < segs; ++s) compileSegment(s, false);
    for (int s = 0; s < segs; ++s) compileSegment(s, true);
    compiled.valid = true;
    compiled.plain = plainLists;
    compiled.nodes = nodeCount;
    for (int s = 0; s < kSegmentSlots; ++s) compiled.segments[s] = s < segs ? segmentInputs(s) : std::vector<NodeInputs>();
}

std::vector<int> refreshTrackLists() {
    if (!compiled.valid || compiled.plain != plainLists || compiled.nodes != nodeCount) {
        buildTrackLists();
        std::vector<int> all;
        for (int s = 0; s < listedSegments(); ++s) all.push_back(s);
        return all;
    }
    std::vector<int> changed;
    for (int s = 0; s < listedSegments(); ++s) {
        std::vector<NodeInputs> now = segmentInputs(s);
        if (sameInputs(now, compiled.segments[s])) continue;
        compileSegment(s, false);
        compileSegment(s, true);
        compiled.segments[s] = std::move(now);
        changed.push_back(s);
    }
    return changed;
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
    const bool environment = optionOn(kOptionEnvironmentMap);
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

void drawSegmentObject(const SegmentObject& object) {
    glPushMatrix();
    glTranslatef(object.x, -0.01f, object.z);
    glRotatef(object.yaw, 0, 1, 0);
    glScalef(object.scale, object.scale, object.scale);
    glCallList(static_cast<GLuint>(object.list));
    glPopMatrix();
}
