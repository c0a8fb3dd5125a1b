/*
 * Runs a boss from its summons to its death. setUnit resets the record and the walk, aims at the
 * path and thereby casts the skill once; beginAction then lets update move the boss. Each update
 * refreshes the life bar, advances the effect timers and walks, and every point reached goes
 * through setNextTargetVector, which turns the boss, counts laps and casts. die acts once per life
 * and starts timers that update finishes, hiding the body first and the whole boss later.
 */
#include "game/battle/bosses/BossUnitBase.h"

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/enemies/EnemyKit.h"
#include "game/battle/field/Countdown.h"
#include "game/battle/field/SmoothedTurn.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/battle/stage/CTilemapInfo.h"
#include "game/core/CEnv.h"
#include "game/data/DataEnemyList.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/managers/CharacterDetail.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/pvp/PhotonManager.h"
#include "game/record/InGameInfo.h"
#include "game/widgets/CSpriteAnimation.h"
#include "game/widgets/ScreenHelpers.h"
#include "game/widgets/ShaderHelper.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/LoadingBar.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>
#include <array>
#include <cfloat>

using namespace engine;

namespace {

// The table's speed counts in steps, and each step from the first has its own walking speed.
constexpr float kTableSpeedStep = 0.05f;
// The first weight belongs to step 15, a table speed of 0.75.
constexpr int kFirstSpeedStep = 15;
constexpr std::array kSpeedWeights{0.65f, 0.9f, 1.15f, 1.35f, 1.6f, 1.8f, 2.1f, 2.5f, 3.0f, 3.6f};
constexpr float kMaxSpeedWeight = kSpeedWeights.back();

constexpr double kBaseAggroChance = 0.11;
constexpr int kEffectFps = 10;
constexpr int kAppearFxZ = 2;
constexpr int kDieFxZ = 30;
constexpr float kBodyHideDelay = 0.1f;
constexpr float kDisappearDelay = 1.5f;
constexpr float kPulseTime = 0.5f;
// The room hears of a boss's life only when it crosses a multiple of this.
constexpr int kReportedHpPercentStep = 10;

CharacterDetail& sheet()
{
    return *UserInfoManager::getCharacterManager()->getCharacterDetail();
}

} // namespace

// The record is moved into CUnitBase, so the key has to be read from objectInfo.
BossUnitBase::BossUnitBase(std::shared_ptr<InGameObjectInfo> record, CsbPlayer* csb, EnemyKit* kit)
    : CUnitBase(std::move(record), csb),
      enemyData(ResourceManager::getInstance()->m_enemyList->getData(objectInfo->key)),
      bossAura(kit->nodeBottom->findChild("boss_aura"))
{
    enemyKit = kit;
    // An empty node stands in for a missing aura, since later code uses bossAura without a null
    // check.
    if (!verify(bossAura))
        bossAura = kit->nodeBottom->add<Node>();
}

BossUnitBase::~BossUnitBase()
{
    if (bodyShader)
        ShaderHelper::getInstance()->resetShader(bodyShader);
}

// Needs setTilemapNode first, because the death effect is created on tilemapNode.
void BossUnitBase::initResource()
{
    loadWidgets();
    setVisible(false);
    bodyForShader = csb->findChild("body");
    figureNode = csb->findChild("figure");
    boosterNode = csb->findChild("booster");
    verify(boosterNode);

    if (enemyData->reinforced)
        bodyShader = csb->findChild("body_shader");
    if (bodyShader)
        ShaderHelper::getInstance()->setShader(bodyShader, MyShaderType::Red);
    dieFx = CSpriteAnimation::create(tilemapNode, SpriteAniType::Explosion02, kEffectFps, kDieFxZ, true);
}

void BossUnitBase::loadWidgets()
{
    appearFx = CSpriteAnimation::create(enemyKit->nodeTop, SpriteAniType::Impact2, kEffectFps, kAppearFxZ, true);
}

// The board must not be null. One of another type leaves playerUnit empty, and kill rewards are
// then skipped.
void BossUnitBase::setPlayerUnit(const std::shared_ptr<PlayerBase>& board)
{
    playerUnit = std::dynamic_pointer_cast<PlayerUnitVexloDefense>(board);
    setPlayerRadius(board->getRadius());
}

void BossUnitBase::setSkillCastTiming(int points)
{
    // At least 1, as setNextTargetVector divides by it.
    skillCastTiming = std::max(points, 1);
}

EnemyDetail& BossUnitBase::detail() const
{
    return *objectInfo->enemyDetail;
}

// --- Summoning

void BossUnitBase::setUnit(std::shared_ptr<InGameObjectInfo> record)
{
    CUnitBase::setUnit(std::move(record));
    // Every new record gets the data found at construction, so a boss keeps its kind from one
    // summon to the next.
    detail().enemyData = enemyData;
    // The type comes before resetHpBar, which picks the gauge colour by it.
    detail().hpType = hpTypeOfThisGame();
    resetHpBar();

    setPosition(objectInfo->points.front());
    setRadius(enemyData->collisionRadius);
    enableCollisionCheck(true);
    resetDamagedFxVariables();
    // Cleared before the first cast below, because that cast may make the boss invincible.
    stunRemaining = invincibleRemaining = 0;
    aggroChance = sheet().skill10Value + kBaseAggroChance;
    // A summon may come while the last death is still playing.
    bodyHideRemaining = disappearRemaining = 0;

    const auto& path = CEnv::getInstance()->tilemapInfo->tmxInfo()->towerDefense;
    pathPoints = path ? path->points : std::vector<Vec2>{};
    targetIndex = 0;
    // Aiming at the path raises this to 0, which is a multiple of any cast timing and so brings
    // the cast on arrival.
    passedPoints = -1;
    lapCount = 0;
    speedWeight = baseSpeedWeight = startingSpeedWeight();
    setNextTargetVector();
    // The first cast may have capped the speed, and the later ones build on that.
    baseSpeedWeight = speedWeight;

    startAuras();
    appearEnemy();
}

EnemyHpType BossUnitBase::hpTypeOfThisGame() const
{
    // Two event rules force one kind of life on every boss; otherwise the boss's own data decides.
    switch (inGameInfo->eventRule) {
    case GameRule::EventShieldOnly: return EnemyHpType::Shield;
    case GameRule::EventHpOnly: return EnemyHpType::Hp;
    default: return enemyData->hpKind;
    }
}

float BossUnitBase::startingSpeedWeight() const
{
    // A table speed of 1.0 is step 20, thus index 5 and weight 1.8. The clamp gives speeds outside
    // the table the first or last weight.
    const int step = static_cast<int>(enemyData->speedWeight / kTableSpeedStep + FLT_EPSILON) - kFirstSpeedStep;
    float weight = kSpeedWeights[std::clamp<int>(step, 0, kSpeedWeights.size() - 1)];
    const auto fast = inGameInfo->extraModeEnabled.find(ExtraGameMode::FastEnemies);
    if (fast != inGameInfo->extraModeEnabled.end() && fast->second)
        weight *= 1 + inGameInfo->extraModeEffect[ExtraGameMode::FastEnemies];
    if (const float reduction = sheet().skill21Value; reduction > 0)
        weight *= 1 - reduction;
    // The cap comes before the difficulty factor, so a starting weight can exceed 3.6 when the
    // offset is positive.
    return std::min(weight, kMaxSpeedWeight) * (1 + inGameInfo->difficultyOffset);
}

void BossUnitBase::startAuras()
{
    bossAura->setVisible(true);
    // Stopping the old actions keeps a repeated summons from stacking a second rotation on the
    // first.
    bossAura->stopAllActions();
    bossAura->runAction(act::forever(act::rotateBy(1, 360)));
    if (!bodyShader)
        return;
    bodyShader->setOpacity(0);
    bodyShader->stopAllActions();
    bodyShader->runAction(act::forever(act::sequence({act::fadeIn(kPulseTime), act::fadeOut(kPulseTime)})));
}

void BossUnitBase::appearEnemy()
{
    // Places the boss on the first point again, so a caller that wants it elsewhere must move it
    // afterwards.
    setPosition(objectInfo->points.front());
    setVisible(true);
    // The last death may have hidden this node through bodyHideRemaining.
    enemyKit->nodePlayer->setVisible(true);
    appearFxRemaining = appearFx->getPlayTime();
    appearFx->playOnce();
    setNoSpFxVisible(false);
    setInitialUi();
}

void BossUnitBase::beginAction()
{
    csb->play("skill_0", false);
    actionReady = true;
}

void BossUnitBase::resetUnit()
{
    actionReady = false;
    enableCollisionCheck(false);
    enemyKit->play("idle", false);
}

// --- Each frame

bool BossUnitBase::update(float dt)
{
    // Stands before the check for action, so that the bar also follows changes while the boss is
    // not acting.
    updateHpBar();
    if (!actionReady || !CUnitBase::update(dt))
        return false;

    updateEffects(dt);
    // While this runs the boss neither walks nor casts, and the false result makes subclasses skip
    // their own step too.
    if (disappearRemaining > 0) {
        if (runsOut(disappearRemaining, dt))
            disappearEnemy();
        return false;
    }
    if (!waypoint.isStopped())
        walk(dt);
    return true;
}

void BossUnitBase::updateEffects(float dt)
{
    if (runsOut(appearFxRemaining, dt))
        appearFx->stopAndHide();
    if (runsOut(bodyHideRemaining, dt))
        enemyKit->nodePlayer->setVisible(false);
    if (runsOut(dieFxRemaining, dt))
        dieFx->setVisible(false);
}

void BossUnitBase::walk(float dt)
{
    // A stun only zeroes the step; effects and the subclass's timers keep running.
    const float step = isStuned() ? 0 : speedWeight * _speedWeightOnWalk * dt;
    position += waypoint.getDirection() * step;
    // The boss is not snapped back to the point it passed: the next direction is taken from where
    // it stands now.
    if (waypoint.isPassedAt(position))
        setNextTargetVector();
    setPosition(position);
}

void BossUnitBase::setNextTargetVector()
{
    if (!verify(!pathPoints.empty()))
        return;
    // On a summons at point 0 this aim has no length, so point 1 is taken and targetIndex ends at
    // 2. The modulo closes the path into a loop.
    waypoint.aim(position, pathPoints[targetIndex]);
    targetIndex = (targetIndex + 1) % pathPoints.size();
    // Summoned right on the first point: the second gives the heading.
    if (waypoint.isStopped()) {
        waypoint.aim(position, pathPoints[targetIndex]);
        targetIndex = (targetIndex + 1) % pathPoints.size();
    }
    faceTargetVector();

    // Laps are counted before the cast. With a timing of 3, casts come at counts 0, 3 and 6.
    ++passedPoints;
    checkLapCount();
    if (passedPoints % skillCastTiming == 0)
        castSkill();
}

void BossUnitBase::faceTargetVector()
{
    const Vec2 direction = waypoint.getDirection();
    const float heading = SmoothedTurn::headingOf(direction);
    setRotation(heading);
    if (!figureNode)
        return;
    // The trail turns with the unit, but the figure stays upright. It is drawn looking left.
    figureNode->setRotation(-getRotation());
    // On a mostly vertical stretch the figure keeps the side it faced before.
    if (std::abs(direction.x) > std::abs(direction.y))
        figureNode->setScaleX(direction.x > 0 ? -1 : 1);
}

void BossUnitBase::checkLapCount()
{
    // On a path of 4 points the count reaches 4 when the boss is back at its start, which makes
    // lap 1. Points in between leave the quotient unchanged and cost nothing.
    const int laps = pathPoints.empty() ? 0 : passedPoints / static_cast<int>(pathPoints.size());
    if (laps == lapCount)
        return;
    lapCount = laps;
    gameRule->penalizeForEnemyLaps(objectInfo);
}

void BossUnitBase::willPauseGame()
{
    if (bodyShader)
        bodyShader->pause();
    dieFx->pause();
}

void BossUnitBase::willResumeGame()
{
    if (bodyShader)
        bodyShader->resume();
    dieFx->resume();
}

// --- What the skills share

bool BossUnitBase::isSkillResisted()
{
    // A value of 0.2 stops about one cast in five, and 0 stops none.
    return CEnv::getRandomRealNumber(0, 1) < sheet().skill18Value;
}

void BossUnitBase::speedUp(float sharePerPoint)
{
    // Computed from the base each time, so casts don't compound. With base 1.8 and share 0.06,
    // count 10 gives 2.88, and count 20 would give 3.96 but is held at 3.6.
    speedWeight = std::min(baseSpeedWeight * (1 + sharePerPoint * static_cast<float>(passedPoints)), kMaxSpeedWeight);
}

void BossUnitBase::playSkillFx()
{
    // Skills borrow the arrival effect; restarting its timer keeps an earlier run from hiding it
    // too soon.
    appearFx->playOnce();
    appearFxRemaining = appearFx->getPlayTime();
}

void BossUnitBase::setInvincible(float seconds)
{
    CUnitBase::setInvincible(seconds);
    showInvincibleShaderFx(seconds);
}

// --- Death

void BossUnitBase::die(bool /*forced*/, std::shared_ptr<VexloTower> /*killer*/)
{
    // Further calls after the first end here, so one death is reported and paid only once.
    if (!markDead())
        return;
    reportKill();
    explode();
    payKillRewards();
    leaveField();
}

bool BossUnitBase::markDead()
{
    if (!detail().alive)
        return false;
    // Both fields change before anything is reported, so leaveField sends the room a boss that is
    // no longer alive.
    detail().hp = 0;
    detail().alive = false;
    clearShaderFx();
    return true;
}

void BossUnitBase::reportKill()
{
    gameRule->bossIsKilled(objectInfo);
    gameRule->dropItemsByKill(objectInfo);
}

void BossUnitBase::explode()
{
    // The body stays for 0.1 seconds under the explosion, then updateEffects hides it.
    bodyHideRemaining = kBodyHideDelay;
    setHpBarVisible(false);
    setNoSpFxVisible(false);
    // The effect does not move with the boss's layers and must be put where it died.
    dieFx->setPosition(position);
    dieFx->playOnce();
    dieFxRemaining = dieFx->getPlayTime();
    playSound("boss_die.mp3");
}

void BossUnitBase::payKillRewards()
{
    // With the board gone there is nobody to pay, but the rest of the death still runs.
    const auto board = playerUnit.lock();
    if (!board)
        return;
    if (const int sp = sheet().bossKillSp; sp > 0)
        board->gainSp(sp);
    if (inGameInfo->eventRule == GameRule::EventSpeedRun)
        board->useNuclearShockWave();
}

void BossUnitBase::leaveField()
{
    // update counts this down and calls disappearEnemy, so the action must stay on until then.
    disappearRemaining = kDisappearDelay;
    bossAura->stopAllActions();
    reportStateToRoom(0);
}

void BossUnitBase::disappearEnemy()
{
    // Ends the updates until the next beginAction.
    actionReady = false;
    dieFx->setVisible(false);
    setVisible(false);
}

// --- The frame and its hit-point bar

void BossUnitBase::setPosition(Vec2 point)
{
    CUnitBase::setPosition(point);
    // These layers and the bar's parts are placed separately from the unit, so each move has to
    // carry them along.
    for (Node* layer : {enemyKit->nodeBottom, enemyKit->nodeTop, enemyKit->nodeFx})
        layer->setPosition(point);
    enemyKit->hpBackground->setPosition(point + enemyKit->hpBackgroundOffset);
    enemyKit->hpGauge->setPosition(point + enemyKit->hpGaugeOffset);
    enemyKit->hpText->setPosition(point + enemyKit->hpTextOffset);
}

void BossUnitBase::setVisible(bool visible)
{
    CUnitBase::setVisible(visible);
    setHpBarVisible(visible);
}

void BossUnitBase::setNoSpFxVisible(bool visible)
{
    if (enemyKit->noSpNode)
        enemyKit->noSpNode->setVisible(visible);
}

void BossUnitBase::setHpBarVisible(bool visible)
{
    enemyKit->hpBackground->setVisible(visible);
    enemyKit->hpGauge->setVisible(visible);
    enemyKit->hpText->setVisible(visible);
}

void BossUnitBase::resetHpBar()
{
    // Widening adds to the scale, so a new summons must drop both the pending amount and the old
    // scale.
    detail().hpBarWidening = 0;
    enemyKit->hpBackground->setScaleX(1);
    enemyKit->hpGauge->setScaleX(1);
    enemyKit->hpGauge->setPercent(100);
    enemyKit->hpGauge->setColor(UiUtil::getHpColor3B(detail().hpType));
    enemyKit->hpText->setText(formatText("%.0f", std::floor(detail().maxHp)));
}

void BossUnitBase::updateHpBar()
{
    EnemyDetail& life = detail();
    // Skills only leave a request in the record; taking it with exchange applies it once. It does
    // not depend on hpChanged.
    if (const float widening = std::exchange(life.hpBarWidening, 0.0f); widening > 0) {
        enemyKit->hpBackground->setScaleX(enemyKit->hpBackground->getScaleX() + widening);
        enemyKit->hpGauge->setScaleX(enemyKit->hpGauge->getScaleX() + widening);
    }
    if (!std::exchange(life.hpChanged, false))
        return;

    // A fall from 71 to 69 percent goes from step 7 to 6 and is sent; 69 to 61 stays in step 6 and
    // is not. The gauge still holds the old percentage here, so it must be set after the
    // comparison.
    const auto stepOf = [](float percent) { return static_cast<int>(percent) / kReportedHpPercentStep; };
    if (stepOf(life.hpPercent()) != stepOf(enemyKit->hpGauge->getPercent()))
        reportStateToRoom(life.hpPercent());
    enemyKit->hpGauge->setPercent(life.hpPercent());
    enemyKit->hpText->setText(formatText("%.0f", std::floor(life.hp)));
}

void BossUnitBase::reportStateToRoom(float hpPercent) const
{
    // Without a photonManager nothing is sent.
    if (photonManager)
        photonManager->sendEvent(PlayerEventType::EnemyState, 0, static_cast<float>(enemyData->kind), hpPercent,
                                 detail().alive ? 1.0f : 0.0f);
}
