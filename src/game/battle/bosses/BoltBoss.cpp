/*
 * Fires lightning bolts from a boss at a tower or an enemy. The strike happens at once in fire;
 * what follows is only the picture, which updateBullet stretches between boss and target on each
 * frame until its animation is over or the target is gone. The bolts are made once in loadWeapon
 * and used in turn.
 */
#include "game/battle/bosses/BoltBoss.h"

#include "framework/util/UsefulFunction.h"
#include "game/battle/board/VexloTower.h"
#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/field/Countdown.h"
#include "game/battle/field/SmoothedTurn.h"
#include "game/data/InGameObjectInfo.h"
#include "game/data/UiUtil.h"
#include "game/widgets/CSpriteAnimation.h"
#include "game/widgets/ScreenHelpers.h"

#include <algorithm>
#include <limits>
#include <utility>

using namespace engine;

namespace {

constexpr int kBoltZ = 21;
constexpr int kBoltFps = 30;
// The picture hangs down from its top edge.
constexpr float kBoltRotationOffset = -90;
// A bolt leaves from the boss's hand: this far off the line to the target, at this share of its radius.
constexpr float kHandAngle = 45;
constexpr float kHandReach = 0.5f;

} // namespace

BoltBoss::BoltBoss(std::shared_ptr<InGameObjectInfo> record, CsbPlayer* csb, EnemyKit* kit,
                   PlayerSubBulletType lightning)
    : BossUnitBase(std::move(record), csb, kit), lightning(lightning)
{
}

void BoltBoss::initResource()
{
    BossUnitBase::initResource();
    loadWeapon();
}

void BoltBoss::loadWeapon()
{
    const SpriteAniType preset = UiUtil::getPlayerSubBulletLightningFxType(lightning);
    for (BossBullet& bolt : bullets) {
        bolt.node = make<Node>();
        bolt.node->setVisible(false);
        tilemapNode->addChild(bolt.node, kBoltZ, "boss_bolt");
        bolt.animation = CSpriteAnimation::create(bolt.node, preset, kBoltFps, 0, true);
        // With the anchor on the top edge, the picture turns and stretches about the boss's end of
        // the bolt.
        bolt.animation->getSprite()->setAnchor({0.5f, 1});
        // Measured before any stretching, because stretchFrom divides by it to get the scale.
        bolt.length = bolt.animation->getSprite()->getBoundingBox().size.height;
    }
}

bool BoltBoss::update(float dt)
{
    if (!BossUnitBase::update(dt))
        return false;
    updateBullet(dt);
    return true;
}

void BoltBoss::updateBullet(float dt)
{
    // Visibility is tested first, so a shot armed while the boss is hidden stays armed until it
    // shows. The exchange then makes sure that it is fired once.
    if (isVisible() && std::exchange(shotArmed, false))
        fire();

    for (BossBullet& bolt : bullets) {
        if (bolt.remaining <= 0)
            continue;
        // The target has to be checked before stretchFrom, which asks for its position.
        if (!bolt.target.isThere() || runsOut(bolt.remaining, dt))
            bolt.end();
        else
            bolt.stretchFrom(position, std::numeric_limits<float>::max());
    }
}

void BoltBoss::fire()
{
    BossBullet& bolt = bullets[nextBullet];
    nextBullet = (nextBullet + 1) % bullets.size();
    // Holding the board here keeps it alive until the strike at the end.
    const auto board = playerUnit.lock();
    const Target target = board ? pickTarget(*board) : Target{};
    if (!target.isThere())
        return;

    bolt.target = target;
    const Vec2 aim = SmoothedTurn::directionBetween(position, target.getPosition());
    // Stored relative to the boss, so the bolt's start moves along with it. A radius of 40 puts
    // the hand 40 * 0.5 = 20 units out.
    bolt.offset = __UsefulFunction::rotateVector(aim, kHandAngle) * getRadius() * kHandReach;
    bolt.stretchFrom(position, bolt.length);
    bolt.animation->playOnce();
    bolt.remaining = bolt.animation->getPlayTime();
    bolt.node->setVisible(true);
    strike(target, *board);
}

void BoltBoss::die(bool forced, std::shared_ptr<VexloTower> killer)
{
    BossUnitBase::die(forced, std::move(killer));
    // A dead boss is not updated, so nothing else would take its bolts off the field.
    for (BossBullet& bolt : bullets)
        bolt.end();
}

void BoltBoss::playBoltSound()
{
    playSound("sub_weapon_1.mp3");
}

bool BoltBoss::Target::isThere() const
{
    const auto record = enemy.lock();
    // A tower counts whatever its state, while an enemy must still have its record and its unit
    // and be alive.
    return tower || (record && record->unit && record->enemyDetail->alive);
}

Vec2 BoltBoss::Target::getPosition() const
{
    // Only valid after isThere has returned true, since the enemy is used here without a check.
    return tower ? tower->position : enemy.lock()->unit->getPosition();
}

void BoltBoss::BossBullet::stretchFrom(Vec2 bossPosition, float longest)
{
    const Vec2 origin = bossPosition + offset;
    const Vec2 tip = target.getPosition();
    node->setPosition(origin);
    node->setRotation(SmoothedTurn::headingOf(tip - origin) + kBoltRotationOffset);
    // A distance of 300 with a picture 200 long gives a scale of 1.5. The lower limit of 1 keeps
    // the scale above zero when both ends meet.
    animation->getSprite()->setScale(std::clamp(origin.distance(tip), 1.0f, longest) / length);
}

void BoltBoss::BossBullet::end()
{
    // Zero marks the bolt as free, so updateBullet passes over it. die also calls this for bolts
    // that are already free.
    remaining = 0;
    target = {};
    animation->stopAndHide();
    node->setVisible(false);
}
