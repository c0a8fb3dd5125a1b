#pragma once

#include "game/core/EnumValue.h"

// The kind of an item. Goods that are only counted use further values, which no rule singles out.
enum class ItemType : int {
    None = -1,
    Weapon0 = 0, // Weapon0 to Weapon3 arm the tower kind of the same number
    Weapon1 = 1,
    Weapon2 = 2,
    Weapon3 = 3,
    Accessory = 4,
    Runestone = 10,
    MasterWeapon0 = 20,
    MasterWeapon1 = 21,
    MasterWeapon2 = 22,
    MasterWeapon3 = 23,
    MasterAura0 = 24,
    MasterAura1 = 25,
    MasterAura2 = 26,
    MasterAura3 = 27,
    Experience = 70,
    Box = 300,
    MasterChestBox = 351, // yields one master chest
    RankBox = 800,        // yields one equipment item of a fixed rank
    MasterChest = 850,    // yields master equipment of a fixed rank
};

constexpr int kEquipmentTypeCount = 5;
constexpr int kMasterEquipmentTypeCount = 8;

constexpr bool isEquipment(ItemType type)
{
    return type >= ItemType::Weapon0 && type <= ItemType::Accessory;
}

// The kinds that live in the equipment slots and are upgraded by level.
constexpr bool isEquipmentOrRunestone(ItemType type)
{
    return isEquipment(type) || type == ItemType::Runestone;
}

constexpr bool isMasterWeapon(ItemType type)
{
    return type >= ItemType::MasterWeapon0 && type <= ItemType::MasterWeapon3;
}

constexpr bool isMasterEquipment(ItemType type)
{
    return type >= ItemType::MasterWeapon0 && type <= ItemType::MasterAura3;
}

enum class ItemRank : int { None = -1, Normal, Good, Magic, Rare, Epic, Legend, Myth, God };

constexpr int kItemRankCount = 8;
