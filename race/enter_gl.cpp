#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/display.h"
#include "app/console.h"
#include "app/frameclock.h"
#include "app/platform.h"
#include "race/loop.h"
#include "app/sound.h"
#include "model/model.h"
#include "model/texture.h"
#include "race/effects.h"
#include "race/enter.h"
#include "session/racerecords.h"
#include "ship/ship.h"
#include "track/track.h"

std::string liveryLibrary(int n) { return "data\\ships\\pigeon4\\livery" + std::to_string(n) + ".mtl"; }

int32_t buildLiveryList(int model, const std::string& library) {
    if (!modelTable.has(model)) return 0;
    Model& ship = modelTable.models[static_cast<size_t>(model)];
    const std::vector<Material> own = ship.materials;
    loadMaterialLibrary(model, library);
    // The faces keep their material indices: the library must name the
    // ship's materials in the ship's order.
    bool fits = ship.materials.size() == own.size();
    for (size_t i = 0; fits && i < own.size(); ++i) fits = std::strcmp(own[i].name, ship.materials[i].name) == 0;
    int32_t list = 0;
    if (fits) {
        list = static_cast<int32_t>(glGenLists(1));
        buildModelList(model, static_cast<uint32_t>(list));
    } else if (!ship.materials.empty()) {  // an empty one has said what is wrong
        reportProblem(library, "material library does not name the ship's materials in order; the rival wears the player's paint");
    }
    ship.materials = own;
    return list;
}

void loadRaceAssets() {
    RaceAssets& s = raceAssets;
    if (s.shipModelLoaded == 0) s.shipModel = loadShipModel();
    s.shipModelLoaded = 1;
    s.shipList = static_cast<int32_t>(glGenLists(1));
    buildModelList(s.shipModel, static_cast<uint32_t>(s.shipList));
    s.liveryList[0] = s.shipList;
    for (int n = 1; n < kLiveryCount; ++n) s.liveryList[n] = buildLiveryList(s.shipModel, liveryLibrary(n));
    uint32_t name = 0;
    loadTextureRgba("data\\overlay.png", name);
    s.overlayTexture = static_cast<int32_t>(name);
    loadTextureRgba("data\\rockets.png", name);
    s.rocketsTexture = static_cast<int32_t>(name);
    loadTextureRgba("data\\mines.png", name);
    s.minesTexture = static_cast<int32_t>(name);
    loadTextureRgb("data\\blankTex.png", name);
    s.glowTexture = static_cast<int32_t>(name);
    s.hudOpacity = 1.0f;
}

namespace {

// Beyond this (thousandths of a world unit) from its origin a file is no
// pad, rocket or mine: it would cover the road.
constexpr float kWeaponModelReach = 60.0f;

// One model's list, or 0 with one line saying why when the file is unfit.
int32_t weaponModelList(const std::string& path, int32_t* darkList = nullptr) {
    const int reportedBefore = reportedLineCount();
    const int model = loadModel(path);
    if (!modelTable.has(model)) return 0;
    const Model& m = modelTable.models[static_cast<size_t>(model)];
    size_t faces = 0;
    for (const ModelObject& object : m.objects) faces += object.faces.size();
    if (faces == 0) {
        // A missing or unreadable file has said so already: one line a file.
        if (reportedLineCount() == reportedBefore) reportProblem(path, "model has no faces; the flat shape is drawn");
        return 0;
    }
    for (const Vec3f& v : m.vertices)
        if (!(std::fabs(v.x) <= kWeaponModelReach && std::fabs(v.y) <= kWeaponModelReach &&
              std::fabs(v.z) <= kWeaponModelReach)) {
            reportProblem(path, "model reaches too far from its centre; the flat shape is drawn");
            return 0;
        }
    const int32_t list = static_cast<int32_t>(glGenLists(1));
    buildModelList(model, static_cast<uint32_t>(list));
    if (darkList) {
        *darkList = static_cast<int32_t>(glGenLists(1));
        buildModelListHalfBright(model, static_cast<uint32_t>(*darkList));
    }
    return list;
}

}  // namespace

void loadWeaponModels(const std::string& directory) {
    RaceAssets& s = raceAssets;
    if (s.weaponModelsLoaded != 0) return;
    s.weaponModelsLoaded = 1;
    s.padList = weaponModelList(directory + "pad.obj", &s.padDarkList);
    s.rocketList = weaponModelList(directory + "rocket.obj");
    s.mineList = weaponModelList(directory + "mine.obj");
}

void enterRace(const RaceSetup& setup) { enterRaceOn(kTrackFilePath, setup); }

void readyRaceDisplay() {
    if (raceAssets.raceAssetsLoaded == 0) {
        loadRaceAssets();
        raceAssets.raceAssetsLoaded = 1;
    }
    platformShowCursor(false);
    setViewportMode(1);
    glLineWidth(static_cast<float>(displayState.width / 640.0f * 1.5f));
    glEnable(GL_POLYGON_OFFSET_LINE);
    glPolygonOffset(0.0f, -0.356f);
}

void enterRaceOn(const std::string& trackPath, const RaceSetup& setup) {
    readyRaceDisplay();
    // A half-read track would put the ship among stale nodes: no race then
    // (loadTrack has said what is wrong).
    if (!loadTrack(trackPath.c_str())) return;
    // Before the clock starts, as the sound is: reading and hashing files is no part of the first frame.
    const uint64_t key = trackFileKey(trackPath);
    beginRaceRecords(gameRace.records, readRaceRecords(key), key, setup.keepRecords, setup.pilot, todaysDate());
    soundStart();  // before the clock starts: opening a device takes time the first frame must not count
    buildTrackLists();
    buildDomeList();
    prepareRaceState(gameRace, setup);
    if (gameRace.combat.weapons != kWeaponsNone) loadWeaponModels();
    raceLoop(&setup);
    // Nothing is written while the race runs.
    finishRaceRecords(gameRace.records);
}
