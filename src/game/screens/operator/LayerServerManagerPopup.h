#pragma once

#include "game/screens/operator/OperatorPopup.h"

// The hub of the operator tools: one button for each, which opens it above the hub.
class LayerServerManagerPopup final : public OperatorPopup {
public:
    LayerServerManagerPopup() : OperatorPopup("out_game/server_manager.csb") {}

    void SetupKanvoScene() override;
};
