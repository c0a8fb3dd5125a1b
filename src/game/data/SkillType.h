#pragma once

#include "game/core/EnumValue.h"

// An ability that the player acquires during a game; the key of the skill table.
enum class SkillType : int {
    Random = -2,
    None = -1,
    GainSp = 0,
    SpPerSecond = 1,
    SpPerWave = 2,
    Damage0 = 3,
    Damage1 = 4,
    Damage2 = 5,
    Damage3 = 6,
    HpLapDamage = 7,
    ShieldLapDamage = 8,
    LapArmorCut = 9,
    BossAggro = 10,
    ExtraBossPoint = 11,
    MasterAttackSpeed = 12,
    SummonByKills = 13,
    NuclearShockWave = 14,
    AutoShockWave = 15,
    PreviewAbility = 16,
    TowerDebuffResistance = 17,
    BossSkillResistance = 18,
    AttackRange = 19,
    InfiniteRange = 20,
    SlowBoss = 21,
    SlowElite = 22,
    SpPerBossKill = 23,
    MaxEnemyCount = 24,
    EliteOnBossKill = 25,
    FusionOnBossKill = 26,
    RuneResetOnBossKill = 27,
    GoldBonus = 28,
    ExpBonus = 29,
    CriticalDamage0 = 30,
    CriticalDamage1 = 31,
    CriticalDamage2 = 32,
    CriticalDamage3 = 33,
    AttackSpeed0 = 34,
    AttackSpeed1 = 35,
    AttackSpeed2 = 36,
    AttackSpeed3 = 37,
    Revival = 42,
    AutoRevival = 43,
};

constexpr int kSkillTypeCount = 44;

// The random ability draw never offers a skill of the Hidden tier.
enum class SkillTier : int { Hidden = 0, Common = 1, Rare = 2, Epic = 3 };

// The group of the skills that the infinite league's ability screen lists.
constexpr int kLeagueSkillGroup = 1;
