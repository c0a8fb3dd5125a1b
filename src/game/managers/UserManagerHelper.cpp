#include "game/managers/UserManagerHelper.h"

#include "game/core/DebugLog.h"
#include "game/core/SceneMessage.h"
#include "game/data/DataItemList.h"
#include "game/data/ResourceManager.h"
#include "game/managers/QuestManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>
#include <span>

namespace {

constexpr int kBaseMasterInnerLevel = 300;

DataItemList& itemTable()
{
    return *ResourceManager::getInstance()->m_itemList;
}

void refuse(ItemIndex index, const char* what, engine::SourcePlace place = engine::SourcePlace::here())
{
    engine::stopApplication("item " + std::to_string(index) + " cannot be granted as " + what, place);
}

bool isShownInAssetBar(ItemIndex index)
{
    return index == ItemId::Gold || index == ItemId::Gem || index == ItemId::Ticket;
}

ItemDb* findFreeSlot(std::span<ItemDb> slots)
{
    for (ItemDb& slot : slots) {
        if (!slot.valid)
            return &slot;
    }
    debugLog(DebugLogType::Warning, SubDebugLogType::COMMON, "ITEM CAPACITY FULL (c)");
    return nullptr;
}

} // namespace

bool UserManagerHelper::isKeptByAmount(ItemIndex index)
{
    constexpr ItemIndex kTokens[] = {
        ItemId::ShieldOnlyPass, ItemId::HpOnlyPass,         ItemId::MasterTowerPass, ItemId::SpeedRunPass,
        ItemId::GreatBoxKey,    ItemId::FreeGreatBox,       ItemId::EpicBoxKey,      ItemId::FreeEpicBox,
        ItemId::MasterMaterial, ItemId::RareMasterMaterial,
    };
    return isShownInAssetBar(index) || ItemId::isScroll(index) || ItemId::isBadge(index) ||
           std::ranges::count(kTokens, index) > 0;
}

void UserManagerHelper::saveStackableItemData(ItemIndex index, int change)
{
    const auto record = itemTable().getData(index);
    if (record && !record->isStackable)
        return;
    if (!record || !isKeptByAmount(index)) {
        refuse(index, "an amount");
        return;
    }

    userStore().stack_item[index].amount += change;
    userStore().stackDataToFlush("stack_item", index);

    if (index == ItemId::Gold && change > 0)
        UserInfoManager::getQuestManager()->updateByDeltaValue(QuestCompleteType::GoldGained, change);
    if (isShownInAssetBar(index))
        postMessage("update_asset");
}

bool UserManagerHelper::saveEquipmentItemData(ItemIndex index, ItemRank rank)
{
    const auto record = itemTable().getData(index);
    if (!record || !isEquipmentOrRunestone(record->itemKind)) {
        refuse(index, "equipment");
        return false;
    }

    ItemDb* slot = findFreeSlot(userStore().item);
    if (!slot)
        return false;
    itemTable().dropEquipment(slot, record, rank);
    return slot->valid;
}

bool UserManagerHelper::saveBaseMasterEquipmentItemData(ItemIndex index, int level)
{
    const auto record = itemTable().getData(index);
    if (!record || !isMasterEquipment(record->itemKind)) {
        refuse(index, "master equipment");
        return false;
    }

    ItemDb* slot = findFreeSlot(userStore().item2);
    if (!slot)
        return false;
    itemTable().dropMasterEquipment(slot, record, ItemRank::Normal, kBaseMasterInnerLevel);
    if (!slot->valid)
        return false;

    slot->setOptionLevel(record->getOption(ItemRank::Normal), level);
    slot->calculateScore();
    userStore().stackDataToFlush("item2", slot->slot_index, "options");
    return true;
}
