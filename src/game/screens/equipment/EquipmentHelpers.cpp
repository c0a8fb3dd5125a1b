/*
 * Lookups, titles and sorting that the equipment screens share. Nothing is remembered between
 * calls: amounts come from the user store and records from the item table each time.
 * showItemHeading builds on showItemTitle, and both choose their look by the item's rank.
 * equipmentSortKey turns an item into one number, so that a list can be ordered by comparing
 * integers.
 */
#include "game/screens/equipment/EquipmentHelpers.h"

#include "game/core/ScreenData.h"
#include "game/data/DataItemList.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/record/CUserManager.h"
#include "game/screens/lobby/RewardViews.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Widget.h"

#include <algorithm>

std::shared_ptr<DataItem> requireItemRecord(ItemIndex index)
{
    auto record = ResourceManager::getInstance()->m_itemList->getData(index);
    if (!record)
        engine::stopApplication(formatText("there is no item %d", index));
    return record;
}

void shrinkSlotWhilePressed(engine::Node* slot, engine::Node* face)
{
    // A plain node fails this cast, has no press motion to switch off, and just gets the shrinking
    // face.
    if (auto* widget = dynamic_cast<engine::ui::Widget*>(slot))
        widget->setPressMotion(false);
    shrinkWhilePressed(slot, face);
}

ItemDb* readItemSlot(const ScreenData* data, std::span<ItemDb> slots)
{
    // A missing value becomes kNoSlot. The range is tested before the slot is read, and a slot
    // without item_data counts as empty.
    const int index = readData(data, "item_db_index", kNoSlot);
    if (index >= 0 && index < std::ssize(slots) && slots[index].item_data)
        return &slots[index];
    engine::stopApplication(formatText("there is no item in slot %d", index));
    return nullptr;
}

int ownedAmount(ItemIndex index)
{
    return userStore().stack_item[index].amount;
}

int findEquippedPosition(std::span<const int> positions, const ItemDb& item)
{
    const auto found = std::ranges::find(positions, item.slot_index);
    return found == positions.end() ? -1 : static_cast<int>(found - positions.begin());
}

std::string itemPicturePath(const DataItem& record, ItemRank rank)
{
    return rank >= ItemRank::Epic && !record.epicItemIcon.view().empty() ? record.epicItemIcon : record.itemIcon;
}

void showItemTitle(const engine::Node* parent, const DataItem& record, ItemRank rank)
{
    const auto show = [&](const char* name, const std::string& words) {
        // A label that was not found is passed over, so the other one is still filled.
        if (auto* text = requireChild<engine::ui::Text>(parent, name)) {
            text->setText(words);
            text->setTextColor(UiUtil::getColor4bByItemRank(rank));
        }
    };
    show("text_item_name", record.itemName);
    show("text_item_rank", UiUtil::getStringByItemRank(rank));
}

void showItemHeading(const engine::Node* parent, const ItemDb& item)
{
    showItemTitle(parent, *item.item_data, item.rank);
    const engine::Node* info = requireChild(parent, "node_item_info");
    setChildImage(info, "item_rank_bg", UiUtil::getItemRankBgPath(item.rank));
    setChildImage(info, "item_icon", itemPicturePath(*item.item_data, item.rank));
}

// Packs the order into 32 bits. Kind and rank take four bits each at the top, whichever matters
// more going first, and the lower 24 bits break ties. Rank, level and score are subtracted from
// their top value, so that higher ones give smaller keys and come first.
std::uint32_t equipmentSortKey(const ItemDb& item, EquipmentSortType type)
{
    // These are the largest values that 4, 8 and 13 bits hold. Anything above them would wrap
    // around as an unsigned number and spoil the other fields.
    constexpr std::uint32_t kTopRank = 15;
    constexpr std::uint32_t kTopLevel = 255;
    constexpr std::uint32_t kTopScore = 8191;

    const ItemType itemKind = item.item_data->itemKind;
    const bool isMaster = isMasterEquipment(itemKind);
    // Master kinds are counted from MasterWeapon0, which keeps the number small enough for its
    // four bits.
    const std::uint32_t kind = toInt(itemKind) - (isMaster ? toInt(ItemType::MasterWeapon0) : 0);
    const std::uint32_t rank = kTopRank - toInt(item.rank);
    // Design 5 at level 3 gives 5 * 256 + 252 = 1532, and at level 4 it gives 1531, so the higher
    // level sorts first. The design has 16 bits, up to 65535.
    const std::uint32_t rest =
        isMaster ? kTopScore - item.sumOfOptionLevels() : item.data_index << 8 | (kTopLevel - item.level);
    return (type == EquipmentSortType::ByEquipment ? kind << 28 | rank << 24 : rank << 28 | kind << 24) | rest;
}
