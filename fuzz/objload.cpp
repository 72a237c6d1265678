// Any bytes as an OBJ model and as the material library it may name: the
// loader must keep its counts equal to what it stored, keep faces within four
// corners, and the transforms must cope with whatever came out.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "model/model.h"

void fuzzSetUp() {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The same bytes serve as the model and as every library name it is likely to use.
    writeScratchFile("m.obj", bytes);
    writeScratchFile("m.mtl", bytes);
    int m = loadModel("m.obj");
    check(m == static_cast<int>(modelTable.models.size()) - 1);
    const Model& model = modelTable.models[static_cast<size_t>(m)];
    for (const ModelObject& object : model.objects)
        for (const Face& face : object.faces) {
            check(face.cornerCount >= 0 && face.cornerCount <= 4);
            check(face.material >= 0);
        }
    for (const Material& material : model.materials) check(std::strlen(material.name) <= 16);
    check(std::strlen(model.name) <= 32);
    centreModel(m);
    normaliseModel(m);
    scaleModel(m, 2.0f);
    freeAllModels();
    return 0;
}
