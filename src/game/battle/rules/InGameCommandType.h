#pragma once

#include "game/core/EnumValue.h"

// The command of one button of the battle screen. Families of four are named by their first member.
enum class InGameCommandType : int {
    None = -1,
    UpgradeDamage0 = 0,
    Luck = 4,
    SummonTower = 5,
    UpgradeShieldCritical = 6,
    UpgradeCritical = 7,
    SendElite0 = 8,
    RuneSkill0 = 12,
    SummonTowerSecond = 16, // the dearer draw of the event games
    UpgradeDoubleShot0 = 17,
    PvpSkill0 = 21,
};
constexpr int kInGameCommandCount = 25;
constexpr int kCommandFamilySize = 4;

// The member of a family, as in `InGameCommandType::SendElite0 + slot`.
constexpr InGameCommandType operator+(InGameCommandType first, int offset)
{
    return static_cast<InGameCommandType>(toInt(first) + offset);
}

// The command's place in the family that starts at `first`, or -1 when it is no member.
constexpr int indexInFamily(InGameCommandType command, InGameCommandType first)
{
    const int index = toInt(command) - toInt(first);
    return index >= 0 && index < kCommandFamilySize ? index : -1;
}

// What a rune-skill or elite button shows.
enum class SkillState : int { None = 0, Ready = 1, InUse = 2, Cooltime = 3 };
