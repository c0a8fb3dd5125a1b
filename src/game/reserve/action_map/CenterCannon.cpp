/*
 * Runs a cannon that fires rings of bullets from a fixed pool and can be destroyed during a
 * pattern phase. Gate, shield and vulnerability are separate states: the gate decides whether
 * volleys leave, while vulnerability switches the life flag, collision check and hit point display
 * together. beginPattern shuts the gate, drops the shield and exposes the cannon; endPattern
 * protects it again. die turns it into a wreck, and restoreCenter starts the repair, which
 * finishes when the timeline reports the end of "repair". Bullets in flight move on in update
 * whatever the gate does.
 */
#include "game/reserve/action_map/CenterCannon.h"

#include "framework/util/UsefulFunction.h"
#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/field/Countdown.h"
#include "game/battle/field/CsbPlayer.h"
#include "game/battle/field/PlayerUnit.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/data/InGameObjectInfo.h"
#include "game/data/UiUtil.h"
#include "game/managers/CSoundManager.h"
#include "game/widgets/CSpriteAnimation.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/LoadingBar.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>

using namespace engine;

namespace {

constexpr int kShieldFps = 20;
constexpr float kShieldSpriteScale = 1.2f;
constexpr float kSmallestShield = 0.01f;
constexpr int kReachFps = 12;
constexpr float kReachScale = 0.7f;

constexpr int kBulletZ = 21;
constexpr float kBulletRadius = 42;
constexpr float kMuzzleDistance = 30;
constexpr float kNearVolume = 0.8f;
constexpr float kFarVolume = 0.3f;

// How the wreck fires.
constexpr float kWreckPeriodFactor = 1.3f;
constexpr float kWreckSpeedFactor = 0.7f;
constexpr int kWreckDudPercent = 30;

} // namespace

CenterCannon::CenterCannon(Record record, CsbPlayer* csb, Node* bulletLayer)
    : ActionMapObject(std::move(record), csb), keptCsb(csb)
{
    place();
    setRadius(collisionRadius());
    // setVulnerable, dealDamage and die use the detail without a check, so a record that lacks one
    // gets a default here.
    if (!objectInfo->enemyDetail)
        objectInfo->enemyDetail = std::make_shared<EnemyDetail>();
    bodyForShader = csb->findChild("gate_01");
    csb->getActionTimeline()->setOnAnimationEnd("repair", [this] { onAniEnded("repair"); });
    loadResources();
    loadBullets(bulletLayer);
    // Comes after loadResources, because it hides hpNode, which is null until then.
    setVulnerable(false);
}

CenterCannon::~CenterCannon()
{
    // The registered callback holds a bare pointer to this unit, so an empty one replaces it
    // before the unit goes. The members, keptCsb among them, still exist while this body runs.
    csb->getActionTimeline()->setOnAnimationEnd("repair", [] {});
}

const CenterObjectInfo& CenterCannon::weapon() const
{
    return *objectInfo->centerObjectInfo;
}

void CenterCannon::loadResources()
{
    shieldNode = requireChild(csb, "node_shield");
    shieldAnimation = CSpriteAnimation::create(shieldNode, SpriteAniType::Shield0, kShieldFps);
    shieldAnimation->getSprite()->setScale(kShieldSpriteScale);
    reachAnimation = CSpriteAnimation::create(csbRootNode, SpriteAniType::Explosion07, kReachFps);
    reachAnimation->getNode()->setScale(kReachScale);
    hpNode = requireChild(csb, "node_hp");
    hpGauge = requireChild<ui::LoadingBar>(hpNode, "hp_gage");
    hpText = requireChild<ui::Text>(hpNode, "text_hp");
}

void CenterCannon::loadBullets(Node* bulletLayer)
{
    // Keeps a zero out of the remainder and division below. Without groups the cannon never fires,
    // as updateMainBullets checks for an empty pool.
    if (!verify(weapon().bulletPerFire > 0))
        return;
    verify(weapon().bulletCapacity % weapon().bulletPerFire == 0);
    // A capacity of 24 with 8 bullets per fire gives 3 groups of 8.
    bulletGroups.assign(weapon().bulletCapacity / weapon().bulletPerFire,
                        std::vector<MainBullet>(weapon().bulletPerFire));
    for (auto& group : bulletGroups) {
        for (MainBullet& bullet : group) {
            // Sprites hang on the given layer and not on the cannon, so bullet positions are in
            // that layer's coordinates.
            bullet.sprite = make<Sprite>(UiUtil::getBulletImagePath(weapon().bulletType));
            bullet.sprite->setVisible(false);
            bulletLayer->addChild(bullet.sprite, kBulletZ, "cannon_bullet");
        }
    }
}

void CenterCannon::setPlayerUnit(std::shared_ptr<PlayerUnit> unit)
{
    playerUnit = std::move(unit);
    // The unit must not be empty, as its radius is read here for the later hit tests.
    setPlayerRadius(playerUnit->getRadius());
}

void CenterCannon::setWallRange(float left, float right, float bottom, float top)
{
    // Edges become origin and size: left 10, right 110, bottom 20 and top 220 give {10, 20, 100,
    // 200}.
    wallRect = {left, bottom, right - left, top - bottom};
}

// --- Gate and shield

void CenterCannon::openGate()
{
    // Set before the guard, so the call arms the cannon even when the gate is already open or
    // destroyed.
    firing = true;
    if (gateState != GateState::Closed)
        return;
    csb->play("open_gate", false);
    gateState = GateState::Open;
    enableCollisionCheck(false);
    hiddenOnMinimap = false;
    hpNode->setVisible(false);
    // The first volley waits one full period after the gate opens.
    fireTime = weapon().firePeriod;
    playSound("gate_open.mp3");
}

void CenterCannon::closeGate()
{
    // A wreck is neither open nor closed, so this leaves it destroyed.
    if (gateState != GateState::Open)
        return;
    csb->play("close_gate", false);
    gateState = GateState::Closed;
    hiddenOnMinimap = false;
}

void CenterCannon::activateShield()
{
    // A wreck gets no shield, and one that is already up does not start growing again.
    if (isDestroyed() || shieldOn)
        return;
    shieldOn = true;
    shieldAnimation->playForever();
    shieldMotion = ShieldMotion::Growing;
    shieldNode->setVisible(true);
    shieldNode->setScale(kSmallestShield);
    hiddenOnMinimap = false;
}

void CenterCannon::deactivateShield()
{
    shieldOn = false;
    shieldAnimation->stopAndHide();
    shieldMotion = ShieldMotion::Shrinking;
    // Shrinking starts from full size even if the shield was still growing.
    shieldNode->setScale(1);
    hiddenOnMinimap = false;
}

void CenterCannon::updateShield(float dt)
{
    const float scale = shieldNode->getScale();
    if (shieldMotion == ShieldMotion::Growing) {
        // Scale changes by one unit per second: 0.95 with a dt of 0.1 stops at 1 and ends the
        // motion.
        shieldNode->setScale(std::min(scale + dt, 1.0f));
        if (scale + dt >= 1)
            shieldMotion = ShieldMotion::None;
    } else if (shieldMotion == ShieldMotion::Shrinking) {
        // The scale never shrinks below 0.01; the step that would pass it hides the node instead.
        if (scale - dt >= kSmallestShield) {
            shieldNode->setScale(scale - dt);
        } else {
            shieldNode->setVisible(false);
            shieldMotion = ShieldMotion::None;
        }
    }
}

// --- Phases

void CenterCannon::setVulnerable(bool vulnerable)
{
    // The flag is also the guard in die, so the cannon can be destroyed only while it is
    // vulnerable.
    objectInfo->enemyDetail->alive = vulnerable;
    enableCollisionCheck(vulnerable);
    hpNode->setVisible(vulnerable);
}

void CenterCannon::beginAction()
{
    actionReady = true;
    setVulnerable(false);
    // Does nothing for a wreck. Its shield comes from onAniEnded, after the repair that
    // restoreCenter starts.
    activateShield();
    restoreCenter();
}

void CenterCannon::beginPattern()
{
    closeGate();
    deactivateShield();
    firing = true;
    setVulnerable(true);
}

void CenterCannon::endPattern()
{
    setVulnerable(false);
    activateShield();
}

void CenterCannon::showReachAction()
{
    reachAnimation->playOnce();
    playSound("center_get.mp3");
}

void CenterCannon::restoreCenter()
{
    if (!isDestroyed())
        return;
    csb->play("repair", false);
    // Leaving Destroyed at once restores full firing strength during the repair, and lets
    // closeGate and activateShield pass their guards when it ends.
    gateState = GateState::Open;
}

void CenterCannon::onAniEnded(const std::string& name)
{
    if (name != "repair")
        return;
    activateShield();
    closeGate();
    hiddenOnMinimap = false;
}

void CenterCannon::dealDamage(float damage)
{
    EnemyDetail& life = *objectInfo->enemyDetail;
    // Damage of 50 on 30 hit points leaves 0, not -20. Reaching zero changes no state here; that
    // is left to die.
    life.hp = std::max(life.hp - damage, 0.0f);
    hpText->setText(std::to_string(static_cast<int>(life.hp)));
    if (life.maxHp > 0)
        hpGauge->setPercent(life.hpPercent());
}

void CenterCannon::die(bool /*forced*/, std::shared_ptr<VexloTower> /*killer*/)
{
    // Makes a second call harmless, since setVulnerable below clears the flag.
    if (!objectInfo->enemyDetail->alive)
        return;
    setVulnerable(false);
    gateState = GateState::Destroyed;
    csb->play("destroy_loop", true);
    playSound("explosion_0.mp3");
    if (gameRule && gameRule->currentPhaseLog)
        gameRule->currentPhaseLog->towerBreakObjective = true;
    showReachAction();
}

// --- Each frame

bool CenterCannon::update(float dt)
{
    // The base's result is dropped, and update returns true for a wreck as well.
    CUnitBase::update(dt);
    updateShield(dt);
    updateMainBullets(dt);
    return true;
}

void CenterCannon::updateMainBullets(float dt)
{
    // runsOut stands last, so the fire timer is not touched while the gate is closed or the cannon
    // is not armed.
    if (firing && gateState != GateState::Closed && !bulletGroups.empty() && runsOut(fireTime, dt))
        fireVolley();

    // A wreck's bullets keep 0.7 of the speed, so 200 becomes 140. This covers bullets fired
    // before the destruction too.
    const float speed = _speedWeightOnWalk * weapon().bulletSpeed * (isDestroyed() ? kWreckSpeedFactor : 1);
    for (auto& group : bulletGroups) {
        for (MainBullet& bullet : group) {
            if (bullet.active)
                fly(bullet, gameStatus().autoZoomCurrent * speed * dt);
        }
    }
}

void CenterCannon::fireVolley()
{
    // A period of 2 seconds becomes 2.6 for a wreck.
    fireTime = weapon().firePeriod * (isDestroyed() ? kWreckPeriodFactor : 1);
    // Groups take turns, with 3 of them as 0, 1, 2, 0. A group's bullets are taken back when its
    // turn returns, even in flight. The pool must not be empty here, or the remainder would divide
    // by zero.
    auto& group = bulletGroups[std::exchange(nextGroup, (nextGroup + 1) % bulletGroups.size())];

    for (size_t index = 0; index < group.size(); ++index) {
        MainBullet& bullet = group[index];
        // Spreads the group evenly over the circle: 8 bullets from a base angle of 10 leave at 10,
        // 55, 100 and so on to 325.
        const float angle = baseAngle + 360.0f / static_cast<float>(group.size()) * static_cast<float>(index);
        // For a wreck, a draw of 30 or less leaves the bullet inactive, which makes a gap in the
        // ring.
        bullet.active = !isDestroyed() || CEnv::getRandomNumber(1, 100) > kWreckDudPercent;
        bullet.direction = __UsefulFunction::rotateVector({1, 0}, angle);
        // Stays hidden until fly moves it, later in the same update.
        bullet.sprite->setVisible(false);
        bullet.sprite->setRotation(angle);
        bullet.sprite->setPosition(position + bullet.direction * kMuzzleDistance);
    }
    baseAngle += weapon().rotationPerFire;
    if (baseAngle >= 360)
        baseAngle = 0;
    CSoundManager::getInstance()->playEffect("boss_fire_large.mp3", false, onShowingMap ? kNearVolume : kFarVolume);
}

void CenterCannon::fly(MainBullet& bullet, float step)
{
    const Vec2 point = bullet.sprite->getPosition() + bullet.direction * step;
    bullet.sprite->setPosition(point);
    // The wall test comes first, so a bullet that has left the walls can no longer hurt the
    // player.
    bullet.active = wallRect.contains(point);
    // With a player radius of 20, a hit needs a distance below 62.
    if (bullet.active && playerUnit && point.distance(playerUnit->getPosition()) < playerRadius + kBulletRadius) {
        playerUnit->hurtByBullet(objectInfo);
        bullet.active = false;
    }
    bullet.sprite->setVisible(bullet.active);
}

void CenterCannon::willPauseGame()
{
    shieldAnimation->pause();
    reachAnimation->pause();
    csb->pause();
}

void CenterCannon::willResumeGame()
{
    shieldAnimation->resume();
    reachAnimation->resume();
    csb->resume();
}
