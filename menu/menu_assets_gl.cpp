/*
 * Loads the menu's models and textures into the shared menuAssets and hands out logos by track
 * number. loadMenuAssets needs a current GL context and has to run before the drawing code uses
 * menuAssets. Logos of tracks other than 0 are loaded by trackLogo on first request and then kept,
 * so that first request bears the cost of three image loads.
 */
#include <GL/gl.h>

#include <map>
#include <string>

#include "app/paths.h"

#include "menu/menu.h"
#include "model/model.h"
#include "model/texture.h"

MenuAssets menuAssets;

void loadMenuAssets() {
    MenuAssets& a = menuAssets;
    a.menuShipModel = loadModel("data\\ships\\pigeon4\\body.obj");  // drawn at file scale
    a.menuShipList = glGenLists(1);
    buildModelList(a.menuShipModel, a.menuShipList);
    loadTextureRgb("data\\menuMap.png", a.mapTexture);
    loadTextureRgb("data\\menuMapS.png", a.mapSTexture);
    loadTextureRgb("data\\menuMapS2.png", a.mapS2Texture);
    loadTextureRgba("data\\menuLogo.png", a.logoTexture);
    for (int i = 0; i < 4; ++i)
        loadTextureRgba("data\\logoBlur\\logoBlur" + std::to_string(i) + ".png", a.logoBlurTextures[i]);
    loadTextureRgba("data\\seven.png", a.sevenTexture);
    for (int i = 0; i < 2; ++i)
        loadTextureRgba("data\\sevenBlur" + std::to_string(i) + ".png", a.sevenBlurTextures[i]);
    loadTextureRgba("data\\menuOptions.png", a.optionsTexture);
    // The gears are drawn plain every frame, so they get no list.
    a.ringModel = loadModel("data\\gear\\ring.obj");
    a.middleGearModel = loadModel("data\\gear\\middleGear.obj");
    a.innerGearModel = loadModel("data\\gear\\innerGear.obj");
    a.outerGearModel = loadModel("data\\gear\\outterGear.obj");
    a.centreGearModel = loadModel("data\\gear\\centerGear.obj");
    loadTextureRgba("data\\menuLogin.png", a.entriesTexture);
}

// Track 3 with blur0 gives data\logos\3blur0.png; an empty suffix gives the sharp picture.
std::string trackLogoPath(int track, const char* suffix) {
    return "data\\logos\\" + std::to_string(track) + suffix + ".png";
}

// Returns nullptr when a track lacks a usable set of pictures, so callers must test the result for
// a track other than 0. The pointer stays valid, since std::map does not move its entries when
// others are added.
const MenuLogo* trackLogo(int track) {
    static MenuLogo standard;
    static std::map<int, MenuLogo> loaded;
    static std::map<int, bool> missing;
    if (track == 0) {
        // Copied on each call, so handles loaded after an earlier call are picked up.
        standard.logo = menuAssets.logoTexture;
        standard.blur[0] = menuAssets.logoBlurTextures[0];
        standard.blur[1] = menuAssets.logoBlurTextures[1];
        return &standard;
    }
    const auto found = loaded.find(track);
    if (found != loaded.end()) return &found->second;
    if (missing.count(track)) return nullptr;
    // A track of the player's own has no logo: that is no fault, so no line.
    for (const char* suffix : {"", "blur0", "blur1"})
        if (!gameFileProblem(trackLogoPath(track, suffix)).empty()) {
            // One unusable picture of the three rules out the set, and the answer is kept, so
            // files added later go unnoticed.
            missing[track] = true;
            return nullptr;
        }
    MenuLogo& logo = loaded[track];
    loadTextureRgba(trackLogoPath(track, ""), logo.logo);
    loadTextureRgba(trackLogoPath(track, "blur0"), logo.blur[0]);
    loadTextureRgba(trackLogoPath(track, "blur1"), logo.blur[1]);
    return &logo;
}
