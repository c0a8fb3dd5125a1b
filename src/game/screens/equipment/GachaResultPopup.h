#pragma once

#include "game/data/ItemIndex.h"
#include "game/data/ItemType.h"
#include "game/screens/equipment/Sparkles.h"
#include "game/shell/LayerBase.h"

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

    // Fills the "node_equipbox" and the "node_equipment" below the cell.
    static void showBox(const engine::Node* cell, int shopSection, ItemIndex index, ItemRank rank);

    virtual void onRevealBegan() = 0;
    virtual void onRevealEnded() {}

    engine::Timeline* m_shine = nullptr;

private:
    void reveal(int box);

    int m_boxCount;
    Sparkles m_sparkles;
};
