#pragma once

#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/field/CUnitBase.h"
#include "game/battle/field/Countdown.h"
#include "game/core/CEnv.h"
#include "game/core/DebugLog.h"
#include "game/data/DataEnemy.h"
#include "game/data/InGameObjectInfo.h"

#include <limits>
#include <span>

// Small things that the towers, the shots and the master tower share.
namespace board {

using EnemyPtr = std::shared_ptr<InGameObjectInfo>;

// Added to a computed stat so that, say, 3 x 0.05 does not end up just below 15 %.
constexpr float kEpsilon = std::numeric_limits<float>::epsilon();

// Layers of the map.
constexpr int kTowerZ = 19;
constexpr int kTowerFxZ = 20;
constexpr int kTracerZ = 23;
constexpr int kRuneShotZ = 24;
constexpr int kHitFxZ = 25;
constexpr int kBulletZ = 30;
constexpr int kAreaFxZ = 30;

// A timer at 0 or below is idle; this is the least that still runs out on the next frame.
constexpr float kNextFrame = 0.001f;

// Uniform in [0, 1).
inline double draw()
{
    return CEnv::getRandomRealNumber(0, 1);
}

// The rotation of a node that points along `direction` and is drawn pointing right.
inline float headingOf(engine::Vec2 direction)
{
    return engine::toDegrees(std::atan2(-direction.y, direction.x));
}

inline engine::Vec2 directionBetween(engine::Vec2 from, engine::Vec2 to)
{
    return from == to ? engine::Vec2(1, 0) : (to - from).normalized();
}

inline bool isAlive(const InGameObjectInfo& enemy)
{
    return enemy.enemyDetail && enemy.enemyDetail->alive;
}

inline bool isActing(const InGameObjectInfo& enemy)
{
    return isAlive(enemy) && enemy.unit->isActionReady();
}

inline bool isHitable(const InGameObjectInfo& enemy)
{
    return isAlive(enemy) && enemy.unit->isHitableByEnemy();
}

inline EnemyType typeOf(const InGameObjectInfo& enemy)
{
    return enemy.enemyDetail->enemyData->kind;
}

// Lets the enemy die if its hit points are gone, and answers whether they are.
inline bool killIfSpent(const InGameObjectInfo& enemy, const std::shared_ptr<VexloTower>& killer = nullptr)
{
    if (enemy.enemyDetail->hp > 0)
        return false;
    enemy.unit->die(false, killer);
    return true;
}

inline void warnOperator(const char* line)
{
    debugLog(DebugLogType::Warning, SubDebugLogType::IN_GAME, "%s", line);
}

// Fills `targets` with the first live enemies; each later one takes a random one's place on a coin flip, until
// `maxPlacements` have been placed in all. The answer is how many of `targets` are filled.
int pickTargets(const std::vector<EnemyPtr>& enemies, std::span<EnemyPtr> targets,
                int maxPlacements = std::numeric_limits<int>::max());

} // namespace board
