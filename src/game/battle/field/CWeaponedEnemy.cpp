/*
 * Runs a turret that shoots by the clock. The constructor builds the foothold, one bullet for each
 * entry of the timing list and the delay between animation and shot; beginAction() then opens
 * update(). In a frame the bullets move first, then startDelay runs down, and after it
 * periodTimer. When that ends, beginShot() picks the next bullet and starts "fire", and
 * fireCountdown leads to releaseShot(). Both steps share shotIndex, so a period must be longer
 * than fireDelay, or the next beginShot() restarts the countdown before the bullet has left.
 */
#include "game/battle/field/CWeaponedEnemy.h"

#include "game/battle/enemies/EnemyKit.h"
#include "game/battle/field/CBullet.h"
#include "game/battle/field/Countdown.h"
#include "game/core/CEnv.h"
#include "game/data/InGameObjectInfo.h"
#include "game/data/UiUtil.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/ui/LoadingBar.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>
#include <array>

using namespace engine;

namespace {

constexpr float kKitScale = 0.65f;
constexpr int kBulletZ = 21;
// By bullet kind: the frame of "fire" on which the shot leaves.
constexpr std::array<float, 5> kFireFrames{2, 9, 7, 33, 33};

} // namespace

CWeaponedEnemy::CWeaponedEnemy(Record record, CsbPlayer* csb, EnemyKit* kit, Node* bulletLayer)
    : FieldObject(std::move(record), csb), bulletLayer(bulletLayer), weaponNode(csb->findChild("bullet_pos"))
{
    enemyKit = kit;
    if (!verify(weaponNode))
        weaponNode = csbRootNode;
    // The kind indexes kFireFrames, so an unknown one ends the constructor before anything is
    // loaded. The bullet list then stays empty, and beginAction() leaves actionReady false.
    if (!isKnownBulletKind(objectInfo->resType)) {
        stopApplication(formatText("unknown bullet kind %d", objectInfo->resType));
        return;
    }
    loadWidgets();
    loadWeapon();
    initBulletFireDelay();

    kit->setScale(kKitScale);
    place();
    setRotation(objectInfo->points.size() > 1 ? rotationToSecondPoint() : objectInfo->rotation);
    setRadius(collisionRadius());
}

bool CWeaponedEnemy::isKnownBulletKind(int kind)
{
    return kind >= 0 && kind < std::ssize(kFireFrames);
}

void CWeaponedEnemy::loadWidgets()
{
    Node* ground = enemyKit->nodeBottom;
    ground->setPosition(recordPoint(0));
    ground->add<Sprite>(UiUtil::getEnemyFootHoldBgPath(objectInfo->resType));
    footholdSprite = ground->add<Sprite>(UiUtil::getEnemyFootHoldPath(objectInfo->resType));

    // The rest of the kit is for bosses.
    setChildVisible(ground, "boss_aura", false);
    enemyKit->nodeFx->setVisible(false);
    for (Node* widget : std::initializer_list<Node*>{enemyKit->hpBackground, enemyKit->hpGauge, enemyKit->hpText})
        widget->setVisible(false);
}

void CWeaponedEnemy::loadWeapon()
{
    // timings() gives at least one entry, so front() is valid and there is at least one bullet.
    periods = timings();
    periodTimer = periods.front();
    startDelay = static_cast<float>(objectInfo->weaponValue);
    while (bullets.size() < periods.size()) {
        CsbPlayer* picture = CsbPlayer::create(UiUtil::getInGameBulletCsbPath(objectInfo));
        bulletLayer->addChild(picture, kBulletZ);
        bullets.push_back(CBullet::createObject(objectInfo, picture, this));
    }
}

void CWeaponedEnemy::initBulletFireDelay()
{
    // A shot of kind 1 leaves on frame 9; at 60 frames a second that is 9 / 60 = 0.15 seconds.
    fireDelay = kFireFrames[objectInfo->resType] / static_cast<float>(CEnv::getInstance()->getFps());
}

void CWeaponedEnemy::initVariables()
{
    setRotation(0);
    lastDirection = aimPoint = {};
    turn.reset();
}

void CWeaponedEnemy::beginAction()
{
    csb->play("idle", false);
    actionReady = !bullets.empty();
}

bool CWeaponedEnemy::update(float dt)
{
    if (!actionReady || !CUnitBase::update(dt))
        return false;
    for (const auto& bullet : bullets)
        bullet->update(dt);
    if (fireCountdown > 0)
        rotateAccordingToEnemy();
    // periodTimer stands still until startDelay is used up, so the two add: with a start delay of
    // 2 and a first period of 1.5, the first animation begins after about 3.5 seconds.
    if (startDelay > 0) {
        startDelay -= dt;
        return true;
    }

    periodTimer -= dt;
    if (periodTimer <= 0)
        beginShot();
    if (runsOut(fireCountdown, dt))
        releaseShot();
    return true;
}

void CWeaponedEnemy::beginShot()
{
    // The index moves before its use: three bullets go in the order 1, 2, 0.
    shotIndex = (shotIndex + 1) % bullets.size();
    periodTimer = periods[shotIndex];
    csb->play("fire", false);
    fireCountdown = fireDelay;
}

void CWeaponedEnemy::releaseShot()
{
    // The muzzle is read now, not when the animation began, since the turret may turn during the
    // countdown. The bullet pictures are children of bulletLayer, so the point has to be in its
    // space.
    bullets[shotIndex]->fire(bulletLayer->toLocal(weaponNode->getWorldPosition()));
}

void CWeaponedEnemy::rotateAccordingToEnemy()
{
    if (aimPoint != position)
        lastDirection = (aimPoint - position).normalized();
    turn.aimAlong(lastDirection);
    setRotation(turn.step(getRotation()));
}

void CWeaponedEnemy::setRotation(float degrees)
{
    CUnitBase::setRotation(degrees);
    if (footholdSprite)
        footholdSprite->setRotation(degrees);
}

bool CWeaponedEnemy::checkCollision(Vec2 point)
{
    const auto hits = [point](const auto& bullet) { return bullet->checkCollision(point); };
    return std::ranges::any_of(bullets, hits) || CUnitBase::checkCollision(point);
}

void CWeaponedEnemy::setPlayerRadius(float value)
{
    CUnitBase::setPlayerRadius(value);
    for (const auto& bullet : bullets)
        bullet->setPlayerRadius(value);
}
