#pragma once

#include "game/screens/equipment/Sparkles.h"
#include "game/shell/LayerBase.h"

class CSpriteAnimation;
class ItemIcon2;

// Shows what the player has just received, up to twelve items; it grants nothing itself. Its data are the arrays
// "item_indexes", "item_amounts" and perhaps "item_ranks", and perhaps a line "desc". However it is hidden, it posts
// "item_get_layer_is_closed".
class LayerItemGetPopup : public LayerBase {
public:
    LayerItemGetPopup() : LayerBase("out_game/item_get.csb", {.tutorialInput = true}) {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    void OnEnter() override;
    void OnHide() override;
    void OnResume() override {}
    bool HandleMessage(const MessagePtr& /*message*/) override { return false; }

    void onButtonClose() { closeAnimated(); }
    // Without the animation.
    void closePopup() { HidePopup(this, true); }

private:
    struct ItemUi {
        std::shared_ptr<ItemIcon2> icon;
        std::shared_ptr<CSpriteAnimation> appearEffect;
    };

    // The number of cells of the layout for that many items.
    static int getUiKey(int count);
    void bindLayout(int key, engine::Node* layout);
    void revealItems();

    int itemCount = 0;
    int maxItemCount = 0;
    std::map<int, engine::Node*> layoutNodes;
    std::map<int, std::vector<ItemUi>> itemUis;
    Sparkles subEffects; // the background's
};
