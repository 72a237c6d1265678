/*
 * Collects faces into indexed vertex, texture and normal lists and turns them into OBJ and MTL
 * text. The shape methods end in addFace, which looks up or appends each corner, works out the
 * flat normal and files the face under the last object opened with the current material. Indices
 * count from 0 in memory and are shifted to OBJ's 1-based ones only when the text is built. The
 * caller therefore sets the material and object before adding the faces they apply to.
 */
#include "tools/obj_writer.h"

#include <cmath>
#include <utility>

#include "tools/output.h"

namespace {

// Rounds to a grid of 1e-5, so coordinates that differ only by rounding noise share a key:
// 0.123456 and 0.123458 both give 12346.
long long key(double v) { return std::llround(v * 1e5); }

// Model space (Y up) to the file's Z-up frame: the loader stores a file point
// (x, y, z) as (x, z, -y), so (X, Y, Z) is written as (X, -Z, Y).
std::string fileTriple(const char* keyword, V3 p) {
    return std::string(keyword) + " " + numberText(p.x) + " " + numberText(-p.z) + " " + numberText(p.y) + "\n";
}

}  // namespace

int Mesh::addMaterial(const MeshMaterial& material) {
    materials_.push_back(material);
    currentMaterial_ = static_cast<int>(materials_.size()) - 1;
    return currentMaterial_;
}

// An unknown name leaves the current material as it was; if several materials share the name, the
// last one wins.
void Mesh::useMaterial(const std::string& name) {
    for (size_t i = 0; i < materials_.size(); ++i)
        if (materials_[i].name == name) currentMaterial_ = static_cast<int>(i);
}

void Mesh::beginObject(const std::string& name) { objects_.push_back(MeshObject{name, {}}); }

// The first point in a grid cell is stored unrounded, and later points with the same key reuse its
// index, so neighbouring faces share vertices.
int Mesh::vertexIndex(V3 p) {
    auto k = std::make_tuple(key(p.x), key(p.y), key(p.z));
    auto it = vertexLookup_.find(k);
    if (it != vertexLookup_.end()) return it->second;
    vertices_.push_back(p);
    int index = static_cast<int>(vertices_.size()) - 1;
    vertexLookup_[k] = index;
    return index;
}

int Mesh::uvIndex(V2 t) {
    auto k = std::make_pair(key(t.x), key(t.y));
    auto it = uvLookup_.find(k);
    if (it != uvLookup_.end()) return it->second;
    uvs_.push_back(t);
    int index = static_cast<int>(uvs_.size()) - 1;
    uvLookup_[k] = index;
    return index;
}

int Mesh::normalIndex(V3 n) {
    auto k = std::make_tuple(key(n.x), key(n.y), key(n.z));
    auto it = normalLookup_.find(k);
    if (it != normalLookup_.end()) return it->second;
    normals_.push_back(n);
    int index = static_cast<int>(normals_.size()) - 1;
    normalLookup_[k] = index;
    return index;
}

// The count must be 3 or 4, the room a MeshFace has. Without uvs the vt entries stay -1, which
// objText writes as an empty field.
void Mesh::addFace(int count, const V3* corners, const V2* uvs) {
    if (objects_.empty()) beginObject("body");
    MeshFace face;
    face.cornerCount = count;
    for (int i = 0; i < count; ++i) {
        face.v[i] = vertexIndex(corners[i]);
        if (uvs) face.vt[i] = uvIndex(uvs[i]);
    }
    // Same normal as the game's faceNormal of the first three corners.
    V3 n = normalised(cross(normalised(corners[1] - corners[0]), normalised(corners[2] - corners[0])));
    // The fourth corner of a quad has no say in the normal, so quads should be flat.
    face.vn = normalIndex(n);
    face.material = currentMaterial_;
    objects_.back().faces.push_back(face);
}

void Mesh::tri(V3 a, V3 b, V3 c) {
    V3 corners[3] = {a, b, c};
    addFace(3, corners, nullptr);
}

void Mesh::quad(V3 a, V3 b, V3 c, V3 d) {
    V3 corners[4] = {a, b, c, d};
    addFace(4, corners, nullptr);
}

void Mesh::quadUv(V3 a, V3 b, V3 c, V3 d, V2 ta, V2 tb, V2 tc, V2 td) {
    V3 corners[4] = {a, b, c, d};
    V2 uvs[4] = {ta, tb, tc, td};
    addFace(4, corners, uvs);
}

// The quad's normal is compared with the direction from the inside point to the quad's centre; a
// negative dot product means it faces inward. Swapping the second and fourth corners turns a, b,
// c, d into a, d, c, b, which reverses the winding, and the texture coordinates must swap along to
// stay on their corners.
void Mesh::quadAwayFrom(V3 a, V3 b, V3 c, V3 d, V3 inside, const V2* uvs) {
    V3 n = cross(b - a, c - a);
    V3 centre = (a + b + c + d) * 0.25;
    bool flip = dot(n, centre - inside) < 0;
    V3 corners[4] = {a, b, c, d};
    V2 t[4];
    if (uvs)
        for (int i = 0; i < 4; ++i) t[i] = uvs[i];
    if (flip) {
        std::swap(corners[1], corners[3]);
        std::swap(t[1], t[3]);
    }
    addFace(4, corners, uvs ? t : nullptr);
}

void Mesh::triAwayFrom(V3 a, V3 b, V3 c, V3 inside) {
    V3 n = cross(b - a, c - a);
    V3 centre = (a + b + c) * (1.0 / 3.0);
    if (dot(n, centre - inside) < 0) std::swap(b, c);
    tri(a, b, c);
}

// The reversed copy reuses the same vertices but gets the opposite normal.
void Mesh::twoSidedQuad(V3 a, V3 b, V3 c, V3 d) {
    quad(a, b, c, d);
    quad(d, c, b, a);
}

void Mesh::box(V3 lo, V3 hi) {
    V3 p[8];
    // Bits 0, 1 and 2 of i pick hi over lo for x, y and z, so p[5] is (hi.x, lo.y, hi.z). The
    // windings below face outward only if lo is below hi on each axis.
    for (int i = 0; i < 8; ++i) p[i] = {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
    quad(p[0], p[1], p[5], p[4]);  // bottom (-y)
    quad(p[2], p[6], p[7], p[3]);  // top (+y)
    quad(p[0], p[2], p[3], p[1]);  // -z
    quad(p[4], p[5], p[7], p[6]);  // +z
    quad(p[0], p[4], p[6], p[2]);  // -x
    quad(p[1], p[3], p[7], p[5]);  // +x
}

// n corners give n - 2 triangles around the first; fewer than three add nothing.
void Mesh::fan(const std::vector<V3>& corners) {
    for (size_t i = 1; i + 1 < corners.size(); ++i) tri(corners[0], corners[i], corners[i + 1]);
}

std::string Mesh::objText(const std::string& mtlName) const {
    std::string out = "# skarn datagen\nmtllib " + mtlName + "\n";
    for (const V3& v : vertices_) out += fileTriple("v", v);
    for (const V2& t : uvs_) out += "vt " + numberText(t.x) + " " + numberText(-t.y) + "\n";
    for (const V3& n : normals_) out += fileTriple("vn", n);
    int lastMaterial = -1;
    for (const MeshObject& object : objects_) {
        out += "o " + object.name + "\n";
        for (const MeshFace& face : object.faces) {
            // The last material carries over from one object to the next, so usemtl appears only
            // on a change. A mesh without materials gets no usemtl line at all.
            if (face.material != lastMaterial && face.material < static_cast<int>(materials_.size())) {
                out += "usemtl " + materials_[face.material].name + "\n";
                lastMaterial = face.material;
            }
            out += "f";
            for (int i = 0; i < face.cornerCount; ++i) {
                out += " " + std::to_string(face.v[i] + 1) + "/";
                // A corner without texture coordinates comes out as "3//2", with the slashes kept
                // so that the normal stays in third place.
                if (face.vt[i] >= 0) out += std::to_string(face.vt[i] + 1);
                out += "/" + std::to_string(face.vn + 1);
            }
            out += "\n";
        }
    }
    return out;
}

std::string Mesh::mtlText() const {
    std::string out = "# skarn datagen\n";
    for (const MeshMaterial& m : materials_) {
        out += "newmtl " + m.name + "\n";
        out += "Kd " + numberText(m.r) + " " + numberText(m.g) + " " + numberText(m.b) + "\n";
        out += "Ns " + numberText(m.specular) + "\n";
        out += "d " + numberText(m.opacity) + "\n";
        if (!m.texture.empty()) out += "map_Kd " + m.texture + "\n";
    }
    return out;
}

bool writeMeshWithLibrary(const std::string& directory, const std::string& name, const std::string& mtlName,
                          const Mesh& mesh, bool writeLibrary) {
    bool ok = writeOutputFile(directory + name + ".obj", mesh.objText(mtlName));
    // The write stands before "&& ok" so that the library is still written when the OBJ failed.
    if (writeLibrary) ok = writeOutputFile(directory + mtlName, mesh.mtlText()) && ok;
    return ok;
}

bool writeMesh(const std::string& directory, const std::string& name, const Mesh& mesh) {
    return writeMeshWithLibrary(directory, name, name + ".mtl", mesh, true);
}
