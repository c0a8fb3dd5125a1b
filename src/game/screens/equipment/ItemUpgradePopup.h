#pragma once

#include "game/data/EquipmentIndex.h"
#include "game/data/ItemIndex.h"
#include "game/screens/equipment/EquipmentPopup.h"

class ItemDb;
class UiTextMultiColor;

// What the info popups of equipment and of runestones share: they show the item in the slot "item_db_index", and let
// the player equip it, take it off and upgrade it. Equipping is saved at once; the upgrades of one showing are saved
// together when it ends.
class ItemUpgradePopup : public EquipmentPopup {
public:
    // `choiceScreen` asks which item to replace when no position is free.
    ItemUpgradePopup(std::string sceneFile, const char* choiceScreen)
        : EquipmentPopup(std::move(sceneFile)), m_choiceScreen(choiceScreen)
    {
    }

    void SetupKanvoScene() override;
    void SetData(const ScreenData* data) override;
    void OnHide() override;
    bool HandleMessage(const MessagePtr& message) override;
    bool IsAddLayerCommon() const override { return true; }

protected:
    const ItemDb& item() const { return *m_item; }
    void onButtonEquipOrUnequip();

    // The description and the options; an item that can be upgraded also shows what the next level brings.
    virtual void showDetails(bool upgradable) = 0;
    // -1 when the player has to choose what to replace.
    virtual EquipmentIndex positionToEquip() const = 0;
    virtual bool canBeTakenOff() const { return true; }
    // Reports an upgrade to the quests.
    virtual void countUpgrade();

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
    void showScrollCost();
    void showButtons(bool upgradable);

    void onButtonClose() override;
    void saveEquipped(EquipmentIndex position, int slot);
    void flushUpgrades();

    void onButtonUpgrade();
    void upgrade(const UpgradeFigures& figures);
    void playUpgradeStep(int step);
    void finishUpgrade();

    const char* m_choiceScreen;
    ItemDb* m_item = nullptr;
    EquipmentIndex m_equippedIndex = -1;
    bool needFlush = false;
    int fastUpgradeCountdown = 0;

    std::shared_ptr<UiTextMultiColor> m_scrollText;
    std::shared_ptr<UiTextMultiColor> m_costText;
};
