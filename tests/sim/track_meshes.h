// Tiny style meshes and scenery for track tests, written into a scratch directory.
#pragma once
#include <string>

#include "tests/sim/scratch_dir.h"

namespace trackfixture {

// One node step of road: a quad 100 mesh units wide from z = 0 to z = -10
// (the file is Z up, so its y runs 0 to 10), plus a glass triangle above it.
inline std::string roadObj(const std::string& mtl) {
    return "mtllib " + mtl +
           "\n"
           "o road\n"
           "v -50 0 0\nv 50 0 0\nv 50 10 0\nv -50 10 0\n"
           "v -20 0 30\nv 20 0 30\nv 0 10 30\n"
           "vn 0 0 1\nvn 0 -1 0\n"
           "usemtl road\n"
           "f 1//1 2//1 3//1 4//1\n"
           "usemtl glass\n"
           "f 5//2 6//2 7//2\n";
}

inline const char* roadMtl() {
    return "newmtl road\nKd 0.4 0.6 0.8\nd 1\nNs 512\n"
           "newmtl glass\nKd 0.9 0.1 0.1\nd 0.5\nNs 256\n";
}

// Scenery: two materials, lowest point at height 0, highest at 2 (file z).
inline std::string treeObj() {
    return "mtllib tree.mtl\n"
           "o trunk\n"
           "v 0 0 0\nv 1 0 0\nv 1 0 2\nv 0 0 2\n"
           "vn 0 -1 0\n"
           "usemtl bark\n"
           "f 1//1 2//1 3//1 4//1\n"
           "usemtl leaf\n"
           "f 1//1 2//1 3//1\n";
}

// The two materials differ in shininess too: Mesa's feedback mode loses a
// list's primitive that follows another with no state change between them.
inline const char* treeMtl() { return "newmtl bark\nKd 1 0.5 0.2\nd 1\nNs 0\nnewmtl leaf\nKd 0 1 0\nd 1\nNs 512\n"; }

// The files of one style base name ("data/tracks/seg1" gives seg1.obj,
// seg1clip.obj and seg1clip_temp.obj) and of the tree.
inline void writeStyle(const std::string& base) {
    const std::string leaf = base.substr(base.rfind('/') + 1);
    ScratchDir::write(base + ".mtl", roadMtl());
    for (const char* suffix : {".obj", "clip.obj", "clip_temp.obj"})
        ScratchDir::write(base + suffix, roadObj(leaf + ".mtl"));
}

inline void writeTrackData() {
    if (std::system("mkdir -p data/tracks data/props") != 0) std::abort();
    for (int i = 1; i <= 3; ++i) writeStyle("data/tracks/seg" + std::to_string(i));
    ScratchDir::write("data/props/tree.obj", treeObj());
    ScratchDir::write("data/props/tree.mtl", treeMtl());
}

}  // namespace trackfixture
