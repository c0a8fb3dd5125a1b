/*
 * Turns a shop good into rewards and puts them into the player's record. The constructor makes the
 * draw and keeps it in m_drawn, so the two slot checks and deliver all work on the same result.
 * The checks belong before deliver, which doesn't call them itself. deliver handles each entry by
 * its kind, opens master chests on the spot and returns what was really granted. It should run
 * once per object, since it would pay the same draw again.
 */
#include "game/screens/shop/ShopGrant.h"

#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/core/DebugLog.h"
#include "game/data/DataEventGameList.h"
#include "game/data/DataItemList.h"
#include "game/data/DataItemSetList.h"
#include "game/data/DataShop.h"
#include "game/data/ResourceManager.h"
#include "game/managers/QuestManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/managers/UserManagerHelper.h"
#include "game/record/CUserManager.h"
#include "game/screens/shop/LayerShopBase.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

namespace {

// The kind decides where a reward goes: stackables add to a count, chests are opened into item2
// slots, and equipment takes a slot in item.
enum class RewardKind { Unknown, Stackable, MasterChests, Equipment };

ResourceManager& tables()
{
    return *ResourceManager::getInstance();
}

RewardKind kindOf(const RewardItemInfo& reward)
{
    const auto item = tables().m_itemList->getData(reward.itemIndex);
    if (!item)
        return RewardKind::Unknown;
    // Tested before the chest's index, so an item marked stackable is treated as such whatever its
    // index. What is neither stackable nor the chest counts as equipment.
    if (item->isStackable)
        return RewardKind::Stackable;
    return reward.itemIndex == ItemId::MasterChestBox ? RewardKind::MasterChests : RewardKind::Equipment;
}

// A box gives its lowest rank half of the time, the next one four times in ten, and otherwise the one after that.
ItemRank drawRank(ItemRank lowest)
{
    const double draw = CEnv::getRandomRealNumber(0, 1);
    // A draw of 0.3 keeps the lowest rank, 0.7 adds one and 0.95 adds two.
    return static_cast<ItemRank>(toInt(lowest) + (draw < 0.5 ? 0 : draw < 0.9 ? 1 : 2));
}

// None for a chest whose data is wrong.
ItemRank drawChestRank(const DataItem& chest)
{
    ShopGrant::Rewards drawn;
    // The chest's item set yields another chest item, and only the rarity of that item is used, as
    // the rank.
    tables().m_itemSetList->GetRandomItemInfo(chest.itemSetKey, drawn, false);
    if (!engine::verify(drawn.size() == 1 && ItemId::isMasterChest(drawn.front().itemIndex)))
        return ItemRank::None;
    return static_cast<ItemRank>(tables().m_itemList->getData(drawn.front().itemIndex)->rarity);
}

// Counts what it grants into `contents`, by item and rank.
void openMasterChest(const DataItem& chest, ShopGrant::Rewards& contents)
{
    const ItemRank rank = drawChestRank(chest);
    if (rank == ItemRank::None)
        return;

    CUserManager& store = userStore();
    // An entry that isn't valid is a free slot.
    const auto slot = std::ranges::find(store.item2, false, &ItemDb::valid);
    if (slot == store.item2.end()) {
        // A chest without a free slot gives nothing and adds nothing to the contents;
        // fitsMasterSlots tells beforehand whether this would happen.
        debugLog(DebugLogType::Warning, SubDebugLogType::COMMON, "MASTER ITEM CAPACITY FULL");
        return;
    }

    // The chapter after the highest one recorded, but no lower than the constant. With a constant
    // of 5, a max_chapter of 2 gives 5 and one of 7 gives 8.
    const int chapter = std::max(store.dungeon[GameMode::Normal].max_chapter + 1,
                                 ResourceManager::GetConstantInt("MASTER_TOWER_UNLOCK_CHAPTER"));
    DataItemList& items = *tables().m_itemList;
    // Has to come before the count below, which reads from the slot which item was dropped.
    items.dropMasterEquipment(&*slot, items.getRandomMasterEquipment(), rank,
                              DataItemList::getMasterInnerLevel(chapter, EnemyType::Boss));
    gameStatus().masterInventoryReloadNeeded = true;

    // Equal items are merged only at equal rank: one item drawn twice at one rank and once at
    // another makes two entries, with amounts 2 and 1.
    const auto same = std::ranges::find_if(contents, [&](const RewardItemInfo& counted) {
        return counted.itemIndex == slot->data_index && counted.rank == rank;
    });
    if (same == contents.end())
        contents.push_back({slot->data_index, 1, rank});
    else
        ++same->amount;
}

void openMasterChests(int count, ShopGrant::Rewards& contents)
{
    const auto chest = tables().m_itemList->getData(ItemId::MasterChestBox);
    engine::verify(chest->itemKind == ItemType::MasterChestBox && count >= 1);
    // Each chest draws its own rank and looks for a free slot anew, as the one before may have
    // taken the last.
    for (int i = 0; i < count; ++i)
        openMasterChest(*chest, contents);
}

void refillEventTrials()
{
    for (const GameRule rule : kEventRules) {
        const auto game = tables().m_eventGameList->getData(rule);
        if (!engine::verify(game))
            continue;
        // Tops the trials up to the recharge count and takes none away: with a count of 3, a
        // player holding 1 gets 2 more, and one holding 5 keeps 5.
        const int missing = game->trialRechargeCount - userStore().stack_item[game->trialItem].amount;
        if (missing > 0)
            UserManagerHelper::saveStackableItemData(game->trialItem, missing);
    }
}

} // namespace

ShopGrant::ShopGrant(const DataShop& good) : m_section(good.shopType)
{
    // Such a good draws nothing. Both slot checks then pass, and deliver can still refill the
    // event trials.
    if (good.itemIndex < 1)
        return;

    // The index is tried as an item set first. If that draws nothing, it is taken as a single
    // item, with the time reward gold turned into plain gold whose amount is calculated from
    // itemAmount.
    tables().m_itemSetList->GetRandomItemInfo(good.itemIndex, m_drawn, true);
    if (m_drawn.empty() && good.itemIndex == ItemId::TimeRewardGold)
        m_drawn.push_back({ItemId::Gold, LayerShopBase::getTimeRewardGold(good.itemAmount)});
    else if (m_drawn.empty())
        m_drawn.push_back({good.itemIndex, good.itemAmount});
    // Only a draw of several entries from this section carries the promise of an Epic item;
    // deliverEquipment keeps it.
    m_owesBestRank = m_section == ShopType::MasterChest && m_drawn.size() > 1;
}

bool ShopGrant::isEquipmentBox() const
{
    return m_section == ShopType::EquipmentBox || m_section == ShopType::MasterChest;
}

bool ShopGrant::fitsEquipmentSlots() const
{
    // Counts entries, not amounts, because each equipment entry is saved as one item. Goods from
    // other sections pass without a count.
    return !isEquipmentBox() || std::ranges::count(m_drawn, RewardKind::Equipment, kindOf) <=
                                    std::ranges::count(userStore().item, false, &ItemDb::valid);
}

// Adds up amounts, because one entry can stand for several chests and each needs a slot of its
// own. It applies to goods of every section.
bool ShopGrant::fitsMasterSlots() const
{
    int chests = 0;
    for (const RewardItemInfo& reward : m_drawn) {
        if (kindOf(reward) == RewardKind::MasterChests)
            chests += reward.amount;
    }
    return chests <= std::ranges::count(userStore().item2, false, &ItemDb::valid);
}

ShopGrant::Rewards ShopGrant::deliver()
{
    Rewards granted;
    Rewards chestContents;
    // By reference, for two reasons: deliverEquipment writes the drawn rank into the entry before
    // it is copied to granted, and the last entry is recognised by its address.
    for (RewardItemInfo& reward : m_drawn) {
        switch (kindOf(reward)) {
        case RewardKind::Stackable:
            UserManagerHelper::saveStackableItemData(reward.itemIndex, reward.amount);
            granted.push_back(reward);
            break;
        case RewardKind::MasterChests: openMasterChests(reward.amount, chestContents); break;
        case RewardKind::Equipment:
            if (deliverEquipment(reward, &reward == &m_drawn.back()))
                granted.push_back(reward);
            break;
        case RewardKind::Unknown:
            engine::assertionFailed("a shop good gives the unknown item " + std::to_string(reward.itemIndex));
            break;
        }
    }
    // Chest contents follow the other rewards, merged over all the chests in the draw.
    granted.insert(granted.end(), chestContents.begin(), chestContents.end());

    if (m_section == ShopType::EventGame)
        refillEventTrials();
    return granted;
}

// Draws the rank, saves the item and returns whether it was saved. The promised Epic is settled on
// the last entry: if the first nine of ten bring none, the tenth is raised to Epic whatever it
// drew. An Epic that comes up earlier clears the promise, and the last entry then keeps its own
// draw.
bool ShopGrant::deliverEquipment(RewardItemInfo& reward, bool isLast)
{
    if (!engine::verify(isEquipmentBox()))
        return false;

    const bool isEpicBox = m_section == ShopType::MasterChest;
    reward.rank = drawRank(isEpicBox ? ItemRank::Magic : ItemRank::Normal);
    if (m_owesBestRank && isLast)
        reward.rank = ItemRank::Epic;
    if (reward.rank == ItemRank::Epic)
        m_owesBestRank = false;

    // An item that couldn't be saved is left out of the granted list and doesn't count for the
    // quest.
    if (!UserManagerHelper::saveEquipmentItemData(reward.itemIndex, reward.rank))
        return false;
    gameStatus().equipmentInventoryReloadNeeded = true;
    UserInfoManager::getQuestManager()->updateByDeltaValue(QuestCompleteType::EquipmentBoxesOpened, 1,
                                                           isEpicBox ? 1 : 0);
    return true;
}
