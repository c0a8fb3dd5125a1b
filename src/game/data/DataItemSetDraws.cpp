/*
 * Draws rewards from one set. The single-slot draws let the rates pick one slot through chooseSlot
 * and then take one, several or all of its entries; the multi-slot draws roll each slot by itself.
 * All of them read the slots and rates that Install and loading filled, and change neither.
 */
#include "game/data/DataItemSet.h"

#include "game/data/DataItemList.h"
#include "game/data/RandomHelper.h"
#include "game/data/ResourceManager.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/base/Random.h"

#include <algorithm>

namespace {

// Both ends are included, so there are 10001 rolls and a roll of 0 meets any rate.
int roll()
{
    return RandomHelper::between(0, DataItemSet::kFullRate);
}

RewardItemInfo drawAmount(const DataItemSet::InfoDataItemSet& entry)
{
    return {entry.entryKey, RandomHelper::between(entry.minAmount, entry.maxAmount)};
}

RewardItemInfo drawEntry(const DataItemSet::Slot& slot)
{
    return drawAmount(slot[RandomHelper::between(0, static_cast<int>(slot.size()) - 1)]);
}

} // namespace

int DataItemSet::GetRandomItemSet() const
{
    const int rolled = roll();
    // The wide sum cannot overflow on large rates.
    long long sum = 0;
    for (int slot = 0; slot < ItemSetRate.Size(); ++slot) {
        sum += ItemSetRate[slot];
        // The first slot whose running sum reaches the roll wins. With rates 3000 and 7000, rolls
        // 0 to 3000 pick slot 0 and 3001 to 10000 pick slot 1.
        if (sum >= rolled)
            return slot;
    }
    return -1;
}

// Null when the rates choose no slot that has entries.
const DataItemSet::Slot* DataItemSet::chooseSlot() const
{
    // The answer -1 is no key of the map, so a failed roll ends as null here.
    const auto chosen = slotEntries.find(GetRandomItemSet());
    if (chosen == slotEntries.end() || !engine::verify(!chosen->second.empty()))
        return nullptr;
    return &chosen->second;
}

bool DataItemSet::rollSlot(int slot) const
{
    // The test for at least 1 keeps a rate of 0 from winning on a roll of 0. A rate of 2500 wins
    // on 2501 of the 10001 rolls.
    return ItemSetRate.IsValidIndex(slot) && ItemSetRate[slot] >= 1 && ItemSetRate[slot] >= roll();
}

bool DataItemSet::GetRandomItemInfo(RewardItemInfo& reward) const
{
    const Slot* slot = chooseSlot();
    if (!slot)
        return false;

    const RewardItemInfo drawn = drawEntry(*slot);
    // Only the index and the amount are replaced; other fields of the caller's reward keep their
    // values.
    reward.itemIndex = drawn.itemIndex;
    reward.amount = drawn.amount;
    return true;
}

bool DataItemSet::GetRandomItemInfoList(std::vector<RewardItemInfo>& rewards) const
{
    const Slot* slot = chooseSlot();
    if (!slot)
        return false;

    for (const InfoDataItemSet& entry : *slot)
        rewards.push_back(drawAmount(entry));
    return true;
}

void DataItemSet::GetRandomItemInfoWithoutRepetition(int count, std::vector<RewardItemInfo>& rewards) const
{
    const Slot* slot = chooseSlot();
    if (!slot || std::ssize(*slot) < count)
        return;

    // The shuffle works on a copy because the slot belongs to the shared table. Taking the first
    // `count` places means no entry is used twice.
    Slot shuffled = *slot;
    std::ranges::shuffle(shuffled, std::mt19937(engine::Random::entropy()));
    for (int i = 0; i < count; ++i)
        rewards.push_back(drawAmount(shuffled[i]));
}

bool DataItemSet::GetRandomItemInfoListMultiSlotItemOnce(std::vector<RewardItemInfo>& rewards) const
{
    for (const auto& [slot, entries] : slotEntries) {
        if (rollSlot(slot) && engine::verify(!entries.empty()))
            rewards.push_back(drawEntry(entries));
    }
    // True even when no slot won, so an unchanged list is a valid result.
    return true;
}

bool DataItemSet::GetRandomItemInfoListMultiSlotItemAll(std::vector<RewardItemInfo>& rewards) const
{
    return GetRandomItemInfoListMultiSlotItemOnce(rewards);
}

bool DataItemSet::GetExpectedRandomItemInfoList(std::vector<ExpectedRewardItemInfo>& expected) const
{
    const Slot* slot = chooseSlot();
    if (!slot)
        return false;

    for (const InfoDataItemSet& entry : *slot) {
        // The item is looked up only for its fixed rank.
        const auto item = ResourceManager::getInstance()->m_itemList->getData(entry.entryKey);
        if (engine::verify(item))
            expected.push_back({entry.entryKey, entry.minAmount, entry.maxAmount, item->fixedRank});
    }
    return true;
}
