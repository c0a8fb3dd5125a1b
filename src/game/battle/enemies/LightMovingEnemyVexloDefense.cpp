/*
 * Takes an enemy through idle, walking and death, working on the record that detail() reaches.
 * setUnit binds the record and hides the unit, setRealUnit dresses it and puts it on the path, and
 * update then refreshes the bar and walks. Whenever walk passes a path point, setNextTargetVector
 * picks the next one and lets checkLapCount see whether a lap is complete, which may hurt or kill
 * the enemy. Unless the enemy revives, die ends in resetUnit, and update does nothing until the
 * next setRealUnit.
 */
#include "game/battle/enemies/LightMovingEnemyVexloDefense.h"

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/battle/rules/LayerInGameInterface.h"
#include "game/battle/stage/CTilemapInfo.h"
#include "game/core/CEnv.h"
#include "game/data/DataDungeon.h"
#include "game/data/DataEnemy.h"
#include "game/data/UiUtil.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/TutorialManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/pvp/PhotonManager.h"
#include "game/record/InGameInfo.h"
#include "game/widgets/ScreenHelpers.h"
#include "game/widgets/ShaderHelper.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/LoadingBar.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>
#include <limits>

using engine::Vec2;
using engine::ui::ImageView;
using engine::ui::LoadingBar;
using engine::ui::Text;

namespace {

constexpr float kHpWidgetScale = 1.2f;
constexpr float kBodyScale = 0.7f;

// Small enemies are drawn, and hit, larger than their records say.
struct SizeClass {
    float largestRadius;
    float imageScale;
    float radiusFactor;
};

// The classes are sorted and their limits inclusive, so the first match is the tightest: a radius
// of 20 gets factor 1.8, a radius of 25 gets 1.3. Above 50 the radius is taken as recorded.
SizeClass sizeClassOf(float collisionRadius)
{
    constexpr SizeClass kClasses[] = {{20, 0.49f, 1.8f}, {30, 0.56f, 1.3f}, {40, 0.63f, 1.2f}, {50, 0.7f, 1.1f}};
    for (const SizeClass& sizeClass : kClasses) {
        if (collisionRadius <= sizeClass.largestRadius)
            return sizeClass;
    }
    return {collisionRadius, kBodyScale, 1};
}

// A record's speed weight picks one of these, in steps of 0.05 from 0.75.
constexpr float kSpeedGrades[] = {0.65f, 0.9f, 1.15f, 1.35f, 1.6f, 1.8f, 2.1f, 2.4f, 2.8f, 3.2f, 3.6f};
constexpr float kTopSpeed = 3.6f;

// A weight of 1.0 makes 20 steps, so grade 20 - 15 = 5 and a speed of 1.8. Weights below 0.75 or
// above 1.25 are clamped to the ends of the table.
float gradedSpeed(float recordWeight)
{
    constexpr float kStep = 0.05f;
    constexpr int kFirstGrade = 15;
    const int grade = static_cast<int>(recordWeight / kStep + std::numeric_limits<float>::epsilon());
    return kSpeedGrades[std::clamp<int>(grade - kFirstGrade, 0, std::ssize(kSpeedGrades) - 1)];
}

// The last waves of a chapter rush, whatever walks in them.
float latePhaseSpeed(int phasesLeft)
{
    // The last phase, with none left, gives 3.2 and three left give 2.4. Any other count gives 0,
    // which has no effect in the caller's max().
    constexpr float kByPhasesLeft[] = {3.2f, 3.0f, 2.8f, 2.4f};
    return phasesLeft >= 0 && phasesLeft < std::ssize(kByPhasesLeft) ? kByPhasesLeft[phasesLeft] : 0;
}

float signOf(float value)
{
    return static_cast<float>((value > 0) - (value < 0));
}

} // namespace

std::shared_ptr<LightMovingEnemyVexloDefense>
LightMovingEnemyVexloDefense::createObject(engine::Node* node, ImageView* hpBarBackground, LoadingBar* hpBar,
                                           Text* hpText, engine::Node* noSpImage)
{
    return std::make_shared<LightMovingEnemyVexloDefense>(node, hpBarBackground, hpBar, hpText, noSpImage);
}

LightMovingEnemyVexloDefense::LightMovingEnemyVexloDefense(engine::Node* node, ImageView* hpBarBackground,
                                                           LoadingBar* hpBar, Text* hpText, engine::Node* noSpImage)
    : CUnitBase(node), characterDetail(UserInfoManager::getCharacterManager()->getCharacterDetail()),
      unitImage(requireChild<ImageView>(node, "unit")), boosterImage(requireChild<ImageView>(node, "booster")),
      rotateNode(requireChild(node, "rotate")), hpBarBackground(hpBarBackground), hpBar(hpBar), hpText(hpText),
      noSpImage(noSpImage)
{
    // For the bar and its background this factor lasts only in height, since resetHpBar puts their
    // horizontal scale at 1 for each life.
    hpBarBackground->setScale(kHpWidgetScale);
    hpBar->setScale(kHpWidgetScale);
    if (hpText)
        hpText->setScale(kHpWidgetScale);
    unitImage->setUsesPictureSize(true);
    boosterImage->setUsesPictureSize(true);
    bodyForShader = unitImage;
}

// Valid only after setUnit has bound a record that carries an enemyDetail; nothing here checks for
// null.
EnemyDetail& LightMovingEnemyVexloDefense::detail() const
{
    return *objectInfo->enemyDetail;
}

void LightMovingEnemyVexloDefense::setUnit(std::shared_ptr<InGameObjectInfo> record)
{
    objectInfo = std::move(record);
    resetDamagedFxVariables();
    onShowingMap = true;
    resetUnit();
}

// The idle state, shared by binding and death. The record stays bound; clearing actionReady is
// what stops update.
void LightMovingEnemyVexloDefense::resetUnit()
{
    actionReady = false;
    unitNode->setVisible(false);
    setVisible(false);
    enableCollisionCheck(false);
    setNoSpFxVisible(false);
}

void LightMovingEnemyVexloDefense::initVariables()
{
    speedWeight = 1;
}

// Needs a bound record that summoning has already filled, because the looks, the bar and the speed
// are all read from it. actionReady is set last, when the path and the speed are in place.
void LightMovingEnemyVexloDefense::setRealUnit()
{
    const DataEnemy& enemy = *detail().enemyData;
    assignNewId();
    dressAs(enemy);
    resetHpBar();
    setNoSpFxVisible(false);
    setVisible(true);
    unitNode->setVisible(true);
    enableCollisionCheck(true);

    stunRemaining = 0;
    invincibleRemaining = 0;
    // Granted anew for each life, since die uses it up.
    if (enemy.skillKind == EnemySkillType::Revive)
        detail().revivalsLeft = 1;

    speedWeight = startingSpeedWeight(enemy);
    enterPath();
    actionReady = true;
}

void LightMovingEnemyVexloDefense::dressAs(const DataEnemy& enemy)
{
    // Nothing of its last life may show.
    clearShaderFx();
    resetDamagedFxVariables();

    const SizeClass sizeClass = sizeClassOf(enemy.collisionRadius);
    unitImage->setPicture(UiUtil::getEnemyPngPath(enemy.resIndex));
    unitImage->setScale(sizeClass.imageScale);
    boosterImage->setPicture(UiUtil::getEnemyBoosterPath(detail().hpType == EnemyHpType::Shield ? 1 : 0));
    // The glow follows the recorded radius and ignores the size class: a radius of 40 gives 80 /
    // 100 * 0.7 = 0.56.
    boosterImage->setScale(enemy.collisionRadius * 2 / 100 * kBodyScale);
    boosterImage->setVisible(true);

    // A recorded radius of 40 is in the third class and becomes 1.2 * 40 * 0.7 = 33.6. This has to
    // come before the two offsets, which are built on the new radius.
    setRadius(sizeClass.radiusFactor * enemy.collisionRadius * kBodyScale);
    hpBarOffset = {0, radius + 5};
    hpTextOffset = {0, radius + 6};
}

// updateHpBar adds widenings to the current scale, so a pooled unit must drop both the pending
// amount and the scale left by its last life.
void LightMovingEnemyVexloDefense::resetHpBar()
{
    detail().hpBarWidening = 0;
    hpBarBackground->setScaleX(1);
    hpBar->setScaleX(1);
    hpBar->setPercent(100);
    hpBar->setColor(UiUtil::getHpColor3B(detail().hpType));
    if (hpText)
        hpText->setText(std::to_string(detail().wholeHp()));
}

// The order of the steps matters: the late-phase minimum comes first, then the factors, then the
// cap. Only the difficulty offset is applied after the cap and can exceed it. For example, a grade
// of 3.2 in the infinite wave makes 4.16, is cut to 3.6, and with an offset of 0.1 ends at 3.96.
float LightMovingEnemyVexloDefense::startingSpeedWeight(const DataEnemy& enemy) const
{
    constexpr float kInfiniteWaveSpeed = 1.3f;

    const DungeonState state = gameRule->getDungeonState();
    float speed = gradedSpeed(enemy.speedWeight);
    // Taking the maximum means that a late phase never slows an enemy whose own grade is already
    // faster.
    if (enemy.kind == EnemyType::Normal && state <= DungeonState::PATTERN_END &&
        !TutorialManager::getInstance()->IsTutorialInProcessing())
        speed = std::max(speed, latePhaseSpeed(gameRule->mainDungeon->_phaseCount - gameRule->phaseIndex));
    if (state == DungeonState::INFINITE_WAVE_BEGAN)
        speed *= kInfiniteWaveSpeed;
    if (gameRule->battleLog->extraModes.contains(ExtraGameMode::FastEnemies))
        speed *= 1 + inGameInfo->extraModeEffect[ExtraGameMode::FastEnemies];
    if (enemy.kind == EnemyType::Elite && characterDetail->skill22Value > 0)
        speed *= 1 - characterDetail->skill22Value;
    return std::min(speed, kTopSpeed) * (1 + inGameInfo->difficultyOffset);
}

// The path and the record's list of points must both hold at least one point: the path's size is
// used as a divisor, and the first recorded point is read unchecked.
void LightMovingEnemyVexloDefense::enterPath()
{
    pathPoints = CEnv::getInstance()->tilemapInfo->tmxInfo()->towerDefense->points;
    pathPointCount = static_cast<int>(pathPoints.size());
    targetIndex = 0;
    // setNextTargetVector below raises this to 0, so heading for the first point does not count as
    // a point passed.
    passedPoints = -1;
    setPosition(objectInfo->points.front());
    // Should the gate stand on the first point, the way on is towards the second.
    targetVector = (pathPoints[1 % pathPointCount] - position).normalized();
    setNextTargetVector();
}

// Aims at pathPoints[targetIndex] and then moves the index on, wrapping to 0 to close the path.
// The heading is taken from where the enemy really stands, so overshooting a corner does not add
// up over the laps.
void LightMovingEnemyVexloDefense::setNextTargetVector()
{
    constexpr float kNudge = 0.001f;

    targetPoint = pathPoints[targetIndex];
    // Standing exactly on the target would give a zero heading. The target is moved a hair further
    // along the old heading instead, which is why targetVector must already be set on the first
    // call.
    if (targetPoint == position)
        targetPoint += Vec2{signOf(targetVector.x), signOf(targetVector.y)} * kNudge;
    targetVector = (targetPoint - position).normalized();
    engine::verify(targetVector != Vec2{});
    faceTargetVector();

    targetIndex = (targetIndex + 1) % pathPointCount;
    ++passedPoints;
    // Comes last because a completed lap can end this life, and the target and the counters should
    // be settled by then.
    checkLapCount();
}

// The glow trails along the heading. The creature, whose picture looks left, stays upright and only turns round.
void LightMovingEnemyVexloDefense::faceTargetVector()
{
    const float heading = -engine::toDegrees(targetVector.angle());
    rotateNode->setRotation(heading);
    // Cancels the rotation of the parent node, which keeps the picture upright.
    unitImage->setRotation(-heading);
    // The sum decides the vertical headings too: straight up counts as right, straight down as
    // left.
    const bool looksRight = targetVector.x + targetVector.y > 0;
    // The height scale is never flipped, so it serves as the unsigned size and repeated turns do
    // not build on each other.
    unitImage->setScaleX(looksRight ? -unitImage->getScaleY() : unitImage->getScaleY());
}

bool LightMovingEnemyVexloDefense::update(float dt)
{
    if (!actionReady)
        return false;
    // Done before the base update, so the bar is also refreshed in frames where that one returns
    // false and the enemy does not walk.
    updateHpBar();
    if (!CUnitBase::update(dt))
        return false;
    if (targetVector != Vec2{})
        walk(dt);
    return true;
}

void LightMovingEnemyVexloDefense::updateHpBar()
{
    constexpr int kReportedPercentStep = 10;

    EnemyDetail& state = detail();
    if (state.hpBarWidening > 0) {
        hpBarBackground->setScaleX(hpBarBackground->getScaleX() + state.hpBarWidening);
        hpBar->setScaleX(hpBar->getScaleX() + state.hpBarWidening);
        state.hpBarWidening = 0;
    }
    // Reads and clears the flag in one step; without a change, neither the bar nor the other
    // players need anything.
    if (!std::exchange(state.hpChanged, false))
        return;

    const float percent = state.hpPercent();
    // The bar still holds the percentage drawn last, so this must run before setPercent. A drop
    // from 41 to 39 changes the tens from 4 to 3 and is reported; one from 49 to 41 is not.
    if (static_cast<int>(percent) / kReportedPercentStep !=
        static_cast<int>(hpBar->getPercent()) / kReportedPercentStep)
        reportStateToRoom(percent);
    hpBar->setPercent(percent);
    if (hpText)
        hpText->setText(std::to_string(state.wholeHp()));
}

// Does nothing without a photonManager. The alive flag is read from the record, so a death must be
// written there before it is reported.
void LightMovingEnemyVexloDefense::reportStateToRoom(float hpPercent) const
{
    if (photonManager)
        photonManager->sendEvent(PlayerEventType::EnemyState, static_cast<float>(resPoolKey),
                                 static_cast<float>(toInt(detail().enemyData->kind)), hpPercent,
                                 detail().alive ? 1 : 0);
}

void LightMovingEnemyVexloDefense::walk(float dt)
{
    constexpr float kPassingRange = 40;
    constexpr float kFarAway = 1e8f;

    // A stunned enemy keeps its distance to the target, so the test below cannot take it for one
    // moving away.
    if (!isStuned())
        position += targetVector * (speedWeight * _speedWeightOnWalk * dt);

    // A point is passed when the enemy, close to it, begins to move away.
    const float distanceSquared = position.distanceSquared(targetPoint);
    // With squared distances of 9, 1 and then 4, the point is passed at 4. The range limit of 40
    // ignores an enemy that moves away while still far off.
    const bool passed = distanceSquared > lastDistanceSquared && distanceSquared < kPassingRange * kPassingRange;
    // The next distance belongs to a new target, so the old value would be meaningless. The huge
    // one keeps the first comparison from counting as moving away.
    lastDistanceSquared = passed ? kFarAway : distanceSquared;
    if (passed)
        setNextTargetVector();
    setPosition(position);
}

// On a path of 8 points a lap is complete at 8, 16 and so on. The first condition excludes the 0
// set on entering the path, which is also a multiple.
void LightMovingEnemyVexloDefense::checkLapCount()
{
    if (passedPoints < 1 || passedPoints % pathPointCount != 0)
        return;
    if (inGameInfo->gameMode == GameMode::LeagueInfinite)
        applyLapSkills();
    if (gameRule->getDungeonState() == DungeonState::INFINITE_WAVE_BEGAN)
        gameRule->penalizeForEnemyLaps(objectInfo);
}

void LightMovingEnemyVexloDefense::applyLapSkills()
{
    EnemyDetail& state = detail();
    const bool shielded = state.enemyData->hpKind == EnemyHpType::Shield;
    // The share is of the maximum, not of what is left: 0.1 of 500 costs 50 hit points on each
    // lap.
    if (const float share = shielded ? characterDetail->skill8Value : characterDetail->skill7Value; share > 0) {
        dealDamage(share * state.maxHp);
        // A death by lap has no killer, so no tower can be stunned for it.
        if (state.hp <= 0)
            return die(false, nullptr);
    }
    // Armor wears down by a fixed amount per lap and stops at 0; shielded enemies are left out.
    if (!shielded && characterDetail->skill9Value > 0)
        state.armor = std::max(0.0f, state.armor - static_cast<float>(characterDetail->skill9Value));
}

// Moves the unit and its widgets together, as the bar and the text are not children of the unit's
// node here. The no-SP image is skipped while hidden; setNoSpFxVisible places it when it is
// switched on.
void LightMovingEnemyVexloDefense::setPosition(Vec2 point)
{
    position = point;
    unitNode->setPosition(point);
    hpBarBackground->setPosition(point + hpBarOffset);
    hpBar->setPosition(point + hpBarOffset);
    if (hpText)
        hpText->setPosition(point + hpTextOffset);
    if (noSpImage && noSpImage->isVisible())
        noSpImage->setPosition(point);
}

void LightMovingEnemyVexloDefense::setPosition(float /*x*/, float /*y*/)
{
    engine::assertionFailed("a path enemy is moved by vector");
}

// The no-SP image is not covered, so resetUnit and setRealUnit hide it separately.
void LightMovingEnemyVexloDefense::setVisible(bool visible)
{
    CUnitBase::setVisible(visible);
    hpBarBackground->setVisible(visible);
    hpBar->setVisible(visible);
    if (hpText)
        hpText->setVisible(visible);
}

void LightMovingEnemyVexloDefense::setNoSpFxVisible(bool visible)
{
    if (!noSpImage)
        return;
    noSpImage->setVisible(visible);
    noSpImage->setPosition(position);
}

void LightMovingEnemyVexloDefense::setInvincible(float seconds)
{
    CUnitBase::setInvincible(seconds);
    showInvincibleShaderFx(seconds);
}

void LightMovingEnemyVexloDefense::dealDamage(float damage)
{
    CUnitBase::dealDamage(damage);
    const DataEnemy& enemy = *detail().enemyData;
    // The limit is tested before the step, so the last step may pass it: steps of 0.1 under a
    // limit of 0.25 end at 0.3. The gain follows the damage of this call and so only affects later
    // attacks.
    if (enemy.skillKind == EnemySkillType::GainEvasion && detail().evasion < enemy.skillValue2)
        detail().evasion += enemy.skillValue1;
}

void LightMovingEnemyVexloDefense::die(bool forced, std::shared_ptr<VexloTower> killer)
{
    EnemyDetail& state = detail();
    // Several hits may land in one frame; only the first death counts and pays.
    if (!state.alive)
        return;

    const DataEnemy& enemy = *state.enemyData;
    // The revival is used up even by a forced death, and the death after a revival is final.
    const bool hadRevival = std::exchange(state.revivalsLeft, 0) > 0;
    if (enemy.skillKind == EnemySkillType::Revive && hadRevival && !forced)
        return rise();
    if (const auto board = playerUnit.lock(); board && killer && enemy.skillKind == EnemySkillType::StunKiller)
        board->stunTower(killer, enemy.skillValue1);

    state.hp = 0;
    // Set before the calls below, since reportStateToRoom sends this flag.
    state.alive = false;
    clearShaderFx();
    gameRule->enemyIsKilled(objectInfo);
    gameRule->dropItemsByKill(objectInfo);
    gameRule->getLayerInGame()->showEnemyDieAction(objectInfo->unit);
    playSound("enemy_die.mp3");
    reportStateToRoom(0);
    // Hides the unit only after the rule and the layer have been handed it.
    resetUnit();
}

// It limps on as a shadow, out of reach for a while, with one hit point.
void LightMovingEnemyVexloDefense::rise()
{
    constexpr float kRisenSpeed = 0.4f;

    // die has not touched `alive` yet, so the enemy simply goes on walking. hpChanged makes
    // updateHpBar show the new value.
    detail().hp = 1;
    detail().hpChanged = true;
    setInvincible(detail().enemyData->skillValue1);
    wearShader(MyShaderType::Black);
    // Multiplied in, so slows suffered earlier still count: 1.8 becomes 0.72.
    speedWeight *= kRisenSpeed;
}
