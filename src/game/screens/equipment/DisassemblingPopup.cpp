/*
 * Grants the yield of dismantled equipment, marks the pieces invalid and saves both with one
 * flush, then hands over to the reward popup. A flag set after that makes the next resume close
 * this popup, so the player does not come back to a list of pieces that are gone.
 */
#include "game/screens/equipment/DisassemblingPopup.h"

#include "game/data/RewardItemInfo.h"
#include "game/managers/UserManagerHelper.h"
#include "game/record/CUserManager.h"
#include "game/screens/lobby/LayerHome.h"

namespace {

constexpr const char* kBlocker = "disassemble";

} // namespace

void DisassemblingPopup::OnEnter()
{
    isDisassembled = false;
    // disassemble raises this blocker and does not lower it, so it has to come down when the popup
    // is entered.
    SetTouchBlockerVisible(false, kBlocker);
    EquipmentPopup::OnEnter();
}

void DisassemblingPopup::OnResume()
{
    EquipmentPopup::OnResume();
    if (isDisassembled)
        onButtonClose();
}

void DisassemblingPopup::disassemble(const std::vector<ItemDb*>& items, const std::vector<RewardItemInfo>& rewards)
{
    SetTouchBlockerVisible(true, kBlocker);

    std::vector<int> indexes;
    std::vector<int> amounts;
    for (const RewardItemInfo& reward : rewards) {
        // Skipped here, before either list grows, so that entry N of the indexes keeps belonging
        // to entry N of the amounts.
        if (reward.amount < 1)
            continue;
        indexes.push_back(reward.itemIndex);
        amounts.push_back(reward.amount);
        UserManagerHelper::saveStackableItemData(reward.itemIndex, reward.amount);
    }
    for (ItemDb* item : items) {
        item->valid = false;
        item->is_new = false;
        userStore().stackDataToFlush("item2", item->slot_index, "valid");
    }
    userStore().flushStackedDbEntry();

    LayerManager::Show(
        "LayerItemGetPopup",
        {{"item_indexes", indexes}, {"item_amounts", amounts}, {"desc", uiText("GOT_ITEM_DISASSEMBLE_REWARD")}});
    isDisassembled = true;
    postMessage("update_home_new_mark", OutgameMenuType::Achievement);
    postMessage("reload_master_inventory", true);
}
