/*
 * Puts towers on the board and later changes them by fusion, promotion to elite or a change of
 * kind. The towers list also holds those not yet built, and nextTowerIndex is the border: built
 * ones lie below it. buildNextTower either fuses a built tower or hands the next one to summon,
 * which settles rank and kind before the tower is counted and announced. reloadTowerToElite and
 * giveKind leave the counts alone, so their callers must keep towerInfoByType in step.
 */
#include "game/battle/board/PlayerUnitVexloDefense.h"

#include "game/battle/board/BoardUtil.h"
#include "game/battle/board/TowerView.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/battle/rules/LayerInGameInterface.h"
#include "game/battle/rules/TooltipFusionRankInfoInterface.h"
#include "game/core/SceneMessage.h"
#include "game/managers/CharacterDetail.h"
#include "game/managers/TutorialManager.h"
#include "game/pvp/PhotonManager.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

namespace {

// The tutorial's script waits for this many towers.
constexpr int kTutorialTowerCount = 4;

} // namespace

void PlayerUnitVexloDefense::buildNextTower(InGameCommandType command)
{
    // The draw is over all slots, so the fuller the board, the likelier a fusion.
    if (isFusionMode()) {
        // With 20 slots and 5 towers, 5 of 20 possible draws fuse; on a full board each draw does,
        // so the code below is not reached.
        if (const int drawn = CEnv::getRandomNumber(0, realTowerCount - 1); drawn < nextTowerIndex)
            return fuseBySummon(*towers[drawn]);
    }
    if (engine::verify(nextTowerIndex < realTowerCount && towers[nextTowerIndex]->type != CharacterType::None))
        summon(towers[nextTowerIndex], command);
}

void PlayerUnitVexloDefense::summon(const TowerPtr& tower, InGameCommandType command)
{
    const int index = tower->buildOrder;
    // The rank comes first, because promotion halves attackPeriod and the timer is set from it
    // next.
    if (drawElite(index, command))
        reloadTowerToElite(tower);
    tower->attackTimer = tower->attackPeriod;
    tower->state = VexloTower::State::Building;
    // The animation can outlast the board, so the callback holds a weak pointer and does nothing
    // once the board is gone.
    tower->view->playBuilding([self = weak_from_this(), index] {
        if (const auto board = self.lock())
            board->onTowerBuildAniEnded(index);
    });
    if (characterDetail->bestUpgradedTowerSummon) {
        resetBestUpgradedTowerSummon();
        // This is giveKind and not changeTowerType because the tower is not counted yet and has no
        // old count to leave. It must come before countSummon and the event, which read the type.
        giveKind(*tower, bestUpgradedType);
    }

    countSummon(*tower);
    killPathEnemies(characterDetail->skill13Values[tower->isElite ? 1 : 0]);
    showTowerCounts();
    if (photonManager)
        photonManager->sendEvent(PlayerEventType::TowerBuilt, static_cast<float>(index),
                                 static_cast<float>(toInt(tower->type)), tower->isElite ? 1 : 0, 0);

    ++nextTowerIndex;
    layerInGame->updateMissionDeltaValue(IngameMissionType::BuildTowers, 1);
    if (tower->isElite)
        layerInGame->updateMissionDeltaValue(IngameMissionType::GainEliteTowers, 1);
    // The equality posts the message when the fourth tower is reached and not again for later
    // ones.
    if (nextTowerIndex == kTutorialTowerCount && TutorialManager::getInstance()->IsTutorialInProcessing())
        postMessage("TRIGGER", "4_tower_summon");
}

bool PlayerUnitVexloDefense::drawElite(int buildOrder, InGameCommandType command)
{
    // The blessing comes before both chance and script, and is used up whatever the command is.
    if (characterDetail->perfectSummon) {
        resetPerfectSummon();
        return true;
    }
    if (command == InGameCommandType::SummonTowerSecond)
        return board::draw() <= characterDetail->eliteChanceOnSecondSummon;
    if (command != InGameCommandType::SummonTower)
        return false;
    const bool drawn = board::draw() <= characterDetail->eliteChanceOnSummon;
    // The draw is made even where the script decides, so a scripted tower uses up a random number
    // like any other.
    return isScripted(buildOrder) ? reservedTowers[buildOrder].second : drawn;
}

void PlayerUnitVexloDefense::countSummon(const VexloTower& tower)
{
    ++towerInfoByType[tower.type].count(tower.isElite);
    GameRuleBase::BattleLog& log = *gameRule->battleLog;
    ++(tower.isElite ? log.eliteTowerCount : log.normalTowerCount);
    layerInGame->showCommonAlarm(tower.isElite ? CommonAlarmMessageType::SummonedEliteTower
                                               : CommonAlarmMessageType::SummonedNormalTower);
    playSound(tower.isElite ? "summon_tower_elite.mp3" : "summon_tower.mp3");
}

void PlayerUnitVexloDefense::killPathEnemies(int count)
{
    for (int i = 0; i < count; ++i) {
        const EnemyPtr enemy = getRandomEnemyByAscendingOrder();
        // The first pick that is missing or not a normal enemy ends the whole loop, so elites and
        // bosses are spared and fewer than count may die.
        if (!enemy || board::typeOf(*enemy) != EnemyType::Normal)
            return;
        enemy->enemyDetail->hp = 0;
        enemy->unit->die(true, nullptr);
    }
}

void PlayerUnitVexloDefense::onTowerBuildAniEnded(int index)
{
    // From here on setAttackRangeRatio includes the tower when it resets attack areas.
    towers[index]->state = VexloTower::State::Built;
}

void PlayerUnitVexloDefense::fuseBySummon(VexloTower& tower)
{
    // Fusion goes first, since the alarm, the tooltip and the log read the new scale and count. No
    // slot is filled, so nextTowerIndex stays as it is.
    fuse(tower);
    layerInGame->showCommonAlarmWithParam(CommonAlarmMessageType::FusedTowers, static_cast<int>(tower.damageScale));
    // A game played without its screen has no tooltip to update.
    if (auto tooltip = layerInGame->getFusionRankInfoTooltip())
        tooltip->updateRankImage(tower.slot, tower.fusionCount);
    int& best = gameRule->battleLog->bestTowerFusion;
    best = std::max(best, tower.fusionCount);
}

void PlayerUnitVexloDefense::fuse(VexloTower& tower)
{
    // The scale doubles with each fusion: three of them take 1 to 8.
    tower.damageScale *= 2;
    tower.view->showFusionCount(++tower.fusionCount);
    celebrate(tower);
}

void PlayerUnitVexloDefense::celebrate(const VexloTower& tower)
{
    playSound("summon_tower_fusion.mp3");
    EffectPool::playAt(*towerFxs.next(), tower.position);
}

void PlayerUnitVexloDefense::reloadTowerToElite(const TowerPtr& tower)
{
    // A second promotion would halve the period again and pay the sp twice.
    if (tower->isElite)
        return;
    tower->isElite = true;
    tower->attackPeriod /= 2;
    tower->view->dress(tower->type, gradeOf(tower->type), true);
    if (characterDetail->eliteTowerSp > 0)
        gainSp(characterDetail->eliteTowerSp);
}

void PlayerUnitVexloDefense::changeTowerType(const TowerPtr& tower, CharacterType kind)
{
    if (kind == CharacterType::All)
        kind = kCharacterTypes[CEnv::getRandomNumber(0, kCharacterTypeCount - 1, toInt(tower->type))];
    // The counts move before giveKind, while tower->type still names the old kind.
    --towerInfoByType[tower->type].count(tower->isElite);
    ++towerInfoByType[kind].count(tower->isElite);
    giveKind(*tower, kind);
}

// What the tower has gained or lost in speed and critical damage carries over to the new kind.
void PlayerUnitVexloDefense::giveKind(VexloTower& tower, CharacterType kind)
{
    if (kind == tower.type)
        return;
    // Has to be fetched before the type is overwritten, as the old kind is known only from there.
    const CharacterStat& before = statOf(tower.type);
    tower.type = kind;
    tower.stat = characterDetail->inGameStats.at(kind);
    // The period carries over as a proportion: a tower at 0.5 whose kind has 1 gets 0.4 if the new
    // kind has 0.8. Critical damage carries over as a difference: 2 against 1.5 becomes 2.3
    // against 1.8.
    tower.attackPeriod = tower.attackPeriod / before.attackPeriod * tower.stat->attackPeriod;
    tower.criticalDamageFactor += tower.stat->criticalDamageRatio - before.criticalDamageRatio;
    tower.view->dress(kind, gradeOf(kind), tower.isElite);
}

void PlayerUnitVexloDefense::convertRandomNormalTowerToElite()
{
    const TowerPtr tower = getRandomNormalTower();
    if (!tower)
        return;
    reloadTowerToElite(tower);
    // The tower was counted as normal when it was summoned, so it moves from one count to the
    // other and the totals stay the same.
    --towerInfoByType[tower->type].normalCount;
    ++towerInfoByType[tower->type].eliteCount;
    --gameRule->battleLog->normalTowerCount;
    ++gameRule->battleLog->eliteTowerCount;
    showTowerCounts();
    layerInGame->updateMissionDeltaValue(IngameMissionType::GainEliteTowers, 1);
    celebrate(*tower);
}

void PlayerUnitVexloDefense::convertRandomNormalTowerToFusionTower()
{
    // The draw does not look at isElite, so an elite can be fused too. On an empty board nothing
    // happens.
    if (const TowerPtr tower = getRandomTower(false))
        fuse(*tower);
}

PlayerUnitVexloDefense::TowerPtr PlayerUnitVexloDefense::getRandomTower(bool skipDebuffed) const
{
    if (nextTowerIndex == 0)
        return nullptr;
    if (!skipDebuffed)
        return towers[CEnv::getRandomNumber(0, nextTowerIndex - 1)];
    // If the debuffed slots cover all built towers, the draw below would have no index left to
    // choose.
    if (std::ssize(debuffedTowerSlots) >= nextTowerIndex)
        return nullptr;
    const TowerPtr& tower = towers[CEnv::getRandomNumberFast(0, nextTowerIndex - 1, debuffedTowerSlots)];
    // The set of slots and the tower's own debuffType must agree; whatever changes one has to
    // change the other.
    engine::verify(tower->debuffType == EnemySkillType::None);
    return tower;
}

PlayerUnitVexloDefense::TowerPtr PlayerUnitVexloDefense::getRandomNormalTower() const
{
    std::set<int> elites;
    for (int i = 0; i < nextTowerIndex; ++i) {
        if (towers[i]->isElite)
            elites.insert(i);
    }
    // This also covers an empty board, where both sides are 0.
    if (std::ssize(elites) == nextTowerIndex)
        return nullptr;
    return towers[CEnv::getRandomNumberFast(0, nextTowerIndex - 1, elites)];
}
