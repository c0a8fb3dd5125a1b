#pragma once

#include "game/data/ItemIndex.h"
#include "game/data/ItemType.h"
#include "game/screens/equipment/Sparkles.h"
#include "game/shell/LayerBase.h"

#include <array>
#include <vector>

namespace engine::ui {
class ImageView;
}

// Shows what came out of equipment boxes, which the shop has granted already. The boxes arrive with "show" and open
// one by one with "show2", "show3" and so on; until the last has, the popup cannot be left.
class GachaResultPopup : public LayerBase {
public:
    void SetupKanvoScene() override;
    void OnEnter() override;
    void OnHide() override;

protected:
    static constexpr int kGreatBoxSection = 7;
    static constexpr int kEpicBoxSection = 8;

    GachaResultPopup(std::string sceneFile, int boxCount) : LayerBase(std::move(sceneFile)), m_boxCount(boxCount) {}

    // One cell: the box, closed in the art of its shop section, and the item that comes out of it.
    struct GachaItemUi {
        explicit GachaItemUi(const engine::Node* cell);

        void showBox(int shopSection, ItemIndex index, ItemRank rank) const;

        std::array<engine::Node*, 2> boxes;
        std::array<engine::Node*, 2> boxFx;
        engine::Node* itemPanel;
        engine::ui::ImageView* itemIconFx;
        engine::ui::ImageView* itemIcon;
        engine::ui::ImageView* imgRank;
    };

    virtual void onRevealBegan() = 0;
    virtual void onRevealEnded() {}

    engine::Timeline* m_shine = nullptr;
    // By box: the cells "node_item_N", or the screen itself for a single box.
    std::vector<GachaItemUi> gachaItemUis;

private:
    void reveal(int box);

    int m_boxCount;
    Sparkles m_sparkles;
};
