#pragma once

// The numbered parts of the battle screen. Tutorial scripts and scene files use these numbers.

enum class IngameButtonGroupType : int { None = -1, Summon = 0, Upgrade = 1, Elite = 2, Skill = 3, PvpSkill = 4 };

enum class MasterTowerButtonGroupType : int { None = -1, BossPoint = 0, Weapon = 1, Aura = 2 };

// Each tooltip has a button on either edge of the screen.
enum class IngameTooltipType : int {
    BossLeft = 0,
    BossRight = 1,
    TowerLeft = 2,
    TowerRight = 3,
    WaveLeft = 4,
    WaveRight = 5,
    FusionRankLeft = 6,
    FusionRankRight = 7,
};

enum class CommonAlarmMessageType : int {
    SummonedNormalTower = 0,
    SummonedEliteTower = 1,
    FusedTowers = 2, // takes the new damage scale
    UpgradedTower = 3,
    UpgradedCritical = 4,
    InsufficientSp = 5,
    SummonedMoneyStar = 6,
    LuckyChance = 7,
    NeedSpeedAttribute = 8,
};
