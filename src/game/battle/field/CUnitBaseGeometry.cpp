/*
 * Works out directions and collisions for units. setRadius or setRect chooses the shape and scales
 * it by the unit's ratio, so the ratios must be set first. checkCollision then tests that shape
 * against the player and calls didCollided on a hit. Directions are reduced to eight sectors,
 * which other functions turn into rotations or facing indices.
 */
#include "game/battle/field/CUnitBase.h"

#include "game/battle/enemies/EnemyKit.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

using engine::Rect;
using engine::Vec2;

void CUnitBase::setUnitMoveSpeedWeight(float /*weight*/)
{
    engine::assertionFailed("the unit does not move");
}

Vec2 CUnitBase::getTargetVector() const
{
    engine::assertionFailed("the unit does not move");
    return {};
}

void CUnitBase::setWallRange(float left, float right, float bottom, float top)
{
    // Shrinks the walls by the radius, so that they bound the centre: 0 to 100 with radius 10
    // becomes 10 to 90. The radius must be set before.
    wallRange = {left + radius, right - radius, top - radius, bottom + radius};
}

enDirection CUnitBase::getNearestDirection(Vec2 from, Vec2 to)
{
    using enum enDirection;
    struct Sector {
        double firstAngle;
        enDirection direction;
    };
    // Angles are in radians and the first bound not above the angle wins, so the order must stay
    // descending. Left stands at both ends because the angle wraps there: 3 and -3 are both Left,
    // and 0.5 is UpRight.
    constexpr Sector kSectors[] = {{2.75, Left},     {1.965, UpLeft},   {1.18, Up},
                                   {0.395, UpRight}, {-0.41, Right},    {-1.195, DownRight},
                                   {-1.965, Down},   {-2.75, DownLeft}, {-4, Left}};

    const double angle = (to - from).angle();
    for (const Sector& sector : kSectors) {
        if (angle >= sector.firstAngle)
            return sector.direction;
    }
    return Invalid;
}

float CUnitBase::getRotationValue(enDirection direction)
{
    // Follows the order of enDirection from Right on. Invalid and None fall outside and give 0,
    // the same as Up.
    constexpr float kFromRight[] = {90, 45, 0, -45, -90, -135, 180, 135};
    const int index = toInt(direction) - toInt(enDirection::Right);
    return index >= 0 && index < std::ssize(kFromRight) ? kFromRight[index] : 0;
}

int CUnitBase::getEnemyDirection(enDirection direction)
{
    switch (direction) {
    case enDirection::Up: return 0;
    case enDirection::Down: return 1;
    case enDirection::Right: return 2;
    case enDirection::Left: return 3;
    default: engine::stopApplication("an enemy faces only the four cardinal directions"); return 0;
    }
}

void CUnitBase::findCollisionNode()
{
    if (collisionRectNode || (!enemyKit && !csb))
        return;
    collisionRectNode = (enemyKit ? enemyKit->nodeBottom : csb->getNode())->findChild("collision_rect");
    if (collisionRectNode)
        collisionRectNode->setVisible(false);
}

void CUnitBase::removeCollisionNode()
{
    // The pointer is cleared before the node goes, so no stale one is left.
    if (collisionRectNode)
        std::exchange(collisionRectNode, nullptr)->removeFromParent();
}

void CUnitBase::clearCollision()
{
    collisionShape = CollisionShape::None;
    radius = 0;
    rect = {};
    collisionCheckEnabled = true;
}

void CUnitBase::setRadius(float value)
{
    collisionShape = CollisionShape::Circle;
    radius = radiusRatio * value;
}

void CUnitBase::setRect(const Rect& area, bool pointOnly)
{
    constexpr float kToleratedRotation = 2;
    if (getRotation() >= kToleratedRotation)
        engine::assertionFailed("a collision rectangle does not turn with its unit");
    // Shrinks about the centre: a width of 100 from x 0 at ratio 0.8 runs from 10 to 90.
    rect = {area.origin + area.size.center() * (1 - rectRatio), area.size * rectRatio};
    collisionShape = pointOnly ? CollisionShape::Rect : CollisionShape::RectAgainstCircle;
}

void CUnitBase::setRect(float x, float y, float width, float height, bool pointOnly)
{
    setRect({x, y, width, height}, pointOnly);
}

bool CUnitBase::checkCollision(Vec2 point)
{
    if (!collisionCheckEnabled || !touches(point))
        return false;
    didCollided();
    return true;
}

bool CUnitBase::touches(Vec2 point) const
{
    // A rectangular player is centred on the point and is tested against rect whatever the shape;
    // with no size set it touches nothing.
    if (playerRadius == 0)
        return playerRect != Rect{} && rect.intersects({point - playerRect.size.center(), playerRect.size});

    switch (collisionShape) {
    case CollisionShape::Circle: return point.distance(position) <= playerRadius + radius;
    case CollisionShape::Rect: return rect.contains(point);
    case CollisionShape::RectAgainstCircle: {
        // The nearest point of the rectangle, or the centre itself when inside. For a square from
        // 0 to 10 and a player at (13, 14), it is (10, 10), 5 away, so a radius of 5 touches.
        const Vec2 nearest{std::clamp(point.x, rect.minX(), rect.maxX()),
                           std::clamp(point.y, rect.minY(), rect.maxY())};
        return point.distance(nearest) <= playerRadius;
    }
    default: return false;
    }
}
