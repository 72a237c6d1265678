#include <GL/gl.h>

#include <string>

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
