#pragma once

#include "game/shell/LayerBase.h"

// Shows how the player's league badges add up to the badge points: a row for each kind, the best first.
class LayerBadgePointInfo final : public LayerBase {
public:
    LayerBadgePointInfo() : LayerBase("out_game/badge_point_info.csb") {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* /*data*/) override { updateUi(); }
    void OnEnter() override { playBlocking("show"); }

private:
    void updateUi();
};
