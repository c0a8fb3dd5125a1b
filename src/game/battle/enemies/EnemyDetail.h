#pragma once

#include "game/data/EnemyType.h"

#include <memory>

class DataEnemy;

// The live state of one enemy. Summoning fills it; the rule, the unit and the towers read and change it.
struct EnemyDetail {
    std::shared_ptr<DataEnemy> enemyData;
    bool alive = false;
    EnemyHpType hpType = EnemyHpType::Hp;
    float hp = 0;
    float maxHp = 0;
    bool hpChanged = false;  // cleared by the unit when it has redrawn its bar
    float hpBarWidening = 0; // waiting to be added to the bar's horizontal scale
    float armor = 0;
    float evasion = 0;           // chance that a normal attack misses
    float projectileEvasion = 0; // chance that a projectile misses
    int scoreValue = 0;
    bool sentByOtherPlayer = false;
    int revivalsLeft = 0;
    int summonWave = 0;
    float criticalMark = 0;   // added to the critical chance of every hit on it
    float spRewardWeight = 1; // factor on the SP that its death pays

    float hpPercent() const { return maxHp > 0 ? hp / maxHp * 100 : 0; }
    // For display. The infinite wave grows past what an int holds.
    int wholeHp() const { return static_cast<int>(hp < 2e9f ? hp : 2e9f); }
};
