/*
 * Runs the player's unit on the stage: touch or joystick input sets a target, and update walks
 * towards it, turns the body, trails afterimages behind it, handles a contact found earlier and
 * lets the weapons act. The kit's fakeRoot holds the position that getPosition returns, so setUnit
 * has to come first, with a kit that already has its data. Invincibility and the shield are two
 * timers that work together through setInvincible and setShieldEffect, which the moving hole also
 * calls.
 */
#include "game/battle/field/PlayerUnit.h"

#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/field/Countdown.h"
#include "game/battle/field/PlayerKit.h"
#include "game/battle/field/WeaponDrone.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/battle/rules/LayerInGameInterface.h"
#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/data/DataEnemy.h"
#include "game/data/InGameObjectInfo.h"
#include "game/managers/CharacterDetail.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/widgets/CSpriteAnimation.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>

using namespace engine;

namespace {

constexpr float kHitInvincibleTime = 1.2f;
constexpr float kPortalShieldTime = 1;
// A joystick leads to a point this far ahead.
constexpr float kFarAhead = 10000;
constexpr int kChaserKey = 601;
constexpr int kOutOfHoleMessageCount = 4;
constexpr int kTargetingFxZ = 10;
constexpr int kAfterimageZ = 18;
constexpr std::array kAfterimageOpacities{128, 96, 64, 32};
// Four images at this spacing reach 12 entries back, so the trail needs at least that many.
constexpr size_t kFramesPerAfterimage = 3;

bool isEnemy(enObjectType type)
{
    return type == enObjectType::Boss || type == enObjectType::PathEnemy || type == enObjectType::EliteEnemy;
}

// True on the frame when the buff ends.
bool wearsOff(PlayerUnit::Buff& buff, float dt, float restingValue)
{
    if (!runsOut(buff.remaining, dt))
        return false;
    buff.value = restingValue;
    return true;
}

} // namespace

PlayerUnit::PlayerUnit() : characterDetail(UserInfoManager::getCharacterManager()->getCharacterDetail())
{
    verify(LayerInGameInterface::current());
}

// --- Set-up

void PlayerUnit::setUnit(Record record, PlayerKit* frame)
{
    // Set before resetUnit, which also turns the kit's rotation node back.
    playerKit = kit = frame;
    resetUnit();
    CUnitBase::setUnit(std::move(record), kit->playerCsb);
    bindCollisionShape();
    setChildVisible(kit->nodeNonRotation, "node_joystick", false);

    calculateDamageByChangedHP();
    calculateAttackSpeedByChangedHP();
    calculateCriticalHitByChangedHP();
    calculateEvasionByChangedHP();
    resetDamagedFxVariables();
    csb->play("idle", false);
    kit->play("idle", false);
    setVisible(true);

    bodyForShader = csb->findChild("body");
    createAfterimages();
    loadWeaponDisplay();
}

void PlayerUnit::bindCollisionShape()
{
    Node* shape = kit->nodePlayer->findChild("collision_rect");
    if (!verify(shape))
        return;
    shape->setVisible(false);
    const Size size = shape->getBoundingBox().size;
    // One radius serves for all directions, so the shape has to be square. A width of 80 at scale
    // 1.5 gives 60.
    verify(std::abs(size.width - size.height) < 0.001f);
    setRadius(size.width / 2 * kit->nodePlayer->getScale());
}

void PlayerUnit::createAfterimages()
{
    afterimages.clear();
    if (!bodyForShader)
        return;
    // The first image follows closest and is the strongest; the fainter ones lag further behind.
    for (const int opacity : kAfterimageOpacities) {
        Node* image = afterimages.emplace_back(bodyForShader->clone());
        image->setOpacity(opacity);
        image->setVisible(false);
        kit->mapNode->addChild(image, kAfterimageZ, "afterimage");
    }
}

void PlayerUnit::resetUnit()
{
    CUnitBase::resetUnit();
    targetPosition = targetVector = moveDirection = {};
    state = previousState = enPlayerState::Alive;
    invincible = touchReleased = movementLocked = false;
    stats.moveSpeed = 0;
    turn.reset();
    collidedObject.reset();
    if (kit)
        kit->nodeRotation->setRotation(0);
}

void PlayerUnit::setInitialState()
{
    setPosition(objectInfo->points.front());
    // Fills all slots, so that early afterimages appear at the start and not at places never
    // visited.
    trail.fill({position, kit->nodeRotation->getRotation()});
}

// --- Control

void PlayerUnit::setTargetPosition(Vec2 point, bool released)
{
    changeTargetVector((point - getPosition()).normalized());
    targetPosition = point;
    touchReleased = released;
}

void PlayerUnit::setTargetVector(Vec2 vector, bool released)
{
    changeTargetVector(vector);
    // A stick has a direction but no end, so the target is only a distant aim: (1, 0) at (200,
    // 100) gives (10200, 100). A zero vector makes the target the present position, which stops
    // the unit in walk.
    targetPosition = getPosition() + vector * kFarAhead;
    touchReleased = released;
}

void PlayerUnit::changeTargetVector(Vec2 vector)
{
    const bool walks = vector != Vec2{};
    // Plays only on a change between standing and walking; otherwise repeated input would restart
    // the animation over and over.
    if (csb && walks != (targetVector != Vec2{}))
        csb->play(walks ? "walk" : "idle", false);
    targetVector = vector;
}

float PlayerUnit::getSkillCooltimePercent(int skill) const
{
    if (skill < 0 || skill >= std::ssize(stats.skillCooltimes))
        return 0;
    const RuneSkillSlot& slot = characterDetail->runeSkills[skill];
    if (!slot.enabled || slot.cooltime <= 0)
        return 0;
    // The stored value is the time left: 4 of 10 left gives 60, and 100 means ready.
    return std::clamp((slot.cooltime - stats.skillCooltimes[skill]) / slot.cooltime * 100, 0.0f, 100.0f);
}

// --- Each frame

bool PlayerUnit::update(float dt)
{
    if (!CUnitBase::update(dt) || state == enPlayerState::Dead || state == enPlayerState::Gone)
        return false;
    // Timers run before the contact, so that a new hit's protection is not shortened in the same
    // frame.
    updateTimers(dt);
    if (collidedObject)
        handleCollision();

    previousState = state;
    walk(dt);
    kit->nodeRotation->setRotation(turn.step(kit->nodeRotation->getRotation()));
    updateTrail();
    playNextCsbAnimation(previousState, state);
    if (mainTarget && targetingFx)
        targetingFx->setPosition(mainTarget->unit->getPosition());

    updateMainBullet(dt);
    updateSubBullet(dt);
    updateParasiticBomb(dt);
    updateShockWave(dt);
    if (weaponDrone)
        weaponDrone->update(dt);
    return true;
}

void PlayerUnit::updateTimers(float dt)
{
    // setInvincible(false) lets go only when no shield is running; otherwise the shield's
    // remaining time takes over here.
    if (runsOut(invincibleTime, dt))
        setInvincible(false, 0);
    if (runsOut(shieldTime, dt))
        kit->shieldTimeline->play("hide");

    // Each buff returns to its own resting value, 1 or, for the critical one, 0. The end of the
    // attack speed buff also calls for a new calculation.
    wearsOff(stats.moveBuff, dt, 1);
    if (wearsOff(stats.attackSpeedBuff, dt, 1))
        calculateAttackSpeedByChangedHP();
    wearsOff(stats.criticalBuff, dt, 0);
    wearsOff(stats.damageBoost, dt, 1);
    runsOut(stats.afterimageTime, dt);
    for (float& cooltime : stats.skillCooltimes)
        runsOut(cooltime, dt);
}

void PlayerUnit::walk(float dt)
{
    Vec2 next = getPosition();
    // The exact comparison works because the last step below sets the target itself, not a point
    // near it.
    if (state == enPlayerState::Alive && next == targetPosition) {
        targetVector = {};
        stats.moveSpeed = 0;
        csb->play("idle", false);
    } else if (state == enPlayerState::Alive) {
        if (targetVector != Vec2{})
            moveDirection = targetVector;
        // The last step ends on the target; a full one would pass it, and the unit would never stop.
        const Vec2 step = moveDirection * stats.moveSpeed * dt * gameStatus().autoZoomCurrent;
        const bool arrives = targetVector != Vec2{} && step.length() >= next.distance(targetPosition);
        next = arrives ? targetPosition : next + step;
        setRotationFromVector();
    }
    // A locked unit stays in place but keeps its target, so it can walk on once unlocked.
    setPosition(movementLocked ? getPosition() : next);
}

void PlayerUnit::updateTrail()
{
    trail[trailIndex] = {position, kit->nodeRotation->getRotation() + kit->nodePlayer->getRotation()};
    trailIndex = (trailIndex + 1) % trail.size();

    for (size_t framesAgo = 0; Node * image : afterimages) {
        framesAgo += kFramesPerAfterimage;
        // trailIndex is already past the newest entry, so a count of 3 means two frames back. The
        // size is added first because the arithmetic is unsigned: in a trail of 20 with trailIndex
        // 1 this gives slot 18.
        const TrailEntry& entry = trail[(trailIndex + trail.size() - framesAgo) % trail.size()];
        image->setVisible(stats.afterimageTime > 0);
        image->setPosition(entry.position);
        image->setRotation(entry.rotation);
    }
}

void PlayerUnit::playNextCsbAnimation(enPlayerState previous, enPlayerState next)
{
    if (previous == next || !verify(next <= enPlayerState::Gone))
        return;
    if (next == enPlayerState::Alive) {
        // A walk that was only paused goes on from its frame instead of starting over.
        if (csb->getLastPlayedAniName() == "walk")
            csb->resume();
        else
            csb->play("walk", true);
    } else if (next == enPlayerState::None && previous != enPlayerState::Alive) {
        csb->play("idle", false);
    } else {
        csb->pause();
    }
}

void PlayerUnit::willPauseGame()
{
    if (!kit)
        return;
    kit->fakeRoot->pause();
    shockWave->pause();
    for (const auto& bomb : parasiticBombs) {
        if (!bomb)
            continue;
        bomb->csb->pause();
        bomb->fuseAnimation->pause();
        bomb->explosionAnimation->pause();
    }
}

void PlayerUnit::willResumeGame()
{
    if (!kit)
        return;
    kit->fakeRoot->resume();
    shockWave->resume();
    for (const auto& bomb : parasiticBombs) {
        if (!bomb)
            continue;
        bomb->csb->resume();
        bomb->fuseAnimation->resume();
        bomb->explosionAnimation->resume();
    }
}

// --- Display

void PlayerUnit::setPosition(Vec2 point)
{
    if (!kit)
        return;
    kit->fakeRoot->setPosition(point);
    // The ring lies on the map, not under fakeRoot, so it is moved along with its own offset.
    kit->selectionFx->setPosition(point + kit->selectionOffset);
    position = point;
}

Vec2 PlayerUnit::getPosition() const
{
    return kit ? kit->fakeRoot->getPosition() : Vec2{};
}

void PlayerUnit::setVisible(bool visible)
{
    CUnitBase::setVisible(visible);
    if (kit)
        kit->selectionFx->setVisible(visible);
}

void PlayerUnit::showScaleUpAction(float startScale, float duration)
{
    if (!kit)
        return;
    for (Node* node : {kit->fakeRoot, kit->selectionFx}) {
        // The present scale is read as the goal before the node shrinks; in the other order the
        // goal would be startScale and nothing would grow.
        node->runAction(act::scaleTo(duration, node->getScale()));
        node->setScale(startScale);
    }
}

void PlayerUnit::setEnemyTargetingFx(Node* marker)
{
    targetingFx = marker;
    targetingFx->setVisible(false);
    targetingFx->setZOrder(kTargetingFxZ);
}

void PlayerUnit::showExpBonusEffect(float value, bool percent)
{
    const PlayerKit::DeltaHpTextUi* text = kit ? kit->getNextDeltaHpTextUi() : nullptr;
    if (!text)
        return;
    // Fractions are cut off: 12.7 shows +12, while 0.25 as a percentage shows +25%.
    text->exp->setText(percent ? formatText("+%d%% EXP", static_cast<int>(value * 100))
                               : formatText("+%d EXP", static_cast<int>(value)));
    text->hurt->setVisible(false);
    text->heal->setVisible(false);
    text->exp->setVisible(true);
    text->timeline->play("show");
}

// --- Being hit

void PlayerUnit::handleCollision()
{
    // Taken out first, so that one contact is handled once; what is not an enemy is dropped.
    const Record object = std::exchange(collidedObject, nullptr);
    if (isEnemy(object->type))
        hurtByBullet(object);
}

void PlayerUnit::hurtByBullet(Record shooter)
{
    // With a chance of 0.2 about one hit in five is not counted. The protection below follows in
    // both cases.
    if (CEnv::getRandomRealNumber(0, 1) >= stats.evasionChance)
        countHit(*shooter);
    setInvincible(true, kHitInvincibleTime);
}

void PlayerUnit::countHit(const InGameObjectInfo& attacker) const
{
    GameRuleBase::PhaseLog* log = gameRule ? gameRule->currentPhaseLog : nullptr;
    if (!log)
        return;
    ++log->hitCount;
    // The enemy detail may be absent, in which case only the key is compared. A boss is tested
    // first and is not counted as a chaser too.
    const DataEnemy* enemy = attacker.enemyDetail ? attacker.enemyDetail->enemyData.get() : nullptr;
    if (enemy && enemy->kind == EnemyType::Boss)
        ++log->bossHitCount;
    else if (attacker.key == kChaserKey)
        ++log->chaserHitCount;
}

void PlayerUnit::setInvincible(bool on, float seconds)
{
    // Switching on does not shorten: 0.5 asked with 1.2 left keeps 1.2. Switching off with 0.8 of
    // shield left stays invincible for those 0.8.
    invincible = on || shieldTime > 0;
    invincibleTime = on ? std::max(invincibleTime, seconds) : std::max(shieldTime, 0.0f);
}

void PlayerUnit::setShieldEffect(float seconds)
{
    // A shield that is already up is only prolonged, without a second sound or show. The
    // invincible flag is not set here, so portalIn and the moving hole call setInvincible as well.
    if (shieldTime <= 0 && kit) {
        playSound("in_shield.mp3");
        kit->shieldTimeline->play("show");
    }
    shieldTime = std::max(shieldTime, seconds);
}

// --- What the objects of the map do to it

void PlayerUnit::detectedOutOfHole()
{
    if (LayerInGameInterface* screen = LayerInGameInterface::current())
        screen->showCommonMessage(uiText(formatText("OUT_OF_HOLE_ALARM_%d", nextOutOfHoleMessage)));
    // Runs through 0 to 3 in turn, even when there was no screen to show the message.
    nextOutOfHoleMessage = (nextOutOfHoleMessage + 1) % kOutOfHoleMessageCount;
}

void PlayerUnit::portalIn(Vec2 /*entry*/, Vec2 exit)
{
    setPosition(exit);
    setInvincible(true, kPortalShieldTime);
    setShieldEffect(kPortalShieldTime);
}

void PlayerUnit::connectWeaponDrone(std::shared_ptr<WeaponDrone> drone)
{
    // A drone is required, since it is shown at once; from here on update drives it as well.
    weaponDrone = std::move(drone);
    weaponDrone->showDrone();
}
