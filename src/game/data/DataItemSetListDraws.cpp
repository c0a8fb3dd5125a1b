/*
 * Draws rewards from item sets. A key picks the set, the set's type picks the way of drawing, and
 * the results are appended to the caller's list. The list is then reworked: a day of time rewards
 * turns into gold and scroll packs, and a gacha draw also opens scroll packs and rank boxes. Slot
 * sets and rank boxes come back to the keyed draw with the key of another set, so draws can nest.
 */
#include "game/data/DataItemSetList.h"

#include "framework/util/StringHelpers.h"
#include "game/data/DataItemList.h"
#include "game/data/RandomHelper.h"
#include "game/data/RecordHooks.h"
#include "game/data/ResourceManager.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>
#include <array>

namespace {

using DrawType = DataItemSet::DrawType;
using Rewards = std::vector<RewardItemInfo>;

// Appends what the item's time reward yields in a day at the player's level.
void appendDayOfTimeReward(Rewards& rewards, ItemIndex item, int extra)
{
    constexpr float kSecondsPerDay = 86400;

    const int amount = ResourceManager::GetConstantInt(formatA("DEFAULT_TIME_REWARD_AMOUNT_%d", item));
    const int gainPerLevel = ResourceManager::GetConstantInt(formatA("DELTA_TIME_REWARD_PERIOD_%d", item));
    const int basePeriod = ResourceManager::GetConstantInt(formatA("DEFAULT_TIME_REWARD_PERIOD_%d", item));
    // A higher level shortens the period. With a base of 600, a gain of 12 and level 10 it is 480
    // seconds, so an amount of 2 yields 86400 / 480 * 2 = 360 a day.
    const int period = basePeriod - recordHooks().characterLevel() * gainPerLevel;
    if (!engine::verify(period > 0))
        return;

    const float perDay = kSecondsPerDay / static_cast<float>(period) * static_cast<float>(amount);
    // The fraction is cut off before the extra is added: 123.4 with an extra of 1 gives 124.
    rewards.push_back({item, static_cast<int>(perDay) + extra});
}

void convertDayOfTimeRewards(Rewards& rewards)
{
    const auto day = std::ranges::find(rewards, ItemId::DayOfTimeRewards, &RewardItemInfo::itemIndex);
    if (day == rewards.end())
        return;

    // Erase before appending: the appends can reallocate the vector, which would invalidate the
    // iterator.
    rewards.erase(day);
    appendDayOfTimeReward(rewards, ItemId::Gold, 0);
    appendDayOfTimeReward(rewards, ItemId::RandomScrollPack, 1);
}

// Shares the amount among the six scrolls by random weights. What rounding leaves over goes to the last.
void appendScrollPack(Rewards& scrolls, int amount)
{
    constexpr int kLowestWeight = 50;
    constexpr int kHighestWeight = 100;

    std::array<float, ItemId::LastScroll - ItemId::FirstScroll + 1> weights{};
    float totalWeight = 0;
    for (float& weight : weights) {
        // Every weight is positive, so the division by the total below is always defined.
        weight = static_cast<float>(RandomHelper::between(kLowestWeight, kHighestWeight));
        totalWeight += weight;
    }

    int left = amount;
    ItemIndex scroll = ItemId::FirstScroll;
    for (const float weight : weights) {
        // Each share is rounded down. For 10 scrolls and weights 50, 100, 50, 100, 50, 50 the
        // shares are 1, 2, 1, 2, 1, 1, and the 2 left over raise the last to 3. A share of 0 still
        // gets its entry.
        scrolls.push_back({scroll++, static_cast<int>(weight / totalWeight * static_cast<float>(amount))});
        left -= scrolls.back().amount;
    }
    // Float rounding could push the sum past the amount; a negative remainder is not taken from
    // the last scroll.
    scrolls.back().amount += std::max(left, 0);
}

} // namespace

bool DataItemSetList::GetRandomItemInfo(int key, Rewards& rewards, bool gacha) const
{
    const auto set = GetData(key);
    if (!set || !drawByType(set, rewards))
        return false;

    // This must precede the gacha step, because it can add a scroll pack that the gacha step has
    // to open. Both steps work on the whole list, including what the caller already had in it.
    convertDayOfTimeRewards(rewards);
    if (gacha)
        postProcessForGachaItems(rewards);
    return true;
}

// The set must not be null. A type outside the listed ones draws nothing and gives false.
bool DataItemSetList::drawByType(const std::shared_ptr<DataItemSet>& set, Rewards& rewards) const
{
    switch (set->itemSetType) {
    case DrawType::One:
        if (RewardItemInfo reward; set->GetRandomItemInfo(reward)) {
            rewards.push_back(reward);
            return true;
        }
        return false;
    case DrawType::All: return set->GetRandomItemInfoList(rewards);
    case DrawType::SlotOne: return set->GetRandomItemInfoListMultiSlotItemOnce(rewards);
    case DrawType::SlotAll: return set->GetRandomItemInfoListMultiSlotItemAll(rewards);
    case DrawType::SlotSet: return GetRandomItemInfoListMultiSlotItemSet(set, rewards);
    case DrawType::Invalid: break;
    }
    return false;
}

// Serves only sets that draw a single item. The reward comes back as drawn: time rewards are not
// converted and boxes stay closed.
bool DataItemSetList::GetRandomItemInfo(int key, RewardItemInfo& reward) const
{
    const auto set = GetData(key);
    return set && set->itemSetType == DrawType::One && set->GetRandomItemInfo(reward);
}

void DataItemSetList::GetRandomItemInfoWithoutRepetition(int count, int key, Rewards& rewards) const
{
    if (const auto set = GetData(key); set && set->itemSetType == DrawType::One)
        set->GetRandomItemInfoWithoutRepetition(count, rewards);
}

bool DataItemSetList::GetRandomItemInfoListMultiSlotItemSet(const std::shared_ptr<DataItemSet>& set,
                                                            Rewards& rewards) const
{
    if (!set)
        return false;

    for (const auto& [slot, entries] : set->slotEntries) {
        if (!set->rollSlot(slot))
            continue;
        // The entry's key names another item set. Packs and boxes stay closed here, so that the
        // outermost call opens them once the list is complete.
        for (const auto& entry : entries)
            GetRandomItemInfo(entry.entryKey, rewards, false);
    }
    // True even when no slot won its roll.
    return true;
}

void DataItemSetList::postProcessForGachaItems(Rewards& rewards) const
{
    Rewards opened;
    Rewards scrolls;
    // Iterates over copies, since opening a box rewrites the reward. Boxes that hold nothing are
    // dropped, the others keep their order, and the scrolls follow at the end.
    for (RewardItemInfo reward : rewards) {
        if (reward.itemIndex == ItemId::RandomScrollPack)
            appendScrollPack(scrolls, reward.amount);
        else if (!ItemId::isRankBox(reward.itemIndex) || openRankBox(reward))
            opened.push_back(reward);
    }
    opened.insert(opened.end(), scrolls.begin(), scrolls.end());
    rewards = std::move(opened);
}

// Turns the box into the item that it holds, at the box's rank and amount. False when it holds nothing.
bool DataItemSetList::openRankBox(RewardItemInfo& box) const
{
    const auto item = ResourceManager::getInstance()->m_itemList->getData(box.itemIndex);
    Rewards content;
    if (item)
        GetRandomItemInfo(item->itemSetKey, content, false);
    if (content.size() != 1)
        engine::assertionFailed(formatA("rank box %d must hold exactly one item", box.itemIndex));
    if (content.empty())
        return false;

    // Content is filled only when the item was found, so the item is not null from here on.
    box.itemIndex = content.front().itemIndex;
    box.rank = item->fixedRank;
    return true;
}

void DataItemSetList::GetExpectedRandomItemInfo(int key, std::vector<ExpectedRewardItemInfo>& expected) const
{
    const auto set = GetData(key);
    if (!set) {
        engine::assertionFailed(formatA("no item set %d", key));
        return;
    }
    engine::verify(set->itemSetType == DrawType::All);
    engine::verify(set->GetExpectedRandomItemInfoList(expected));
}
