/*
 * Shows the course of the battle: counts, score, messages, the boss warning, hit effects and
 * falling items. Explosions, critical effects and items come from pools that takeInTurn goes
 * round, so a busy pool cuts its oldest short. A critical effect also holds its enemy until letGo,
 * and updateCriticalDamageFxs has to run with the game for that to happen. Two of the events reach
 * further and set timers that the frame update counts down.
 */
#include "game/screens/battle/LayerInGameVexloDefense.h"

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/field/DroppedItem.h"
#include "game/battle/field/StatusBar.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/data/DataEnemy.h"
#include "game/data/InGameObjectInfo.h"
#include "game/record/InGameInfo.h"
#include "game/screens/battle/UiCommonInGameMessage.h"
#include "game/widgets/CSpriteAnimation.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/LoadingBar.h"
#include "platform/engine/ui/Text.h"

namespace {

constexpr float kQuickRespawn = 0.02f;
constexpr float kAbilityDrawDelay = 1;
// The drops of one frame leave one after another.
constexpr float kFirstDropDelay = 0.001f;
constexpr float kDropInterval = 0.15f;

// The oldest of a pool is taken whether or not it has finished.
template <class Pool>
auto& takeInTurn(Pool& pool, size_t& cursor)
{
    auto& element = pool[cursor];
    // In a pool of three the cursor goes 0, 1, 2, 0. The pool must not be empty, as the remainder
    // would then divide by zero.
    cursor = (cursor + 1) % pool.size();
    return element;
}

void letGo(InGameHudRecords::CriticalDamageFx& effect)
{
    // Empties the record before the enemy is told, and does nothing to an effect that has no
    // enemy, so it may be called on a fresh one.
    if (const auto unit = std::exchange(effect.unit, nullptr))
        unit->setCriticalDamageFxEnabled(true);
    effect.remaining = 0;
}

} // namespace

void LayerInGameVexloDefense::updateEnemyCount()
{
    if (!remainingEnemyText)
        return;
    const int alive = gameRule->aliveEnemyCount;
    remainingEnemyText->setText(formatText("%d/%d", alive, gameRule->maxEnemyCount));
    // Both counts are cast so that the division keeps its fraction: 30 of 120 gives 25 percent,
    // where whole numbers would give 0.
    gameOverGageBar->setPercent(static_cast<float>(alive) / static_cast<float>(gameRule->maxEnemyCount) * 100);
}

void LayerInGameVexloDefense::updateKillCount()
{
    updateEnemyCount();
    // Once the endless wave is cleared, the next enemy comes almost at once instead of after the
    // rest of the usual interval.
    if (gameRule->getDungeonState() == DungeonState::INFINITE_WAVE_BEGAN && gameRule->aliveEnemyCount == 0)
        spawnTimer = kQuickRespawn;
}

void LayerInGameVexloDefense::updateScore()
{
    if (statusBar && gameRule)
        statusBar->updateScore(gameRule->score);
}

void LayerInGameVexloDefense::bossIsKilled()
{
    hideBossWarning();
    if (inGameInfo->gameMode == GameMode::LeagueInfinite) {
        // updateRealTimeTimers opens the ability draw when this runs out, unless the game has
        // ended by then. The pause button is hidden for the meantime.
        abilityDrawDelay = kAbilityDrawDelay;
        setPauseButtonVisible(false);
    }
}

void LayerInGameVexloDefense::showBossWarning()
{
    namespace act = engine::act;
    // Ends an earlier blink first, or two would fight over the opacity. One round takes 0.6 + 0.1
    // + 0.6 = 1.3 seconds and repeats until hideBossWarning.
    bossWarningNode->stopAllActions();
    bossWarningNode->setVisible(true);
    bossWarningNode->setOpacity(0);
    bossWarningNode->runAction(act::forever(act::sequence({act::fadeIn(0.6f), act::delay(0.1f), act::fadeOut(0.6f)})));
}

void LayerInGameVexloDefense::hideBossWarning()
{
    bossWarningNode->stopAllActions();
    bossWarningNode->setVisible(false);
}

void LayerInGameVexloDefense::showCommonMessage(const std::string& text)
{
    commonMessage->showMessage(text);
}

void LayerInGameVexloDefense::showCommonAlarm(CommonAlarmMessageType type)
{
    commonAlarm->showMessage(alarmTexts[type]);
}

void LayerInGameVexloDefense::showCommonAlarmWithParam(CommonAlarmMessageType type, int value)
{
    // The text for this type must have a place for one whole number.
    commonAlarm->showMessage(formatText(alarmTexts[type], value));
}

void LayerInGameVexloDefense::showSpecialAlarm(CommonAlarmMessageType type)
{
    specialAlarm->showMessage(alarmTexts[type]);
}

void LayerInGameVexloDefense::showEnemyDieAction(const UnitPtr& enemy)
{
    engine::verify(enemy->getObjectInfo()->enemyDetail->enemyData->kind == EnemyType::Normal);
    CSpriteAnimation& explosion = *takeInTurn(enemyDieFxs, enemyDieFxCursor);
    explosion.setPosition(enemy->getPosition());
    explosion.playOnceAndHide();
}

// An enemy wears one such effect at a time.
void LayerInGameVexloDefense::showCriticalDamageFx(const UnitPtr& enemy)
{
    CriticalDamageFx& effect = takeInTurn(criticalDamageFxs, criticalDamageFxCursor);
    // The effect may still belong to another enemy. Without this, that enemy's own effect would
    // stay switched off, as no record would point to it any more.
    letGo(effect);
    effect.animation->setPosition(enemy->getPosition());
    effect.animation->playOnceAndHide();
    effect.remaining = effect.animation->getPlayTime();
    effect.unit = enemy;
    enemy->setCriticalDamageFxEnabled(false);
}

void LayerInGameVexloDefense::updateCriticalDamageFxs(float step)
{
    for (CriticalDamageFx& effect : criticalDamageFxs) {
        if (!effect.unit)
            continue;
        // The effect follows its enemy until its time is up or the enemy dies, whichever is first;
        // the enemy is then released on the next pass.
        if (effect.remaining > 0 && effect.unit->getObjectInfo()->enemyDetail->alive) {
            effect.remaining -= step;
            effect.animation->setPosition(effect.unit->getPosition());
        } else {
            letGo(effect);
        }
    }
}

void LayerInGameVexloDefense::playItemDropAni(const RecordPtr& from, const std::shared_ptr<DataItem>& item,
                                              int dropPool)
{
    // An unknown or empty pool drops nothing, which also keeps takeInTurn from a pool of size 0.
    if (dropPool < 0 || dropPool >= std::ssize(dropPools) || dropPools[dropPool].items.empty())
        return;
    DropPool& pool = dropPools[dropPool];
    // The third drop of a frame waits 2 * 0.15 + 0.001 = 0.301. autoUpdate sets the count back to
    // 0 each frame.
    const float delay = static_cast<float>(pool.dropsThisFrame++) * kDropInterval + kFirstDropDelay;
    takeInTurn(pool.items, pool.cursor)->dropItem(from, item, delay);
}

void LayerInGameVexloDefense::playItemDropAni(enObjectType from, const std::shared_ptr<DataItem>& item, int dropPool)
{
    if (from == enObjectType::Player) {
        playItemDropAni(player->getObjectInfo(), item, dropPool);
        return;
    }
    // Only a lone Center object can be a source here, since find would pick just one of several.
    if (engine::verify(from == enObjectType::Center && objects.count(from) == 1))
        playItemDropAni(objects.find(from)->second->getObjectInfo(), item, dropPool);
}
