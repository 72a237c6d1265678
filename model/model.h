// All loaded geometry: one table of models, addressed by index only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "maths/vec3.h"

struct Vec2f {
    float u = 0, v = 0;
};

struct Face {
    int32_t cornerCount = 0;
    int32_t vertexIndex[4] = {-1, -1, -1, -1};
    int32_t texCoordIndex[4] = {-1, -1, -1, -1};
    int32_t normalIndex[4] = {-1, -1, -1, -1};
    int32_t material = 0;
};

struct ModelObject {
    std::vector<Face> faces;
    int32_t faceCount() const { return static_cast<int32_t>(faces.size()); }
};

struct Material {
    char name[17] = {};  // at most 16 characters
    float diffuse[3] = {0, 0, 0};
    float shininess = 0;
    uint8_t hasTexture = 0;
    uint32_t texture = 0;
    float opacity = 0;
};

struct Model {
    char name[33] = {};  // the load path cut to 32 characters, as a track file keeps it
    std::string path;    // the whole load path: a longer name is still found again
    std::vector<ModelObject> objects;
    std::vector<Material> materials;
    std::vector<Vec3f> vertices;
    std::vector<Vec2f> texCoords;
    std::vector<Vec3f> normals;
    int32_t displayList = 0;
};

struct ModelTable {
    std::vector<Model> models;
    // A model index that names a record of the table.
    bool has(int model) const { return model >= 0 && static_cast<size_t>(model) < models.size(); }
};
extern ModelTable modelTable;

// Loader (OBJ/MTL dialect, Z up in the file, Y up in memory).
int loadModel(const std::string& path);
void loadMaterialLibrary(int model, const std::string& path);
std::vector<std::string> splitText(const std::string& separator, const std::string& source);
std::string directoryOf(const std::string& path);

// Transforms.
void centreModel(int model);
void scaleModel(int model, float factor);
void normaliseModel(int model);
void freeAllModels();

// Drawing (GL layer).
void buildModelList(int model, uint32_t list);
void buildModelListHalfBright(int model, uint32_t list);
void drawModelPlain(int model);
