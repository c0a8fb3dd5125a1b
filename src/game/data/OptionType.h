#pragma once

#include "game/core/EnumValue.h"

// What an option of an item or an attribute does; the key of the item-option table. Where an effect has several
// ids, one item can carry it at several ranks.
enum class enOptionType : int {
    None = 0,

    // Equipment.
    BaseDamage0 = 1,
    BaseDamage1 = 2,
    BaseDamage2 = 3,
    BaseDamage3 = 4,
    AccessoryCriticalDamage = 5,
    DamageRatio = 7,
    DamageRatio2 = 8,
    AttackSpeed = 9,
    AttackSpeed2 = 10,
    CriticalDamage = 11,
    CriticalChance = 12,
    CriticalChanceVsHp = 13,
    CriticalChanceVsShield = 14,
    DoubleShotChance = 15,
    DoubleShotChance2 = 16,
    CriticalChance2 = 17,
    ArmorPenetration = 18,
    LuckyChance = 19,
    EnemyStatModifier = 20,
    AccountExpBonus = 21,
    GoldDropBonus = 22,
    DamageVsNormal = 23,
    DamageVsElite = 24,
    DamageVsBoss = 25,
    ExtraDamage = 26,
    DoubleCriticalChance = 27,
    EliteSummonChance = 28,
    ExtraDamage2 = 29,
    ArmorChangePerHit = 30,
    WaveTimeBonus = 31,
    CriticalVulnerabilityPerHit = 32,
    ExtraDamage3 = 33,

    // Active skills of runestones; the value is the cooltime.
    RuneShockWave = 69,
    RunePrayer = 70,
    RuneHaste = 71,
    RuneWildPower = 72,
    RuneFireball = 73,
    RunePowerAttack = 74,
    RuneMeditation = 75,
    RuneTimeStop = 76,
    RunePerfectLuck = 77,
    RuneDeathBoom = 78,
    RunePoisonShot = 79,
    RunePerfectSummon = 80,
    RuneBestUpgradedSummon = 81,
    RuneLightning = 82,

    // Critical damage that a runestone gives by being owned.
    RuneCriticalDamageFirst = 100,
    RuneCriticalDamageLast = 107,

    // Master weapons.
    MasterWeaponDamage0 = 200,
    MasterWeaponDamage1 = 201,
    MasterWeaponDamage2 = 202,
    MasterWeaponDamage3 = 203,
    MasterAttackSpeed = 220,
    MasterCriticalChance = 221,
    MasterCriticalDamage = 222,
    MasterDamageRatio = 223,
    MasterExtraDamage = 240,
    MasterArmorReduction = 241,
    MasterSlow = 242,
    MasterBulletCount = 260,
    MasterSpecialValue = 261,
    MasterCriticalVulnerability = 262,

    // Master auras.
    MasterAura0 = 300,
    MasterAura1 = 301,
    MasterAura2 = 302,
    MasterAura3 = 303,
    AllMasterAttackSpeed = 320,
    AllMasterCriticalChance = 321,
    AllMasterCriticalDamage = 322,
    AllMasterDamageRatio = 323,
    EliteTowerSp = 340,
    LuckySp = 341,
    BossKillSp = 342,
    MoneyStarSp = 343,
    DebuffResistChance = 360,
    EliteEnemyHpReduction = 361,
    BossHpReduction = 362,
    ExtraBossPointChance = 363,

    // Battle attributes.
    AttributeSummonCost = 3000,
    AttributeEliteSummonChance = 3001,
    AttributeLuckyChance = 3002,
    AttributeUpgradeCost = 3003,
    AttributeEliteEnemyReward = 3004,
    AttributeMissionReward = 3005,
    AttributeDoubleShotChance = 3006,
    AttributeRuneCooltime = 3007,
    AttributePhaseTime = 3008,
    BattleAttributeFirst = AttributeSummonCost,
    BattleAttributeLast = AttributePhaseTime,

    // Growth attributes.
    AttributeGameSpeed = 3100,
    AttributeAccountExp = 3101,
    AttributeGoldBooty = 3102,
    AttributeDropRate = 3103,
    AttributeBonusEquipment = 3104,
    AttributeMasterItemDrop = 3105,
    GrowthAttributeFirst = AttributeGameSpeed,
    GrowthAttributeLast = 3108,

    // Mission attributes.
    MissionDamage = 5000,
    MissionAccountExp = 5002,
    MissionAttributeFirst = MissionDamage,
    MissionAttributeLast = 5007,
};

// The member of a numbered family, as in `enOptionType::BaseDamage0 + kind`.
constexpr enOptionType operator+(enOptionType first, int offset)
{
    return static_cast<enOptionType>(toInt(first) + offset);
}

// The group of an option type. The option table gives the groups; no rule depends on one.
enum class ItemOptionGroup : int { None = 0 };

// How an option's value is shown; any other value is shown with two decimals.
namespace OptionDataType {
constexpr int Integer = 1;
constexpr int Decimal = 2;
constexpr int Percent = 3;
constexpr int PrecisePercent = 4;
constexpr int Factor = 5;
constexpr int Seconds = 6;
constexpr int PreciseSeconds = 7;
} // namespace OptionDataType
