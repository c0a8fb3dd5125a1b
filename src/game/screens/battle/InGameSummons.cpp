/*
 * Brings enemies and bosses onto the battle board. The game rule names a key, takeEnemyToSummon
 * finds an idle unit for it, the calling summon method fills in hit points, armor and score, and
 * releaseEnemy puts the unit at a gate and reports it to the other players in PvP. Bosses need two
 * calls in order: prepareBoss fills the record and leaves it in gameRule->bossObject, and
 * summonBoss later starts that record. Path enemies, elites and bosses share one gate counter, so
 * they take turns at the same gates.
 */
#include "game/screens/battle/LayerInGameVexloDefense.h"

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/bosses/BossUnitBase.h"
#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/enemies/LightMovingEnemyVexloDefense.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/data/DataEnemyList.h"
#include "game/data/InGameObjectInfo.h"
#include "game/data/ResourceManager.h"
#include "game/managers/CharacterDetail.h"
#include "game/pvp/PhotonManager.h"
#include "game/record/InGameInfo.h"
#include "game/screens/battle/TooltipBossInfo.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

namespace {

constexpr int kLastPathEnemyKey = 999; // bosses come after it
constexpr float kScoreKeptPerPhase = 0.9f;
// Added to 1 per point of leagueType, so a league value of 10 gives a factor of 1.1.
constexpr float kScorePerLeague = 0.01f;
constexpr float kTutorialBossHpFactor = 2;

std::shared_ptr<DataEnemy> enemyData(int key)
{
    return ResourceManager::getInstance()->m_enemyList->getData(key);
}

// Needs a unit whose record and enemyDetail are both set, since neither is checked before it is
// dereferenced.
EnemyDetail& detailOf(const CUnitBase& enemy)
{
    return *enemy.getObjectInfo()->enemyDetail;
}

// Forgets what the last life of a pooled enemy has left on it.
void clearMarks(EnemyDetail& detail)
{
    detail.evasion = detail.projectileEvasion = detail.criticalMark = 0;
    // A weight is neutral at 1, not at 0 like the marks above.
    detail.spRewardWeight = 1;
}

} // namespace

EnemyHpType LayerInGameVexloDefense::hpTypeUnderEventRule(EnemyHpType ownType) const
{
    // The event rule overrides the enemy's own type: under EventShieldOnly an enemy with hit
    // points comes out as a shield enemy.
    if (inGameInfo->eventRule == GameRule::EventShieldOnly)
        return EnemyHpType::Shield;
    return inGameInfo->eventRule == GameRule::EventHpOnly ? EnemyHpType::Hp : ownType;
}

// Other players' skills raise these two.
float LayerInGameVexloDefense::hpFactor(EnemyHpType type) const
{
    const PvpSkillType debuff = type == EnemyHpType::Shield ? PvpSkillType::EnemyShield : PvpSkillType::EnemyHp;
    // The debuffs are kept as fractions, so 0.25 received turns 400 hit points into 500, and 0
    // changes nothing.
    return 1 + characterDetail->pvpDebuffsReceived[toInt(debuff)];
}

float LayerInGameVexloDefense::armorFactor() const
{
    return 1 + characterDetail->pvpDebuffsReceived[toInt(PvpSkillType::EnemyArmor)];
}

// Makes it a living enemy of that key. Empty when all elites are out; path enemies never run short.
LayerInGameVexloDefense::PathEnemyPtr LayerInGameVexloDefense::takeIdleEnemy(enObjectType kind, int key)
{
    // The end is that of this kind's range, not of the whole container, so comparing with it below
    // tells that no unit of this kind was idle.
    const auto [first, end] = objects.equal_range(kind);
    const auto idle = std::find_if(first, end, [kind](const auto& entry) {
        // A path enemy is free as soon as it is not action ready. An elite must also be marked
        // dead, so one that is still alive but not acting is passed over.
        return !entry.second->isActionReady() && (kind == enObjectType::PathEnemy || !detailOf(*entry.second).alive);
    });
    if (idle == end && kind != enObjectType::PathEnemy)
        return nullptr;

    // A path pool with no idle unit grows by one. The cast is unchecked, so both kinds must be
    // stored as LightMovingEnemyVexloDefense.
    const PathEnemyPtr enemy =
        idle == end ? growPathEnemyPool() : std::static_pointer_cast<LightMovingEnemyVexloDefense>(idle->second);
    enemy->getObjectInfo()->key = key;
    EnemyDetail& detail = detailOf(*enemy);
    detail.enemyData = enemyData(key);
    detail.alive = true;
    // Cleared for every unit taken, so summonEliteEnemyByOtherPlayer has to set it after this
    // call.
    detail.sentByOtherPlayer = false;
    clearMarks(detail);
    return enemy;
}

void LayerInGameVexloDefense::placeAtNextGate(InGameObjectInfo& record)
{
    // The first point is the start position and is overwritten on each summon; later points stay
    // as they are. An empty list gets its first entry here, because front() needs one.
    if (record.points.empty())
        record.points.emplace_back();
    record.points.front() = spawnPoints[nextSpawnPointIndex]->getPosition();
    // Goes round the gates: with three of them the index runs 0, 1, 2, 0. There must be at least
    // one gate, or the remainder divides by zero.
    nextSpawnPointIndex = (nextSpawnPointIndex + 1) % spawnPoints.size();
}

// Must come after the stats are filled in, because the report reads the key and the hpType from
// the record.
void LayerInGameVexloDefense::releaseEnemy(LightMovingEnemyVexloDefense& enemy)
{
    InGameObjectInfo& record = *enemy.getObjectInfo();
    placeAtNextGate(record);
    enemy.setRealUnit();
    enemy.setPlayerUnit(player);
    reportSummon(enemy.getResPoolKey(), record, enemy.getSpeedWeight());
}

void LayerInGameVexloDefense::reportSummon(int poolKey, const InGameObjectInfo& enemy, float speedWeight)
{
    // The constructor sets photonManager for PvP games only, so the mode is tested before it is
    // used.
    if (isPvp())
        photonManager->sendEvent(PlayerEventType::EnemySummoned, static_cast<float>(poolKey),
                                 static_cast<float>(enemy.key), static_cast<float>(enemy.enemyDetail->hpType),
                                 speedWeight);
}

// An empty result means that the caller has nothing left to do: either no enemy is due, or a boss
// has been started here instead. Keys 0 to 999 give a path enemy and 1000 upwards the boss. The
// boss key is not passed on, since summonBoss uses the record that prepareBoss left.
LayerInGameVexloDefense::PathEnemyPtr LayerInGameVexloDefense::takeEnemyToSummon(int key)
{
    if (key < 0)
        return nullptr;
    if (key > kLastPathEnemyKey) {
        summonBoss();
        return nullptr;
    }
    return takeIdleEnemy(enObjectType::PathEnemy, key);
}

void LayerInGameVexloDefense::summonEnemy()
{
    const PathEnemyPtr enemy = takeEnemyToSummon(gameRule->getNextEnemyKeyToSummon());
    if (!enemy)
        return;
    EnemyDetail& detail = detailOf(*enemy);
    // Has to be set before the hit points, because hpFactor picks the shield or the hit point
    // debuff by it.
    detail.hpType = hpTypeUnderEventRule(detail.enemyData->hpKind);
    detail.hp = detail.maxHp =
        static_cast<float>(gameRule->baseHpByPhase[gameRule->phaseIndex]) * hpFactor(detail.hpType);
    detail.armor = armorFactor() * static_cast<float>(gameRule->baseArmorByPhase[gameRule->phaseIndex]);
    detail.scoreValue = gameRule->killScore;
    detail.summonWave = gameRule->waveCount;
    releaseEnemy(*enemy);
}

void LayerInGameVexloDefense::summonEnemyForInfiniteWave()
{
    const PathEnemyPtr enemy = takeEnemyToSummon(gameRule->getNextEnemyKeyToSummonForInfiniteWave());
    if (!enemy)
        return;
    EnemyDetail& detail = detailOf(*enemy);
    const DataEnemy& data = *detail.enemyData;
    // The score is cut to a whole number twice. With a ratio of 0.5 and a killScore of 15 it
    // becomes 7, and a league value of 10 then makes 7.7, which is again 7.
    const int score = static_cast<int>(gameRule->infiniteScoreRatio * static_cast<float>(gameRule->killScore));
    detail.scoreValue = static_cast<int>((1 + kScorePerLeague * static_cast<float>(inGameInfo->leagueType)) *
                                         static_cast<float>(score));

    detail.hpType = hpTypeUnderEventRule(data.hpKind);
    const bool shielded = detail.hpType == EnemyHpType::Shield;
    // The type selects both the base value and the debuff. A base of 1000, a weight of 1.5 and a
    // debuff of 0.2 give 1800.
    detail.hp = detail.maxHp =
        (shielded ? gameRule->infiniteShield : gameRule->infiniteHp) * data.hpWeight * hpFactor(detail.hpType);
    if (!shielded)
        detail.armor = gameRule->infiniteArmor * data.armorWeight * armorFactor();
    releaseEnemy(*enemy);
}

void LayerInGameVexloDefense::summonEliteEnemy(int slot)
{
    if (!engine::verify(slot >= 0 && slot < kEliteEnemyCount))
        return;
    // The slot is the offset from the first elite key and also the index into eliteEnemySpecs, so
    // the two must stay in the same order.
    const PathEnemyPtr elite = takeIdleEnemy(enObjectType::EliteEnemy, kFirstEliteEnemyKey + slot);
    if (!elite)
        return;
    const EliteEnemySpec& spec = characterDetail->eliteEnemySpecs[slot];
    EnemyDetail& detail = detailOf(*elite);
    detail.hpType = spec.enemy->hpKind;
    detail.hp = detail.maxHp = static_cast<float>(spec.hp) * hpFactor(detail.hpType);
    detail.armor = static_cast<float>(spec.armor) * armorFactor();
    detail.scoreValue = static_cast<int>(spec.scoreRatio * static_cast<float>(gameRule->killScore));
    detail.summonWave = gameRule->waveCount;
    releaseEnemy(*elite);

    // Reached only once the elite is out. When no idle unit was found, the slot keeps its state
    // and the opponent is told nothing.
    setEliteEnemyState(slot, SkillState::InUse);
    if (isPvp())
        sendEliteToOpponent(slot, detail);
}

void LayerInGameVexloDefense::summonEliteEnemyByOtherPlayer(int key, int hitPoints, int armor)
{
    if (!engine::verify(key >= kFirstEliteEnemyKey && key < kFirstEliteEnemyKey + kEliteEnemyCount))
        return;
    const PathEnemyPtr elite = takeIdleEnemy(enObjectType::EliteEnemy, key);
    if (!elite)
        return;
    EnemyDetail& detail = detailOf(*elite);
    detail.sentByOtherPlayer = true;
    // Only enemies with hit points wear armour, so the event need not carry the type.
    detail.hpType = armor < 1 ? EnemyHpType::Shield : EnemyHpType::Hp;
    detail.hp = detail.maxHp = static_cast<float>(hitPoints) * hpFactor(detail.hpType);
    detail.armor = armorFactor() * static_cast<float>(armor);
    // Killing an elite sent by another player is worth no score, and the cut in
    // updateAllAliveEnemyStats leaves 0 at 0.
    detail.scoreValue = 0;
    detail.summonWave = gameRule->waveCount;
    releaseEnemy(*elite);
}

void LayerInGameVexloDefense::prepareBoss()
{
    const auto boss = std::static_pointer_cast<BossUnitBase>(resourcePool.bosses[gameRule->currentBossKey]);
    if (!engine::verify(boss))
        return;
    const RecordPtr& record = boss->getObjectInfo();
    EnemyDetail& detail = *record->enemyDetail;
    detail.enemyData = enemyData(record->key);
    // Until summonBoss sets this flag, isOnField is false for the boss, so a prepared boss does
    // not count as being in battle.
    detail.alive = false;
    clearMarks(detail);

    // A boss is of the same sort as the wave that it leads.
    DataEnemy& data = *detail.enemyData;
    // The type comes from the wave's enemy key and is also written into the boss's data, so code
    // that reads either one sees the same type.
    detail.hpType = data.hpKind = hpTypeUnderEventRule(enemyData(gameRule->enemyKeys.at(gameRule->waveCount))->hpKind);
    // A ratio of 10, a weight of 1.5, a base of 200 and a reduction of 0.1 give 2700, which the
    // tutorial doubles to 5400.
    float hp = ResourceManager::GetConstantFloat("BOSS_ENEMY_HP_RATIO") * data.hpWeight *
               static_cast<float>(gameRule->baseEnemyHp) * (1 - characterDetail->bossHpReduction);
    if (isTutorialRunning())
        hp *= kTutorialBossHpFactor;
    detail.hp = detail.maxHp = hpFactor(detail.hpType) * hp;
    detail.armor = data.armorWeight * static_cast<float>(gameRule->baseEnemyArmor) * armorFactor();
    detail.scoreValue = static_cast<int>(gameRule->bossScoreRatio * static_cast<float>(gameRule->killScore));

    boss->stopActionReady();
    boss->setGameRule(gameRule);
    boss->setPlayerUnit(player);
    boss->setSkillCastTiming(gameRule->bossSkillCastTiming);
    // This hands the boss over to summonBoss. The tooltip reads the same record, so it is loaded
    // after the stats are set.
    gameRule->bossObject = record;
    bossInfoTooltip->loadBossStatInfo(record);
    showBossWarning();
}

// Needs prepareBoss to have run; without a record in bossObject it stops before touching the
// board.
void LayerInGameVexloDefense::summonBoss()
{
    const RecordPtr record = gameRule->bossObject;
    if (!engine::verify(record))
        return;
    auto& boss = static_cast<BossUnitBase&>(*record->unit);
    placeAtNextGate(*record);
    record->enemyDetail->alive = true;
    record->enemyDetail->summonWave = gameRule->waveCount;
    boss.setUnit(record);
    gameRule->setVsEnemyObject(record);
    boss.beginAction();
    reportSummon(0, *record, boss.getSpeedWeight());
    playSound("boss_show.mp3");
}

bool LayerInGameVexloDefense::existAnyAliveNotNormalEnemy()
{
    // False when there are no units.
    return std::ranges::any_of(objects, [](const auto& entry) {
        return (entry.first == enObjectType::EliteEnemy || entry.first == enObjectType::Boss) &&
               isOnField(*entry.second);
    });
}

void LayerInGameVexloDefense::updateAllAliveEnemyStats()
{
    for (const auto& [kind, unit] : objects) {
        if ((kind == enObjectType::PathEnemy || kind == enObjectType::EliteEnemy) && isOnField(*unit)) {
            int& score = detailOf(*unit).scoreValue;
            // The fraction is dropped each time, so 100 goes to 90 and then 81, 15 goes to 13, and
            // 1 goes to 0. Bosses keep their full score.
            score = static_cast<int>(static_cast<float>(score) * kScoreKeptPerPhase);
        }
    }
}
