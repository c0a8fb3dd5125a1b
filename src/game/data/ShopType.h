#pragma once

#include "game/core/EnumValue.h"

// The sections of the shop table.
enum class ShopType : int {
    None = 0,
    Gem = 5,
    Gold = 6,
    EquipmentBox = 7,
    MasterChest = 8,
    LimitPack = 9,
    Ticket = 10,
    Revival = 11,
    TimeReward = 12,
    BattlePass = 13,
    EventGame = 14,
};

// What a shop good is paid with.
enum class CostType : int {
    Gold = 0,
    Gem = 1,
    Premium = 2, // granted at once; nothing is charged
    RewardedAd = 3,
    Free = 4,
    GreatBoxKey = 5,
    EpicBoxKey = 6,
    FreeGreatBox = 7, // the token and a rewarded ad
    FreeEpicBox = 8,
};
