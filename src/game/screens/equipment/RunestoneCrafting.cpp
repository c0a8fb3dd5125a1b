/*
 * Turns three items of one rank, plus gold, into a runestone of that rank. A preview from
 * previews() carries the item data, rank and record that the other functions read. findMaterials
 * collects pointers to items in the player's record, and create consumes three of them before
 * granting the runestone. All of it works on the shared user store.
 */
#include "game/screens/equipment/RunestoneCrafting.h"

#include "game/data/DataItemList.h"
#include "game/data/ResourceManager.h"
#include "game/managers/UserManagerHelper.h"
#include "game/record/CUserManager.h"
#include "game/screens/equipment/EquipmentHelpers.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

namespace RunestoneCrafting {

namespace {

bool isWeaponInUse(const ItemDb& item)
{
    // Only the positions before the first accessory position are searched, so accessories being
    // worn still count as materials.
    return findEquippedPosition(std::span(userStore().character.equipped).first(kFirstAccessoryPosition), item) >= 0;
}

// Needed because findMaterials offers worn accessories too. Clears the position that holds the
// item and queues that change, without sending it; an item that is not worn changes nothing.
void takeOff(const ItemDb& item)
{
    CUserManager& store = userStore();
    if (const EquipmentIndex position = findEquippedPosition(store.character.equipped, item); position >= 0) {
        store.character.equipped[position] = kNoSlot;
        store.stackDataToFlush("character", position);
    }
}

} // namespace

std::vector<ItemDb> previews()
{
    std::vector<ItemDb> runestones;
    for (const auto& [rank, record] : ResourceManager::getInstance()->m_itemList->runestonesByRank) {
        // The reference holds only within this pass, since the next emplace_back may move the
        // elements.
        ItemDb& runestone = runestones.emplace_back();
        runestone.data_index = record->dataIndex;
        runestone.rank = rank;
        runestone.item_data = record;
        DataItemList::setItemOption(&runestone);
    }
    return runestones;
}

bool isOwned(const ItemDb& runestone)
{
    const auto copies = std::ranges::count_if(
        userStore().item, [&](const ItemDb& item) { return item.valid && item.data_index == runestone.data_index; });
    // The player is expected to hold at most one copy of each runestone.
    engine::verify(copies <= 1);
    return copies > 0;
}

int goldCost(const ItemDb& runestone)
{
    return ResourceManager::GetConstantIntArray("RUNESTONE_GOLD_COST_BY_RANK", toInt(runestone.rank));
}

SortedEquipments findMaterials(const ItemDb& runestone)
{
    SortedEquipments sorted;
    for (ItemDb& item : userStore().item) {
        if (item.valid && item.rank == runestone.rank && item.item_data->itemKind != ItemType::Runestone &&
            !isWeaponInUse(item))
            sorted.emplace(equipmentSortKey(item, EquipmentSortType::ByEquipment), &item);
    }
    // The pointers lead to the record's own items, not to copies, so they must not outlive a
    // change to the item store.
    return sorted;
}

FusionRefund create(const ItemDb& runestone, const std::array<ItemDb*, kMaterialCount>& materials)
{
    FusionRefund refund;
    for (ItemDb* material : materials) {
        // The position is cleared before the item is discarded, so that no worn position goes on
        // naming it.
        takeOff(*material);
        discardMaterial(*material, refund);
    }
    UserManagerHelper::saveStackableItemData(ItemId::Gold, -goldCost(runestone));
    UserManagerHelper::saveEquipmentItemData(runestone.data_index, runestone.rank);
    // The change queued by takeOff is still waiting here, so the flush comes after the last step.
    userStore().flushStackedDbEntry();
    return refund;
}

} // namespace RunestoneCrafting
