#pragma once

#include "game/data/ResourceManager.h"
#include "game/shell/SceneBase.h"

// The scene in which the player signs in and the record is loaded.
class SceneLogIn : public SceneBase {
public:
    SceneLogIn() { ResourceManager::getInstance()->LoadScriptData(false); }

    void InitBaseLayer() override { createBaseLayer("LayerLoginWithFirebase"); }
};
