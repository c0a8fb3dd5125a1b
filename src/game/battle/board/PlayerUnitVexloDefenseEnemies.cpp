/*
 * Keeps the list of enemies the board can hit and applies effects to the whole of it. setEnemyMap
 * fills the list once, bosses first, then elites, then path enemies, and stores the boss and elite
 * counts. pickWeakestClassEnemy uses these counts as the borders between the classes, so the order
 * must stay as it was filled. The other methods walk the list and pass over enemies that are not
 * acting.
 */
#include "game/battle/board/PlayerUnitVexloDefense.h"

#include "game/battle/board/BoardUtil.h"
#include "game/battle/rules/GameRuleBase.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

namespace {

void addToPathEnemies(const std::vector<board::EnemyPtr>& enemies, float EnemyDetail::*chance, float delta)
{
    for (const board::EnemyPtr& enemy : enemies) {
        if (!board::isActing(*enemy) || board::typeOf(*enemy) != EnemyType::Normal)
            continue;
        float& value = *enemy->enemyDetail.*chance;
        // Near the ends an increase and its opposite do not cancel out: 0.9 plus 0.3 stops at 1,
        // and taking 0.3 off again leaves 0.7.
        value = std::clamp(value + delta, 0.0f, 1.0f);
    }
}

} // namespace

void PlayerUnitVexloDefense::setEnemyMap(const std::multimap<enObjectType, std::shared_ptr<CUnitBase>>& units,
                                         int eliteCount)
{
    if (!attackableEnemies.empty())
        return engine::stopApplication();
    eliteEnemyCount = eliteCount;
    bossEnemyCount = static_cast<int>(gameRule->bossKeySet.size());

    for (const enObjectType type : {enObjectType::Boss, enObjectType::EliteEnemy, enObjectType::PathEnemy}) {
        for (auto [unit, end] = units.equal_range(type); unit != end; ++unit)
            addAttackableEnemyUnit(unit->second->getObjectInfo());
    }
    // The class borders rest on these counts, so they have to agree with the units found.
    engine::verify(attackableEnemies.size() == units.count(enObjectType::PathEnemy) + bossEnemyCount + eliteEnemyCount);
}

void PlayerUnitVexloDefense::addAttackableEnemyUnit(EnemyPtr enemy)
{
    attackableEnemies.push_back(std::move(enemy));
    // Scratch space for pickLiveEnemy, which writes at most one index per enemy and so stays
    // within it.
    enemyPickIndexes.resize(attackableEnemies.size());
}

PlayerUnitVexloDefense::EnemyPtr PlayerUnitVexloDefense::pickWeakestClassEnemy(bool onlyHurt)
{
    const int end = static_cast<int>(attackableEnemies.size());
    // With 1 boss and 2 elites, path enemies start at index 3; the min keeps the border inside a
    // shorter list.
    const int firstPathEnemy = std::min(bossEnemyCount + eliteEnemyCount, end);
    if (EnemyPtr enemy = pickLiveEnemy(firstPathEnemy, end, onlyHurt))
        return enemy;
    if (EnemyPtr elite = pickLiveEnemy(bossEnemyCount, firstPathEnemy, onlyHurt))
        return elite;
    // The last resort looks neither at onlyHurt nor at whether the boss is acting.
    return gameRule->bossObject;
}

PlayerUnitVexloDefense::EnemyPtr PlayerUnitVexloDefense::pickLiveEnemy(int first, int end, bool onlyHurt)
{
    int count = 0;
    for (int i = first; i < end; ++i) {
        const InGameObjectInfo& enemy = *attackableEnemies[i];
        if (board::isActing(enemy) && (!onlyHurt || enemy.enemyDetail->hp < enemy.enemyDetail->maxHp))
            enemyPickIndexes[count++] = i;
    }
    return count > 0 ? attackableEnemies[enemyPickIndexes[CEnv::getRandomNumber(0, count - 1)]] : nullptr;
}

void PlayerUnitVexloDefense::setAllEnemyInvincibile(float seconds)
{
    for (const EnemyPtr& enemy : attackableEnemies) {
        if (board::isActing(*enemy))
            enemy->unit->setInvincible(seconds);
    }
}

void PlayerUnitVexloDefense::increaseAllEnemyNormalAttackEvasion(float delta)
{
    addToPathEnemies(attackableEnemies, &EnemyDetail::evasion, delta);
}

void PlayerUnitVexloDefense::increaseAllEnemyProjectileEvasion(float delta)
{
    addToPathEnemies(attackableEnemies, &EnemyDetail::projectileEvasion, delta);
}
