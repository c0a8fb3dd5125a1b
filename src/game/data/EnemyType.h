#pragma once

#include "game/core/EnumValue.h"

enum class EnemyType : int { Normal = 0, Elite = 1, Boss = 2 };

// What an enemy's life consists of. Only enemies with hit points have armour.
enum class EnemyHpType : int { Hp = 0, Shield = 1 };

// An enemy's skill. Bosses cast the first five; path enemies have those from Revive on.
enum class EnemySkillType : int {
    None = 0,
    SlowAttack = 1,
    Stun = 2,
    ChangeKind = 3,
    WeakenCritical = 4,
    HealEnemies = 5,
    Revive = 100,
    StunKiller = 101,
    GainEvasion = 102,
};

// The elite enemies that players send have consecutive keys in the enemy table.
constexpr int kFirstEliteEnemyKey = 502;
constexpr int kEliteEnemyCount = 4;
