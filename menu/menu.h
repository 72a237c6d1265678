// The main menu's assets, loaded at every start-up.
#pragma once
#include <cstdint>

struct MenuAssets {
    int32_t menuShipModel = 0;
    uint32_t menuShipList = 0;
    uint32_t mapTexture = 0;
    uint32_t mapSTexture = 0;
    uint32_t mapS2Texture = 0;
    uint32_t logoTexture = 0;
    uint32_t logoBlurTextures[4] = {};
    uint32_t sevenTexture = 0;
    uint32_t sevenBlurTextures[2] = {};
    uint32_t optionsTexture = 0;
    int32_t ringModel = 0;
    int32_t middleGearModel = 0;
    int32_t innerGearModel = 0;
    int32_t outerGearModel = 0;
    int32_t centreGearModel = 0;
    uint32_t entriesTexture = 0;
};
extern MenuAssets menuAssets;

void loadMenuAssets();  // GL layer
