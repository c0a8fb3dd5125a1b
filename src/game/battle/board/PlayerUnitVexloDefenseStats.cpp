/*
 * Computes the stats that towers fight with and writes them to the tooltip. An upgrade recomputes
 * a kind's stat from its base and level, while the reload methods put a bonus on and later take it
 * off by the reverse step. Attack speed and critical damage are held both per kind and per tower,
 * so their reload methods change both places; the damage bonus of a kind changes just the shared
 * stat. The show methods read the stats as they are and so have to run after a change.
 */
#include "game/battle/board/PlayerUnitVexloDefense.h"

#include "game/battle/board/BoardUtil.h"
#include "game/battle/rules/LayerInGameInterface.h"
#include "game/battle/rules/TooltipTowerInfoInterface.h"
#include "game/data/UiUtil.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/widgets/ScreenHelpers.h"

#include <algorithm>

using board::kEpsilon;

namespace {

bool reaches(CharacterType wanted, CharacterType kind)
{
    return wanted == CharacterType::All || wanted == kind;
}

int wholePercent(float share)
{
    // Cuts instead of rounding, so 0.295 becomes 29. The kEpsilon added in updateUpgradedStats
    // keeps a chance that is a hair too low from losing a whole percent.
    return static_cast<int>(share * 100);
}

// The kind that a damage or double-shot upgrade is for; -1 for any other command.
int upgradedKindOf(InGameCommandType command)
{
    // A command belongs to at most one of the two families, so the larger index is the right one:
    // 2 and -1 give 2.
    return std::max(indexInFamily(command, InGameCommandType::UpgradeDamage0),
                    indexInFamily(command, InGameCommandType::UpgradeDoubleShot0));
}

} // namespace

void PlayerUnitVexloDefense::updateUpgradedStats(InGameCommandType command)
{
    using enum InGameCommandType;
    const auto level = static_cast<float>(upgradeLevels[command]);

    if (const int index = indexInFamily(command, UpgradeDamage0); index >= 0) {
        const CharacterType kind = kCharacterTypes[index];
        const CharacterStat& base = *characterDetail->baseStats.at(kind);
        // A base of 100 with 10 per upgrade gives 130 at level 3, and 195 while a power attack of
        // 0.5 is active.
        statOf(kind).damage = (base.damage + base.damagePerUpgrade * level + kEpsilon) * runeDamageFactor();
        showDamage(kind);
    } else if (const int index = indexInFamily(command, UpgradeDoubleShot0); index >= 0) {
        const CharacterType kind = kCharacterTypes[index];
        const CharacterStat& base = *characterDetail->baseStats.at(kind);
        statOf(kind).doubleShotChance = base.doubleShotChance + base.doubleShotChancePerUpgrade * level + kEpsilon;
        // Starting again from the base drops the aura's share, so it has to be added on each
        // upgrade.
        if (UserInfoManager::getCharacterManager()->getMasterAuraType() == MasterAuraType::Aura0)
            statOf(kind).doubleShotChance += characterDetail->masterAuras[MasterAuraType::Aura0];
        showDoubleShot(kind);
    } else if (command == UpgradeCritical || command == UpgradeShieldCritical) {
        // One upgrade serves all kinds. The command selects which of the two chances grows, and
        // both use the same step per level.
        const auto chance =
            command == UpgradeCritical ? &CharacterStat::criticalChanceHp0 : &CharacterStat::criticalChanceHp1;
        for (const CharacterType kind : kCharacterTypes) {
            const CharacterStat& base = *characterDetail->baseStats.at(kind);
            statOf(kind).*chance = base.*chance + base.criticalChancePerUpgrade * level + kEpsilon;
            showCriticalShot(kind);
        }
    } else if (command == SummonTower || command == SummonTowerSecond) {
        showTowerCounts();
    }
}

void PlayerUnitVexloDefense::towerIsUpgraded(InGameCommandType command)
{
    const int kind = upgradedKindOf(command);
    // upgradeLevels must already hold the new level. On a tie the earlier kind stays: with a best
    // level of 5, another kind takes over only on reaching 6.
    if (kind < 0 || upgradeLevels[command] <= bestUpgradeLevel)
        return;
    bestUpgradeLevel = upgradeLevels[command];
    bestUpgradedType = kCharacterTypes[kind];
}

void PlayerUnitVexloDefense::addMaxUpgradeLevel(int amount)
{
    for (auto& [command, maximum] : maxUpgradeLevels) {
        if (upgradedKindOf(command) < 0)
            continue;
        maximum += amount;
        layerInGame->updateSpUpgradeUi(command, false);
    }
}

bool PlayerUnitVexloDefense::hasUpgradableStat() const
{
    // The sp must exceed the current level, so 3 sp are not enough for an upgrade that stands at
    // level 3.
    return std::any_of(upgradeLevels.begin(), upgradeLevels.end(),
                       [&](const auto& entry) { return sp > entry.second; });
}

void PlayerUnitVexloDefense::reloadNormalDamage(CharacterType wanted, bool apply, float ratio)
{
    for (const CharacterType kind : kCharacterTypes) {
        if (!reaches(wanted, kind))
            continue;
        float& damage = statOf(kind).damage;
        // Here ratio is the added share: 0.5 turns 100 into 150 and back.
        // reloadNormalDamageForSingleTower takes the whole factor instead, which is 1.5 for the
        // same effect.
        damage = apply ? damage * (1 + ratio) : damage / (1 + ratio);
        showDamage(kind);
    }
}

void PlayerUnitVexloDefense::reloadAttackSpeed(bool skipElite, bool apply, float ratio, CharacterType wanted)
{
    for (const CharacterType kind : kCharacterTypes) {
        if (!reaches(wanted, kind))
            continue;
        // Speed is scaled as a rate, the inverse of the period: a period of 0.5 is a rate of 2, a
        // ratio of 1.25 makes it 2.5, and the period becomes 0.4.
        const float rate = 1 / statOf(kind).attackPeriod;
        statOf(kind).attackPeriod = 1 / (apply ? rate * ratio : rate / ratio);
        showAttackSpeed(kind);
    }

    for (const TowerPtr& tower : towers) {
        if (!reaches(wanted, tower->type))
            continue;
        if (skipElite) {
            // A tower remembers the hastes it was given, because it may turn elite while one is
            // running. Applying leaves elites out, but removing goes by this list, so a tower
            // promoted in the meantime still loses its haste and one that never had it is not
            // slowed.
            std::vector<float>& hastes = tower->normalOnlyHastes;
            // The comparison is exact, so both calls must compute the ratio in the same way. One
            // match is erased, so two equal hastes end one at a time.
            const auto held = std::find(hastes.begin(), hastes.end(), ratio);
            if (apply ? tower->isElite : held == hastes.end())
                continue;
            if (apply)
                hastes.push_back(ratio);
            else
                hastes.erase(held);
        }
        tower->scaleAttackRate(apply, ratio);
    }
}

void PlayerUnitVexloDefense::reloadCriticalDamageRatio(bool apply, float delta, CharacterType wanted)
{
    for (const CharacterType kind : kCharacterTypes) {
        if (!reaches(wanted, kind))
            continue;
        statOf(kind).criticalDamageRatio += apply ? delta : -delta;
        showCriticalShot(kind);
    }
    // Towers hold a factor of their own, which the change to the shared stat does not reach.
    for (const TowerPtr& tower : towers) {
        if (reaches(wanted, tower->type))
            reloadCriticalDamageRatioForSingleTower(tower, apply, delta);
    }
}

void PlayerUnitVexloDefense::reloadNormalDamageForSingleTower(const TowerPtr& tower, bool apply, float ratio)
{
    tower->damageScale = apply ? tower->damageScale * ratio : tower->damageScale / ratio;
}

void PlayerUnitVexloDefense::reloadAttackSpeedForSingleTower(const TowerPtr& tower, bool apply, float ratio)
{
    tower->scaleAttackRate(apply, ratio);
}

void PlayerUnitVexloDefense::reloadCriticalDamageRatioForSingleTower(const TowerPtr& tower, bool apply, float delta)
{
    tower->criticalDamageFactor += apply ? delta : -delta;
}

void PlayerUnitVexloDefense::setAttackRangeRatio(float ratio)
{
    // Calls compound: two with 1.2 make 1.44 times the range.
    for (const CharacterType kind : kCharacterTypes)
        statOf(kind).attackRange *= ratio;
    for (const TowerPtr& tower : towers) {
        if (tower->state == VexloTower::State::Built)
            tower->resetAttackRect();
    }
}

void PlayerUnitVexloDefense::useInfiniteAttackRangeAbility()
{
    // The time is set and not added to, so another use starts the span anew.
    infiniteRangeTime = characterDetail->skill20Value;
}

void PlayerUnitVexloDefense::showDamage(CharacterType kind)
{
    towerInfoTooltip->setDamage(kind, formatText("%d", static_cast<int>(statOf(kind).damage)));
}

void PlayerUnitVexloDefense::showAttackSpeed(CharacterType kind)
{
    // Shown as a rate, so a period of 0.4 reads 2.50.
    towerInfoTooltip->setAttackSpeed(kind, formatText("%.2f", 1 / statOf(kind).attackPeriod));
}

void PlayerUnitVexloDefense::showDoubleShot(CharacterType kind)
{
    towerInfoTooltip->setDoubleShot(kind, formatText("%.1f%%", statOf(kind).doubleShotChance * 100));
}

void PlayerUnitVexloDefense::showCriticalShot(CharacterType kind)
{
    const CharacterStat& stat = statOf(kind);
    towerInfoTooltip->setCriticalShot(
        kind, formatText("&&00:%s:%d%%&&/&&00:%s:%d%%&&/&&00:%s:%d%%&&", UiUtil::getHpColorHex(EnemyHpType::Hp),
                         wholePercent(stat.criticalChanceHp0), UiUtil::getHpColorHex(EnemyHpType::Shield),
                         wholePercent(stat.criticalChanceHp1), UiUtil::getCommonColorHex(CommonColor::White),
                         wholePercent(stat.criticalDamageRatio)));
}

void PlayerUnitVexloDefense::showTowerCounts()
{
    for (const CharacterType kind : kCharacterTypes) {
        // Callers have to update these counts first, since nothing here recounts the towers.
        const TowerInfoByType& info = towerInfoByType[kind];
        towerInfoTooltip->setTowerCount(kind, formatText("%d/%d", info.normalCount, info.eliteCount));
    }
}
