#pragma once

// The key of an item in the item table; for a stackable good also the id under which the player's amount is saved.
using ItemIndex = int;

// The items that the code knows by number.
namespace ItemId {

constexpr ItemIndex None = -1;

constexpr ItemIndex Gold = 100;
constexpr ItemIndex Gem = 101;
constexpr ItemIndex Ticket = 102;
constexpr ItemIndex TimeRewardGold = 103; // a shop good, granted as some hours of the gold time reward
constexpr ItemIndex BadgePoint = 104;     // derived from the badges, never granted

// Entry passes of the four event games.
constexpr ItemIndex ShieldOnlyPass = 154;
constexpr ItemIndex HpOnlyPass = 155;
constexpr ItemIndex MasterTowerPass = 156;
constexpr ItemIndex SpeedRunPass = 158;

constexpr ItemIndex GreatBoxKey = 200;
constexpr ItemIndex FreeGreatBox = 201;
constexpr ItemIndex EpicBoxKey = 202;
constexpr ItemIndex FreeEpicBox = 203;

constexpr ItemIndex MasterChestBox = 351;

// One upgrade scroll per equipment kind, in kind order, then the runestones'.
constexpr ItemIndex FirstScroll = 500;
constexpr ItemIndex RunestoneScroll = 505;
constexpr ItemIndex LastScroll = RunestoneScroll;
constexpr ItemIndex RandomScrollPack = 510;

constexpr ItemIndex MasterMaterial = 550;
constexpr ItemIndex RareMasterMaterial = 551;

constexpr ItemIndex DayOfTimeRewards = 600;
constexpr ItemIndex Experience = 700;

constexpr ItemIndex FirstRankBox = 800;
constexpr ItemIndex LastRankBox = 806;
constexpr ItemIndex FirstMasterChest = 850;
constexpr ItemIndex LastMasterChest = 856;
constexpr ItemIndex FirstBadge = 900;
constexpr ItemIndex LastBadge = 905;

// The base master equipment: four weapons and four auras with consecutive ids.
constexpr ItemIndex FirstMasterWeapon = 3000;
constexpr ItemIndex FirstMasterAura = 3100;

constexpr bool isScroll(ItemIndex index)
{
    return index >= FirstScroll && index <= LastScroll;
}

constexpr bool isRankBox(ItemIndex index)
{
    return index >= FirstRankBox && index <= LastRankBox;
}

constexpr bool isMasterChest(ItemIndex index)
{
    return index >= FirstMasterChest && index <= LastMasterChest;
}

constexpr bool isBadge(ItemIndex index)
{
    return index >= FirstBadge && index <= LastBadge;
}

} // namespace ItemId
