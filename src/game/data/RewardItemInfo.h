#pragma once

#include "game/data/ItemIndex.h"
#include "game/data/ItemType.h"

// One drawn reward.
struct RewardItemInfo {
    ItemIndex itemIndex = ItemId::None;
    int amount = 0;
    ItemRank rank = ItemRank::None;

    bool operator==(const RewardItemInfo&) const = default;
};

// One possible reward of an item set, for display.
struct ExpectedRewardItemInfo {
    ItemIndex itemIndex = ItemId::None;
    int minAmount = 0;
    int maxAmount = 0;
    ItemRank rank = ItemRank::None;

    bool operator==(const ExpectedRewardItemInfo&) const = default;
};
