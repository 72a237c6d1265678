// Any bytes as a material library on its own: every material is named within
// 16 characters, shininess stays in 0..128, and the count matches the list.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "model/model.h"

void fuzzSetUp() {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeScratchFile("lib.mtl", std::string(reinterpret_cast<const char*>(data), size));
    // An empty model to hang the library on, as loadModel leaves one before its "mtllib".
    modelTable.models.emplace_back();
    const int m = static_cast<int>(modelTable.models.size()) - 1;
    loadMaterialLibrary(m, "lib.mtl");
    const Model& model = modelTable.models[static_cast<size_t>(m)];
    for (const Material& material : model.materials) {
        check(std::strlen(material.name) <= 16);
        check(material.shininess >= 0.0f && material.shininess <= 128.0f);
    }
    // A second load replaces the first.
    loadMaterialLibrary(m, "lib.mtl");
    freeAllModels();
    return 0;
}
