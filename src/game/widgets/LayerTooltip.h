#pragma once

#include "game/shell/LayerBase.h"

// Shows the tooltips of the screen in front. Every scene builds one; it registers with REGISTER_SCENE_LAYER.
class LayerTooltip : public LayerBase {
public:
    void AttachLayer(LayerBase* screen);
};
