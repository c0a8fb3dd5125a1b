#pragma once

#include "game/data/ItemIndex.h"
#include "game/shell/LayerBase.h"

#include <vector>

namespace engine::ui {
class ListView;
class Text;
} // namespace engine::ui

// Shows how the player's league badges add up to the badge points: a row for each kind, the best first.
class LayerBadgePointInfo final : public LayerBase {
public:
    LayerBadgePointInfo() : LayerBase("out_game/badge_point_info.csb") {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* /*data*/) override { updateUi(); }
    void OnEnter() override { playBlocking("show"); }

private:
    // One badge kind: what one is worth, how many the player holds, and their product.
    struct ListLineItem {
        ItemIndex badgeItemIndex;
        int badgeRank;
        engine::Node* rowIcon;
        engine::ui::Text* rankNameText;
        engine::ui::Text* pointText;
        engine::ui::Text* amountText;
        engine::ui::Text* sumText;
    };

    void updateUi();

    engine::Node* badgeIcon = nullptr;
    engine::ui::Text* totalPointText = nullptr;
    engine::ui::ListView* listView = nullptr;
    std::vector<ListLineItem> lineItems;
};
