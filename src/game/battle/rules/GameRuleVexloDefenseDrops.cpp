#include "game/battle/rules/GameRuleVexloDefense.h"

#include "game/core/CEnv.h"
#include "game/data/DataDungeon.h"
#include "game/data/ResourceManager.h"
#include "game/managers/CharacterDetail.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

namespace {

// The amount, give or take a quarter.
int roughly(int amount)
{
    return CEnv::getRandomNumber(static_cast<int>(amount * 0.75f), static_cast<int>(amount * 1.25f));
}

// Marks up to `most` kills with one item each, a random gap apart. Answers how many it marked.
int markDrops(std::vector<int>& plan, int shortestGap, int longestGap, int most)
{
    int marked = 0;
    for (int kill = 0; marked < most; ++marked) {
        kill += CEnv::getRandomNumber(shortestGap, longestGap);
        if (kill >= std::ssize(plan))
            break;
        plan[kill] = 1;
    }
    return marked;
}

// Raises the marked drops until they add up to `total`; the earliest take what does not divide.
void spread(std::vector<int>& plan, int marked, int total)
{
    if (!engine::verify(total >= marked && (marked > 0 || total == 0)))
        return;
    int index = 0;
    for (int& amount : plan) {
        if (amount > 0)
            amount = total / marked + (index++ < total % marked ? 1 : 0);
    }
}

} // namespace

void GameRuleVexloDefense::calculateDropRate()
{
    for (auto* plan : {&goldPlan, &scrollPlan, &equipmentPlan})
        plan->assign(enemiesPerWave * mainDungeon->_enemyEntryCount, 0);
    planGold();
    planScrolls();
    planEquipment();
}

void GameRuleVexloDefense::planGold()
{
    constexpr int kShortestGap = 4;
    constexpr int kLongestGap = 10;

    const float startShare = isInfiniteLeague() ? 0.1f : 0.3f;
    startGold = roughly(static_cast<int>(startShare * mainDungeon->baseGold));
    const int total = roughly(static_cast<int>((1 - startShare) * mainDungeon->baseGold));
    spread(goldPlan, markDrops(goldPlan, kShortestGap, kLongestGap, static_cast<int>(goldPlan.size())), total);
}

void GameRuleVexloDefense::planScrolls()
{
    constexpr float kShortestGapShare = 0.7f;

    const float passBonus =
        isBattlePassRunning() ? ResourceManager::GetConstantFloat("BATTLE_PASS_SCROLL_DROPRATE_BONUS") : 0;
    const float factor = 1 + characterDetail->dropRateBonus + passBonus;
    const int total = static_cast<int>(factor * roughly(mainDungeon->baseScroll));
    if (total < 1)
        return;

    // About one drop a wave, or fewer when the scrolls would run out before the chapter does.
    const int longestGap = std::max(enemiesPerWave, static_cast<int>(scrollPlan.size()) / total);
    const int shortestGap = static_cast<int>(longestGap * kShortestGapShare);
    int marked = markDrops(scrollPlan, shortestGap, longestGap, total);
    // A single scroll's gap may be the whole chapter.
    if (marked == 0)
        scrollPlan[shortestGap] = marked = 1;
    spread(scrollPlan, marked, total);
}

void GameRuleVexloDefense::planEquipment()
{
    constexpr int kMostItems = 3;
    // Few players see the end of the infinite league, so its items come within the first third.
    constexpr int kInfiniteLeagueSpanDivisor = 3;

    // The chances are those of no item, of one and of two.
    const double roll = CEnv::getRandomRealNumber(0, 1);
    int count = 0;
    for (float reached = mainDungeon->_itemChances[0]; count < kMostItems && roll > reached;)
        reached += mainDungeon->_itemChances[++count];
    if (count == 0)
        return;

    const int span =
        static_cast<int>(equipmentPlan.size()) / count / (isInfiniteLeague() ? kInfiniteLeagueSpanDivisor : 1);
    markDrops(equipmentPlan, span / 2, span, count);
}
