#pragma once

#include "game/data/ResourceManager.h"
#include "game/shell/SceneBase.h"

// The scene of everything between games: the home screen and its popups.
class SceneOutGame : public SceneBase {
public:
    SceneOutGame() { ResourceManager::getInstance()->LoadScriptData(false); }

    void InitBaseLayer() override { createBaseLayer("LayerHome"); }
};
