/*
 * Fills the level tables in the constructor, after which the getters only read them. Enemy hit
 * points are stored as a base and a slope per hundred levels, character experience as one entry
 * per level plus a running total. The entries for character level 0 stay 0.
 */
#include "game/managers/PreparedBigInteger.h"

#include <algorithm>

namespace {

constexpr int kLevelsPerCentury = 100;
constexpr int kLevelsPerDecade = 10;
constexpr int kFirstEnemyHp = 2;
constexpr int kFirstLevelExp = 10;

// How much steeper the experience curve gets after level 10, 20 and so on.
constexpr std::array kStepGrowthBumps{10, 10, 10, 110, 210, 310, 460, 660, 910, 1210};

} // namespace

PreparedBigInteger::PreparedBigInteger()
{
    init();
}

void PreparedBigInteger::init()
{
    precalculateEnemyHp();
    precalculateCharacterExp();
}

void PreparedBigInteger::precalculateEnemyHp()
{
    for (int century = 0; century <= kLastCentury; ++century)
        enemyHpSlope[century] = century + 1;

    enemyHpBase[0] = kFirstEnemyHp;
    // A century starts where the last one ended: levels 99 and 100 both have 2 + 99 * 1 = 101 hit
    // points, and from there each level adds 2.
    for (int century = 1; century <= kLastCentury; ++century)
        enemyHpBase[century] = enemyHpBase[century - 1] + (kLevelsPerCentury - 1) * enemyHpSlope[century - 1];
}

void PreparedBigInteger::precalculateCharacterExp()
{
    expByLevel[1] = kFirstLevelExp;
    accumulatedExp[1] = kFirstLevelExp;

    int step = kFirstLevelExp;
    int stepGrowth = kFirstLevelExp;
    for (int level = 2; level <= kMaxCharacterLevel; ++level) {
        expByLevel[level] = expByLevel[level - 1] + step;
        accumulatedExp[level] = accumulatedExp[level - 1] + expByLevel[level];
        // The bump must come before the step grows: level 10 costs 460, the growth becomes 20 and
        // the step 90 + 20 = 110, so level 11 costs 570.
        if (level % kLevelsPerDecade == 0)
            stepGrowth += kStepGrowthBumps[level / kLevelsPerDecade - 1];
        step += stepGrowth;
    }
}

int PreparedBigInteger::getCharacterExp(int level) const
{
    return expByLevel[std::clamp(level, 0, kMaxCharacterLevel)];
}

int PreparedBigInteger::getAccumulatedCharacterExp(int level) const
{
    return static_cast<int>(accumulatedExp[std::clamp(level, 0, kMaxCharacterLevel)]);
}

int PreparedBigInteger::getCharacterLevel(int exp) const
{
    // The totals begin 10, 30, so 29 is still level 1 and 30 is level 2.
    int level = 0;
    while (level < kMaxCharacterLevel && exp >= accumulatedExp[level + 1])
        ++level;
    return level;
}

int PreparedBigInteger::getEnemyHp(int level) const
{
    // The clamp keeps the century inside the arrays. Level 250 gives 299 + 3 * 50 = 449.
    level = std::clamp(level, 0, (kLastCentury + 1) * kLevelsPerCentury - 1);
    const int century = level / kLevelsPerCentury;
    return enemyHpBase[century] + enemyHpSlope[century] * (level % kLevelsPerCentury);
}

int PreparedBigInteger::getEnemyExp(int level) const
{
    return level / kLevelsPerCentury + 1;
}

int PreparedBigInteger::getEnemyDamage(int level) const
{
    return getEnemyExp(level);
}
