#include "game/battle/board/DoubleShots.h"

#include "game/battle/board/BoardUtil.h"
#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/data/UiUtil.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/scene/Sprite.h"

namespace {

constexpr float kDoubleShotTimeFactor = 0.3f;
constexpr float kDoubleShotSpeed = 1200;
constexpr PlayerSubBulletType kBulletOfKind[] = {PlayerSubBulletType::Type3, PlayerSubBulletType::Type0,
                                                 PlayerSubBulletType::Type4, PlayerSubBulletType::Type2};

} // namespace

DoubleShots::DoubleShots(PlayerUnitVexloDefense& owner, engine::Node* parent) : owner(owner)
{
    for (int kind = 0; kind < kCharacterTypeCount; ++kind)
        bulletImages[kind] = engine::SpriteFrame::load(UiUtil::getPlayerSubBulletPngPath(kBulletOfKind[kind]));
    for (PlayerBullet& bullet : bullets) {
        bullet.image = parent->add<engine::Sprite>(bulletImages[0]);
        bullet.image->setZOrder(board::kBulletZ);
        bullet.image->setVisible(false);
    }
}

void DoubleShots::send(std::shared_ptr<VexloTower> tower, std::shared_ptr<InGameObjectInfo> target)
{
    PlayerBullet& bullet = bullets[cursor];
    if (bullet.flying) {
        board::warnOperator("double shot overflow!!!");
        return;
    }
    cursor = (cursor + 1) % kBulletCount;
    bullet.launchDelay = board::kNextFrame;
    bullet.tower = std::move(tower);
    bullet.target = std::move(target);
}

void DoubleShots::update(float dt)
{
    for (PlayerBullet& bullet : bullets) {
        if (runsOut(bullet.launchDelay, dt))
            launch(bullet);
        if (bullet.flying)
            fly(bullet, dt);
    }
}

void DoubleShots::launch(PlayerBullet& bullet)
{
    if (!bullet.target)
        return board::warnOperator("CRASH 2");
    if (!board::isAlive(*bullet.target))
        return;

    const engine::Vec2 from = bullet.tower->position;
    const engine::Vec2 to = bullet.target->unit->getPosition();
    bullet.flight.start(from, to, from.distance(to) / ShotFlight::kNominalDistance * kDoubleShotTimeFactor);
    bullet.flying = true;
    bullet.image->setFrame(bulletImages[toInt(bullet.tower->type)]);
    bullet.image->setPosition(from);
    bullet.image->setRotation(board::headingOf(bullet.flight.direction));
    bullet.image->setVisible(true);
    playSound("main_weapon_0.mp3");
}

void DoubleShots::fly(PlayerBullet& bullet, float dt)
{
    if (!bullet.flight.arrives(kDoubleShotSpeed, dt)) {
        bullet.image->setPosition(bullet.flight.position);
        return;
    }
    if (bullet.target)
        owner.procTowerDamage(bullet.tower, bullet.target, true);
    else
        board::warnOperator("CRASH 3");
    bullet.flying = false;
    bullet.image->setVisible(false);
}
