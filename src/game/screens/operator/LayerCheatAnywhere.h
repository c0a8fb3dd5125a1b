#pragma once

#include "game/shell/LayerBase.h"

// The developer console, which every scene builds for an operator. It registers with REGISTER_SCENE_LAYER.
class LayerCheatAnywhere : public LayerBase {
public:
    bool isCheatLayerVisible() const;
};
