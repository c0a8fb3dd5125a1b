#pragma once

#include "game/data/EquipmentIndex.h"
#include "game/data/ItemIndex.h"
#include "game/screens/equipment/EquipmentPopup.h"

class ItemDb;
class UiTextMultiColor;

// Shows one piece of equipment with its options, and lets the player equip it, take it off and upgrade it. Equipping
// is saved at once; the upgrades of one showing are saved together when it ends.
class LayerEquipmentInfo : public EquipmentPopup {
public:
    LayerEquipmentInfo() : EquipmentPopup("out_game/equipment_info.csb") {}

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    void OnHide() override;
    bool HandleMessage(const MessagePtr& message) override;
    bool IsAddLayerCommon() const override { return true; }

private:
    struct UpgradeFigures {
        int maxLevel = 0;
        int scrollCost = 0;
        int goldCost = 0;
        ItemIndex scrollItem = ItemId::None;
    };

    UpgradeFigures upgradeFigures() const;

    void initUi() override;
    void showLevel();
    void showOptions(bool withGain);
    void showScrollCost();
    void showButtons(bool upgradable);

    void onButtonClose() override;
    void onButtonEquipOrUnequip();
    EquipmentIndex positionToEquip() const;
    void saveEquipped(EquipmentIndex position, int slot);
    void flushUpgrades();

    void onButtonUpgrade();
    void upgrade(const UpgradeFigures& figures);
    void playUpgradeStep(int step);
    void finishUpgrade();

    ItemDb* m_item = nullptr;
    EquipmentIndex m_equippedIndex = -1;
    bool m_needFlush = false;
    int m_fastUpgradeCountdown = 0;

    std::map<int, engine::Node*> m_optionLines;
    std::shared_ptr<UiTextMultiColor> m_firstOptionText;
    std::shared_ptr<UiTextMultiColor> m_scrollText;
    std::shared_ptr<UiTextMultiColor> m_costText;
};
