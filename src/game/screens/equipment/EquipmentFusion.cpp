/*
 * Turns three pieces into one of the next rank directly in the player's stored records, and finds
 * the pieces that qualify. fuseEquipments raises the base first, then clears each material out of
 * the equipped positions and its slot while adding up the refund. Each step only stacks its
 * change, and the flush at the end writes them together.
 */
#include "game/screens/equipment/EquipmentFusion.h"

#include "game/core/SceneMessage.h"
#include "game/data/DataItemList.h"
#include "game/managers/ItemManager.h"
#include "game/managers/QuestManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/screens/equipment/EquipmentHelpers.h"

namespace {

constexpr ItemRank kHighestFusableRank = ItemRank::Legend;

// The valid test stands first, so that item_data is not read for a slot that has been freed.
bool canBeFused(const ItemDb& item)
{
    return item.valid && item.rank <= kHighestFusableRank && isEquipment(item.item_data->itemKind);
}

// Not through UserManagerHelper, which would count the gold as earned.
void payBack(ItemIndex index, int amount)
{
    userStore().stack_item[index].amount += amount;
    userStore().stackDataToFlush("stack_item", index);
}

// Adds to the refund it is given, so one struct can pass through several materials: 300 gold from
// the first and 500 from the second end as 800. A material below level 1 leaves it untouched,
// isDue included.
void refundUpgrades(const ItemDb& material, FusionRefund& refund)
{
    if (material.level < 1)
        return;

    const auto items = UserInfoManager::getItemManager();
    int gold = 0;
    int scrolls = 0;
    items->getAccumulatedUpgradeMaterials(&material, gold, scrolls);
    payBack(ItemId::Gold, gold);
    const ItemIndex scrollItem = items->getUpgradeScrollType(material.item_data->itemKind);
    payBack(scrollItem, scrolls);
    refund = {refund.gold + gold, refund.scrolls + scrolls, scrollItem, true};
}

void takeOff(const ItemDb& material, const ItemDb& base)
{
    CUserManager& store = userStore();
    // In a weapon position the base takes the material's place; an accessory position is just
    // emptied with kNoSlot.
    if (const EquipmentIndex position = findEquippedPosition(store.character.equipped, material); position >= 0) {
        // A tower kind is never left without its weapon.
        store.character.equipped[position] = position < kFirstAccessoryPosition ? base.slot_index : kNoSlot;
        store.stackDataToFlush("character", position);
    }
}

} // namespace

void discardMaterial(ItemDb& material, FusionRefund& refund)
{
    refundUpgrades(material, refund);
    material.valid = false;
    material.is_new = false;
    userStore().stackDataToFlush("item", material.slot_index, "valid");
}

SortedEquipments findFusableEquipments()
{
    // Two passes are needed, because no piece can be judged before all copies are counted. Design
    // and rank form the key together, so two pieces of one rank and a third of another make no
    // set.
    std::map<std::pair<ItemIndex, ItemRank>, int> copies;
    for (const ItemDb& item : userStore().item) {
        if (canBeFused(item))
            ++copies[{item.data_index, item.rank}];
    }

    SortedEquipments sorted;
    // By reference, because the result keeps pointers to the store's own items.
    for (ItemDb& item : userStore().item) {
        if (canBeFused(item) && copies[{item.data_index, item.rank}] >= kFusionItemCount)
            sorted.emplace(equipmentSortKey(item, EquipmentSortType::ByRarity), &item);
    }
    return sorted;
}

ItemRank fusedRank(const ItemDb& base)
{
    // Checks no upper limit. The limit is kept by canBeFused, so the base should come from
    // findFusableEquipments.
    return static_cast<ItemRank>(toInt(base.rank) + 1);
}

FusionRefund fuseEquipments(const FusionItems& items)
{
    CUserManager& store = userStore();
    ItemDb& base = *items.front();
    base.is_new = findEquippedPosition(store.character.equipped, base) < 0;
    base.rank = fusedRank(base);
    store.stackDataToFlush("item", base.slot_index, "rank");
    DataItemList::setItemOption(&base);

    FusionRefund refund;
    // The base sits first in the array and is left out here, or it would be discarded with the
    // materials.
    for (ItemDb* material : std::span(items).subspan(1)) {
        takeOff(*material, base);
        discardMaterial(*material, refund);
    }

    const auto quests = UserInfoManager::getQuestManager();
    quests->updateByDeltaValue(QuestCompleteType::EquipmentFused, 1);
    if (quests->updateByDeltaValue(QuestCompleteType::DailyEquipmentFused, 1))
        postMessage("update_daily_quest_new_mark");
    store.flushStackedDbEntry();
    return refund;
}
