#pragma once

#include "game/screens/equipment/ItemSlotUi.h"
#include "game/shell/LayerBase.h"

// Lists what a chest may hold, beside the point where the player touched it. Any tap closes it.
class LayerGachaItemTooltip : public LayerBase {
public:
    LayerGachaItemTooltip() : LayerBase("out_game/tooltip_treasure_box.csb") {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    void OnEnter() override;

private:
    // The frame for one number of items.
    struct ItemSetUi {
        engine::Node* items = nullptr;
        std::vector<ItemSlotUi> cells;
    };

    static void place(engine::Node* items, engine::Vec2 worldPoint);
    static void showAmount(const ItemSlotUi& cell, int least, int most);

    std::map<size_t, ItemSetUi> itemSetUis;
};
