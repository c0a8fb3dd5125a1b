#pragma once

#include "game/data/ResourceManager.h"
#include "game/shell/SceneBase.h"

// The first scene: it shows the logo.
class SceneSplash : public SceneBase {
public:
    SceneSplash() { ResourceManager::getInstance()->LoadScriptData(false); }

    void InitBaseLayer() override { createBaseLayer("LayerLogo"); }
};
