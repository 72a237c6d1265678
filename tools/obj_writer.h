// A mesh in the game's Y-up model space, written as an OBJ file (Z up) with its
// MTL library. Faces are wound counter-clockwise seen from the front; each face
// gets the flat normal of its first three corners.
#pragma once
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tools/geom.h"

struct MeshMaterial {
    std::string name;  // at most 16 characters: the loader never selects a longer one
    double r = 1, g = 1, b = 1;
    double opacity = 1;  // exactly 1 for an opaque material
    double specular = 64;  // Ns, 0 to 1024
    std::string texture;  // file name beside the library, empty for none
};

struct MeshFace {
    int cornerCount = 0;
    int v[4] = {0, 0, 0, 0};
    int vt[4] = {-1, -1, -1, -1};
    int vn = 0;
    int material = 0;
};

struct MeshObject {
    std::string name;
    std::vector<MeshFace> faces;
};

class Mesh {
public:
    // Materials are declared first; faces use the current one.
    int addMaterial(const MeshMaterial& material);
    void useMaterial(const std::string& name);
    void beginObject(const std::string& name);

    // Faces with corners in model space. Texture coordinates are optional.
    void tri(V3 a, V3 b, V3 c);
    void quad(V3 a, V3 b, V3 c, V3 d);
    void quadUv(V3 a, V3 b, V3 c, V3 d, V2 ta, V2 tb, V2 tc, V2 td);
    // Same face seen from both sides (thin translucent panels).
    void twoSidedQuad(V3 a, V3 b, V3 c, V3 d);
    // Quad or triangle wound so that its front faces away from the given inside point.
    void quadAwayFrom(V3 a, V3 b, V3 c, V3 d, V3 inside, const V2* uvs = nullptr);
    void triAwayFrom(V3 a, V3 b, V3 c, V3 inside);
    // Closed box between two corners, faces outward.
    void box(V3 lo, V3 hi);
    // Polygon fan, corners counter-clockwise from the front (convex only).
    void fan(const std::vector<V3>& corners);

    const std::vector<V3>& vertices() const { return vertices_; }
    const std::vector<MeshObject>& objects() const { return objects_; }
    const std::vector<MeshMaterial>& materials() const { return materials_; }

    // The OBJ and MTL texts. mtlName is the library file name the OBJ refers to.
    std::string objText(const std::string& mtlName) const;
    std::string mtlText() const;

private:
    int vertexIndex(V3 p);
    int uvIndex(V2 t);
    int normalIndex(V3 n);
    void addFace(int count, const V3* corners, const V2* uvs);

    std::vector<V3> vertices_;
    std::vector<V2> uvs_;
    std::vector<V3> normals_;
    std::map<std::tuple<long long, long long, long long>, int> vertexLookup_, normalLookup_;
    std::map<std::pair<long long, long long>, int> uvLookup_;
    std::vector<MeshObject> objects_;
    std::vector<MeshMaterial> materials_;
    int currentMaterial_ = 0;
};

// Writes name.obj and name.mtl into the directory (a file-system path ending in '/').
// writeMeshWithLibrary lets several meshes share one library.
bool writeMesh(const std::string& directory, const std::string& name, const Mesh& mesh);
bool writeMeshWithLibrary(const std::string& directory, const std::string& name, const std::string& mtlName,
                          const Mesh& mesh, bool writeLibrary);
