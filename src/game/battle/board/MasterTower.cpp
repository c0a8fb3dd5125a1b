#include "game/battle/board/MasterTower.h"

#include "framework/util/UsefulFunction.h"
#include "game/battle/board/BoardUtil.h"
#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/field/CsbPlayer.h"
#include "game/core/CGameStatus.h"
#include "game/data/UiUtil.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/timeline/Timeline.h"

#include <algorithm>

namespace {

constexpr float kTowerScale = 0.45f;

constexpr float kBulletScale = 0.8f;
constexpr engine::Vec2 kBulletTip{0.89f, 0.5f};
constexpr float kLaunchAngle = 45; // off the line to the target
constexpr float kStraightTime = 0.3f;
constexpr float kFramesToTopSpeed = 50;
constexpr float kTurnGain = 0.2f;
constexpr float kTurnDamping = 0.5f;
constexpr float kImpactMargin = 5;
constexpr int kMaxTargetPlacements = 10;

} // namespace

std::shared_ptr<MasterTower> MasterTower::createObject(std::shared_ptr<InGameObjectInfo> record, CsbPlayer* player,
                                                       engine::Node* bulletParent)
{
    return std::make_shared<MasterTower>(std::move(record), player, bulletParent);
}

MasterTower::MasterTower(std::shared_ptr<InGameObjectInfo> record, CsbPlayer* player, engine::Node* bulletParent)
    : CUnitBase(std::move(record), player),
      characterDetail(UserInfoManager::getCharacterManager()->getCharacterDetail()), bulletParentNode(bulletParent)
{
}

void MasterTower::setPlayerUnit(const std::shared_ptr<PlayerUnitVexloDefense>& board)
{
    playerUnit = board.get();
    setPlayerRadius(board->getRadius());
}

void MasterTower::init()
{
    // The tower's scene hangs in the board's, which already stands at the centre, so it stays at its origin.
    csbRootNode->setScale(kTowerScale);
    centre = objectInfo->points.front();

    const engine::Size box = collisionRectNode->getBoundingBox().size;
    engine::verify(std::abs(box.width - box.height) < 0.001f);
    setRadius(box.width * 0.5f * kTowerScale);
    enableCollisionCheck(false);

    bodyForShader = requireChild(csbRootNode, "gate_01");
    csb->getActionTimeline()->setOnAnimationEnd("repair", [this] {
        gateState = GateState::Open;
        closeGate();
    });
    loadResources();
    loadBullets();
}

void MasterTower::loadResources()
{
    requireChild(csbRootNode, "node_hp")->removeFromParent();
    auraIcon = requireChild<engine::Sprite>(csbRootNode, "aura_icon");
}

MasterTower::MissileSpeed MasterTower::MissileSpeed::of(float distance, float time)
{
    // 3D / T rather than D / (T / 3): the third of a time such as 0.9 rounds, and the top came out a hair too high.
    MissileSpeed speed{.start = distance / (2 * time), .top = 3 * distance / time};
    speed.step = (speed.top - speed.start) / kFramesToTopSpeed;
    return speed;
}

float MasterTower::MissileSpeed::next(float speed) const
{
    return speed < top ? std::min(speed + step, top) : speed;
}

void MasterTower::loadBullets()
{
    for (int slot = 0; slot < kMasterWeaponCount; ++slot) {
        Weapon& weapon = weapons[slot];
        weapon.type = characterDetail->masterWeaponTypes[slot];
        weapon.info = &characterDetail->masterWeapons[weapon.type];
        weapon.speed = MissileSpeed::of(weapon.info->bulletAngle, weapon.info->bulletTime);
        if (std::ssize(subTargets) < weapon.info->bulletCount)
            subTargets.resize(weapon.info->bulletCount);

        engine::verify(weapon.info->type != MasterWeaponType::None);
        const std::string picture =
            UiUtil::getPlayerMainBulletPngPath(static_cast<PlayerMainBulletType>(weapon.info->type));
        for (MasterBullet& bullet : weapon.bullets) {
            bullet.node = bulletParentNode->add<engine::Sprite>(picture);
            bullet.node->setZOrder(board::kBulletZ);
            bullet.node->setScale(kBulletScale);
            bullet.node->setAnchor(kBulletTip);
            bullet.node->setVisible(false);
        }
    }
}

void MasterTower::openGate()
{
    weaponsArmed = true;
    if (gateState != GateState::Closed)
        return;
    csb->play("open_gate", false);
    gateState = GateState::Open;
    enableCollisionCheck(false);
    hiddenOnMinimap = false;
    playSound("gate_open.mp3");
}

void MasterTower::closeGate()
{
    hiddenOnMinimap = false;
    if (gateState != GateState::Open)
        return;
    csb->play("close_gate", false);
    gateState = GateState::Closed;
}

void MasterTower::die(bool /*forced*/, std::shared_ptr<VexloTower> /*killer*/)
{
    gateState = GateState::Destroyed;
    csb->play("destroy_loop", true);
    playSound("explosion_0.mp3");
}

void MasterTower::setWeaponEnabled(int slot, bool on)
{
    if (engine::verify(slot >= 0 && slot < kMasterWeaponCount))
        weapons[slot].fireTimer = on ? weapons[slot].info->attackInterval : 0;
}

void MasterTower::reloadAuraIcon()
{
    const MasterAuraType aura = UserInfoManager::getCharacterManager()->getMasterAuraType();
    auraIcon->setVisible(aura != MasterAuraType::None);
    if (aura != MasterAuraType::None)
        auraIcon->setPicture(formatText("in_game/image/common2/btn_center_aura_%d.png", aura));
}

void MasterTower::willPauseGame()
{
    csb->pause();
}

void MasterTower::willResumeGame()
{
    csb->resume();
}

void MasterTower::setOnShowingMap(bool showing)
{
    csbRootNode->setVisible(showing);
    CUnitBase::setOnShowingMap(showing);
}

bool MasterTower::update(float dt)
{
    CUnitBase::update(dt);
    updateBullets(dt);
    return true;
}

void MasterTower::updateBullets(float dt)
{
    if (!weaponsArmed || gateState != GateState::Open)
        return;
    for (Weapon& weapon : weapons) {
        if (runsOut(weapon.fireTimer, dt)) {
            fireVolley(weapon, &weapon == &weapons.front() ? -kLaunchAngle : kLaunchAngle);
            continue;
        }
        for (MasterBullet& bullet : weapon.bullets) {
            if (bullet.active)
                updateBullet(weapon, bullet, dt);
        }
    }
}

int MasterTower::findSubTargets(int count)
{
    return board::pickTargets(playerUnit->getAttackableEnemies(), std::span(subTargets).first(count),
                              kMaxTargetPlacements);
}

void MasterTower::fireVolley(Weapon& weapon, float launchAngle)
{
    weapon.fireTimer = weapon.info->attackInterval;
    const int count = findSubTargets(weapon.info->bulletCount);
    for (int i = 0; i < count; ++i) {
        launch(weapon.bullets[weapon.bulletCursor], subTargets[i], launchAngle, weapon.speed.start);
        weapon.bulletCursor = (weapon.bulletCursor + 1) % kBulletsPerWeapon;
    }
}

void MasterTower::launch(MasterBullet& bullet, const std::shared_ptr<InGameObjectInfo>& enemy, float launchAngle,
                         float speed)
{
    bullet.active = true;
    bullet.target = enemy;
    bullet.targetId = enemy->unit->getId();
    bullet.targetLost = false;
    bullet.targetRadius = enemy->unit->getRadius();
    bullet.destination = enemy->unit->getPosition();
    bullet.direction = __UsefulFunction::rotateVector(board::directionBetween(centre, bullet.destination), launchAngle);
    bullet.position = centre + bullet.direction * radius;
    bullet.straightTime = kStraightTime;
    bullet.turn = 0;
    bullet.speed = speed;

    bullet.node->setPosition(bullet.position);
    bullet.node->setRotation(board::headingOf(bullet.direction));
    bullet.node->setVisible(true);
    playSound("sub_weapon_0.mp3");
}

void MasterTower::updateBullet(const Weapon& weapon, MasterBullet& bullet, float dt)
{
    if (!bullet.targetLost)
        bullet.targetLost = !board::isAlive(*bullet.target) || bullet.target->unit->getId() != bullet.targetId;
    if (bullet.destination.distance(bullet.position) <= bullet.targetRadius + kImpactMargin)
        return explode(weapon, bullet);

    const float step = bullet.speed * dt * gameStatus().zoom;
    if (bullet.straightTime > 0) {
        bullet.straightTime -= dt;
        bullet.position += bullet.direction * step;
    } else {
        homeIn(bullet, step);
    }
    bullet.node->setPosition(bullet.position);
    bullet.speed = weapon.speed.next(bullet.speed);
}

void MasterTower::homeIn(MasterBullet& bullet, float step)
{
    if (!bullet.targetLost)
        bullet.destination = bullet.target->unit->getPosition();
    bullet.direction = board::directionBetween(bullet.position, bullet.destination);
    // Never past the destination: a step longer than the target is wide would jump to and fro over it for ever.
    bullet.position += bullet.direction * std::min(step, bullet.position.distance(bullet.destination));

    const float rotation = bullet.node->getRotation();
    const float angleDelta = std::remainder(board::headingOf(bullet.direction) - rotation, 360.0f);
    bullet.turn = (angleDelta * kTurnGain + bullet.turn) * kTurnDamping;
    bullet.node->setRotation(rotation + bullet.turn);
}

void MasterTower::explode(const Weapon& weapon, MasterBullet& bullet)
{
    if (!bullet.targetLost)
        playerUnit->procMasterTowerDamage(weapon.type, bullet.target, true);

    if (const float splashRadius = weapon.info->specialValue; splashRadius != 0) {
        for (const auto& enemy : playerUnit->getAttackableEnemies()) {
            if (enemy != bullet.target && board::isAlive(*enemy) &&
                enemy->unit->getPosition().distance(bullet.destination) <= splashRadius)
                playerUnit->procMasterTowerDamage(weapon.type, enemy, false);
        }
    }
    bullet.active = false;
    bullet.node->setVisible(false);
}
