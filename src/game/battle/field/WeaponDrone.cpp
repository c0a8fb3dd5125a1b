/*
 * Keeps two weapon pods at the player's position and fires homing shots from them. The constructor
 * binds the scene nodes and puts the shots' sprites on the map layer; showDrone then makes the
 * drone active, and addWeapon arms the pods one at a time. While the drone is active and the
 * player exists, update moves it, runs the pod timers, launches from armed pods and flies the
 * shots, whose hits go back to the player.
 */
#include "game/battle/field/WeaponDrone.h"

#include "framework/util/UsefulFunction.h"
#include "game/battle/field/CsbPlayer.h"
#include "game/battle/field/PlayerUnit.h"
#include "game/data/InGameObjectInfo.h"
#include "game/data/UiUtil.h"
#include "game/record/InGameInfo.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scene/Sprite.h"

#include <algorithm>

using namespace engine;

namespace {

constexpr float kFirePeriod = 0.4f;
constexpr MissileSpeed kMissileSpeed{.launchSpeed = 240, .maxSpeed = 900, .acceleration = 20};
constexpr int kMissileZ = 21;

} // namespace

WeaponDrone::WeaponDrone(Record record, CsbPlayer* csb, Node* mapLayer) : FieldObject(record, csb)
{
    // The nodes come first, since setUnit leads to loadMainWeapon, which hides the icons found
    // here.
    loadResource(mapLayer);
    setUnit(std::move(record));
}

void WeaponDrone::loadResource(Node* mapLayer)
{
    rootNode = requireChild(csb, "drone_root");
    for (int index = 0; Slot & slot : slots) {
        slot.muzzleNode = requireChild(rootNode, formatText("node_drone_%d", index++));
        slot.weaponIcon = requireChild(slot.muzzleNode, "drone_icon");
        for (HomingShot& shot : slot.shots) {
            shot.node = make<Sprite>(UiUtil::getPlayerSubBulletPngPath(PlayerSubBulletType::Type0));
            shot.node->setVisible(false);
            // The shots hang on the map layer rather than on the drone, so they keep their own
            // course while it moves and turns.
            mapLayer->addChild(shot.node, kMissileZ);
        }
    }
}

void WeaponDrone::setUnit(Record record)
{
    objectInfo = std::move(record);
    loadMainWeapon();
    resetUnit();
}

void WeaponDrone::loadMainWeapon()
{
    for (Slot& slot : slots) {
        slot.armed = false;
        slot.weaponIcon->setVisible(false);
    }
    // The pods take turns.
    slots[0].fireTimer = kFirePeriod;
    // Half a period of offset makes slot 1 come due at about 0.2 and 0.6 seconds, and slot 0 at
    // 0.4 and 0.8.
    slots[1].fireTimer = kFirePeriod / 2;
}

void WeaponDrone::resetUnit()
{
    actionReady = false;
    setVisible(false);
    enableCollisionCheck(false);
}

void WeaponDrone::showDrone()
{
    // A repeated call must not change the id or restart the animation of a drone already shown.
    if (isVisible())
        return;
    assignNewId();
    setVisible(true);
    enableCollisionCheck(false);
    csb->setTimeSpeed(inGameInfo->gameSpeed);
    csb->play("loop_rotate", true);
    actionReady = true;
}

void WeaponDrone::hideDrone()
{
    csb->stop();
    resetUnit();
}

void WeaponDrone::addWeapon()
{
    // The first unarmed pod is taken. A third call finds none and leaves both as they are.
    const auto slot = std::ranges::find(slots, false, &Slot::armed);
    if (!verify(slot != slots.end()))
        return;
    slot->armed = true;
    slot->weaponIcon->setVisible(true);
}

FieldObject::Record WeaponDrone::findTarget() const
{
    const auto player = playerUnit.lock();
    return player ? player->findSubTarget() : nullptr;
}

bool WeaponDrone::update(float dt)
{
    const auto player = playerUnit.lock();
    if (!actionReady || !player || !CUnitBase::update(dt))
        return false;
    setPosition(player->getPosition());
    updateSubBullet(dt, *player);
    return true;
}

void WeaponDrone::updateSubBullet(float dt, PlayerUnit& player)
{
    for (Slot& slot : slots) {
        slot.fireTimer -= dt;
        if (slot.fireTimer <= 0) {
            // The timer restarts for an unarmed pod too, so one that is armed later still falls
            // into the alternating rhythm.
            slot.fireTimer = kFirePeriod;
            if (slot.armed)
                launch(slot);
        }
        for (HomingShot& shot : slot.shots) {
            // fly is evaluated before targetLost, so a shot whose enemy is gone still flies on but
            // deals no damage.
            if (shot.active && shot.fly(dt, kMissileSpeed) && !shot.targetLost)
                player.procMainDamage(shot.target, shot.position);
        }
    }
}

void WeaponDrone::launch(Slot& slot)
{
    HomingShot& shot = slot.shots[slot.shotIndex];
    // The six shots form a ring: with a turn every 0.4 seconds, the same one comes up again after
    // about 2.4. The index moves on even when there is no target.
    slot.shotIndex = (slot.shotIndex + 1) % slot.shots.size();
    const Record target = findTarget();
    if (!target)
        return;

    // The pod's offset is local to the rotating root, so it is turned by the root's angle before
    // the drone's position is added.
    const Vec2 muzzle =
        position + __UsefulFunction::rotateVector(slot.muzzleNode->getPosition(), rootNode->getRotation());
    const Vec2 heading = SmoothedTurn::directionBetween(muzzle, target->unit->getPosition());
    shot.launch(target, muzzle + heading * getRadius(), heading, kMissileSpeed.launchSpeed);
    playSound("main_weapon_0.mp3");
}

void WeaponDrone::willPauseGame()
{
    csb->pause();
}

void WeaponDrone::willResumeGame()
{
    csb->resume();
}
