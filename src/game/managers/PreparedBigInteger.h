#pragma once

#include "game/core/CSingletonBase.h"

#include <array>

// The level tables, computed once: the experience that a character needs for each level, and a level curve for
// enemies. A level outside a table is answered with the nearest entry.
class PreparedBigInteger : public CSingletonBase<PreparedBigInteger> {
public:
    static constexpr int kMaxCharacterLevel = 100;

    PreparedBigInteger();

    // The experience that takes a character from the level below to this one.
    int getCharacterExp(int level) const;
    // The experience that takes a character from level 0 to this one.
    int getAccumulatedCharacterExp(int level) const;
    // The level that this much experience in total amounts to.
    int getCharacterLevel(int exp) const;

    int getEnemyHp(int level) const;
    int getEnemyExp(int level) const;
    int getEnemyDamage(int level) const;

private:
    static constexpr int kLastCentury = 100;

    void init();
    void precalculateEnemyHp();
    void precalculateCharacterExp();

    // By century of enemy levels: the hit points gained per level, and those of its first level.
    std::array<int, kLastCentury + 1> enemyHpSlope{};
    std::array<int, kLastCentury + 1> enemyHpBase{};
    std::array<int, kMaxCharacterLevel + 1> expByLevel{};
    std::array<double, kMaxCharacterLevel + 1> accumulatedExp{};
};
