/*
 * Moves a reusable enemy and keeps its picture, booster and hit point bar in step. setUnit binds a
 * record and leaves the enemy idle, then setRealUnit dresses, places and starts it. In each update
 * a moving hole takes precedence over a course, and a course over the straight drift. The position
 * advances out of view as well, while the node follows it only in view.
 */
#include "game/reserve/action_map/LightMovingEnemy.h"

#include "framework/util/UsefulFunction.h"
#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/field/MovingHole.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/battle/stage/CTilemapInfo.h"
#include "game/core/CEnv.h"
#include "game/data/DataEnemyList.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/widgets/ScreenHelpers.h"
#include "game/widgets/ShaderHelper.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/LoadingBar.h"

using namespace engine;

namespace {

constexpr float kBoosterPictureSize = 100;
constexpr float kHpBarLift = 5;

float pictureScale(float radius)
{
    // Bounds are inclusive: a radius of 20 gives 0.4, 21 gives 0.6, 40 gives 0.8 and 41 gives 1.
    if (radius <= 20)
        return 0.4f;
    if (radius <= 30)
        return 0.6f;
    return radius <= 40 ? 0.8f : 1.0f;
}

float randomBelow(float limit)
{
    return limit > 0 ? static_cast<float>(CEnv::getRandomRealNumber(0, limit)) : 0;
}

// A course that met no pylons lists only its points.
template <class T>
T entryOr(const std::vector<T>& entries, size_t index, T fallback)
{
    return index < entries.size() ? entries[index] : fallback;
}

} // namespace

LightMovingEnemy::LightMovingEnemy(Node* node)
    : CUnitBase(node), picture(requireChild<ui::ImageView>(node, "unit")),
      booster(requireChild<ui::ImageView>(node, "booster")), rotateNode(requireChild(node, "rotate")),
      hpBackground(requireChild(node, "hp_bg")), hpGauge(requireChild<ui::LoadingBar>(node, "hp_gage"))
{
    picture->setUsesPictureSize(true);
    booster->setUsesPictureSize(true);
    bodyForShader = picture;
}

void LightMovingEnemy::initVariables()
{
    speedWeight = 1;
    moveVector = {};
}

void LightMovingEnemy::setUnit(std::shared_ptr<InGameObjectInfo> record)
{
    objectInfo = std::move(record);
    resetDamagedFxVariables();
    resetUnit();
}

void LightMovingEnemy::resetUnit()
{
    actionReady = false;
    unitNode->setVisible(false);
    setVisible(false);
    enableCollisionCheck(false);
}

void LightMovingEnemy::setRealUnit()
{
    const auto enemy = ResourceManager::getInstance()->m_enemyList->getData(objectInfo->key);
    // Without data for the key the enemy stays idle, as actionReady is not set.
    if (!verify(enemy))
        return;
    assignNewId();
    dressAs(*enemy);

    // The record must hold at least one point.
    position = objectInfo->points.front();
    unitNode->setPosition(position);
    setVisible(true);
    // resetUnit hid the node, but onShowingMap may still be true from before. This flag makes the
    // next showing call reveal the node even without a change.
    firstShowPending = true;
    setRadius(enemy->collisionRadius);
    enableCollisionCheck(true);

    moveVector = initialVector ? *initialVector : __UsefulFunction::rotateVector({1, 0}, randomBelow(360));
    // Used once, so a later start without a new vector draws a random heading.
    initialVector.reset();
    face(moveVector);
    course.reset();
    speedWeight = enemy->speedWeight;
    if (objectInfo->type == enObjectType::PathEnemy) {
        ownShaderType = MyShaderType::None;
        ShaderHelper::getInstance()->resetShader(bodyForShader);
    }
    actionReady = true;
}

void LightMovingEnemy::dressAs(const DataEnemy& enemy)
{
    const EnemyHpType hpType = objectInfo->enemyDetail->hpType;
    picture->setPicture(UiUtil::getEnemyPngPath(enemy.resIndex), ui::PictureSource::Frame);
    picture->setScale(pictureScale(enemy.collisionRadius));
    booster->setPicture(UiUtil::getEnemyBoosterPath(hpType == EnemyHpType::Shield ? 1 : 0), ui::PictureSource::Frame);
    // Fits the booster to the enemy's diameter: a radius of 40 gives 80 / 100 = 0.8.
    booster->setScale(enemy.collisionRadius * 2 / kBoosterPictureSize);
    booster->setVisible(true);

    hpBackground->setPosition({0, enemy.collisionRadius + kHpBarLift});
    hpGauge->setPosition(hpBackground->getPosition());
    hpGauge->setPercent(100);
    hpGauge->setColor(UiUtil::getHpColor3B(hpType));
}

void LightMovingEnemy::face(Vec2 direction)
{
    rotateNode->setRotation(SmoothedTurn::headingOf(direction));
}

void LightMovingEnemy::setWallRange(float left, float right, float bottom, float top)
{
    wallRange = {left, right, top, bottom};
}

void LightMovingEnemy::setOnShowingMap(bool showing)
{
    // The node was not moved while out of view, so it catches up with the position before it is
    // shown.
    if (showing && !onShowingMap)
        unitNode->setPosition(position);
    if (showing != onShowingMap || (showing && firstShowPending))
        unitNode->setVisible(showing);
    firstShowPending = false;
    CUnitBase::setOnShowingMap(showing);
}

bool LightMovingEnemy::update(float dt)
{
    // Reads and clears the flag in one step. It stands before the actionReady check, so the bar is
    // refreshed for an idle enemy too.
    if (objectInfo && std::exchange(objectInfo->enemyDetail->hpChanged, false))
        hpGauge->setPercent(objectInfo->enemyDetail->hpPercent());
    if (!actionReady || !CUnitBase::update(dt))
        return false;

    // A stunned enemy gets a step of 0, yet one already inside a hole is still carried along.
    const float step = isStuned() ? 0 : speedWeight * _speedWeightOnWalk * dt;
    if (movingHole)
        fallIntoHole(step);
    else if (course)
        followCourse(step);
    else
        position += moveVector * step;
    if (onShowingMap)
        unitNode->setPosition(position);
    return true;
}

// --- The moving hole

void LightMovingEnemy::setMovingHole(std::shared_ptr<MovingHole> hole)
{
    movingHole = std::move(hole);
    // A new hole has to pull the enemy in before an offset is fixed again.
    holeOffset.reset();
    if (!movingHole) {
        booster->setVisible(true);
    } else if (touchesHole()) {
        die(false, nullptr);
        movingHole.reset();
    }
}

bool LightMovingEnemy::touchesHole() const
{
    return position.distance(movingHole->getPosition()) <= movingHole->getRadius() + radius;
}

void LightMovingEnemy::fallIntoHole(float step)
{
    const Vec2 centre = movingHole->getPosition();
    // Once inside, the enemy keeps its offset from the centre: with (-60, 0), a hole moving from x
    // 100 to 110 takes it from 40 to 50.
    if (holeOffset) {
        position = centre + *holeOffset;
        return;
    }
    position += (centre - position).normalized() * step;
    if (touchesHole()) {
        holeOffset = position - centre;
        booster->setVisible(false);
    }
}

// --- Patterns

void LightMovingEnemy::beginPatternMode()
{
    const auto pattern = gameRule->getPatternInfo();
    if (!verify(pattern))
        return;
    // Taken by reference, so a missing course is created in the pattern itself, where the next
    // enemy of that quadrant finds it.
    auto& quadrantCourse = pattern->courses[CEnv::getInstance()->tilemapInfo->getUnitQuadrantIndex(position)];
    if (!quadrantCourse)
        quadrantCourse = std::make_shared<CourseInfo>();
    course = quadrantCourse;
    pointIndex = 0;
    // An empty course sets no new target, so the old one must be dropped here.
    waypoint.stop();

    const float angle = randomBelow(359);
    // With r at 30, the enemy aims up to 30 away from the course's points, which keeps the swarm
    // spread out.
    courseOffset = __UsefulFunction::rotateVector({1, 0}, angle) * randomBelow(pattern->r);
    setNextTargetVector(true);
}

void LightMovingEnemy::setNextTargetVector(bool first)
{
    if (!course || course->points.empty())
        return;
    // Turns the offset for this and later legs, except on the first: 180 takes (10, 0) to (-10,
    // 0).
    if (const float turn = entryOr(course->rotations, pointIndex, 0.0f); !first && turn != 0)
        courseOffset = __UsefulFunction::rotateVector(courseOffset, turn);
    // Puts the offset on a line through the point: a slope of 0.5 turns (20, 7) into (20, 10).
    // Zero leaves it alone.
    if (const float slope = entryOr(course->yAxes, pointIndex, 0.0f); slope != 0)
        courseOffset.y = slope * courseOffset.x;

    // Weights scale the offset for this leg alone, as courseOffset itself is not changed.
    const Vec2 factor = entryOr(course->weights, pointIndex, Vec2{1, 1});
    waypoint.aim(position, course->points[pointIndex] + Vec2{courseOffset.x * factor.x, courseOffset.y * factor.y});
    verify(!waypoint.isStopped());
    face(waypoint.getDirection());
    // Now names the point after the one aimed at, wrapping from the last to the first.
    pointIndex = (pointIndex + 1) % course->points.size();
}

void LightMovingEnemy::followCourse(float step)
{
    position += waypoint.getDirection() * step;
    if (waypoint.isStopped() || !waypoint.isPassedAt(position))
        return;
    // A single point would follow itself, so the enemy stops there instead of aiming at it again.
    if (course->points.size() == 1)
        waypoint.stop();
    else
        setNextTargetVector(false);
}

void LightMovingEnemy::endPatternMode()
{
    course.reset();
    // moveVector was left untouched by the course, so the enemy drifts on along its earlier
    // heading from where it is.
    face(moveVector);
}
